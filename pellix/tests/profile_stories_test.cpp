// Folders walked into the derived lists, reward-picture stories, editing rights and the
// homework font.
#include "pellix/tests/ProfileFixture.h"

#include "boxtree/BoxtreeDoc.h"
#include "core/classes/probes/MachineProbes.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Gdi.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// g_next is the next value CountingRand returns; nothing in this file resets it between tests.
int g_next = 0;
// A fixed sequence instead of the C runtime's rand: the shuffle is the same in every run.
int CountingRand() { return g_next++; }

// The bytes only have to exist under a picture name; the default two are enough.
void Touch(const std::filesystem::path& p, const std::string& bytes = "BM") { WriteBytes(p, bytes); }

} // namespace

// A picture's story is its title up to its last blank: "Tiere 2" and "Tiere 1" make Tiere with 2,
// "Zoo Tiere 1.Bmp" makes Zoo Tiere, the extension's case does not matter, and "ohne.bmp" makes
// the story "".
TEST_F(ProfileTest, RebuildListsWalksTheFoldersByName)
{
    const auto pictures = m_dir / "base" / "Bilder";
    for (const char* name : {"Tiere 2.bmp", "Tiere 1.bmp", "Autos 1.BMP", "ohne.bmp", "Zoo Tiere 1.Bmp"})
        Touch(pictures / name);
    // A list file names pictures by number; only 1 to 9,999 count.
    WriteBytes(pictures / "Liste.txt", "3 drei\r\n99999 zu viel\r\n-4\r\nkeine Zahl\r\n 2 zwei");
    // 4294967297 does not fit in 32 bits; the story gets 0 and not a wrapped-around value.
    WriteBytes(pictures / "Riesig.TXT", "4294967297\r\n");
    WriteBytes(pictures / "Tiere.txt", "50\r\n"); // a story with pictures keeps their count
    std::filesystem::create_symlink(pictures / "fehlt", pictures / "Kaputt.txt"); // cannot be read
    // One readable and one broken reading-settings file.
    CTextProp prop;
    prop.m_Name = "Standard";
    // Reading-settings files are found with an upper-case extension too; the broken defekt.prp is
    // skipped, which leaves exactly one default.
    ASSERT_TRUE(prop.OnSaveDocument((m_dir / "config" / "Standard.PRP").string().c_str(), FALSE));
    WriteBytes(m_dir / "config" / "defekt.prp", "kein Profil");

    m_doc->RebuildLists();
    std::vector<std::pair<std::string, DWORD>> stories;
    // The pairs are compared in the map's own iteration order from GetStartPosition, not in the
    // order the files were made.
    for (POSITION p = m_doc->m_mapStoryPictures.GetStartPosition(); p;) {
        CString key;
        DWORD value = 0;
        m_doc->m_mapStoryPictures.GetNextAssoc(p, key, value);
        stories.emplace_back(key.GetString(), value);
    }
    const std::vector<std::pair<std::string, DWORD>> expected = {
        {"Autos", 1}, {"", 1}, {"Tiere", 2}, {"Zoo Tiere", 1}, {"Kaputt", 0}, {"Liste", 3}, {"Riesig", 0}};
    EXPECT_EQ(stories, expected);
    // Only Kaputt, Liste and Riesig are list-only stories; Tiere has pictures, so its list file
    // does not make it one.
    EXPECT_EQ(m_doc->m_mapListStories.GetCount(), 3);
    ASSERT_EQ(m_doc->m_TextPropDefaults.GetCount(), 1);
    const CTextProp* read = m_doc->m_TextPropDefaults.GetItem(m_doc->m_TextPropDefaults.GetHeadPosition());
    EXPECT_EQ(read->m_Name, "Standard");
    EXPECT_EQ(read->m_Filename, "Standard.PRP");
}

