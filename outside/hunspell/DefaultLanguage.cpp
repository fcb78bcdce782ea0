/*
 * Picks a hyphenation dictionary for the user and finds the folder the dictionaries lie in.
 * languageForLocale strips a locale's encoding and modifier, lower-cases the language and the
 * territory, and maps the language to one code. defaultLanguage asks the caller's installed check
 * for that code, falls back from de_CH to de_DE, then to the first installed entry of
 * kLanguageCodes. libraryFolder finds this library through dladdr, and dataFolder and
 * dictionaryPath build paths from it.
 */
#include "outside/hunspell/DefaultLanguage.h"

#include "platform/base/Paths.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <cstdlib>
#include <cstring>

namespace hunspell {

namespace {

std::string_view asciiLower(std::string_view s, char* buf, std::size_t cap) {
    // At most cap bytes are copied, so a part longer than 8 bytes is cut and then matches none of
    // the short codes.
    const std::size_t n = s.size() < cap ? s.size() : cap;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = s[i];
        buf[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return {buf, n};
}

} // namespace

const char* languageForLocale(std::string_view locale) {
    // "de_CH.UTF-8" becomes "de_CH" and "pt_PT@euro" becomes "pt_PT"; only the part before the
    // first '.' or '@' is kept.
    const std::size_t end = locale.find_first_of(".@");
    if (end != std::string_view::npos)
        locale = locale.substr(0, end);
    // With no separator the whole text is the language and the territory stays empty; "en" gives
    // en_US.
    const std::size_t sep = locale.find_first_of("_-");
    char langBuf[8];
    char terrBuf[8];
    const std::string_view language = asciiLower(locale.substr(0, sep), langBuf, sizeof langBuf);
    const std::string_view territory =
        sep == std::string_view::npos ? std::string_view{} : asciiLower(locale.substr(sep + 1), terrBuf, sizeof terrBuf);

    if (language == "de")
        return territory == "ch" ? "de_CH" : "de_DE";
    if (language == "en")
        return "en_US";
    if (language == "es")
        return "es_ANY";
    if (language == "it")
        return "it_IT";
    if (language == "pt")
        return "pt_BR";
    return nullptr;
}

const char* defaultLanguage(std::string_view locale, const std::function<bool(const char*)>& installed) {
    if (const char* wanted = languageForLocale(locale)) {
        if (installed(wanted))
            return wanted;
        // A Swiss user without de_CH gets de_DE before the general search, even if a code earlier
        // in the list is installed.
        if (std::strcmp(wanted, "de_CH") == 0 && installed("de_DE"))
            return "de_DE";
    }
    for (const char* code : kLanguageCodes)
        if (installed(code))
            return code;
    // de_DE is returned even though installed has just reported it missing.
    return "de_DE";
}

std::string userLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return {};
}

std::string libraryFolder() {
    Dl_info info{};
    // dladdr on a function of this library reports the file it was loaded from, whatever the
    // current folder is.
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    if (path.front() != '/') {
        // Loaded through a relative name: pin it down now, before anyone changes folder.
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            // If realpath fails, the relative path is kept as it is.
            path = real;
            std::free(real);
        }
    }
    // "/usr/lib/libHunspell.so" gives "/usr/lib"; a name without a slash gives an empty folder.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

std::string dataFolder() {
    const std::string folder = libraryFolder();
    return folder.empty() ? folder : pellix::paths::DataDirBeside(folder);
}

std::string dictionaryPath(const std::string& folder, std::string_view code) {
    std::string path = folder;
    path += "/DIC/HyphenationLists/hyph_";
    path += code;
    path += ".dic";
    return path;
}

} // namespace hunspell
