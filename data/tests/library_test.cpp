// The demo library as the build compiled it: every book, question and reading text loads, the
// chapters keep to their level, the splitting matches the reviewed list, a fresh compile gives
// the same bytes, and installing adds only what is missing.
#include "core/classes/text/Book.h"
#include "core/classes/text/Lesenbase.h"
#include "core/tests/TestDir.h"
#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"
#include "platform/base/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kImage = LIBRARY_IMAGE;

// The relative paths are sorted, so two trees compare equal with == regardless of the order in
// which the directories were walked; directories themselves are not listed, so an empty folder
// goes unnoticed.
std::vector<fs::path> FilesBelow(const fs::path& root)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(entry.path().lexically_relative(root));
    std::sort(files.begin(), files.end());
    return files;
}

struct Level {
    int minWords, maxWords, maxSentence, maxSyllables; // 0: no limit
    bool directSpeech;
};

// The limits of each book, by title.
const std::map<std::string, Level> kLevels = {
    {"Erste Schritte", {30, 60, 6, 3, false}},
    {"Unterwegs", {60, 150, 10, 4, false}},
    {"Geschichten", {120, 300, 15, 0, true}},
    {"Everyday Life", {40, 120, 0, 0, false}},
};

// whole holds the chapter split with segmentation 100 and syllables the one split with 80; source
// keeps the chapter's text as the book stores it.
struct ChapterText {
    std::string lang, book, heading;
    std::unique_ptr<CLesenbase> whole, syllables;
    CString source;
};

// Built once for the whole suite and read by the LibraryTest cases and SyllableList.
struct Library {
    std::vector<std::string> books; // "<lang>/<title>" in file order
    std::vector<ChapterText> chapters;
};

// Counts a token as a word if it has an ASCII letter or any byte with the high bit set, so "ä"
// counts but "42" or "-" do not.
bool HasLetter(const CString& word)
{
    return std::any_of(word.View().begin(), word.View().end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c & 0x80); });
}

// Returns null when the file gives no bytes or when LoadFromMemory reports anything other than 0.
std::unique_ptr<CLesenbase> LoadText(const fs::path& path)
{
    auto text = std::make_unique<CLesenbase>(nullptr);
    const std::string bytes = ReadBytes(path);
    if (bytes.empty() || text->LoadFromMemory(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), 0, 0) != 0)
        return nullptr;
    return text;
}

// Loads every book with its questions and every chapter's two texts; fails the test on the way.
void LoadLibrary(Library& library)
{
    for (const std::string lang : {"de_DE", "en_US"}) {
        const fs::path templates = kImage / "Vorlagen/Lesetexte.book" / lang;
        ASSERT_TRUE(fs::is_directory(templates)) << templates;
        // FilesBelow returns sorted paths, so the books are recorded in path order; the list at
        // 386 depends on this order.
        for (const fs::path& relative : FilesBelow(templates)) {
            if (relative.extension() != ".book")
                continue;
            CBook book;
            // An ASSERT inside this void helper returns only from LoadLibrary, which leaves the
            // library partly filled; the tests then check what was loaded.
            ASSERT_TRUE(book.OnOpenDocument((templates / relative).c_str(), 0, 1)) << relative;
            const std::string title = pellix::ToUtf8(book.m_Titel);
            library.books.push_back(lang + "/" + title);
            ASSERT_GT(book.m_nText, 0) << title;
            for (int i = 0; i < book.m_nText; ++i) {
                const CTextContents& chapter = book.m_pTexte[i];
                SCOPED_TRACE(title + " / " + pellix::ToUtf8(chapter.m_Titel));
                // Questions: two or three, three or four answers each, exactly one of them right.
                CTextFragenMap* questions = book.GetFrage(INT_PTR{i});
                ASSERT_NE(questions, nullptr);
                EXPECT_GE(questions->GetCount(), 2);
                EXPECT_LE(questions->GetCount(), 3);
                for (POSITION p = questions->GetStartPosition(); p;) {
                    CString key;
                    CTextFrage question;
                    questions->GetNextAssoc(p, key, question);
                    int right = 0;
                    for (POSITION a = question.antworten.GetHeadPosition(); a;)
                        right += question.antworten.GetNext(a) == question.m_strAntwortRichtig ? 1 : 0;
                    EXPECT_EQ(right, 1) << pellix::ToUtf8(question.m_strTextVorher);
                    EXPECT_GE(question.antworten.GetCount(), 3);
                    EXPECT_LE(question.antworten.GetCount(), 4);
                }
                ChapterText text;
                text.lang = lang;
                text.book = title;
                text.heading = pellix::ToUtf8(chapter.m_Titel);
                text.source = chapter.m_Text;
                const fs::path texts = kImage / "Texte" / lang;
                // 100 and 80 are the two segmentations listed in each texts.ini, which is checked
                // at 393.
                text.whole = LoadText(texts / pellix::ToNativePath(book.GetSubPathToText(i, 100)));
                text.syllables = LoadText(texts / pellix::ToNativePath(book.GetSubPathToText(i, 80)));
                ASSERT_TRUE(text.whole && text.syllables);
                // Only the syllable text is checked for carrying the chapter's and the book's IDs.
                EXPECT_TRUE(text.syllables->m_TextID == static_cast<const GUID&>(chapter.m_IDText));
                EXPECT_TRUE(text.syllables->m_BookID == static_cast<const GUID&>(book.m_ID));
                // Both segmentations must split the chapter into the same number of words.
                EXPECT_EQ(text.whole->m_nWort, text.syllables->m_nWort);
                library.chapters.push_back(std::move(text));
            }
        }
    }
}