// On open, the learner's reading settings are merged with the defaults in the config folder: Neu
// has a file there and stays, while Verschwunden has none and goes.
TEST_F(ProfileTest, DefaultsReplaceTheLearnersSettingsByName)
{
    CTextProp prop;
    prop.m_Name = "Neu";
    ASSERT_TRUE(prop.OnSaveDocument((m_dir / "config" / "neu.prp").string().c_str(), FALSE));
    m_doc->m_TextProps.AddCopy(prop);
    CTextProp old;
    old.m_Name = "Verschwunden";
    m_doc->m_TextProps.AddCopy(old);
    ASSERT_TRUE(m_doc->OnSaveDocument(Profile().string().c_str()));
    CPellixDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(Profile().string().c_str()));
    ASSERT_EQ(doc.m_TextProps.GetCount(), 1);
    EXPECT_NE(doc.FindTextProp("Neu"), nullptr);
    EXPECT_EQ(doc.FindTextProp("Verschwunden"), nullptr);
}

TEST_F(ProfileTest, StoriesAreCollectedToTheEnd)
{
    // With CountingRand the shuffle runs the same way each time, so which story comes first is
    // fixed.
    CRandomizedListWithPosInt::SetRandFunction(&CountingRand);
    const auto pictures = m_dir / "base" / "Bilder";
    for (const char* name : {"Autos 1.bmp", "Autos 2.bmp", "Tiere 1.bmp"})
        Touch(pictures / name);
    WriteBytes(pictures / "Nur Liste.txt", "5\r\n");
    m_doc->RebuildLists();

    std::vector<std::string> got;
    for (CString path; !(path = m_doc->GetNextRewardPicture()).IsEmpty();) {
        got.emplace_back(CFileName(path).GetFileName().GetString());
        // The bound stops the loop if the pictures never run out.
        ASSERT_LE(got.size(), 10u);
    }
    // Each picture once; the list-file story never comes by itself.
    std::vector<std::string> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"Autos 1.bmp", "Autos 2.bmp", "Tiere 1.bmp"}));
    // The first picture picks the current story, and its pictures come before the other story's.
    EXPECT_EQ(got.front().substr(0, 5), "Autos");
    EXPECT_TRUE(m_doc->m_strCurrentStory.IsEmpty());
    DWORD state = 0;
    EXPECT_TRUE(m_doc->m_mapStoryState.Lookup("Autos", state));
    // A collected story is left with state 2, the number of its pictures here; a list-only story
    // never gets a state of its own.
    EXPECT_EQ(state, 2u);
    EXPECT_FALSE(m_doc->m_mapStoryState.Lookup("Nur Liste", state));

    // Chosen by hand, a list story gives its pictures.
    EXPECT_FALSE(m_doc->SetCurrentStory("Autos"));
    EXPECT_TRUE(m_doc->SetCurrentStory("Nur Liste"));
    EXPECT_NE(m_doc->GetNextRewardPicture().Find("Nur Liste "), -1);
}

TEST_F(ProfileTest, AStoryWithoutANameGivesNoPicture)
{
    Touch(m_dir / "base" / "Bilder" / "ohne.bmp"); // no blank in the title: the story ""
    m_doc->RebuildLists();
    DWORD count = 0;
    // The story "" counts its picture but is never chosen, so nothing is collected.
    EXPECT_TRUE(m_doc->m_mapStoryPictures.Lookup("", count));
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(m_doc->GetNextRewardPicture().IsEmpty());
    EXPECT_EQ(m_doc->m_mapCollectedPictures.GetCount(), 0);

    // Found first, the nameless story is still never chosen: the pictures of a real one come.
    Touch(m_dir / "base" / "Bilder" / "Wald 1.bmp");
    m_doc->RebuildLists();
    // Even with the nameless story in the map, the chooser goes on to Wald.
    EXPECT_NE(m_doc->GetNextRewardPicture().Find("Wald 1.bmp"), -1);
}

