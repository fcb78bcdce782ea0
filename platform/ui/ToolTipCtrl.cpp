/*
 * Provides tool tips on top of Qt's single QToolTip window. Each CToolTipCtrl keeps a ToolTipState
 * with its tools, its delays and the tool under the mouse, keyed by window and id. Mouse messages
 * come in through RelayEvent, or through RelayMouseToToolTips for framework tips, and are
 * hit-tested against the tools. MouseAt then arms the show timer; on expiry, OnTimer calls Show,
 * which fetches the text (through TTN_NEEDTEXTA for callback tools), shows it and arms the pop
 * timer. Framework tips keep one control per window in a static map, rebuild its single tool from
 * OnToolHitTest and delete themselves with their window. ShownTips records which controls
 * currently show a tip.
 */
#include "platform/ui/ToolTipCtrl.h"

#include "platform/base/Resources.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/WndPrivate_p.h"

#include <QFontMetrics>
#include <QStringList>
#include <QToolTip>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace pellix::ui;

namespace {

// The show timer delays a tip's appearance and the pop timer ends it; both run on the tool-tip
// window itself.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kDefaultInitial = 500; // the double-click time, as on the platform we follow

bool IsMouseMessage(UINT m)
{
    // Relies on the button messages from WM_LBUTTONDOWN to WM_MBUTTONDBLCLK being consecutive
    // numbers.
    return m == WM_MOUSEMOVE || (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK);
}

bool IsButtonDown(UINT m)
{
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
           m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
}

bool IsStringId(LPCSTR p)
{
    // A non-null pointer value no greater than 0xFFFF is taken as a string resource id rather than
    // as text.
    const auto v = reinterpret_cast<uintptr_t>(p);
    return v != 0 && v <= 0xFFFF;
}

// Breaks the program's lines ("\r\n" or "\n") and wraps each at `width` pixels of the tip's font.
QString TipLayout(const CString& text, int width)
{
    QString s = ToQt(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A width of zero or less, -1 by default, only normalises line breaks.
    if (width <= 0)
        return s;
    const QFontMetrics fm(QToolTip::font());
    QStringList out;
    // Wraps greedily: a word joins the line while the line still fits. A single word wider than
    // the limit stays whole on its own line. Example: at width 100, "aaa bbb" measuring 120
    // becomes "aaa" and "bbb".
    for (const QString& line : s.split(QLatin1Char('\n'))) {
        QString cur;
        for (const QString& word : line.split(QLatin1Char(' '))) {
            const QString next = cur.isEmpty() ? word : cur + QLatin1Char(' ') + word;
            if (!cur.isEmpty() && fm.horizontalAdvance(next) > width) {
                out << cur;
                cur = word;
            } else {
                cur = next;
            }
        }
        out << cur;
    }
    return out.join(QLatin1Char('\n'));
}

// One framework tip per window that enabled tool tips, and the hit it last relayed. An entry
// goes when its tip's window goes (with the owner's).
struct FrameworkTip {
    CToolTipCtrl* tip = nullptr;
    // The last OnToolHitTest result, -1 for none; hwnd and uId are the tool key it reported.
    INT_PTR hit = -1;
    HWND hwnd = nullptr;
    UINT_PTR uId = 0;
};
std::unordered_map<HWND, FrameworkTip>& FrameworkTips()
{
    // Keyed by the handle of the window that enabled tips.
    static std::unordered_map<HWND, FrameworkTip> tips;
    return tips;
}

// The tool-tip controls whose tip shows now (the tips share Qt's one tip window).
std::unordered_set<const void*>& ShownTips()
{
    // Holds ToolTipState addresses, since Qt shows only one tip at a time for all controls.
    static std::unordered_set<const void*> shown;
    return shown;
}

} // namespace

namespace pellix::ui {

// A tool is identified by its hwnd and uId; callback means the text is asked for each time the tip
// shows.
struct Tool {
    UINT uFlags = 0;
    HWND hwnd = nullptr;
    UINT_PTR uId = 0;
    CRect rect;
    bool callback = true;
    CString text;
    LPARAM lParam = 0;

