// What the homework panes read from a homework and how they word it: the task columns, the
// instructions, the font line, the mail subject, the attachment hint and where a settings file
// is looked for on the removable media.
#include "boxtree/BoxtreeDoc.h"
#include "core/tests/TestDir.h"
#include "pellix/homework/HomeworkPaneRules.h"
#include "platform/base/FileSystem.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

using namespace pellix::homework;
using namespace pellix::literals;

namespace {

// A frame holding `count` elements that are frames (texts, lists, workings).
CBoxtreeFrame Filled(int count)
{
    // Keys run E0, E1, … so every element has a name of its own; the elements are empty frames,
    // since the rules under test only count them.
    CBoxtreeFrame frame;
    for (int i = 0; i < count; ++i) {
        CBoxtreeFrame element;
        frame.AddData(element, CString("E") + CString(std::to_string(i).c_str()));
    }
    return frame;
}

// "Lesetexte" with one book frame per entry, each with a "Texte" frame of that many texts.
CBoxtreeFrame Readings(std::initializer_list<int> books)
{
    // Books are keyed BuchKomplett0, BuchKomplett1, … in the order given, and each book's "Texte"
    // frame holds as many empty frames as its entry, so {2, 1} yields three texts in all.
    CBoxtreeFrame readings;
    int n = 0;
    for (int texts : books) {
        CBoxtreeFrame book;
        book.AddData(Filled(texts), "Texte");
        readings.AddData(book, CString("BuchKomplett") + CString(std::to_string(n++).c_str()));
    }
    return readings;
}

} // namespace

TEST(HomeworkPaneRules, ContentColumnCountsTextsAndLetsWordListsWin)
{
    // withReadings decides whether "Lesetexte" is added at all, which separates "neither frame"
    // (empty string) from "empty Lesetexte" (the "keine" wording) though neither has any books.
    struct Case {
        const char* what;
        std::initializer_list<int> books; // empty: no "Lesetexte"
        bool withReadings;
        int lists; // -1: no "Wortlisten"
        const char* expected;
    } const cases[] = {
        {"neither frame", {}, false, -1, ""},
        {"two books of 2 and 1 texts", {2, 1}, true, -1, "3 Lesetexte enthalten"},
        {"one text", {1}, true, -1, "1 Lesetext enthalten"},
        {"books without texts", {0, 0}, true, -1, "keine Lesetexte enthalten"},
        {"empty Lesetexte", {}, true, -1, "keine Lesetexte enthalten"},
        {"texts and two lists", {2, 1}, true, 2, "2 Wortlisten enthalten"},
        {"one list", {}, false, 1, "1 Wortliste enthalten"},
        {"texts and an empty list frame", {4}, true, 0, "keine Wortlisten enthalten"},
    };
    // The expected strings give the wording: a total of 1 takes the singular, 0 takes "keine", and
    // once "Wortlisten" is present only its count is reported, even when it is 0 beside 4 texts.
    for (const Case& c : cases) {
        CBoxtreeFrame task;
        if (c.withReadings)
            task.AddData(Readings(c.books), "Lesetexte");
        if (c.lists >= 0)
            task.AddData(Filled(c.lists), "Wortlisten");
        EXPECT_EQ(TaskContentText(task), CString(c.expected)) << c.what;
    }
    // A task in a language of its own keeps its texts and lists below the language's frame.
    {
        CBoxtreeFrame language;
        language.AddData(Readings({2, 2}), "Lesetexte");
        CBoxtreeFrame task;
        // "Sprache" names the key of the frame whose content is counted, here "de_CH"; its two
        // books of 2 texts give 4.
        task.AddData(CString("de_CH"), "Sprache");
        task.AddData(language, "de_CH");
        EXPECT_EQ(TaskContentText(task), CString("4 Lesetexte enthalten"));
        language.AddData(Filled(1), "Wortlisten");
        // The language frame is stored under "de_CH" again after the list is added, and then the
        // single list wins over the 4 texts, just as at top level.
        task.SetAt(language, "de_CH");
        EXPECT_EQ(TaskContentText(task), CString("1 Wortliste enthalten"));
    }
    // Elements of "Lesetexte" that are not frames, and books without "Texte", add nothing.
    CBoxtreeFrame readings = Readings({2});
    // A text item and a frame with no "Texte" sit among the books, yet the total stays at the 2
    // texts of the one real book.
    readings.AddData(CString("kein Buch"), "Notiz");
    CBoxtreeFrame bare;
    readings.AddData(bare, "BuchOhneTexte");
    CBoxtreeFrame task;
    task.AddData(readings, "Lesetexte");
    EXPECT_EQ(TaskContentText(task), CString("2 Lesetexte enthalten"));
}