TEST_F(ProfileTest, AStoryLeftInStateZeroStillGivesPictures)
{
    const auto pictures = m_dir / "base" / "Bilder";
    for (const char* name : {"A 1.bmp", "B 1.bmp", "B 2.bmp"})
        Touch(pictures / name);
    m_doc->RebuildLists();
    // Choose A while B is current, then complete A: the chooser takes B, which is in state 0.
    ASSERT_TRUE(m_doc->SetCurrentStory("B"));
    ASSERT_TRUE(m_doc->SetCurrentStory("A"));
    // A has one picture, so the next call finishes it and the chooser moves to B.
    EXPECT_NE(m_doc->GetNextRewardPicture().Find("A 1.bmp"), -1);
    const CString next = m_doc->GetNextRewardPicture();
    EXPECT_NE(next.Find("B "), -1);
    DWORD state = 0;
    m_doc->m_mapStoryState.Lookup("B", state);
    // B was left in state 0 when A was chosen over it; the first B picture brings it to 1, one
    // more B picture follows, and then there is nothing left.
    EXPECT_EQ(state, 1u);
    EXPECT_FALSE(m_doc->GetNextRewardPicture().IsEmpty());
    EXPECT_TRUE(m_doc->GetNextRewardPicture().IsEmpty());
}

namespace {

const char* g_listRight = nullptr;
const char* g_textRight = nullptr;
int g_optionCalls = 0;

// FakeOption answers only the two Pellix keys, from the globals, and counts each call so a test
// can see whether an answer was cached. It returns 0 when the asked value is unset.
int FakeOption(const char* app, const char* key, char* buffer)
{
    ++g_optionCalls;
    const char* value = nullptr;
    if (std::strcmp(app, "Pellix") == 0 && std::strcmp(key, "Wortlisten erstellen") == 0)
        value = g_listRight;
    else if (std::strcmp(app, "Pellix") == 0 && std::strcmp(key, "Lesetexte erstellen") == 0)
        value = g_textRight;
    if (!value)
        return 0;
    std::strcpy(buffer, value);
    return 1;
}

} // namespace

// Views known by their class names (the real ones come with the program's windows).
class CBookView : public CView {
    // Rights messages depend on the view's class name, so the test view only needs its runtime
    // class.
    DECLARE_DYNAMIC(CBookView)
};
IMPLEMENT_DYNAMIC(CBookView, CView)

TEST_F(ProfileTest, EditRightsFollowTheServersOptions)
{
    CBook book;
    // With no network-option function set, every check passes and no right is stored.
    EXPECT_TRUE(m_doc->CheckEditRights(&book, FALSE)); // no network library: everything allowed
    EXPECT_TRUE(m_doc->m_strTextRights.IsEmpty());

    m_app->m_pfnGetNetworkGobalOption = &FakeOption;
    CString user, computer, rights;
    // What TXT_ADMIN gives depends on the account that runs the test.
    const bool admin = GetWinNT_UserInfo(user, computer, rights) && rights == "Admin";
    struct Case {
        const char* right;
        int localLogOn;
        bool allowed;
    };
    // TXT_LOCAL follows m_bLocalLogOn, TXT_ADMIN follows whether the user is an administrator, and
    // a value the code does not know allows editing.
    for (const Case& c : {Case{"TXT_ALL", 0, true}, Case{"TXT_NO", 1, false}, Case{"TXT_LOCAL", 1, true},
                          Case{"TXT_LOCAL", 0, false}, Case{"TXT_ADMIN", 1, admin}, Case{"anders", 0, true}}) {
        SCOPED_TRACE(std::string(c.right) + " " + std::to_string(c.localLogOn));
        g_textRight = c.right;
        m_app->m_bLocalLogOn = c.localLogOn;
        // A new document for each case, because a document keeps the right it read the first time.
        CPellixDoc doc;
        m_messages.Clear();
        EXPECT_EQ(doc.CheckEditRights(&book, FALSE) != FALSE, c.allowed);
        EXPECT_TRUE(m_messages.shown().empty()); // a book is no view: never a message
        CBookView view;
        EXPECT_EQ(doc.CheckEditRights(&view, TRUE) != FALSE, c.allowed);
        EXPECT_TRUE(m_messages.shown().empty()); // quiet
        // Only a view checked without the quiet flag shows the "Zugriff verweigert" message when
        // editing is denied.
        EXPECT_EQ(doc.CheckEditRights(&view, FALSE) != FALSE, c.allowed);
        ASSERT_EQ(m_messages.shown().size(), c.allowed ? 0u : 1u);
        if (!c.allowed) {
            EXPECT_EQ(m_messages.shown()[0].caption, "Zugriff verweigert");
        }
    }
    // Cached for the document's life; word lists ask their own option.
    g_textRight = "TXT_NO";
    g_listRight = "LIST_NO";
    CPellixDoc doc;
    EXPECT_FALSE(doc.CheckEditRights(&book, TRUE));
    const int calls = g_optionCalls;
    g_textRight = "TXT_ALL";
    EXPECT_FALSE(doc.CheckEditRights(&book, TRUE));
    // The option was not asked again, so the cached TXT_NO still denies.
    EXPECT_EQ(g_optionCalls, calls);
    // Only the text right was asked for; the list right was never read.
    EXPECT_EQ(doc.m_strListRights, "");
    CTextContents chapter;
    EXPECT_FALSE(doc.CheckEditRights(&chapter, TRUE));
    // Reset so later tests do not reach the fake.
    m_app->m_pfnGetNetworkGobalOption = nullptr;
}

