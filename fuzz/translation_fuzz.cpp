// Translation tables from arbitrary bytes, the way the application reads a "<code>.csv": the
// file is read (CStringEx::ReadFromFile, which ends the text at a NUL), every line splits into a
// pair that goes into the application's tables (SetTranslationItem), and every text of the table
// is then looked up (Translate), the markers for "keep the German text" and "not translated yet"
// among them. The Swiss spelling runs over the same texts. Nothing may crash or read outside the
// text, and what the table holds must be found again.
#include "core/classes/app/Translation.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"

#include "fuzz/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::string g_folder;
CWinAppEx* g_app = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The application object may read settings: from hives of this run's own, never the user's.
    g_folder = (std::filesystem::temp_directory_path() / ("pellix-translation-fuzz-" + std::to_string(::getpid()))).string();
    ::setenv("PELLIX_REGISTRY_DIR", g_folder.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_folder, ignored);
    });
    g_app = new CWinAppEx; // kept for the whole run, as a program keeps its own
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemoryFile file("xx.csv");
    const std::string& path = file.Write(data, size);
    CStringEx table;
    if (!table.ReadFromFile(CString(path.c_str()), FALSE))
        std::abort();

    CWinAppEx& app = *g_app;
    app.m_mapTranslate.RemoveAll();
    app.m_mapGerman.RemoveAll();
    app.m_bTranslateEnable = TRUE;
    app.m_bShowSilentEntries = 0;
    app.m_nLanguageInterface = LANGUAGE_ENGLISH;
    std::vector<std::pair<CString, CString>> pairs;
    pellix::core::ParseTranslationTable(table.View(), [&](const CString& german, const CString& translation) {
        app.SetTranslationItem(german, translation);
        pairs.emplace_back(pellix::core::UnescapeTranslationText(german), pellix::core::UnescapeTranslationText(translation));
    });

    for (const auto& [german, translation] : pairs) {
        // Every text of the table is known: a German text, or a translation already.
        CString g = german, t = translation;
        if (!app.Translate(g) || !app.Translate(t))
            std::abort();
        pellix::core::ApplySwissSpelling(g);
        pellix::core::ApplySwissSpelling(t);
    }
    return 0;
}
