/*
 * Emulates the rich edit control over RichTextWidget, a QTextEdit that holds the control's state,
 * so that state moves with the widget. Text, selection and search use document positions. Text
 * goes in and out as Windows-1252 with paragraph breaks as '\r', and streams pass through the rtf
 * readers and writers in 4096-byte pieces through the caller's callback. Format queries merge the
 * selection's runs or blocks and clear the mask bit of each field that differs. Format setters
 * build one change and apply it run by run or block by block, and the character and paragraph
 * setters hold ScopedFormatting so the search cache survives. FormatRange pages through a cached
 * clone laid out for the target width and device, and DefWindowProc maps the EM_ messages onto
 * these methods.
 */
#include "platform/ui/RichEdit.h"

#include "platform/base/Codepage.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/DC.h"
#include "platform/ui/Rtf.h"
#include "platform/ui/WndPrivate_p.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

namespace pellix::ui {

// The widget keeps the control's state, so it follows the window when another object subclasses
// it.
class RichTextWidget : public Hooked<QTextEdit> {
public:
    explicit RichTextWidget(QWidget* parent) : Hooked<QTextEdit>(parent)
    {
        document()->setDocumentMargin(2);
        // Any edit raises the text generation, but not a change made under ScopedFormatting that
        // removes and adds the same count. Bolding five characters reports 5 and 5, so the folded
        // copy stays valid.
        connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
            if (!formatting || removed != added)
                ++textGeneration;
        });
        viewport()->installEventFilter(this);
    }

    // Read by the link-click handling; set through SetEventMask.
    DWORD eventMask = 0;
    bool formatting = false; // our own format changes leave the search text as it is
    // Starts above foldedGeneration (0), so the first Folded call builds the copy.
    quint64 textGeneration = 1;
    // The text folded to lower case in Windows-1252, one byte per document position.
    mutable std::string folded;
    mutable quint64 foldedGeneration = 0;
    // The laid-out copy FormatRange pages through.
    std::unique_ptr<QTextDocument> layoutCopy;
    // -1 matches no real width, so the first FormatRange builds its copy.
    int layoutWidth = -1;
    QPaintDevice* layoutDevice = nullptr;

    QMargins Margins() const { return viewportMargins(); }
    void SetMargins(const QMargins& m) { setViewportMargins(m); }

    const std::string& Folded() const
    {
        // Rebuilt only when the text changed since the last build. Each UTF-16 unit becomes one
        // byte, so byte indices equal document positions. A paragraph separator becomes '\r', and
        // a character with no Windows-1252 byte becomes 0x7F before lowering.
        if (foldedGeneration != textGeneration) {
            const QString text = document()->toRawText();
            folded.assign(static_cast<size_t>(text.size()), '\0');
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char16_t c = text.at(i).unicode();
                const int b = c == QChar::ParagraphSeparator ? '\r' : UnicodeToCp1252(c);
                folded[static_cast<size_t>(i)] = static_cast<char>(Cp1252ToLower(static_cast<unsigned char>(b >= 0 ? b : 0x7F)));
            }
            foldedGeneration = textGeneration;
        }
        return folded;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

} // namespace pellix::ui

using pellix::ui::RichTextWidget;
namespace rtf = pellix::ui::rtf;

namespace {

CString FromQ(const QString& s)
{
    // One output byte per UTF-16 unit, so lengths match document positions: paragraph separators
    // become '\r', line separators '\v' and unmappable characters '?'.
    std::string out;
    out.reserve(static_cast<size_t>(s.size()));
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        if (c == QChar::ParagraphSeparator)
            out += '\r';
        else if (c == 0x2028)
            out += '\v';
        else {
            const int b = pellix::UnicodeToCp1252(c);
            out += b >= 0 ? static_cast<char>(b) : '?';
        }
    }
    return CString(out.data(), static_cast<int>(out.size()));
}

COLORREF ToColorRef(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

QColor FromColorRef(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The runs of [from, to) as (start, end, format) in document order.
template <class Fn>
void ForEachRun(QTextDocument* doc, int from, int to, Fn&& fn)
{
    // Walks blocks from the one holding from while they start before to, and clips each fragment
    // to [from, to); a fragment [3, 10) in range [5, 8) is reported as (5, 8).
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int s = std::max(f.position(), from), e = std::min(f.position() + f.length(), to);
            if (s < e)
                fn(s, e, f.charFormat());
        }
    }
}

struct ScopedFormatting {
    // While this lives, same-length content changes do not raise the text generation. The
    // destructor clears the flag even on an early return.
    explicit ScopedFormatting(RichTextWidget* w) : w(w) { w->formatting = true; }
    ~ScopedFormatting() { w->formatting = false; }
    RichTextWidget* w;
};

} // namespace