class LibraryTest : public ::testing::Test {
protected:
    // The library is loaded once on the heap and shared by the three LibraryTest cases, then
    // deleted in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        s_library = new Library;
        LoadLibrary(*s_library);
    }
    static void TearDownTestSuite()
    {
        delete s_library;
        s_library = nullptr;
    }
    static Library* s_library;
};
Library* LibraryTest::s_library = nullptr;

TEST_F(LibraryTest, EveryBookChapterAndQuestionLoads)
{
    EXPECT_EQ(s_library->books, (std::vector<std::string>{"de_DE/Erste Schritte", "de_DE/Geschichten",
                                                         "de_DE/Unterwegs", "en_US/Everyday Life"}));
    std::map<std::string, int> perBook;
    for (const ChapterText& chapter : s_library->chapters)
        ++perBook[chapter.book];
    // In all, 15 chapters: four in each German book and three in the English one.
    EXPECT_EQ(perBook, (std::map<std::string, int>{
                           {"Erste Schritte", 4}, {"Unterwegs", 4}, {"Geschichten", 4}, {"Everyday Life", 3}}));
    // Exact bytes, including the trailing "\r\n".
    EXPECT_EQ(ReadBytes(kImage / "Texte/de_DE/texts.ini"), "<Segmentations>80,100</Segmentations>\r\n");
    EXPECT_EQ(ReadBytes(kImage / "Texte/en_US/texts.ini"), "<Segmentations>80,100</Segmentations>\r\n");
}

