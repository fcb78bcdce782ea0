/*
 * Stores a parsed libhyphen dictionary as one binary file and rebuilds it from that file.
 * serialize writes a header keyed by the pattern file's size, mtime, content hash, charset and
 * clean-up version, then each level's fields, state records, transitions and strings. It then
 * seals the body's size and hash into the header, and writeFile puts the result in place through a
 * temporary file and a rename. On reading, readFile and deserialize first compare the header with
 * the caller's Key. readLevel then checks every count, tree link, fallback and pattern string
 * before allocating, and only then builds the malloc'd structures libhyphen frees itself;
 * serialize runs the same check on its own output.
 */
#include "outside/hunspell/HyphenCache.h"

#include "platform/base/FileSystem.h"

#include <hyphen.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hunspell::cache {

namespace {

// The file: a fixed header, then the body (one or two levels, each: its header fields, its
// states' fixed-size records, all transitions, all strings). Numbers are little-endian.
//
//   0 magic          8 format version    12 clean-up rule version   16 pattern file size
//  24 mtime (ns)    32 content hash      40 charset (20 bytes)      60 zero
//  64 body size     72 body hash         80 body
constexpr char kMagic[8] = {'P', 'X', 'H', 'Y', 'C', 'A', 'C', 'H'};
// The header is 80 bytes, so the body starts at 80.
constexpr std::size_t kHeaderBytes = 80;
constexpr std::size_t kBodySizeAt = 64;
constexpr std::size_t kBodyHashAt = 72;
// fallback (4), transition count (4), match size (2), replacement size (2), its index and cut (1+1)
constexpr std::size_t kStateBytes = 14;
// character (1), target state (4)
constexpr std::size_t kTransitionBytes = 5;
// lhmin, rhmin, clhmin, crhmin, utf8 (5), charset (20), nohyphen count and size (4+4)
constexpr std::size_t kLevelFixedBytes = 5 + kCharsetBytes + 8;
// libhyphen chains at most two levels: the compound level and the one within words.
constexpr std::uint32_t kMaxLevels = 2;
// Real caches are a few megabytes.
constexpr off_t kMaxFileBytes = off_t(256) << 20;

// Appends the value's lowest bytes, low byte first: put(out, 0x0102, 2) appends 0x02 then 0x01.
void put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Overwrites 8 bytes in place; the caller must make sure at + 8 does not pass the end, which seal
// does by checking the header size first.
void putAt(std::string& out, std::size_t at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Walks from the last byte down, so the bytes 02 01 read back as 0x0102.
std::uint64_t get(const char* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(p[i]);
    return value;
}

std::uint32_t get32(const char* p) {
    return static_cast<std::uint32_t>(get(p, 4));
}

std::uint16_t get16(const char* p) {
    return static_cast<std::uint16_t>(get(p, 2));
}

// Consumes bytes front to back; nullptr once a piece would run past the end.
class Input {
public:
    explicit Input(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t left() const { return m_bytes.size() - m_at; }
    // n is compared with what is left before the position moves, so a huge 64-bit count read from
    // the file fails instead of wrapping.
    const char* take(std::uint64_t n) {
        if (n > left())
            return nullptr;
        const char* p = m_bytes.data() + m_at;
        m_at += static_cast<std::size_t>(n);
        return p;
    }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

// Every call passes r between 1 and 63, so neither shift reaches 64.
std::uint64_t rotl(std::uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}

constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kP2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kP3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kP4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kP5 = 0x27D4EB2F165667C5ULL;

std::uint64_t mixIn(std::uint64_t acc, std::uint64_t in) {
    return rotl(acc + in * kP2, 31) * kP1;
}

// memcpy avoids an unaligned read; the word is taken in host byte order.
std::uint64_t load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// What the pattern loader can make, and what keeps libhyphen's hyphenation inside its buffers.
// A state's string is the path of characters from state 0; where it starts with the word's
// leading '.', or ends with its trailing one, its digits may reach one place less far.
enum : std::uint8_t { kStartsWithDot = 1, kEndsWithDot = 2 };

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits only, NUL-terminated, no more digits than the gaps around the state's letters.
bool soundMatch(const char* match, std::size_t size, std::uint32_t depth, std::uint8_t flags) {
    if (!match)
        return true;
    // A match is passed only when its size is above 0, so m is at least 0.
    const std::size_t m = size - 1;
    if (match[m] != '\0')
        return false;
    for (std::size_t k = 0; k < m; ++k)
        if (!isDigit(match[k]))
            return false;
    // A state at depth 3, such as "abc", may carry up to 4 digits (size 5 with the NUL); if its
    // string starts with '.', it may carry only 3.
    return m <= std::size_t(depth) + 1 - ((flags & kStartsWithDot) ? 1 : 0);
}

// A replacement (Schiff-fahrt style) names a span of its match and a text with '=' at the break;
// libhyphen indexes the word with them unchecked, so span and break must lie inside the match.
bool soundReplacement(const char* match, std::size_t matchSize, const char* repl, std::size_t size, int index,
                      int cut, std::uint32_t depth, std::uint8_t flags) {
    // The replacement must be one NUL-terminated text that fills its field exactly.
    if (!match || repl[size - 1] != '\0' || std::memchr(repl, '\0', size - 1))
        return false;
    const int m = static_cast<int>(matchSize) - 1;
    const int endsWithDot = (flags & kEndsWithDot) ? 1 : 0;
    const int earliestStart = (flags & kStartsWithDot) ? 0 : 1;
    // With 5 digits (m 5) and no trailing dot, index 1 and cut 2 give 3, which is within 3 and
    // accepted; cut 3 gives 4 and is refused.
    if (index < 0 || cut < 1 || index + cut > m - 1 - endsWithDot)
        return false;
    // Each odd digit in the span needs k + earliestStart + depth - m of at least 1: at depth 3
    // with m 4 and no leading dot, an odd digit at k 0 gives 0 and is refused.
    for (int k = index; k <= index + cut; ++k)
        if (((match[k] - '0') & 1) && k + earliestStart + static_cast<int>(depth) - m < 1)
            return false;
    if (const char* eq = static_cast<const char*>(std::memchr(repl, '=', size - 1))) {
        const int at = static_cast<int>(eq - repl);
        // The '=' must lie no further than m - index - endsWithDot and no earlier than cut - 1.
        if (at > m - index - endsWithDot || at + 1 < cut)
            return false;
    }
    return true;
}

// nohyphen: count + 1 non-empty NUL-terminated texts, filling the field exactly.
bool soundNoHyphen(const char* texts, std::size_t size, std::int32_t count) {
    // An empty field holds no texts, so the count must be 0.
    if (size == 0)
        return count == 0;
    // A negative count, or one not below size, cannot fit count + 1 texts.
    if (count < 0 || std::size_t(count) >= size)
        return false;
    std::size_t at = 0;
    for (std::int32_t i = 0; i <= count; ++i) {
        const void* end = std::memchr(texts + at, '\0', size - at);
        if (!end || end == texts + at)
            return false;
        at = static_cast<std::size_t>(static_cast<const char*>(end) - texts) + 1;
    }
    // Trailing bytes after the last text are refused: "ab\0c\0" with count 1 fills all 5 bytes and
    // is accepted.
    return at == size;
}

// Returns null when malloc fails; the builders below treat that as an incomplete level.
char* copyOf(const char* bytes, std::size_t size) {
    char* p = static_cast<char*>(std::malloc(size));
    if (p)
        std::memcpy(p, bytes, size);
    return p;
}

// Marks a state that the walk has not reached yet.
constexpr std::uint32_t kUnreached = 0xFFFFFFFF;

// One level from the body. Checks everything before allocating anything the level's numbers
// ask for; builds the level into *built unless built is null (a check only).
bool readLevel(Input& in, const Key& key, HyphenDict** built) {
    // Layout: bytes 0 to 3 are the four minimums, 4 is utf8, 5 to 24 the charset, 25 to 28 the
    // nohyphen count and 29 to 32 its size.
    const char* fixed = in.take(kLevelFixedBytes);
    if (!fixed)
        return false;
    // The charset must contain a zero, must equal the key's charset, and must be "UTF-8" exactly
    // when utf8 is 1.
    const char* cset = fixed + 5;
    const auto utf8 = static_cast<unsigned char>(fixed[4]);
    // libhyphen copies the charset on to its second level as a C string.
    if (!std::memchr(cset, '\0', kCharsetBytes) || std::strcmp(cset, key.charset.c_str()) != 0 || utf8 > 1 ||
        (std::strcmp(cset, "UTF-8") == 0) != (utf8 == 1))
        return false;
    // The count is read as signed, so a stored 0xFFFFFFFF becomes -1, which soundNoHyphen refuses
    // for any size.
    const auto noHyphenCount = static_cast<std::int32_t>(get32(fixed + 25));
    const std::uint32_t noHyphenSize = get32(fixed + 29);
    const char* noHyphen = in.take(noHyphenSize);
    if (!noHyphen || !soundNoHyphen(noHyphen, noHyphenSize, noHyphenCount))
        return false;

    const char* counts = in.take(12);
    if (!counts)
        return false;
    const std::uint32_t n = get32(counts);
    const std::uint32_t t = get32(counts + 4);
    // n must be above 0, t must equal n - 1, and n may not exceed the bytes left divided by 14.
    // The last rule runs before any vector of n entries is made, so 1000 bytes left allow at most
    // 71 states and a corrupt count cannot ask for a large allocation.
    const std::uint32_t s = get32(counts + 8);
    // Every state but the first is reached by exactly one transition.
    if (n == 0 || t != n - 1 || n > in.left() / kStateBytes)
        return false;
    // The products are taken in 64 bits, so they cannot wrap before take compares them with what
    // is left.
    const char* records = in.take(std::uint64_t(n) * kStateBytes);
    const char* transitions = in.take(std::uint64_t(t) * kTransitionBytes);
    const char* strings = in.take(s);
    if (!records || !transitions || !strings)
        return false;

    // Where each state's transitions begin; the string sizes must add up to the strings' field.
    std::vector<std::uint32_t> firstTransition(std::size_t(n) + 1);
    // The sums are checked at every state, so a corrupt record stops the loop as soon as it
    // overshoots; firstTransition gets n + 1 entries, and state i's transitions run from entry i
    // to entry i + 1.
    std::uint64_t transitionSum = 0;
    std::uint64_t stringSum = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const char* r = records + std::size_t(i) * kStateBytes;
        firstTransition[i] = static_cast<std::uint32_t>(transitionSum);
        transitionSum += get32(r + 4);
        stringSum += std::uint64_t(get16(r + 8)) + get16(r + 10);
        if (transitionSum > t || stringSum > s)
            return false;
    }
    if (transitionSum != t || stringSum != s)
        return false;
    firstTransition[n] = t;

    // The transitions form a tree from state 0 that reaches every state once: no loops, and
    // each state's depth is the length of its string.
    std::vector<std::uint32_t> depth(n, kUnreached);
    // The walk is breadth-first from state 0; queue doubles as the visited list.
    std::vector<std::uint8_t> flags(n, 0);
    std::vector<std::uint32_t> queue;
    queue.reserve(n);
    queue.push_back(0);
    depth[0] = 0;
    for (std::size_t q = 0; q < queue.size(); ++q) {
        const std::uint32_t from = queue[q];
        for (std::uint32_t k = firstTransition[from]; k < firstTransition[from + 1]; ++k) {
            const char* tr = transitions + std::size_t(k) * kTransitionBytes;
            const std::uint32_t to = get32(tr + 1);
            // A target of 0, one out of range or one already reached means a loop, a second parent
            // or a bad index.
            if (to == 0 || to >= n || depth[to] != kUnreached)
                return false;
            depth[to] = depth[from] + 1;
            const bool dot = tr[0] == '.';
            // A string starts with '.' when the first transition out of state 0 is '.', and that
            // flag passes down the tree; it ends with '.' only when the last transition is '.'.
            const bool starts = from == 0 ? dot : (flags[from] & kStartsWithDot) != 0;
            flags[to] = static_cast<std::uint8_t>((starts ? kStartsWithDot : 0) | (dot ? kEndsWithDot : 0));
            queue.push_back(to);
        }
    }
    // Any state left unreached makes the level unsound.
    if (queue.size() != n)
        return false;

    // A failed match falls back to a shorter string, down to state 0 and no further.
    const char* str = strings;
    for (std::uint32_t i = 0; i < n; ++i) {
        const char* r = records + std::size_t(i) * kStateBytes;
        const auto fallback = static_cast<std::int32_t>(get32(r));
        // State 0 must fall back to -1 and every other state to a shallower one, so following
        // fallbacks reaches state 0 within depth steps.
        if (i == 0 ? fallback != -1
                   : (fallback < 0 || std::uint32_t(fallback) >= n || depth[std::size_t(fallback)] >= depth[i]))
            return false;
        const std::uint16_t matchSize = get16(r + 8);
        const std::uint16_t replSize = get16(r + 10);
        // The strings lie in state order, each state's match followed by its replacement.
        const char* match = matchSize ? str : nullptr;
        const char* repl = replSize ? str + matchSize : nullptr;
        str += matchSize + replSize;
        // The writer gives states without a pattern no replacement fields.
        if (!soundMatch(match, matchSize, depth[i], flags[i]) || (!match && (r[12] || r[13])))
            return false;
        // r[12] and r[13] are read as signed bytes, the same way the builder stores replindex and
        // replcut.
        if (repl && !soundReplacement(match, matchSize, repl, replSize, static_cast<signed char>(r[12]),
                                      static_cast<signed char>(r[13]), depth[i], flags[i]))
            return false;
    }
    // A check-only call stops here, before anything is allocated.
    if (!built)
        return true;

    // libhyphen allocates with malloc and frees every piece on its own: so does this.
    auto* dict = static_cast<HyphenDict*>(std::calloc(1, sizeof(HyphenDict)));
    // calloc zeroes the level and its states, so pointers not yet filled are null and
    // hnj_hyphen_free can release a half-built level.
    if (!dict)
        return false;
    dict->lhmin = fixed[0];
    dict->rhmin = fixed[1];
    dict->clhmin = fixed[2];
    dict->crhmin = fixed[3];
    dict->utf8 = utf8;
    std::memcpy(dict->cset, cset, kCharsetBytes);
    dict->nohyphenl = noHyphenCount;
    dict->states = static_cast<HyphenState*>(std::calloc(n, sizeof(HyphenState)));
    if (!dict->states) {
        std::free(dict);
        return false;
    }
    dict->num_states = static_cast<int>(n);
    if (noHyphenSize)
        dict->nohyphen = copyOf(noHyphen, noHyphenSize);
    // complete turns false at the first failed allocation, and the loop then stops.
    bool complete = !noHyphenSize || dict->nohyphen;
    str = strings;
    for (std::uint32_t i = 0; i < n && complete; ++i) {
        const char* r = records + std::size_t(i) * kStateBytes;
        HyphenState& state = dict->states[i];
        state.fallback_state = static_cast<std::int32_t>(get32(r));
        state.replindex = static_cast<signed char>(r[12]);
        state.replcut = static_cast<signed char>(r[13]);
        const std::uint32_t first = firstTransition[i];
        const std::uint32_t count = firstTransition[i + 1] - first;
        if (count) {
            state.trans = static_cast<HyphenTrans*>(std::malloc(count * sizeof(HyphenTrans)));
            complete = state.trans != nullptr;
            for (std::uint32_t k = 0; k < count && complete; ++k) {
                const char* tr = transitions + std::size_t(first + k) * kTransitionBytes;
                state.trans[k].ch = tr[0];
                state.trans[k].new_state = static_cast<int>(get32(tr + 1));
            }
            // When malloc fails, trans is null and num_trans stays 0.
            state.num_trans = static_cast<int>(count);
        }
        const std::uint16_t matchSize = get16(r + 8);
        const std::uint16_t replSize = get16(r + 10);
        if (matchSize && complete)
            complete = (state.match = copyOf(str, matchSize)) != nullptr;
        if (replSize && complete)
            complete = (state.repl = copyOf(str + matchSize, replSize)) != nullptr;
        str += matchSize + replSize;
    }
    if (!complete) {
        // Releases every piece built so far.
        hnj_hyphen_free(dict);
        return false;
    }
    *built = dict;
    return true;
}

// The magic, format version, key, zero field at 60, body size and body hash must all match; a file
// cut short fails the size test before the hash is taken.
bool soundHeader(std::string_view bytes, const Key& key) {
    const auto stored = storedKey(bytes);
    return stored && get32(bytes.data() + 8) == kFormatVersion && *stored == key && get32(bytes.data() + 60) == 0 &&
           get(bytes.data() + kBodySizeAt, 8) == bytes.size() - kHeaderBytes &&
           get(bytes.data() + kBodyHashAt, 8) == hash64(bytes.substr(kHeaderBytes));
}

// The levels in the body, built into *built unless built is null.
bool readBody(std::string_view bytes, const Key& key, HyphenDict** built) {
    if (!soundHeader(bytes, key))
        return false;
    Input in(bytes.substr(kHeaderBytes));
    const char* count = in.take(4);
    // A body too short for the count gives 0, which is refused as below 1.
    const std::uint32_t levels = count ? get32(count) : 0;
    if (levels < 1 || levels > kMaxLevels)
        return false;
    HyphenDict* chain[kMaxLevels] = {};
    bool sound = true;
    for (std::uint32_t i = 0; i < levels && sound; ++i)
        sound = readLevel(in, key, built ? &chain[i] : nullptr);
    // Bytes left after the last level make the body unsound.
    sound = sound && in.left() == 0;
    if (built) {
        // Links the levels back to front. A level whose predecessor was not built cannot be
        // reached from chain[0], so it is freed on its own.
        for (std::uint32_t i = levels; i-- > 1;) {
            if (chain[i - 1])
                chain[i - 1]->nextlevel = chain[i];
            else if (chain[i])
                hnj_hyphen_free(chain[i]);
        }
        // On failure nothing is handed out, and *built is set to null.
        if (!sound && chain[0])
            hnj_hyphen_free(chain[0]);
        *built = sound ? chain[0] : nullptr;
    }
    return sound;
}

// Writes the layout readLevel reads, and refuses a level whose utf8 flag, negative counts or sizes
// do not fit the fields' widths.
bool writeLevel(std::string& out, const HyphenDict& d) {
    if (d.utf8 != 0 && d.utf8 != 1)
        return false;
    for (const char c : {d.lhmin, d.rhmin, d.clhmin, d.crhmin})
        put(out, static_cast<unsigned char>(c), 1);
    put(out, static_cast<unsigned>(d.utf8), 1);
    out.append(d.cset, kCharsetBytes);
    std::size_t noHyphenSize = 0;
    if (d.nohyphen) {
        if (d.nohyphenl < 0)
            return false;
        // The nohyphenl + 1 texts are measured one by one by their NUL bytes.
        for (int i = 0; i <= d.nohyphenl; ++i)
            noHyphenSize += std::strlen(d.nohyphen + noHyphenSize) + 1;
    }
    if (noHyphenSize > 0xFFFFFFFF || d.num_states < 1)
        return false;
    put(out, static_cast<std::uint32_t>(d.nohyphenl), 4);
    put(out, noHyphenSize, 4);
    out.append(d.nohyphen ? d.nohyphen : "", noHyphenSize);

    std::uint64_t transitions = 0;
    std::uint64_t stringBytes = 0;
    std::vector<std::size_t> matchSize(std::size_t(d.num_states)), replSize(std::size_t(d.num_states));
    for (int i = 0; i < d.num_states; ++i) {
        const HyphenState& s = d.states[i];
        if (s.num_trans < 0)
            return false;
        transitions += std::uint64_t(s.num_trans);
        matchSize[i] = s.match ? std::strlen(s.match) + 1 : 0;
        replSize[i] = s.repl ? std::strlen(s.repl) + 1 : 0;
        if (matchSize[i] > 0xFFFF || replSize[i] > 0xFFFF)
            return false;
        stringBytes += matchSize[i] + replSize[i];
    }
    if (transitions > 0xFFFFFFFF || stringBytes > 0xFFFFFFFF)
        return false;
    put(out, std::uint32_t(d.num_states), 4);
    put(out, transitions, 4);
    put(out, stringBytes, 4);
    for (int i = 0; i < d.num_states; ++i) {
        const HyphenState& s = d.states[i];
        put(out, static_cast<std::uint32_t>(s.fallback_state), 4);
        put(out, std::uint32_t(s.num_trans), 4);
        put(out, matchSize[i], 2);
        put(out, replSize[i], 2);
        // The loader sets these for states with a pattern only; the others never read them.
        put(out, s.match ? static_cast<unsigned char>(s.replindex) : 0, 1);
        // States without a pattern get 0 in both fields, which readLevel requires.
        put(out, s.match ? static_cast<unsigned char>(s.replcut) : 0, 1);
    }
    for (int i = 0; i < d.num_states; ++i) {
        for (int k = 0; k < d.states[i].num_trans; ++k) {
            put(out, static_cast<unsigned char>(d.states[i].trans[k].ch), 1);
            put(out, static_cast<std::uint32_t>(d.states[i].trans[k].new_state), 4);
        }
    }
    for (int i = 0; i < d.num_states; ++i) {
        out.append(d.states[i].match ? d.states[i].match : "", matchSize[i]);
        out.append(d.states[i].repl ? d.states[i].repl : "", replSize[i]);
    }
    return true;
}

bool makeFolders(const std::string& dir) {
    // Each ancestor is created in turn, and its errors are ignored so existing folders pass; only
    // the final stat decides the result.
    for (std::size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1))
        ::mkdir(dir.substr(0, at).c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Short writes continue from where they stopped and EINTR retries; a write of 0 bytes counts as
// failure, so the loop cannot spin.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

// Inputs of 32 bytes or more are folded in 32-byte stripes over four lanes, which are then merged;
// remaining 8-byte words and single bytes follow, and three shift-multiply rounds spread the bits.
// The length is added in, so inputs that differ only in length hash differently.
std::uint64_t hash64(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    std::uint64_t h;
    if (bytes.size() >= 32) {
        std::uint64_t v[4] = {kP1 + kP2, kP2, 0, 0 - kP1};
        for (; end - p >= 32; p += 32)
            for (int lane = 0; lane < 4; ++lane)
                v[lane] = mixIn(v[lane], load64(p + 8 * lane));
        h = rotl(v[0], 1) + rotl(v[1], 7) + rotl(v[2], 12) + rotl(v[3], 18);
        for (const std::uint64_t lane : v)
            h = (h ^ mixIn(0, lane)) * kP1 + kP4;
    } else {
        h = kP5;
    }
    h += bytes.size();
    for (; end - p >= 8; p += 8)
        h = rotl(h ^ mixIn(0, load64(p)), 27) * kP1 + kP4;
    for (; p < end; ++p)
        h = rotl(h ^ (static_cast<unsigned char>(*p) * kP5), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

Key keyOf(std::string_view patternText, std::uint64_t size, std::int64_t mtimeNs, std::uint32_t cleanupVersion) {
    // The charset starts as 20 zero bytes.
    Key key{size, mtimeNs, hash64(patternText), cleanupVersion, std::string(kCharsetBytes, '\0')};
    // libhyphen reads the first line into its 20-byte field and blanks the line ends.
    for (std::size_t i = 0; i + 1 < kCharsetBytes && i < patternText.size(); ++i) {
        key.charset[i] = patternText[i];
        if (patternText[i] == '\n')
            break;
    }
    for (char& c : key.charset)
        if (c == '\r' || c == '\n')
            c = '\0';
    return key;
}

std::string folder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    std::string base;
    // A relative XDG_CACHE_HOME is ignored; without an absolute HOME there is no folder, and
    // fileFor returns an empty path.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        base = std::string(home) + "/.cache";
    }
    return base + "/pellix/hyphenation";
}

// "/x/hyph_de_DE.dic" becomes "de_DE-" followed by 16 hex digits and ".cache". The hash of the
// full path keeps same-named pattern files in different folders apart.
std::string fileFor(const std::string& patternPath) {
    const std::string dir = folder();
    if (dir.empty())
        return {};
    std::string_view name = patternPath;
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (name.substr(0, 5) == "hyph_")
        name.remove_prefix(5);
    if (name.size() > 4 && name.substr(name.size() - 4) == ".dic")
        name.remove_suffix(4);
    std::string code;
    // At most 64 characters are used; any character other than letters, digits, '_' and '-'
    // becomes '_'.
    for (const char c : name.substr(0, 64)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' || c == '-';
        code += plain ? c : '_';
    }
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(hash64(patternPath)));
    return dir + "/" + code + "-" + hash + ".cache";
}

std::string serialize(const HyphenDict* dict, const Key& key) {
    if (!dict || key.charset.size() != kCharsetBytes)
        return {};
    std::string out(kMagic, sizeof kMagic);
    put(out, kFormatVersion, 4);
    put(out, key.cleanupVersion, 4);
    put(out, key.size, 8);
    put(out, static_cast<std::uint64_t>(key.mtimeNs), 8);
    put(out, key.contentHash, 8);
    out += key.charset;
    // The zero field is followed by the body size and hash, which seal fills in once the body is
    // complete.
    put(out, 0, 4);
    put(out, 0, 8); // body size and hash, sealed below
    put(out, 0, 8);
    std::uint32_t levels = 0;
    // A chain of more than two levels cannot be stored, and yields an empty result.
    for (const HyphenDict* d = dict; d; d = d->nextlevel)
        if (++levels > kMaxLevels)
            return {};
    put(out, levels, 4);
    for (const HyphenDict* d = dict; d; d = d->nextlevel)
        if (!writeLevel(out, *d))
            return {};
    seal(out);
    // Never write what the reader would turn down: it would be rewritten at every load.
    if (!readBody(out, key, nullptr))
        return {};
    return out;
}

HyphenDict* deserialize(std::string_view bytes, const Key& key) {
    // On failure readBody leaves dict null, so nothing leaks.
    HyphenDict* dict = nullptr;
    return readBody(bytes, key, &dict) ? dict : nullptr;
}

std::optional<Key> storedKey(std::string_view bytes) {
    // Only the header is read; bytes shorter than the header or with a wrong magic give no key.
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const char* p = bytes.data();
    return Key{get(p + 16, 8), static_cast<std::int64_t>(get(p + 24, 8)), get(p + 32, 8), get32(p + 12),
               std::string(p + 40, kCharsetBytes)};
}

// Must run after the body is final; any later change to the body breaks the hash check in
// soundHeader.
void seal(std::string& bytes) {
    if (bytes.size() < kHeaderBytes)
        return;
    putAt(bytes, kBodySizeAt, bytes.size() - kHeaderBytes);
    putAt(bytes, kBodyHashAt, hash64(std::string_view(bytes).substr(kHeaderBytes)));
}

bool writeFile(const std::string& path, std::string_view bytes) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0 || !makeFolders(path.substr(0, slash)))
        return false;
    // The temporary file lies in the target's folder, so the rename stays on one file system and
    // readers see either the old file or the whole new one.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close runs whatever the write did, and its result joins the write's.
    written = ::close(fd) == 0 && written;
    // On any failure the temporary file is removed.
    if (written && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

HyphenDict* readFile(const std::string& path, const Key& key) {
    std::string bytes;
    // ReadRegularFile is given the 256 MB limit; anything shorter than the header is turned down
    // before parsing.
    if (!pellix::ReadRegularFile(path, kMaxFileBytes, bytes) || bytes.size() < kHeaderBytes)
        return nullptr;
    return deserialize(bytes, key);
}

} // namespace hunspell::cache