TEST_F(ProfileTest, HomeworkFont)
{
    EXPECT_FALSE(m_doc->LoadHomeworkFont(nullptr));
    CBoxtreeDoc homework;
    // A homework without a "Font" entry gives no font.
    EXPECT_FALSE(m_doc->LoadHomeworkFont(&homework));
    LOGFONTA lf{};
    lf.lfHeight = -20;
    std::memcpy(lf.lfFaceName, "DejaVu Sans Mono Extra Long Name", 32); // no NUL: all 32 bytes count
    homework.m_RootFrame.SetAt(lf, "Font");
    CString face;
    BOOL embedded = TRUE;
    ASSERT_TRUE(m_doc->LoadHomeworkFont(&homework));
    ASSERT_TRUE(m_doc->GetHomeworkFont(face, embedded));
    // Without an embedded font file, the face is reported as not embedded.
    EXPECT_FALSE(embedded);
    EXPECT_EQ(m_doc->GetHomeworkLogFont()->lfHeight, -20);

    // The homework's sum is a plain one, so a hand-made file may name any height: the font is
    // one a screen can show.
    for (const LONG height : {LONG(INT_MIN), LONG(INT_MAX)}) {
        lf.lfHeight = height;
        homework.m_RootFrame.SetAt(lf, "Font");
        ASSERT_TRUE(m_doc->LoadHomeworkFont(&homework));
        EXPECT_EQ(std::abs(m_doc->GetHomeworkLogFont()->lfHeight), pellix::ui::kMaxFontPixels) << height;
    }
    // Back to a normal height for the loads that follow.
    lf.lfHeight = -20;
    homework.m_RootFrame.SetAt(lf, "Font");

    // A font file the toolkit rejects stays unloaded; "Font" still counts.
    homework.m_RootFrame.SetAt(std::string(100, 'x').data(), 100, "FontFile");
    // The load still succeeds on "Font" alone, but no font id is kept.
    EXPECT_TRUE(m_doc->LoadHomeworkFont(&homework));
    EXPECT_EQ(m_doc->m_nHomeworkFontId, -1);

    // A real font file is added and removed again.
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // This runs only where that DejaVu file is installed.
    if (std::filesystem::exists(dejavu)) {
        const std::string bytes = ReadBytes(dejavu);
        homework.m_RootFrame.SetAt(bytes.data(), static_cast<DWORD>(bytes.size()), "FontFile");
        EXPECT_TRUE(m_doc->LoadHomeworkFont(&homework));
        EXPECT_GE(m_doc->m_nHomeworkFontId, 0);
        ASSERT_TRUE(m_doc->GetHomeworkFont(face, embedded));
        EXPECT_TRUE(embedded);
        m_doc->RemoveHomeworkFont();
        EXPECT_FALSE(m_doc->GetHomeworkFont(face, embedded));
    }
    // More than 8 MiB is not taken.
    const std::string huge(CPellixDoc::kMaxHomeworkFontBytes + 1, '\0');
    homework.m_RootFrame.SetAt(huge.data(), static_cast<DWORD>(huge.size()), "FontFile");
    EXPECT_TRUE(m_doc->LoadHomeworkFont(&homework));
    EXPECT_EQ(m_doc->m_nHomeworkFontId, -1);
}

