// The main road end to end, the whole program offscreen on the self-running virtual clock: a
// reading node, a chapter, "Jetzt üben", the paced reading window, the questions, the reward and
// the picture, and what the profile keeps of it across the exit save and a reload; a reading
// resumed where it stopped; and the reading's failures (no settings, a text that does not load,
// an empty text, a text on a CD that is not inserted).
#include "pellix/reading/tests/ReadingRoadFixture.h"

#include "pellix/app/MainFrame.h"
#include "pellix/reading/BookTreeRules.h"
#include "platform/base/Paths.h"

namespace reading_road {

// ON_WM_TIMER routes every WM_TIMER that reaches a Watcher window to its OnTimer handler.
BEGIN_MESSAGE_MAP(Watcher, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

using pellix::reading::kChapterLast;

// Returns the word index stored for the chapter id in the profile's map of texts read.
// CMap::Lookup leaves word untouched when the key is missing, so 0xFFFFFFFF means nothing was
// stored.
DWORD TextsRead(CPellixDoc& doc, const CGUID& id)
{
    DWORD word = 0xFFFFFFFF;
    doc.m_mapTextsRead.Lookup(id.ConvertIDToString(), word);
    return word;
}

// The first chapter of the tree, depth first.
HTREEITEM FirstChapter(CTreeBookCtrl& tree, HTREEITEM parent)
{
    // Starts at the roots when parent is null, otherwise at parent's children, and searches
    // siblings in order.
    for (HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); item;
         item = tree.GetNextSiblingItem(item)) {
        // A node whose icon marks a readable chapter is returned before its own children are
        // searched. Otherwise the search descends into it and returns the first chapter found
        // below.
        if (pellix::reading::IsReadableChapter(tree.GetItemIconId(item)))
            return item;
        if (HTREEITEM below = FirstChapter(tree, item))
            return below;
    }
    // No chapter under parent; the caller moves on to the next sibling.
    return nullptr;
}

} // namespace

