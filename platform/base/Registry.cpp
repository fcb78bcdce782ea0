/*
 * Provides the Reg* calls and a CRegKey class over registry hives kept as text files. A Key tree
 * holds values in creation order and sub-keys sorted by case-folded name; Parse and Serialize
 * convert it to and from a bracketed-section text form, skipping lines they cannot read. HiveFile
 * caches one file's tree against a stat stamp and makes each change under a lock: re-read, change
 * a copy, write a temporary file, rename it over the hive. RegistryStore joins a user hive with a
 * machine view made of a per-user overlay over the machine file, which may itself lie over
 * installation defaults. The Reg* functions map handles to a hive and path through a global table.
 */
#include "platform/base/Registry.h"

#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace pellix::registry {
namespace {

// 64 MiB. ReadTree ignores a larger file and marks it as having unreadable lines, so the next save
// keeps it as .broken.
constexpr size_t kMaxHiveBytes = 64u << 20;  // a larger file is not a hive of ours
// Checked by ValidKeyPath for each part of a key path.
constexpr size_t kMaxKeyNameLen = 255;
// Keys nest at most this deep below a hive's root, as on Windows.
constexpr size_t kMaxKeyDepth = 512;
// The name and data limits are checked both on each parsed value line and in
// RegistryStore::SetValue.
constexpr size_t kMaxValueNameLen = 16383;
constexpr size_t kMaxValueBytes = 16u << 20;
const char kHeader[] = "PellixRegistry 1";

// A copy lower-cased in code page 1252: the sorting and lookup key for sub-key names.
std::string Fold(std::string_view s)
{
    std::string f(s);
    Cp1252MakeLower(f);
    return f;
}

// Names of different byte lengths never match; the same length compares without regard to case.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && Cp1252CompareNoCase(a, b) == 0;
}

// data holds the bytes exactly as the Reg* calls gave them, and type is not checked against them;
// AppendValueLine falls back to hex when they do not fit the type's text form.
struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// A tree node. Names keep their spelling while lookups fold case. values stay in creation order,
// which is their enumeration order, and children stay sorted by Fold so LowerBound can search them
// by halves.
struct Key {
    std::string name;
    std::vector<Value> values;  // creation order
    std::vector<Key> children;  // sorted by folded name

    Key() = default;
    Key(const Key&) = default;
    Key(Key&&) noexcept = default;
    Key& operator=(const Key&) = default;
    Key& operator=(Key&&) noexcept = default;
    // Sub-keys go away one level at a time from a list, not by recursion.
    ~Key()
    {
        // Each popped node has its children moved out into the list before it is destroyed, so its
        // own destructor finds no children and returns at once. A deep chain is thus torn down in
        // a loop, with no recursion through destructors.
        if (children.empty())
            return;
        std::vector<Key> pending = std::move(children);
        while (!pending.empty()) {
            Key last = std::move(pending.back());
            pending.pop_back();
            for (Key& c : last.children)
                pending.push_back(std::move(c));
            last.children.clear(); // only emptied shells left in it
        }
    }

    Value* FindValue(std::string_view n)
    {
        for (Value& v : values)
            if (SameName(v.name, n))
                return &v;
        return nullptr;
    }
    // The const form reuses the non-const search, which changes nothing.
    const Value* FindValue(std::string_view n) const { return const_cast<Key*>(this)->FindValue(n); }

    // Fold is recomputed for each child compared, so a lookup folds a logarithmic number of names.
    std::vector<Key>::iterator LowerBound(const std::string& folded)
    {
        return std::lower_bound(children.begin(), children.end(), folded,
                                [](const Key& k, const std::string& f) { return Fold(k.name) < f; });
    }
    // Only an exact folded match counts: "abc" finds a child named "ABC".
    Key* Child(std::string_view n)
    {
        const std::string f = Fold(n);
        auto it = LowerBound(f);
        return it != children.end() && Fold(it->name) == f ? &*it : nullptr;
    }
    const Key* Child(std::string_view n) const { return const_cast<Key*>(this)->Child(n); }
    // created is only ever set to true, never reset, so callers start it false and after walking a
    // path it tells whether any part was new. Inserting at the lower bound keeps the order; the
    // insert may move later siblings, so references to them go stale.
    Key& AddChild(std::string_view n, bool& created)
    {
        const std::string f = Fold(n);
        auto it = LowerBound(f);
        if (it != children.end() && Fold(it->name) == f)
            return *it;
        created = true;
        Key k;
        k.name = std::string(n);
        return *children.insert(it, std::move(k));
    }
    // Erasing the child destroys its whole subtree through ~Key.
    bool RemoveChild(std::string_view n)
    {
        const std::string f = Fold(n);
        auto it = LowerBound(f);
        if (it == children.end() || Fold(it->name) != f)
            return false;
        children.erase(it);
        return true;
    }
    // Replacing keeps the value's place and its first spelling of the name; a new value goes last.
    void SetValue(std::string_view n, DWORD type, std::vector<BYTE> data)
    {
        if (Value* v = FindValue(n)) {
            v->type = type;
            v->data = std::move(data);
            return;
        }
        values.push_back(Value{std::string(n), type, std::move(data)});
    }
    bool RemoveValue(std::string_view n)
    {
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (SameName(it->name, n)) {
                values.erase(it);
                return true;
            }
        }
        return false;
    }
};

// "A\\B\\C" -> {"A", "B", "C"}; empty parts (doubled or outer separators) are dropped.
std::vector<std::string_view> SplitPath(std::string_view path)
{
    // The loop runs once more when start equals the size, so the last part is taken: "\A\\B\"
    // gives {"A", "B"}. The views point into path, which must outlive them.
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// An empty path, or one made only of separators, finds root itself.
const Key* FindKey(const Key& root, std::string_view path)
{
    const Key* k = &root;
    for (std::string_view part : SplitPath(path)) {
        k = k->Child(part);
        if (!k)
            return nullptr;
    }
    return k;
}

Key* FindKey(Key& root, std::string_view path) { return const_cast<Key*>(FindKey(static_cast<const Key&>(root), path)); }

// Creates each missing part in turn; created becomes true if any part was made.
Key& EnsureKey(Key& root, std::string_view path, bool& created)
{
    Key* k = &root;
    for (std::string_view part : SplitPath(path))
        k = &k->AddChild(part, created);
    return *k;
}

// Refuses more than 512 parts, a part over 255 bytes, or any byte below 0x20, such as a line
// break, which could not stand in a one-line [section] header.
bool ValidKeyPath(std::string_view path)
{
    const std::vector<std::string_view> parts = SplitPath(path);
    if (parts.size() > kMaxKeyDepth)
        return false;
    for (std::string_view part : parts) {
        if (part.size() > kMaxKeyNameLen)
            return false;
        for (char c : part)
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
    }
    return true;
}

// --- The text form --------------------------------------------------------------------------------

void AppendQuoted(std::string& out, std::string_view cp1252)
{
    // Writes code page 1252 text as a quoted UTF-8 string. Quote and backslash are escaped,
    // control bytes and the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D are written as \xHH so Quoted
    // reads them back byte for byte, and other bytes from 0x80 up are converted to UTF-8.
    out += '"';
    for (char ch : cp1252) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else if (c >= 0x80) {
            out += Cp1252ToUtf8(std::string_view(&ch, 1));
        } else {
            out += ch;
        }
    }
    out += '"';
}

// Comma-separated lowercase pairs: {0x01, 0xAB} gives "01,ab"; empty data writes nothing.
void AppendHex(std::string& out, const std::vector<BYTE>& data)
{
    char buf[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", data[i]);
        out += buf;
    }
}

// The raw bytes of s, plus a NUL when terminator is set: "ab" gives {'a', 'b', 0}.
std::vector<BYTE> Bytes(std::string_view s, bool terminator)
{
    std::vector<BYTE> b(s.begin(), s.end());
    if (terminator)
        b.push_back(0);
    return b;
}

// A single string with its one terminator and no NUL inside.
bool IsPlainString(const std::vector<BYTE>& d)
{
    // {'a', 0} qualifies; {'a', 0, 'b', 0} and {} do not.
    return !d.empty() && d.back() == 0 && std::find(d.begin(), d.end() - 1, 0) == d.end() - 1;
}