bool pellix::ui::RichTextWidget::eventFilter(QObject* watched, QEvent* e)
{
    // Only left presses and double clicks on the viewport, with ENM_LINK set and an owning window,
    // are turned into link notifications.
    if (watched == viewport() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
        auto* me = static_cast<QMouseEvent*>(e);
        // The window object that owns the control now answers (a dialog may have subclassed it).
        CWnd* ctl = pellix::ui::controls_detail::OwnerOf(this);
        if (me->button() == Qt::LeftButton && (eventMask & ENM_LINK) && ctl) {
            const QTextCursor at = cursorForPosition(me->position().toPoint());
            // The character under the mouse is the one after the cursor position when the click
            // lies on its left half; look at both neighbours' runs.
            int pos = at.position();
            QTextCursor probe(document());
            probe.setPosition(pos);
            probe.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            // If the character after the caret position is not linked, the one before it is tried.
            // A click at 7 whose character 7 is plain but character 6 is linked works from 6.
            if (!rtf::IsLinked(probe.charFormat()) && pos > 0) {
                probe.setPosition(pos - 1);
                probe.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
                --pos;
            }
            if (rtf::IsLinked(probe.charFormat())) {
                // The whole linked run around the position.
                int s = pos, en = pos + 1;
                const int len = document()->characterCount() - 1;
                auto linkedAt = [this](int p) {
                    QTextCursor c(document());
                    c.setPosition(p);
                    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
                    return rtf::IsLinked(c.charFormat()) && document()->characterAt(p) != QChar::ParagraphSeparator;
                };
                while (s > 0 && linkedAt(s - 1))
                    --s;
                while (en < len && linkedAt(en))
                    ++en;
                ENLINK link{};
                link.nmhdr.code = EN_LINK;
                link.msg = e->type() == QEvent::MouseButtonPress ? WM_LBUTTONDOWN : WM_LBUTTONDBLCLK;
                link.chrg = {s, en};
                // A parent is notified through NotifyParentNm. Without one, the control's own
                // OnChildNotify receives the header, with sender and id filled in here.
                if (ctl->GetParent()) {
                    ctl->NotifyParentNm(&link.nmhdr);
                } else {
                    link.nmhdr.hwndFrom = ctl->m_hWnd;
                    link.nmhdr.idFrom = ctl->GetDlgCtrlID();
                    LRESULT r = 0;
                    ctl->OnChildNotify(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&link.nmhdr), &r);
                }
                // Returning true consumes the click, so the editor does not move the caret or
                // select as well.
                return true;
            }
        }
    }
    return QTextEdit::eventFilter(watched, e);
}