TEST_F(ReadingRoadTest, ReadsAChapterAnswersEarnsThePictureAndKeepsItAcrossARestart)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(Profile(), nullptr);
    std::vector<ChapterFixture> chapters;
    CBook book = MakeBook(chapters);
    InstallBook(book, chapters);
    WriteTextsIni();
    CString story;
    Profile()->GetCurrentStory(story, FALSE);
    ASSERT_FALSE(story.IsEmpty()) << "the program brings a story of pictures";
    // Six points leave the learner one short of a picture before the reading plus one short after
    // it, so the picture is bought by this run alone.
    Profile()->m_nPoints = 6;
    // Count before the run; check expects exactly one more afterwards.
    INT_PTR collected = Profile()->m_mapCollectedPictures.GetCount();

    CString nodeName;
    const HTREEITEM node = ReadingNode(&nodeName);
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(Select(node));
    ASSERT_NE(View(), nullptr) << "a reading node shows the reading pane";
    // Settings named like the node exist, so the pane can start.
    EXPECT_TRUE(View()->GetDlgItem(CLesenView::kStart)->IsWindowEnabled());
    const HTREEITEM hund = ChapterItem("Tiere", "Der Hund");
    ASSERT_NE(hund, nullptr);
    ASSERT_TRUE(View()->GetBookTree().SelectItem(hund));

    const Seen seen = Practise({{true, false}});
    EXPECT_EQ(seen.readingWindows, 1);
    EXPECT_EQ(seen.firstWord, 0u);
    EXPECT_EQ(seen.lowestStep, 1u);
    EXPECT_EQ(seen.windowTitle, "Tiere: Der Hund");
    EXPECT_EQ(seen.questions, 2);
    EXPECT_EQ(seen.rewards, 1);
    ASSERT_EQ(seen.pictures, 1);
    EXPECT_EQ(seen.pictureTitle, story);
    // The picture goes into the collection, so no picture is left waiting for print.
    EXPECT_TRUE(View()->GetBookTree().m_strPrintPicture.IsEmpty()) << "collected, not printed";
    // Any message box during the run fails the test.
    for (const auto& box : m_messages.shown())
        ADD_FAILURE() << "unexpected message: " << box.text.GetString();

    // 6 + 1 for reading to the end + 1 for the right answer; seven buy the picture.
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        CPellixDoc& doc = *Profile();
        // Worked: 6 + 1 + 1 = 8 points, minus 7 for the picture, leaves 1. This matches
        // SettleReward(8) in the rules tests.
        EXPECT_EQ(doc.m_nPoints, 1);
        EXPECT_EQ(doc.m_mapCollectedPictures.GetCount(), collected + 1);
        DWORD unused = 0;
        EXPECT_TRUE(doc.m_mapBooksRead.Lookup(book.m_ID.ConvertIDToString(), unused));
        // 31 is the stored word index that ReadToEnd(31, 32) counts as read to the end.
        EXPECT_EQ(TextsRead(doc, chapters[0].id), 31u);
        EXPECT_TRUE(doc.m_guidLastBook == book.m_ID);
        EXPECT_TRUE(doc.m_guidLastText == chapters[0].id);
        EXPECT_EQ(doc.m_strLastNode, nodeName);
        EXPECT_TRUE(doc.m_mapUsedNodes.Lookup(nodeName, unused));
        const HTREEITEM chapter = ChapterItem("Tiere", "Der Hund");
        ASSERT_NE(chapter, nullptr);
        // The pane's tree marks this chapter as the one read last.
        EXPECT_EQ(View()->GetBookTree().GetItemIconId(chapter), kChapterLast);
    };
    check("after the run");

    // A full restart: the application is closed so the profile is saved on exit, destroyed, and
    // started again on a fresh object.
    Close();
    m_app.reset();
    m_exited = false;
    ASSERT_TRUE(Start());
    // check reads View(), so the reading pane must be shown again after the reload.
    ASSERT_TRUE(Select(ReadingNode()));
    check("after the exit save and a reload");

    // A reading stopped at word 21 of 32 is offered for resuming, and resumed there.
    Profile()->m_mapTextsRead.SetAt(chapters[0].id.ConvertIDToString(), 21);
    ASSERT_TRUE(Show(ReadingNode()));
    ASSERT_TRUE(View()->GetBookTree().SelectItem(ChapterItem("Tiere", "Der Hund")));
    m_messages.Clear();
    // IDYES answers the resume box, so the reading starts where it stopped.
    m_messages.QueueAnswer(IDYES);
    const Seen resumed = Practise();
    // The one box is the resume offer, captioned with the chapter name.
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].caption, "Der Hund");
    EXPECT_EQ(resumed.lowestStep, 21u);
    // The resumed reading again reaches the last word and stores 31.
    EXPECT_EQ(TextsRead(*Profile(), chapters[0].id), 31u);
}

