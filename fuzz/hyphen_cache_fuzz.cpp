// Feeds arbitrary bytes to the reader of the compiled hyphenation cache. The key is taken from the
// input's own header and the body's hash recomputed, so that the bytes reach the checks of the
// structure behind them. A dictionary that reads must write back to the same bytes, split words
// without leaving libhyphen's buffers, and be released whole by hnj_hyphen_free.
//
// libhyphen loses replacement texts (Schiff-fahrt style patterns) when two of them land on the
// same break, whether the patterns come from a cache or from a pattern file; what it allocates
// while splitting with such a dictionary is left out of the leak check. The reader's own
// allocations are always checked.
#include "outside/hunspell/HyphenCache.h"

#include <hyphen.h>
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Letters of the seed dictionaries, the word's ends, digits (read as ends), and the texts
// libhyphen never breaks at.
const char* const kWords[] = {"silben", "ofen", "abend", "zucker", "ckck", "lb", "a", "\xC3\xBC" "bermut",
                              "\xFC" "bermut", "ab-cd'ef", "9abc", "ab9cd", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                              "ckckckckckckckckckckckckckckckckckckckck", "bababababababa"};

void split(HyphenDict* dict) {
    for (const char* word : kWords) {
        const int n = static_cast<int>(std::strlen(word));
        std::vector<char> hyphens(std::size_t(n) + 5, '0');
        char** rep = nullptr;
        int* pos = nullptr;
        int* cut = nullptr;
        hnj_hyphen_hyphenate3(dict, word, n, hyphens.data(), nullptr, &rep, &pos, &cut, 1, 2, 2, 2);
        if (rep)
            for (int i = 0; i < n; ++i)
                std::free(rep[i]);
        std::free(rep);
        std::free(pos);
        std::free(cut);
    }
}

bool hasReplacements(const HyphenDict* dict) {
    for (; dict; dict = dict->nextlevel)
        for (int i = 0; i < dict->num_states; ++i)
            if (dict->states[i].repl)
                return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto key = hunspell::cache::storedKey(bytes);
    if (!key) {
        if (hunspell::cache::deserialize(bytes, hunspell::cache::Key{}))
            std::abort(); // no header, no dictionary
        return 0;
    }
    hunspell::cache::seal(bytes);
    HyphenDict* dict = hunspell::cache::deserialize(bytes, *key);
    if (!dict)
        return 0;
    if (hunspell::cache::serialize(dict, *key) != bytes)
        std::abort();
    if (hasReplacements(dict)) {
        __lsan_disable();
        split(dict);
        __lsan_enable();
    } else {
        split(dict);
    }
    hnj_hyphen_free(dict);
    return 0;
}