// Strings each ending in NUL, then a final NUL; no empty string inside the list.
bool SplitMulti(const std::vector<BYTE>& d, std::vector<std::string>& parts)
{
    // {0} is the empty list; anything longer must end in two NULs. "a\0b\0\0" gives {"a", "b"},
    // while "a\0\0\0" fails at the empty string inside. Data that fails here is saved as hex by
    // AppendValueLine.
    parts.clear();
    if (d.empty() || d.back() != 0)
        return false;
    if (d.size() == 1)
        return true;
    if (d.size() < 2 || d[d.size() - 2] != 0)
        return false;
    std::string cur;
    for (size_t i = 0; i + 1 < d.size(); ++i) {
        if (d[i] == 0) {
            if (cur.empty())
                return false;
            parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += static_cast<char>(d[i]);
        }
    }
    return cur.empty();
}

// Picks the most readable form the data allows and otherwise writes hex(<type>), so every value
// survives a save. A REG_DWORD of bytes 2a,00,00,00 becomes dword:0000002a, and a REG_SZ without
// its terminator goes out as hex(<type>):....
void AppendValueLine(std::string& out, const Value& v)
{
    if (v.name.empty())
        out += '@';
    else
        AppendQuoted(out, v.name);
    out += '=';
    char buf[32];
    std::vector<std::string> parts;
    if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && IsPlainString(v.data)) {
        if (v.type == REG_EXPAND_SZ)
            out += "expand:";
        AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        // The four bytes are read as little-endian, the order ParseValueLine stores them in.
        const DWORD d = static_cast<DWORD>(v.data[0]) | static_cast<DWORD>(v.data[1]) << 8
            | static_cast<DWORD>(v.data[2]) << 16 | static_cast<DWORD>(v.data[3]) << 24;
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
    } else if (v.type == REG_QWORD && v.data.size() == 8) {
        uint64_t q = 0;
        // Built from the last byte down, so byte 0 ends up least significant.
        for (int i = 7; i >= 0; --i)
            q = q << 8 | v.data[static_cast<size_t>(i)];
        std::snprintf(buf, sizeof buf, "qword:%016llx", static_cast<unsigned long long>(q));
        out += buf;
    } else if (v.type == REG_MULTI_SZ && SplitMulti(v.data, parts)) {
        out += "multi:";
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i)
                out += ',';
            AppendQuoted(out, parts[i]);
        }
    } else if (v.type == REG_BINARY) {
        out += "hex:";
        AppendHex(out, v.data);
    } else {
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        out += buf;
        AppendHex(out, v.data);
    }
    out += '\n';
}

// Recurses once per level. A key with neither values nor sub-keys, other than the root, gets an
// empty section so it survives reloading; a valueless key with sub-keys is left to their sections,
// e.g. only "[A\B]" is written when A holds nothing but B.
void AppendKey(std::string& out, const Key& k, const std::string& path)
{
    // A key without values shows up through its sub-keys' sections; only empty leaves need their own.
    if (!k.values.empty() || (!path.empty() && k.children.empty())) {
        out += '[';
        out += Cp1252ToUtf8(path);
        out += "]\n";
        for (const Value& v : k.values)
            AppendValueLine(out, v);
        out += '\n';
    }
    for (const Key& c : k.children)
        AppendKey(out, c, path.empty() ? c.name : path + "\\" + c.name);
}

std::string Serialize(const Key& root)
{
    // The header and the comment lines that follow are skipped by Parse when the file is read
    // back.
    std::string out = kHeader;
    out += "\n; Registry hive of the Pellix reading program. One key per [section], one value per line:\n"
           "; \"name\"=\"text\", expand:\"text\", multi:\"a\",\"b\", dword:0000002a, qword:..., hex:01,02,\n"
           "; hex(<type>):...; @ is the key's unnamed default value.\n\n";
    AppendKey(out, root, std::string());
    return out;
}

// A cursor over one line: each reader works at i and moves i past what it consumed, and a false
// return ends the parse of that line.
struct LineParser {
    std::string_view s;
    size_t i = 0;

    bool AtEnd() const { return i >= s.size(); }
    void Blanks()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
    }
    bool Eat(std::string_view word)
    {
        // substr clamps at the end of the line, so a word longer than what remains simply fails.
        if (s.substr(i, word.size()) != word)
            return false;
        i += word.size();
        return true;
    }
    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
    // A quoted string: escapes \\ \" \xHH; other non-ASCII text is read as UTF-8.
    bool Quoted(std::string& out)
    {
        // A UTF-8 sequence is recognised by its lead byte (two to four bytes) and converted to
        // code page 1252 only when all its continuation bytes are present; otherwise the byte is
        // copied as it is. A string without a closing quote fails.
        out.clear();
        if (i >= s.size() || s[i] != '"')
            return false;
        ++i;
        while (i < s.size()) {
            const char c = s[i];
            if (c == '"') {
                ++i;
                return true;
            }
            if (c == '\\') {
                if (i + 1 >= s.size())
                    return false;
                const char e = s[i + 1];
                if (e == '\\' || e == '"') {
                    out += e;
                    i += 2;
                } else if (e == 'x' && i + 3 < s.size() && HexDigit(s[i + 2]) >= 0 && HexDigit(s[i + 3]) >= 0) {
                    out += static_cast<char>(HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3]));
                    i += 4;
                } else {
                    return false;
                }
                continue;
            }
            const unsigned char u = static_cast<unsigned char>(c);
            if (u >= 0x80) {
                size_t len = u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : u >= 0xC0 ? 2 : 1;
                size_t end = i + 1;
                while (end < s.size() && end < i + len && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
                    ++end;
                if (len > 1 && end == i + len) {
                    out += Utf8ToCp1252(s.substr(i, len));
                    i = end;
                    continue;
                }
            }
            out += c;
            ++i;
        }
        return false;
    }
    bool HexNumber(uint64_t& v, size_t maxDigits)
    {
        // Reads up to maxDigits hex digits: with 8, "0000002a" gives 42. A ninth digit stays
        // unread, so the line then fails the end test in ParseValueLine.
        size_t n = 0;
        v = 0;
        while (i < s.size() && n < maxDigits && HexDigit(s[i]) >= 0) {
            v = v << 4 | static_cast<uint64_t>(HexDigit(s[i]));
            ++i;
            ++n;
        }
        return n > 0;
    }
    bool HexBytes(std::vector<BYTE>& out)
    {
        // "hex:" with nothing after gives no bytes. Each byte is one or two digits, separated by
        // commas with optional blanks, and a trailing comma fails.
        out.clear();
        Blanks();
        if (AtEnd())
            return true;
        while (true) {
            Blanks();
            uint64_t b;
            if (!HexNumber(b, 2))
                return false;
            out.push_back(static_cast<BYTE>(b));
            Blanks();
            if (AtEnd())
                return true;
            if (!Eat(","))
                return false;
        }
    }
};

bool ParseValueLine(std::string_view line, std::string& name, DWORD& type, std::vector<BYTE>& data)
{
    // The inverse of AppendValueLine: '@' gives the empty name, and a bare quoted value is REG_SZ.
    // Only blanks may follow the value, and data over 16 MiB or a name over 16383 bytes makes the
    // whole line unreadable.
    LineParser p{line};
    if (p.Eat("@"))
        name.clear();
    else if (!p.Quoted(name))
        return false;
    p.Blanks();
    if (!p.Eat("="))
        return false;
    p.Blanks();
    std::string text;
    uint64_t number = 0;
    if (p.Eat("expand:")) {
        if (!p.Quoted(text))
            return false;
        type = REG_EXPAND_SZ;
        data = Bytes(text, true);
    } else if (p.Eat("multi:")) {
        type = REG_MULTI_SZ;
        data.clear();
        // "multi:" with nothing after stores only the final NUL, the empty list. Empty strings
        // inside are refused, as SplitMulti refuses them.
        p.Blanks();
        bool first = true;
        while (!p.AtEnd()) {
            if (!first && !p.Eat(","))
                return false;
            p.Blanks();
            if (!p.Quoted(text) || text.empty() || text.find('\0') != std::string::npos)
                return false;
            data.insert(data.end(), text.begin(), text.end());
            data.push_back(0);
            first = false;
            p.Blanks();
        }
        data.push_back(0);
    } else if (p.Eat("dword:")) {
        if (!p.HexNumber(number, 8))
            return false;
        type = REG_DWORD;
        // Stored little-endian: 0x2a gives 2a,00,00,00.
        data = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                static_cast<BYTE>(number >> 24)};
    } else if (p.Eat("qword:")) {
        if (!p.HexNumber(number, 16))
            return false;
        type = REG_QWORD;
        data.resize(8);
        for (size_t k = 0; k < 8; ++k)
            data[k] = static_cast<BYTE>(number >> (8 * k));
    } else if (p.Eat("hex:")) {
        type = REG_BINARY;
        if (!p.HexBytes(data))
            return false;
    } else if (p.Eat("hex(")) {
        if (!p.HexNumber(number, 8) || !p.Eat("):"))
            return false;
        type = static_cast<DWORD>(number);
        if (!p.HexBytes(data))
            return false;
    } else {
        if (!p.Quoted(text))
            return false;
        type = REG_SZ;
        data = Bytes(text, true);
    }
    p.Blanks();
    return p.AtEnd() && data.size() <= kMaxValueBytes && name.size() <= kMaxValueNameLen;
}