TEST_F(LibraryTest, ChaptersKeepToTheirLevelAndTheIndexFalls)
{
    std::map<std::string, std::vector<double>> index;
    for (const ChapterText& chapter : s_library->chapters) {
        SCOPED_TRACE(chapter.book + " / " + chapter.heading);
        const auto level = kLevels.find(chapter.book);
        ASSERT_NE(level, kLevels.end());
        CLesenbase& text = *chapter.syllables;
        // sentence counts the letter words since the last sentence end; words counts them for the
        // whole chapter.
        int words = 0, sentence = 0, longestSentence = 0;
        UINT mostSyllables = 0;
        for (UINT i = 0; i < text.m_nWort; ++i) {
            const CWort& word = text.m_pWort[i];
            if (HasLetter(word.GetWortText(0))) {
                ++words;
                ++sentence;
                mostSyllables = std::max(mostSyllables, word.GetNPhoneme());
            }
            // A word whose punctuation holds '.', '?' or '!' closes the sentence, and the last
            // word closes it even without punctuation; "Bello läuft. Er bellt!" gives two
            // sentences of 2 words each, so longestSentence is 2.
            if (word.m_Satzzeichen.FindOneOf(".?!") >= 0 || i + 1 == text.m_nWort) {
                longestSentence = std::max(longestSentence, sentence);
                sentence = 0;
            }
        }
        EXPECT_GE(words, level->second.minWords);
        EXPECT_LE(words, level->second.maxWords);
        if (level->second.maxSentence) {
            EXPECT_LE(longestSentence, level->second.maxSentence);
        }
        if (level->second.maxSyllables) {
            EXPECT_LE(mostSyllables, static_cast<UINT>(level->second.maxSyllables));
        }
        if (level->second.directSpeech) {
            // Direct speech is shown only by a double quote somewhere in the stored source text.
            EXPECT_GE(chapter.source.Find('"'), 0);
        }
        index[chapter.book].push_back(text.GetLesbarkeitsIndex());
    }
    auto mean = [&](const char* book) {
        const auto& values = index[book];
        double sum = 0;
        for (double v : values)
            sum += v;
        // A book with no chapters gives 0 and not a division by zero.
        return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
    };
    // The means must fall from the first level to the third, so the easier books must have the
    // higher index.
    EXPECT_GT(mean("Erste Schritte"), mean("Unterwegs"));
    EXPECT_GT(mean("Unterwegs"), mean("Geschichten"));
}

// Every word of the library with its syllables, per language, as "word syl|la|bles".
std::string SyllableList(const Library& library, const std::string& lang)
{
    // Keyed by the plain word, so each word appears once and in sorted order; a word met in a
    // later chapter overwrites the earlier division.
    std::map<std::string, std::string> words;
    for (const ChapterText& chapter : library.chapters) {
        if (chapter.lang != lang)
            continue;
        for (UINT i = 0; i < chapter.syllables->m_nWort; ++i) {
            const CWort& word = chapter.syllables->m_pWort[i];
            if (HasLetter(word.GetWortText(0)))
                words[pellix::ToUtf8(word.GetWortText(0))] = pellix::ToUtf8(word.GetWortText(2));
        }
    }
    std::string list;
    for (const auto& [word, syllables] : words)
        list += word + " " + syllables + "\n";
    return list;
}

TEST_F(LibraryTest, SplittingMatchesTheReviewedList)
{
    for (const std::string lang : {"de_DE", "en_US"}) {
        SCOPED_TRACE(lang);
        const std::string fresh = SyllableList(*s_library, lang);
        const fs::path written = fs::path(LIBRARY_BUILD) / ("syllables-" + lang + ".txt");
        // The fresh list is written to the build folder before the comparison, so it exists to
        // review even when the check fails.
        std::ofstream(written, std::ios::binary) << fresh;
        EXPECT_EQ(fresh, ReadBytes(fs::path(LIBRARY_BOOKS) / ("syllables-" + lang + ".txt")))
            << "review " << written << " and copy it into data/books when the change is right";
    }
}

int RunQuietly(const std::string& environment, const std::string& command)
{
    // Standard output is discarded but standard error is not; the shell's exit status is returned,
    // and any nonzero value means failure.
    return std::system((environment + " " + command + " >/dev/null").c_str());
}