TEST_F(ReadingRoadTest, FailedRunsStoreNothingAndEmptyTextsEarnNothing)
{
    // A CD drive of the test's own, empty at first.
    const fs::path cd = m_dir / "cdrom";
    // The folder is empty at first, so every search of the drive finds nothing until the text is
    // placed there below.
    fs::create_directories(cd);
    SetEnv("PELLIX_EXTRA_OPTICAL_DRIVES", cd);
    ASSERT_TRUE(Start());
    std::vector<ChapterFixture> chapters = {{"Leer", 0, {}, "Leer.qby"}, {"Kaputt", 3, {}, "Kaputt.qby"},
                                     {"Auf CD", 4, {}, "CD.qby"}};
    CBook book = MakeBook(chapters, false);
    InstallBook(book, chapters);
    WriteTextsIni();
    const fs::path texts = Texts() / "Tiere/0B";
    // The file is replaced with plain text, so the chapter exists but its text does not load.
    std::ofstream(texts / "Kaputt.qby", std::ios::trunc) << "kein Lesetext";
    // The text is moved out of the texts folder, so it can only be found on the CD drive.
    fs::rename(texts / "CD.qby", m_dir / "CD.qby");
    // Zero points, so any point earned by a failed or empty run would show.
    Profile()->m_nPoints = 0;

    // Without settings named like the node the pane stays empty and cannot start.
    CString nodeName;
    const HTREEITEM node = ReadingNode(&nodeName);
    ASSERT_NE(node, nullptr);
    // The settings are renamed so none match the node, then restored so the cases below find them
    // again.
    CTextProp* settings = Profile()->FindTextProp(nodeName);
    const CString kept = settings->m_Name;
    settings->m_Name = "anders";
    ASSERT_TRUE(Select(node));
    ASSERT_NE(View(), nullptr);
    // With no matching settings the pane has no CTextProp, keeps Start disabled, selects no speed
    // and offers no segmentation.
    EXPECT_EQ(View()->GetTextProp(), nullptr);
    EXPECT_FALSE(View()->GetDlgItem(CLesenView::kStart)->IsWindowEnabled());
    EXPECT_EQ(static_cast<CComboBox*>(View()->GetDlgItem(CLesenView::kSpeed))->GetCurSel(), -1);
    EXPECT_EQ(static_cast<CComboBox*>(View()->GetDlgItem(CLesenView::kSegmentation))->GetCount(), 0);
    settings->m_Name = kept;

    struct Case {
        const char* chapter;
        int answerCd; // the answer to the CD box, 0: none expected
        bool read;
    } cases[] = {
        {"Leer", 0, true},
        {"Kaputt", 0, false},
        {"Auf CD", IDCANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter);
        ASSERT_TRUE(Show(ReadingNode()));
        ASSERT_TRUE(View()->GetBookTree().SelectItem(ChapterItem("Tiere", c.chapter)));
        m_messages.Clear();
        // Only the CD case expects a box; IDCANCEL gives up the search.
        if (c.answerCd)
            m_messages.QueueAnswer(c.answerCd);
        // Tick count before the run; the virtual clock advances during the CD search's pauses.
        const DWORD before = GetTickCount();
        const Seen seen = Practise({{true, true}});
        // "Leer" is read (read true) but earns nothing: ReadToEnd(0, 0) is false for an empty
        // text.
        EXPECT_EQ(Profile()->m_nPoints, 0) << "no point for an empty or unread text";
        EXPECT_EQ(seen.questions, 0);
        EXPECT_EQ(seen.pictures, 0);
        if (!c.read) {
            EXPECT_EQ(seen.readingWindows, 0);
            EXPECT_EQ(TextsRead(*Profile(), chapters[1].id), 0xFFFFFFFFu);
            EXPECT_TRUE(Profile()->m_mapBooksRead.IsEmpty());
            ASSERT_FALSE(m_messages.shown().empty()) << "the learner is told why nothing happens";
        }
        if (c.answerCd) {
            // Twelve looks 200 ms apart, then the box with the CD's title.
            EXPECT_GE(GetTickCount() - before, 11u * 200u);
            ASSERT_EQ(m_messages.shown().size(), 1u);
            // The box names the CD and offers Retry and Cancel.
            EXPECT_NE(m_messages.shown()[0].text.Find("Pellix-Test-CD"), -1);
            EXPECT_EQ(m_messages.shown()[0].type & MB_RETRYCANCEL, static_cast<UINT>(MB_RETRYCANCEL));
        }
    }
    // None of the three runs earned a point.
    EXPECT_EQ(Profile()->m_nPoints, 0);

    // With the CD in the drive the text is read from it.
    fs::copy_file(Templates() / "Tiere.book", cd / "Tiere.book");
    fs::create_directories(cd / "Tiere/0B");
    fs::rename(m_dir / "CD.qby", cd / "Tiere/0B/CD.qby");
    ASSERT_TRUE(Show(ReadingNode()));
    ASSERT_TRUE(View()->GetBookTree().SelectItem(ChapterItem("Tiere", "Auf CD")));
    m_messages.Clear();
    // No answer is queued: the text is found on the first look, so no box may appear.
    const Seen fromCd = Practise();
    EXPECT_EQ(fromCd.readingWindows, 1);
    EXPECT_TRUE(m_messages.shown().empty());
    // Reading the chapter to its end stores 3 and earns the single point below.
    EXPECT_EQ(TextsRead(*Profile(), chapters[2].id), 3u);
    EXPECT_EQ(Profile()->m_nPoints, 1);
}