    bool Same(HWND h, UINT_PTR id) const { return hwnd == h && uId == id; }
    TOOLINFO Info() const
    {
        TOOLINFO ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = uFlags;
        ti.hwnd = hwnd;
        ti.uId = uId;
        ti.rect = rect;
        ti.lpszText = callback ? LPSTR_TEXTCALLBACK : const_cast<LPSTR>(text.GetString());
        ti.lParam = lParam;
        return ti;
    }
    // Whether a screen point lies on the tool.
    bool Holds(POINT screen) const
    {
        // With TTF_IDISHWND, uId is the tool window's handle and its whole window rectangle
        // counts. Otherwise rect is in hwnd's client coordinates.
        if (uFlags & TTF_IDISHWND) {
            CWnd* w = CWnd::FromHandle(reinterpret_cast<HWND>(uId));
            if (!w || !w->IsWindowVisible())
                return false;
            CRect r;
            w->GetWindowRect(&r);
            return r.PtInRect(screen) != FALSE;
        }
        CWnd* w = CWnd::FromHandle(hwnd);
        if (!w || !w->IsWindowVisible())
            return false;
        POINT p = screen;
        w->ScreenToClient(&p);
        return rect.PtInRect(p) != FALSE;
    }
};

class ToolTipState {
public:
    // A destroyed state never counts as showing.
    ~ToolTipState() { ShownTips().erase(this); }
    std::vector<Tool> tools;
    bool active = true;
    bool frameworkOwned = false; // made by EnableToolTips: deletes itself with its window
    int maxWidth = -1;
    // Defaults are 500 ms to show, 5000 ms before hiding and 100 ms between neighbouring tools.
    int initial = kDefaultInitial, autopop = 10 * kDefaultInitial, reshow = kDefaultInitial / 5;
    // The tool under the mouse (by window and id: tools may be added and removed meanwhile).
    bool onTool = false;
    HWND curHwnd = nullptr;
    UINT_PTR curId = 0;
    bool clicked = false; // a button went down on the current tool: no tip until it changes
    bool shown = false; // through SetShown
    bool recentlyShown = false; // a tip showed on the previous tool: the next comes sooner
    CString shownText;
    POINT lastScreen{0, 0};

    // Looked up by key each time, so it returns null once the tool has been removed.
    const Tool* Current() const
    {
        if (!onTool)
            return nullptr;
        for (const Tool& t : tools)
            if (t.Same(curHwnd, curId))
                return &t;
        return nullptr;
    }

    void SetShown(bool on)
    {
        shown = on;
        if (on)
            ShownTips().insert(this);
        else
            ShownTips().erase(this);
    }

    // The Qt tip is hidden only when this control showed it, so one control cannot take down
    // another's tip.
    void Hide(CToolTipCtrl* tip)
    {
        tip->KillTimer(kPopTimer);
        if (!shown)
            return;
        SetShown(false);
        shownText.Empty();
        QToolTip::hideText();
    }

    // The mouse is on tool (h, id) now (onTool false: on none); `down` when a button went down.
    void MouseAt(CToolTipCtrl* tip, bool on, HWND h, UINT_PTR id, bool down)
    {
        // A change is entering a tool, leaving all tools, or moving to a different tool; moves
        // within one tool are not changes.
        const bool changed = on != onTool || (on && !(h == curHwnd && id == curId));
        if (changed) {
            // Records whether a tip was up on the tool being left. With the defaults, moving on
            // from a shown tip waits 100 ms instead of 500.
            recentlyShown = shown;
            Hide(tip);
            tip->KillTimer(kShowTimer);
            onTool = on;
            curHwnd = h;
            curId = id;
            clicked = false;
        }
        // After a press, no tip shows on this tool until the mouse moves to another.
        if (down) {
            clicked = true;
            Hide(tip);
            tip->KillTimer(kShowTimer);
            return;
        }
        // Armed only on a change, so moving within a tool does not restart the delay.
        if (changed && on && active && !clicked)
            tip->SetTimer(kShowTimer, static_cast<UINT>(std::max(recentlyShown ? reshow : initial, 0)));
    }

