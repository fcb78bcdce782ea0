#pragma once
// The word-list exercise pane: the learner picks a list in the list tree, adjusts the settings of
// the exercise node, reads the type's instructions on the second tab and starts the run. The run
// itself is the word-list library's exercise window; afterwards the view stores what the run
// changed in the learner profile or, for a homework task, in the homework file.
//
// Modes (set from the tree's switch before the first update): 0 an exercise node of the profile,
// 2 a task of a homework, 1 a homework of the older folder form (settings in a file beside it).
// A start always goes through two posted codes (5000, then 5001) so the click handler has
// returned before the modal run begins.
//
// Ownership: the settings of mode 0 live in the profile (not owned); the homework settings and
// the exercise window (only during a run, or briefly during an update) are owned; the homework
// document comes from the navigation tree's cache, and the view (and its list tree) hold the one
// their frames point into, so a cache that drops it because the file went frees nothing in use.
#include "core/classes/controls/FormViewEx.h"
#include "core/classes/controls/RichEditCtrlGS.h"
#include "core/classes/imaging/ImageListEx.h"
#include "core/classes/values/FileName.h"
#include "outside/diagnose/AufgabenDialog.h"
#include "outside/diagnose/Einstellungen.h"
#include "pellix/controls/ButtonEx.h"
#include "pellix/controls/EnTabCtrlEx.h"
#include "pellix/controls/StaticEx.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/panes/AbstractRightView.h"
#include "platform/base/Time.h"

#include <functional>
#include <memory>

class CBoxtreeDoc;
class CBoxtreeFrame;
class CDiagnoseFenster;
class CPellixDoc;
class CTreeWortListCtrl;

class CDiagnoseView : public CFormViewEx, public CAbstractRightView, public CAbstractAufgabenDialog {
    DECLARE_DYNCREATE(CDiagnoseView)
public:
    enum { IDD = 129 };
    // Controls of template 129.
    enum : int {
        IDC_TAB = 1300,
        IDC_TITLE = 1084,
        IDC_INSTRUCTION = 1075,
        IDC_TREE = 1017,
        IDC_TREE_FRAME = 1026,
        IDC_START = 21156,
        IDC_DETAILS = 21219,
        IDC_COLOURS = 21241,
        IDC_MODE = 21226,
        IDC_MODE_LABEL = 1058,
        IDC_DISTRACTOR = 1036,
        IDC_DISTRACTOR_LABEL = 1037,
        IDC_SPEAK = 21364,
        IDC_SPEAK_LABEL = 21363,
        IDC_WORD_MS = 21116,
        IDC_WORD_MS_LABEL = 21011,
        IDC_PAUSE_MS = 21118,
        IDC_PAUSE_MS_LABEL = 21013,
        IDC_FONT_PX = 21300,
        IDC_FONT_PX_LABEL = 21190,
        IDC_JUMP_PX = 1235,
        IDC_JUMP_PX_LABEL = 1236,
    };
    // WM_TREECOMMAND codes the view posts to itself to start a run.
    static constexpr WPARAM kCodeStart = 5000, kCodeRun = 5001;
    static constexpr DWORD kHelpId = 0x40081;

    ~CDiagnoseView() override;

    // CAbstractRightView
    CWnd* GetView() override { return this; }
    // CAbstractAufgabenDialog: the running exercise window (or the temporary one of an update).
    CDiagnoseFenster* GetExerciseWindow() override { return m_pExerciseWindow.get(); }
    // The program ends inside RunExercise (its display is gone): the run ends as Escape ends it,
    // and its results go to the profile or the homework by the steps its own end takes.
    BOOL EndRunWithoutWindows() override;

    // Builds and configures the exercise window and shows the type's task dialog; null when the
    // dialog data are invalid or the task dialog was cancelled. The view keeps the window.
    CDiagnoseFenster* PrepareExerciseWindow(const CFileName& listPath, CString& a, CString& b);
    // The whole start, run and store sequence.
    void RunExercise();
    BOOL DeleteWordList(HTREEITEM hItem);
    BOOL DeleteSelectedWordList();
    // The instruction page of the current exercise type in the interface language's folder.
    CFileName GetInstructionFile();
    // The card-box file of those settings, or empty.
    CString GetCardBoxPath(const CEinstellungenDialog& settings);
    BOOL IsControlUsed(int nId);
    int GetCreatorBuild() const;
    // The profile settings of the selected navigation node; null when its item data is no valid
    // position of the profile's settings list.
    CEinstellungenDialog* GetNodeSettings();

    CTreeWortListCtrl& GetListTree() { return *m_pListTree; }
    CEinstellungenDialog* GetCurrentSettings() const { return m_pCurrentSettings; }

    int m_nViewMode = 0;
    int m_nPreviousMode = -1;
    int m_bListsBuilt = 0;
    CEinstellungenDialog* m_pCurrentSettings = nullptr;
    CEinstellungenDialog m_HomeworkSettings;
    std::shared_ptr<CBoxtreeDoc> m_pHomeworkDoc;
    CBoxtreeFrame* m_pTaskFrame = nullptr; // in m_pHomeworkDoc
    pellix::homework::FileStamp m_HomeworkStamp; // mode 1: the homework file as the last update saw it
    CString m_strCreatorVersion;
    int m_bLockContent = 0;
    int m_bLockSettings = 0;
    // The task's settings are in a form this program cannot read (the other edition's): the pane
    // shows the defaults, locked, and the task does not start.
    int m_bForeignTask = 0;
    HTREEITEM m_hLastList = nullptr;
    int m_nWordMs = 200;
    int m_nPauseMs = 200;
    int m_nFontPx = 60;
    int m_nJumpPx = 0;
    CFileName m_fileInstruction;

protected:
    CDiagnoseView();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // Runs the prepared exercise window modally; its result is not looked at.
    virtual INT_PTR RunExerciseWindow(CDiagnoseFenster& window);

    afx_msg void OnStart();
    afx_msg void OnTreeDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnTreeCommand(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDetails();
    afx_msg void OnColours();
    afx_msg void OnDelete();
    afx_msg void OnModeChange();
    afx_msg void OnTabChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    void SetUpPresentation();
    void ShowControlsForTab();
    void UpdateDistractorEnabling();
    void FollowViewSize();
    void EndLockedDrawing();
    BOOL FindSettings(LPARAM lHint);
    // Says that a task of a form this program cannot read does not run here; false for any other.
    bool RefuseForeignTask();
    void BuildLists();
    CPellixDoc* GetProfile() const;

    CEnTabCtrlEx m_wndTab;
    CStaticEx m_wndTitle;
    CRichEditCtrlGS m_wndInstruction;
    std::unique_ptr<CTreeWortListCtrl> m_pListTree;
    CButtonEx m_wndTreeFrame;
    CButton m_wndStart;
    CComboBox m_wndMode;
    CComboBox m_wndDistractor;
    CComboBox m_wndSpeak;

    std::unique_ptr<CDiagnoseFenster> m_pExerciseWindow;
    std::function<BOOL()> m_endRunWithoutWindows; // set while RunExercise runs and stores a run
    CImageListEx m_Images;
    CImageList m_TabImages;
    CImageList m_TabImagesSelected;
    CFont m_font14;
    CFont m_font25;
    CBrush m_brushWhite;
    bool m_bPresentationReady = false;
    // The drawing lock of the current update: 1 window updates locked, 2 the loading picture.
    int m_nDrawLock = 0;
};