TEST(HomeworkPaneRules, ProgressColumnCountsTheWorkings)
{
    struct Case {
        int workings; // -1: no "Daten"
        const char* expected;
    } const cases[] = {
        {-1, ""}, {0, "Noch nicht bearbeitet"}, {1, "Einmal bearbeitet"}, {3, "3 mal bearbeitet"}, {12, "12 mal bearbeitet"},
    };
    // No "Daten" gives an empty string, while an empty "Daten" frame gives its own wording; one
    // working is spelled out, and from 3 on (12 too) the number comes before "mal".
    for (const Case& c : cases) {
        CBoxtreeFrame task;
        if (c.workings >= 0)
            task.AddData(Filled(c.workings), "Daten");
        EXPECT_EQ(TaskProgressText(task), CString(c.expected)) << c.workings;
    }
    // A "Daten" that is no frame is not a record of workings.
    CBoxtreeFrame task;
    // An integer under "Daten" gives the empty string like a missing entry, not "3 mal
    // bearbeitet".
    task.AddData(3, "Daten");
    EXPECT_EQ(TaskProgressText(task), CString());
}

TEST(HomeworkPaneRules, AnswerMailAndInstructions)
{
    CBoxtreeDoc doc;
    doc.m_RootFrame.AddData(CString("lehrer@schule.example"), "AntwortMail");
    CString address;
    // The return value says whether a text item under "AntwortMail" was found, and the address
    // comes back through the reference.
    EXPECT_TRUE(GetAnswerMail(doc.m_RootFrame, address));
    EXPECT_EQ(address, CString("lehrer@schule.example"));
    CBoxtreeFrame none;
    none.AddData(7, "AntwortMail"); // not a text item
    EXPECT_FALSE(GetAnswerMail(none, address));

    struct Case {
        CString info;
        CString shown;
    } const cases[] = {
        {"<Tragen Sie hier allgemeine Hinweise ein>", ""},
        {"Bitte jeden Tag zehn Minuten lesen.", "Bitte jeden Tag zehn Minuten lesen."},
        {"<Tragen Sie hier allgemeine Hinweise ein> ", "<Tragen Sie hier allgemeine Hinweise ein> "},
        {"", ""},
    };
    // Only the exact placeholder is hidden; with a trailing space it is shown as entered, and an
    // empty info stays empty.
    for (const Case& c : cases) {
        doc.m_strInfo1 = c.info;
        EXPECT_EQ(InstructionsText(doc), c.shown) << c.info.GetString();
    }
}

TEST(HomeworkPaneRules, PromptAndFontLine)
{
    EXPECT_EQ(PromptText("Hausaufgabe vom 12.03.2023"),
              "Die Hausaufgabe vom 12.03.2023 enthält folgende Aufgaben:\nWählen Sie eine Aufgabe per Doppelklick aus."_cp1252);
    struct Case {
        BOOL own;
        const char* face;
        BOOL embedded;
        const char* label;
        const char* line;
    } const cases[] = {
        {TRUE, "Fibel Nord", FALSE, "Standard", "Fibel Nord aus Hausaufgabe"},
        {TRUE, "Fibel Nord", TRUE, "Standard", "Fibel Nord aus Hausaufgabe (eingebettet)"},
        {FALSE, "Fibel Nord", TRUE, "Druckschrift 20", "Druckschrift 20"},
    };
    // With own TRUE the face name plus "aus Hausaufgabe" follows the fixed first line, with
    // "(eingebettet)" added when embedded; with own FALSE the label alone is shown, even though
    // the face is given and embedded is TRUE.
    for (const Case& c : cases)
        EXPECT_EQ(FontLineText(c.own, c.face, c.embedded, c.label),
                  "Diese Hausaufgabe verwendet die Schrift:\n"_cp1252 + c.line)
            << c.line;
}