    void Show(CToolTipCtrl* tip)
    {
        tip->KillTimer(kShowTimer);
        const Tool* t = Current();
        if (!t || !active || clicked)
            return;
        const TOOLINFO ti = t->Info();
        const HWND self = tip->m_hWnd;
        // The weak handle is taken before the callback because the notification handler may
        // destroy this control.
        auto alive = tip->Private()->Alive();
        const CString text = t->callback ? AskToolTipText(self, ti) : t->text;
        // The answer may have removed the tool or the tip itself.
        if (alive.expired() || !Current() || text.IsEmpty())
            return;
        SetShown(true);
        shownText = text;
        // Shown 20 pixels below the last relayed mouse point.
        QToolTip::showText(QPoint(lastScreen.x, lastScreen.y + 20), TipLayout(text, maxWidth));
        // With autopop at zero or less, the tip stays until the mouse leaves or clicks.
        if (autopop > 0)
            tip->SetTimer(kPopTimer, static_cast<UINT>(autopop));
    }
};

} // namespace pellix::ui

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BEGIN_MESSAGE_MAP(CToolTipCtrl, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CToolTipCtrl::CToolTipCtrl() : m_state(std::make_unique<ToolTipState>()) {}

CToolTipCtrl::~CToolTipCtrl()
{
    // Hides only a tip this control showed; the window is destroyed afterwards.
    if (m_state->shown)
        QToolTip::hideText();
    DestroyWindow();
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    // An owned popup that never shows: the tip itself is Qt's.
    return CWnd::CreateEx(0, "tooltips_class32", nullptr, WS_POPUP | dwStyle, CRect(0, 0, 0, 0), pParentWnd, 0);
}

void CToolTipCtrl::PostNcDestroy()
{
    if (m_state->shown) {
        m_state->SetShown(false);
        QToolTip::hideText();
    }
    // Framework tips drop their map entry and delete themselves; other controls are left to their
    // owner. Nothing touches members after the delete.
    if (m_state->frameworkOwned) {
        std::erase_if(FrameworkTips(), [this](const auto& entry) { return entry.second.tip == this; });
        delete this;
    }
}

BOOL CToolTipCtrl::AddTool(const TOOLINFO* ti)
{
    // Requires the control's window to exist.
    if (!m_hWnd || !ti)
        return FALSE;
    Tool t;
    t.uFlags = ti->uFlags;
    t.hwnd = ti->hwnd;
    t.uId = ti->uId;
    t.rect = ti->rect;
    t.lParam = ti->lParam;
    t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
    // Text comes from a resource id in the given module, is asked for later (callback), or is
    // copied from the pointer.
    if (IsStringId(ti->lpszText))
        pellix::FindString(ti->hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(ti->lpszText)), t.text);
    else if (!t.callback && ti->lpszText)
        t.text = ti->lpszText;
    // A tool with the same key is replaced in place, keeping its position in hit-test order;
    // otherwise it is appended.
    for (Tool& old : m_state->tools)
        if (old.Same(t.hwnd, t.uId)) {
            old = t;
            return TRUE;
        }
    m_state->tools.push_back(t);
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!pWnd || !pWnd->m_hWnd)
        return FALSE;
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.lpszText = const_cast<LPSTR>(lpszText);
    // With a rectangle, the tool is that area of pWnd's client area, identified by nIDTool.
    if (lpRectTool) {
        ti.hwnd = pWnd->m_hWnd;
        ti.uId = nIDTool;
        ti.rect = *lpRectTool;
    } else {
        // The whole window: its parent (or itself, when it has none) hears TTN_NEEDTEXTA.
        ti.uFlags = TTF_IDISHWND;
        CWnd* owner = pWnd->GetParent();
        ti.hwnd = owner ? owner->m_hWnd : pWnd->m_hWnd;
        ti.uId = reinterpret_cast<UINT_PTR>(pWnd->m_hWnd);
    }
    return AddTool(&ti);
}

namespace {
// The key a tool is known by, as AddTool made it.
std::pair<HWND, UINT_PTR> ToolKey(CWnd* pWnd, UINT_PTR nIDTool, const std::vector<Tool>& tools)
{
    // Rebuilds the key AddTool used. A whole-window tool added without a rectangle is keyed
    // (parent, child handle), so DelTool(child, 0) still finds it; any other tool is keyed (pWnd,
    // id).
    if (!pWnd)
        return {nullptr, 0};
    for (const Tool& t : tools)
        if ((t.uFlags & TTF_IDISHWND) && t.uId == reinterpret_cast<UINT_PTR>(pWnd->m_hWnd) && nIDTool == 0)
            return {t.hwnd, t.uId};
    return {pWnd->m_hWnd, nIDTool};
}
} // namespace

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    const auto key = ToolKey(pWnd, nIDTool, m_state->tools);
    const HWND h = key.first;
    const UINT_PTR id = key.second;
    std::erase_if(m_state->tools, [&](const Tool& t) { return t.Same(h, id); });
    // If the mouse was on the removed tool, this acts as leaving it, so its tip hides and a
    // pending show stops.
    if (m_state->onTool && m_state->curHwnd == h && m_state->curId == id)
        m_state->MouseAt(this, false, nullptr, 0, false);
}

