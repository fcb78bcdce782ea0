// Compiles the demo library from data/books into a documents-root image with the editor's own
// pipeline. Run at build time with the registry and the per-user folders inside the build tree;
// any message box the pipeline shows ends the run with its text.
#include "craftbay/AbstractTextCreator.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/KapitelEditModel.h"
#include "craftbay/QuestionRules.h"
#include "craftbay/TitleRules.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/text/Book.h"
#include "platform/base/MessageSink.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Registry.h"
#include "platform/base/String.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppName = "PellixLibrary";

// Every error prints its place and reason to stderr and ends the whole process with exit code 1.
[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
    std::exit(1);
}

class FailingSink : public pellix::MessageSink {
public:
    // Any dialog the pipeline would raise is treated as an error, so a compile that would need
    // user input stops the run instead of waiting; the caption and text are printed as UTF-8.
    int MessageBox(HWND, const CString& text, const CString& caption, UINT) override
    {
        Fail("compile_library", "message box \"" + pellix::ToUtf8(caption) + "\": " + pellix::ToUtf8(text));
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

// No overrides are needed; main only sets the application name.
class LibraryApp : public CWinAppEx {};

// These records hold the sources as UTF-8 and are converted only when copied into the document.
// answers keeps every answer in source order, including the right one, which is also held in
// right.
struct Question {
    std::string guid, text, right;
    std::vector<std::string> answers;
};
struct Chapter {
    std::string file, heading, description, guid, text;
    std::vector<Question> questions;
};
struct Book {
    std::string title, description, guid;
    std::vector<Chapter> chapters;
};

// A source line as Windows-1252; a character without a form there fails with file and line.
CString Cp(const std::string& utf8, const std::string& where)
{
    const CString text = pellix::FromUtf8(utf8);
    if (pellix::ToUtf8(text) != utf8)
        Fail(where, "character without a Windows-1252 form");
    return text;
}

std::vector<std::string> ReadLines(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        Fail(file.string(), "cannot be read");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Field matches only when the line starts with name directly followed by a colon. The value is the
// rest of the line minus leading blanks, so "title:  Ab" gives "Ab", and a value of blanks only
// becomes empty.
bool Field(const std::string& line, const char* name, std::string& value)
{
    const std::string prefix = std::string(name) + ":";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return false;
    value = line.substr(prefix.size());
    value.erase(0, value.find_first_not_of(' '));
    return true;
}

// ReadHeader reads name:value lines from i up to the first empty line or the end, and leaves i on
// that empty line. The name is the text before the first colon, so values may contain colons, and
// a repeated name overwrites the earlier value.
void ReadHeader(const std::vector<std::string>& lines, size_t& i, std::map<std::string, std::string>& fields,
                const std::string& file)
{
    for (; i < lines.size() && !lines[i].empty(); ++i) {
        const size_t colon = lines[i].find(':');
        if (colon == std::string::npos)
            Fail(file + ":" + std::to_string(i + 1), "header line without a name");
        std::string value;
        Field(lines[i], lines[i].substr(0, colon).c_str(), value);
        fields[lines[i].substr(0, colon)] = value;
    }
}

Chapter ReadChapter(const fs::path& path)
{
    const std::string file = path.string();
    const auto lines = ReadLines(path);
    Chapter chapter;
    chapter.file = file;
    size_t i = 0;
    std::map<std::string, std::string> fields;
    ReadHeader(lines, i, fields, file);
    chapter.heading = fields["heading"];
    chapter.description = fields["description"];
    chapter.guid = fields["guid"];
    if (chapter.heading.empty() || chapter.guid.empty())
        Fail(file, "heading and guid are required");
    // The text runs to the first question; its lines join with blanks, a blank line is a break.
    std::string text;
    // The ++i steps over the blank line that ended the header. For example, the lines "A", "B",
    // "", "C" give "A B\r\nC".
    for (++i; i < lines.size() && lines[i].rfind("? ", 0) != 0; ++i) {
        if (lines[i].empty())
            text += "\r\n";
        else
            text += (text.empty() || text.back() == '\n' ? "" : " ") + lines[i];
    }
    // Trailing breaks from blank lines before the first question are dropped.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    chapter.text = text;
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string where = file + ":" + std::to_string(i + 1);
        if (line.empty())
            continue;
        // A question line is "? {GUID} text", and the GUID keeps its braces. For "? {ab} Why?",
        // close is 5, guid is substr(2, 4) = "{ab}", and the text starts at 7 with "Why?". With
        // nothing after the brace, the min gives an empty text.
        if (line.rfind("? ", 0) == 0) {
            Question q;
            const size_t close = line.find('}');
            if (line.size() < 4 || line[2] != '{' || close == std::string::npos)
                Fail(where, "a question starts with its GUID in braces");
            q.guid = line.substr(2, close - 1);
            q.text = line.substr(std::min(line.size(), close + 2));
            chapter.questions.push_back(q);
        } else if ((line[0] == '+' || line[0] == '-') && line.size() > 2 && line[1] == ' ' && !chapter.questions.empty()) {
            Question& q = chapter.questions.back();
            q.answers.push_back(line.substr(2));
            if (line[0] == '+') {
                if (!q.right.empty())
                    Fail(where, "a second right answer");
                q.right = line.substr(2);
            }
        } else {
            Fail(where, "neither a question nor an answer");
        }
    }
    // These checks run after the whole file is read: each question needs a right answer and three
    // or four answers in all.
    for (const Question& q : chapter.questions)
        if (q.right.empty() || q.answers.size() < 3 || q.answers.size() > 4)
            Fail(file, "question \"" + q.text + "\" needs three or four answers, one of them right");
    return chapter;
}

// Sorted lists either the subfolders or the .txt chapter files other than book.txt. Sorting by
// path fixes the order by name rather than by directory iteration, so chapters go in in file-name
// order.
std::vector<fs::path> Sorted(const fs::path& dir, bool folders)
{
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(dir))
        if (folders ? entry.is_directory() : (entry.is_regular_file() && entry.path().extension() == ".txt" &&
                                                  entry.path().filename() != "book.txt"))
            entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A book folder holds book.txt, which must give a title and a guid, and its chapter files.
Book ReadBook(const fs::path& dir)
{
    const auto lines = ReadLines(dir / "book.txt");
    size_t i = 0;
    std::map<std::string, std::string> fields;
    ReadHeader(lines, i, fields, (dir / "book.txt").string());
    Book book{fields["title"], fields["description"], fields["guid"], {}};
    if (book.title.empty() || book.guid.empty())
        Fail((dir / "book.txt").string(), "title and guid are required");
    for (const fs::path& file : Sorted(dir, false))
        book.chapters.push_back(ReadChapter(file));
    return book;
}

// Only the two folder names main walks are mapped; Fail does not return, so no value is needed
// after it.
LANGUAGES_TYPE LanguageOf(const std::string& code)
{
    if (code == "de_DE")
        return LANGUAGE_GERMAN;
    if (code == "en_US")
        return LANGUAGE_ENGLISH;
    Fail(code, "no language of the demo library");
}

// "word syllables" per line, '#' starts a comment.
void LoadCorrections(const fs::path& file, CMapStringToString& map)
{
    // A missing file adds no corrections. The first blank splits the word from its syllables, so
    // the syllable part may itself contain blanks.
    if (!fs::exists(file))
        return;
    const auto lines = ReadLines(file);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty() || lines[i][0] == '#')
            continue;
        const size_t blank = lines[i].find(' ');
        const std::string where = file.string() + ":" + std::to_string(i + 1);
        if (blank == std::string::npos)
            Fail(where, "word and syllables separated by a blank");
        map.SetAt(Cp(lines[i].substr(0, blank), where), Cp(lines[i].substr(blank + 1), where));
    }
}