// Lines that cannot be read are counted and skipped: one broken line loses one value, not the hive.
Key Parse(std::string_view text, std::vector<size_t>& badLines)
{
    // current is the section being filled. A bad section header sets it to null, so the value
    // lines below it count as unreadable instead of landing in the wrong key. A section repeated
    // for the same path adds to the same key, later values replacing earlier ones.
    Key root;
    Key* current = nullptr;
    size_t lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // pos past the end stops the loop, and a last line without a newline is still read.
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            continue;
        line.remove_prefix(first);
        if (line[0] == ';' || (lineNo == 1 && line == kHeader))
            continue;
        if (line[0] == '[') {
            // The last ']' closes the header, so one inside the name stays: "[A]B]" gives the path
            // "A]B".
            const size_t close = line.rfind(']');
            const std::string path = close == std::string_view::npos ? std::string()
                                                                      : Utf8ToCp1252(line.substr(1, close - 1));
            if (close == std::string_view::npos || line.find_first_not_of(" \t", close + 1) != std::string_view::npos
                || !ValidKeyPath(path)) {
                badLines.push_back(lineNo);
                current = nullptr;
                continue;
            }
            bool created = false;
            current = &EnsureKey(root, path, created);
            continue;
        }
        std::string name;
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
        if (!current || !ParseValueLine(line, name, type, data)) {
            badLines.push_back(lineNo);
            continue;
        }
        current->SetValue(name, type, std::move(data));
    }
    return root;
}

bool MakeDirs(const std::string& dir)
{
    // Creates missing parents first, recursively, each with mode 0700. An existing non-folder
    // fails, and EEXIST from a creator racing this one counts as success.
    if (dir.empty())
        return false;
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash)))
        return false;
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string DirOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

// Parse, then Serialize: unreadable lines are dropped, repeated sections merged and values
// rewritten in their canonical form. badLines, when non-null, receives the count of dropped lines.
std::string NormalizeHiveText(std::string_view text, size_t* badLines)
{
    std::vector<size_t> bad;
    const Key root = Parse(text, bad);
    if (badLines)
        *badLines = bad.size();
    return Serialize(root);
}

// Lays `top` over `base`: its values replace those of the same name, its keys join or go deeper.
// Iterative, like the key's own destruction, so that no nesting depth reaches the stack's end.
void LayOver(Key& base, const Key& top)
{
    // Values from top replace base's in place, and new ones are appended after base's own.
    std::vector<std::pair<Key*, const Key*>> pending{{&base, &top}};
    while (!pending.empty()) {
        auto [into, from] = pending.back();
        pending.pop_back();
        for (const Value& v : from->values)
            into->SetValue(v.name, v.type, v.data);
        // Every sub-key goes in before any is remembered: an insert moves the keys after it, so
        // a pointer taken earlier at this level would dangle.
        for (const Key& c : from->children) {
            bool created = false;
            into->AddChild(c.name, created);
        }
        for (const Key& c : from->children)
            pending.emplace_back(into->Child(c.name), &c);
    }
}

// --- One hive file -----------------------------------------------------------------------------

class HiveFile {
public:
    // `base`, when named, lies under the file: its keys and values show where the file has none.
    // Such a hive is read only.
    HiveFile(std::string path, mode_t mode, std::string base = {})
        : m_path(std::move(path)), m_mode(mode), m_base(std::move(base)) {}

    const std::string& Path() const { return m_path; }

    // The current tree; re-read when another process replaced the file.
    const Key& Root()
    {
        // A Key pointer found in the tree is good only until the next Root or Modify on this file
        // reloads or replaces it.
        Refresh();
        return m_root;
    }

    // Read-modify-write under the file lock. `change` returns a result and sets `changed`.
    LONG Modify(const std::function<LONG(Key&, bool&)>& change)
    {
        if (m_path.empty() || !m_base.empty())
            return ERROR_ACCESS_DENIED;
        if (!MakeDirs(DirOf(m_path)))
            return ERROR_ACCESS_DENIED;
        const std::string lockPath = m_path + ".lock";
        const int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd < 0)
            return ERROR_ACCESS_DENIED;
        while (flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
        }
        // Re-read under the lock, so the change starts from whatever another process saved last.
        Refresh();
        Key copy = m_root;
        bool changed = false;
        LONG result = change(copy, changed);
        if (changed) {
            const LONG saved = Save(copy);
            // m_root takes the copy only after a successful save, so a failed write leaves memory
            // matching the file.
            if (saved == ERROR_SUCCESS)
                m_root = std::move(copy);
            else
                result = saved;
        }
        flock(lockFd, LOCK_UN);
        close(lockFd);
        return result;
    }

private:
    // Which file and which version: device and inode catch a replacement by rename, size and
    // nanosecond mtime catch writes in place. A missing file has exists false and zeros elsewhere.
    struct Stamp {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        long long mtimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    static Stamp StampOf(const struct stat& st)
    {
        return Stamp{true, st.st_dev, st.st_ino, st.st_size,
                     static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    }

    static Stamp StampOfPath(const std::string& path)
    {
        struct stat st {};
        return !path.empty() && stat(path.c_str(), &st) == 0 ? StampOf(st) : Stamp{};
    }

    void Refresh()
    {
        // Reloads on first use, or when the file or its base changed. An empty path leaves the
        // tree empty, and Modify refuses such a hive.
        if (m_path.empty())
            return;
        const Stamp now = StampOfPath(m_path);
        const Stamp base = StampOfPath(m_base);
        if (m_loaded && now == m_stamp && base == m_baseStamp)
            return;
        Load();
    }

    void Load()
    {
        // The base is read first and the file laid over it, so the file's values win. Unreadable
        // lines are tracked only for the file itself, as the base is never saved.
        m_loaded = true;
        m_badLines = false;
        m_baseStamp = StampOfPath(m_base);
        Key base;
        if (!m_base.empty()) {
            Stamp ignored;
            bool bad = false;
            base = ReadTree(m_base, ignored, bad);
        }
        Key own = ReadTree(m_path, m_stamp, m_badLines);
        if (m_base.empty()) {
            m_root = std::move(own);
            return;
        }
        LayOver(base, own);
        m_root = std::move(base);
    }

    // The tree of one file; nothing for a missing or unreadable one.
    static Key ReadTree(const std::string& path, Stamp& stamp, bool& badLines)
    {
        // stamp is reset first, so a missing file compares as absent. A file that is not regular
        // is treated as absent. Reading stops at the stated size or at end of file, so a file that
        // shrank meanwhile just gives fewer bytes.
        stamp = Stamp{};
        // Not blocking: a pipe in the file's place is passed over, never waited on.
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return Key{};
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            return Key{};
        }
        stamp = StampOf(st);
        if (static_cast<unsigned long long>(st.st_size) > kMaxHiveBytes) {
            std::fprintf(stderr, "pellix: registry file %s is too large; ignored\n", path.c_str());
            badLines = true;
            close(fd);
            return Key{};
        }
        std::string text(static_cast<size_t>(st.st_size), '\0');
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        close(fd);
        text.resize(got);
        std::vector<size_t> bad;
        Key root = Parse(text, bad);
        if (!bad.empty()) {
            badLines = true;
            std::fprintf(stderr, "pellix: registry file %s: %zu unreadable line(s) ignored (first: line %zu)\n",
                         path.c_str(), bad.size(), bad.front());
        }
        return root;
    }

    LONG Save(const Key& root)
    {
        // Writes a mkstemp file beside the hive, writes all of it, flushes it with fsync and
        // renames it over the hive, so readers see the whole old file or the whole new one. The
        // stamp is then taken from the new file, so the next Refresh does not reload what was just
        // written.
        const std::string text = Serialize(root);
        std::string tmp = m_path + ".XXXXXX";
        const int fd = mkstemp(tmp.data());
        if (fd < 0)
            return ERROR_ACCESS_DENIED;
        // mkstemp creates the file with mode 0600; fchmod gives it the hive's mode, 0644 for the
        // machine file and 0600 for the others.
        fchmod(fd, m_mode);
        size_t done = 0;
        bool ok = true;
        while (done < text.size()) {
            const ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            done += static_cast<size_t>(n);
        }
        ok = ok && fsync(fd) == 0;
        ok = close(fd) == 0 && ok;
        if (ok && m_badLines) {
            // Keep what could not be read before it is dropped from the hive.
            const std::string keep = m_path + ".broken";
            unlink(keep.c_str());
            if (link(m_path.c_str(), keep.c_str()) == 0)
                std::fprintf(stderr, "pellix: the unreadable registry file was kept as %s\n", keep.c_str());
        }
        if (!ok || rename(tmp.c_str(), m_path.c_str()) != 0) {
            unlink(tmp.c_str());
            return ERROR_REGISTRY_IO_FAILED;
        }
        SyncFolderOf(m_path);
        m_badLines = false;
        struct stat st {};
        m_stamp = stat(m_path.c_str(), &st) == 0 ? StampOf(st) : Stamp{};
        return ERROR_SUCCESS;
    }

    std::string m_path;
    // Permission bits given to each saved file.
    mode_t m_mode;
    // Path of the read-only defaults under the file; empty for a plain hive.
    std::string m_base;
    Key m_root;
    Stamp m_stamp;
    Stamp m_baseStamp;
    // False until the first Load, so even an absent file, whose stamp is all zero, is loaded once.
    bool m_loaded = false;
    // Set when the last read found unreadable lines or an oversized file; a successful save clears
    // it.
    bool m_badLines = false;
};