int CToolTipCtrl::GetToolCount() const
{
    return static_cast<int>(m_state->tools.size());
}

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    const auto [h, id] = ToolKey(pWnd, nIDTool, m_state->tools);
    for (Tool& t : m_state->tools) {
        if (!t.Same(h, id))
            continue;
        t.callback = lpszText == LPSTR_TEXTCALLBACK;
        t.text.Empty();
        // Resource ids are looked up with a null module here, unlike AddTool, which uses the
        // TOOLINFO's hinst.
        if (IsStringId(lpszText))
            pellix::FindString(nullptr, static_cast<UINT>(reinterpret_cast<uintptr_t>(lpszText)), t.text);
        else if (!t.callback && lpszText)
            t.text = lpszText;
        // A tip showing for this tool shows the new text.
        if (m_state->shown && m_state->Current() == &t && !t.callback) {
            m_state->shownText = t.text;
            QToolTip::showText(QPoint(m_state->lastScreen.x, m_state->lastScreen.y + 20), TipLayout(t.text, m_state->maxWidth));
        }
    }
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg)
{
    if (!m_hWnd || !lpMsg || !IsMouseMessage(lpMsg->message))
        return;
    CWnd* from = CWnd::FromHandle(lpMsg->hwnd);
    if (!from)
        return;
    // The coordinates are client coordinates of the message's window, turned into screen
    // coordinates for Holds.
    POINT pt{GET_X_LPARAM(lpMsg->lParam), GET_Y_LPARAM(lpMsg->lParam)};
    from->ClientToScreen(&pt);
    m_state->lastScreen = pt;
    const Tool* hit = nullptr;
    // The earliest-added tool containing the point wins.
    for (const Tool& t : m_state->tools)
        if (t.Holds(pt)) {
            hit = &t;
            break;
        }
    m_state->MouseAt(this, hit != nullptr, hit ? hit->hwnd : nullptr, hit ? hit->uId : 0, IsButtonDown(lpMsg->message));
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    m_state->active = bActivate != FALSE;
    if (!m_state->active) {
        m_state->Hide(this);
        KillTimer(kShowTimer);
    } else if (m_state->Current() && !m_state->shown && !m_state->clicked) {
        SetTimer(kShowTimer, static_cast<UINT>(std::max(m_state->initial, 0)));
    }
}

int CToolTipCtrl::SetMaxTipWidth(int iWidth)
{
    const int old = m_state->maxWidth;
    // A tip already showing is not rewrapped.
    m_state->maxWidth = iWidth;
    return old;
}

int CToolTipCtrl::GetMaxTipWidth() const
{
    return m_state->maxWidth;
}

void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime)
{
    ToolTipState& s = *m_state;
    switch (dwDuration) {
    case TTDT_AUTOMATIC: {
        // One value sets all three delays: 400 gives 400 to show, 4000 to hide and 80 to reshow. A
        // negative value restores the defaults.
        const int t = iTime < 0 ? kDefaultInitial : iTime;
        s.initial = t;
        s.autopop = 10 * t;
        s.reshow = t / 5;
        break;
    }
    case TTDT_INITIAL: s.initial = iTime < 0 ? kDefaultInitial : iTime; break;
    // Negative values derive from the current initial delay, so the order of calls matters.
    case TTDT_AUTOPOP: s.autopop = iTime < 0 ? 10 * s.initial : iTime; break;
    case TTDT_RESHOW: s.reshow = iTime < 0 ? s.initial / 5 : iTime; break;
    default: break;
    }
}

int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const
{
    switch (dwDuration) {
    case TTDT_INITIAL:
    // The automatic setting reports the initial delay.
    case TTDT_AUTOMATIC: return m_state->initial;
    case TTDT_AUTOPOP: return m_state->autopop;
    case TTDT_RESHOW: return m_state->reshow;
    default: return 0;
    }
}

void CToolTipCtrl::Pop()
{
    m_state->Hide(this);
}

BOOL CToolTipCtrl::IsTipShown() const
{
    return m_state->shown;
}

CString CToolTipCtrl::GetShownText() const
{
    return m_state->shownText;
}

void CToolTipCtrl::OnTimer(UINT_PTR nIDEvent)
{
    // Show and Hide each kill their own timer, so each timer fires once per arming.
    if (nIDEvent == kShowTimer)
        m_state->Show(this);
    else if (nIDEvent == kPopTimer)
        m_state->Hide(this);
}

LRESULT CToolTipCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TTM_RELAYEVENT: RelayEvent(reinterpret_cast<LPMSG>(lParam)); return 0;
    case TTM_ACTIVATE: Activate(static_cast<BOOL>(wParam)); return 0;
    case TTM_SETMAXTIPWIDTH: return SetMaxTipWidth(static_cast<int>(lParam));
    // The low word is sign-extended, so 0xFFFF arrives as -1 and restores the default.
    case TTM_SETDELAYTIME: SetDelayTime(static_cast<DWORD>(wParam), static_cast<int>(static_cast<SHORT>(LOWORD(lParam)))); return 0;
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------------------------
// The framework's tips: EnableToolTips and OnToolHitTest.

