/*
 * Lays out and paints the pane shown while a homework is locked. PlaceTexts measures the heading
 * and the note in their own fonts, and both PlaceButtons and OnDraw call it, so the buttons and
 * the painted texts always agree. The buttons' template places are read once into m_rectLater and
 * m_rectWorkOn, and every later move is an offset from them. A language change in OnUpdate or a
 * resize in OnSize re-places the buttons. The two buttons either post a tree command or select the
 * homework root.
 */
#include "pellix/panes/LockOnlyHAView.h"

#include "pellix/panes/ShellAccess.h"

#include <algorithm>

namespace {
constexpr UINT kLoadedText = 61557; // "Eine Hausaufgabe ist geladen."
constexpr UINT kChoiceText = 61558; // "Es kann momentan nur diese ..."
constexpr WPARAM kRemoveHomework = 11;
} // namespace

IMPLEMENT_DYNCREATE(CLockOnlyHAView, CFormView)

BEGIN_MESSAGE_MAP(CLockOnlyHAView, CFormView)
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_BN_CLICKED(CLockOnlyHAView::kLater, OnLater)
    ON_BN_CLICKED(CLockOnlyHAView::kWorkOn, OnWorkOn)
END_MESSAGE_MAP()

CLockOnlyHAView::CLockOnlyHAView()
    : CFormView(static_cast<UINT>(IDD)), m_brushWhite(RGB(255, 255, 255)), m_bmpHomework(RGB(255, 255, 255))
{
    m_fontText.CreatePointFont(180, "Arial");
    m_fontHeading.CreatePointFont(250, "Arial");
    // Contrast is set only when the picture loaded. A missing file leaves the bitmap without a
    // handle, and OnDraw then skips it.
    if (m_bmpHomework.LoadImageA(pellix::panes::BaseFolder() ^ "Hausaufgabe.jpg"))
        m_bmpHomework.SetKontrast(20);
}

CLockOnlyHAView::~CLockOnlyHAView() = default;

void CLockOnlyHAView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
}

std::array<CLockOnlyHAView::TextPlace, 2> CLockOnlyHAView::PlaceTexts(CDC* pDC)
{
    constexpr UINT kFormat = DT_LEFT | DT_TOP | DT_WORDBREAK;
    CRect client;
    GetClientRect(&client);
    // The starting box has top 50 and a right edge 10 inside the client. Bottom 800 is only a
    // bound, because DT_CALCRECT later gives each text its real bottom.
    CRect text(0, 50, client.right - 10, 800);
    if (CWnd* button = GetDlgItem(kWorkOn)) {
        CRect r;
        button->GetWindowRect(&r);
        ScreenToClient(&r);
        text.left = r.left;
        // In a pane narrower than the form the texts still reach as far as the buttons.
        text.right = std::max(text.right, r.right);
    }
    std::array<TextPlace, 2> places{{
        {pellix::panes::TranslatedText(kLoadedText), &m_fontHeading, text, kFormat},
        {pellix::panes::TranslatedText(kChoiceText), &m_fontText, text, kFormat},
    }};
    int top = text.top;
    for (TextPlace& place : places) {
        CFont* old = pDC->SelectObject(place.font);
        CRect need(text.left, top, text.right, top);
        pDC->DrawText(place.text, &need, kFormat | DT_CALCRECT);
        pDC->SelectObject(old);
        place.rect = CRect(text.left, top, text.right, need.bottom);
        // The note keeps its distance below a heading of one line, and moves down under two.
        top = std::max(top + 60, static_cast<int>(need.bottom) + 20);
    }
    return places;
}

void CLockOnlyHAView::PlaceButtons()
{
    CWnd* later = GetDlgItem(kLater);
    CWnd* workOn = GetDlgItem(kWorkOn);
    if (!later || !workOn)
        return;
    // Only the first call reads the template places. Later calls would read buttons that were
    // already moved, and the offsets would pile up.
    if (m_rectLater.IsRectNull()) {
        later->GetWindowRect(&m_rectLater);
        ScreenToClient(&m_rectLater);
        workOn->GetWindowRect(&m_rectWorkOn);
        ScreenToClient(&m_rectWorkOn);
    }
    CClientDC dc(this);
    constexpr int kGap = 20; // as between heading and note
    const int below = PlaceTexts(&dc).back().rect.bottom + kGap;
    // Example: texts ending at 180 give below 200, so buttons at top 190 move down 10. Texts
    // ending at 100 give down 0, so the buttons never rise above the template.
    const int down = std::max(0, below - static_cast<int>(std::min(m_rectLater.top, m_rectWorkOn.top)));
    CRect r = m_rectLater;
    r.OffsetRect(0, down);
    later->MoveWindow(&r);
    r = m_rectWorkOn;
    r.OffsetRect(0, down);
    workOn->MoveWindow(&r);
}

void CLockOnlyHAView::OnSize(UINT nType, int cx, int cy)
{
    CFormView::OnSize(nType, cx, cy);
    PlaceButtons();
}

void CLockOnlyHAView::OnDraw(CDC* pDC)
{
    // The picture is drawn first, so the texts paint over it wherever they overlap.
    if (m_bmpHomework.GetSafeHandle())
        m_bmpHomework.DrawBitmap(pDC, CPoint(10, 10), CSize(400, 400));
    // Selecting the heading font here only saves the DC's own font, which is restored after the
    // loop.
    CFont* old = pDC->SelectObject(&m_fontHeading);
    for (TextPlace& place : PlaceTexts(pDC)) {
        pDC->SelectObject(place.font);
        pDC->DrawText(place.text, &place.rect, place.format);
    }
    pDC->SelectObject(old);
}

void CLockOnlyHAView::OnUpdate(CView*, LPARAM, CObject*)
{
    UpdateData(FALSE);
    pellix::panes::TranslateWindow(this);
    // Another language's texts take other room.
    PlaceButtons();
    Invalidate();
}

HBRUSH CLockOnlyHAView::OnCtlColor(CDC* pDC, CWnd*, UINT)
{
    // Control text is drawn without its own background box, over the white brush returned.
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetBkColor(RGB(255, 255, 255));
    return m_brushWhite;
}

void CLockOnlyHAView::OnLater()
{
    pellix::panes::PostTreeCommand(kRemoveHomework);
}

void CLockOnlyHAView::OnWorkOn()
{
    pellix::panes::SelectHomeworkRoot();
}

// The platform's form view does not ask the view's colour handler for its own background, so the
// view paints its white itself.
BOOL CLockOnlyHAView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillRect(&client, &m_brushWhite);
    return TRUE;
}
