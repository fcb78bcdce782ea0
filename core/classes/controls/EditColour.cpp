/*
 * An edit control for the reading window. It paints in its own text and background colours through
 * reflected WM_CTLCOLOR, and OnCreate builds its font, margins and line metrics. Page counts are
 * derived from the number of fully visible lines. Keys go to a CLesenbase parent first, left
 * clicks are posted to the parent, and the other mouse-button messages are swallowed, so the mouse
 * never places a caret or selection.
 */
#include "core/classes/controls/EditColour.h"

#include "core/CoreFunctions.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/text/Lesenbase.h"
#include "platform/base/Resources.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr UINT kReadingCursor = 31404;
constexpr UINT kTrigger = WM_USER + 3;
} // namespace

IMPLEMENT_DYNAMIC(CEditColour, CEdit)

BEGIN_MESSAGE_MAP(CEditColour, CEdit)
    ON_WM_CREATE()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_KEYDOWN()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    {WM_LBUTTONUP, 0, 0, 0, PELLIX_THUNK(p->OnSwallowMouse(0, CPoint()))},
    {WM_LBUTTONDBLCLK, 0, 0, 0, PELLIX_THUNK(p->OnSwallowMouse(0, CPoint()))},
    {WM_MBUTTONDOWN, 0, 0, 0, PELLIX_THUNK(p->OnSwallowMouse(0, CPoint()))},
    {WM_MBUTTONUP, 0, 0, 0, PELLIX_THUNK(p->OnSwallowMouse(0, CPoint()))},
    {WM_MBUTTONDBLCLK, 0, 0, 0, PELLIX_THUNK(p->OnSwallowMouse(0, CPoint()))},
    {WM_RBUTTONDOWN, 0, 0, 0, PELLIX_THUNK(p->OnSwallowMouse(0, CPoint()))},
    {WM_RBUTTONUP, 0, 0, 0, PELLIX_THUNK(p->OnSwallowMouse(0, CPoint()))},
    {WM_RBUTTONDBLCLK, 0, 0, 0, PELLIX_THUNK(p->OnSwallowMouse(0, CPoint()))},
END_MESSAGE_MAP()

CEditColour::CEditColour(int pointSize) : CEditColour(RGB(0, 0, 0), RGB(255, 255, 255), pointSize) {}

CEditColour::CEditColour(COLORREF textColour, COLORREF backgroundColour, int pointSize)
    : m_nRightMargin(ConvertMillimeterToPixel(15, 20)), m_nLeftMargin(m_nRightMargin), m_crText(textColour),
      m_crBackground(backgroundColour), m_nPointSize(pointSize), m_pBrush(std::make_unique<CBrush>(backgroundColour))
{
}

CEditColour::~CEditColour() = default;

// OnCreate applies the stored face and size, so these must be set before the window is created.
void CEditColour::SetFontParams(const LOGFONT* logFont, int pointSize)
{
    if (logFont)
        m_LogFont = *logFont;
    m_nPointSize = pointSize;
    m_bFontGiven = 1;
}

void CEditColour::SetTextBackgroundColor(COLORREF colour)
{
    m_crBackground = colour;
    // CtlColor returns the new brush from the next repaint on; no repaint is requested here.
    m_pBrush = std::make_unique<CBrush>(colour);
}

int CEditColour::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CEdit::OnCreate(lpCreateStruct) == -1)
        return -1;
    // 1. The font: the given face when there is one and it can be made, else Arial.
    m_Font.DeleteObject();
    char face[LF_FACESIZE + 1] = {};
    // The buffer is one byte longer and zeroed, so the face name stays terminated even when
    // lfFaceName fills all LF_FACESIZE bytes.
    std::memcpy(face, m_LogFont.lfFaceName, LF_FACESIZE);
    if (!(m_bFontGiven && face[0] && m_Font.CreatePointFont(m_nPointSize, face)))
        m_Font.CreatePointFont(m_nPointSize, "Arial");
    SetFont(&m_Font, FALSE);
    // The created font's LOGFONT replaces the stored one, so ScaledFontHeight and GetZeichenSize
    // use the height of the font actually in use.
    m_Font.GetLogFont(&m_LogFont);
    // 2. The metrics of the control's device context.
    if (CDC* dc = GetDC()) {
        dc->GetTextMetrics(&m_tm);
        ReleaseDC(dc);
    }
    // 3. The wide side margins.
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                MAKELONG(static_cast<WORD>(m_nLeftMargin), static_cast<WORD>(m_nRightMargin)));
    // 4. Brush and initial rectangle.
    m_pBrush = std::make_unique<CBrush>(m_crBackground);
    m_rcInitial = m_rcPlacement;
    // 5. The line height, measured on two lines; the probe stays until the owner sets a text.
    SetWindowText("a\r\nb");
    // Character 3 is the 'b' on the second line, so the difference of the two y positions is one
    // line's height.
    m_nLineHeight = CharPos(3).y - CharPos(0).y;
    // 6. The fully visible lines; a window not laid out yet measures no line height.
    CRect format;
    SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(static_cast<LPRECT>(&format)));
    // A format rectangle 400 pixels high with 20-pixel lines gives 400 * 0.94 / 20 = 18.8, so 18
    // lines.
    m_nVisibleLines = m_nLineHeight > 0 ? static_cast<int>(format.Height() * 0.94 / m_nLineHeight) : 1;
    if (m_nVisibleLines <= 0)
        m_nVisibleLines = 1;
    return 0;
}

