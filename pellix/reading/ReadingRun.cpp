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

#include <memory>

namespace {

namespace hw = pellix::homework;
namespace rd = pellix::reading;

constexpr UINT kErrorCaption = 27020, kHintCaption = 27144;
constexpr UINT kNoChapter = 61226, kBookChosen = 61227, kInsertCd = 61228, kNoSegmentation = 61229,
               kResume = 61234, kNoHomeworkText = 61288, kTextNotLoaded = 61298;
constexpr UINT kTimeMarksOnly = 0x200;
constexpr int kSwissLanguage = 23;
constexpr WPARAM kHomeworkRecheck = 0;

// Said when a reading's results cannot go into the homework file, in the interface language.
CString ResultsNotSavedText()
{
    using namespace pellix::literals;
    CString text = "Die Ergebnisse dieser Übung konnten nicht in der Hausaufgabe gespeichert werden: die Hausaufgabe ist nicht mehr da oder wurde inzwischen geändert."_cp1252;
    if (CWinAppEx* app = AfxGetAppEx())
        app->Translate(text);
    return text;
}

// The file name after the last separator.
CString FileNamePart(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return path.Mid(slash + 1);
}

} // namespace

BOOL CTreeBookCtrl::StartReading(CTextProp* pProp)
{
    if (!pProp || !m_pDoc)
        return FALSE;
    CPellixDoc& doc = *m_pDoc;
    CWinAppEx* app = AfxGetAppEx();
    CWaitCursor wait;
    // A network end request waits while the reading and its dialogs are up, and is answered
    // again afterwards.
    pellix::core::ModalDialogGuard noNetworkEnd;

    pProp->nHintergrundfarbe[1] = GetZwischenFarbe(pProp->nHintergrundfarbeLesefenster, pProp->nHintergrundfarbe[0], 0.4);
    pProp->nJumpMode = 1;
    pProp->nFontPoints = doc.m_nFontSize;

    CString problem;
    if (!CheckTextProp(pProp, problem)) {
        MessageBox(problem, CStringEx(kErrorCaption));
        return FALSE;
    }

    if (m_nMode == 0)
        pProp->m_HausaufgabeID = CGUID();
    else if (m_nMode == 2 && m_pHomeworkRoot)
        hw::StampLastEdit(*m_pHomeworkRoot, CTime::GetCurrentTime());

    HTREEITEM hChapter = GetSelectedItem();
    const int kind = GetItemIconId(hChapter);
    if (!rd::IsReadableChapter(kind)) {
        MessageBox(CStringEx(rd::IsBookKind(kind) ? kBookChosen : kNoChapter), CStringEx(kErrorCaption),
                   MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    // The pane's refresh after the run selects the chapter just read, not the one it picked
    // when it filled the tree.
    m_hSelectItem = hChapter;
    const int index = static_cast<int>(GetItemData(hChapter));
    HTREEITEM hBook = GetParentItem(hChapter);
    const bool homeworkBook = m_nMode == 2 && IsHomeworkBook(hBook);

    CBook book;
    try {
        if (!LoadBook(hBook, book, TRUE, TRUE) || index < 0 || index >= book.m_nText || !book.m_pTexte)
            return FALSE;
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    const CTextContents& chapter = book.m_pTexte[static_cast<size_t>(index)];
    const CString bookFile = FileNamePart(GetBookPath(hBook));

    if (app)
        SetCurrentDirectory(app->GetBaseDir().GetString());

    const int key = rd::SegmentationKey(static_cast<int>(pProp->nSchwierigkeit));
    if (book.GetSegmentierung(index, key) < 0) {
        MessageBox(CStringEx(kNoSegmentation) + "\r\n" + GetOfferedSegmentations(hChapter), CStringEx(kHintCaption));
        return FALSE;
    }
    const CString subPath = book.GetSubPathToText(index, key);
    CFileName path = CFileName(GetTextFolder(hBook)) ^ subPath;
    if (!pellix::panes::FileExists(path) && m_nMode != 2) {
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
                path = found;
                break;
            }
            if (MessageBox(CStringEx(kInsertCd) + book.m_CdTitle, CStringEx(kErrorCaption),
                           MB_RETRYCANCEL | MB_ICONERROR) != IDRETRY)
                return FALSE;
        }
    }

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
    pProp->nRecogniserMode = kTimeMarksOnly;
    window.ConnectRecogniser(nullptr, kTimeMarksOnly);
    if (homeworkBook) {
        CGUID textId = chapter.m_IDText;
        if (!window.GetFromFrame(GetBookFrame(hBook), textId, pProp)) {
            MessageBox(CStringEx(kTextNotLoaded), CStringEx(kErrorCaption), MB_OK | MB_ICONERROR);
            return FALSE;
        }
    } else if (window.Load(path, pProp, CString()) < 0) {
        // The window has said why.
        return FALSE;
    }

    const DWORD words = window.GetNWort();
    const CString textKey = chapter.m_IDText.ConvertIDToString();
    DWORD lastRead = 0;
    const bool readBefore = doc.m_mapTextsRead.Lookup(textKey, lastRead) != FALSE;
    DWORD startWord = 0;
    if (rd::OfferResume(readBefore, lastRead, words) &&
        MessageBox(CStringEx(kResume), chapter.m_Titel, MB_YESNO | MB_ICONQUESTION) == IDYES)
        startWord = lastRead;
    if (doc.m_bShowAuthorNote)
        window.SetAutorenhinweis(book.m_Beschreibung);
    window.m_strTextTitle = rd::ReadingTitle(book.m_Titel, chapter.m_Titel);
    window.SetFontParams(&m_lfReadingFont);
    window.DoModal(startWord);

    CLeftView* left = GetLeftView();
    if (app && left)
        app->SetUserActivity("<ANSICHT>" + left->GetItemText() + "</ANSICHT>");

    CStatistik* stat = window.GetStatistikStop();
    if (stat) {
        // The learner may have changed these on the reading window's tool bar.
        const tagTextPropStruct& used = stat->GetTextProperties();
        pProp->bKontrast = used.bKontrast;
        pProp->bDelayedBeep = used.bDelayedBeep;
        pProp->nPhonemTimeoutFactor = used.nPhonemTimeoutFactor;
        pProp->bEnableTimer = used.bEnableTimer;
        if (rd::ReadToEnd(stat->GetGelesenesWort(), words))
            ++doc.m_nPoints;
    }

    if (CTextFragenMap* questions = book.GetFrage(static_cast<INT_PTR>(index))) {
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
                ++doc.m_nPoints;
            } else {
                ++wrong;
            }
        }
        CLesenBelohnung reward(this, right, wrong, total);
        reward.DoModal();
    }

    m_strPrintPicture.Empty();
    const rd::RewardOutcome reward = rd::SettleReward(doc.m_nPoints);
    if (reward.bPicture) {
        CString story;
        doc.GetCurrentStory(story, FALSE);
        CShowPictureDialog dialog(this, doc.GetNextRewardPicture());
        dialog.m_strTitle = story;
        if (dialog.DoModal() == IDOK)
            m_strPrintPicture = dialog.m_strPicture;
        doc.m_nPoints = reward.nPoints;
        doc.SetModifiedFlag();
    }

    // The profile's practice marks name its own settings nodes: a homework task marks itself by
    // the results its homework keeps, and leaves the profile's marks as they are.
    const bool profileNode = m_nMode == 0;
    const CString nodeName = left ? left->GetItemName(left->GetCurrentItem()) : CString();
    if (stat && stat->GetTextAnteilGelesen() != 0) {
        doc.m_guidLastBook = stat->GetBookID();
        doc.m_guidLastText = stat->GetTextID();
        doc.m_mapBooksRead.SetAt(stat->GetBookID().ConvertIDToString(), 0);
        doc.m_mapTextsRead.SetAt(textKey, stat->GetGelesenesWort());
        if (profileNode) {
            doc.m_strLastNode = nodeName;
            doc.m_mapUsedNodes.SetAt(nodeName, 0);
        }
        doc.SetModifiedFlag();
    }

    if (m_guidPatient != CGUID() && m_nMode == 2 && m_pTaskFrame) {
        hw::SetCurrentReadingSettings(*m_pTaskFrame, *pProp);
        hw::GetResults(*m_pTaskFrame);
        for (POSITION pos = window.GetStatistikStartPosition(); pos;)
            if (CStatistik* each = window.GetNextStatistik(pos))
                hw::AddReadingResult(*m_pTaskFrame, *each);
    }

    if (profileNode)
        doc.m_strLastNode = nodeName;
    MarkLastRead(TVI_ROOT);
    return TRUE;
}

