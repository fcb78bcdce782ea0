/*
 * Shows a row of CProButtonCtrl buttons, one per entry of kStripButtons, and keeps the content
 * language's button marked. Data exchange binds button i to entry i's control id, and the same
 * index pairs a button with its language everywhere below. SetUpButtons stores each language in
 * its button's data, and MarkCurrentButton recolours and enables every button from LookOf and
 * ButtonEnabled. A click marks its button and posts the language to the frame; later view updates
 * re-mark from the application's content language. Mouse moves and a polling timer keep the hover
 * colours, and OnSize narrows the children and refits the splitter row above.
 */
#include "pellix/panes/SprachSelectorView.h"

#include "core/classes/app/WinAppEx.h"
#include "pellix/app/Messages.h"
#include "pellix/panes/LanguageStrip.h"
#include "pellix/panes/ShellAccess.h"
#include "platform/ui/SplitterWnd.h"

#include <algorithm>

using pellix::panes::kStripButtons;

namespace {
// Frame command code posted on a click; the chosen language travels as the lParam.
constexpr WPARAM kChangeContentLanguage = 200;
// Only this update hint sets the buttons' data and names again; every other hint only re-marks.
constexpr LPARAM kHintLanguagesChanged = 7;
} // namespace

IMPLEMENT_DYNCREATE(CSprachSelectorView, CFormViewEx)

BEGIN_MESSAGE_MAP(CSprachSelectorView, CFormViewEx)
    ON_CONTROL_RANGE(BN_CLICKED, 21423, 21427, OnLanguageButton)
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSprachSelectorView::CSprachSelectorView()
    : CFormViewEx(static_cast<UINT>(IDD)), m_brushWhite(RGB(255, 255, 255))
{
    // Reads the colours of a button that has no window yet as the defaults; LookOf returns these
    // for buttons that are neither current nor hovered.
    m_buttons[0].GetColors(m_crDefaultFirst, m_crDefaultSecond);
}

CSprachSelectorView::~CSprachSelectorView() = default;

void CSprachSelectorView::DoDataExchange(CDataExchange* pDX)
{
    CFormViewEx::DoDataExchange(pDX);
    // Entry i of the table is bound to m_buttons[i], so GetButton and the tooltip handler can find
    // a button's language by the same index.
    for (size_t i = 0; i < kStripButtons.size(); ++i)
        DDX_Control(pDX, static_cast<int>(kStripButtons[i].nId), m_buttons[i]);
}

CProButtonCtrl* CSprachSelectorView::GetButton(UINT nId)
{
    for (size_t i = 0; i < kStripButtons.size(); ++i)
        if (kStripButtons[i].nId == nId)
            return m_buttons[i].GetSafeHwnd() ? &m_buttons[i] : nullptr;
    return nullptr;
}

void CSprachSelectorView::SetUpButtons()
{
    CWinAppEx* app = AfxGetAppEx();
    for (size_t i = 0; i < kStripButtons.size(); ++i) {
        CProButtonCtrl& button = m_buttons[i];
        if (!button.GetSafeHwnd())
            continue;
        // The language kept here is what OnLanguageButton posts to the frame.
        button.SetData(static_cast<DWORD>(kStripButtons[i].language));
        // Initial icons only; MarkCurrentButton replaces them with the look's icons.
        button.SetIcon(static_cast<int>(kIconNormal), static_cast<int>(kIconDisabled));
        if (app)
            button.SetWindowText(app->GetLanguageName(kStripButtons[i].language));
    }
}

void CSprachSelectorView::OnInitialUpdate()
{
    CFormViewEx::OnInitialUpdate();
    SetUpButtons();
    EnableToolTips(TRUE);
    MarkCurrentLanguage();
}

void CSprachSelectorView::OnUpdate(CView*, LPARAM lHint, CObject*)
{
    if (lHint == kHintLanguagesChanged)
        SetUpButtons();
    // Every update re-marks, so a language without its own button falls back to the button
    // MarkedButtonFor gives (German in the tests).
    MarkCurrentLanguage();
}

