// One reading, from the chapter selected in the book tree to the results in the profile and, for
// a homework task, in the homework file; and the reading pane's wrapper around it.
#include "pellix/reading/TreeBookCtrl.h"

#include "boxtree/BoxtreeDoc.h"
#include "core/CoreFunctions.h"
#include "core/classes/app/ModalDialogGuard.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "core/classes/text/Book.h"
#include "pagewell/FragenDialog.h"
#include "pagewell/LesenBelohnung.h"
#include "pagewell/LesenReadOnly2.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/Messages.h"
#include "pellix/dialogs/ShowPictureDialog.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/reading/BookTreeRules.h"
#include "pellix/reading/LesenView.h"
#include "pellix/reading/ReadingRunRules.h"
#include "pellix/tree/LeftView.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/SessionEnd.h"

#include <functional>
#include <memory>
#include <optional>

namespace {

namespace hw = pellix::homework;
namespace rd = pellix::reading;

constexpr UINT kErrorCaption = 27020, kHintCaption = 27144;
constexpr UINT kNoChapter = 61226, kBookChosen = 61227, kInsertCd = 61228, kNoSegmentation = 61229,
               kResume = 61234, kNoHomeworkText = 61288, kTextNotLoaded = 61298;
constexpr UINT kTimeMarksOnly = 0x200;
constexpr int kSwissLanguage = 23;
constexpr WPARAM kHomeworkRecheck = 0;

// The file name after the last separator.
CString FileNamePart(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return path.Mid(slash + 1);
}

// The end of a run the lost display may call stands only while its run is on the stack.
template <class End>
struct ClearOnExit {
    explicit ClearOnExit(End& e) : end(e) {}
    ~ClearOnExit() { end = nullptr; }
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;
    End& end;
};

} // namespace

BOOL CTreeBookCtrl::StartReading(CTextProp* pProp)
{
    if (!pProp || !m_pDoc)
        return FALSE;
    CWaitCursor wait;
    // A network end request waits while the reading and its dialogs are up, and is answered
    // again afterwards.
    pellix::core::ModalDialogGuard noNetworkEnd;

    if (!PrepareRunSettings(*pProp))
        return FALSE;
    StampHomeworkStart(*pProp);
    const HTREEITEM hChapter = ChapterToRead();
    if (!hChapter)
        return FALSE;
    const int index = static_cast<int>(GetItemData(hChapter));
    const HTREEITEM hBook = GetParentItem(hChapter);
    CBook book;
    if (!LoadChapterBook(hBook, index, book))
        return FALSE;
    const CTextContents& chapter = book.m_pTexte[static_cast<size_t>(index)];
    CString textFile;
    if (!FindTextFile(hChapter, book, index, *pProp, textFile))
        return FALSE;

    delete m_pReadingWindow;
    m_pReadingWindow = new CLesenReadOnly2(GetParent(), 1);
    // The window is the run's until its end, whichever way the run ends.
    struct WindowRelease {
        CLesenReadOnly2*& window;
        ~WindowRelease()
        {
            delete window;
            window = nullptr;
        }
    } release{m_pReadingWindow};
    CLesenReadOnly2& window = *m_pReadingWindow;
    if (!LoadText(window, hBook, chapter, textFile, pProp))
        return FALSE;
    const DWORD words = window.GetNWort();
    const CString textKey = chapter.m_IDText.ConvertIDToString();
    // What follows the reading, each step once and in order, whoever carries it out: the run
    // itself, or the program's end at a lost display, which cannot wait for the window's loop
    // to return and counts a reading still on screen as one ended early.
    int stepsTaken = 0;
    const auto afterReading = [&] {
        while (stepsTaken < 5) {
            switch (stepsTaken++) {
            case 0:
                TakeRunOutcome(window.GetStatistikStop(), *pProp, words);
                break;
            case 1:
                AskQuestions(book, index);
                break;
            case 2:
                OfferRewardPicture();
                break;
            case 3:
                StoreProgress(window.GetStatistikStop(), textKey);
                break;
            default:
                StoreHomeworkResults(window, *pProp);
                MarkLastRead(TVI_ROOT);
                break;
            }
        }
    };
    const ClearOnExit endRelease{m_endRunWithoutWindows};
    m_endRunWithoutWindows = [&] {
        if (stepsTaken == 0 && window.GetSafeHwnd())
            window.SendMessage(WM_COMMAND, IDCANCEL, 0); // the learner's early end
        afterReading();
    };
    ReadText(window, book, chapter);
    afterReading();
    return TRUE;
}

