#pragma once
// The print station: prints a chapter of a book as a worksheet in the learner's reading font,
// the words painted by the reading window's word painter (coloured segments, reading arcs), with
// a header and a footer on every page. The options, a preview of a sample phrase and the book
// tree to choose the chapter are on the form. Printing runs the platform's print protocol
// (OnPreparePrinting ... OnEndPrinting); the preview command and the form's own button ask for it
// through WM_PRINTREQUEST.
#include "core/classes/controls/ButtonColour.h"
#include "pellix/panes/AbstractRightView.h"
#include "pellix/print/AbstractPrint.h"
#include "pagewell/WortPrint.h"
#include "platform/ui/ui.h"

#include <memory>

class CPellixDoc;
class CTreeBookCtrl;

class CDruckstationView : public CFormView, public CAbstractPrint, public CAbstractRightView {
    DECLARE_DYNCREATE(CDruckstationView)
public:
    enum { IDD = 31325 };
    static constexpr int kFormUnitsWide = 510; // the form's width in dialog units
    static constexpr UINT kLineSpacing = 32702, kSegmentation = 21134, kBookTree = 21133;
    static constexpr UINT kColour2 = 21438, kColour1 = 21437;
    static constexpr UINT kRecommendBlackWhite = 32849, kRecommendColour = 32850;
    static constexpr UINT kArcs = 32851, kExtraSpace = 32852, kColouredArcs = 32853, kColouredSegments = 32854;
    static constexpr UINT kFocusFrame = 1093, kPrintButton = 21331, kPreview = 21355, kTitle = 21441;
    static constexpr UINT kOptionsLabel = 5069, kSpacingLabel = 21455;

    ~CDruckstationView() override;

    CWnd* GetView() override { return this; }
    CPellixDoc* GetPellixDoc() const;
    CTreeBookCtrl& GetBookTree() { return *m_pTree; }

    // The flags for the word painter from the profile's options.
    void ComposePrintFlags();
    void UpdateOptionStates();
    void FillSegmentationCombo();
    // The selected chapter's words for printing; FALSE (and nothing to print) without a chapter
    // or without its segmentation.
    BOOL LoadChapterForPrint();
    // Page count of the words in rect; the chapter is laid out once per body rectangle, the
    // sample every time.
    int LayoutWords(CRect rect, CDC* pDC);
    void DrawPageHeader(CDC* pDC, CPrintInfo* pInfo);
    // The current page's words (all of them without print info) in rect.
    void DrawWords(CRect rect, CDC* pDC, CPrintInfo* pInfo);
    // Offered, nobody calls them: the sample's point size for the preview, the arc pen, flags
    // and redraw.
    int FitSampleFontSize(CDC* pDC, const CRect& rect);
    CPen* CreateArcPen(CDC* pDC);
    void RefreshFlags();

    // What a test looks at.
    DWORD GetDrawFlags() const { return m_nDrawFlags; }
    DWORD GetLayoutFlags() const { return m_nLayoutFlags; }
    int GetPrintWordCount() const { return m_nPrintWords; }
    CWortPrint* GetPrintWords() const { return m_pPrintWords.get(); }
    int GetSampleWordCount() const { return m_nSampleWords; }
    double GetLineSpacing() const { return m_dLineSpacing; }
    int GetPrintPoints() const { return m_nPrintPoints; }
    int GetPageCount() const { return m_nPages; }
    int GetFooterTop() const { return m_nFooterTop; }
    const CString& GetChapterTitle() const { return m_strChapterTitle; }
    const CString& GetBookTitle() const { return m_strBookTitle; }
    const CString& GetBookDescription() const { return m_strBookDescription; }
    const CString& GetQuestionSheet() const { return m_strQuestionSheet; }

protected:
    CDruckstationView();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    afx_msg void OnColour1();
    afx_msg void OnColour2();
    afx_msg void OnRecommendBlackWhite();
    afx_msg void OnRecommendColour();
    afx_msg void OnOptionChanged();
    afx_msg void OnLineSpacingKillFocus();
    afx_msg void OnPrintButton();
    afx_msg void OnSegmentationChanged();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnPrintRequest(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The options and the preview end inside a pane narrower than the form.
    void FitRightColumn(int cx);
    void ChooseColour(CButtonColour& button, int& colour);
    void SetRecommendedColours(int colour1, int colour2);
    void SelectLineSpacing();
    void DrawSample(CDC* pDC, const CRect& rect);

    CComboBox m_comboLineSpacing;
    CComboBox m_comboSegmentation;
    std::unique_ptr<CTreeBookCtrl> m_pTree;
    CButtonColour m_buttonColour2;
    CButtonColour m_buttonColour1;
    CBrush m_brushWhite;
    CString m_strChapterTitle;
    CString m_strBookDescription;
    CString m_strBookTitle;
    // Composed with the chapter; not printed.
    CString m_strQuestionSheet;
    int m_nSampleWords = 0;
    std::unique_ptr<CWortPrint[]> m_pSampleWords;
    std::unique_ptr<CWortPrint[]> m_pPrintWords;
    int m_nPrintWords = 0;
    std::unique_ptr<CFont> m_pHeaderFont;
    int m_nFooterTop = 0;
    DWORD m_nDrawFlags = 0;
    DWORD m_nLayoutFlags = 0;
    int m_nPages = 0;
    int m_bPrinting = 0;
    double m_dLineSpacing = 1.0;
    int m_nPrintPoints = 20;
    CFont m_fontTitle;
    // The preview draws the sample in place of the chapter's words; these point at what is drawn.
    CWortPrint* m_pWords = nullptr;
    int m_nWords = 0;
    // The body the chapter's words were laid out on.
    CRect m_rectLaidOut;
    // Measures and paints the words; sizes are kept while the font stays.
    CCachingWortPrintDevice m_device;
};
