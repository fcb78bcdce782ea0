/*
 * An edit control that shows a prompt and an optional symbol icon by painting them on a
 * transparent child widget laid over the edit, so typing, caret and selection stay the edit's own.
 * The overlay is made when the control is created or subclassed, follows the edit's size through
 * an event filter and reads the owner's icon, margin, prompt text, colour and font on each paint.
 * Focus changes are posted back to the control as a private message that triggers a repaint, and
 * RecalcLayout reserves the icon's room as the edit's right margin and builds the default prompt
 * font.
 */
#include "core/classes/controls/SymbolEdit.h"

#include "platform/base/Resources.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/QtText.h"
#include "platform/ui/Wnd.h"

#include <QEvent>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <cstring>

namespace {
// The private message and its two codes are sent only by this control to itself, from the focus
// handlers to OnMyNotify.
constexpr UINT kNotify = WM_USER + 12;
constexpr WPARAM kFocusGained = 7;
constexpr WPARAM kFocusLost = 8;
} // namespace

// Drawn over the edit: it lets the mouse through and follows the edit's size.
class SymbolEditOverlay : public QWidget {
public:
    SymbolEditOverlay(QWidget* edit, CSymbolEdit* owner) : QWidget(edit), m_owner(owner)
    {
        // Clicks and focus go to the edit beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(edit->rect());
        // The filter sees the edit's resizes so the overlay keeps covering it.
        edit->installEventFilter(this);
    }
    // Called by the control's destructor, since the overlay lives as long as the edit's widget and
    // may be asked to paint after the control is gone.
    void Forget() { m_owner = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Resize && watched == parentWidget())
            setGeometry(parentWidget()->rect());
        // Events are never consumed, so the edit handles them as usual.
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!m_owner)
            return;
        QPainter p(this);
        const QRect client = rect();
        QRect text = client;
        // With a 16-pixel icon it sits one pixel in from the right and top, and the prompt's box
        // ends 23 pixels left of the right edge; without an icon it ends the right margin plus one
        // pixel in.
        const int iconSize = GetSystemMetrics(SM_CXSMICON);
        if (m_owner->m_hSymbolIcon) {
            const QIcon icon = pellix::ui::QtIconOf(m_owner->m_hSymbolIcon);
            icon.paint(&p, QRect(client.right() + 1 - iconSize - 1, 1, iconSize, iconSize));
            text.setRight(client.right() - (iconSize + 7));
        } else {
            text.setRight(client.right() - (m_owner->m_nRightMargin + 1));
        }
        text.setLeft(text.left() + LeftMargin() + 1);
        text.setTop(text.top() + 1);
        if (m_owner->IsPromptShown()) {
            p.setFont(pellix::ui::QtFontOf(m_owner->m_pPromptFont.get()));
            const COLORREF c = m_owner->m_colPromptText;
            p.setPen(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
            // Single-line fields centre the prompt vertically; multiline ones put it at the top
            // and wrap it.
            const bool single = !(m_owner->GetStyle() & ES_MULTILINE);
            p.drawText(text, (single ? Qt::AlignVCenter : Qt::AlignTop) | Qt::AlignLeft | (single ? 0 : Qt::TextWordWrap),
                       pellix::ui::ToQt(m_owner->m_strPromptText));
        }
    }

private:
    int LeftMargin() const
    {
        if (auto* line = qobject_cast<QLineEdit*>(parentWidget()))
            return line->textMargins().left();
        return 0;
    }
    CSymbolEdit* m_owner;
};

IMPLEMENT_DYNAMIC(CSymbolEdit, CEdit)

BEGIN_MESSAGE_MAP(CSymbolEdit, CEdit)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_MESSAGE(WM_USER + 12, OnMyNotify)
END_MESSAGE_MAP()

CSymbolEdit::CSymbolEdit() = default;

CSymbolEdit::~CSymbolEdit()
{
    // The QPointer is null when the widget has already deleted the overlay.
    if (m_pOverlay)
        static_cast<SymbolEditOverlay*>(m_pOverlay.data())->Forget();
    DestroyIcon();
}

void CSymbolEdit::OnWidgetCreated()
{
    CEdit::OnWidgetCreated();
    // A control made by Create is laid out as a subclassed one is.
    PreSubclassWindow();
}

void CSymbolEdit::PreSubclassWindow()
{
    CEdit::PreSubclassWindow();
    EnsureOverlay();
    RecalcLayout();
}

void CSymbolEdit::EnsureOverlay()
{
    QWidget* edit = GetWidget();
    // A new overlay is made only when none exists on the current widget, so repeated creation or
    // subclassing adds no second one.
    if (!edit || (m_pOverlay && m_pOverlay->parentWidget() == edit))
        return;
    auto* overlay = new SymbolEditOverlay(edit, this);
    overlay->show();
    m_pOverlay = overlay;
}

