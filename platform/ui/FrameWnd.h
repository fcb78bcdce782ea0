#pragma once
// Frames and views, and command routing between them.
//
// Commands (menus, toolbar buttons, WM_COMMAND without a control) go frame -> active view ->
// the view's document -> the frame itself -> the application: each target's OnCmdMsg looks in
// its own message map and passes the command on when nobody there handles it. A view shows
// one document (platform/base/Document.h); UpdateAllViews reaches the views' OnUpdate.
#include "platform/base/Document.h"
#include "platform/ui/FileCommandIds.h"
#include "platform/ui/Wnd.h"

#include <memory>

class CFrameWnd;
class CControlBar;
class CMenu;
class CCmdUI;
namespace pellix::ui {
class ContextHelpMode;
}
class CView;
class CDocTemplate;
class CDC;
class QPrinter;
struct CPrintInfo;

struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnDraw(CDC* pDC);
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;

    // --- Printing (see Print.h)
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    // Asks for the printer unless pInfo->m_bDirect; FALSE when cancelled.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // Prints the document through the protocol above (57607 / 57608).
    afx_msg void OnFilePrint();
    // Prints onto a given printer without a dialog (tests print to PDF); returns pages printed.
    int PrintTo(QPrinter* printer, CPrintInfo* pInfo);

    // --- Documents, frames and print routing (DocTemplate.h)
    // 57609, for views that list it: the print protocol into a preview dialog (PrintPreview.h).
    afx_msg void OnFilePrintPreview();
    // A view going away stops being its frame's active view.
    afx_msg void OnDestroy();

protected:
    CDocument* m_pDocument = nullptr;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    friend class CSingleDocTemplate; // hands the views to the next document
};

class CFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // A top-level frame window; the view of pContext (if any) fills its client area.
    using CWnd::Create; // the general forms stay callable beside this one
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = CRect(0, 0, 800, 600), CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    CDocument* GetActiveDocument() const;
    // A view of the context's class, as a child with the given id.
    CWnd* CreateView(CCreateContext* pContext, UINT nID = 0xE900 /* AFX_IDW_PANE_FIRST */);
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // Without an active view the first pane's view becomes it; then every view inside the frame
    // gets OnInitialUpdate once, the title follows pDoc, and the frame shows when bMakeVisible.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void PostNcDestroy() override;

    // --- Command updates, bars, status text and context help (FrameCommandUi.cpp)
    // Items of a popup nobody updates or handles are greyed as it opens.
    BOOL m_bAutoMenuEnable = TRUE;
    // The menu the frame shows when nothing else replaces it: LoadFrame's, or the program's own.
    HMENU m_hMenuDefault = nullptr;
    // Translated before key messages reach the window with the focus; LoadAccelTable's.
    HACCEL m_hAccelTable = nullptr;
    // The frame's resource id, for its help id (ContextHelp.h).
    UINT m_nIDHelp = 0;
    BOOL LoadAccelTable(LPCSTR lpszResourceName);
    // Shows the menu's items as they are now (after EnableMenuItem, DeleteMenu ...).
    void DrawMenuBar();
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    // Pane 0 of the status bar (AFX_IDW_STATUS_BAR).
    void SetMessageText(LPCSTR lpszText);
    void SetMessageText(UINT nID);
    CWnd* GetMessageBar();
    BOOL InContextHelpMode() const;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Shift+F1 mode (ID_CONTEXT_HELP); the program maps the command to it.
    afx_msg void OnContextHelp();
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    // F1 that nobody below answered: the help command (ID_HELP) of this frame.
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    // wParam a string id (0: lParam is the text).
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateKeyIndicator(CCmdUI* pCmdUI);

    // The frame's title follows its document.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);

    // --- Documents (DocTemplate.h)
    // Creates the frame for a template: the window title is the first field of string nIDResource,
    // the menu is menu nIDResource (kept by the frame) when the resources have them.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW, CWnd* pParentWnd = nullptr,
                           CCreateContext* pContext = nullptr);

protected:
    CView* m_pViewActive = nullptr;
    CCreateContext* m_pCreatingContext = nullptr;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<pellix::ui::ContextHelpMode> m_pHelpMode;

    friend class CView;

private:
    std::unique_ptr<CMenu> m_pLoadedMenu; // LoadFrame's menu
};
