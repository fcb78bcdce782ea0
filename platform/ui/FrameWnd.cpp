#include "platform/ui/FrameWnd.h"

#include "platform/ui/Accelerators.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/ContextHelp.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/DC.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Menu.h"
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndPrivate_p.h"

#include <QWidget>

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    // Command updates, status text and help (FrameCommandUi.cpp)
    ON_WM_INITMENUPOPUP()
    ON_WM_HELPINFO()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
END_MESSAGE_MAP()

namespace {

constexpr UINT kIdAppExit = 0xE141; // ID_APP_EXIT, "Beenden" in a program's file menu

// The document side calls into the views through these.
struct HookInstaller {
    HookInstaller()
    {
        pellix::DocumentViewHooks hooks;
        hooks.pfnUpdateView = [](CView* pView, CView* pSender, LPARAM lHint, CObject* pHint) {
            if (pView)
                pView->OnUpdate(pSender, lHint, pHint);
        };
        hooks.pfnTitleChanged = [](CDocument* pDoc) {
            POSITION pos = pDoc->GetFirstViewPosition();
            while (pos) {
                CView* v = pDoc->GetNextView(pos);
                if (CFrameWnd* f = v ? v->GetParentFrame() : nullptr)
                    f->OnUpdateFrameTitle(TRUE);
            }
        };
        hooks.pfnCloseViews = [](CDocument* pDoc) {
            if (pDoc->m_pDocTemplate) // a closed document is no longer one of its template's
                pDoc->m_pDocTemplate->RemoveDocument(pDoc);
            std::vector<CFrameWnd*> frames;
            POSITION pos = pDoc->GetFirstViewPosition();
            while (pos) {
                CView* v = pDoc->GetNextView(pos);
                if (CFrameWnd* f = v ? v->GetParentFrame() : nullptr)
                    if (std::find(frames.begin(), frames.end(), f) == frames.end())
                        frames.push_back(f);
            }
            for (CFrameWnd* f : frames)
                f->DestroyWindow();
        };
        pellix::SetDocumentViewHooks(hooks);
    }
};
HookInstaller g_hookInstaller;

} // namespace

// ---------------------------------------------------------------------------------------------
// CView

CView::CView()
{
    m_bAutoDeleteWnd = TRUE;
}

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const
{
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(p))
            return f;
    return nullptr;
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    auto* ctx = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    if (ctx && ctx->m_pCurrentDoc) {
        m_pDocument = ctx->m_pCurrentDoc;
        m_pDocument->AddView(this);
    }
    return 0;
}

void CView::PostNcDestroy()
{
    if (m_pDocument) {
        CDocument* doc = m_pDocument;
        m_pDocument = nullptr;
        doc->RemoveView(this);
    }
    CWnd::PostNcDestroy();
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CView::OnDraw(CDC*) {}

void CView::OnActivateView(BOOL, CView*, CView*) {}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---------------------------------------------------------------------------------------------
// CFrameWnd

CFrameWnd::CFrameWnd()
{
    m_bAutoDeleteWnd = TRUE;
}

CFrameWnd::~CFrameWnd()
{
    if (m_hAccelTable)
        DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       LPCSTR, DWORD dwExStyle, CCreateContext* pContext)
{
    m_pCreatingContext = pContext;
    const auto alive = Private()->Alive();
    BOOL ok = CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~WS_CHILD, rect, pParentWnd, 0, pContext);
    if (!alive.expired()) // a frame that failed in OnCreate has deleted itself
        m_pCreatingContext = nullptr;
    return ok;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    if (m_pLoadedMenu && !GetMenu()) {
        SetMenu(m_pLoadedMenu.get());
        // A frame made with its menu takes the menu out of the size it was made with, so a frame
        // as large as the screen keeps its status bar on the screen.
        if (lpcs && lpcs->cx > 0 && lpcs->cy > 0 && GetWidget() && GetWidget()->isWindow())
            pellix::ui::ResizeTopLevel(GetWidget(), lpcs->cx, lpcs->cy);
    }
    auto* ctx = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    if (!OnCreateClient(lpcs, ctx))
        return -1;
    // The status bar starts with the idle message once the program's OnCreate has made it.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (!pContext || !pContext->m_pNewViewClass || !pContext->m_pNewViewClass->IsDerivedFrom(RUNTIME_CLASS(CWnd)))
        return nullptr;
    auto* wnd = static_cast<CWnd*>(pContext->m_pNewViewClass->CreateObject());
    if (!wnd)
        return nullptr;
    CRect rc;
    GetClientRect(&rc);
    const auto alive = wnd->Private()->Alive();
    if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, this, nID, pContext)) {
        if (!alive.expired()) // a view that failed in OnCreate was destroyed and deleted itself
            delete wnd;
        return nullptr;
    }
    if (auto* v = dynamic_cast<CView*>(wnd); v && !m_pViewActive)
        SetActiveView(v, FALSE);
    return wnd;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pViewActive;
    if (old == pViewNew)
        return;
    m_pViewActive = pViewNew;
    if (bNotify) {
        if (old)
            old->OnActivateView(FALSE, pViewNew, old);
        if (pViewNew)
            pViewNew->OnActivateView(TRUE, pViewNew, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    CRect rc;
    GetClientRect(&rc);
    // Control bars stack along the top (ControlBar.h); one without a shown item takes no room.
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        auto* bar = dynamic_cast<CControlBar*>(c);
        if (!bar || !(bar->GetBarStyle() & CBRS_ALIGN_TOP) || !bar->IsVisible())
            continue;
        const int h = bar->CalcFixedLayout(TRUE, TRUE).cy;
        bar->MoveWindow(0, rc.top, rc.Width(), h);
        rc.top += h;
    }
    // The pane fills what the bars leave.
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        if (c->GetDlgCtrlID() == 0xE801 /* status bar */ && (c->GetStyle() & WS_VISIBLE)) {
            CRect r;
            c->GetWindowRect(&r);
            int h = r.Height();
            c->MoveWindow(0, rc.bottom - h, rc.Width(), h);
            rc.bottom -= h;
        }
    }
    if (CWnd* pane = GetDlgItem(0xE900))
        pane->MoveWindow(&rc);
}