CRichEditCtrl::CRichEditCtrl() = default;
CRichEditCtrl::~CRichEditCtrl() = default;

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("RICHEDIT20A", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CRichEditCtrl::CreateWidget(LPCSTR, DWORD dwStyle, QWidget* parent)
{
    Private()->plain = false;
    auto* e = new RichTextWidget(parent);
    // TextSelectableByKeyboard is added so the keyboard can select even in read-only mode. Each
    // scroll bar appears only when its WS_ style bit was given.
    e->setReadOnly(dwStyle & ES_READONLY);
    e->setTextInteractionFlags(e->textInteractionFlags() | Qt::TextSelectableByKeyboard);
    e->setLineWrapMode(QTextEdit::WidgetWidth);
    e->setVerticalScrollBarPolicy((dwStyle & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    e->setHorizontalScrollBarPolicy((dwStyle & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!(dwStyle & WS_BORDER))
        e->setFrameStyle(QFrame::NoFrame);
    return e;
}

RichTextWidget* CRichEditCtrl::Edit() const
{
    // Null before the widget exists or when it is not a RichTextWidget; every method below checks
    // for it.
    return dynamic_cast<RichTextWidget*>(GetWidget());
}

// --- Text

void CRichEditCtrl::SetWindowText(LPCSTR lpszString)
{
    RichTextWidget* e = Edit();
    if (!e) {
        CWnd::SetWindowText(lpszString);
        return;
    }
    // The document is cleared, the text is read as plain text from the start, and the caret goes
    // back to position 0.
    e->document()->clear();
    QTextCursor c(e->document());
    rtf::ReadPlain(lpszString ? std::string_view(lpszString) : std::string_view(), c);
    e->setTextCursor(QTextCursor(e->document()));
}

void CRichEditCtrl::GetWindowText(CString& rString) const
{
    RichTextWidget* e = Edit();
    if (!e) {
        CWnd::GetWindowText(rString);
        return;
    }
    rString = FromQ(e->document()->toRawText());
}

long CRichEditCtrl::GetTextLength() const
{
    RichTextWidget* e = Edit();
    // characterCount includes the final paragraph separator, so "abc" counts 4 and reports 3.
    return e ? e->document()->characterCount() - 1 : 0;
}

void CRichEditCtrl::SetSel(long nStart, long nEnd)
{
    RichTextWidget* e = Edit();
    if (!e)
        return;
    const long len = GetTextLength();
    // With length 10, (-1, 3) puts the caret at 10 with no selection. (2, -1) selects 2 to 10.
    // (12, 5) clamps the start to 10 and selects back to 5, anchored at 10.
    if (nStart < 0) {
        nStart = nEnd = len;
    } else if (nEnd < 0 || nEnd > len) {
        nEnd = len;
    }
    nStart = std::clamp(nStart, 0L, len);
    QTextCursor c(e->document());
    c.setPosition(nStart);
    c.setPosition(nEnd, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
}

void CRichEditCtrl::GetSel(long& nStart, long& nEnd) const
{
    RichTextWidget* e = Edit();
    if (!e) {
        nStart = nEnd = 0;
        return;
    }
    // The start and end are reported in order whichever way the selection was made.
    const QTextCursor c = e->textCursor();
    nStart = c.selectionStart();
    nEnd = c.selectionEnd();
}

CString CRichEditCtrl::GetSelText() const
{
    long s = 0, en = 0;
    GetSel(s, en);
    CString out;
    GetTextRange(static_cast<int>(s), static_cast<int>(en), out);
    return out;
}

long CRichEditCtrl::GetTextRange(int nFirst, int nLast, CString& refString) const
{
    refString.Empty();
    RichTextWidget* e = Edit();
    if (!e)
        return 0;
    const int len = static_cast<int>(GetTextLength());
    // A negative or too-large end means the text's end, and the start is clamped to [0, end]. With
    // length 10, (12, -1) gives an empty string and returns 0.
    if (nLast < 0 || nLast > len)
        nLast = len;
    nFirst = std::clamp(nFirst, 0, nLast);
    QTextCursor c(e->document());
    c.setPosition(nFirst);
    c.setPosition(nLast, QTextCursor::KeepAnchor);
    refString = FromQ(c.selectedText());
    return refString.GetLength();
}

void CRichEditCtrl::ReplaceSel(LPCSTR lpszNewText, BOOL)
{
    RichTextWidget* e = Edit();
    if (!e)
        return;
    QTextCursor c = e->textCursor();
    // The selection is removed and the text is read at the cursor; the second parameter is not
    // used.
    c.removeSelectedText();
    rtf::ReadPlain(lpszNewText ? std::string_view(lpszNewText) : std::string_view(), c);
    e->setTextCursor(c);
}

BOOL CRichEditCtrl::SetReadOnly(BOOL bReadOnly)
{
    if (RichTextWidget* e = Edit()) {
        e->setReadOnly(bReadOnly);
        // m_dwStyle is kept in step with the widget, so the style reports the read-only state.
        if (bReadOnly)
            m_dwStyle |= ES_READONLY;
        else
            m_dwStyle &= ~static_cast<DWORD>(ES_READONLY);
        return TRUE;
    }
    return FALSE;
}

void CRichEditCtrl::HideCaret()
{
    // The caret is hidden by giving it zero width, and ShowCaret restores a width of 1.
    if (RichTextWidget* e = Edit())
        e->setCursorWidth(0);
}

void CRichEditCtrl::ShowCaret()
{
    if (RichTextWidget* e = Edit())
        e->setCursorWidth(1);
}

// --- Streams

long CRichEditCtrl::StreamIn(int nFormat, EDITSTREAM& es)
{
    RichTextWidget* e = Edit();
    // dwError is reset first. Without a widget or callback, nothing is read and 0 is returned.
    es.dwError = 0;
    if (!e || !es.pfnCallback)
        return 0;
    // Whatever the source says, a stream is read in pieces and never past what it delivers.
    static constexpr size_t kMaxStream = 256u << 20;
    std::string bytes;
    BYTE chunk[4096];
    for (;;) {
        LONG got = 0;
        // Reading stops on an error, recorded in dwError with the bytes read so far kept, on a
        // count of 0 or less, or at the limit. A count above the buffer size is cut to 4096.
        const DWORD err = es.pfnCallback(es.dwCookie, chunk, static_cast<LONG>(sizeof chunk), &got);
        if (err) {
            es.dwError = err;
            break;
        }
        if (got <= 0)
            break;
        got = std::min<LONG>(got, static_cast<LONG>(sizeof chunk));
        if (bytes.size() + static_cast<size_t>(got) > kMaxStream)
            break;
        bytes.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(got));
    }
    QTextCursor c = e->textCursor();
    // With SFF_SELECTION the stream replaces the selection; otherwise it replaces the whole
    // document.
    if (nFormat & SFF_SELECTION) {
        c.removeSelectedText();
    } else {
        e->document()->clear();
        c = QTextCursor(e->document());
    }
    // RTF is parsed only when asked for and the bytes look like RTF; anything else is read as
    // plain text, and the reader's count is returned.
    const bool asRtf = (nFormat & SF_RTF) && rtf::LooksLikeRtf(bytes);
    const int n = asRtf ? rtf::ReadRtf(bytes, c) : rtf::ReadPlain(bytes, c);
    // A selection replacement leaves the caret where the insertion ended; a whole-document load
    // puts it at the start.
    if (nFormat & SFF_SELECTION)
        e->setTextCursor(c);
    else
        e->setTextCursor(QTextCursor(e->document()));
    return n;
}

long CRichEditCtrl::StreamOut(int nFormat, EDITSTREAM& es)
{
    RichTextWidget* e = Edit();
    es.dwError = 0;
    if (!e || !es.pfnCallback)
        return 0;
    // The whole document is passed to the writers as 0 and -1; SFF_SELECTION passes the ordered
    // selection instead.
    int from = 0, to = -1;
    if (nFormat & SFF_SELECTION) {
        const QTextCursor c = e->textCursor();
        from = c.selectionStart();
        to = c.selectionEnd();
    }
    const std::string out = (nFormat & SF_RTF) ? rtf::WriteRtf(*e->document(), from, to)
                                               : rtf::WritePlain(*e->document(), from, to);
    size_t pos = 0;
    while (pos < out.size()) {
        // The callback gets a writable buffer, so each piece of at most 4096 bytes is copied into
        // it. Ten thousand bytes go out as 4096, 4096 and 1808.
        const LONG want = static_cast<LONG>(std::min<size_t>(out.size() - pos, 4096));
        LONG done = 0;
        BYTE chunk[4096];
        std::memcpy(chunk, out.data() + pos, static_cast<size_t>(want));
        const DWORD err = es.pfnCallback(es.dwCookie, chunk, want, &done);
        if (err) {
            es.dwError = err;
            break;
        }
        if (done <= 0)
            break;
        // The position moves by the amount the callback reports, never by more than it was
        // offered; a report of 0 or less stops the loop. The return value is the total accepted.
        pos += static_cast<size_t>(std::min(done, want));
    }
    return static_cast<long>(pos);
}

// --- Search

long CRichEditCtrl::FindText(DWORD dwFlags, FINDTEXTEXA* p) const
{
    RichTextWidget* e = Edit();
    // Returns -1 without a widget, a request or a search text.
    if (!e || !p || !p->lpstrText)
        return -1;
    const std::string_view needle(p->lpstrText);
    const bool matchCase = dwFlags & FR_MATCHCASE;
    // A search that matches case reads the text as it is; the folded copy is for the others.
    std::string raw;
    // A case-sensitive search converts the text afresh, with '?' for unmappable characters. Both
    // forms hold one byte per position, so indices are document positions.
    if (matchCase)
        raw = FromQ(e->document()->toRawText()).GetString();
    const std::string& hay = matchCase ? raw : e->Folded();
    std::string pat(needle);
    if (!matchCase)
        pellix::Cp1252MakeLower(pat);
    const long len = static_cast<long>(hay.size());
    long from = std::clamp<long>(p->chrg.cpMin, 0, len);
    // A negative cpMax means the text's end.
    long to = p->chrg.cpMax < 0 ? len : std::clamp<long>(p->chrg.cpMax, 0, len);
    p->chrgText = {-1, -1};
    // An empty pattern finds nothing, with chrgText left at {-1, -1}.
    if (pat.empty())
        return -1;
    // Positions outside the text count as non-word characters. "cat" at 2 in "a cat." is a whole
    // word because ' ' and '.' are not alphanumeric.
    auto isWordChar = [&](long i) { return i >= 0 && i < len && pellix::Cp1252IsAlnum(hay[static_cast<size_t>(i)]); };
    auto whole = [&](long at) {
        return !(dwFlags & FR_WHOLEWORD) || (!isWordChar(at - 1) && !isWordChar(at + static_cast<long>(pat.size())));
    };
    if (dwFlags & FR_DOWN) {
        // Each match is tried in turn, and the search ends once a match would run past to. For
        // "bc" in "abcabc" from 2 with to 6, the match at 4 ends at 6 and is returned with {4, 6}.
        for (size_t at = hay.find(pat, static_cast<size_t>(from)); at != std::string::npos; at = hay.find(pat, at + 1)) {
            const long a = static_cast<long>(at);
            if (a + static_cast<long>(pat.size()) > to)
                break;
            if (whole(a)) {
                p->chrgText = {static_cast<LONG>(a), static_cast<LONG>(a + static_cast<long>(pat.size()))};
                return a;
            }
        }
    } else {
        // Upwards: cpMin is where the search starts, cpMax where it ends (before cpMin).
        const long lo = p->chrg.cpMax < 0 ? 0 : std::min(to, from);
        long start = from - static_cast<long>(pat.size());
        for (long a = start; a >= lo; --a) {
            if (hay.compare(static_cast<size_t>(a), pat.size(), pat) == 0 && whole(a)) {
                p->chrgText = {static_cast<LONG>(a), static_cast<LONG>(a + static_cast<long>(pat.size()))};
                return a;
            }
        }
    }
    return -1;
}

// --- Character formats

namespace {

// What the character queries see over the selection (the caret's format without one).
DWORD QueryCharFormat(RichTextWidget* e, CHARFORMAT2& cf, bool extended)
{
    // Every run of the selection is collected, or only the caret's format when nothing is
    // selected.
    const QTextCursor c = e->textCursor();
    std::vector<QTextCharFormat> formats;
    if (c.hasSelection())
        ForEachRun(e->document(), c.selectionStart(), c.selectionEnd(),
                   [&](int, int, const QTextCharFormat& f) { formats.push_back(f); });
    if (formats.empty())
        formats.push_back(c.charFormat());
    const QFont base = e->document()->defaultFont();
    // Every field starts as uniform and loses its bit when a later run differs; the back colour is
    // reported only to extended callers.
    DWORD mask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK | CFM_FACE | CFM_SIZE |
                 CFM_COLOR | (extended ? CFM_BACKCOLOR : 0u);
    auto effects = [](const QTextCharFormat& raw) {
        // Effects are read from rtf's logical format, except the link flag, which is read from the
        // raw one. A missing brush or NoBrush counts as the automatic colour.
        const QTextCharFormat f = rtf::LogicalFormat(raw);
        DWORD fx = 0;
        if (f.fontWeight() >= QFont::Bold)
            fx |= CFE_BOLD;
        if (f.fontItalic())
            fx |= CFE_ITALIC;
        if (f.fontUnderline())
            fx |= CFE_UNDERLINE;
        if (f.fontStrikeOut())
            fx |= CFE_STRIKEOUT;
        if (f.boolProperty(rtf::kProtected))
            fx |= CFE_PROTECTED;
        if (rtf::IsLinked(raw))
            fx |= CFE_LINK;
        if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush)
            fx |= CFE_AUTOCOLOR;
        if (!f.hasProperty(QTextFormat::BackgroundBrush) || f.background().style() == Qt::NoBrush)
            fx |= CFE_AUTOBACKCOLOR;
        return fx;
    };
    auto face = [&](const QTextCharFormat& f) {
        const QStringList fam = f.fontFamilies().toStringList();
        return fam.isEmpty() ? base.family() : fam.front();
    };
    auto twips = [&](const QTextCharFormat& f) {
        const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : base.pointSizeF();
        // Points times 20, falling back to the document's default font: 10.5 pt gives 210.
        return static_cast<LONG>(std::lround(pt * 20));
    };
    auto fore = [](const QTextCharFormat& raw) {
        const QTextCharFormat f = rtf::LogicalFormat(raw);
        // Text without its own foreground reports 0.
        return f.hasProperty(QTextFormat::ForegroundBrush) ? ToColorRef(f.foreground().color()) : 0u;
    };
    auto back = [](const QTextCharFormat& f) {
        return f.hasProperty(QTextFormat::BackgroundBrush) ? ToColorRef(f.background().color()) : 0u;
    };
    const QTextCharFormat& first = formats.front();
    const DWORD fx0 = effects(first);
    for (size_t i = 1; i < formats.size(); ++i) {
        const DWORD fx = effects(formats[i]);
        const DWORD differ = fx ^ fx0;
        // Clearing mask bits by the effect difference works because these effect bits share their
        // values with the matching CFM_ bits. A half-bold selection clears CFM_BOLD, while
        // dwEffects keeps the first run's bold bit.
        mask &= ~(differ & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK));
        if ((differ & CFE_AUTOCOLOR) || fore(formats[i]) != fore(first))
            mask &= ~CFM_COLOR;
        if ((differ & CFE_AUTOBACKCOLOR) || back(formats[i]) != back(first))
            mask &= ~CFM_BACKCOLOR;
        if (face(formats[i]) != face(first))
            mask &= ~CFM_FACE;
        if (twips(formats[i]) != twips(first))
            mask &= ~CFM_SIZE;
    }
    cf.dwMask = mask;
    // All values come from the first run; non-extended callers never see CFE_AUTOBACKCOLOR.
    cf.dwEffects = fx0 & (extended ? 0xFFFFFFFFu : ~static_cast<DWORD>(CFE_AUTOBACKCOLOR));
    cf.yHeight = twips(first);
    cf.yOffset = 0;
    cf.crTextColor = fore(first);
    cf.bCharSet = 0;
    cf.bPitchAndFamily = 0;
    const std::string name = pellix::Utf8ToCp1252(face(first).toStdString());
    std::memset(cf.szFaceName, 0, sizeof cf.szFaceName);
    // The face name is converted to Windows-1252, zero-filled and cut so a terminating zero always
    // remains.
    std::memcpy(cf.szFaceName, name.data(), std::min(name.size(), sizeof cf.szFaceName - 1));
    if (extended) {
        // The weight follows the bold effect only: 700 or 400.
        cf.wWeight = (fx0 & CFE_BOLD) ? 700 : 400;
        cf.crBackColor = back(first);
    }
    return mask;
}

BOOL ApplyCharFormat(RichTextWidget* e, const CHARFORMAT2& cf, bool extended)
{
    QTextCharFormat change;
    // Only fields whose mask bit is set go into the change, and each effect bit is read only under
    // its mask.
    const DWORD m = cf.dwMask;
    if (m & CFM_BOLD)
        change.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (m & CFM_ITALIC)
        change.setFontItalic(cf.dwEffects & CFE_ITALIC);
    if (m & CFM_UNDERLINE)
        change.setFontUnderline(cf.dwEffects & CFE_UNDERLINE);
    if (m & CFM_STRIKEOUT)
        change.setFontStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
    if (m & CFM_PROTECTED)
        change.setProperty(rtf::kProtected, (cf.dwEffects & CFE_PROTECTED) != 0);
    if (m & CFM_LINK)
        change.setProperty(rtf::kLink, (cf.dwEffects & CFE_LINK) != 0);
    if (m & CFM_FACE) {
        const CString face(cf.szFaceName, static_cast<int>(strnlen(cf.szFaceName, sizeof cf.szFaceName)));
        change.setFontFamilies(QStringList{pellix::ui::ToQt(face)});
    }
    // Twips are divided by 20 and capped at 32760: 240 gives 12 pt. Heights of 0 or less are
    // ignored.
    if ((m & CFM_SIZE) && cf.yHeight > 0)
        change.setFontPointSize(std::min(cf.yHeight, 32760) / 20.0);
    // An automatic colour is not put into the change but cleared after merging. Linked text clears
    // rtf's kPlainForeground instead of its foreground.
    const bool autoColour = (m & CFM_COLOR) && (cf.dwEffects & CFE_AUTOCOLOR);
    if ((m & CFM_COLOR) && !autoColour)
        change.setForeground(FromColorRef(cf.crTextColor));
    const bool backGiven = extended && (m & CFM_BACKCOLOR);
    const bool autoBack = backGiven && (cf.dwEffects & CFE_AUTOBACKCOLOR);
    if (backGiven && !autoBack)
        change.setBackground(FromColorRef(cf.crBackColor));

    auto apply = [&](const QTextCharFormat& current) {
        // Each run's format is merged with the change, so attributes the mask leaves out stay as
        // they were.
        QTextCharFormat f = rtf::ApplyLogical(current, change);
        if (autoColour) {
            if (rtf::IsLinked(f))
                f.clearProperty(rtf::kPlainForeground);
            else
                f.clearForeground();
        }
        if (autoBack)
            f.clearBackground();
        return f;
    };
    ScopedFormatting guard(e);
    QTextCursor c = e->textCursor();
    // Without a selection, only the caret's format changes; it is set back on the widget so text
    // typed next uses it.
    if (!c.hasSelection()) {
        c.setCharFormat(apply(c.charFormat()));
        e->setTextCursor(c);
        return TRUE;
    }
    // Runs are collected before any change, since setting a format can split or merge the
    // fragments being walked. They are then applied in one edit block, which makes a single undo
    // step.
    std::vector<std::tuple<int, int, QTextCharFormat>> runs;
    ForEachRun(e->document(), c.selectionStart(), c.selectionEnd(),
               [&](int s, int en, const QTextCharFormat& f) { runs.emplace_back(s, en, apply(f)); });
    QTextCursor w(e->document());
    w.beginEditBlock();
    for (const auto& [s, en, f] : runs) {
        w.setPosition(s);
        w.setPosition(en, QTextCursor::KeepAnchor);
        w.setCharFormat(f);
    }
    w.endEditBlock();
    return TRUE;
}

} // namespace

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const
{
    RichTextWidget* e = Edit();
    if (!e)
        return 0;
    CHARFORMAT2 full{};
    const DWORD mask = QueryCharFormat(e, full, false);
    // The query fills a zeroed CHARFORMAT2 that is sliced into the caller's structure, keeping the
    // caller's cbSize.
    const UINT size = cf.cbSize;
    cf = static_cast<const CHARFORMAT&>(full);
    cf.cbSize = size;
    return mask;
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT2& cf) const
{
    RichTextWidget* e = Edit();
    if (!e)
        return 0;
    // Extended fields are read and written only when cbSize covers a CHARFORMAT2.
    const bool extended = cf.cbSize >= sizeof(CHARFORMAT2);
    return QueryCharFormat(e, cf, extended);
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf)
{
    RichTextWidget* e = Edit();
    if (!e)
        return FALSE;
    CHARFORMAT2 full{};
    // The short structure is copied into a zeroed CHARFORMAT2 and never applied as extended.
    static_cast<CHARFORMAT&>(full) = cf;
    return ApplyCharFormat(e, full, false);
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT2& cf)
{
    RichTextWidget* e = Edit();
    return e ? ApplyCharFormat(e, cf, cf.cbSize >= sizeof(CHARFORMAT2)) : FALSE;
}

// --- Paragraph formats

namespace {

WORD AlignmentOf(const QTextBlockFormat& bf)
{
    // Only horizontal bits count, tested as right, centre, justify; anything else reports left.
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        return PFA_RIGHT;
    if (a & Qt::AlignHCenter)
        return PFA_CENTER;
    if (a & Qt::AlignJustify)
        return PFA_JUSTIFY;
    return PFA_LEFT;
}

template <class Fn>
void ForEachBlock(QTextDocument* doc, const QTextCursor& c, Fn&& fn)
{
    // Visits every block from the selection's start block through the block holding its end; a
    // bare caret visits one block.
    const QTextBlock last = doc->findBlock(c.selectionEnd());
    for (QTextBlock b = doc->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
        fn(b);
        if (b == last)
            break;
    }
}

} // namespace

DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT& pf) const
{
    RichTextWidget* e = Edit();
    if (!e)
        return 0;
    const QTextCursor c = e->textCursor();
    DWORD mask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_NUMBERING;
    bool first = true;
    // The first block fills pf and each later block clears the bit of any value that differs. The
    // start indent is left plus first-line indent and the offset is its negation: left 720 and
    // first -360 give start 360 and offset 360.
    ForEachBlock(e->document(), c, [&](const QTextBlock& b) {
        const QTextBlockFormat bf = b.blockFormat();
        const auto [li, ri, fi] = rtf::IndentsOf(bf);
        const WORD numbering = rtf::IsBulleted(b) ? PFN_BULLET : 0;
        const WORD align = AlignmentOf(bf);
        if (first) {
            pf.dxStartIndent = li + fi;
            pf.dxRightIndent = ri;
            pf.dxOffset = -fi;
            pf.wNumbering = numbering;
            pf.wAlignment = align;
            first = false;
            return;
        }
        if (li + fi != pf.dxStartIndent)
            mask &= ~PFM_STARTINDENT;
        if (ri != pf.dxRightIndent)
            mask &= ~PFM_RIGHTINDENT;
        if (-fi != pf.dxOffset)
            mask &= ~PFM_OFFSET;
        if (numbering != pf.wNumbering)
            mask &= ~PFM_NUMBERING;
        if (align != pf.wAlignment)
            mask &= ~PFM_ALIGNMENT;
    });
    pf.dwMask = mask;
    // Tabs are not reported.
    pf.cTabCount = 0;
    return mask;
}

BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT& pf)
{
    RichTextWidget* e = Edit();
    if (!e)
        return FALSE;
    ScopedFormatting guard(e);
    const QTextCursor sel = e->textCursor();
    QTextCursor w(e->document());
    w.beginEditBlock();
    QTextList* list = nullptr;
    ForEachBlock(e->document(), sel, [&](const QTextBlock& b) {
        QTextBlockFormat bf = b.blockFormat();
        rtf::Indents in = rtf::IndentsOf(bf);
        // The current start is taken before any change. A given offset sets the first-line indent
        // to its negation, and left becomes the start minus that: start 360 and offset 360 give
        // first -360 and left 720.
        const int start = in.left + in.first;
        if (pf.dwMask & PFM_OFFSET)
            in.first = -pf.dxOffset;
        in.left = ((pf.dwMask & PFM_STARTINDENT) ? pf.dxStartIndent : start) - in.first;
        if (pf.dwMask & PFM_RIGHTINDENT)
            in.right = pf.dxRightIndent;
        rtf::SetIndents(bf, in);
        if (pf.dwMask & PFM_ALIGNMENT) {
            switch (pf.wAlignment) {
            // AlignAbsolute keeps left and right from swapping in right-to-left text.
            case PFA_RIGHT: bf.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
            case PFA_CENTER: bf.setAlignment(Qt::AlignHCenter); break;
            case PFA_JUSTIFY: bf.setAlignment(Qt::AlignJustify); break;
            default: bf.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
            }
        }
        w.setPosition(b.position());
        w.setBlockFormat(bf);
        if (pf.dwMask & PFM_NUMBERING) {
            // The first unbulleted block starts a list with rtf's bullet format and later ones
            // join it; blocks already bulleted stay in their lists.
            if (pf.wNumbering == PFN_BULLET) {
                if (!rtf::IsBulleted(b)) {
                    if (list)
                        list->add(b);
                    else
                        list = w.createList(rtf::BulletListFormat());
                }
            } else if (QTextList* l = b.textList()) {
                // Leaving a list does not reset the block's list indent, so it is set to 0 here.
                l->remove(b);
                QTextBlockFormat plain = b.blockFormat();
                plain.setIndent(0);
                w.setBlockFormat(plain);
            }
        }
    });
    w.endEditBlock();
    return TRUE;
}

