/*
 * Maps keys through one fixed table of virtual-key code, scan code and UTF-8 name. ScanCodeOf
 * prefers the scan code carried in the low byte of a key message's flags and falls back to a
 * linear table search by virtual key. ScanText searches the same table by scan code for a display
 * name. Keys not in the table give scan code 0 and a numbered name.
 */
#include "ScanCodes.h"

#include "platform/base/String.h"

#include <cstdio>

namespace {

struct Key {
    UINT vk;
    UINT scan;
    const char* name; // UTF-8
};

// PC scan codes, set 1 (US positions).
constexpr Key kKeys[] = {
    {'1', 0x02, "1"}, {'2', 0x03, "2"}, {'3', 0x04, "3"}, {'4', 0x05, "4"}, {'5', 0x06, "5"},
    {'6', 0x07, "6"}, {'7', 0x08, "7"}, {'8', 0x09, "8"}, {'9', 0x0A, "9"}, {'0', 0x0B, "0"},
    {'Q', 0x10, "Q"}, {'W', 0x11, "W"}, {'E', 0x12, "E"}, {'R', 0x13, "R"}, {'T', 0x14, "T"},
    {'Y', 0x15, "Y"}, {'U', 0x16, "U"}, {'I', 0x17, "I"}, {'O', 0x18, "O"}, {'P', 0x19, "P"},
    {'A', 0x1E, "A"}, {'S', 0x1F, "S"}, {'D', 0x20, "D"}, {'F', 0x21, "F"}, {'G', 0x22, "G"},
    {'H', 0x23, "H"}, {'J', 0x24, "J"}, {'K', 0x25, "K"}, {'L', 0x26, "L"}, {'Z', 0x2C, "Z"},
    {'X', 0x2D, "X"}, {'C', 0x2E, "C"}, {'V', 0x2F, "V"}, {'B', 0x30, "B"}, {'N', 0x31, "N"},
    {'M', 0x32, "M"}, {0x1B, 0x01, "Esc"}, {0x08, 0x0E, "Rücktaste"}, {0x09, 0x0F, "Tab"},
    {0x0D, 0x1C, "Eingabe"}, {0x11, 0x1D, "Strg"}, {0x10, 0x2A, "Umschalt"}, {0x20, 0x39, "Leertaste"},
    {0x70, 0x3B, "F1"}, {0x71, 0x3C, "F2"}, {0x72, 0x3D, "F3"}, {0x73, 0x3E, "F4"}, {0x74, 0x3F, "F5"},
    {0x75, 0x40, "F6"}, {0x76, 0x41, "F7"}, {0x77, 0x42, "F8"}, {0x78, 0x43, "F9"}, {0x79, 0x44, "F10"},
    {0x7A, 0x57, "F11"}, {0x7B, 0x58, "F12"}, {0x90, 0x45, "Num"}, {0x26, 0x48, "Pfeil oben"},
    {0x25, 0x4B, "Pfeil links"}, {0x27, 0x4D, "Pfeil rechts"}, {0x28, 0x50, "Pfeil unten"},
};

} // namespace

UINT diagnose::ScanFromVirtualKey(UINT virtualKey)
{
    // The first match wins; a virtual key not in the table gives 0.
    for (const Key& k : kKeys)
        if (k.vk == virtualKey)
            return k.scan;
    return 0;
}

UINT diagnose::ScanCodeOf(UINT virtualKey, UINT flags)
{
    // Flags 0x011E give 0x1E without a search; flags 0x0100 have a zero low byte, so the virtual
    // key is looked up.
    const UINT scan = flags & 0xFF;
    return scan ? scan : ScanFromVirtualKey(virtualKey);
}

CString diagnose::ScanText(UINT scan)
{
    for (const Key& k : kKeys)
        if (k.scan == scan)
            return pellix::FromUtf8(k.name);
    // A scan code not in the table, such as 0x59, gives "Taste 89".
    char text[32];
    std::snprintf(text, sizeof text, "Taste %u", scan);
    return text;
}
