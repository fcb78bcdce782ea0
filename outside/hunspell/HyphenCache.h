#pragma once
// The compiled cache of a hyphenation dictionary: libhyphen's finished state machine (its header
// fields, every state's match string, replacement fields and transitions) in one compact file in
// the user's cache folder, so that every load after the first skips building it from the
// patterns. The cache is an optimisation only: whatever is wrong with it, the caller loads from
// the pattern file as before.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct _HyphenDict;

namespace hunspell::cache {

// Raised whenever the layout of the file changes.
inline constexpr std::uint32_t kFormatVersion = 1;
// Bytes of libhyphen's charset field, NUL included.
inline constexpr std::size_t kCharsetBytes = 20;

// What a cache was made from. Any difference makes it stale.
struct Key {
    std::uint64_t size = 0;       // of the pattern file, in bytes
    std::int64_t mtimeNs = 0;     // its modification time
    std::uint64_t contentHash = 0; // hash64 of its bytes
    std::uint32_t cleanupVersion = 0; // of the rule that tidies the patterns before libhyphen reads them
    std::string charset;          // the file's charset field as libhyphen reads it: kCharsetBytes bytes

    bool operator==(const Key&) const = default;
};

// A fast 64-bit hash of bytes (not for anything secret).
std::uint64_t hash64(std::string_view bytes);

// The key of a pattern file from its status and its bytes.
Key keyOf(std::string_view patternText, std::uint64_t size, std::int64_t mtimeNs, std::uint32_t cleanupVersion);

// $XDG_CACHE_HOME/pellix/hyphenation ($HOME/.cache/... when that is unset); empty when neither
// names an absolute folder.
std::string folder();
// The cache file of a pattern file, named after its language code and a hash of its path; empty
// without a cache folder.
std::string fileFor(const std::string& patternPath);

// The cache's bytes for a dictionary libhyphen loaded under key; empty when the dictionary is one
// the reader would not take back.
std::string serialize(const _HyphenDict* dict, const Key& key);
// The dictionary the bytes describe, allocated the way libhyphen allocates its own, so
// hnj_hyphen_free releases it; nullptr when the bytes are anything but a sound cache for key.
_HyphenDict* deserialize(std::string_view bytes, const Key& key);

// The key a cache's header names, when it has a header.
std::optional<Key> storedKey(std::string_view bytes);
// Recomputes the header's record of the body (its size and hash) after the body was changed on
// purpose, so that a test or a fuzzer reaches the checks behind it.
void seal(std::string& bytes);

// Writes a temporary file beside path and renames it over path, creating the cache folders as
// needed. false when any step fails; then nothing is left behind.
bool writeFile(const std::string& path, std::string_view bytes);
// The dictionary in the cache file at path, or nullptr when it is missing, unreadable or not a
// sound cache for key.
_HyphenDict* readFile(const std::string& path, const Key& key);

} // namespace hunspell::cache