TEST_F(ReadingRoadTest, ThePaneWritesEveryChoiceIntoTheNodesSettings)
{
    ASSERT_TRUE(Start());
    // The tag offers 2 and 3 letters, syllables and unlimited words, per the difficulty mapping in
    // the rules tests.
    WriteTextsIni("20,30,80,100");
    CString name;
    ASSERT_TRUE(Select(ReadingNode(&name)));
    ASSERT_NE(View(), nullptr);
    CTextProp& stored = *Profile()->FindTextProp(name);
    // The pane edits the profile's own CTextProp object, not a copy, so every choice lands in the
    // stored settings at once.
    EXPECT_EQ(View()->GetTextProp(), &stored);
    EXPECT_EQ(Chosen(CLesenView::kSpeed), "100 % Normalgeschw.");
    EXPECT_EQ(Chosen(CLesenView::kSegmentation), pellix::FromUtf8("Wörter ohne Limit"));

    // The keyboard cleared, then keyboard-only speed: the box is ticked again.
    auto& keyboard = *static_cast<CButton*>(View()->GetDlgItem(CLesenView::kKeyboard));
    // SetCheck sends no BN_CLICKED notification, so the click is sent by hand for the pane to
    // react.
    keyboard.SetCheck(BST_UNCHECKED);
    View()->SendMessage(WM_COMMAND, MAKEWPARAM(CLesenView::kKeyboard, BN_CLICKED),
                        reinterpret_cast<LPARAM>(keyboard.GetSafeHwnd()));
    EXPECT_EQ(stored.bEnableKeyBoard, 0);
    // Keyboard-only speed with the keyboard off would leave nothing to move the cursor. The pane
    // ticks the box again and turns the timer off.
    Choose(CLesenView::kSpeed, "< nur Tastatursteuerung >");
    EXPECT_EQ(keyboard.GetCheck(), BST_CHECKED);
    EXPECT_EQ(stored.bEnableKeyBoard, 1);
    EXPECT_EQ(stored.bEnableTimer, 0);

    // Short segments turn punctuation off and lock it; syllables free it again.
    Choose(CLesenView::kPunctuation, "<eingeschaltet>");
    // 3 letters store difficulty 30. The segments are too short for punctuation, so it is switched
    // off and its box disabled.
    Choose(CLesenView::kSegmentation, "3 Buchstaben");
    EXPECT_EQ(Chosen(CLesenView::kPunctuation), "<ausgeschaltet>");
    EXPECT_FALSE(Combo(CLesenView::kPunctuation).IsWindowEnabled());
    EXPECT_EQ(stored.nSchwierigkeit, 30u);
    EXPECT_EQ(stored.bShowSatzzeichen, 0);
    Choose(CLesenView::kSegmentation, "Silbenweise");
    EXPECT_TRUE(Combo(CLesenView::kPunctuation).IsWindowEnabled());

    // Two letters at normal speed leave no room for 0.4 s: the speed goes down to 80 %.
    Choose(CLesenView::kSegmentation, "2 Buchstaben");
    Choose(CLesenView::kSpeed, "100 % Normalgeschw.");
    Choose(CLesenView::kDelay, "0.4 Sekunden");
    EXPECT_EQ(Chosen(CLesenView::kSpeed), "80 %");
    // 80 % is stored as the factor 100 / 80 = 1.25, and 0.4 s as 4 tenths.
    EXPECT_DOUBLE_EQ(stored.nPhonemTimeoutFactor, 1.25);
    EXPECT_EQ(stored.bDelayedBeep, 4);

    Choose(CLesenView::kTextContrast, "40 %");
    Choose(CLesenView::kCursorContrast, "70 %");
    EXPECT_EQ(stored.bKontrast, 40);
    EXPECT_EQ(stored.GetCursorKontrast(), 70);
    // The choices mark the profile modified, so they are saved.
    EXPECT_TRUE(Profile()->IsModified());
}