void CSprachSelectorView::MarkCurrentLanguage()
{
    CWinAppEx* app = AfxGetAppEx();
    // Without an application German is taken as the content language.
    const LANGUAGES_TYPE language = app ? app->GetLanguageKontent() : LANGUAGE_GERMAN;
    if (CProButtonCtrl* button = GetButton(pellix::panes::MarkedButtonFor(language)))
        MarkCurrentButton(button);
}

void CSprachSelectorView::MarkCurrentButton(CProButtonCtrl* pButton)
{
    m_pCurrent = pButton;
    // Asked once, before the loop; it holds for all buttons.
    const bool homeworkTask = IsHomeworkTaskSelected();
    for (CProButtonCtrl& button : m_buttons) {
        if (!button.GetSafeHwnd())
            continue;
        const bool current = &button == pButton;
        // Hover is passed as false, so marking clears any hover colour until the next mouse move.
        const auto look = pellix::panes::LookOf(current, false, true, m_crDefaultFirst, m_crDefaultSecond);
        button.SetColors(look.crFirst, look.crSecond);
        button.SetIcon(look.nIcon, look.nDisabledIcon);
        // While a homework task is selected, only the current button stays enabled.
        button.EnableWindow(pellix::panes::ButtonEnabled(current, homeworkTask));
        button.Invalidate();
    }
}

void CSprachSelectorView::OnLanguageButton(UINT nId)
{
    CProButtonCtrl* button = GetButton(nId);
    if (!button)
        return;
    // Marks at once, before the frame has handled the request.
    MarkCurrentButton(button);
    if (CFrameWnd* frame = GetParentFrame())
        frame->PostMessage(WM_FRAMECOMMAND, kChangeContentLanguage, static_cast<LPARAM>(button->GetData()));
}

int CSprachSelectorView::GetLowestChildBottom()
{
    // With no children the result is 0.
    int lowest = 0;
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        lowest = std::max(lowest, static_cast<int>(r.bottom));
    }
    return lowest;
}

BOOL CSprachSelectorView::IsHomeworkTaskSelected()
{
    return pellix::panes::CurrentNodeIsHomeworkTask();
}

void CSprachSelectorView::FitTreeRow()
{
    auto* splitter = DYNAMIC_DOWNCAST(CSplitterWnd, GetParent());
    // Works only when the strip sits in a splitter with at least two rows, the tree in row 0 above
    // it.
    if (!splitter || splitter->GetRowCount() < 2)
        return;
    CWnd* tree = splitter->GetPane(0, 0);
    CWnd* strip = splitter->GetPane(1, 0);
    if (!tree || !strip)
        return;
    CRect treeRect, stripRect;
    tree->GetWindowRect(&treeRect);
    strip->GetWindowRect(&stripRect);
    // Yields no value when the strip's children would not fit; then the splitter is left as it is.
    // The tests expect a 400-high tree and a 150-high strip whose lowest child ends at 100 to give
    // 448.
    const auto height = pellix::panes::FitTreeRow(treeRect.Height(), stripRect.Height(), GetLowestChildBottom());
    if (!height)
        return;
    int current = 0, minimum = 0;
    // Only the ideal height changes; the row's minimum is written back unchanged.
    splitter->GetRowInfo(0, current, minimum);
    splitter->SetRowInfo(0, *height, minimum);
    splitter->RecalcLayout();
}

void CSprachSelectorView::OnSize(UINT nType, int cx, int cy)
{
    CFormViewEx::OnSize(nType, cx, cy);
    // While the strip is too low for its buttons, its vertical scroll bar stands at the right
    // edge: the buttons end before it instead of running under it.
    const int right = GetTotalSize().cy > cy ? cx - GetSystemMetrics(SM_CXVSCROLL) : cx;
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        // Children that start at or beyond the edge keep their size. The others keep their
        // position and are stretched or shrunk to end at it.
        if (right > r.left)
            child->MoveWindow(r.left, r.top, right - r.left, r.Height());
    }
    // The strip's size changed, so the tree row above is refitted.
    FitTreeRow();
}