// --- Places --------------------------------------------------------------------------------------

HiveFiles HiveFiles::InFolder(const std::string& folder, int machineWritable)
{
    // The overlay is named overlay.reg here, while FromEnvironment names it machine-overlay.reg.
    HiveFiles f;
    f.machine = folder + "/machine.reg";
    f.overlay = folder + "/overlay.reg";
    f.user = folder + "/user.reg";
    f.machineWritable = machineWritable;
    return f;
}

HiveFiles HiveFiles::FromEnvironment()
{
    // An empty variable counts as unset.
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v ? std::string(v) : std::string();
    };
    HiveFiles f;
    const std::string dir = env("PELLIX_REGISTRY_DIR");
    // With PELLIX_REGISTRY_DIR all three files lie in that folder, and machineWritable keeps the
    // value HiveFiles gives it.
    if (!dir.empty()) {
        f.machine = dir + "/machine.reg";
        f.overlay = dir + "/machine-overlay.reg";
        f.user = dir + "/user.reg";
    } else {
        // An installation: what it registered lies with its libraries, the administrator's own
        // values in the machine file over it. The program writes neither: machine values it
        // changes go to the user's overlay, for root too.
        f.machine = paths::MachineConfigDir() + "/machine.reg";
        f.machineDefaults = paths::InstallLibDir() + "/machine.reg";
        f.machineWritable = 0;
        f.overlay = paths::AppConfigDir() + "/machine-overlay.reg";
        f.user = paths::AppConfigDir() + "/user.reg";
    }
    // An explicit machine file drops the installation defaults and sets machineWritable to -1, so
    // MachineWritable decides by file permissions unless PELLIX_REGISTRY_MACHINE_READONLY is "1".
    if (const std::string v = env("PELLIX_REGISTRY_MACHINE"); !v.empty()) {
        f.machine = v;
        f.machineDefaults.clear();
        f.machineWritable = -1;
    }
    if (const std::string v = env("PELLIX_REGISTRY_OVERLAY"); !v.empty())
        f.overlay = v;
    if (const std::string v = env("PELLIX_REGISTRY_USER"); !v.empty())
        f.user = v;
    if (env("PELLIX_REGISTRY_MACHINE_READONLY") == "1")
        f.machineWritable = 0;
    return f;
}

// --- The store -----------------------------------------------------------------------------------

RegistryStore::RegistryStore(HiveFiles files)
    : m_files(std::move(files)),
      m_machine(std::make_unique<HiveFile>(m_files.machine, 0644, m_files.machineDefaults)),
      m_overlay(std::make_unique<HiveFile>(m_files.overlay, 0600)),
      m_user(std::make_unique<HiveFile>(m_files.user, 0600))
{
}

RegistryStore::~RegistryStore() = default;

// A machine hive with defaults is never written, as HiveFile::Modify would refuse it. Otherwise a
// fixed 1 or 0 decides; with -1 the folder must be writable and the file either absent or
// writable. The test runs on every call, so permission changes apply at once.
bool RegistryStore::MachineWritable()
{
    if (!m_files.machineDefaults.empty())
        return false;
    if (m_files.machineWritable >= 0)
        return m_files.machineWritable == 1;
    if (m_files.machine.empty())
        return false;
    // The installation's folder must exist already: a normal user never creates it.
    const std::string dir = DirOf(m_files.machine);
    if (access(dir.c_str(), W_OK) != 0)
        return false;
    return access(m_files.machine.c_str(), F_OK) != 0 || access(m_files.machine.c_str(), W_OK) == 0;
}

HiveFile& RegistryStore::FileFor(Hive hive)
{
    if (hive == Hive::CurrentUser)
        return *m_user;
    // Machine writes go to the machine file when it is writable and to the user's overlay
    // otherwise.
    return MachineWritable() ? *m_machine : *m_overlay;
}

bool RegistryStore::KeyExists(Hive hive, std::string_view path)
{
    std::lock_guard lock(m_mutex);
    if (hive == Hive::CurrentUser)
        return FindKey(m_user->Root(), path) != nullptr;
    // A key exists in the machine view when either the overlay or the machine file has it.
    return FindKey(m_overlay->Root(), path) || FindKey(m_machine->Root(), path);
}

LONG RegistryStore::CreateKey(Hive hive, std::string_view path, bool* created)
{
    // When the key already exists in the machine file and that file cannot be written, nothing
    // goes to the overlay and created stays false. Otherwise Modify runs even for an existing key,
    // and a file is saved only when EnsureKey made some part.
    if (!ValidKeyPath(path))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(m_mutex);
    bool isNew = false;
    LONG result = ERROR_SUCCESS;
    if (hive == Hive::LocalMachine && !MachineWritable() && FindKey(m_machine->Root(), path)) {
        // Exists for the user already; nothing to write.
    } else {
        result = FileFor(hive).Modify([&](Key& root, bool& changed) {
            EnsureKey(root, path, isNew);
            changed = isNew;
            return ERROR_SUCCESS;
        });
    }
    if (created)
        *created = isNew;
    return result;
}