void CLesenView::StartPractice()
{
    CPellixDoc* doc = GetDocument();
    CLeftView* left = GetLeftView();
    // One reading at a time: the CD search lets messages through while it waits.
    if (!doc || !m_pTextProp || doc->m_bExerciseRunning)
        return;
    // The homework on disk must still be the one this pane read: a newer one copied over it
    // would otherwise be overwritten with the old tree and this run's results.
    auto unchanged = [&] {
        hw::FileStamp now;
        return left && hw::GetFileStamp(left->GetHomeworkPath(), now) && now == m_HomeworkStamp;
    };
    if (m_nMode != 0 && !unchanged()) {
        if (left)
            left->PostMessage(WM_TREECOMMAND, kHomeworkRecheck, 0);
        return;
    }
    doc->m_bExerciseRunning = 1;
    StoreControls();
    const BOOL locked = m_ctrlBookTree.LockWindowUpdate();
    const BOOL read = m_ctrlBookTree.StartReading(m_pTextProp);
    if (!m_ctrlBookTree.m_strPrintPicture.IsEmpty())
        SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    if (m_nMode == 2 && left) {
        const CString path = left->GetHomeworkPath();
        // The file may have gone (the stick pulled) or changed while the learner read.
        bool lost = !unchanged();
        if (!lost && read && m_pHomeworkDoc)
            lost = hw::SaveHomework(*m_pHomeworkDoc, path) == hw::SaveResult::Gone;
        if (lost && read && m_ctrlBookTree.m_guidPatient != CGUID())
            MessageBox(ResultsNotSavedText(), CStringEx(kErrorCaption), MB_OK | MB_ICONWARNING);
        if (lost)
            left->PostMessage(WM_TREECOMMAND, kHomeworkRecheck, 0);
    }
    if (locked)
        m_ctrlBookTree.UnlockWindowUpdate();
    doc->UpdateViews(nullptr, 2);
    doc->m_bExerciseRunning = 0;
}