void CSprachSelectorView::ApplyHover(CWnd* pHovered)
{
    for (CProButtonCtrl& button : m_buttons) {
        if (!button.GetSafeHwnd())
            continue;
        // Enabling is read from the window, so a disabled button keeps its plain colours under the
        // cursor.
        const auto look = pellix::panes::LookOf(&button == m_pCurrent, &button == pHovered, button.IsWindowEnabled() != FALSE,
                                                m_crDefaultFirst, m_crDefaultSecond);
        COLORREF first = 0, second = 0;
        button.GetColors(first, second);
        // A button is repainted only when its colours change, so moves within one button do not
        // invalidate the others.
        if (first != look.crFirst || second != look.crSecond) {
            button.SetColors(look.crFirst, look.crSecond);
            button.Invalidate();
        }
    }
}

// The child under the cursor, or null.
static CWnd* ChildUnderCursor(CWnd* parent)
{
    CPoint pt;
    ::GetCursorPos(&pt);
    // The cursor and the rectangles are both in screen coordinates; the first visible child in
    // z-order that holds the cursor wins.
    for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        child->GetWindowRect(&r);
        if (child->IsWindowVisible() && r.PtInRect(pt))
            return child;
    }
    return nullptr;
}

void CSprachSelectorView::OnMouseMove(UINT nFlags, CPoint point)
{
    CFormViewEx::OnMouseMove(nFlags, point);
    // Restarted on every move; once the cursor leaves the view no more moves arrive, and the timer
    // is what notices.
    SetTimer(kHoverTimer, kHoverMs, nullptr);
    ApplyHover(ChildUnderCursor(this));
}

void CSprachSelectorView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kHoverTimer) {
        CFormViewEx::OnTimer(nIDEvent);
        return;
    }
    // While the cursor is still over a child, the timer keeps running and the hover stays.
    if (ChildUnderCursor(this))
        return;
    // The cursor has left every child: polling stops and all hover colours are dropped.
    KillTimer(kHoverTimer);
    ApplyHover(nullptr);
}

HBRUSH CSprachSelectorView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Only the view's own background gets the white brush; controls get the base class's answer.
    if (pWnd != this)
        return CFormViewEx::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkColor(RGB(255, 255, 255));
    return m_brushWhite;
}

// The buttons have no tip strings of their own: a button's tip names its language in the
// interface's language.
BOOL CSprachSelectorView::OnToolTipNotify(UINT id, NMHDR* pNMHDR, LRESULT* pResult)
{
    if (CFormViewEx::OnToolTipNotify(id, pNMHDR, pResult))
        return TRUE;
    auto* ttt = reinterpret_cast<TOOLTIPTEXTA*>(pNMHDR);
    CWinAppEx* app = AfxGetAppEx();
    // Only tips requested by window handle are answered, because only then is idFrom the control's
    // handle.
    if (!ttt || !(ttt->uFlags & TTF_IDISHWND) || !app)
        return FALSE;
    const CWnd* control = CWnd::FromHandle(reinterpret_cast<HWND>(pNMHDR->idFrom));
    for (size_t i = 0; i < kStripButtons.size(); ++i) {
        if (control != &m_buttons[i] || !control->GetSafeHwnd())
            continue;
        // Kept in a member so that the text pointer handed to the tip stays valid after this
        // returns.
        m_strToolTip = app->GetLanguageName(kStripButtons[i].language);
        app->Translate(m_strToolTip);
        ttt->lpszText = const_cast<LPSTR>(m_strToolTip.GetString());
        // pResult may be null; it is written only when given.
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return FALSE;
}

// The platform's form view does not ask the view's colour handler for its own background, so the
// view paints its white itself.
BOOL CSprachSelectorView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillRect(&client, &m_brushWhite);
    return TRUE;
}