TEST(HomeworkPaneRules, MailSubjectCarriesTheShortDate)
{
    // Passing nullptr only queries the locale; the name is copied because the setlocale call below
    // may overwrite the returned string.
    const char* old = std::setlocale(LC_TIME, nullptr);
    const std::string saved = old ? old : "C";
    // Under the "C" locale the short date is month/day/two-digit year, so 12 March 2026 at 14:30
    // gives 03/12/26 with the time dropped.
    std::setlocale(LC_TIME, "C");
    EXPECT_EQ(MailSubject(COleDateTime(2026, 3, 12, 14, 30, 0)), CString("Morvath - Hausaufgabe vom 03/12/26"));
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(MailSubject(invalid), CString("Morvath - Hausaufgabe vom Invalid DateTime"));
    COleDateTime null;
    null.SetStatus(COleDateTime::null);
    // Invalid and null dates both give the same "Invalid DateTime" text.
    EXPECT_EQ(MailSubject(null), CString("Morvath - Hausaufgabe vom Invalid DateTime"));
    // Restores the caller's LC_TIME so that later tests run under the locale they started with.
    std::setlocale(LC_TIME, saved.c_str());
}

TEST(HomeworkPaneRules, MailHintForAttachmentFolders)
{
    const std::string temp = "/var/tmp/user", cache = "/home/lea/.cache";
    struct Case {
        const char* path;
        bool hint;
    } const cases[] = {
        {"C:\\Dokumente\\Temporary Internet Files\\Content.IE5\\Lesen.hal", true},
        {"/var/tmp/user/evolution-attachments/Lesen.hal", true},
        {"/var/tmp/user/Lesen.hal", true},
        {"/home/lea/.cache/thunderbird/Lesen.hal", true},
        {"/home/lea/.cache/../Dokumente/Lesen.hal", false}, // outside once resolved
        {"/var/tmp/username/Lesen.hal", false},             // a sibling that only starts alike
        {"/var/tmp/user", false},                           // the folder itself
        {"/media/lea/STICK/Lesen.hal", false},
        {"/home/lea/Dokumente/Lesen.hal", false},
    };
    // A path counts when it lies inside either folder after ".." is resolved, compared by whole
    // components: /var/tmp/username is not inside /var/tmp/user, and the folder itself does not
    // count. The Windows path gets the hint though it lies under neither folder.
    for (const Case& c : cases)
        EXPECT_EQ(ShowsMailHint(c.path, temp, cache), c.hint) << c.path;
    // With both folders empty, an ordinary home path gets no hint.
    EXPECT_FALSE(ShowsMailHint("/home/lea/x.hal", "", ""));
}

TEST(HomeworkPaneRules, SettingsFileIsTheFirstOnTheRootsInTheirOrder)
{
    namespace fs = std::filesystem;
    const fs::path dir = UniqueTestDir("hapanes-roots");
    // Starts from an empty folder, so files left by an earlier run cannot change which file is
    // found.
    fs::remove_all(dir);
    // b/Ablage.dgs is made a folder, so a directory that carries the suffix sits among the
    // candidates.
    for (const char* sub : {"a", "b", "c", "b/Ablage.dgs"})
        fs::create_directories(dir / sub);
    WriteBytes(dir / "b/Zweiter.dgs", "x");
    // "erster.DGS" comes before "Zweiter.dgs" only when case is ignored (e before z); in byte
    // order 'Z' (0x5A) precedes 'e' (0x65).
    WriteBytes(dir / "b/erster.DGS", "x");
    WriteBytes(dir / "c/Dritter.dgs", "x");
    // Root a holds only a file with another suffix, so it yields no match and the search goes on
    // to b.
    WriteBytes(dir / "a/Liste.wrdlst", "x");
    const std::string a = (dir / "a").string(), b = (dir / "b").string(), c = (dir / "c").string();
    struct Case {
        std::vector<std::string> roots;
        fs::path found; // empty: none
    } const cases[] = {
        {{a, b, c}, dir / "b/erster.DGS"}, // by name within a root, case ignored; the folder is skipped
        {{c, b}, dir / "c/Dritter.dgs"},   // the roots' order, not the names'
        {{a, (dir / "missing").string()}, {}},
        {{}, {}},
    };
    for (const Case& k : cases) {
        const CString found = FindSettingsFile(k.roots, ".dgs");
        // An empty expected path means no file was found, which the comparison takes as an empty
        // string.
        EXPECT_EQ(pellix::ToNativePath(found), k.found.string()) << k.found;
    }
    // An empty suffix finds nothing, even in b.
    EXPECT_TRUE(FindSettingsFile({b}, "").IsEmpty());
    fs::remove_all(dir);
}
