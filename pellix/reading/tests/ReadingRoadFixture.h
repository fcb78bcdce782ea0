#pragma once
// The whole program offscreen on a scratch home, with a book of its own in the templates
// folder, and a reading run from the reading pane's "Jetzt üben" on the self-running virtual
// clock. A watcher on a virtual timer answers what the run shows (questions, the picture) the
// way a learner would, and records what it saw.
#include "pellix/app/tests/AppTestFixture.h"

#include "boxtree/BoxtreeDoc.h"
#include "core/classes/text/Book.h"
#include "core/classes/text/Lesenbase.h"
#include "outside/diagnose/AufgabenDialog.h"
#include "outside/diagnose/DiagnoseFenster.h"
#include "outside/diagnose/Einstellungen.h"
#include "outside/diagnose/WortListe.h"
#include "pagewell/FragenDialog.h"
#include "pagewell/LesenBelohnung.h"
#include "pagewell/LesenReadOnly2.h"
#include "pellix/dialogs/ShowPictureDialog.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/reading/LesenView.h"
#include "pellix/tree/LeftView.h"
#include "pellix/wordlists/DiagnoseView.h"
#include "pellix/wordlists/TreeWortListCtrl.h"
#include "platform/ui/VirtualClock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace reading_road {

namespace fs = std::filesystem;

// What the learner does in the dialogs of one run.
struct Learner {
    // Per question in the order shown: true clicks the first answer of the question (the right
    // one in the questions made here), false another; missing: the first.
    std::vector<bool> answers;
    // OK ("Drucken und Sammeln!") instead of "Sammeln!".
    bool printPicture = false;
    // Done once when the reading window first shows (a stick pulled while the learner reads).
    std::function<void()> whileReading = nullptr;
    // Done once when the cursor has gone three words on (the session ends mid-reading).
    std::function<void()> threeWordsOn = nullptr;
    // Done once while the reward picture is up, before it is answered.
    std::function<void()> atPicture = nullptr;
};

// What one run showed.
struct Seen {
    int questions = 0;
    std::vector<CString> questionCaptions;
    int rewards = 0;
    int pictures = 0;
    CString pictureTitle;
    CString picturePath;
    int readingWindows = 0;
    DWORD firstWord = 0xFFFFFFFF; // the cursor's word when the reading window first showed
    DWORD lowestStep = 0xFFFFFFFF; // the lowest word the cursor stepped to after the first
    CString windowTitle;
    int stuck = 0; // dialogs the watcher had to end
};

// With PELLIX_TEST_SHOTS naming a folder (a run under Xvfb for people to look at), the screen
// as it is now goes into <folder>/<name>.png; otherwise nothing.
inline void Shot(const char* name)
{
    const char* folder = std::getenv("PELLIX_TEST_SHOTS");
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!folder || !*folder || !screen)
        return;
    screen->grabWindow(0).save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// A hidden window whose virtual timer looks at the shown dialogs.
class Watcher : public CWnd {
public:
    std::function<void()> onTick;
    afx_msg void OnTimer(UINT_PTR)
    {
        if (onTick)
            onTick();
    }
    DECLARE_MESSAGE_MAP()
};

// One chapter of the test book.
struct ChapterFixture {
    CString title;
    int words;
    CGUID id;
    CString file;
};

class ReadingRoadTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        m_clock = std::make_unique<pellix::ui::VirtualClock>();
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        m_clock.reset();
    }

    CTreeCtrl& Tree() { return m_app->GetLeftView()->GetTreeCtrl(); }
    CLeftView& Left() { return *m_app->GetLeftView(); }
    CWinAppEx& App() { return *m_app; }
    CLesenView* View() { return dynamic_cast<CLesenView*>(Left().GetRightPane()); }

    fs::path Templates() { return fs::path(pellix::ToUtf8(App().GetPathVorlagen(LANGUAGE_ALL))); }
    fs::path Texts() { return fs::path(pellix::ToUtf8(App().GetPathTexte(LANGUAGE_ALL))); }

    // The texts folder offers whole words only.
    void WriteTextsIni(const char* segmentations = "100")
    {
        fs::create_directories(Texts());
        std::ofstream(Texts() / "texts.ini") << "<Segmentations>" << segmentations << "</Segmentations>\n";
    }

    // A reading text of n words in sentences of seven ("Wort1 ... Wort7. Wort8 ..."), 300 ms per
    // word; a resumed reading starts at its sentence, so word 21 starts one.
    static void MakeText(CLesenbase& text, int words, const CGUID& textId, const CGUID& bookId)
    {
        CString plain;
        for (int i = 1; i <= words; ++i) {
            CString word;
            word.Format("Wort%d ", i);
            plain += word;
        }
        text.SetText(plain);
        for (UINT i = 0; i < text.m_nWort; ++i)
            if (i % 7 == 6 || i + 1 == text.m_nWort)
                text.m_pWort[i].m_Satzzeichen = ". ";
        text.m_TextID = textId;
        text.m_BookID = bookId;
        for (UINT i = 0; i < text.m_nWort; ++i) {
            text.m_pWort[i].m_TimeOut = 300;
            for (UINT k = 0; k < text.m_pWort[i].m_nPhoneme; ++k)
                text.m_pWort[i].m_pPhonem[k].m_nTimeOut = 300;
        }
    }

    static CTextFrage Question(const char* asked)
    {
        CTextFrage q;
        q.m_strTextVorher = pellix::FromUtf8(asked);
        q.antworten.AddTail("Ja");
        q.antworten.AddTail("Nein");
        q.m_strAntwortRichtig = "Ja";
        return q;
    }

    // "Tiere": chapter 1 "Der Hund" of 32 words with two questions, chapter 2 "Die Katze" of
    // 5 words without; whole-word texts in "<texts>/Tiere/0B".
    CBook MakeBook(std::vector<ChapterFixture>& chapters, bool questions = true, const CString& title = "Tiere")
    {
        CBook book;
        book.m_ID.CoCreateGuid();
        book.m_Titel = title;
        book.m_Beschreibung = "Ein Buch über Tiere";
        book.m_CdDir = title;
        book.m_CdTitle = "Pellix-Test-CD";
        if (chapters.empty())
            chapters = {{"Der Hund", 32, {}, "Hund.qby"}, {"Die Katze", 5, {}, "Katze.qby"}};
        book.AllocateTexts(static_cast<int>(chapters.size()));
        for (size_t i = 0; i < chapters.size(); ++i) {
            ChapterFixture& c = chapters[i];
            c.id.CoCreateGuid();
            CTextContents& chapter = book.m_pTexte[i];
            chapter.m_IDText = c.id;
            chapter.m_Titel = c.title;
            chapter.m_Beschreibung = "Ein Kapitel";
            chapter.m_Dateiname = c.file;
            chapter.AllocateSegmentProps(1);
            chapter.listSeg[0].m_Schwierigkeit = 100;
            chapter.listSeg[0].m_Subdir = "0B";
            chapter.listSeg[0].m_nWords = c.words;
        }
        if (questions) {
            CTextFragenMap* map = book.NewFrage(0);
            CTextFrage first = Question("Bellt der Hund?");
            CTextFrage second = Question("Ist der Hund braun?");
            map->SetAt("1", first);
            map->SetAt("2", second);
        }
        return book;
    }

    // The book in the templates folder and its texts in the texts folder.
    void InstallBook(CBook& book, const std::vector<ChapterFixture>& chapters)
    {
        fs::create_directories(Templates());
        const fs::path texts = Texts() / pellix::ToUtf8(book.m_CdDir) / "0B";
        fs::create_directories(texts);
        for (const ChapterFixture& c : chapters) {
            CLesenbase text;
            MakeText(text, c.words, c.id, book.m_ID);
            ASSERT_EQ(text.Save((texts / pellix::ToUtf8(c.file)).c_str()), 0);
        }
        ASSERT_TRUE(book.OnSaveDocument((Templates() / (pellix::ToUtf8(book.m_Titel) + ".book")).c_str(), 0, 1));
    }

    // The first reading type the tree shows, with settings that let the timer read.
    HTREEITEM ReadingNode(CString* name = nullptr)
    {
        const HTREEITEM root = static_cast<HTREEITEM>(Profile()->m_hTreeItems[pellix::tree::kSlotReadingRoot]);
        for (HTREEITEM node = Tree().GetChildItem(root); node; node = Tree().GetNextSiblingItem(node)) {
            CString stored;
            if (!Left().LookupItemName(node, stored))
                continue;
            if (CTextProp* prop = Profile()->FindTextProp(stored)) {
                prop->bEnableTimer = 1;
                prop->bEnableKeyBoard = 1;
                prop->nPhonemTimeoutFactor = 1.0;
                prop->bKontrast = 100;
                prop->SetCursorKontrast(100);
                prop->bDelayedBeep = 0;
                prop->nSchwierigkeit = 100;
                if (name)
                    *name = stored;
                return node;
            }
        }
        return nullptr;
    }

    bool Select(HTREEITEM node)
    {
        if (!node || !Tree().SelectItem(node))
            return false;
        pellix::ui::PumpMessages();
        return Left().GetCurrentItem() == node;
    }

    // The node's pane made anew (by way of its parent when the node is shown already).
    bool Show(HTREEITEM node)
    {
        if (node && Left().GetCurrentItem() == node && !Select(Tree().GetParentItem(node)))
            return false;
        return Select(node);
    }

    // A homework file with one reading task "Lesen" whose texts are the book.
    void WriteHomework(const fs::path& path, CBook& book, const std::vector<ChapterFixture>& chapters, bool withPatient,
                       bool lockSettings = false)
    {
        CBoxtreeFrame settings;
        CTextProp prop;
        prop.m_Name = "Lesen";
        prop.bEnableTimer = 1;
        prop.bEnableKeyBoard = 1;
        prop.nPhonemTimeoutFactor = 1.0;
        prop.bKontrast = 100;
        prop.SetCursorKontrast(100);
        prop.nSchwierigkeit = 100;
        prop.SetToFrame(settings);
        CBoxtreeFrame bookFrame, textFrames, complete, texts, task;
        book.SetToFrame(bookFrame);
        for (const ChapterFixture& c : chapters) {
            CBoxtreeFrame textFrame;
            CLesenbase text;
            MakeText(text, c.words, c.id, book.m_ID);
            text.SetToFrame(textFrame);
            textFrames.AddData(textFrame, c.id.ConvertIDToString());
        }
        complete.AddData(bookFrame, "Buch");
        complete.AddData(textFrames, "Texte");
        texts.AddData(complete, "BuchKomplett");
        task.AddData(settings, "LeseEinstellungen");
        task.AddData(texts, "Lesetexte");
        CBoxtreeDoc doc;
        doc.m_RootFrame.AddData(CString("Lehrer-Edition 1.0"), "VERSION_CORVANE");
        if (withPatient) {
            CGUID patient;
            patient.CoCreateGuid();
            doc.m_RootFrame.SetAt(static_cast<const GUID&>(patient), "PatientID");
        }
        if (lockSettings)
            doc.m_RootFrame.AddData(1, "GLOBAL_LOCK_SETTINGS");
        doc.m_RootFrame.AddData(task, "Lesen");
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str(), TRUE, FALSE));
    }

    // A homework file with one word-list task "Woerter" for a patient: a supervised exercise of
    // the list "Obst" (Apfel, Birne, Pflaume).
    void WriteWordListHomework(const fs::path& path)
    {
        CBoxtreeDoc doc;
        doc.m_bAutoDelete = FALSE;
        CBoxtreeFrame task, settingsFrame, lists, obst;
        CEinstellungenDialog settings(nullptr, "Tiere");
        settings.m_eTestType = static_cast<Test_enum_type>(4);
        settings.SetRunParameters(0, 3);
        settings.SetToFrame(settingsFrame);
        task.AddData(settingsFrame, pellix::homework::kKeyDiagSettings);
        CWortListeDlg list;
        for (const char* w : {"Apfel", "Birne", "Pflaume"})
            list.AddWort(w);
        list.SetToFrame(obst);
        lists.AddData(obst, "Obst");
        task.AddData(lists, pellix::homework::kKeyWordLists);
        CGUID patient;
        patient.CoCreateGuid();
        doc.m_RootFrame.SetAt(static_cast<const GUID&>(patient), "PatientID");
        doc.m_RootFrame.AddData(task, "Woerter");
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str(), TRUE, FALSE));
    }

    // A stick the program searches for homework, "stick" in the test's folder. The temporary
    // folder is the test's own too: the stick is no mail program's folder, so the homework
    // overview, which a search may show, asks nothing.
    fs::path UseStick()
    {
        const fs::path stick = m_dir / "stick";
        fs::create_directories(stick);
        SetEnv("PELLIX_EXTRA_VOLUMES", stick);
        fs::create_directories(m_dir / "tmp");
        SetEnv("TMPDIR", m_dir / "tmp");
        return stick;
    }

    // The teacher's newer edition of a homework (an item "Neu vom Lehrer" added, saved with a
    // valid sum) copied over the file in place: the same file, written through, with a later
    // time. Returns its bytes.
    std::string CopyNewerHomeworkInPlace(const fs::path& file)
    {
        const fs::path newer = m_dir / "newer.hal";
        fs::copy_file(file, newer, fs::copy_options::overwrite_existing);
        {
            CBoxtreeDoc doc;
            doc.m_bAutoDelete = FALSE;
            EXPECT_TRUE(doc.OnOpenDocument(newer.c_str(), TRUE));
            doc.m_RootFrame.AddData(CString("neu"), "Neu vom Lehrer");
            EXPECT_TRUE(doc.OnSaveDocument(newer.c_str(), TRUE, FALSE));
        }
        const std::string bytes = ReadBytes(newer);
        const auto before = fs::last_write_time(file);
        WriteBytes(file, bytes);
        // A later copy; the clock's coarse ticks could give it the old time.
        fs::last_write_time(file, before + std::chrono::seconds(2));
        return bytes;
    }

    // How many message boxes shown so far hold that text.
    int BoxesSaying(const char* part)
    {
        int count = 0;
        for (const auto& box : m_messages.shown())
            count += std::string(box.text.View()).find(part) != std::string::npos;
        return count;
    }

    // The homework file node of that path.
    HTREEITEM HomeworkNode(const fs::path& path)
    {
        for (HTREEITEM top = Tree().GetRootItem(); top; top = Tree().GetNextSiblingItem(top))
            if (Left().GetItemIconId(top) == pellix::tree::kHomeworkFile && Left().GetHomeworkPath(top) == Native(path))
                return top;
        return nullptr;
    }

    // The homework's first task selected, its word-list pane shown, and the node of the list
    // "Obst" in that pane's tree; nullptr, with the reason, when any of them is missing.
    HTREEITEM ShowWordListTask(const fs::path& file, CDiagnoseView*& view)
    {
        view = nullptr;
        const HTREEITEM homework = HomeworkNode(file);
        if (!homework) {
            ADD_FAILURE() << "no homework node for " << file;
            return nullptr;
        }
        Tree().Expand(homework, TVE_EXPAND);
        if (!Select(Tree().GetChildItem(homework))) {
            ADD_FAILURE() << "the homework's first task cannot be selected";
            return nullptr;
        }
        view = dynamic_cast<CDiagnoseView*>(Left().GetRightPane());
        if (!view) {
            ADD_FAILURE() << "the task shows no word-list pane";
            return nullptr;
        }
        CTreeWortListCtrl& lists = view->GetListTree();
        HTREEITEM obst = nullptr;
        for (HTREEITEM folder = lists.GetRootItem(); folder && !obst; folder = lists.GetNextSiblingItem(folder))
            obst = lists.FindItem(folder, "Obst");
        return obst;
    }

    // The child of parent (root when null) with that text in the pane's book tree.
    HTREEITEM BookTreeItem(HTREEITEM parent, const CString& text)
    {
        CTreeBookCtrl& tree = View()->GetBookTree();
        for (HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); item;
             item = tree.GetNextSiblingItem(item))
            if (tree.GetItemText(item) == text)
                return item;
        return nullptr;
    }

    HTREEITEM ChapterItem(const CString& book, const CString& chapter, HTREEITEM under = nullptr)
    {
        HTREEITEM bookItem = BookTreeItem(under, book);
        return bookItem ? BookTreeItem(bookItem, chapter) : nullptr;
    }

    CComboBox& Combo(UINT id) { return *static_cast<CComboBox*>(View()->GetDlgItem(static_cast<int>(id))); }

    // The learner picks an entry (by its text) as the combo box reports it.
    void Choose(UINT id, const char* utf8)
    {
        CComboBox& combo = Combo(id);
        const int index = combo.FindStringExact(-1, pellix::FromUtf8(utf8));
        ASSERT_GE(index, 0) << utf8;
        combo.SetCurSel(index);
        View()->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    }

    CString Chosen(UINT id)
    {
        CString text;
        CComboBox& combo = Combo(id);
        if (combo.GetCurSel() >= 0)
            combo.GetLBText(combo.GetCurSel(), text);
        return text;
    }

    // "Jetzt üben" on the self-running clock, the learner answering what shows.
    Seen Practise(const Learner& learner = {})
    {
        Seen seen;
        Watcher watcher;
        EXPECT_TRUE(watcher.CreateEx(0, nullptr, "watcher", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        int ticks = 0;
        int pictureLooks = 0;
        bool threeWordsOnDone = false;
        watcher.onTick = [&] {
            ++ticks;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                CWnd* wnd = CWnd::FromWidget(top);
                if (auto* reading = dynamic_cast<CLesenReadOnly2*>(wnd)) {
                    if (seen.firstWord == 0xFFFFFFFF) {
                        ++seen.readingWindows;
                        seen.firstWord = reading->GetAktWord();
                        seen.windowTitle = reading->m_strTextTitle;
                        if (learner.whileReading)
                            learner.whileReading();
                    } else if (reading->GetAktWord() == seen.firstWord + 3) {
                        ShotOnce("2-reading");
                        if (learner.threeWordsOn && !threeWordsOnDone) {
                            threeWordsOnDone = true;
                            learner.threeWordsOn();
                        }
                    }
                    if (reading->GetAktWord() != 0 && reading->GetAktWord() < seen.lowestStep)
                        seen.lowestStep = reading->GetAktWord();
                    // Nothing to pace through: the learner closes the window.
                    if (reading->GetNWort() == 0)
                        reading->PostMessage(WM_COMMAND, IDCANCEL, 0);
                } else if (auto* question = dynamic_cast<CFragenDialog*>(wnd)) {
                    CString caption;
                    question->GetWindowText(caption);
                    if (seen.questionCaptions.empty() || seen.questionCaptions.back() != caption) {
                        seen.questionCaptions.push_back(caption);
                        const size_t n = seen.questionCaptions.size() - 1;
                        const bool right = n >= learner.answers.size() || learner.answers[n];
                        const std::vector<int>& shown = question->GetShownAnswers();
                        for (size_t b = 0; b < shown.size(); ++b)
                            if ((shown[b] == 0) == right) {
                                const UINT id = CFragenDialog::kFirstAnswer + static_cast<UINT>(b);
                                question->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                                      reinterpret_cast<LPARAM>(question->GetDlgItem(static_cast<int>(id))->GetSafeHwnd()));
                                break;
                            }
                        ++seen.questions;
                    } else {
                        ShotOnce(seen.questionCaptions.size() == 1 ? "3-question" : "3-question-2");
                    }
                } else if (dynamic_cast<CLesenBelohnung*>(wnd)) {
                    if (seen.rewards == 0)
                        ++seen.rewards;
                    else
                        ShotOnce("4-reward");
                } else if (auto* picture = dynamic_cast<CShowPictureDialog*>(wnd)) {
                    // Looked at twice, so that it is painted when the second look answers.
                    if (++pictureLooks < 2)
                        continue;
                    pictureLooks = 0;
                    ShotOnce("5-picture");
                    if (learner.atPicture && seen.pictures == 0)
                        learner.atPicture();
                    ++seen.pictures;
                    seen.pictureTitle = picture->m_strTitle;
                    seen.picturePath = picture->m_strPicture;
                    picture->EndDialog(learner.printPicture ? IDOK : IDCANCEL);
                }
            }
            // Ten virtual minutes are far more than any run here takes: something waits for an
            // answer nobody gives.
            if (ticks > 6000)
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(top)); dialog && top->isVisible()) {
                        ++seen.stuck;
                        dialog->EndDialog(-7);
                    }
        };
        m_shots.clear();
        if (std::getenv("PELLIX_TEST_SHOTS"))
            for (int i = 0; i < 50; ++i)
                QCoreApplication::processEvents(); // the window system's exposures, for the picture
        ShotOnce("1-pane");
        watcher.SetTimer(1, 100, nullptr);
        m_clock->RunWhenIdle(true);
        CLesenView* view = View();
        EXPECT_NE(view, nullptr);
        if (view) {
            CWnd* start = view->GetDlgItem(CLesenView::kStart);
            view->SendMessage(WM_COMMAND, MAKEWPARAM(CLesenView::kStart, BN_CLICKED),
                              reinterpret_cast<LPARAM>(start ? start->GetSafeHwnd() : nullptr));
        }
        m_clock->RunWhenIdle(false);
        watcher.KillTimer(1);
        watcher.DestroyWindow();
        EXPECT_EQ(seen.stuck, 0) << "a dialog waited for an answer nobody gives";
        return seen;
    }

    // "Starten" in the word-list pane on the self-running clock: the task dialog and any other
    // dialog are confirmed, and the learner answers each word right while `look`, shown the
    // exercise window first at each turn, returns true.
    void RunWordList(CDiagnoseView& view, const std::function<bool(CDiagnoseFenster&)>& look)
    {
        CDiagnoseFenster::SetScancode(1, 0x24); // J: right
        Watcher watcher;
        ASSERT_TRUE(watcher.CreateEx(0, nullptr, "watcher", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        watcher.onTick = [&] {
            CWnd* active = CWnd::FromWidget(QApplication::activeModalWidget());
            if (auto* task = dynamic_cast<CAufgabeDialog*>(active)) {
                task->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            } else if (auto* window = dynamic_cast<CDiagnoseFenster*>(active)) {
                if (!look(*window))
                    return;
                CDiagnoseAblauf* run = window->GetAblauf();
                if (run && (run->GetPhase() == CDiagnoseAblauf::Word || run->GetPhase() == CDiagnoseAblauf::Answer)) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_J, Qt::NoModifier);
                    QApplication::sendEvent(window->GetWidget(), &press);
                }
            } else if (auto* dialog = dynamic_cast<CDialog*>(active)) {
                dialog->EndDialog(IDOK);
            }
        };
        watcher.SetTimer(1, 5, nullptr);
        m_clock->RunWhenIdle(true);
        view.SendMessage(WM_COMMAND, MAKEWPARAM(CDiagnoseView::IDC_START, BN_CLICKED), 0);
        for (int i = 0; i < 3; ++i)
            pellix::ui::PumpMessages();
        m_clock->RunWhenIdle(false);
        watcher.KillTimer(1);
        watcher.DestroyWindow();
    }

    // Each picture once per run.
    void ShotOnce(const char* name)
    {
        if (m_shots.insert(name).second)
            Shot(name);
    }

    std::unique_ptr<pellix::ui::VirtualClock> m_clock;
    std::set<std::string> m_shots;
};

} // namespace reading_road
