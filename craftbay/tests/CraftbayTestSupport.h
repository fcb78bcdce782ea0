#pragma once
// The editor module's test ground: a test application with its registry, data and document
// folders in a scratch folder, a scripted message sink, and the syllable library pointed at one
// of the fakes built beside the tests (or at the real one).
#include "craftbay/AbstractTextCreator.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/SegmentierungenStorage.h"
#include "core/tests/TestDir.h"
#include "core/tests/WinAppExTestApp.h"

#include "platform/base/FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace craftbay_test {

namespace fs = std::filesystem;

inline CString Cp(const char* utf8) { return pellix::FromUtf8(utf8); }

// Which syllable library LoadAPI finds.
enum class Library { Missing, Fake, FakeWithoutIsInitialized, Real };

class CraftbayFixture : public WinAppExFixture {
protected:
    void SetUp() override
    {
        WinAppExFixture::SetUp();
        m_data = m_dir / "data";
        fs::create_directories(m_data);
        m_savedDataHome = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
        ::setenv("XDG_DATA_HOME", m_data.c_str(), 1);
        fs::create_directories(m_dir / "install");
        MakeApp(m_dir / "install");
        m_app->SetLanguageKontent(LANGUAGE_GERMAN);
        m_texts = m_dir / "Texte";
        m_templates = m_dir / "Vorlagen";
    }
    void TearDown() override
    {
        UnLoadHyphoraAPI();
        CSegmentierungenStorage::Instance().RemoveAll();
        craftbay::SetSegmentRunner(nullptr);
        ::setenv("XDG_DATA_HOME", m_savedDataHome.c_str(), 1);
        WinAppExFixture::TearDown();
    }

    // Points the registry's "Path" of the application's hyphora key at the library's folder.
    void UseLibrary(Library library)
    {
        fs::path folder = m_dir / "no-library";
        switch (library) {
        case Library::Missing: fs::create_directories(folder); break;
        case Library::Fake: folder = fs::path(CRAFTBAY_FAKES) / "complete"; break;
        case Library::FakeWithoutIsInitialized: folder = fs::path(CRAFTBAY_FAKES) / "noinit"; break;
        case Library::Real: folder = CRAFTBAY_BIN; break;
        }
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvath Applications\\PellixTest\\Hyphora"), ERROR_SUCCESS);
        key.SetStringValue("Path", folder.c_str());
    }

    // The folders the text editor hands to the compiler for a project.
    CString TextsFolder(CEditorDoc& doc) const
    {
        return pellix::FromNativePath(m_texts.string()) + "/" + CAbstractTextCreator::GetProjectFolder(&doc);
    }
    CString TemplatesFolder(CEditorDoc& doc) const
    {
        return pellix::FromNativePath(m_templates.string()) + "/" + CAbstractTextCreator::GetProjectFolder(&doc) +
               ".book";
    }
    CString TextsBase() const { return pellix::FromNativePath(m_texts.string()); }
    CString TemplatesBase() const { return pellix::FromNativePath(m_templates.string()); }

    // Every regular file below a folder, relative to it, sorted.
    static std::vector<std::string> FilesBelow(const fs::path& root)
    {
        std::vector<std::string> files;
        if (!fs::exists(root))
            return files;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_symlink() ? !fs::is_directory(entry.path()) : entry.is_regular_file())
                files.push_back(entry.path().lexically_relative(root).string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // Every entry below a folder, relative to it, with its bytes (a link as "-> target"): what
    // the stations read, to compare before and after.
    static std::map<std::string, std::string> ContentsBelow(const fs::path& root)
    {
        std::map<std::string, std::string> contents;
        if (!fs::exists(root))
            return contents;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string name = entry.path().lexically_relative(root).string();
            if (entry.is_symlink())
                contents[name] = "-> " + fs::read_symlink(entry.path()).string();
            else if (entry.is_regular_file())
                contents[name] = ReadBytes(entry.path());
        }
        return contents;
    }

    std::vector<CString> ShownTexts() const
    {
        std::vector<CString> texts;
        for (const auto& shown : m_messages.shown())
            texts.push_back(shown.text);
        return texts;
    }

    fs::path m_data, m_texts, m_templates;
    std::string m_savedDataHome;
};

// A project titled `title` with books of chapters (heading, text).
struct ChapterSpec {
    const char* heading;
    const char* text;
};
struct BookSpec {
    const char* title;
    std::vector<ChapterSpec> chapters;
};
inline void FillProject(CEditorDoc& doc, const char* title, const std::vector<BookSpec>& books)
{
    doc.SetTitle(Cp(title));
    for (const BookSpec& book : books) {
        doc.AddBook(Cp(book.title), "");
        for (const ChapterSpec& chapter : book.chapters)
            doc.AddText(Cp(chapter.heading), Cp(chapter.text), "", -1);
    }
}

} // namespace craftbay_test
