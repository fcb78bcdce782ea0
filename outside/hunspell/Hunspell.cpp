// The exported entry points: one dictionary for the whole process.
#include "outside/hunspell/Hunspell.h"

#include "outside/hunspell/DefaultLanguage.h"
#include "outside/hunspell/HyphenDictionary.h"

#include "platform/base/Codepage.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace {

// Loads take seconds and run on a worker thread while the window thread polls
// HunspellIsInitialised and may segment: a load is serialised with other loads only, and the
// dictionary is swapped in under a short lock once it is ready.
std::mutex g_loadMutex;
std::mutex g_dictMutex;
std::unique_ptr<hunspell::HyphenDictionary> g_dictionary; // guarded by g_dictMutex
std::atomic<bool> g_loaded{false};

void dropDictionary() {
    std::unique_ptr<hunspell::HyphenDictionary> old;
    {
        std::lock_guard lock(g_dictMutex);
        g_loaded = false;
        old = std::move(g_dictionary);
    }
}

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// '\' is a separator in the caller's paths. A relative path counts from this library's folder,
// where the dictionaries are laid out.
std::string fileSystemPath(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (!path.empty() && path.front() != '/')
        path = hunspell::dataFolder() + "/" + path;
    return path;
}

} // namespace

extern "C" int HunspellInitializeHyphora(const char* dicPath) {
    std::lock_guard loadLock(g_loadMutex);
    dropDictionary();
    if (!dicPath || !*dicPath)
        return 0;
    // The path is Windows-1252 text; file names on disk are UTF-8. A caller that already passes
    // UTF-8 bytes gets its path as given.
    std::string path = fileSystemPath(pellix::Cp1252ToUtf8(dicPath));
    if (!isFile(path)) {
        std::string asGiven = fileSystemPath(dicPath);
        if (isFile(asGiven))
            path = std::move(asGiven);
    }
    auto dict = hunspell::HyphenDictionary::load(path);
    if (!dict)
        return 0;
    std::lock_guard lock(g_dictMutex);
    g_dictionary = std::move(dict);
    g_loaded = true;
    return 1;
}

extern "C" int HunspellIsInitialised() {
    return g_loaded ? 1 : 0;
}

extern "C" int HunspellGetWortSegmentierung(const char* word, char* levels, char* out) {
    const std::string_view w(word ? word : "");
    if (!w.empty()) {
        std::lock_guard lock(g_dictMutex);
        if (g_dictionary) {
            g_dictionary->hyphenateInto(w, levels, out);
            return 1;
        }
    }
    hunspell::writeUnbroken(w, levels, out);
    return 0;
}

extern "C" int HunspellUnInitialize() {
    std::lock_guard loadLock(g_loadMutex);
    dropDictionary();
    return 1;
}

extern "C" const char* HunspellGetDefaultLanguage() {
    const std::string folder = hunspell::dataFolder();
    return hunspell::defaultLanguage(hunspell::userLocale(), [&folder](const char* code) {
        return isFile(hunspell::dictionaryPath(folder, code));
    });
}