LONG RegistryStore::QueryValue(Hive hive, std::string_view path, std::string_view name, ValueData* out)
{
    std::lock_guard lock(m_mutex);
    // The overlay is searched before the machine file, so a value the user set in the machine view
    // hides the administrator's. A missing key and a value missing from every key found both give
    // ERROR_FILE_NOT_FOUND; a null out only tests existence.
    const Key* keys[2] = {nullptr, nullptr};
    if (hive == Hive::CurrentUser) {
        keys[0] = FindKey(m_user->Root(), path);
    } else {
        keys[0] = FindKey(m_overlay->Root(), path);
        keys[1] = FindKey(m_machine->Root(), path);
    }
    if (!keys[0] && !keys[1])
        return ERROR_FILE_NOT_FOUND;
    for (const Key* k : keys) {
        if (!k)
            continue;
        if (const Value* v = k->FindValue(name)) {
            if (out) {
                out->type = v->type;
                out->data = v->data;
            }
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG RegistryStore::SetValue(Hive hive, std::string_view path, std::string_view name, DWORD type, const BYTE* data,
                             size_t size)
{
    // The limits are checked before the lock is taken, and a size of 0 stores an empty value. The
    // key must exist already: in the user hive, or for the machine view in the machine file or the
    // overlay, else ERROR_KEY_DELETED.
    if (name.size() > kMaxValueNameLen || size > kMaxValueBytes || (size && !data))
        return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> bytes(data, data + size);
    std::lock_guard lock(m_mutex);
    if (hive == Hive::CurrentUser) {
        return m_user->Modify([&](Key& root, bool& changed) -> LONG {
            Key* k = FindKey(root, path);
            if (!k)
                return ERROR_KEY_DELETED;
            k->SetValue(name, type, std::move(bytes));
            changed = true;
            return ERROR_SUCCESS;
        });
    }
    const bool inMachine = FindKey(m_machine->Root(), path) != nullptr;
    if (!inMachine && !FindKey(m_overlay->Root(), path))
        return ERROR_KEY_DELETED;
    if (MachineWritable()) {
        // A key that lived only in the overlay is created in the machine file as the value is
        // written there.
        const LONG r = m_machine->Modify([&](Key& root, bool& changed) {
            bool created = false;
            EnsureKey(root, path, created).SetValue(name, type, bytes);
            changed = true;
            return ERROR_SUCCESS;
        });
        // An older per-user value would otherwise hide the one just written.
        if (r == ERROR_SUCCESS) {
            const Key* ok = FindKey(m_overlay->Root(), path);
            if (ok && ok->FindValue(name)) {
                m_overlay->Modify([&](Key& root, bool& changed) {
                    if (Key* k = FindKey(root, path))
                        changed = k->RemoveValue(name);
                    return ERROR_SUCCESS;
                });
            }
        }
        return r;
    }
    // The machine file cannot be written: the overlay gets the key path and the value, and its
    // value then hides the machine file's in QueryValue.
    return m_overlay->Modify([&](Key& root, bool& changed) {
        bool created = false;
        EnsureKey(root, path, created).SetValue(name, type, std::move(bytes));
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::DeleteValue(Hive hive, std::string_view path, std::string_view name)
{
    std::lock_guard lock(m_mutex);
    auto removeFrom = [&](HiveFile& file) {
        bool removed = false;
        const LONG r = file.Modify([&](Key& root, bool& changed) -> LONG {
            Key* k = FindKey(root, path);
            if (!k)
                return ERROR_FILE_NOT_FOUND;
            removed = changed = k->RemoveValue(name);
            return removed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        });
        return r;
    };
    if (hive == Hive::CurrentUser)
        return removeFrom(*m_user);
    // The overlay copy goes first. If the machine file also holds the value, that decides the
    // result: ERROR_ACCESS_DENIED when the machine file cannot be written, though the overlay copy
    // is already gone.
    const Key* ok = FindKey(m_overlay->Root(), path);
    const bool inOverlay = ok && ok->FindValue(name);
    LONG result = inOverlay ? removeFrom(*m_overlay) : ERROR_FILE_NOT_FOUND;
    const Key* mk = FindKey(m_machine->Root(), path);
    if (mk && mk->FindValue(name)) {
        // The administrator's value can only go when the user may write the machine file.
        result = MachineWritable() ? removeFrom(*m_machine) : ERROR_ACCESS_DENIED;
    }
    return result;
}

LONG RegistryStore::DeleteKey(Hive hive, std::string_view path, bool recursive)
{
    // The path is split into parent and leaf so the leaf can be removed from its parent's
    // children; an empty path, the hive's root, is refused. Parts are rejoined with single
    // backslashes: "A\\B\C" gives parent "A\B" and leaf "C".
    const auto parts = SplitPath(path);
    if (parts.empty())
        return ERROR_ACCESS_DENIED;
    std::string parent;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (i)
            parent += '\\';
        parent.append(parts[i]);
    }
    const std::string leaf(parts.back());
    std::lock_guard lock(m_mutex);
    auto removeFrom = [&](HiveFile& file) {
        return file.Modify([&](Key& root, bool& changed) -> LONG {
            Key* p = FindKey(root, parent);
            Key* k = p ? p->Child(leaf) : nullptr;
            if (!k)
                return ERROR_FILE_NOT_FOUND;
            if (!recursive && !k->children.empty())
                return ERROR_ACCESS_DENIED;
            changed = p->RemoveChild(leaf);
            return ERROR_SUCCESS;
        });
    };
    if (hive == Hive::CurrentUser)
        return removeFrom(*m_user);

    const Key* inMachine = FindKey(m_machine->Root(), path);
    const Key* inOverlay = FindKey(m_overlay->Root(), path);
    if (!inMachine && !inOverlay)
        return ERROR_FILE_NOT_FOUND;
    // Without recursive, a key with sub-keys in either file is refused before anything is removed.
    if (!recursive && ((inMachine && !inMachine->children.empty()) || (inOverlay && !inOverlay->children.empty())))
        return ERROR_ACCESS_DENIED;
    LONG result = ERROR_SUCCESS;
    // The overlay copy is removed first; a machine copy that cannot be written then gives
    // ERROR_ACCESS_DENIED, while the overlay removal stays done.
    if (inOverlay)
        result = removeFrom(*m_overlay);
    if (inMachine)
        result = MachineWritable() ? removeFrom(*m_machine) : ERROR_ACCESS_DENIED;
    return result;
}

LONG RegistryStore::ClearKey(Hive hive, std::string_view path)
{
    std::lock_guard lock(m_mutex);
    auto clear = [&](HiveFile& file) {
        // Empties values and sub-keys but keeps the key itself. changed stays false for a key that
        // is already empty, so no file is rewritten.
        return file.Modify([&](Key& root, bool& changed) -> LONG {
            Key* k = FindKey(root, path);
            if (!k)
                return ERROR_FILE_NOT_FOUND;
            changed = !k->values.empty() || !k->children.empty();
            k->values.clear();
            k->children.clear();
            return ERROR_SUCCESS;
        });
    };
    if (hive == Hive::CurrentUser)
        return clear(*m_user);
    const Key* inMachine = FindKey(m_machine->Root(), path);
    const Key* inOverlay = FindKey(m_overlay->Root(), path);
    if (!inMachine && !inOverlay)
        return ERROR_FILE_NOT_FOUND;
    LONG result = ERROR_SUCCESS;
    if (inOverlay)
        result = clear(*m_overlay);
    // The machine file is touched only when its key has content, so an empty machine key needs no
    // write access.
    if (inMachine && (!inMachine->values.empty() || !inMachine->children.empty()))
        result = MachineWritable() ? clear(*m_machine) : ERROR_ACCESS_DENIED;
    return result;
}

namespace {

// The key as the user sees it: overlay values before the machine's, sub-keys merged by name.
struct MergedKey {
    // Pointers into the hive trees, good only until the next reload; each caller uses them while
    // holding the store's lock.
    std::vector<const Value*> values;
    std::vector<std::string> children;
};

bool Merge(const Key* a, const Key* b, MergedKey& out)
{
    // a comes first: its values and sub-key names hide b's of the same name, without regard to
    // case. Values keep a's order, then b's new ones; sub-key names are sorted by folded name.
    // Each test scans the list built so far, so cost grows with the square of the count. Returns
    // false only when both keys are missing.
    if (!a && !b)
        return false;
    for (const Key* k : {a, b}) {
        if (!k)
            continue;
        for (const Value& v : k->values) {
            const bool shadowed = std::any_of(out.values.begin(), out.values.end(),
                                              [&](const Value* seen) { return SameName(seen->name, v.name); });
            if (!shadowed)
                out.values.push_back(&v);
        }
        for (const Key& c : k->children) {
            const bool seen = std::any_of(out.children.begin(), out.children.end(),
                                          [&](const std::string& n) { return SameName(n, c.name); });
            if (!seen)
                out.children.push_back(c.name);
        }
    }
    std::sort(out.children.begin(), out.children.end(),
              [](const std::string& x, const std::string& y) { return Fold(x) < Fold(y); });
    return true;
}

} // namespace

LONG RegistryStore::EnumValue(Hive hive, std::string_view path, DWORD index, std::string* name, ValueData* out)
{
    std::lock_guard lock(m_mutex);
    MergedKey merged;
    // The merged view is rebuilt on each call, so an index refers to the state at that moment, and
    // a change between calls can shift later indexes.
    const bool found = hive == Hive::CurrentUser
        ? Merge(FindKey(m_user->Root(), path), nullptr, merged)
        : Merge(FindKey(m_overlay->Root(), path), FindKey(m_machine->Root(), path), merged);
    if (!found)
        return ERROR_KEY_DELETED;
    if (index >= merged.values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value* v = merged.values[index];
    if (name)
        *name = v->name;
    if (out) {
        out->type = v->type;
        out->data = v->data;
    }
    return ERROR_SUCCESS;
}

LONG RegistryStore::EnumKey(Hive hive, std::string_view path, DWORD index, std::string* name)
{
    std::lock_guard lock(m_mutex);
    MergedKey merged;
    const bool found = hive == Hive::CurrentUser
        ? Merge(FindKey(m_user->Root(), path), nullptr, merged)
        : Merge(FindKey(m_overlay->Root(), path), FindKey(m_machine->Root(), path), merged);
    if (!found)
        return ERROR_KEY_DELETED;
    if (index >= merged.children.size())
        return ERROR_NO_MORE_ITEMS;
    if (name)
        *name = merged.children[index];
    return ERROR_SUCCESS;
}

LONG RegistryStore::QueryInfo(Hive hive, std::string_view path, KeyInfo* info)
{
    std::lock_guard lock(m_mutex);
    MergedKey merged;
    const bool found = hive == Hive::CurrentUser
        ? Merge(FindKey(m_user->Root(), path), nullptr, merged)
        : Merge(FindKey(m_overlay->Root(), path), FindKey(m_machine->Root(), path), merged);
    if (!found)
        return ERROR_KEY_DELETED;
    if (info) {
        *info = KeyInfo{};
        // Lengths are byte counts of the code page 1252 names and data, without any terminator.
        info->subKeys = static_cast<DWORD>(merged.children.size());
        info->values = static_cast<DWORD>(merged.values.size());
        for (const std::string& c : merged.children)
            info->maxSubKeyLen = std::max(info->maxSubKeyLen, static_cast<DWORD>(c.size()));
        for (const Value* v : merged.values) {
            info->maxValueNameLen = std::max(info->maxValueNameLen, static_cast<DWORD>(v->name.size()));
            info->maxValueLen = std::max(info->maxValueLen, static_cast<DWORD>(v->data.size()));
        }
    }
    return ERROR_SUCCESS;
}

namespace {
std::mutex g_storeMutex;
// Built on first use from the environment; SetDefaultStore can install another store, and a null
// one makes the next DefaultStore build one from the environment again.
std::unique_ptr<RegistryStore> g_store;
} // namespace

RegistryStore& DefaultStore()
{
    std::lock_guard lock(g_storeMutex);
    if (!g_store)
        g_store = std::make_unique<RegistryStore>(HiveFiles::FromEnvironment());
    return *g_store;
}

void SetDefaultStore(std::unique_ptr<RegistryStore> store)
{
    std::lock_guard lock(g_storeMutex);
    g_store = std::move(store);
}

} // namespace pellix::registry

// --- Handles ---------------------------------------------------------------------------------------

namespace {

using pellix::registry::DefaultStore;
using pellix::registry::Hive;

// What a handle stands for: its hive, the backslash-joined path from the hive's root, and the
// access mask it was opened with.
struct OpenKey {
    Hive hive = Hive::CurrentUser;
    std::string path;
    REGSAM access = 0;
};

std::mutex g_handleMutex;
// Handle numbers mapped to open keys; each new handle takes the next number from g_nextHandle,
// which only grows.
std::unordered_map<uintptr_t, OpenKey> g_handles;
uintptr_t g_nextHandle = 0x1000;

bool Resolve(HKEY h, OpenKey& out)
{
    // The two predefined roots need no table entry and grant all access; any other handle must be
    // in the table. The entry is copied out under the lock, so closing it later does not affect
    // the caller.
    if (h == HKEY_CURRENT_USER) {
        out = OpenKey{Hive::CurrentUser, std::string(), KEY_ALL_ACCESS};
        return true;
    }
    if (h == HKEY_LOCAL_MACHINE) {
        out = OpenKey{Hive::LocalMachine, std::string(), KEY_ALL_ACCESS};
        return true;
    }
    std::lock_guard lock(g_handleMutex);
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(h));
    if (it == g_handles.end())
        return false;
    out = it->second;
    return true;
}

HKEY NewHandle(OpenKey key)
{
    std::lock_guard lock(g_handleMutex);
    const uintptr_t id = g_nextHandle;
    g_nextHandle += 4;
    g_handles.emplace(id, std::move(key));
    return reinterpret_cast<HKEY>(id);
}

std::string JoinPath(const std::string& base, LPCSTR sub)
{
    // Appends sub's non-empty parts with single backslashes: base "A" with sub "\B\\C\" gives
    // "A\B\C", and a null or empty sub gives base unchanged.
    std::string out = base;
    if (!sub)
        return out;
    std::string_view s(sub);
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('\\', start);
        if (end == std::string_view::npos)
            end = s.size();
        if (end > start) {
            if (!out.empty())
                out += '\\';
            out.append(s.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

// A null name means the key's unnamed default value, stored under "".
std::string_view NameOf(LPCSTR name) { return name ? std::string_view(name) : std::string_view(); }

// Copies `size` bytes into a caller's buffer following the query rules.
// An enumerated name into the caller's buffer of *cch characters; *cch becomes the name's length
// (without the terminator), also when the buffer is too small.
LONG ReturnName(const std::string& name, LPSTR buffer, LPDWORD cch)
{
    // The name fits only with room for its terminator: a five-character name needs *cch of at
    // least 6.
    const bool fits = *cch > name.size();
    *cch = static_cast<DWORD>(name.size());
    if (!fits)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return ERROR_SUCCESS;
}

LONG ReturnData(const std::vector<BYTE>& data, LPBYTE lpData, LPDWORD lpcbData)
{
    const DWORD size = static_cast<DWORD>(data.size());
    // A null buffer asks for the size only; a short buffer gets ERROR_MORE_DATA and the size it
    // needs, with nothing copied.
    if (!lpData) {
        if (lpcbData)
            *lpcbData = size;
        return ERROR_SUCCESS;
    }
    if (!lpcbData)
        return ERROR_INVALID_PARAMETER;
    if (*lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (size)
        std::memcpy(lpData, data.data(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
}

} // namespace

LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    // *phkResult is cleared first, so every failure leaves it null. The key must exist; the handle
    // records only its path, so a key deleted later shows up as errors from the store when the
    // handle is used.
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenKey parent;
    if (!Resolve(hKey, parent))
        return ERROR_INVALID_HANDLE;
    OpenKey key{parent.hive, JoinPath(parent.path, lpSubKey), samDesired & ~static_cast<REGSAM>(KEY_WOW64_RES)};
    if (!DefaultStore().KeyExists(key.hive, key.path))
        return ERROR_FILE_NOT_FOUND;
    *phkResult = NewHandle(std::move(key));
    return ERROR_SUCCESS;
}

LONG RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
    return RegOpenKeyEx(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                    const LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenKey parent;
    if (!Resolve(hKey, parent))
        return ERROR_INVALID_HANDLE;
    OpenKey key{parent.hive, JoinPath(parent.path, lpSubKey), samDesired & ~static_cast<REGSAM>(KEY_WOW64_RES)};
    bool created = false;
    // Creating needs KEY_CREATE_SUB_KEY on the parent handle, opening an existing key does not.
    // The disposition says REG_CREATED_NEW_KEY only when the store made some part of the path.
    if (!DefaultStore().KeyExists(key.hive, key.path)) {
        if (!(parent.access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        const LONG r = DefaultStore().CreateKey(key.hive, key.path, &created);
        if (r != ERROR_SUCCESS)
            return r;
    }
    if (lpdwDisposition)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *phkResult = NewHandle(std::move(key));
    return ERROR_SUCCESS;
}

LONG RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
    return RegCreateKeyEx(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, phkResult,
                          nullptr);
}

LONG RegCloseKey(HKEY hKey)
{
    // The roots are not in the table, so closing them always succeeds; an unknown or already
    // closed handle gives ERROR_INVALID_HANDLE.
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    std::lock_guard lock(g_handleMutex);
    return g_handles.erase(reinterpret_cast<uintptr_t>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegFlushKey(HKEY hKey)
{
    OpenKey key;
    return Resolve(hKey, key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; // every write is on disk already
}

LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    OpenKey key;
    if (!Resolve(hKey, key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    // A buffer without a size is refused before the store is asked.
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    pellix::registry::ValueData v;
    const LONG r = DefaultStore().QueryValue(key.hive, key.path, NameOf(lpValueName), &v);
    if (r != ERROR_SUCCESS)
        return r;
    if (lpType)
        *lpType = v.type;
    return ReturnData(v.data, lpData, lpcbData);
}

LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    OpenKey key;
    if (!Resolve(hKey, key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    // The key must exist; otherwise the store returns ERROR_KEY_DELETED.
    return DefaultStore().SetValue(key.hive, key.path, NameOf(lpValueName), dwType, lpData, cbData);
}

LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName)
{
    OpenKey key;
    if (!Resolve(hKey, key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    return DefaultStore().DeleteValue(key.hive, key.path, NameOf(lpValueName));
}

LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey) { return RegDeleteKeyEx(hKey, lpSubKey, 0, 0); }

LONG RegDeleteKeyEx(HKEY hKey, LPCSTR lpSubKey, REGSAM, DWORD)
{
    OpenKey key;
    if (!Resolve(hKey, key))
        return ERROR_INVALID_HANDLE;
    if (!lpSubKey || !*lpSubKey)
        return ERROR_INVALID_PARAMETER;
    // Not recursive: a key with sub-keys gives ERROR_ACCESS_DENIED from the store.
    return DefaultStore().DeleteKey(key.hive, JoinPath(key.path, lpSubKey), false);
}

LONG RegDeleteTree(HKEY hKey, LPCSTR lpSubKey)
{
    OpenKey key;
    if (!Resolve(hKey, key))
        return ERROR_INVALID_HANDLE;
    const std::string path = JoinPath(key.path, lpSubKey);
    // Without a sub-key, the handle's own key is emptied and kept; with one, it is emptied and
    // then deleted.
    if (!lpSubKey || !*lpSubKey)
        return DefaultStore().ClearKey(key.hive, path);
    const LONG r = DefaultStore().ClearKey(key.hive, path);
    if (r != ERROR_SUCCESS)
        return r;
    return DefaultStore().DeleteKey(key.hive, path, true);
}

LONG SHDeleteKey(HKEY hKey, LPCSTR pszSubKey)
{
    OpenKey key;
    if (!Resolve(hKey, key))
        return ERROR_INVALID_HANDLE;
    if (!pszSubKey || !*pszSubKey)
        return ERROR_INVALID_PARAMETER;
    // Deletes the key and everything below it in one recursive call.
    return DefaultStore().DeleteKey(key.hive, JoinPath(key.path, pszSubKey), true);
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                  LPBYTE lpData, LPDWORD lpcbData)
{
    OpenKey key;
    if (!Resolve(hKey, key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (!lpValueName || !lpcchValueName)
        return ERROR_INVALID_PARAMETER;
    std::string name;
    pellix::registry::ValueData v;
    const LONG r = DefaultStore().EnumValue(key.hive, key.path, dwIndex, &name, &v);
    if (r != ERROR_SUCCESS)
        return r;
    // The name is copied first; if it does not fit, ERROR_MORE_DATA returns before type or data
    // are written.
    if (const LONG copied = ReturnName(name, lpValueName, lpcchValueName); copied != ERROR_SUCCESS)
        return copied;
    if (lpType)
        *lpType = v.type;
    return ReturnData(v.data, lpData, lpcbData);
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                  LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime)
{
    OpenKey key;
    if (!Resolve(hKey, key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    if (!lpName || !lpcchName)
        return ERROR_INVALID_PARAMETER;
    std::string name;
    const LONG r = DefaultStore().EnumKey(key.hive, key.path, dwIndex, &name);
    if (r != ERROR_SUCCESS)
        return r;
    if (const LONG copied = ReturnName(name, lpName, lpcchName); copied != ERROR_SUCCESS)
        return copied;
    // No class names or write times are stored: the class comes back empty with length 0 and the
    // time as zero.
    if (lpClass && lpcchClass && *lpcchClass)
        lpClass[0] = '\0';
    if (lpcchClass)
        *lpcchClass = 0;
    if (lpftLastWriteTime)
        *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName)
{
    DWORD n = cchName;
    // cchName goes through a local, so the caller's count is never written back.
    return RegEnumKeyEx(hKey, dwIndex, lpName, &n, nullptr, nullptr, nullptr, nullptr);
}

LONG RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                     LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                     LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                     LPFILETIME lpftLastWriteTime)
{
    OpenKey key;
    if (!Resolve(hKey, key))
        return ERROR_INVALID_HANDLE;
    pellix::registry::KeyInfo info;
    const LONG r = DefaultStore().QueryInfo(key.hive, key.path, &info);
    if (r != ERROR_SUCCESS)
        return r;
    // Class, its length, the security descriptor size and the write time are reported as empty or
    // zero.
    if (lpClass && lpcchClass && *lpcchClass)
        lpClass[0] = '\0';
    if (lpcchClass)
        *lpcchClass = 0;
    if (lpcSubKeys)
        *lpcSubKeys = info.subKeys;
    if (lpcbMaxSubKeyLen)
        *lpcbMaxSubKeyLen = info.maxSubKeyLen;
    if (lpcbMaxClassLen)
        *lpcbMaxClassLen = 0;
    if (lpcValues)
        *lpcValues = info.values;
    if (lpcbMaxValueNameLen)
        *lpcbMaxValueNameLen = info.maxValueNameLen;
    if (lpcbMaxValueLen)
        *lpcbMaxValueLen = info.maxValueLen;
    if (lpcbSecurityDescriptor)
        *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime)
        *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

// --- CRegKey -------------------------------------------------------------------------------------

CRegKey::CRegKey(CRegKey&& other) noexcept
    : m_hKey(other.Detach()), m_samWOW64(other.m_samWOW64)
{
}

CRegKey& CRegKey::operator=(CRegKey&& other) noexcept
{
    // The self test keeps a key moved onto itself from closing its own handle.
    if (this != &other) {
        Close();
        m_hKey = other.Detach();
        m_samWOW64 = other.m_samWOW64;
    }
    return *this;
}

CRegKey::~CRegKey() { Close(); }

LONG CRegKey::Open(HKEY hKeyParent, LPCSTR lpszKeyName, REGSAM samDesired)
{
    HKEY h = nullptr;
    // The handle is replaced only on success, so a failed Open leaves the current key open.
    const LONG r = RegOpenKeyEx(hKeyParent, lpszKeyName, 0, samDesired | m_samWOW64, &h);
    if (r == ERROR_SUCCESS) {
        Close();
        m_hKey = h;
    }
    return r;
}

LONG CRegKey::Create(HKEY hKeyParent, LPCSTR lpszKeyName, LPSTR lpszClass, DWORD dwOptions, REGSAM samDesired,
                     LPSECURITY_ATTRIBUTES lpSecAttr, LPDWORD lpdwDisposition)
{
    HKEY h = nullptr;
    const LONG r = RegCreateKeyEx(hKeyParent, lpszKeyName, 0, lpszClass, dwOptions, samDesired | m_samWOW64,
                                  lpSecAttr, &h, lpdwDisposition);
    if (r == ERROR_SUCCESS) {
        Close();
        m_hKey = h;
    }
    return r;
}

LONG CRegKey::Close()
{
    // Forgets the WOW64 flags as well as the handle.
    LONG r = ERROR_SUCCESS;
    if (m_hKey) {
        r = RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
    m_samWOW64 = 0;
    return r;
}

void CRegKey::Attach(HKEY hKey)
{
    Close();
    m_hKey = hKey;
}

HKEY CRegKey::Detach() noexcept
{
    // Gives up the handle without closing it; the caller now owns it.
    HKEY h = m_hKey;
    m_hKey = nullptr;
    m_samWOW64 = 0;
    return h;
}

LONG CRegKey::QueryValue(LPCSTR pszValueName, DWORD* pdwType, void* pData, ULONG* pnBytes)
{
    return RegQueryValueEx(m_hKey, pszValueName, nullptr, pdwType, static_cast<LPBYTE>(pData), pnBytes);
}

LONG CRegKey::QueryValue(DWORD& dwValue, LPCSTR lpszValueName) { return QueryDWORDValue(lpszValueName, dwValue); }

LONG CRegKey::QueryValue(LPSTR szValue, LPCSTR lpszValueName, DWORD* pdwCount)
{
    if (!pdwCount)
        return ERROR_INVALID_PARAMETER;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // Type and size are looked up first, so a value of a non-string type is refused before any
    // copy into szValue, which has room for *pdwCount bytes.
    LONG r = RegQueryValueEx(m_hKey, lpszValueName, nullptr, &type, nullptr, &size);
    if (r != ERROR_SUCCESS)
        return r;
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ)
        return ERROR_INVALID_DATA;
    return RegQueryValueEx(m_hKey, lpszValueName, nullptr, nullptr, reinterpret_cast<LPBYTE>(szValue), pdwCount);
}

namespace {
// The typed queries look at the type before the size: a value of another type is never data.
LONG TypedQuery(HKEY h, LPCSTR name, std::initializer_list<DWORD> types, std::vector<BYTE>& data)
{
    OpenKey key;
    if (!Resolve(h, key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    pellix::registry::ValueData v;
    const LONG r = DefaultStore().QueryValue(key.hive, key.path, NameOf(name), &v);
    if (r != ERROR_SUCCESS)
        return r;
    if (std::find(types.begin(), types.end(), v.type) == types.end())
        return ERROR_INVALID_DATA;
    data = std::move(v.data);
    return ERROR_SUCCESS;
}
} // namespace

LONG CRegKey::QueryDWORDValue(LPCSTR pszValueName, DWORD& dwValue)
{
    std::vector<BYTE> data;
    const LONG r = TypedQuery(m_hKey, pszValueName, {REG_DWORD}, data);
    if (r != ERROR_SUCCESS)
        return r;
    // Exactly four bytes are required; any other length is ERROR_INVALID_DATA even when the type
    // is REG_DWORD.
    if (data.size() != sizeof(DWORD))
        return ERROR_INVALID_DATA;
    std::memcpy(&dwValue, data.data(), sizeof(DWORD));
    return ERROR_SUCCESS;
}

LONG CRegKey::QueryQWORDValue(LPCSTR pszValueName, ULONGLONG& qwValue)
{
    std::vector<BYTE> data;
    const LONG r = TypedQuery(m_hKey, pszValueName, {REG_QWORD}, data);
    if (r != ERROR_SUCCESS)
        return r;
    if (data.size() != sizeof(ULONGLONG))
        return ERROR_INVALID_DATA;
    std::memcpy(&qwValue, data.data(), sizeof(ULONGLONG));
    return ERROR_SUCCESS;
}

namespace {
// A typed query into a caller's buffer of *pnSize bytes: *pnSize receives the value's size, a
// null buffer asks for the size only, a short one gives ERROR_MORE_DATA. `data` keeps the
// bytes for the caller's checks of their form.
LONG TypedQueryInto(HKEY h, LPCSTR name, std::initializer_list<DWORD> types, void* pOut, ULONG* pnSize,
                    std::vector<BYTE>& data)
{
    if (!pnSize)
        return ERROR_INVALID_PARAMETER;
    const LONG r = TypedQuery(h, name, types, data);
    if (r != ERROR_SUCCESS)
        return r;
    return ReturnData(data, static_cast<LPBYTE>(pOut), pnSize);
}
} // namespace

LONG CRegKey::QueryStringValue(LPCSTR pszValueName, LPSTR pszValue, ULONG* pnChars)
{
    // *pnChars counts bytes here, going in and coming back through ReturnData. An empty value
    // writes an empty string when there is room, and a value not ending in NUL gives
    // ERROR_INVALID_DATA after its bytes were copied.
    const ULONG capacity = pnChars ? *pnChars : 0;
    std::vector<BYTE> data;
    const LONG r = TypedQueryInto(m_hKey, pszValueName, {REG_SZ, REG_EXPAND_SZ}, pszValue, pnChars, data);
    if (r != ERROR_SUCCESS || !pszValue)
        return r;
    if (data.empty()) {
        if (capacity)
            pszValue[0] = '\0';
        return ERROR_SUCCESS;
    }
    return data.back() == 0 ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

LONG CRegKey::QueryMultiStringValue(LPCSTR pszValueName, LPSTR pszValue, ULONG* pnChars)
{
    std::vector<BYTE> data;
    const LONG r = TypedQueryInto(m_hKey, pszValueName, {REG_MULTI_SZ}, pszValue, pnChars, data);
    if (r != ERROR_SUCCESS || !pszValue)
        return r;
    const size_t n = data.size();
    // Accepts data that is a single NUL, or data ending in two NULs.
    if (n < 1 || data[n - 1] != 0 || (n > 1 && data[n - 2] != 0))
        return ERROR_INVALID_DATA;
    return ERROR_SUCCESS;
}

LONG CRegKey::QueryBinaryValue(LPCSTR pszValueName, void* pValue, ULONG* pnBytes)
{
    std::vector<BYTE> data;
    return TypedQueryInto(m_hKey, pszValueName, {REG_BINARY}, pValue, pnBytes, data);
}

LONG CRegKey::SetValue(LPCSTR pszValueName, DWORD dwType, const void* pValue, ULONG nBytes)
{
    return RegSetValueEx(m_hKey, pszValueName, 0, dwType, static_cast<const BYTE*>(pValue), nBytes);
}

LONG CRegKey::SetValue(DWORD dwValue, LPCSTR lpszValueName) { return SetDWORDValue(lpszValueName, dwValue); }

namespace {
size_t MultiLength(LPCSTR p)
{
    // Up to and including the NUL that ends the list.
    size_t n = 0;
    // Examples: "a\0b\0\0" gives 5 and "\0" gives 1.
    while (p[n] || (n > 0 && p[n - 1]))
        ++n;
    return n + 1;
}
} // namespace

LONG CRegKey::SetValue(LPCSTR lpszValue, LPCSTR lpszValueName, bool bMulti, int nValueLen)
{
    if (!lpszValue)
        return ERROR_INVALID_PARAMETER;
    if (bMulti) {
        // A negative nValueLen measures the list itself with MultiLength.
        const size_t n = nValueLen < 0 ? MultiLength(lpszValue) : static_cast<size_t>(nValueLen);
        return SetValue(lpszValueName, REG_MULTI_SZ, lpszValue, static_cast<ULONG>(n));
    }
    return SetStringValue(lpszValueName, lpszValue, REG_SZ);
}

LONG CRegKey::SetKeyValue(LPCSTR lpszKeyName, LPCSTR lpszValue, LPCSTR lpszValueName)
{
    CRegKey key;
    // Creates or opens the sub-key, then sets its string; the local CRegKey closes the sub-key on
    // return.
    LONG r = key.Create(m_hKey, lpszKeyName, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE | m_samWOW64);
    if (r != ERROR_SUCCESS)
        return r;
    return key.SetStringValue(lpszValueName, lpszValue);
}

LONG CRegKey::SetDWORDValue(LPCSTR pszValueName, DWORD dwValue)
{
    // The bytes of dwValue are stored as they lie in memory.
    return SetValue(pszValueName, REG_DWORD, &dwValue, sizeof dwValue);
}

LONG CRegKey::SetQWORDValue(LPCSTR pszValueName, ULONGLONG qwValue)
{
    return SetValue(pszValueName, REG_QWORD, &qwValue, sizeof qwValue);
}

LONG CRegKey::SetStringValue(LPCSTR pszValueName, LPCSTR pszValue, DWORD dwType)
{
    if (!pszValue || (dwType != REG_SZ && dwType != REG_EXPAND_SZ))
        return ERROR_INVALID_PARAMETER;
    // strlen + 1 takes the terminator along, the form IsPlainString expects for a text line in the
    // hive.
    return SetValue(pszValueName, dwType, pszValue, static_cast<ULONG>(std::strlen(pszValue) + 1));
}

LONG CRegKey::SetMultiStringValue(LPCSTR pszValueName, LPCSTR pszValue)
{
    if (!pszValue)
        return ERROR_INVALID_PARAMETER;
    return SetValue(pszValueName, REG_MULTI_SZ, pszValue, static_cast<ULONG>(MultiLength(pszValue)));
}

LONG CRegKey::SetBinaryValue(LPCSTR pszValueName, const void* pValue, ULONG nBytes)
{
    return SetValue(pszValueName, REG_BINARY, pValue, nBytes);
}

LONG CRegKey::DeleteValue(LPCSTR lpszValue) { return RegDeleteValue(m_hKey, lpszValue); }

LONG CRegKey::DeleteSubKey(LPCSTR lpszSubKey) { return RegDeleteKey(m_hKey, lpszSubKey); }

LONG CRegKey::RecurseDeleteKey(LPCSTR lpszKey) { return SHDeleteKey(m_hKey, lpszKey); }

LONG CRegKey::EnumKey(DWORD iIndex, LPSTR pszName, LPDWORD pnNameLength, FILETIME* pftLastWriteTime)
{
    return RegEnumKeyEx(m_hKey, iIndex, pszName, pnNameLength, nullptr, nullptr, nullptr, pftLastWriteTime);
}
