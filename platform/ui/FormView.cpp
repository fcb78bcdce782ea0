#include "platform/ui/FormView.h"

#include "platform/ui/Controls_p.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/WndPrivate_p.h"

#include <QScrollBar>

#include <algorithm>

using namespace pellix::ui;
using namespace pellix::ui::controls_detail;

IMPLEMENT_DYNAMIC(CFormView, CView)

BEGIN_MESSAGE_MAP(CFormView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}
CFormView::CFormView(LPCSTR lpszTemplateName) : m_lpszTemplateName(lpszTemplateName)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(lpszTemplateName);
    if (v <= 0xFFFF)
        m_nIDTemplate = static_cast<UINT>(v);
}

CFormView::~CFormView() = default;

BOOL CFormView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, void* pContext)
{
    auto t = FindDialogTemplate(m_nIDTemplate);
    if (!t)
        return FALSE;
    if (!CView::Create(lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext))
        return FALSE;
    m_baseUnits = DialogBaseUnits(t->fontFace, t->pointSize);
    const CRect size = DialogItemToPixels(0, 0, t->cx, t->cy, m_baseUnits);
    m_sizeTemplate = CSize(size.Width(), size.Height());
    const LOGFONTA lf = TemplateLogFont(t->fontFace, t->pointSize);
    m_pFont = std::make_unique<CFont>();
    m_pFont->CreateFontIndirect(&lf);
    GetWidget()->setFont(QtFontOf(m_pFont.get()));
    SetFont(m_pFont.get(), FALSE);
    CreateTemplateItems(this, *t, m_baseUnits);
    for (int bar : {SB_HORZ, SB_VERT}) {
        auto* sb = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, GetWidget());
        sb->hide();
        QObject::connect(sb, &QScrollBar::actionTriggered, sb, [this, bar](int action) {
            UINT code = SB_THUMBTRACK;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
            default: break;
            }
            const int pos = m_pBars[bar]->sliderPosition();
            SendMessage(bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
        });
        m_pBars[bar] = sb;
    }
    UpdateBars();
    return TRUE;
}

void CFormView::OnInitialUpdate()
{
    UpdateData(FALSE);
    CView::OnInitialUpdate();
}

void CFormView::OnDraw(CDC*) {}

void CFormView::UpdateBars()
{
    QWidget* w = GetWidget();
    if (!w || !m_pBars[0])
        return;
    const int extent[2] = {w->width(), w->height()};
    const int need[2] = {m_sizeTemplate.cx, m_sizeTemplate.cy};
    for (int bar : {SB_HORZ, SB_VERT}) {
        QScrollBar* sb = m_pBars[bar];
        const int range = std::max(0, need[bar] - extent[bar]);
        Quiet q(sb);
        sb->setRange(0, range);
        sb->setPageStep(std::max(1, extent[bar]));
        sb->setSingleStep(std::max(1, static_cast<int>(bar == SB_HORZ ? m_baseUnits.cx : m_baseUnits.cy)));
        sb->setVisible(range > 0);
        if (bar == SB_HORZ)
            sb->setGeometry(0, w->height() - 16, w->width() - 16, 16);
        else
            sb->setGeometry(w->width() - 16, 0, 16, w->height() - 16);
        sb->raise();
        if (GetScrollPos(bar) > range)
            ScrollBar(bar, SB_THUMBPOSITION, static_cast<UINT>(range));
    }
}

void CFormView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    UpdateBars();
}

void CFormView::ScrollBar(int nBar, UINT nSBCode, UINT nPos)
{
    QScrollBar* sb = m_pBars[nBar];
    if (!sb)
        return;
    const int old = GetScrollPos(nBar);
    int pos = old;
    switch (nSBCode) {
    case SB_LINEUP: pos -= sb->singleStep(); break;
    case SB_LINEDOWN: pos += sb->singleStep(); break;
    case SB_PAGEUP: pos -= sb->pageStep(); break;
    case SB_PAGEDOWN: pos += sb->pageStep(); break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = sb->maximum(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = static_cast<int>(nPos); break;
    default: return;
    }
    pos = std::clamp(pos, 0, sb->maximum());
    if (pos == old) {
        Quiet q(sb);
        sb->setValue(pos);
        return;
    }
    SetScrollPos(nBar, pos);
    {
        Quiet q(sb);
        sb->setValue(pos);
    }
    const int dx = nBar == SB_HORZ ? old - pos : 0, dy = nBar == SB_VERT ? old - pos : 0;
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        r.OffsetRect(dx, dy);
        child->MoveWindow(&r, TRUE);
    }
    Invalidate(TRUE);
}

void CFormView::ScrollToPosition(CPoint pt)
{
    ScrollBar(SB_HORZ, SB_THUMBPOSITION, static_cast<UINT>(std::max(0L, static_cast<long>(pt.x))));
    ScrollBar(SB_VERT, SB_THUMBPOSITION, static_cast<UINT>(std::max(0L, static_cast<long>(pt.y))));
}

void CFormView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    ScrollBar(SB_HORZ, nSBCode, nPos);
}

void CFormView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    ScrollBar(SB_VERT, nSBCode, nPos);
}
