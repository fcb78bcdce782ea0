/*
 * Draws the page shown while no homework is loaded and passes the search button on to the
 * navigation tree. The constructor loads one picture twice: a contrast-adjusted large copy and a
 * 50x50 small copy. OnDraw draws the large copy, then stacks translated paragraphs down the page
 * and places the small copy beside one of them. OnUpdate with hint 0 asks the tree which homework
 * has gone and repaints only when that notice changes.
 */
#include "pellix/homework/HausaufgabeView.h"

#include "core/classes/app/WinAppEx.h"
#include "pellix/homework/HomeworkPaneRules.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/tree/LeftView.h"
#include "platform/base/MessageSink.h"

using namespace pellix::homework;

namespace {
// The command posted to the tree when the search button is pressed.
constexpr WPARAM kSearchMedia = 1;
} // namespace

IMPLEMENT_DYNCREATE(CHausaufgabeView, CFormView)

BEGIN_MESSAGE_MAP(CHausaufgabeView, CFormView)
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(CHausaufgabeView::kSearch, OnSearch)
END_MESSAGE_MAP()

CHausaufgabeView::CHausaufgabeView()
    : CFormView(static_cast<UINT>(IDD)), m_brushWhite(RGB(255, 255, 255))
{
    m_fontLarge.CreatePointFont(250, "Arial");
    m_fontSmall.CreatePointFont(150, "Arial");
    const CFileName picture = pellix::panes::BaseFolder() ^ "Hausaufgabe.jpg";
    // If the picture cannot be loaded, the bitmap has no handle, and OnDraw then draws only the
    // text.
    if (m_bmpLarge.LoadImageA(picture))
        m_bmpLarge.SetKontrast(10);
    if (m_bmpSmall.LoadImageA(picture))
        m_bmpSmall.ResizeImage(CSize(50, 50));
}

CHausaufgabeView::~CHausaufgabeView() = default;

void CHausaufgabeView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    // DDX runs on every UpdateData; the handle check binds the button and loads its picture only
    // the first time.
    if (!m_btnSearch.GetSafeHwnd()) {
        DDX_Control(pDX, kSearch, m_btnSearch);
        m_btnSearch.LoadBitmap(pellix::panes::BaseFolder() ^ "Hausaufgabe.jpg");
    }
}

void CHausaufgabeView::OnDraw(CDC* pDC)
{
    if (m_bmpLarge.GetSafeHandle())
        m_bmpLarge.DrawBitmap(pDC, CPoint(20, 20), CSize(400, 400));
    // Text starts 50 pixels down in a 600x750 box; when the button exists, the left edge is
    // aligned with the button's.
    CRect text(0, 50, 600, 800);
    if (CWnd* button = GetDlgItem(kSearch)) {
        CRect r;
        button->GetWindowRect(&r);
        ScreenToClient(&r);
        text.left = r.left;
    }
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    // Each text word-wrapped at the top of what is left, 20 pixels below the one before.
    auto draw = [&](UINT id) {
        const CString s = pellix::panes::TranslatedText(id);
        const int height = pDC->DrawText(s, &text, DT_LEFT | DT_TOP | DT_WORDBREAK);
        text.top += height + 20;
    };
    CFont* old = pDC->SelectObject(&m_fontLarge);
    draw(kIdsHomework);
    pDC->SelectObject(&m_fontSmall);
    if (!m_strNotice.IsEmpty()) {
        const int height = pDC->DrawText(m_strNotice, &text, DT_LEFT | DT_TOP | DT_WORDBREAK);
        text.top += height + 20;
    }
    draw(kIdsOnlyCorvane);
    // The small picture sits at the current top-left, and the double-click text is shifted right
    // by its width plus 20, i.e. 70 pixels for the 50x50 copy. The shift is undone afterwards.
    if (m_bmpSmall.GetSafeHandle()) {
        m_bmpSmall.DrawBitmap(pDC, text.TopLeft());
        const int width = m_bmpSmall.GetBitmapSize().cx + 20;
        text.left += width;
        draw(kIdsOpenByDoubleClick);
        text.left -= width;
    } else {
        draw(kIdsOpenByDoubleClick);
    }
    draw(kIdsInsertMedium);
    // Restores the font and background mode, so the DC is handed back as it was received.
    pDC->SelectObject(old);
    pDC->SetBkMode(oldMode);
}

void CHausaufgabeView::OnUpdate(CView*, LPARAM lHint, CObject*)
{
    // The switch's update (hint 0) tells whether the homework shown before has gone.
    if (lHint == 0) {
        CLeftView* tree = GetLeftView();
        const CString gone = tree ? tree->GetGoneHomework() : CString();
        const CString notice = gone.IsEmpty() ? CString()
                                              : pellix::TranslatedWithName(
                                                    pellix::ui::Text("%1 wurde nicht gefunden oder der Pfad ist ungültig."), gone);
        // Invalidating only when the notice changes avoids repainting the page on every update.
        if (notice != m_strNotice) {
            m_strNotice = notice;
            Invalidate();
        }
    }
    UpdateData(FALSE);
    if (CWinAppEx* app = AfxGetAppEx()) {
        app->SetWndNoTranslation(nullptr);
        app->Translate(this);
    }
}

void CHausaufgabeView::OnSearch()
{
    pellix::panes::PostTreeCommand(kSearchMedia);
}

HBRUSH CHausaufgabeView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The search button keeps its own colours; everything else, including the view, gets white
    // with a transparent text background.
    if (pWnd && pWnd != this && pWnd->GetDlgCtrlID() == static_cast<int>(kSearch))
        return CFormView::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkColor(RGB(255, 255, 255));
    pDC->SetBkMode(TRANSPARENT);
    return m_brushWhite;
}

BOOL CHausaufgabeView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillRect(&client, &m_brushWhite);
    return TRUE;
}