BOOL CSymbolEdit::IsPromptShown() const
{
    QWidget* edit = GetWidget();
    // The prompt needs a widget, prompt text, an empty field and no focus.
    return edit && !m_strPromptText.IsEmpty() && GetWindowTextLength() == 0 && !edit->hasFocus();
}

void CSymbolEdit::RecalcLayout()
{
    if (m_hSymbolIcon) {
        // The right margin is the icon's width plus 6 pixels, the left one is kept from the line
        // edit; without an icon the margins stay as they were.
        m_nRightMargin = GetSystemMetrics(SM_CXSMICON) + 6;
        int left = 0;
        if (auto* line = qobject_cast<QLineEdit*>(GetWidget()))
            left = line->textMargins().left();
        SetMargins(static_cast<UINT>(left), static_cast<UINT>(m_nRightMargin));
    }
    // The prompt: the control's font height in an italic sans face.
    LOGFONT lf{};
    if (CFont* font = GetFont())
        font->GetLogFont(&lf);
    else if (QWidget* w = GetWidget())
        lf.lfHeight = -w->fontInfo().pixelSize();
    // Only the height is kept from the control's font, or the widget's pixel size as a negative
    // character height; everything else is reset.
    const LONG height = lf.lfHeight;
    lf = LOGFONT{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfItalic = TRUE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = FF_SWISS;
    std::strcpy(lf.lfFaceName, "Calibri");
    m_pPromptFont = std::make_unique<CFont>();
    m_pPromptFont->CreateFontIndirect(&lf);
}

void CSymbolEdit::Repaint()
{
    if (m_pOverlay)
        m_pOverlay->update();
    Invalidate();
}

void CSymbolEdit::SetSymbolIcon(UINT iconId, BOOL redraw)
{
    DestroyIcon();
    // The application's resources are tried first, then the system's; the control owns the icon
    // only when one was loaded.
    m_hSymbolIcon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(iconId));
    if (!m_hSymbolIcon)
        m_hSymbolIcon = LoadIcon(nullptr, MAKEINTRESOURCE(iconId));
    m_bInternalIcon = m_hSymbolIcon != nullptr;
    RecalcLayout();
    if (redraw)
        Repaint();
}

void CSymbolEdit::SetSymbolIcon(HICON icon, BOOL redraw)
{
    DestroyIcon();
    m_hSymbolIcon = icon;
    m_bInternalIcon = FALSE;
    RecalcLayout();
    if (redraw)
        Repaint();
}

void CSymbolEdit::DestroyIcon()
{
    // Only an icon the control loaded is destroyed and cleared; a handle given from outside stays
    // in m_hSymbolIcon until a setter replaces it.
    if (m_bInternalIcon && m_hSymbolIcon)
        ::DestroyIcon(m_hSymbolIcon);
    if (m_bInternalIcon)
        m_hSymbolIcon = nullptr;
    m_bInternalIcon = FALSE;
}

void CSymbolEdit::SetPromptText(LPCSTR text, BOOL redraw)
{
    // A null text clears the prompt, which then no longer shows.
    m_strPromptText = text ? text : "";
    if (redraw)
        Repaint();
}

void CSymbolEdit::SetPromptTextColor(COLORREF colour, BOOL redraw)
{
    m_colPromptText = colour;
    if (redraw)
        Repaint();
}

void CSymbolEdit::SetPromptFont(const LOGFONT* logFont, BOOL redraw)
{
    if (!logFont)
        return;
    m_pPromptFont = std::make_unique<CFont>();
    m_pPromptFont->CreateFontIndirect(logFont);
    if (redraw)
        Repaint();
}

void CSymbolEdit::SetPromptFont(CFont& font, BOOL redraw)
{
    LOGFONT lf{};
    font.GetLogFont(&lf);
    SetPromptFont(&lf, TRUE);
    if (redraw)
        Repaint();
}

void CSymbolEdit::OnSetFocus(CWnd* pOldWnd)
{
    CEdit::OnSetFocus(pOldWnd);
    // Posted, so the repaint runs later from the message queue rather than inside this handler.
    PostMessage(kNotify, kFocusGained, 0);
}

void CSymbolEdit::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    PostMessage(kNotify, kFocusLost, 0);
}

LRESULT CSymbolEdit::OnMyNotify(WPARAM wParam, LPARAM)
{
    // The prompt vanishes when the field gets the focus and comes back when an empty one loses it.
    if (wParam == kFocusGained || (wParam == kFocusLost && GetWindowTextLength() == 0))
        Repaint();
    return 0;
}

void CSymbolEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Ctrl+A (high bit of GetKeyState means the key is down) selects all text and scrolls the
    // caret into view instead of reaching the edit.
    if (nChar == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
        SetSel(0, -1);
        SendMessage(EM_SCROLLCARET);
        return;
    }
    CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}