BOOL CTreeBookCtrl::PrepareRunSettings(CTextProp& prop)
{
    prop.nHintergrundfarbe[1] = GetZwischenFarbe(prop.nHintergrundfarbeLesefenster, prop.nHintergrundfarbe[0], 0.4);
    prop.nJumpMode = 1;
    prop.nFontPoints = m_pDoc->m_nFontSize;
    CString problem;
    if (!CheckTextProp(&prop, problem)) {
        MessageBox(problem, CStringEx(kErrorCaption));
        return FALSE;
    }
    return TRUE;
}

void CTreeBookCtrl::StampHomeworkStart(CTextProp& prop)
{
    if (m_nMode == 0)
        prop.m_HausaufgabeID = CGUID();
    else if (m_nMode == 2 && m_pHomeworkRoot)
        hw::StampLastEdit(*m_pHomeworkRoot, CTime::GetCurrentTime());
}

HTREEITEM CTreeBookCtrl::ChapterToRead()
{
    const HTREEITEM hChapter = GetSelectedItem();
    const int kind = GetItemIconId(hChapter);
    // A homework without texts has nothing to choose from: say so rather than ask for a chapter.
    const HTREEITEM firstChild = hChapter ? GetChildItem(hChapter) : nullptr;
    if (kind == rd::kNoTexts || (kind == rd::kHomework && firstChild && GetItemIconId(firstChild) == rd::kNoTexts)) {
        MessageBox(pellix::Translated(pellix::ui::Text("Diese Hausaufgabe enthält keinen Text zum Lesen.")),
                   CStringEx(kHintCaption), MB_OK | MB_ICONINFORMATION);
        return nullptr;
    }
    if (!rd::IsReadableChapter(kind)) {
        MessageBox(CStringEx(rd::IsBookKind(kind) ? kBookChosen : kNoChapter), CStringEx(kErrorCaption),
                   MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    // The pane's refresh after the run selects the chapter just read, not the one it picked
    // when it filled the tree.
    m_hSelectItem = hChapter;
    return hChapter;
}

BOOL CTreeBookCtrl::LoadChapterBook(HTREEITEM hBook, int index, CBook& book) const
{
    try {
        return LoadBook(hBook, book, TRUE, TRUE) && index >= 0 && index < book.m_nText && book.m_pTexte ? TRUE : FALSE;
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
}

BOOL CTreeBookCtrl::FindTextFile(HTREEITEM hChapter, CBook& book, int index, const CTextProp& prop, CString& file)
{
    CWinAppEx* app = AfxGetAppEx();
    const HTREEITEM hBook = GetParentItem(hChapter);
    const CString bookFile = FileNamePart(GetBookPath(hBook));

    const int key = rd::SegmentationKey(static_cast<int>(prop.nSchwierigkeit));
    if (book.GetSegmentierung(index, key) < 0) {
        MessageBox(CStringEx(kNoSegmentation) + "\r\n" + GetOfferedSegmentations(hChapter), CStringEx(kHintCaption));
        return FALSE;
    }
    const CString subPath = book.GetSubPathToText(index, key);
    file = CFileName(GetTextFolder(hBook)) ^ subPath;
    if (pellix::panes::FileExists(file) || m_nMode == 2)
        return TRUE;
    if (m_nMode == 1) {
        MessageBox(CStringEx(kNoHomeworkText), CStringEx(kErrorCaption));
        return FALSE;
    }
    // The book may come from a CD: its drives are looked through until the learner gives up.
    auto look = [&]() -> CString {
        if (!app)
            return CString();
        for (CString drive = app->GetFirstCDDrive(); !drive.IsEmpty(); drive = app->GetNextCDDrive()) {
            if (!pellix::panes::FileExists(CFileName(drive) ^ bookFile))
                continue;
            const CFileName candidate = CFileName(drive) ^ subPath;
            if (pellix::panes::FileExists(candidate))
                return candidate;
        }
        return CString();
    };
    for (;;) {
        const CString found = rd::SearchDrives(look, [](DWORD ms) { pellix::WaitFor(ms); });
        if (!found.IsEmpty()) {
            file = found;
            return TRUE;
        }
        if (MessageBox(CStringEx(kInsertCd) + book.m_CdTitle, CStringEx(kErrorCaption), MB_RETRYCANCEL | MB_ICONERROR)
            != IDRETRY)
            return FALSE;
    }
}

BOOL CTreeBookCtrl::LoadText(CLesenReadOnly2& window, HTREEITEM hBook, const CTextContents& chapter,
                             const CString& file, CTextProp* pProp)
{
    pProp->nRecogniserMode = kTimeMarksOnly;
    window.ConnectRecogniser(nullptr, kTimeMarksOnly);
    if (m_nMode == 2 && IsHomeworkBook(hBook)) {
        CGUID textId = chapter.m_IDText;
        if (!window.GetFromFrame(GetBookFrame(hBook), textId, pProp)) {
            MessageBox(CStringEx(kTextNotLoaded), CStringEx(kErrorCaption), MB_OK | MB_ICONERROR);
            return FALSE;
        }
        return TRUE;
    }
    // A failed load has said why.
    return window.Load(file, pProp, CString()) < 0 ? FALSE : TRUE;
}

void CTreeBookCtrl::ReadText(CLesenReadOnly2& window, const CBook& book, const CTextContents& chapter)
{
    CPellixDoc& doc = *m_pDoc;
    const DWORD words = window.GetNWort();
    DWORD lastRead = 0;
    const bool readBefore = doc.m_mapTextsRead.Lookup(chapter.m_IDText.ConvertIDToString(), lastRead) != FALSE;
    DWORD startWord = 0;
    if (rd::OfferResume(readBefore, lastRead, words) &&
        MessageBox(CStringEx(kResume), chapter.m_Titel, MB_YESNO | MB_ICONQUESTION) == IDYES)
        startWord = lastRead;
    if (doc.m_bShowAuthorNote)
        window.SetAutorenhinweis(book.m_Beschreibung);
    window.m_strTextTitle = rd::ReadingTitle(book.m_Titel, chapter.m_Titel);
    window.SetFontParams(&m_lfReadingFont);
    window.DoModal(startWord);

    CWinAppEx* app = AfxGetAppEx();
    CLeftView* left = GetLeftView();
    if (app && left)
        app->SetUserActivity("<ANSICHT>" + left->GetItemText() + "</ANSICHT>");
}

void CTreeBookCtrl::TakeRunOutcome(CStatistik* stat, CTextProp& prop, DWORD words)
{
    if (!stat)
        return;
    // The learner may have changed these on the reading window's tool bar.
    const tagTextPropStruct& used = stat->GetTextProperties();
    prop.bKontrast = used.bKontrast;
    prop.bDelayedBeep = used.bDelayedBeep;
    prop.nPhonemTimeoutFactor = used.nPhonemTimeoutFactor;
    prop.bEnableTimer = used.bEnableTimer;
    if (rd::ReadToEnd(stat->GetGelesenesWort(), words))
        ++m_pDoc->m_nPoints;
}

void CTreeBookCtrl::AskQuestions(CBook& book, int index)
{
    CTextFragenMap* questions = book.GetFrage(static_cast<INT_PTR>(index));
    if (!questions)
        return;
    CWinAppEx* app = AfxGetAppEx();
    const int total = static_cast<int>(questions->GetCount());
    int right = 0, wrong = 0;
    for (POSITION pos = questions->GetStartPosition(); pos;) {
        CString id;
        CTextFrage question;
        questions->GetNextAssoc(pos, id, question);
        CFragenDialog dialog(&question, this, right + wrong + 1, total);
        dialog.m_strFontFace = m_lfReadingFont.lfFaceName;
        dialog.m_bSwissMode = app && app->GetLanguageKontent() == kSwissLanguage ? 1 : 0;
        if (dialog.DoModal() != IDOK)
            break;
        if (dialog.m_bKorrekt) {
            ++right;
            ++m_pDoc->m_nPoints;
        } else {
            ++wrong;
        }
    }
    CLesenBelohnung reward(this, right, wrong, total);
    reward.DoModal();
}

void CTreeBookCtrl::OfferRewardPicture()
{
    CPellixDoc& doc = *m_pDoc;
    m_strPrintPicture.Empty();
    const rd::RewardOutcome reward = rd::SettleReward(doc.m_nPoints);
    if (!reward.bPicture)
        return;
    CString story;
    doc.GetCurrentStory(story, FALSE);
    // The picture and the points it costs are settled in one step, before it shows: whatever
    // ends the program while it is up stores both or neither.
    const CString picture = doc.GetNextRewardPicture();
    doc.m_nPoints = reward.nPoints;
    doc.SetModifiedFlag();
    CShowPictureDialog dialog(this, picture);
    dialog.m_strTitle = story;
    if (dialog.DoModal() == IDOK)
        m_strPrintPicture = dialog.m_strPicture;
}

void CTreeBookCtrl::StoreProgress(CStatistik* stat, const CString& textKey)
{
    CPellixDoc& doc = *m_pDoc;
    // The profile's practice marks name its own settings nodes: a homework task marks itself by
    // the results its homework keeps, and leaves the profile's marks as they are.
    const bool profileNode = m_nMode == 0;
    CLeftView* left = GetLeftView();
    const CString nodeName = left ? left->GetItemName(left->GetCurrentItem()) : CString();
    if (profileNode)
        doc.m_strLastNode = nodeName;
    if (!stat || stat->GetTextAnteilGelesen() == 0)
        return;
    doc.m_guidLastBook = stat->GetBookID();
    doc.m_guidLastText = stat->GetTextID();
    doc.m_mapBooksRead.SetAt(stat->GetBookID().ConvertIDToString(), 0);
    doc.m_mapTextsRead.SetAt(textKey, stat->GetGelesenesWort());
    if (profileNode)
        doc.m_mapUsedNodes.SetAt(nodeName, 0);
    doc.SetModifiedFlag();
}

void CTreeBookCtrl::StoreHomeworkResults(CLesenReadOnly2& window, const CTextProp& prop)
{
    if (m_guidPatient == CGUID() || m_nMode != 2 || !m_pTaskFrame)
        return;
    hw::SetCurrentReadingSettings(*m_pTaskFrame, prop);
    hw::GetResults(*m_pTaskFrame);
    for (POSITION pos = window.GetStatistikStartPosition(); pos;)
        if (CStatistik* each = window.GetNextStatistik(pos))
            hw::AddReadingResult(*m_pTaskFrame, *each);
}

void CTreeBookCtrl::EndRunWithoutWindows()
{
    if (m_endRunWithoutWindows)
        m_endRunWithoutWindows();
}

BOOL CLesenView::EndRunWithoutWindows()
{
    return m_endRunWithoutWindows ? m_endRunWithoutWindows() : TRUE;
}

void CLesenView::StartPractice()
{
    CPellixDoc* doc = GetDocument();
    CLeftView* left = GetLeftView();
    // One reading at a time: the CD search lets messages through while it waits.
    if (!doc || !m_pTextProp || doc->m_bExerciseRunning)
        return;
    // The homework on disk must still be the one this pane's document was read from: a newer one
    // copied over it would otherwise be overwritten with the old tree and this run's results.
    if (m_nMode != 0
        && !(left && m_pHomeworkDoc && left->GetHomeworkCache().IsCurrent(left->GetHomeworkPath(), *m_pHomeworkDoc))) {
        if (!left)
            return;
        const CString path = left->GetHomeworkPath();
        if (!path.IsEmpty() && pellix::panes::FileExists(path)) {
            // Another homework came in its place (the teacher's next one): the learner hears so
            // and the tree shows the new one, posted, as this pane goes with the old one.
            MessageBox(pellix::Translated(pellix::ui::Text("Diese Hausaufgabe wurde inzwischen durch eine neue ersetzt. "
                                                           "Die neue Hausaufgabe wird jetzt angezeigt.")),
                       CStringEx(kHintCaption), MB_OK | MB_ICONINFORMATION);
            left->OpenHomework(path);
        } else {
            left->PostMessage(WM_TREECOMMAND, kHomeworkRecheck, 0);
        }
        return;
    }
    doc->m_bExerciseRunning = 1;
    StoreControls();
    const BOOL locked = m_ctrlBookTree.LockWindowUpdate();
    {
        // The picture's print dialog and the save's message run modal loops too: a network end
        // request waits until the results are stored, so the pane stays under the run.
        pellix::core::ModalDialogGuard noNetworkEnd;
        // The homework's results go to its file once, whichever end comes first.
        std::optional<hw::SaveResult> homeworkSaved;
        const auto saveHomework = [&] {
            if (!homeworkSaved)
                homeworkSaved = left->GetHomeworkCache().Save(left->GetHomeworkPath(), *m_pHomeworkDoc);
            return *homeworkSaved;
        };
        // A lost display ends the program inside the run, the picture's print dialog included:
        // the run and a homework's results are stored there, without windows.
        const ClearOnExit endRelease{m_endRunWithoutWindows};
        m_endRunWithoutWindows = [&]() -> BOOL {
            m_ctrlBookTree.EndRunWithoutWindows();
            if (m_nMode != 2 || !left)
                return TRUE;
            return m_pHomeworkDoc && saveHomework() == hw::SaveResult::Saved ? TRUE : FALSE;
        };
        const BOOL read = m_ctrlBookTree.StartReading(m_pTextProp);
        if (!m_ctrlBookTree.m_strPrintPicture.IsEmpty())
            SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
        if (m_nMode == 2 && left) {
            const CString path = left->GetHomeworkPath();
            pellix::tree::CHomeworkCache& cache = left->GetHomeworkCache();
            // The file may have gone (the stick pulled) or changed while the learner read.
            bool lost = false;
            if (read && m_pHomeworkDoc) {
                const hw::SaveResult saved = saveHomework();
                lost = saved == hw::SaveResult::Gone || saved == hw::SaveResult::Changed;
                // At the session's end the program's exit status says so.
                if (saved != hw::SaveResult::Saved && pellix::ui::SessionEnding())
                    CPellixDoc::NoteNotStored(path, CString());
            } else {
                lost = !m_pHomeworkDoc || !cache.IsCurrent(path, *m_pHomeworkDoc);
            }
            if (lost && read && m_ctrlBookTree.m_guidPatient != CGUID())
                MessageBox(hw::ResultsNotSavedText(), CStringEx(kErrorCaption), MB_OK | MB_ICONWARNING);
            if (lost)
                left->PostMessage(WM_TREECOMMAND, kHomeworkRecheck, 0);
        }
    }
    if (locked)
        m_ctrlBookTree.UnlockWindowUpdate();
    doc->UpdateViews(nullptr, 2);
    doc->m_bExerciseRunning = 0;
}