TEST_F(ReadingRoadTest, AChapterOfTheDemoLibraryReadsToThePicture)
{
    // The demo library of this build, as the library installer puts it into the documents root.
    const fs::path library = fs::path(pellix::paths::ProgramDir()).parent_path() / "library/image";
    ASSERT_TRUE(fs::is_directory(library)) << "the demo library is built with the program";
    // The learner's documents root below the test's own folder; the library is copied in
    // recursively.
    const fs::path documents = m_dir / "home/Documents/Morvath/Pellix";
    fs::create_directories(documents);
    fs::copy(library, documents, fs::copy_options::recursive);
    ASSERT_TRUE(Start());
    // Six points plus one for reading to the end reach the seven a picture costs, so no question
    // needs answering.
    Profile()->m_nPoints = 6;
    ASSERT_TRUE(Select(ReadingNode()));
    ASSERT_NE(View(), nullptr);
    CTreeBookCtrl& tree = View()->GetBookTree();
    const HTREEITEM chapter = FirstChapter(tree, nullptr);
    ASSERT_NE(chapter, nullptr) << "the library's books fill the pane's tree";
    // The chapter is scrolled into view before it is selected.
    tree.EnsureVisible(chapter);
    ASSERT_TRUE(tree.SelectItem(chapter));
    const Seen seen = Practise();
    EXPECT_EQ(seen.readingWindows, 1);
    EXPECT_EQ(seen.pictures, 1);
    // At least one text is recorded as read; the library's chapter ids are not known here.
    EXPECT_GE(Profile()->m_mapTextsRead.GetCount(), 1);
    for (const auto& box : m_messages.shown())
        ADD_FAILURE() << "unexpected message: " << box.text.GetString();
}

TEST_F(ReadingRoadTest, AHomeworkTaskKeepsItsResultsOnlyWhenItNamesItsLearner)
{
    const fs::path stick = m_dir / "stick";
    fs::create_directories(stick);
    // The stick folder is registered as an extra volume, where the program finds the homework
    // files.
    SetEnv("PELLIX_EXTRA_VOLUMES", stick);
    std::vector<ChapterFixture> chapters;
    CBook book = MakeBook(chapters);
    WriteHomework(stick / "Mit Lerner.hal", book, chapters, true, true);
    WriteHomework(stick / "Ohne Lerner.hal", book, chapters, false);
    ASSERT_TRUE(Start());
    WriteTextsIni();

    // The same reading runs once under the homework with a learner and once under the one without.
    for (const bool withPatient : {true, false}) {
        const fs::path file = stick / (withPatient ? "Mit Lerner.hal" : "Ohne Lerner.hal");
        SCOPED_TRACE(file.string());
        const HTREEITEM homework = HomeworkNode(file);
        ASSERT_NE(homework, nullptr);
        Tree().Expand(homework, TVE_EXPAND);
        ASSERT_TRUE(Select(Tree().GetChildItem(homework)));
        ASSERT_NE(View(), nullptr) << "a reading task shows the reading pane";
        EXPECT_EQ(View()->GetMode(), 2);
        // Only the homework with a learner locks the pane's speed box.
        EXPECT_EQ(View()->GetDlgItem(CLesenView::kSpeed)->IsWindowEnabled(), withPatient ? FALSE : TRUE)
            << "the first homework locks its settings";
        // Chapters are searched only under this item, which holds the homework's texts.
        const HTREEITEM homeworkTexts = BookTreeItem(nullptr, pellix::LoadText(61252));
        ASSERT_NE(homeworkTexts, nullptr);
        const HTREEITEM chapter = ChapterItem("Tiere", "Der Hund", homeworkTexts);
        ASSERT_NE(chapter, nullptr);
        ASSERT_TRUE(View()->GetBookTree().SelectItem(chapter));
        m_messages.Clear();
        const Seen seen = Practise({{true, true}});
        EXPECT_EQ(seen.readingWindows, 1);
        EXPECT_EQ(seen.questions, 2);
        for (const auto& box : m_messages.shown())
            ADD_FAILURE() << "unexpected message: " << box.text.GetString();

        CBoxtreeDoc saved;
        // The file is reopened from disk to see what the reading wrote into it.
        ASSERT_TRUE(saved.OnOpenDocument(file.c_str(), TRUE)) << "the root sum is valid";
        CBoxtreeFrame& root = saved.m_RootFrame;
        CString text;
        EXPECT_TRUE(root.GetData(text, "Letzte Bearbeitung"));
        // The format gives two-digit day and month, four-digit year and hours:minutes, for example
        // "05.11.2024 09:30": 10 + 1 + 5 = 16 characters.
        EXPECT_EQ(text.GetLength(), 16) << text.GetString(); // "%d.%m.%Y %H:%M"
        EXPECT_TRUE(root.GetData(text, "VERSION_PELLIX"));
        // The other edition's version key survives the save.
        EXPECT_TRUE(root.GetData(text, "VERSION_CORVANE")) << "what the other edition wrote stays";
        auto* task = dynamic_cast<CBoxtreeFrame*>(root.GetAt(CString("Lesen")));
        ASSERT_NE(task, nullptr);
        auto* current = dynamic_cast<CBoxtreeFrame*>(task->GetAt(CString("LeseEinstellungenAktuell")));
        auto* results = dynamic_cast<CBoxtreeFrame*>(task->GetAt(CString("Daten")));
        if (withPatient) {
            ASSERT_NE(current, nullptr);
            ASSERT_NE(results, nullptr);
            int readings = 0;
            // Every child of the Daten frame must be a frDatenLesen frame; their count is the
            // number of reading windows started.
            for (POSITION pos = results->GetHeadPosition(); pos;) {
                auto* each = dynamic_cast<CBoxtreeFrame*>(results->CObList::GetNext(pos));
                EXPECT_TRUE(each && each->m_strName == "frDatenLesen");
                ++readings;
            }
            EXPECT_EQ(readings, 1) << "one result per start of the reading window";
        } else {
            EXPECT_EQ(current, nullptr);
            EXPECT_EQ(results, nullptr);
        }
    }
}