void CFrameWnd::OnSize(UINT, int, int)
{
    RecalcLayout();
}

namespace {

// The views inside a window, depth first: a splitter's panes in row and column order (their
// ids), other children in creation order.
void CollectViews(CWnd* parent, std::vector<HWND>& out)
{
    std::vector<CWnd*> children;
    for (CWnd* c = parent->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        children.push_back(c);
    if (dynamic_cast<CSplitterWnd*>(parent))
        std::stable_sort(children.begin(), children.end(),
                         [](CWnd* a, CWnd* b) { return a->GetDlgCtrlID() < b->GetDlgCtrlID(); });
    for (CWnd* c : children) {
        if (dynamic_cast<CView*>(c))
            out.push_back(c->m_hWnd);
        CollectViews(c, out);
    }
}

} // namespace

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    std::vector<HWND> views;
    CollectViews(this, views);
    if (!m_pViewActive) {
        for (HWND h : views)
            if (auto* v = dynamic_cast<CView*>(CWnd::FromHandle(h)); v && v->GetDlgCtrlID() == static_cast<int>(AFX_IDW_PANE_FIRST)) {
                SetActiveView(v, FALSE);
                break;
            }
        if (!m_pViewActive && !views.empty())
            SetActiveView(dynamic_cast<CView*>(CWnd::FromHandle(views.front())), FALSE);
    }
    // A view's update may replace another view: each is looked up again before its turn.
    for (HWND h : views)
        if (auto* v = dynamic_cast<CView*>(CWnd::FromHandle(h)))
            v->OnInitialUpdate();
    if (pDoc)
        OnUpdateFrameTitle(TRUE);
    if (bMakeVisible) {
        CWinApp* app = AfxGetApp();
        ShowWindow(app && app->m_pMainWnd == this && app->m_nCmdShow != SW_SHOWNORMAL ? app->m_nCmdShow : SW_SHOW);
    }
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    CString strings, title;
    if (strings.LoadString(nIDResource)) {
        const int nl = strings.Find('\n');
        title = nl < 0 ? strings : strings.Left(nl);
    }
    // OnCreate puts the menu up, so that derived frames find it there in their OnCreate.
    m_pLoadedMenu = std::make_unique<CMenu>();
    if (!m_pLoadedMenu->LoadMenu(nIDResource))
        m_pLoadedMenu.reset();
    // The frame's own menu is the one it goes back to when a document's menu goes.
    m_hMenuDefault = m_pLoadedMenu ? m_pLoadedMenu->GetSafeHmenu() : nullptr;
    // A failure has destroyed the frame, and deleted it when it deletes itself.
    return Create(nullptr, title, dwDefaultStyle, CRect(0, 0, 800, 600), pParentWnd, nullptr, 0, pContext);
}

// ---------------------------------------------------------------------------------------------
// Views: print routing and leaving the frame

void CView::OnDestroy()
{
    if (CFrameWnd* f = GetParentFrame(); f && f->m_pViewActive == this)
        f->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL)
{
    CDocument* doc = GetActiveDocument();
    if (!doc)
        return;
    CString title = doc->GetTitle();
    CString app = AfxGetAppName();
    SetWindowText(app.IsEmpty() ? title : title + " - " + app);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Active view (and through it its document) first, then the frame, then the application.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    if (app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The standard exit command that nobody took: the platform ends the program the way closing
    // its main window does (the program's own close handling saves and asks as it would then).
    if (nID == kIdAppExit && nCode == static_cast<int>(CN_COMMAND)) {
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            pHandlerInfo->pEntry = nullptr;
            return TRUE;
        }
        CWnd* main = app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd ? app->m_pMainWnd : this;
        main->SendMessage(WM_CLOSE);
        return TRUE;
    }
    return FALSE;
}

void CFrameWnd::PostNcDestroy()
{
    m_pViewActive = nullptr;
    CWnd::PostNcDestroy();
}
