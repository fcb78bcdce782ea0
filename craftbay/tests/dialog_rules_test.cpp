// The rules behind the editor's dialogs, window-free: segmentation rows, chapter editing with
// its OK steps, book and chapter titles, questions, and chapter text files.
#include "craftbay/KapitelEditModel.h"
#include "craftbay/QuestionRules.h"
#include "craftbay/SegmentRows.h"
#include "craftbay/TextImport.h"
#include "craftbay/TitleRules.h"
#include "craftbay/tests/CraftbayTestSupport.h"

#include <gtest/gtest.h>

using namespace craftbay_test;

namespace {

using Rows = CSegmentRows;

// Each case is a typed division of "Banane". Taking out the hyphens must give the word back with
// its case, so "ba-na-ne" fails. A hyphen may not be doubled or stand at either end.
TEST(SegmentRowsTest, EditKeepsOnlySingleHyphensBetweenTheWordsLetters)
{
    struct Case {
        const char* text;
        BOOL accepted;
    };
    for (const Case c : {Case{"Ba-na-ne", TRUE}, Case{"Banane", TRUE}, Case{"ba-na-ne", FALSE}, Case{"Ba--nane", FALSE},
                         Case{"-Banane", FALSE}, Case{"Banane-", FALSE}, Case{"Ba-na-n", FALSE}}) {
        EXPECT_EQ(Rows::IsAcceptableEdit(c.text, "Banane"), c.accepted) << c.text;
    }
}

// Accept returns the row to select next, which is 1 after row 0 of two. Each case starts row 0 in
// one state and records its state after "Ba-na-ne": a known row becomes changed, the other states
// become by-user, and an unchanged known text stays known.
TEST(SegmentRowsTest, AcceptChangesTheStateOfTheRowItSpells)
{
    struct Case {
        int icon;
        const char* division;
        int after;
    };
    const std::vector<Case> cases = {
        {Rows::kIconNotSegmented, "Banane", Rows::kIconByUser},
        {Rows::kIconKnown, "Ba-nane", Rows::kIconChanged},
        {Rows::kIconTakenOver, "", Rows::kIconByUser},
        {Rows::kIconProposal, "Ban-ane", Rows::kIconByUser},
        {Rows::kIconByUser, "Ba-nane", Rows::kIconByUser},
        // Accepting the text a row shows already changes nothing.
        {Rows::kIconKnown, "Ba-na-ne", Rows::kIconKnown},
    };
    for (const Case& c : cases) {
        Rows rows;
        rows.m_rows = {{"Banane", c.division, c.icon}, {"Ofen", "O-fen", Rows::kIconKnown}};
        EXPECT_EQ(rows.Accept(0, "Ba-na-ne"), 1);
        EXPECT_EQ(rows.m_rows[0].icon, c.after);
        EXPECT_EQ(rows.m_rows[0].division, "Ba-na-ne");
    }
    // A division of another word is never stored under this one.
    Rows rows;
    rows.m_rows = {{"Banane", "Banane", Rows::kIconNotSegmented}, {"Ofen", "O-fen", Rows::kIconKnown}};
    // "Ba-na-ne" spells Banane, not Ofen, so Accept answers -1 and the row keeps its old division.
    EXPECT_EQ(rows.Accept(1, "Ba-na-ne"), -1);
    EXPECT_EQ(rows.m_rows[1].division, "O-fen");
    // Row 1 has no row after it, so Accept returns its own index.
    EXPECT_EQ(rows.Accept(1, "Of-en"), 1) << "the last row stays selected";
}

class SegmentCollectTest : public CraftbayFixture {};

// The text yields four rows, Banane, Ei, ofen and und. The number is skipped and Ofen and ofen
// share one row. The user map's bars show as hyphens, so only ofen is known: three rows stay
// unsegmented, and one known row in four gives the share "25.0".
TEST_F(SegmentCollectTest, TakeOverByLengthAndWhatOkStores)
{
    CEditorDoc doc;
    FillProject(doc, "P", {{"B", {{"K", "Ei und Ofen, Banane 2009 ofen."}}}});
    CMapStringToString user;
    user.SetAt("ofen", "o|fen");
    Rows rows;
    rows.Collect(&doc, &user, {}, 0);
    ASSERT_EQ(rows.m_rows.size(), 4u);
    EXPECT_EQ(rows.m_rows[0].word, "Banane");
    EXPECT_EQ(rows.m_rows[2].word, "ofen") << "the later spelling wins";
    EXPECT_EQ(rows.m_rows[2].division, "o-fen");
    EXPECT_EQ(rows.m_rows[2].icon, Rows::kIconKnown);
    EXPECT_EQ(rows.m_nNotSegmented, 3);
    EXPECT_EQ(rows.AutomaticShare(), "25.0");
    EXPECT_EQ(rows.TakeOverChoices(),
              (std::vector<CString>{"<keine>", "2", "3", "4", "5", "<alles>"}));

    // Take-over 3 marks Ei (two letters) and und (three letters), but not Banane (six). ofen is
    // already known, so it keeps its state.
    rows.SetTakeOver(3);
    EXPECT_EQ(rows.m_rows[1].icon, Rows::kIconTakenOver); // Ei
    EXPECT_EQ(rows.m_rows[3].icon, Rows::kIconTakenOver); // und
    EXPECT_EQ(rows.m_rows[0].icon, Rows::kIconNotSegmented);
    // Only taken-over rows are stored here, keyed in lower case, and the division is the word
    // itself.
    EXPECT_EQ(rows.StoredEntries(),
              (std::vector<std::pair<CString, CString>>{{"ei", "ei"}, {"und", "und"}}));

    // With everything in the user map, mode 1 lists nothing.
    user.SetAt("ei", "ei");
    user.SetAt("und", "und");
    user.SetAt("banane", "ba|na|ne");
    // Collect replaces the earlier four rows rather than adding to them, so the list can end
    // empty.
    rows.Collect(&doc, &user, {}, 1);
    EXPECT_TRUE(rows.m_rows.empty());
}

TEST_F(SegmentCollectTest, ProposalsComeFromTheLibraryAndCanBeUndone)
{
    CEditorDoc doc;
    FillProject(doc, "P", {{"B", {{"K", "Banane"}}}});
    Rows rows;
    rows.Collect(&doc, nullptr, {}, 0);
    // The fake answers each mode with a different separator and returns 1 for any non-empty word.
    // This shows that the row takes its hyphenated form from one call and the stored entry takes
    // its bar form from the other.
    const Rows::Splitter split = [](CString& out, const CString& word, int mode) {
        out = mode == 0 ? "Ba=na=ne" : "Ba|na|ne";
        return word.IsEmpty() ? 0 : 1;
    };
    rows.MakeProposals(split);
    EXPECT_EQ(rows.m_rows[0].division, "Ba-na-ne");
    EXPECT_EQ(rows.m_rows[0].icon, Rows::kIconProposal);
    // The stored key and division are lower-cased from "Ba|na|ne", while the row keeps the word's
    // case.
    EXPECT_EQ(rows.StoredEntries(), (std::vector<std::pair<CString, CString>>{{"banane", "ba|na|ne"}}));
    // Undo clears the proposed division and drops the entry, so nothing from the library is
    // stored.
    rows.UndoProposals();
    EXPECT_TRUE(rows.m_rows[0].division.IsEmpty());
    EXPECT_TRUE(rows.StoredEntries().empty());
}

// Punctuation is replaced first and apostrophes second, as the dialog does. Typographic quotes
// become plain double quotes.
TEST(KapitelEditModelTest, TextCleaning)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Apostrophes inside words become the accent; around quoted words and after blanks they stay.
    const std::vector<Case> cases = {
        {"geht's", "geht\xB4" "s"}, {"'Hund'", "'Hund'"}, {"Er sagt 'ja'", "Er sagt 'ja'"}, {"2'3", "2\xB4" "3"},
        {"\x84Hallo\x93 \xAB" "du\xBB x\x96y", "\"Hallo\" \"du\" x\x96y"}, // the en dash stays
    };
    for (const Case& c : cases) {
        CString text = c.in;
        CKapitelEditModel::ReplaceSatzzeichen(text);
        CKapitelEditModel::ReplaceApostrophes(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
    // A selection is widened to whole words. Positions 5 to 8 lie inside "lustig" and grow to
    // 5..11, while 2 to 7 starts inside "Haus" and grows to 0..11.
    EXPECT_EQ(CKapitelEditModel::WidenSelection("Haus lustig", 5, 8), (std::pair<int, int>{5, 11}));
    EXPECT_EQ(CKapitelEditModel::WidenSelection("Haus lustig", 2, 7), (std::pair<int, int>{0, 11}));
}

// What a typed text holds that Windows-1252 cannot: the count, and the first one with its
// position as the edit counts it (a line end two in the text edit).
TEST(KapitelEditModelTest, CharactersTheCodePageCannotHold)
{
    struct Case {
        const char16_t* typed;
        bool crlf;
        int count;
        int position;
        char32_t character;
    };
    // In the second case, with a line end counted as two, the arrow sits at 5: a at 0, the line
    // end at 1 and 2, b at 3, the blank at 4. Without CRLF the same arrow sits at 4, as the third
    // case shows. The first case holds only characters the code page has, so the count is 0 and
    // the position is -1.
    const Case cases[] = {
        {u"Anna \u2013 Tom \u201Eja\u201C \u20AC \u00E4\u00DF", true, 0, -1, 0}, // en dash, quotes, euro, umlauts
        {u"a\nb \u2192 c \u2192", true, 2, 5, 0x2192},
        {u"a\nb \u2192", false, 1, 4, 0x2192},
        {u"x\U0001F600y", true, 1, 1, 0x1F600}, // a pair of halves is one character
        {u"x\xD800y", true, 1, 1, 0xD800},       // a lone half
    };
    for (const Case& c : cases) {
        const CKapitelEditModel::Unheld found = CKapitelEditModel::FindUnheld(c.typed, c.crlf);
        EXPECT_EQ(found.count, c.count) << c.position;
        EXPECT_EQ(found.position, c.position);
        EXPECT_EQ(found.character, c.character);
    }
    // The message is string resource 22016 followed by the code point in U+ form.
    EXPECT_EQ(CKapitelEditModel::UnheldMessage(0x2192), CString(CStringEx(22016)) + " U+2192");
}

// m_strText holds the edited text and the argument holds the text before the edit. "ab" becoming
// "a|b" raises the count of '|', so the message names the first one at position 1.
TEST(KapitelEditModelTest, ForbiddenCharacterMessageOnlyWhenTheCountDoesNotFall)
{
    CKapitelEditModel model;
    model.m_strText = "a|b";
    auto check = model.ChangedText("ab", 0);
    EXPECT_EQ(check.ok, 0);
    EXPECT_EQ(check.showMessage, 1);
    EXPECT_EQ(check.position, 1);
    EXPECT_EQ(check.character, '|');
    model.m_strText = "a|";
    EXPECT_EQ(model.ChangedText("a||", 0).showMessage, 0) << "one of two deleted";
    model.m_strText = "a~";
    // With the second argument set, no message is shown.
    EXPECT_EQ(model.ChangedText("a", 1).showMessage, 0) << "quiet";
    model.m_strText = "  ";
    // Text made only of blanks is accepted, but it counts as no text being present.
    EXPECT_EQ(model.ChangedText("", 0).ok, 1);
    EXPECT_EQ(model.m_bTextPresent, 0);
}

class KapitelOkTest : public CraftbayFixture {
protected:
    // The project has chapters Hund and Katze in book Tiere, with Katze active. The path name
    // gives saving a real file to write.
    void SetUp() override
    {
        CraftbayFixture::SetUp();
        FillProject(m_doc, "Projekt", {{"Tiere", {{"Hund", "Bello"}, {"Katze", "Minka"}}}});
        m_doc.SetActiveKapitel(1);
        m_doc.m_strPathName = pellix::FromNativePath((m_dir / "Projekt.bsd").string());
        m_model.Load(&m_doc);
    }
    // What the dialog's OK does after the user typed text.
    CKapitelEditModel::OkResult Ok(const char* text, const char* heading = "Katze")
    {
        m_model.m_strText = Cp(text);
        m_model.m_strHeading = Cp(heading);
        return m_model.RunOk(m_creator);
    }
    CEditorDoc m_doc;
    CKapitelEditModel m_model;
    CAbstractTextCreator m_creator;
};

TEST_F(KapitelOkTest, RefusalsAndNothingToDo)
{
    UseLibrary(Library::Fake);
    using R = CKapitelEditModel::OkResult;
    // A blank heading is refused. "HUND" and "Hund " match the other chapter Hund once case and
    // trailing blanks are ignored. The three refusals show the messages in the order checked.
    EXPECT_EQ(Ok("Minka", "  "), R::Refused);
    EXPECT_EQ(Ok("Minka", "HUND"), R::Refused);
    EXPECT_EQ(Ok("Minka", "Hund "), R::Refused);
    EXPECT_EQ(ShownTexts(), (std::vector<CString>{CStringEx(22128), CStringEx(22129), CStringEx(22129)}));
    // A forbidden character in the text refuses OK before anything is compiled.
    EXPECT_EQ(Ok("Minka|"), R::Refused);
    // The text and heading equal what Load read, so OK ends as cancelled and no texts folder is
    // created.
    EXPECT_EQ(Ok("Minka"), R::Cancelled) << "unchanged chapter, questions untouched";
    EXPECT_FALSE(fs::exists(m_texts));
}

TEST_F(KapitelOkTest, UnknownWordsGoThroughManualSegmentationUntilTheyCompile)
{
    // With the missing library no word can be split automatically, so compiling must send every
    // word to the segment runner.
    UseLibrary(Library::Missing);
    m_app->m_PathTexte = pellix::FromNativePath(m_texts.string());
    m_app->m_PathVorlagen = pellix::FromNativePath(m_templates.string());
    // The user divides every word the dialog lists, then presses OK.
    static int rounds = 0;
    rounds = 0;
    craftbay::SetSegmentRunner([](CAbstractTextCreator& creator, CEditorDoc* project, int mode) {
        ++rounds;
        CSegmentRows rows;
        rows.Collect(project, creator.m_pUserSegmentMap, {}, mode);
        // Take-over -1 stores every listed word as its own division, which is enough for the next
        // compile to pass after one round.
        rows.SetTakeOver(-1);
        for (const auto& [word, division] : rows.StoredEntries())
            creator.m_pUserSegmentMap->SetAt(word, division);
        return IDOK;
    });
    EXPECT_EQ(Ok("Minka schnurrt geht's"), CKapitelEditModel::OkResult::Done);
    EXPECT_EQ(rounds, 1);
    // The stored chapter text has the apostrophe already cleaned, and the project file is written
    // beside m_strPathName.
    EXPECT_EQ(m_doc.GetActiveKapitel()->m_Text, "Minka schnurrt geht\xB4" "s");
    EXPECT_TRUE(fs::exists(m_dir / "Projekt.bsd"));
    EXPECT_EQ(ShownTexts().back(), CString(CStringEx(22026)));
    EXPECT_TRUE(fs::exists(m_texts / "de_DE" / "Projekt" / "Tiere" / "8B" / "Katze.qby"));

    // Cancelling the segmentation keeps the dialog open, the text as typed.
    craftbay::SetSegmentRunner([](CAbstractTextCreator&, CEditorDoc*, int) { return IDCANCEL; });
    // Cancelling sets m_bForceCompile, so the next OK compiles again even if the text has not
    // changed.
    EXPECT_EQ(Ok("Neue Woerter"), CKapitelEditModel::OkResult::StayOpen);
    EXPECT_EQ(m_model.m_bForceCompile, 1);
}

TEST_F(KapitelOkTest, FailedCompileOrSaveKeepsTheDialogOpen)
{
    UseLibrary(Library::Fake);
    m_app->m_PathTexte = pellix::FromNativePath(m_texts.string());
    m_app->m_PathVorlagen = pellix::FromNativePath(m_templates.string());
    // The templates folder cannot be made: a file is in its way.
    WriteBytes(m_templates / "de_DE", "in the way");
    EXPECT_EQ(Ok("Minka schnurrt"), CKapitelEditModel::OkResult::StayOpen);
    EXPECT_EQ(m_model.m_bForceCompile, 1);
    fs::remove(m_templates / "de_DE");

    // A project path in a folder that does not exist makes the save fail after the compile
    // succeeds. The flag is reset first to show that the save failure sets it again.
    m_doc.m_strPathName = pellix::FromNativePath((m_dir / "missing" / "Projekt.bsd").string());
    m_model.m_bForceCompile = 0;
    EXPECT_EQ(Ok("Minka schlaeft"), CKapitelEditModel::OkResult::StayOpen);
    EXPECT_EQ(m_model.m_bForceCompile, 1);
}

TEST_F(SegmentCollectTest, TitleRules)
{
    CEditorDoc doc;
    FillProject(doc, "P", {{"TIERE", {{"Hund", "x"}}}});
    CTitleRules book;
    book.LoadBooks(&doc);
    // Filter keeps the earlier text when the new one has a colon, and otherwise takes the new
    // text.
    EXPECT_EQ(CTitleRules::Filter("Tie", "Tie:"), "Tie");
    EXPECT_EQ(CTitleRules::Filter("Tie", "Tier"), "Tier");
    struct Case {
        const char* title;
        BOOL ok;
    };
    // The existing book TIERE clashes with "Tiere" whatever the case. Blank-only titles are
    // refused and outer blanks are allowed. A dot may stand inside a title but not alone or at
    // either end.
    for (const Case c : {Case{"Tiere", FALSE}, Case{"   ", FALSE}, Case{" Wald ", TRUE}, Case{"..", FALSE},
                         Case{".", FALSE}, Case{".Wald", FALSE}, Case{"Wald.", FALSE}, Case{"Dr. Wald", TRUE}}) {
        EXPECT_EQ(book.BookTitleOk(c.title), c.ok) << c.title;
    }
    // Passing a title to LoadBooks leaves that title out of the clash check, so a book may keep
    // its own name.
    book.LoadBooks(&doc, "Tiere");
    EXPECT_TRUE(book.BookTitleOk("Tiere")) << "its own title";

    CTitleRules chapter;
    chapter.LoadHeadings(&doc);
    EXPECT_FALSE(chapter.HeadingOk("hUND"));
    EXPECT_TRUE(chapter.HeadingOk("Katze"));
}

TEST(QuestionRulesTest, InstructionAndButtonsFollowTheAnswers)
{
    struct Case {
        std::vector<const char*> answers;
        const char* right;
        UINT instruction;
        const char* remaining;
        BOOL ok, add;
    };
    // The instruction follows how many answers there are, and up to five can be added. Remaining
    // places are five minus the count, so three answers leave "2" and five leave "0" with Add
    // disabled. OK needs the right answer among at least two answers; one wrong answer is not
    // enough.
    const std::vector<Case> cases = {
        {{}, "", 22114, nullptr, FALSE, TRUE},
        {{"Rot"}, "Blau", 22115, nullptr, FALSE, TRUE},
        {{"Blau", "Blau"}, "Blau", 22116, nullptr, TRUE, TRUE},
        {{"Blau", "Rot", "Gelb"}, "Blau", 22117, "2", TRUE, TRUE},
        {{"Blau", "Rot", "Gelb", "Grün", "Weiß"}, "Blau", 22117, "0", TRUE, FALSE},
    };
    for (const Case& c : cases) {
        CTextFrage question;
        for (const char* answer : c.answers)
            question.antworten.AddTail(Cp(answer));
        question.m_strAntwortRichtig = c.right;
        const CQuestionRules rules(question);
        const CString expected = c.remaining ? CStringEx(c.instruction, c.remaining) : CStringEx(c.instruction);
        EXPECT_EQ(rules.Instruction(), expected);
        EXPECT_EQ(rules.OkEnabled(), c.ok);
        EXPECT_EQ(rules.AddEnabled(), c.add);
        // Edit is enabled exactly when there is at least one answer.
        EXPECT_EQ(rules.EditEnabled(), c.answers.empty() ? FALSE : TRUE);
    }
}

TEST(TextImportTest, Utf8AndWindows1252Files)
{
    struct Case {
        std::string bytes;
        craftbay::TextImportResult result;
        const char* text;
        const char* refused;
    };
    // Valid UTF-8 is turned into Windows-1252 bytes. Bytes that are not valid UTF-8, such as a
    // lone lead byte, are kept as Windows-1252 unchanged.
    const std::vector<Case> cases = {
        {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x9Eja\xE2\x80\x9C", craftbay::TextImportResult::Ok, "Gr\xFC\xDF" "e \x84ja\x93", ""},
        {"Gr\xFC\xDF" "e", craftbay::TextImportResult::Ok, "Gr\xFC\xDF" "e", ""},
        {"plain", craftbay::TextImportResult::Ok, "plain", ""},
        {"\xC3", craftbay::TextImportResult::Ok, "\xC3", ""},
        {"Schnee \xE2\x98\x83 \xE2\x98\x80", craftbay::TextImportResult::NoWindows1252Form, "", "U+2603"},
    };
    for (const Case& c : cases) {
        CString text, refused;
        EXPECT_EQ(craftbay::ConvertChapterText(c.bytes, text, refused), c.result) << c.bytes;
        if (c.result == craftbay::TextImportResult::Ok) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(refused, c.refused);
    }
}

} // namespace

namespace {

TEST_F(KapitelOkTest, ProjectFolderIsTheCleanedTitleEverywhere)
{
    UseLibrary(Library::Fake);
    m_app->m_PathTexte = pellix::FromNativePath(m_texts.string());
    m_app->m_PathVorlagen = pellix::FromNativePath(m_templates.string());
    // The colon in the title becomes its code 58 in the folder name, giving "Meine58Texte" for
    // both the templates and the text paths.
    m_doc.SetTitle("Meine:Texte");
    EXPECT_EQ(Ok("Minka schnurrt"), CKapitelEditModel::OkResult::Done);
    // The reading text lies where the book says it lies.
    CBook book;
    ASSERT_TRUE(book.OnOpenDocument((m_templates / "de_DE/Meine58Texte.book/Tiere.book").c_str(), 0, 0));
    EXPECT_EQ(book.m_CdDir, "Meine58Texte");
    // The text path that the book reports for its first chapter resolves under the texts folder,
    // so the book and the compiled text agree on where the text lies.
    EXPECT_TRUE(fs::exists(m_texts / "de_DE" / pellix::ToNativePath(book.GetSubPathToText(1, 80))));
}

} // namespace