namespace pellix::ui {

CString AskToolTipText(HWND hwndFrom, const TOOLINFO& tool)
{
    // With no window to ask, the text is empty, which Show treats as nothing to show.
    CWnd* to = CWnd::FromHandle(tool.hwnd);
    if (!to)
        return {};
    TOOLTIPTEXTA ttt{};
    ttt.hdr.hwndFrom = hwndFrom;
    ttt.hdr.idFrom = tool.uId;
    ttt.hdr.code = TTN_NEEDTEXTA;
    ttt.uFlags = tool.uFlags;
    ttt.lParam = tool.lParam;
    // Sent, so the answer is in place when SendMessage returns. It is read as a resource id, then
    // as a text pointer, and otherwise from szText, whose last byte is forced to a terminator.
    to->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&ttt));
    CString s;
    if (IsStringId(ttt.lpszText))
        pellix::FindString(ttt.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(ttt.lpszText)), s);
    else if (ttt.lpszText && ttt.lpszText != LPSTR_TEXTCALLBACK)
        s = ttt.lpszText;
    else {
        ttt.szText[sizeof ttt.szText - 1] = '\0';
        s = ttt.szText;
    }
    return s;
}

CToolTipCtrl* ToolTipsOf(const CWnd* pWnd)
{
    if (!pWnd || !pWnd->m_hWnd)
        return nullptr;
    auto& tips = FrameworkTips();
    auto it = tips.find(pWnd->m_hWnd);
    // Only framework tips made by RelayMouseToToolTips are found here.
    return it != tips.end() ? it->second.tip : nullptr;
}

void RelayMouseToToolTips(CWnd* pTarget, UINT message, WPARAM, LPARAM lParam)
{
    if (!pTarget || !IsMouseMessage(message))
        return;
    CWnd* owner = pTarget;
    // Walks up to the nearest window with tool tips enabled; that window's hit test decides.
    while (owner && !owner->Private()->toolTips)
        owner = owner->GetParent();
    if (!owner || !owner->m_hWnd)
        return;
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The point goes from the target's client coordinates to screen coordinates, then to the
    // owner's client coordinates for OnToolHitTest.
    pTarget->ClientToScreen(&pt);
    const POINT screen = pt;
    owner->ScreenToClient(&pt);

    const HWND ownerHwnd = owner->m_hWnd;
    auto& tips = FrameworkTips();
    FrameworkTip& ft = tips[ownerHwnd];
    // The framework tip is created on the first mouse message and owned by its own window from
    // then on.
    if (!ft.tip) {
        auto tip = std::make_unique<CToolTipCtrl>();
        if (!tip->Create(owner, TTS_ALWAYSTIP))
            return;
        tip->m_state->frameworkOwned = true; // goes with the owner's window
        ft.tip = tip.release();
    }
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    const INT_PTR hit = owner->OnToolHitTest(CPoint(pt.x, pt.y), &ti);
    // The owner's hit test may have ended its window (and the tip with it).
    auto found = tips.find(ownerHwnd);
    if (found == tips.end() || !found->second.tip)
        return;
    FrameworkTip& f = found->second;
    CToolTipCtrl* tip = f.tip;
    tip->m_state->lastScreen = screen;
    // No hit empties the tool list and counts as leaving, with a press still blocking.
    if (hit == -1) {
        f.hit = -1;
        tip->m_state->tools.clear();
        tip->m_state->MouseAt(tip, false, nullptr, 0, IsButtonDown(message));
        return;
    }
    // The single tool is rebuilt only when the hit or its key changes. A steady hit keeps the same
    // key in MouseAt, so the show delay is not restarted.
    if (hit != f.hit || ti.hwnd != f.hwnd || ti.uId != f.uId) {
        f.hit = hit;
        f.hwnd = ti.hwnd;
        f.uId = ti.uId;
        tip->m_state->tools.clear();
        tip->AddTool(&ti);
    }
    // The hit test decides which tool the mouse is on; its rectangle only describes it.
    tip->m_state->MouseAt(tip, true, ti.hwnd, ti.uId, IsButtonDown(message));
}

} // namespace pellix::ui

bool pellix::ui::controls_detail::AnyToolTipShown()
{
    // True while any control, framework or not, has a tip up.
    return !ShownTips().empty();
}