// CompileProject builds one editor document from project.txt and its book folders, checks each
// title, heading, text and question with the dialogs' rules, compiles it into the image and saves
// the project twice.
void CompileProject(const fs::path& projectDir, const std::string& lang, const fs::path& image, const fs::path& work,
                    const fs::path& books)
{
    const auto lines = ReadLines(projectDir / "project.txt");
    size_t i = 0;
    std::map<std::string, std::string> fields;
    ReadHeader(lines, i, fields, (projectDir / "project.txt").string());
    const std::string title = fields["title"];

    // The content language is set before the document is created.
    AfxGetAppEx()->SetLanguageKontent(LanguageOf(lang));
    CEditorDoc doc;
    doc.SetTitle(Cp(title, (projectDir / "project.txt").string()));
    for (const fs::path& bookDir : Sorted(projectDir, true)) {
        const Book source = ReadBook(bookDir);
        const std::string where = (bookDir / "book.txt").string();
        // The checks the new-book dialog makes.
        CTitleRules bookRules;
        // The rules are loaded before AddBook, so the title is checked against the books already
        // present. AddBook appends, so GetTail is the new book, and its ID is then set to the
        // source guid.
        bookRules.LoadBooks(&doc);
        if (CTitleRules::HasForbidden(Cp(source.title, where)) || !bookRules.BookTitleOk(Cp(source.title, where)))
            Fail(where, "the new-book dialog would refuse this title");
        doc.AddBook(Cp(source.title, where), Cp(source.description, where));
        CBook* book = doc.m_Books.GetTail();
        book->m_ID = CGUID(CString(source.guid.c_str()));
        for (const Chapter& chapter : source.chapters) {
            // The checks the new-chapter dialog makes, against the headings already in the book.
            CTitleRules headingRules;
            // The book must be active before LoadHeadings, so the heading is compared with that
            // book's chapters only.
            doc.SetActiveBook(book);
            headingRules.LoadHeadings(&doc);
            if (CTitleRules::HasForbidden(Cp(chapter.heading, chapter.file)) ||
                !headingRules.HeadingOk(Cp(chapter.heading, chapter.file)))
                Fail(chapter.file, "the new-chapter dialog would refuse this heading");
            CString text = Cp(chapter.text, chapter.file);
            // ReplaceSatzzeichen and ReplaceApostrophes run first, so CountForbidden sees the text
            // as they leave it.
            CKapitelEditModel::ReplaceSatzzeichen(text);
            CKapitelEditModel::ReplaceApostrophes(text);
            if (CKapitelEditModel::CountForbidden(text) != 0)
                Fail(chapter.file, "forbidden character in the text");
            // AddText returns the text's index in the book, which is used to set its GUID and to
            // get its question map from NewFrage.
            const INT_PTR index = doc.AddText(Cp(chapter.heading, chapter.file), text, Cp(chapter.description, chapter.file), -1);
            book->m_pTexte[index].m_IDText = CGUID(CString(chapter.guid.c_str()));
            CTextFragenMap* questions = book->NewFrage(index);
            for (const Question& q : chapter.questions) {
                CTextFrage question;
                question.m_ID = CGUID(CString(q.guid.c_str()));
                question.m_strTextVorher = Cp(q.text, chapter.file);
                for (const std::string& answer : q.answers)
                    question.antworten.AddTail(Cp(answer, chapter.file));
                question.m_strAntwortRichtig = Cp(q.right, chapter.file);
                if (!CQuestionRules(question).OkEnabled())
                    Fail(chapter.file, "the question dialog would refuse \"" + q.text + "\"");
                // Questions are keyed by their ID string, so a repeated GUID within one chapter
                // replaces the earlier question.
                questions->SetAt(question.m_ID.ConvertIDToString(), question);
            }
        }
    }

    CAbstractTextCreator creator;
    // The syllable library is located through the registry value that main writes before any
    // project is compiled.
    if (!creator.LoadAPI() || !creator.m_pUserSegmentMap)
        Fail("compile_library", "the syllable library cannot be loaded");
    // This language's corrections are added to the creator's segment map before compiling.
    LoadCorrections(books / ("corrections-" + lang + ".txt"), *creator.m_pUserSegmentMap);
    const CString folder = CAbstractTextCreator::GetProjectFolder(&doc);
    const fs::path texts = image / "Texte" / lang;
    const fs::path templates = image / "Vorlagen" / "Lesetexte.book" / lang;
    fs::create_directories(texts);
    fs::create_directories(templates);
    // The texts go to Texte/<lang>/<folder> and the template book to
    // Vorlagen/Lesetexte.book/<lang>/<folder>.book. Only a return value of 1 from CreateTexte
    // counts as success, and otherwise its last message is printed.
    const CString textsFolder = pellix::FromNativePath(texts.string()) + "/" + folder;
    const CString templatesFolder = pellix::FromNativePath(templates.string()) + "/" + folder + ".book";
    if (creator.CreateTexte(&doc, textsFolder, templatesFolder, 0) != 1)
        Fail(title, "compiling failed: " + pellix::ToUtf8(creator.m_strLastMessage));
    // Each project of a language rewrites texts.ini with the same fixed line.
    std::ofstream(texts / "texts.ini", std::ios::binary) << "<Segmentations>80,100</Segmentations>\r\n";
    fs::create_directories(work);
    // One copy of the project goes to the work folder.
    doc.OnSaveDocument((work / (pellix::ToNativePath(folder) + ".bsd")).c_str());
    // The project also goes beside its book, where the program's tree looks for own texts.
    doc.OnSaveDocument((templates / (pellix::ToNativePath(folder) + ".bsd")).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly four arguments are needed: the book sources, the image output, the work folder and
    // the syllable library folder.
    if (argc != 5) {
        std::fprintf(stderr, "usage: compile_library <books> <image> <work> <syllable library folder>\n");
        return 2;
    }
    const fs::path books = argv[1], image = argv[2], work = argv[3];
    // Qt and the failing sink are set up before any document exists, so every message box in the
    // run reaches the sink.
    QApplication qt(argc, argv);
    FailingSink sink;
    pellix::ScopedMessageSink scoped(&sink);
    LibraryApp app;
    app.m_pszAppName = kAppName;
    {
        // The key is closed at the end of the block, before any compile reads it; its Path value
        // holds the syllable library folder from argv[4].
        CRegKey key;
        if (key.Create(HKEY_LOCAL_MACHINE, (std::string("SOFTWARE\\Morvath Applications\\") + kAppName + "\\Hyphora").c_str()) !=
            ERROR_SUCCESS)
            Fail("compile_library", "the registry in the build tree cannot be written");
        key.SetStringValue("Path", argv[4]);
    }
    // The image is cleared first so that outputs of earlier runs do not remain.
    fs::remove_all(image);
    // A missing language folder is skipped, and each subfolder of a language is one project.
    for (const std::string lang : {"de_DE", "en_US"}) {
        if (!fs::exists(books / lang))
            continue;
        for (const fs::path& project : Sorted(books / lang, true))
            CompileProject(project, lang, image, work, books);
    }
    // The syllable library is unloaded once all projects are done.
    UnLoadHyphoraAPI();
    return 0;
}