namespace {

class CFakeView : public CView {
public:
    // m_hints keeps every hint in the order it arrived, so a test can compare which view heard
    // what.
    std::vector<LPARAM> m_hints;
    void OnUpdate(CView*, LPARAM hint, CObject*) override { m_hints.push_back(hint); }
};

} // namespace

// CLeftView is told apart from other views by its runtime class; CFakeView is its C++ base.
class CLeftView : public CFakeView {
    DECLARE_DYNAMIC(CLeftView)
};
IMPLEMENT_DYNAMIC(CLeftView, CView)

TEST_F(ProfileTest, ViewsHearEveryHintButTheSenderAndRetitleOnLanguageChanges)
{
    // Without this, removing the last view in MFC would close the fixture's document.
    m_doc->m_bAutoDelete = FALSE;
    CLeftView tree;
    CFakeView pane;
    m_doc->AddView(&tree);
    m_doc->AddView(&pane);
    // The right view is the one that is not the CLeftView.
    EXPECT_EQ(m_doc->GetRightView(), &pane);
    m_doc->SetTitle("Profil");
    // Hint 3 leaves the title alone and hint 5 sets the program title. The sender, tree, hears
    // neither, while ResetOptions and OnLanguageChanged reach both views, as 4 and then 5.
    m_doc->UpdateViews(&tree, 3);
    EXPECT_EQ(m_doc->GetTitle(), "Profil");
    m_doc->UpdateViews(&tree, 5);
    EXPECT_EQ(m_doc->GetTitle(), PellixTitleText());
    EXPECT_EQ(m_doc->GetTitle().Left(10), "   Morvath");
    m_doc->ResetOptions();
    m_doc->OnLanguageChanged();
    EXPECT_EQ(tree.m_hints, (std::vector<LPARAM>{4, 5}));
    EXPECT_EQ(pane.m_hints, (std::vector<LPARAM>{3, 5, 4, 5}));
    m_doc->RemoveView(&tree);
    m_doc->RemoveView(&pane);
}

TEST_F(ProfileTest, ABinOfSeveralEntriesOfOneClassSavesAndLoads)
{
    // Two entries of the same class, CTextContents, and one CBook must all come back from the
    // profile file in order.
    CBook book;
    book.m_Titel = "Buch";
    CTextContents chapter;
    for (const char* title : {"Eins", "Zwei"}) {
        chapter.m_Titel = title;
        m_doc->m_TrashList.AddText(chapter, "Vorlagen", "Texte");
    }
    m_doc->m_TrashList.AddBook(book, "Vorlagen", "Texte");
    ASSERT_TRUE(m_doc->OnSaveDocument(Profile().string().c_str()));
    CPellixDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(Profile().string().c_str()));
    EXPECT_TRUE(m_messages.shown().empty());
    ASSERT_EQ(doc.m_TrashList.GetEntryCount(), 3);
    POSITION p = doc.m_TrashList.GetHeadPosition();
    EXPECT_EQ(doc.m_TrashList.GetNextInfo(p)->m_strName, "Eins");
    EXPECT_EQ(doc.m_TrashList.GetNextInfo(p)->m_strName, "Zwei");
    // At the third entry's position the element is the book itself, and GetNextInfo then gives its
    // record.
    EXPECT_TRUE(doc.m_TrashList.GetAt(p)->IsKindOf(RUNTIME_CLASS(CBook)));
    EXPECT_EQ(doc.m_TrashList.GetNextInfo(p)->m_strName, "Buch");
}