// --- Layout

BOOL CRichEditCtrl::SetTargetDevice(HDC, long lLineWidth)
{
    RichTextWidget* e = Edit();
    if (!e)
        return FALSE;
    // A width of 0 wraps at the widget's width and 1 turns wrapping off; any other width is
    // converted from twips through rtf::kTwipsPerPixel. The device handle is not used.
    if (lLineWidth == 0) {
        e->setLineWrapMode(QTextEdit::WidgetWidth);
    } else if (lLineWidth == 1) {
        e->setLineWrapMode(QTextEdit::NoWrap);
    } else {
        e->setLineWrapMode(QTextEdit::FixedPixelWidth);
        e->setLineWrapColumnOrWidth(static_cast<int>(lLineWidth / rtf::kTwipsPerPixel));
    }
    return TRUE;
}

void CRichEditCtrl::SetMargins(UINT nLeft, UINT nRight)
{
    // Sent as a message, so a subclass handling EM_SETMARGINS sees it before DefWindowProc.
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(nLeft, nRight));
}

DWORD CRichEditCtrl::GetEventMask() const
{
    RichTextWidget* e = Edit();
    return e ? e->eventMask : 0;
}

DWORD CRichEditCtrl::SetEventMask(DWORD dwEventMask)
{
    RichTextWidget* e = Edit();
    if (!e)
        return 0;
    const DWORD old = e->eventMask;
    e->eventMask = dwEventMask;
    return old;
}

