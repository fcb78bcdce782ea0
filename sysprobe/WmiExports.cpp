/*
 * Implements the three WMI-style C entry points on top of QueryClass and converts UTF-8 table
 * values into the caller's UTF-16 buffers. Each exported function passes the empty root to its
 * sysprobe counterpart. That counterpart queries a class, looks up properties by name, and writes
 * either the value or an error text through CopyText, which cuts to the room it is given.
 * Utf8ToUtf16 is the shared converter for values and error texts alike.
 */
#include <algorithm>
#include <cstdint>

#include "sysprobe/Probes.h"
#include "sysprobe/SysProbe.h"
#include "sysprobe/WmiTable.h"

namespace sysprobe {
namespace {

// Writes as much of `text` as `room` characters allow, terminator included.
void CopyText(std::u16string_view text, char16_t* output, std::size_t room) {
    // With no room, nothing is written, not even a terminator.
    if (room == 0) return;
    // With room 5 and text "ABCDEFG", "ABCD" and the terminator are written.
    const std::size_t n = std::min(text.size(), room - 1);
    std::copy_n(text.data(), n, output);
    output[n] = u'\0';
}

std::u16string Ascii(std::string_view text) { return Utf8ToUtf16(text); }

// Tags are compared on their first 99 characters, without regard to case.
bool SameTag(std::string_view tag, std::string_view wanted) {
    // substr returns the whole string when it is shorter than 99 characters. Two tags that differ
    // only past character 99 compare equal.
    return EqualNoCase(tag.substr(0, 99), wanted.substr(0, 99));
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        char32_t cp = 0;
        std::size_t extra = 0;
        char32_t min = 0;
        // Lead byte classes: 0xxxxxxx stands alone, 110xxxxx starts 2 bytes, 1110xxxx starts 3,
        // 11110xxx starts 4. A stray continuation byte or a lead of 0xF8 and above becomes U+FFFD
        // and moves on by one byte.
        if (lead < 0x80) { cp = lead; }
        else if ((lead & 0xE0) == 0xC0) { cp = lead & 0x1F; extra = 1; min = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { cp = lead & 0x0F; extra = 2; min = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { cp = lead & 0x07; extra = 3; min = 0x10000; }
        else { out.push_back(u'\uFFFD'); ++i; continue; }
        // `k` counts the bytes taken, lead included. The loop stops early at the end of the text
        // or at a byte that is not a continuation, which leaves k <= extra.
        std::size_t k = 1;
        for (; k <= extra; ++k) {
            if (i + k >= text.size()) break;
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) break;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Rejects truncated sequences, overlong forms (C0 80 decodes to 0, below the minimum of
        // 0x80), values past U+10FFFF and surrogate code points.
        if (k <= extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(u'\uFFFD');
            i += k;  // skip the lead and the continuation bytes that were valid
            continue;
        }
        i += k;
        // U+1F600 gives 0xF600 after subtracting 0x10000, so the high unit is 0xD800+0x3D = 0xD83D
        // and the low unit is 0xDC00+0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

int WmiData(const std::string& root, const char* wmiClass, const char* property,
            char16_t* output, std::size_t* length) {
    if (!output || !length) return 0;
    // The caller's buffer holds *length characters and the terminator.
    const std::size_t room = *length == SIZE_MAX ? SIZE_MAX : *length + 1;
    const std::string_view className = wmiClass ? wmiClass : "";
    const auto objects = QueryClass(className, root);
    // An unknown class writes "Query for " followed by the class name.
    if (!objects) {
        CopyText(Ascii("Query for ") + Utf8ToUtf16(className), output, room);
        return 0;
    }
    // Each object overwrites `output`, so the last one's value remains. A class with no objects,
    // such as a machine with no drives, returns 1 with `output` untouched.
    for (const WmiObject& object : *objects) {
        const WmiValue* value = FindProperty(object, property ? property : "");
        // A Null value (an unreadable DMI file, a drive without a serial) or a Numbers value
        // reports "Property not found", just like a missing name.
        if (!value || value->kind != WmiValue::Kind::Text) {
            CopyText(Ascii("Property not found"), output, room);
            return 0;
        }
        const std::u16string text = Utf8ToUtf16(value->text);
        // A 12-character value with *length 8 sets *length to 12, so the caller allocates 13
        // characters and asks again.
        if (text.size() > *length) {
            CopyText(Ascii("Buffer too short"), output, room);
            *length = text.size();
            return 0;
        }
        CopyText(text, output, room);
    }
    return 1;
}

int ChassisType(const std::string& root, unsigned int enclosure, int* types, int* count) {
    if (!types || !count) return 0;
    const int capacity = *count;
    // Enclosure 0 gives "System Enclosure 0", the only tag QueryClass produces.
    const std::string wanted = "System Enclosure " + std::to_string(enclosure);
    const auto objects = QueryClass("Win32_SystemEnclosure", root);
    int result = 0;
    int copied = 0;
    // An unknown class gives an empty list here, so the result is 0 and *count is 0.
    for (const WmiObject& object : objects.value_or(std::vector<WmiObject>{})) {
        if (copied >= capacity) break;
        const WmiValue* tag = FindProperty(object, "Tag");
        // An object without a Tag returns 0 at once and leaves *count at its entry value.
        if (!tag) return 0;
        if (tag->kind != WmiValue::Kind::Text || !SameTag(tag->text, wanted)) continue;
        const WmiValue* chassis = FindProperty(object, "ChassisTypes");
        if (!chassis) return 0;
        // A chassis type that could not be read is Null. It cancels any earlier success and the
        // search goes on.
        if (chassis->kind != WmiValue::Kind::Numbers) {
            result = 0;
            continue;
        }
        for (int type : chassis->numbers) {
            types[copied++] = type;
            result = 1;
            // Reaching capacity reports -1 and returns 0, even when the last type was the one that
            // filled the list: capacity 1 with a single type gives -1.
            if (copied >= capacity) {
                *count = -1;
                return 0;
            }
        }
    }
    *count = copied;
    return result;
}

int DriveSerial(const std::string& root, unsigned int drive, char16_t* output,
                unsigned int* length) {
    // `*length` counts the terminator here, so 0 leaves no room for anything.
    if (!output || !length || *length == 0) return 0;
    // SameTag ignores case, so this matches the "PHYSICALDRIVE" tags that ListPhysicalMedia
    // builds.
    const std::string wanted = "\\\\.\\PhysicalDrive" + std::to_string(drive);
    const auto objects = QueryClass("Win32_PhysicalMedia", root);
    for (const WmiObject& object : objects.value_or(std::vector<WmiObject>{})) {
        const WmiValue* tag = FindProperty(object, "Tag");
        if (!tag) return 0;
        if (tag->kind != WmiValue::Kind::Text || !SameTag(tag->text, wanted)) continue;
        const WmiValue* serial = FindProperty(object, "SerialNumber");
        // A drive whose serial is Null, because udev and sysfs had none, returns 0 with `output`
        // untouched.
        if (!serial || serial->kind != WmiValue::Kind::Text) return 0;
        const std::u16string text = Utf8ToUtf16(serial->text);
        // A cut serial number would name another drive: refuse it whole.
        if (text.size() >= *length) {
            // The serial must be shorter than `*length`: an 8-character serial needs a length of
            // 9. The error text itself is cut to fit.
            CopyText(Ascii("Buffer too short"), output, *length);
            return 0;
        }
        CopyText(text, output, *length);
        return 1;
    }
    // No matching tag, such as a drive number past the list or an unknown class, returns 0 with
    // `output` untouched.
    return 0;
}

}  // namespace sysprobe

SYSPROBE_EXPORT int GetWMIData(const char* wmiClass, const char* property, char16_t* output,
                               size_t* length) {
    // The empty root reads the live system's paths.
    return sysprobe::WmiData("", wmiClass, property, output, length);
}

SYSPROBE_EXPORT int GetComputerChassisType(unsigned int enclosure, int* types, int* count) {
    return sysprobe::ChassisType("", enclosure, types, count);
}

SYSPROBE_EXPORT int GetPhysicalDriveSerialNumber(unsigned int drive, char16_t* output,
                                                 unsigned int* length) {
    return sysprobe::DriveSerial("", drive, output, length);
}
