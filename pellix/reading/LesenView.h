#pragma once
// The reading exercise pane: the node's title, the tabs "Jetzt üben" (reading settings and the
// book tree) and "Aufgabenstellung" (the instruction page), a one-line preview of cursor and
// colours, and the start button. It fills its controls from the learner's settings of the node
// (mode 0) or from a homework task's settings (mode 2), writes every change back, and runs a
// reading of the chapter picked in the book tree (StartPractice, the run in ReadingRun.cpp).
//
// m_pTextProp is borrowed: in mode 0 it points into the profile's reading settings, in modes 1
// and 2 at the preview's own CTextProp; every update sets it again. The homework document
// belongs to the navigation tree's cache; the pane holds the one it shows (its task frame points
// into it) until the next update, even when the cache drops it because the file went.
// Printing (the reward picture a run left) lives in LesenViewPrint.cpp.
#include "core/classes/controls/FormViewEx.h"
#include "core/classes/controls/RichEditCtrlGS.h"
#include "pagewell/AbstractReadOnlyPreview.h"
#include "pellix/controls/EnTabCtrlEx.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/panes/AbstractRightView.h"
#include "pellix/reading/ReadingSettings.h"
#include "pellix/reading/TreeBookCtrl.h"
#include "platform/base/Time.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ToolTipCtrl.h"

#include <functional>
#include <memory>

class CBoxtreeDoc;
class CBoxtreeFrame;
class CPellixDoc;

class CLesenView : public CFormViewEx, public CAbstractReadOnlyPreview, public CAbstractRightView {
    DECLARE_DYNCREATE(CLesenView)
public:
    enum { IDD = 130 };
    // Controls of the template.
    static constexpr UINT kTitle = 1084, kTab = 1300, kInstruction = 21013, kBookTree = 21133,
                          kSegmentation = 21134, kSpeed = 21145, kTextContrast = 21150, kCursorContrast = 21152,
                          kDelay = 21361, kPunctuation = 21363, kFocusFrame = 21365, kKeyboard = 21220,
                          kColours = 1002, kPreview = 21246, kChooseTexts = 21149, kStart = 21137;
    static constexpr UINT kSegmentationLabel = 21143, kSpeedLabel = 21146, kTextContrastLabel = 21151,
                          kCursorContrastLabel = 21153, kDelayLabel = 21362, kPunctuationLabel = 21364,
                          kFocusFrameLabel = 21366, kTopRight = 21144;
    static constexpr UINT kTabImages = 354, kTabImagesSelected = 355;
    static constexpr DWORD kHelpId = 262274;

    ~CLesenView() override;

    CWnd* GetView() override { return this; }
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;

    // Copies the controls into m_pTextProp; TRUE when timer or keyboard is on afterwards.
    BOOL StoreControls();
    // The reading run of the chapter picked in the book tree, with the homework checks before
    // and the printing, saving and refresh after it.
    void StartPractice();
    // The program ends inside StartPractice (its display is gone): the run ends as an early end
    // does and its results, a homework's too, are stored without windows.
    BOOL EndRunWithoutWindows() override;

    // Speed and delay coupling (see ReadingSettings.h).
    void LimitSpeedToDelay();
    void LimitDelayToSpeed();
    // The matching entries for the current settings (-1 when m_pTextProp is null).
    int GetSpeedIndex();
    int GetCursorContrastIndex();
    int GetTextContrastIndex();
    int GetSegmentationIndex();
    // The profile's settings named like the current node (null when there are none).
    CTextProp* FindCurrentSettings();
    // The instruction page of the current settings' reading type.
    CFileName GetInstructionFile();
    // Punctuation choice off and disabled below segmentation 50, else enabled.
    void UpdatePunctuationOption();
    void ShowTab();

    // For the book tree and tests.
    CTreeBookCtrl& GetBookTree() { return m_ctrlBookTree; }
    CTextProp* GetTextProp() const { return m_pTextProp; }
    int GetMode() const { return m_nMode; }
    CPellixDoc* GetDocument() const;

    CTextProp* m_pTextProp = nullptr;

protected:
    CLesenView();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

    afx_msg void OnStart();
    afx_msg void OnKeyboard();
    afx_msg void OnColours();
    afx_msg void OnContrastChanged();
    afx_msg void OnSpeedChanged();
    afx_msg void OnSegmentationChanged();
    afx_msg void OnDelayChanged();
    afx_msg void OnTabChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

    // Controls bound by DoDataExchange.
    CStatic m_ctrlTitle;
    CEnTabCtrlEx m_ctrlTab;
    CRichEditCtrlGS m_ctrlInstruction;
    CTreeBookCtrl m_ctrlBookTree;
    CComboBox m_ctrlSegmentation;
    CComboBox m_ctrlSpeed;
    CComboBox m_ctrlTextContrast;
    CComboBox m_ctrlCursorContrast;
    CComboBox m_ctrlDelay;
    CComboBox m_ctrlPunctuation;
    CComboBox m_ctrlFocusFrame;
    CButton m_ctrlKeyboard;
    CButton m_ctrlColours;
    CButton m_ctrlPreview;
    CButton m_ctrlStart;

    // Dialog data.
    int m_nSegmentationIndex = -1;
    int m_nSpeedIndex = -1;
    int m_nTextContrastIndex = -1;
    BOOL m_bKeyboard = FALSE;
    int m_nCursorContrastIndex = -1;

    // 0 normal, 1 homework folder, 2 homework task.
    int m_nMode = 0;
    std::shared_ptr<CBoxtreeDoc> m_pHomeworkDoc;
    CBoxtreeFrame* m_pTaskFrame = nullptr; // in m_pHomeworkDoc
    int m_bLockContent = 0;
    int m_bLockSettings = 0;

    CBrush m_brushWhite;
    CFont m_fontStart;
    CFont m_fontTitle;
    CImageList m_ilTabs;
    CImageList m_ilTabsSelected;
    // Borrowed from the book tree the first time the view is filled.
    CToolTipCtrl* m_pToolTip = nullptr;

private:
    // The stored name of the tree's current node, else its text.
    CString CurrentNodeName();
    void ControlsToModel();
    void ModelToControls();
    void ClearControls();
    void Relayout();
    void EnableSettings(BOOL bEnable);
    void FillSegmentations();
    void FillInstruction();
    void ReinitPreview();

    pellix::reading::CReadingSettings m_settings;
    std::function<BOOL()> m_endRunWithoutWindows; // set while StartPractice runs a reading
};