CPoint CEditColour::CharPos(UINT index)
{
    const auto packed = static_cast<DWORD>(SendMessage(EM_POSFROMCHAR, index, 0));
    return CPoint(static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed)));
}

int CEditColour::GetNPages()
{
    // Counts whole pages only: 45 lines at 18 per page gives 2.
    return GetLineCount() / m_nVisibleLines;
}

int CEditColour::GetPage()
{
    return GetFirstVisibleLine() / m_nVisibleLines;
}

int CEditColour::ScaledFontHeight() const
{
    // Scales the font height by the full cell height over the ascent. lfHeight -16 with tmHeight
    // 19 and tmAscent 15 gives 20.
    return -MulDiv(m_LogFont.lfHeight, m_tm.tmHeight, m_tm.tmAscent);
}

CSize CEditColour::GetZeichenSize(const CString& text)
{
    CSize extent;
    if (CDC* dc = GetDC()) {
        extent = dc->GetTextExtent(text);
        ReleaseDC(dc);
    }
    // The extent's width is rescaled to the font height over the extent's height. lfHeight -16
    // with an extent of 40 by 20 gives 32.
    return CSize(-MulDiv(m_LogFont.lfHeight, extent.cx, extent.cy), ScaledFontHeight());
}

CSize CEditColour::GetZeichenSize(UINT first, UINT count)
{
    const auto length = static_cast<UINT>(GetWindowTextLength());
    // Nothing lies at or past the end of the text.
    if (first >= length)
        return CSize(0, ScaledFontHeight());
    if (first + count >= length)
        count = length - first - 1;
    return CSize(CharPos(first + count).x - CharPos(first).x, ScaledFontHeight());
}

void CEditColour::UpdateWindowText(const CString& text)
{
    CString old;
    GetWindowText(old);
    const int n = old.GetLength();
    const int m = text.GetLength();
    // When one text begins with the other, only the end after the shorter one is replaced.
    const int common = std::min(n, m);
    LockWindowUpdate();
    // With old 'abcd' and new 'abcdef', only 'ef' is appended. With new 'ab', the selection from 2
    // to the end is replaced by nothing. Equal texts are left untouched.
    if (n != 0 && n != m && std::memcmp(old.GetString(), text.GetString(), static_cast<size_t>(common)) == 0) {
        SetSel(common, -1, TRUE);
        SendMessage(EM_SCROLLCARET);
        ReplaceSel(text.Mid(common));
    } else if (n == 0 || old != text) {
        SetWindowText(text);
    }
    SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), 0);
    SendMessage(EM_SCROLLCARET);
    UnlockWindowUpdate();
}

HBRUSH CEditColour::CtlColor(CDC* pDC, UINT)
{
    pDC->SetBkColor(m_crBackground);
    pDC->SetTextColor(m_crText);
    return static_cast<HBRUSH>(m_pBrush->GetSafeHandle());
}

void CEditColour::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The reading window decides; 0 means it consumed the key.
    if (CWnd* parent = GetParent(); parent && parent->IsKindOf(RUNTIME_CLASS(CLesenbase)))
        if (static_cast<CLesenbase*>(parent)->HandleKeyDown(nChar, nRepCnt, nFlags) == 0)
            return;
    CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CEditColour::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    CWinAppEx* app = AfxGetAppEx();
    // The reading cursor is not used while the help window is open. A missing cursor resource
    // falls back to the edit's default cursor.
    if (m_bCustomCursor && !(app && app->IsWinHelpOpen())) {
        if (HCURSOR cursor = LoadCursor(AfxFindResourceHandle(MAKEINTRESOURCE(kReadingCursor), RT_CURSOR),
                                        MAKEINTRESOURCE(kReadingCursor))) {
            SetCursor(cursor);
            return TRUE;
        }
    }
    return CEdit::OnSetCursor(pWnd, nHitTest, message);
}

void CEditColour::OnLButtonDown(UINT, CPoint point)
{
    // The click goes to the reading window; the edit never sees it (no caret, no selection).
    CWnd* parent = GetParent();
    if (!parent)
        return;
    if (parent->IsKindOf(RUNTIME_CLASS(CLesenbase))) {
        ClientToScreen(&point);
        // The screen position is stored before the message is posted, so the parent finds it when
        // it handles the trigger.
        static_cast<CLesenbase*>(parent)->m_ClickPoint = point;
    }
    parent->PostMessage(kTrigger, 1000, 4);
}

// The message map sends the other mouse-button messages here. Doing nothing keeps them from the
// edit's default handling.
void CEditColour::OnSwallowMouse(UINT, CPoint) {}
