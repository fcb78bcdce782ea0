// Makes the default word lists of each content language from data/wordlists/<lang>.txt: one list
// file per list, the folder map that places the lists into folders, and "Wortliste.ini" naming
// the folder the list tree opens first. Run at build time:
//   make_wordlists <source folder> <output folder>
// writes <output>/Vorlagen/<lang>/..., which install_library copies into the documents root.
//
// Source form (UTF-8, every character must have a Windows-1252 form): "default: <folder>" once;
// then per list the lines "folder:", "list:", "description:", "instruction:" and "words:" (words
// separated by commas). "#" starts a comment line.
#include "core/classes/app/WinAppEx.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "outside/diagnose/WortListMap.h"
#include "outside/diagnose/WortListe.h"
#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"
#include "platform/base/String.h"

#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct List {
    CString folder, name, description, instruction;
    std::vector<CString> words;
    int line = 0;
};

bool Fail(const fs::path& file, int line, const std::string& what)
{
    std::fprintf(stderr, "make_wordlists: %s:%d: %s\n", file.c_str(), line, what.c_str());
    return false;
}

std::string Trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The text in Windows-1252; false when a character has no form there.
bool ToText(const std::string& utf8, CString& out)
{
    out = pellix::FromUtf8(utf8);
    return pellix::Cp1252ToUtf8(std::string_view(out.GetString(), static_cast<size_t>(out.GetLength()))) == utf8;
}

bool ReadSource(const fs::path& file, CString& defaultFolder, std::vector<List>& lists)
{
    std::ifstream in(file);
    if (!in)
        return Fail(file, 0, "cannot read");
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        const std::string text = Trim(raw);
        if (text.empty() || text[0] == '#')
            continue;
        const size_t colon = text.find(':');
        if (colon == std::string::npos)
            return Fail(file, line, "expected \"key: value\"");
        const std::string key = text.substr(0, colon);
        CString value;
        if (!ToText(Trim(text.substr(colon + 1)), value))
            return Fail(file, line, "a character without a Windows-1252 form");
        if (key == "default") {
            defaultFolder = value;
        } else if (key == "folder") {
            lists.push_back({});
            lists.back().folder = value;
            lists.back().line = line;
        } else if (lists.empty()) {
            return Fail(file, line, "\"folder:\" must open a list");
        } else if (key == "list") {
            lists.back().name = value;
        } else if (key == "description") {
            lists.back().description = value;
        } else if (key == "instruction") {
            lists.back().instruction = value;
        } else if (key == "words") {
            int start = 0;
            for (;;) {
                const int comma = value.Find(',', start);
                CString word = comma < 0 ? value.Mid(start) : value.Mid(start, comma - start);
                word.Trim();
                if (!word.IsEmpty())
                    lists.back().words.push_back(word);
                if (comma < 0)
                    break;
                start = comma + 1;
            }
        } else {
            return Fail(file, line, "unknown key \"" + key + "\"");
        }
    }
    for (const List& list : lists) {
        if (list.name.IsEmpty() || list.words.size() < 2)
            return Fail(file, list.line, "a list needs a name and at least two words");
    }
    return true;
}

bool MakeLanguage(const fs::path& source, const fs::path& folder)
{
    CString defaultFolder;
    std::vector<List> lists;
    if (!ReadSource(source, defaultFolder, lists))
        return false;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return Fail(folder, 0, error.message());
    const CString extension = diagnose::Str(diagnose::kIdListExtension);
    CWortListMap map;
    for (const List& l : lists) {
        CWortListeDlg list;
        list.m_strTitel = l.name;
        list.m_strText = l.name;
        list.m_strBeschreibung = l.description;
        list.m_strAnweisung = l.instruction;
        // The maker's own lists: the editor shows them read-only and refuses to delete them.
        list.m_bGeschuetzt = 1;
        for (const CString& word : l.words)
            list.AddWort(word);
        const fs::path file = folder / pellix::ToNativePath(l.name + extension);
        if (!list.OnSaveDocument(pellix::FromNativePath(file.string()), FALSE))
            return Fail(file, 0, "not written");
        map.SetAt(l.name, l.folder);
    }
    const fs::path mapFile = folder / pellix::ToNativePath(diagnose::Str(diagnose::kIdFolderMapFile));
    if (!map.OnSaveDocument(pellix::FromNativePath(mapFile.string()), FALSE))
        return Fail(mapFile, 0, "not written");
    if (!defaultFolder.IsEmpty()) {
        // Windows-1252 with CR LF, as the program's text files are.
        std::ofstream ini(folder / "Wortliste.ini", std::ios::binary);
        const CString text = "<default>" + defaultFolder + "</default>\r\n";
        ini.write(text.GetString(), text.GetLength());
        if (!ini)
            return Fail(folder / "Wortliste.ini", 0, "not written");
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_wordlists <source folder> <output folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qt(argc, argv);
    CWinAppEx app; // the library's strings (extensions, map file) are found through an application
    const fs::path source = argv[1];
    const fs::path output = fs::path(argv[2]) / "Vorlagen";
    int made = 0;
    for (const auto& entry : fs::directory_iterator(source)) {
        if (entry.path().extension() != ".txt")
            continue;
        // The file's title is the language folder, as GetLanguageKontentDIC names it.
        if (!MakeLanguage(entry.path(), output / entry.path().stem()))
            return 1;
        ++made;
    }
    if (made == 0) {
        std::fprintf(stderr, "make_wordlists: %s: no word lists\n", source.c_str());
        return 1;
    }
    return 0;
}