TEST(LibraryBuild, AFreshCompileGivesTheSameBytes)
{
    const fs::path scratch = fs::path(LIBRARY_BUILD) / "recompile";
    fs::remove_all(scratch);
    for (const char* dir : {"registry", "config", "data", "cache"})
        fs::create_directories(scratch / dir);
    // Registry, home and the XDG folders all point inside the scratch folder, so the compile reads
    // and writes no user settings.
    const std::string environment = "env PELLIX_REGISTRY_DIR=" + (scratch / "registry").string() +
                                    " HOME=" + scratch.string() + " XDG_CONFIG_HOME=" + (scratch / "config").string() +
                                    " XDG_DATA_HOME=" + (scratch / "data").string() +
                                    " XDG_CACHE_HOME=" + (scratch / "cache").string();
    // Every argument is wrapped in single quotes so that paths with spaces reach the compiler as
    // one argument each.
    ASSERT_EQ(RunQuietly(environment, std::string("'") + COMPILE_LIBRARY + "' '" + LIBRARY_BOOKS + "' '" +
                                   (scratch / "image").string() + "' '" + (scratch / "projects").string() + "' '" +
                                   SYLLABLE_LIBRARY_DIR + "'"),
              0);
    const auto files = FilesBelow(kImage);
    // Same file list first, then each file byte for byte.
    ASSERT_EQ(FilesBelow(scratch / "image"), files);
    for (const fs::path& file : files)
        EXPECT_EQ(ReadBytes(scratch / "image" / file), ReadBytes(kImage / file)) << file;
    fs::remove_all(scratch);
}

TEST(LibraryInstall, AddsOnlyWhatIsMissing)
{
    const fs::path scratch = fs::path(LIBRARY_BUILD) / "install-test";
    fs::remove_all(scratch);
    fs::create_directories(scratch / "config");
    fs::create_directories(scratch / "registry");
    const std::string environment = "env PELLIX_REGISTRY_DIR=" + (scratch / "registry").string() +
                                    " HOME=" + scratch.string() + " XDG_CONFIG_HOME=" + (scratch / "config").string();
    const std::string install = std::string("'") + INSTALL_LIBRARY + "' '" + kImage.string() + "'";
    // The install target below the scratch HOME.
    const fs::path root = scratch / "Documents/Morvath/Pellix";

    // A file the user already has stays as it is.
    const fs::path own = root / "Texte/de_DE/texts.ini";
    fs::create_directories(own.parent_path());
    // Content different from the image's texts.ini, so an overwrite would show.
    std::ofstream(own, std::ios::binary) << "<Segmentations>80</Segmentations>";
    ASSERT_EQ(RunQuietly(environment, install), 0);
    // Same set of files as the image: the installer adds every missing file but no extra ones.
    EXPECT_EQ(FilesBelow(root), FilesBelow(kImage));
    EXPECT_EQ(ReadBytes(own), "<Segmentations>80</Segmentations>");

    // A second run changes nothing, not even the times.
    std::map<fs::path, fs::file_time_type> times;
    for (const fs::path& file : FilesBelow(root))
        times[file] = fs::last_write_time(root / file);
    ASSERT_EQ(RunQuietly(environment, install), 0);
    for (const fs::path& file : FilesBelow(root))
        EXPECT_EQ(fs::last_write_time(root / file), times[file]) << file;
    // The recorded times cover exactly the image's files, so no file appeared on the second run.
    EXPECT_EQ(times.size(), FilesBelow(kImage).size());
    fs::remove_all(scratch);
}

} // namespace

// The English table against the resources of every library this program links.
#include "core/tests/TranslationTableCheck.h"

