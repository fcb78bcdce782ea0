/*
 * Form views find their dialog template by m_nIDTemplate, create the underlying scroll view, then
 * size themselves from the dialog base units of the template's font. The template's font is
 * created and owned by the view, and the template's controls are built on it. OnInitialUpdate
 * fills the controls from the data before the scroll view's own update runs.
 */
#include "platform/ui/FormView.h"

#include "platform/ui/Controls_p.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/WndPrivate_p.h"

using namespace pellix::ui;
using namespace pellix::ui::controls_detail;

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

CFormView::CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}
CFormView::CFormView(LPCSTR lpszTemplateName) : m_lpszTemplateName(lpszTemplateName)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(lpszTemplateName);
    // A pointer value of 0xFFFF or less is an integer resource id rather than a string, so it
    // becomes the template id that Create looks up.
    if (v <= 0xFFFF)
        m_nIDTemplate = static_cast<UINT>(v);
}

CFormView::~CFormView() = default;

BOOL CFormView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, void* pContext)
{
    auto t = FindDialogTemplate(m_nIDTemplate);
    // A missing template fails before any window is created.
    if (!t)
        return FALSE;
    if (!CScrollView::Create(lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext))
        return FALSE;
    m_baseUnits = DialogBaseUnits(t->fontFace, t->pointSize);
    // The template's cx and cy are in dialog units; the base units turn them into the pixel size
    // that becomes the scroll extent.
    const CRect size = DialogItemToPixels(0, 0, t->cx, t->cy, m_baseUnits);
    m_sizeTemplate = CSize(size.Width(), size.Height());
    const LOGFONTA lf = TemplateLogFont(t->fontFace, t->pointSize);
    m_pFont = std::make_unique<CFont>();
    m_pFont->CreateFontIndirect(&lf);
    GetWidget()->setFont(QtFontOf(m_pFont.get()));
    SetFont(m_pFont.get(), FALSE);
    CreateTemplateItems(this, *t, m_baseUnits);
    // The template is the content; a line is a dialog unit's height (width).
    SetScrollSizes(MM_TEXT, m_sizeTemplate, sizeDefault, CSize(m_baseUnits.cx, m_baseUnits.cy));
    return TRUE;
}

void CFormView::OnInitialUpdate()
{
    // The controls get their values before the base update invalidates the view.
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

void CFormView::OnDraw(CDC*) {}
