#pragma once
// One loaded libhyphen dictionary, asked with Windows-1252 words.
#include <memory>
#include <string>
#include <string_view>

struct _HyphenDict;

namespace hunspell {

struct Segmentation {
    std::string marked; // the word in its own letters, '=' at each break
    std::string levels; // one digit per gap between letters (size n-1): odd level, else '0'
};

class HyphenDictionary {
public:
    // Smallest first and last syllables, whatever a dictionary names for typesetting. One-letter
    // first syllables (O|fen, A|bend) matter to beginning readers, and are vowels (never s|mall);
    // a one-letter last syllable is never right (a|ben|d).
    static constexpr int kLeftMin = 1;
    static constexpr int kRightMin = 2;
    static constexpr int kCompoundMin = 2;

    // nullptr when the file cannot be opened or read as a dictionary. path is a file-system path.
    // An unchanged file's state machine comes from the user's cache folder when it was loaded
    // before; a fresh load writes it there (see HyphenCache.h).
    static std::unique_ptr<HyphenDictionary> load(const std::string& path);
    ~HyphenDictionary();
    HyphenDictionary(const HyphenDictionary&) = delete;
    HyphenDictionary& operator=(const HyphenDictionary&) = delete;

    // true when the state machine came from the compiled cache.
    bool loadedFromCache() const;
    bool isUtf8() const;
    // The word must not be empty.
    Segmentation hyphenate(std::string_view cp1252Word) const;
    // The same split written into the caller's buffers as the entry point promises them: out
    // (2n+1 bytes) the marked word, levels (n bytes) the n-1 digits; either may be null, and
    // either may share memory with the word. Runs once per word of every text: it works in this
    // thread's scratch buffers and allocates only while they grow to a longer word than before.
    void hyphenateInto(std::string_view cp1252Word, char* levels, char* out) const;

private:
    HyphenDictionary(_HyphenDict* dict, bool fromCache) : m_dict(dict), m_fromCache(fromCache) {}
    _HyphenDict* m_dict;
    bool m_fromCache;
};

// The word unbroken: itself and n-1 zeros.
Segmentation unbroken(std::string_view word);
// The same written into the caller's buffers, as hyphenateInto does.
void writeUnbroken(std::string_view word, char* levels, char* out);

} // namespace hunspell