namespace {

TEST(TranslationTables, EveryLibrarysResourceTextHasAnEnglishEntry)
{
    // The parent of LIBRARY_BOOKS is the source data folder that holds the tables.
    translation_check::CheckEnglishTable(fs::path(LIBRARY_BOOKS).parent_path());
}

// The reading window's help page names the keys the reading window acts on (Space, Right, Left,
// Page Down/Up, Up/Down for the contrast, Ctrl for the reading bar, Pause, Esc) and no key it
// does not have: the speed is chosen in the reading bar.
std::string PlainRtf(const std::string& rtf)
{
    // Turns each \'hh escape into the single byte it names; for example \'e4 becomes byte 0xE4,
    // and the whole text is then converted from Windows-1252 to UTF-8. All other RTF markup stays
    // in, so a phrase is found only when no control word splits it.
    std::string text;
    for (size_t i = 0; i < rtf.size(); ++i) {
        // i + 3 < size guarantees both hex digits exist; i += 3 plus the loop's ++i skips all four
        // characters of the escape.
        if (rtf.compare(i, 2, "\\'") == 0 && i + 3 < rtf.size()) {
            text += static_cast<char>(std::stoi(rtf.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            text += rtf[i];
        }
    }
    return pellix::Cp1252ToUtf8(text);
}

TEST(HelpPages, ReadingWindowPageNamesItsKeys)
{
    const struct {
        const char* lang;
        std::vector<const char*> named, absent;
    } pages[] = {
        {"de_DE",
         {"Leertaste:", "Pfeil nach rechts:", "Pfeil nach links:", "Bild ab und Bild auf:",
          "Pfeil nach oben und Pfeil nach unten:", "Strg:", "Pause:", "Esc:"},
         {"Plus", "Minus"}},
        {"en_US",
         {"Space bar:", "Right arrow:", "Left arrow:", "Page Down and Page Up:", "Up arrow and Down arrow:", "Ctrl:",
          "Pause:", "Escape:"},
         {"Plus", "plus", "minus"}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.lang);
        const std::string text =
            PlainRtf(ReadBytes(fs::path(LIBRARY_BOOKS).parent_path() / "Anweisungen" / page.lang / "Lesefenster.rtf"));
        // An empty page would make every absence check pass trivially.
        ASSERT_FALSE(text.empty());
        for (const char* key : page.named)
            EXPECT_NE(text.find(key), std::string::npos) << key;
        for (const char* word : page.absent)
            EXPECT_EQ(text.find(word), std::string::npos) << word;
    }
}

} // namespace

// A demo chapter in the text editor with English as the interface language.
#include "craftbay/EditorIds.h"
#include "craftbay/TextEditorDlg.h"
#include "craftbay/tests/CraftbayTestSupport.h"
#include "core/tests/Screenshot.h"

#include <QApplication>

namespace {

class DemoInEditorTest : public craftbay_test::CraftbayFixture {};

TEST_F(DemoInEditorTest, TextEditorComesBackInEnglishWithADemoChapter)
{
    // The tables lie beside the program, here in the source folder they are shipped from.
    CTestPellixApp& app = MakeApp(fs::path(LIBRARY_BOOKS).parent_path());
    // The chapter stays German while the editor's controls switch to English.
    app.SetLanguageKontent(LANGUAGE_GERMAN);
    ASSERT_TRUE(app.SetLanguageInterface(LANGUAGE_ENGLISH));
    CEditorDoc project;
    // The project is written by the library compile into the build folder.
    ASSERT_TRUE(project.OnOpenDocument((fs::path(LIBRARY_BUILD) / "projects/Lesestart.bsd").c_str()));
    ASSERT_EQ(project.SetActiveBook(INT_PTR{0}), 1);
    project.SetActiveKapitel(0);

    CTextEditorDlg editor(&project, nullptr, nullptr);
    ASSERT_TRUE(editor.Create(craftbay::ids::kTextEditorDialog));
    editor.ShowWindow(SW_SHOW);
    // Ten passes of the event loop let the dialog lay itself out and paint before the screenshot
    // and the reads.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    SaveScreenshot(editor, "text_editor_english_demo");
    CString caption, cancel, heading;
    editor.GetWindowText(caption);
    editor.GetDlgItemText(IDCANCEL, cancel);
    editor.GetDlgItemText(craftbay::ids::kHeading, heading);
    EXPECT_EQ(cancel, "Cancel");
    EXPECT_EQ(caption, "Edit reading text"); // an existing chapter
    EXPECT_EQ(heading, "Der Hund Bello");
    CString text, description;
    editor.GetDlgItemText(craftbay::ids::kText, text);
    editor.GetDlgItemText(craftbay::ids::kDescription, description);
    EXPECT_EQ(description, "Ein Hund im Garten");
    // 14 characters is exactly "Das ist Bello.".
    EXPECT_EQ(text.Left(14), "Das ist Bello.");
    // The window is destroyed while the project it edits still exists.
    editor.DestroyWindow();
}

} // namespace
