#include "platform/ui/FrameWnd.h"

#include "platform/ui/Accelerators.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/ContextHelp.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/DC.h"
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
    BOOL ok = CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~WS_CHILD, rect, pParentWnd, 0, pContext);
    m_pCreatingContext = nullptr;
    return ok;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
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
    if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, this, nID, pContext)) {
        delete wnd; // never created: nothing deletes it otherwise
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

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    if (m_pViewActive)
        m_pViewActive->OnInitialUpdate();
    if (pDoc)
        OnUpdateFrameTitle(TRUE);
    if (bMakeVisible)
        ShowWindow(SW_SHOW);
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
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::PostNcDestroy()
{
    m_pViewActive = nullptr;
    CWnd::PostNcDestroy();
}