// A reading under a homework task marks the task by the results its homework now holds, and
// leaves the profile's own practised-last mark where it was.
TEST_F(ReadingRoadTest, APractisedHomeworkTaskIsMarkedAndTheProfilesMarkStays)
{
    const fs::path stick = m_dir / "stick";
    fs::create_directories(stick);
    SetEnv("PELLIX_EXTRA_VOLUMES", stick);
    std::vector<ChapterFixture> chapters;
    CBook book = MakeBook(chapters);
    const fs::path file = stick / "Aufgabe 12.03.2023.hal";
    WriteHomework(file, book, chapters, true);
    ASSERT_TRUE(Start());
    WriteTextsIni();

    CPellixDoc& doc = *Profile();
    // The first child of the reading root is the profile's own reading node.
    const HTREEITEM own = Tree().GetChildItem(static_cast<HTREEITEM>(doc.m_hTreeItems[pellix::tree::kSlotReadingRoot]));
    ASSERT_NE(own, nullptr);
    const CString ownName = Left().GetItemName(own);
    // The own node is marked as practised last and used. UpdateViews and the message pump let the
    // tree pick up the mark before its icon is checked.
    doc.m_strLastNode = ownName;
    doc.m_mapUsedNodes.SetAt(ownName, 0);
    doc.UpdateViews(nullptr, 2);
    pellix::ui::PumpMessages();
    ASSERT_EQ(Left().GetItemIconId(own), pellix::tree::kReadLast);

    const HTREEITEM homework = HomeworkNode(file);
    ASSERT_NE(homework, nullptr);
    Tree().Expand(homework, TVE_EXPAND);
    const HTREEITEM task = Tree().GetChildItem(homework);
    ASSERT_NE(task, nullptr);
    // Before the reading the task shows as new.
    EXPECT_EQ(Left().GetItemName(task), CString("Lesen")) << "a task node is named after its frame";
    EXPECT_EQ(Left().GetItemIconId(task), pellix::tree::kReadNew);
    ASSERT_TRUE(Select(task));
    ASSERT_NE(View(), nullptr);
    const HTREEITEM homeworkTexts = BookTreeItem(nullptr, pellix::LoadText(61252));
    ASSERT_NE(homeworkTexts, nullptr);
    const HTREEITEM chapter = ChapterItem("Tiere", "Der Hund", homeworkTexts);
    ASSERT_NE(chapter, nullptr);
    ASSERT_TRUE(View()->GetBookTree().SelectItem(chapter));
    const Seen seen = Practise({{true, true}});
    ASSERT_EQ(seen.readingWindows, 1);
    // Pumped so the tree processes its update after the reading before the icons are read.
    pellix::ui::PumpMessages();

    // The task turns done from its homework's results. The profile's last-node mark and its icon
    // stay on the own node.
    EXPECT_EQ(Left().GetItemIconId(task), pellix::tree::kReadDone);
    EXPECT_EQ(doc.m_strLastNode, ownName);
    EXPECT_EQ(Left().GetItemIconId(own), pellix::tree::kReadLast);
    DWORD used = 0;
    // The reading under a task adds no entry with an empty name to the used nodes.
    EXPECT_FALSE(doc.m_mapUsedNodes.Lookup(CString(), used)) << "no nameless node is practised";
}