TEST_F(ProfileTest, ExerciseSettingsAndWordListsComeFromTheirFolders)
{
    const std::string settingsExt = diagnose::Str(diagnose::kIdSettingsExtension).GetString();
    const std::string listExt = diagnose::Str(diagnose::kIdListExtension).GetString();
    struct Setting {
        const char* file;
        int type;
        int modeBefore;
        int modeAfter;
    };
    // After RebuildLists the run mode follows the test type: types 17, 18 and 19 turn modes 0, 0,
    // 2 into 1, 2, 0, and type 5 keeps its 1.
    const std::vector<Setting> table = {{"a", 17, 0, 1}, {"b", 18, 0, 2}, {"c", 19, 2, 0}, {"d", 5, 1, 1}};
    for (const Setting& s : table) {
        CEinstellungenDialog settings;
        settings.m_strName = CString("Name ") + s.file;
        settings.m_eTestType = static_cast<Test_enum_type>(s.type);
        settings.m_nRunMode = s.modeBefore;
        ASSERT_TRUE(settings.OnSaveDocument((m_dir / "config" / (std::string(s.file) + settingsExt)).string().c_str(), FALSE));
    }
    WriteBytes(m_dir / "config" / ("kaputt" + settingsExt), "nichts");
    // The German word lists live in their own folder under wl, named by the application.
    const auto lists = m_dir / "wl" / m_app->GetLanguageKontentDIC(LANGUAGE_GERMAN, FALSE).GetString();
    m_app->m_PathWortlisten = CString((m_dir / "wl").string().c_str());
    CWortListeDlg list;
    list.AddWort("Hund");
    list.m_strText = "Tiere und mehr";
    list.m_nKind = 3;
    list.m_bFlag = 0;
    std::filesystem::create_directories(lists);
    ASSERT_TRUE(list.OnSaveDocument((lists / ("Tiere" + listExt)).string().c_str(), FALSE));
    WriteBytes(lists / ("Kaputt" + listExt), "nichts");

    m_doc->RebuildLists();
    ASSERT_EQ(m_doc->m_DiagDefaults.GetCount(), 4);
    POSITION p = m_doc->m_DiagDefaults.GetHeadPosition();
    for (const Setting& s : table) {
        const CEinstellungenDialog* read = m_doc->m_DiagDefaults.Element(m_doc->m_DiagDefaults.GetNext(p));
        EXPECT_EQ(read->m_nRunMode, s.modeAfter) << s.file;
        // Only the file name is stored, not the folder.
        EXPECT_EQ(read->m_strFilePath, CString(s.file) + settingsExt.c_str());
    }
    ASSERT_EQ(m_doc->m_WordLists.GetCount(), 1);
    const CWordListItem* item = m_doc->m_WordLists.GetItem(m_doc->m_WordLists.GetHeadPosition());
    EXPECT_EQ(item->m_strName, "Tiere");
    EXPECT_EQ(item->m_strText, "Tiere und mehr");
    EXPECT_EQ(item->m_nKind, 3);
    EXPECT_EQ(item->m_bFlag, 0);
    // The broken Kaputt list is skipped, and a word list read from its folder starts with both
    // counts at zero.
    EXPECT_EQ(item->m_nCount1 + item->m_nCount2, 0);

    // The learner's settings follow the defaults by name once a profile is read.
    CEinstellungenDialog own;
    own.m_strName = "Name b";
    own.m_nPassCount = 42;
    m_doc->m_DiagSettings.AddCopy(own);
    own.m_strName = "Gone";
    m_doc->m_DiagSettings.AddCopy(own);
    ASSERT_TRUE(m_doc->OnSaveDocument(Profile().string().c_str()));
    CPellixDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(Profile().string().c_str()));
    // Four entries, one per default. Name b keeps the learner's 42 at the defaults' second place,
    // and Gone, which has no default, is dropped.
    ASSERT_EQ(doc.m_DiagSettings.GetCount(), 4);
    p = doc.m_DiagSettings.GetHeadPosition();
    doc.m_DiagSettings.GetNext(p);
    EXPECT_EQ(doc.m_DiagSettings.GetItem(p)->m_nPassCount, 42);

    // A deleted word list goes to the bin with its name.
    const POSITION entry = doc.m_TrashList.AddWordList(list, "wl", "Wortlisten", "Tiere");
    EXPECT_EQ(doc.m_TrashList.GetInfo(entry)->m_strName, "Tiere");
}