LRESULT CRichEditCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    RichTextWidget* e = Edit();
    switch (message) {
    case EM_GETEVENTMASK:
        return static_cast<LRESULT>(GetEventMask());
    case EM_SETEVENTMASK:
        return static_cast<LRESULT>(SetEventMask(static_cast<DWORD>(lParam)));
    case EM_SETTARGETDEVICE:
        return SetTargetDevice(reinterpret_cast<HDC>(wParam), static_cast<long>(lParam));
    case EM_SETMARGINS:
        if (e) {
            const QMargins m = e->Margins();
            // The low word gives the left margin and the high word the right; a side whose flag is
            // missing keeps its margin, and top and bottom are unchanged.
            const int left = (wParam & EC_LEFTMARGIN) ? LOWORD(lParam) : m.left();
            const int right = (wParam & EC_RIGHTMARGIN) ? HIWORD(lParam) : m.right();
            e->SetMargins(QMargins(left, m.top(), right, m.bottom()));
        }
        return 0;
    case EM_EXSETSEL:
        // A null range pointer is ignored for both selection messages.
        if (auto* cr = reinterpret_cast<CHARRANGE*>(lParam))
            SetSel(cr->cpMin, cr->cpMax);
        return 0;
    case EM_EXGETSEL:
        if (auto* cr = reinterpret_cast<CHARRANGE*>(lParam))
            GetSel(*cr);
        return 0;
    case EM_FINDTEXTEX:
        return FindText(static_cast<DWORD>(wParam), reinterpret_cast<FINDTEXTEXA*>(lParam));
    case EM_STREAMIN:
        return lParam ? StreamIn(static_cast<int>(wParam), *reinterpret_cast<EDITSTREAM*>(lParam)) : 0;
    case EM_STREAMOUT:
        return lParam ? StreamOut(static_cast<int>(wParam), *reinterpret_cast<EDITSTREAM*>(lParam)) : 0;
    case EM_FORMATRANGE:
        return FormatRange(reinterpret_cast<FORMATRANGE*>(lParam), static_cast<BOOL>(wParam));
    case WM_VSCROLL:
        // Thumb messages move the vertical bar to the position in the high word, SB_TOP moves it
        // to 0, and other codes do nothing.
        if (e && (LOWORD(wParam) == SB_THUMBPOSITION || LOWORD(wParam) == SB_THUMBTRACK))
            e->verticalScrollBar()->setValue(HIWORD(wParam));
        else if (e && LOWORD(wParam) == SB_TOP)
            e->verticalScrollBar()->setValue(0);
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// --- Printing

long CRichEditCtrl::FormatRange(FORMATRANGE* pfr, BOOL bDisplay)
{
    RichTextWidget* e = Edit();
    if (!e)
        return 0;
    // A null request releases the cached layout copy.
    if (!pfr) {
        e->layoutCopy.reset();
        return 0;
    }
    CDC* dc = CDC::FromHandle(pfr->hdc);
    QPainter* painter = dc ? dc->Painter() : nullptr;
    // Without a device context the page is laid out at 96 dpi.
    const int dpiX = dc ? dc->GetDeviceCaps(LOGPIXELSX) : 96;
    const int dpiY = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    // Twips become pixels with 64-bit arithmetic, truncated. Right and bottom lose one pixel
    // because QRect corners are inclusive, so 0 to 14400 twips at 96 dpi gives a width of 960.
    auto px = [](LONG twips, int dpi) { return static_cast<int>(static_cast<long long>(twips) * dpi / 1440); };
    const QRect area(QPoint(px(pfr->rc.left, dpiX), px(pfr->rc.top, dpiY)),
                     QPoint(px(pfr->rc.right, dpiX) - 1, px(pfr->rc.bottom, dpiY) - 1));
    const int len = static_cast<int>(GetTextLength());
    const int from = std::clamp<int>(pfr->chrg.cpMin, 0, len);
    // A negative cpMax means the text's end. Otherwise the end is clamped between from and the
    // length.
    const int to = pfr->chrg.cpMax < 0 ? len : std::clamp<int>(pfr->chrg.cpMax, from, len);
    // An empty range or area returns from and leaves rc as given.
    if (from >= to || area.width() <= 0 || area.height() <= 0)
        return from;

    // One laid-out copy per width and device, kept until the cache is released.
    QPaintDevice* device = painter ? painter->device() : nullptr;
    // The copy is rebuilt only when the width or device changes, without margins, so edits made
    // after it was built reach it only after a FormatRange(nullptr).
    if (!e->layoutCopy || e->layoutWidth != area.width() || e->layoutDevice != device) {
        e->layoutCopy.reset(e->document()->clone());
        e->layoutCopy->setDocumentMargin(0);
        if (device)
            e->layoutCopy->documentLayout()->setPaintDevice(device);
        e->layoutCopy->setTextWidth(area.width());
        e->layoutWidth = area.width();
        e->layoutDevice = device;
    }
    QTextDocument* doc = e->layoutCopy.get();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();

    // The lines from `from` on that fit into the area's height.
    const QTextBlock firstBlock = doc->findBlock(from);
    const QTextLine firstLine = firstBlock.layout()->lineForTextPosition(from - firstBlock.position());
    // The page's top is the line holding from, so a page can begin in the middle of a paragraph.
    const double top = layout->blockBoundingRect(firstBlock).top() + (firstLine.isValid() ? firstLine.y() : 0);
    int next = from;
    double bottom = top;
    bool full = false;
    for (QTextBlock b = firstBlock; b.isValid() && b.position() < to && !full; b = b.next()) {
        const double by = layout->blockBoundingRect(b).top();
        QTextLayout* tl = b.layout();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const int lineStart = b.position() + line.textStart();
            const int lineEnd = lineStart + line.textLength();
            // Lines ending at or before from are skipped, except an empty line starting exactly at
            // from.
            if (lineEnd <= from && !(lineStart == from))
                continue;
            // The first line whose bottom, measured from top, passes the area's height ends both
            // loops.
            if (by + line.y() + line.height() - top > area.height()) {
                full = true;
                break;
            }
            bottom = by + line.y() + line.height();
            // The line's end, with the paragraph break after the block's last line.
            next = (i == tl->lineCount() - 1) ? b.position() + b.length() : lineEnd;
            if (next >= to)
                break;
        }
    }
    next = std::min(next, to);
    // As the platform does, the rectangle's bottom tells how far the text reached.
    pfr->rc.bottom = pfr->rc.top + static_cast<LONG>(std::lround((bottom - top) * 1440.0 / dpiY));
    if (bDisplay && painter && next > from) {
        painter->save();
        const CPoint vp = dc->GetViewportOrg(), wo = dc->GetWindowOrg();
        painter->resetTransform();
        // The copy's y = top lands on the area's top, after the device context's viewport and
        // window origins. The clip keeps lines below the last one that fits from being drawn.
        painter->translate(vp.x - wo.x + area.left(), vp.y - wo.y + area.top() - top);
        const QRectF clip(0, top, area.width(), bottom - top);
        painter->setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = clip;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(painter, ctx);
        painter->restore();
    }
    // The first character not yet printed; calling again from it prints the next page until it
    // reaches to.
    return next;
}