// The chapter just read stays selected, so the next start reads it again rather than the
// chapter the pane picked when it filled its tree.
TEST_F(ReadingRoadTest, TheChapterJustReadStaysSelected)
{
    ASSERT_TRUE(Start());
    std::vector<ChapterFixture> chapters;
    CBook book = MakeBook(chapters, false);
    InstallBook(book, chapters);
    WriteTextsIni();
    ASSERT_TRUE(Select(ReadingNode()));
    ASSERT_NE(View(), nullptr);
    CTreeBookCtrl& tree = View()->GetBookTree();
    const HTREEITEM cat = ChapterItem("Tiere", "Die Katze");
    ASSERT_NE(cat, nullptr);
    // Precondition: the pane's own pick must differ from the chosen chapter, or the final check
    // would prove nothing.
    ASSERT_NE(tree.GetSelectedItem(), cat) << "the pane picks another chapter when it fills";
    ASSERT_TRUE(tree.SelectItem(cat));
    const Seen seen = Practise();
    ASSERT_EQ(seen.readingWindows, 1);
    // Pumped so whatever the pane does after the reading has run before the selection is read.
    pellix::ui::PumpMessages();
    ASSERT_NE(View(), nullptr);
    // The selection is compared by its text.
    EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()), CString("Die Katze"));
}

// A reading leaves the working folder where the program was started, and a file dialog after it
// ("Hausaufgabe öffnen") starts in the learner's documents, not in the installation's folder
// where nothing can be saved.
TEST_F(ReadingRoadTest, AReadingLeavesTheWorkingFolderAndTheFileDialogsAlone)
{
    ASSERT_TRUE(Start());
    std::vector<ChapterFixture> chapters;
    CBook book = MakeBook(chapters, false);
    InstallBook(book, chapters);
    WriteTextsIni();
    const fs::path documents = m_dir / "home/Documents";
    // The documents folder must exist for the dialog to start in it.
    fs::create_directories(documents);
    // The working folder before the reading; it must be the same after it.
    const fs::path started = fs::current_path();
    ASSERT_TRUE(Select(ReadingNode()));
    ASSERT_NE(ChapterItem("Tiere", "Der Hund"), nullptr);
    ASSERT_TRUE(View()->GetBookTree().SelectItem(ChapterItem("Tiere", "Der Hund")));
    ASSERT_EQ(Practise().readingWindows, 1);
    EXPECT_EQ(fs::current_path(), started);

    // Earlier file requests are dropped, so the one recorded belongs to this command.
    m_dialogs.fileRequests.clear();
    m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_HAUSAUFGABE_OEFFNEN, 0);
    ASSERT_EQ(m_dialogs.fileRequests.size(), 1u);
    // The dialog starts in the learner's documents and filters *.hal files.
    EXPECT_EQ(m_dialogs.fileRequests[0].initialPath, Native(documents) + "/*.hal");
}

} // namespace reading_road
