/*
 * Builds the standard Windows controls on Qt widgets. NewControlObject picks the C++ object for a
 * window class name, and each control's CreateWidget builds the matching Qt widget from its style
 * bits. OnWidgetCreated then chooses the colour message and the focus notifications, and it
 * connects Qt signals to notifications that are sent through NotifyParent by whichever object owns
 * the widget at that moment. Member calls and messages (DefWindowProc) read and write the widget,
 * and changes made by code are muted with Quiet. Combo boxes and list boxes share ItemList, and
 * multi-line edits keep a CR LF copy of their text that is updated on each document change.
 */
#include "platform/ui/Controls.h"
#include "platform/ui/ComboBoxEx.h"

#include "platform/base/Codepage.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FieldLimit.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/WndPrivate_p.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <QValidator>

#include <algorithm>
#include <cstring>

// The run-time class of each control: CStatusBar derives from CStatusBarCtrl and the others from
// CWnd.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBar, CStatusBarCtrl)

using namespace pellix::ui;

namespace pellix::ui {

std::unique_ptr<CWnd> NewControlObject(const std::string& cls)
{
    // The class name is compared in upper case, so "Button" and "BUTTON" give the same object. Any
    // name that starts with RICHEDIT gives a rich edit, and a name not listed gives a plain CWnd.
    QString c = QString::fromStdString(cls).toUpper();
    if (c == "BUTTON") return std::make_unique<CButton>();
    if (c == "STATIC") return std::make_unique<CStatic>();
    if (c == "EDIT") return std::make_unique<CEdit>();
    if (c.startsWith("RICHEDIT")) return std::make_unique<CRichEditCtrl>();
    if (c == "COMBOBOX") return std::make_unique<CComboBox>();
    if (c == "COMBOBOXEX32") return std::make_unique<CComboBoxEx>();
    if (c == "LISTBOX") return std::make_unique<CListBox>();
    if (c == "MSCTLS_PROGRESS32") return std::make_unique<CProgressCtrl>();
    if (c == "MSCTLS_TRACKBAR32") return std::make_unique<CSliderCtrl>();
    if (c == "SYSTREEVIEW32") return std::make_unique<CTreeCtrl>();
    if (c == "SYSLISTVIEW32") return std::make_unique<CListCtrl>();
    if (c == "SYSTABCONTROL32") return std::make_unique<CTabCtrl>();
    if (c == "MSCTLS_STATUSBAR32") return std::make_unique<CStatusBarCtrl>();
    return std::make_unique<CWnd>();
}

void controls_detail::PaintThroughDC(QWidget* w, const QColor& background, const std::function<void(CDC&)>& draw)
{
    // Drawing happens off screen. The image has the widget's size but is at least 1 by 1, so an
    // empty widget still gets a usable image, and it is filled with the background colour before
    // the callback draws through the DC.
    QImage img(w->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(background);
    {
        CDC dc;
        dc.AttachImage(&img);
        draw(dc);
    }
    QPainter p(w);
    p.drawImage(0, 0, img);
}

} // namespace pellix::ui

using namespace pellix::ui::controls_detail;

namespace {

// The items of a combo box or a list box: texts in rows, each with a number (the item data).
// Both keep them in a Qt item model; what the two boxes do alike is done here once.
class ItemList {
public:
    // The model may be null when the box has no widget yet. Every call then answers as it would
    // for an empty list: count 0, empty text, -1 for indexes.
    explicit ItemList(QAbstractItemModel* model) : m_model(model) {}

    int Count() const { return m_model ? m_model->rowCount() : 0; }
    bool Has(int n) const { return n >= 0 && n < Count(); }
    CString Text(int n) const
    {
        return Has(n) ? FromQt(m_model->index(n, 0).data(Qt::DisplayRole).toString()) : CString();
    }
    // Copies the text with its terminator; its length, or -1 (CB_ERR, LB_ERR) off the list.
    int CopyText(int n, LPSTR buffer) const
    {
        if (!Has(n))
            return -1;
        const CString text = Text(n);
        // A null buffer only asks for the length. Otherwise the caller's buffer must have room for
        // the length plus 1 for the terminator.
        if (buffer)
            std::memcpy(buffer, text.GetString(), static_cast<size_t>(text.GetLength()) + 1);
        return text.GetLength();
    }
    int TextLength(int n) const { return Has(n) ? Text(n).GetLength() : -1; }
    DWORD_PTR Data(int n) const
    {
        // An index off the list gives -1 cast to DWORD_PTR, which has all bits set.
        return Has(n) ? static_cast<DWORD_PTR>(m_model->index(n, 0).data(kDataRole).toULongLong())
                      : static_cast<DWORD_PTR>(-1);
    }
    int SetData(int n, DWORD_PTR data)
    {
        if (!Has(n))
            return -1;
        m_model->setData(m_model->index(n, 0), QVariant::fromValue<qulonglong>(data), kDataRole);
        return 0;
    }
    // Where a new item goes: at the end, or in order (case-insensitive, Windows-1252) when sorted.
    int InsertionIndex(const CString& item, bool sorted) const
    {
        // Unsorted insertion starts past the last item, so the loop does not run. Sorted insertion
        // moves past every item that compares less or equal, so a new item goes after its equals.
        // With "apple", "Banana", "cherry", adding "banana" gives 2.
        int i = sorted ? 0 : Count();
        while (i < Count() && pellix::Cp1252CompareNoCase(Text(i).View(), item.View()) <= 0)
            ++i;
        return i;
    }
    // The first item after `startAfter` (wrapping around) that starts with `s`, or equals it
    // when `exact`; case-insensitive. -1 when none does.
    int Find(int startAfter, LPCSTR s, bool exact) const
    {
        const int count = Count();
        const CString wanted(s ? s : "");
        if (count <= 0)
            return -1;
        // A start below -1 or at or past the count searches from item 0, the same as -1. With
        // count 4 and startAfter 2, the items are checked in the order 3, 0, 1, 2. An empty s is a
        // prefix of every item, so the item after the start is returned.
        const int start = (startAfter < -1 || startAfter >= count) ? -1 : startAfter;
        for (int k = 1; k <= count; ++k) {
            const int i = (start + k) % count;
            const CString t = Text(i);
            if (exact) {
                if (pellix::Cp1252CompareNoCase(t.View(), wanted.View()) == 0)
                    return i;
            } else if (t.GetLength() >= wanted.GetLength() &&
                       pellix::Cp1252CompareNoCase(t.View().substr(0, static_cast<size_t>(wanted.GetLength())),
                                                   wanted.View()) == 0) {
                return i;
            }
        }
        return -1;
    }

private:
    QAbstractItemModel* m_model;
};

ItemList ItemsOf(const CComboBox* box)
{
    // A box that has no widget yet gives a list over no model.
    auto* c = W<QComboBox>(box);
    return ItemList(c ? c->model() : nullptr);
}

ItemList ItemsOf(const CListBox* box)
{
    auto* l = W<QListWidget>(box);
    return ItemList(l ? l->model() : nullptr);
}

// Selects the first item FindString finds.
template <class Box>
int SelectFound(Box* box, int startAfter, LPCSTR s)
{
    // When no item matches, the current selection is left as it is.
    const int i = box->FindString(startAfter, s);
    if (i >= 0)
        box->SetCurSel(i);
    return i;
}

} // namespace

// =============================================================================================
// CButton

namespace {
// A separate type for push buttons and push-like check boxes. Painting by the owner is chosen in
// CButton::OnQtEvent from the BS_OWNERDRAW style, not from this type.
class OwnerDrawButton final : public Hooked<QPushButton> {
public:
    using Hooked<QPushButton>::Hooked;
};

// A group box as Windows draws it: a frame line and a title, nothing filled, so the dialog's own
// painting and the controls inside show through; it lies beneath its siblings and takes no clicks.
class FrameGroupBox final : public Hooked<QGroupBox> {
public:
    explicit FrameGroupBox(QWidget* parent) : Hooked<QGroupBox>(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFontMetrics fm(font());
        // The frame line starts half a text height down so that the middle of the title sits on
        // it. E.g. a text height of 14 puts the frame top at 7.
        const int top = fm.height() / 2;
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(QRect(0, top, width() - 1, height() - top - 1));
        if (title().isEmpty())
            return;
        // The title box is 6 pixels in from the left and 4 pixels wider than the text. Filling it
        // with the window colour cuts the frame line behind the title.
        const QRect text(6, 0, fm.horizontalAdvance(title()) + 4, fm.height());
        p.fillRect(text, palette().window());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(text, Qt::AlignCenter, title());
    }
};
} // namespace

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

QWidget* CButton::CreateWidget(LPCSTR, DWORD dwStyle, QWidget* parent)
{
    // The BS_TYPEMASK bits choose the widget. Check-box kinds give a QCheckBox, or a checkable
    // push button with BS_PUSHLIKE. Radio kinds give a QRadioButton, a group box gives a
    // FrameGroupBox, and every other kind, owner-draw included, gives a push button.
    switch (dwStyle & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        if (dwStyle & BS_PUSHLIKE) {
            // A check box that looks like a push button: pressed while checked.
            auto* pushLike = new OwnerDrawButton(parent);
            pushLike->setAutoDefault(false);
            pushLike->setCheckable(true);
            return pushLike;
        }
        auto* b = new Hooked<QCheckBox>(parent);
        b->setTristate((dwStyle & BS_TYPEMASK) == BS_3STATE || (dwStyle & BS_TYPEMASK) == BS_AUTO3STATE);
        return b;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* b = new Hooked<QRadioButton>(parent);
        b->setAutoExclusive(false); // groups are managed here, by WS_GROUP
        return b;
    }
    case BS_GROUPBOX: {
        auto* g = new FrameGroupBox(parent);
        // Lowering puts the group box beneath the siblings that already exist, so it draws behind
        // the controls it frames.
        g->lower();
        return g;
    }
    default: {
        auto* b = new OwnerDrawButton(parent);
        b->setDefault((dwStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        // With autoDefault off, a push button does not become the default button just because it
        // has the focus. Only BS_DEFPUSHBUTTON makes it the default.
        b->setAutoDefault(false);
        b->setCheckable((dwStyle & BS_PUSHLIKE) != 0);
        return b;
    }
    }
}

void CButton::OnWidgetCreated()
{
    Private()->plain = false;
    const UINT kind = m_dwStyle & BS_TYPEMASK;
    // Push-style buttons ask their parent for colours with WM_CTLCOLORBTN. Check boxes, radio
    // buttons and group boxes ask with WM_CTLCOLORSTATIC.
    const bool push = kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_OWNERDRAW || (m_dwStyle & BS_PUSHLIKE);
    Private()->ctlColorMessage = push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
    if (auto* b = W<QAbstractButton>(this)) {
        const UINT type = m_dwStyle & BS_TYPEMASK;
        // Manual check boxes and radio buttons only report the click; the owner sets the state.
        if (type == BS_CHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE) {
            QObject::connect(b, &QAbstractButton::clicked, b, [b](bool) {
                // Qt has already flipped the check when clicked is emitted. Flipping it back under
                // Quiet restores the old state without signals, so the owner only gets BN_CLICKED
                // and decides the state itself.
                Quiet q(b);
                b->setChecked(!b->isChecked());
            });
        }
        if (type == BS_AUTORADIOBUTTON) {
            QObject::connect(b, &QAbstractButton::clicked, b, [b](bool) {
                // The object that owns the widget now: a dialog may have subclassed it.
                auto* self = dynamic_cast<CButton*>(OwnerOf(b));
                if (!self)
                    return;
                // Uncheck the other automatic radio buttons of the group.
                CWnd* first = self;
                // The loop walks back to the first control of the group: the nearest one at or
                // before this button that has WS_GROUP, or the first sibling if none has it. The
                // next loop then walks forward until another WS_GROUP starts a new group. With
                // siblings A (WS_GROUP), B, C, D (WS_GROUP), clicking C visits A, B and C, stops
                // at D, and unchecks A or B if they are automatic radio buttons.
                while (!(first->GetStyle() & WS_GROUP)) {
                    CWnd* prev = first->GetWindow(GW_HWNDPREV);
                    if (!prev)
                        break;
                    first = prev;
                }
                for (CWnd* c = first; c; c = c->GetWindow(GW_HWNDNEXT)) {
                    if (c != first && (c->GetStyle() & WS_GROUP))
                        break;
                    if (auto* rb = dynamic_cast<CButton*>(c); rb && rb != self && (rb->GetButtonStyle() == BS_AUTORADIOBUTTON))
                        rb->SetCheck(BST_UNCHECKED);
                }
                // The button is checked after the others. A click on an already checked radio
                // button has just unchecked it in Qt, and this checks it again.
                self->SetCheck(BST_CHECKED);
            });
        }
        // This handler is connected last, and Qt calls handlers in the order they were connected.
        // So BN_CLICKED goes out after the state handlers above have run, and the owner reads the
        // final check state.
        QObject::connect(b, &QAbstractButton::clicked, b, [b](bool) {
            if (CWnd* self = OwnerOf(b))
                self->NotifyParent(BN_CLICKED);
        });
    }
}

BOOL CButton::OnQtEvent(QEvent* e)
{
    // Painting is taken over only for owner-draw buttons. Any other event or style returns FALSE
    // and is left to the widget.
    if (e->type() != QEvent::Paint || (m_dwStyle & BS_TYPEMASK) != BS_OWNERDRAW)
        return FALSE;
    QWidget* w = GetWidget();
    auto* b = qobject_cast<QAbstractButton*>(w);
    PaintThroughDC(w, w->palette().color(QPalette::Button), [&](CDC& dc) {
        // The owner paints through a DC clipped to the area being repainted.
        const QRect area = static_cast<QPaintEvent*>(e)->rect();
        if (area != w->rect())
            dc.IntersectClipRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = m_nID;
        dis.itemAction = ODA_DRAWENTIRE;
        // The owner's item state is built from the widget: pressed, disabled, focused and checked.
        // rcItem is always the whole button, even when only part of it is repainted.
        dis.itemState = (b && b->isDown() ? ODS_SELECTED : 0) | (w->isEnabled() ? 0 : ODS_DISABLED) |
                        (w->hasFocus() ? ODS_FOCUS : 0) | (b && b->isChecked() ? ODS_CHECKED : 0);
        dis.hwndItem = m_hWnd;
        dis.hDC = dc.GetSafeHdc();
        dis.rcItem = RECT{0, 0, w->width(), w->height()};
        SendDrawItem(this, dis);
    });
    return TRUE;
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Draw requests reflected from the parent go to ReflectDrawItem first. Everything else goes to
    // CWnd's handling.
    if (ReflectDrawItem(this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_GETCHECK: return GetCheck();
    case BM_SETCHECK: SetCheck(static_cast<int>(wParam)); return 0;
    case BM_CLICK:
        // BM_CLICK goes through Qt's click(), so the same clicked handlers run and BN_CLICKED is
        // sent, just as for a real click.
        if (auto* b = W<QAbstractButton>(this))
            b->click();
        return 0;
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

int CButton::GetCheck() const
{
    // A check box maps all three Qt states. Any other button is only checked or unchecked, so a
    // push-like button never reads BST_INDETERMINATE.
    if (auto* c = W<QCheckBox>(this))
        return c->checkState() == Qt::Checked ? BST_CHECKED : c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
    if (auto* b = W<QAbstractButton>(this))
        return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

void CButton::SetCheck(int nCheck)
{
    // The state is set under Quiet, so setting it from code sends no notification.
    if (auto* c = W<QCheckBox>(this)) {
        Quiet q(c);
        c->setCheckState(nCheck == BST_CHECKED ? Qt::Checked : nCheck == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (auto* b = W<QAbstractButton>(this)) {
        Quiet q(b);
        // A plain push button becomes checkable when it is asked to check. Any value other than
        // BST_CHECKED leaves a button that is not a check box unchecked, and that includes
        // BST_INDETERMINATE.
        if (nCheck && !b->isCheckable())
            b->setCheckable(true);
        b->setChecked(nCheck == BST_CHECKED);
    }
}

UINT CButton::GetState() const
{
    // The check value forms the base, and the pushed and focus bits are added on top.
    UINT s = static_cast<UINT>(GetCheck());
    if (auto* b = W<QAbstractButton>(this); b && b->isDown())
        s |= 0x0004; // BST_PUSHED
    if (GetWidget() && GetWidget()->hasFocus())
        s |= 0x0008; // BST_FOCUS
    return s;
}

void CButton::SetState(BOOL bHighlight)
{
    if (auto* b = W<QAbstractButton>(this))
        b->setDown(bHighlight != FALSE);
}

UINT CButton::GetButtonStyle() const
{
    return m_dwStyle & BS_TYPEMASK;
}

void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw)
{
    // Only the type bits change and the widget is not rebuilt. Turning a push button into a check
    // box keeps the push-button widget and only updates its default flag.
    m_dwStyle = (m_dwStyle & ~BS_TYPEMASK) | (nStyle & BS_TYPEMASK);
    if (auto* b = W<QPushButton>(this))
        b->setDefault((nStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    if (bRedraw && GetWidget())
        GetWidget()->update();
}

BOOL CButton::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    BOOL r = CWnd::ModifyStyle(dwRemove, dwAdd, nFlags);
    // The checkable flag of a push button follows BS_PUSHLIKE after every style change.
    if (auto* b = W<QPushButton>(this))
        b->setCheckable((m_dwStyle & BS_PUSHLIKE) != 0);
    return r;
}

HBITMAP CButton::SetBitmap(HBITMAP hBitmap)
{
    HBITMAP old = m_hBitmap;
    m_hBitmap = hBitmap;
    if (auto* b = W<QAbstractButton>(this)) {
        CBitmap* bmp = CBitmap::FromHandle(hBitmap);
        // The bitmap shows as the button's icon at the bitmap's own size. A null handle, or one
        // that maps to no image, clears the icon. The handle set before is returned.
        if (bmp && bmp->Image()) {
            b->setIcon(QIcon(QPixmap::fromImage(*bmp->Image())));
            b->setIconSize(bmp->Image()->size());
        } else {
            b->setIcon(QIcon());
        }
    }
    return old;
}

HICON CButton::SetIcon(HICON hIcon)
{
    HICON old = m_hIcon;
    // The handle is only remembered. The widget shows no icon from it.
    m_hIcon = hIcon;
    return old;
}

// =============================================================================================
// CStatic

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

QWidget* CStatic::CreateWidget(LPCSTR, DWORD dwStyle, QWidget* parent)
{
    auto* l = new Hooked<QLabel>(parent);
    // Text is placed at the top, on the left, centre or right according to the SS type.
    Qt::Alignment a = Qt::AlignTop;
    switch (dwStyle & SS_TYPEMASK) {
    case SS_CENTER: a |= Qt::AlignHCenter; break;
    case SS_RIGHT: a |= Qt::AlignRight; break;
    default: a |= Qt::AlignLeft; break;
    }
    const DWORD type = dwStyle & SS_TYPEMASK;
    // With SS_CENTERIMAGE, text is centred only vertically, while a bitmap or icon is centred both
    // ways.
    if ((dwStyle & SS_CENTERIMAGE) && (type == SS_BITMAP || type == SS_ICON))
        a = Qt::AlignCenter; // a picture smaller than its control sits in the middle of it
    else if (dwStyle & SS_CENTERIMAGE)
        a = (a & ~Qt::AlignTop) | Qt::AlignVCenter;
    l->setAlignment(a);
    // Word wrap is used only for type values not above SS_RIGHT. The plain-text format makes text
    // that looks like markup show literally.
    l->setWordWrap((dwStyle & SS_TYPEMASK) <= SS_RIGHT);
    l->setTextFormat(Qt::PlainText);
    if (dwStyle & SS_SUNKEN)
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Private()->plain = false;
    Private()->ctlColorMessage = WM_CTLCOLORSTATIC;
    return l;
}

void CStatic::SetWindowText(LPCSTR lpszString)
{
    CWnd::SetWindowText(lpszString);
    if (auto* l = W<QLabel>(this)) {
        // '&' marks a mnemonic unless SS_NOPREFIX; "&&" is a literal '&'.
        QString t = ToQt(m_strText);
        // Each '&' is dropped and the character after it kept, and a trailing lone '&' stays. E.g.
        // "Save && E&xit" shows as "Save & Exit". No mnemonic underline is drawn.
        if (!(m_dwStyle & 0x80 /* SS_NOPREFIX */)) {
            QString out;
            for (qsizetype i = 0; i < t.size(); ++i) {
                if (t[i] == u'&' && i + 1 < t.size())
                    ++i;
                out += t[i];
            }
            t = out;
        }
        l->setText(t);
    }
}

HBITMAP CStatic::SetBitmap(HBITMAP hBitmap)
{
    HBITMAP old = m_hBitmap;
    m_hBitmap = hBitmap;
    if (auto* l = W<QLabel>(this)) {
        CBitmap* bmp = CBitmap::FromHandle(hBitmap);
        if (bmp && bmp->Image())
            l->setPixmap(QPixmap::fromImage(*bmp->Image()));
        else
            l->setPixmap(QPixmap());
    }
    return old;
}

HICON CStatic::SetIcon(HICON hIcon)
{
    HICON old = m_hIcon;
    m_hIcon = hIcon;
    return old;
}

LRESULT CStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == STM_SETIMAGE) {
        // Any image type other than IMAGE_BITMAP is taken as an icon. The handle set before is
        // returned.
        if (wParam == IMAGE_BITMAP)
            return reinterpret_cast<LRESULT>(SetBitmap(reinterpret_cast<HBITMAP>(lParam)));
        return reinterpret_cast<LRESULT>(SetIcon(reinterpret_cast<HICON>(lParam)));
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CStatic::OnQtEvent(QEvent* e)
{
    // With SS_NOTIFY, a mouse release sends STN_CLICKED and a double click sends STN_DBLCLK.
    // Returning FALSE lets the label handle the event as usual.
    if ((m_dwStyle & SS_NOTIFY) && e->type() == QEvent::MouseButtonRelease)
        NotifyParent(STN_CLICKED);
    if ((m_dwStyle & SS_NOTIFY) && e->type() == QEvent::MouseButtonDblClick)
        NotifyParent(STN_DBLCLK);
    return FALSE;
}

// =============================================================================================
// CEdit

namespace {
// What the user may type: a length limit and, for ES_NUMBER, digits only. Text set by code is
// not checked, as the Windows edit control does not limit WM_SETTEXT.
class EditValidator final : public QValidator {
public:
    EditValidator(QObject* parent, bool digits) : QValidator(parent), m_digits(digits) {}
    int limit = 0;
    // The program is setting the text: taken whatever its length.
    bool fromCode = false;
    // The length of the text last taken. A text already past the limit (set by code, or before
    // the limit was) may lose characters; only a change that makes it longer is refused.
    mutable qsizetype kept = 0;
    // The last text refused was longer than the limit (not a wrong character): what the field
    // says when the input is rejected.
    mutable bool overLimit = false;
    // A refusal is being said; the keys of the same burst add no second box.
    bool telling = false;
    State validate(QString& input, int&) const override
    {
        // fromCode skips only the length check, and the digit check still runs. Example: limit 5
        // and a code-set text of 8 leave kept at 8. Deleting to 7 is taken, and kept becomes 7.
        // Typing back to 8 is then refused as over the limit.
        overLimit = !fromCode && limit > 0 && input.size() > limit && input.size() > kept;
        if (overLimit)
            return Invalid;
        if (m_digits)
            for (QChar c : input)
                if (!c.isDigit())
                    return Invalid;
        kept = input.size();
        return Acceptable;
    }

private:
    bool m_digits;
};

bool IsMulti(const CWnd* w)
{
    // A multi-line edit is one whose widget is a QPlainTextEdit. A line edit, or no widget, does
    // not count.
    return qobject_cast<QPlainTextEdit*>(w->GetWidget()) != nullptr;
}

CString ToCrLf(const CString& s)
{
    std::string out;
    out.reserve(static_cast<size_t>(s.GetLength()));
    // Each LF gets a CR in front of it: "a\nb" (3 characters) becomes "a\r\nb" (4). The input is
    // text from Qt, which uses LF only.
    for (char c : s.View()) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return CString(std::move(out));
}

// A Qt position as a position of the CR LF text: each CR LF pair is one Qt character. The
// stretches between CRs are skipped whole (long texts).
size_t ApiIndexOf(std::string_view text, int qtPos)
{
    const size_t want = qtPos > 0 ? static_cast<size_t>(qtPos) : 0;
    size_t i = 0, q = 0;
    // Example: text "ab\r\ncd" and qtPos 4 (the 'd' of Qt's "ab\ncd"). The loop takes 2 plain
    // characters (i=2, q=2), steps over the pair (i=4, q=3), then takes 1 more (i=5, q=4) and
    // returns 5. A lone CR counts as one character, as a pair does.
    while (q < want && i < text.size()) {
        const size_t cr = text.find('\r', i);
        const size_t plain = std::min((cr == std::string_view::npos ? text.size() : cr) - i, want - q);
        i += plain;
        q += plain;
        if (q >= want || i >= text.size())
            break;
        // A CR followed by LF is stepped over as a pair. A lone CR is one character.
        i += (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        ++q;
    }
    return i;
}

// A position of the CR LF text as a Qt position; positions past the end count on one by one.
int QtIndexOf(std::string_view text, int apiPos)
{
    // One is subtracted for each CR LF pair whose CR lies before apiPos. In "ab\r\ncd", apiPos 5
    // gives 4. apiPos 3, between the CR and the LF, counts that pair and gives 2, the Qt position
    // of the line break.
    const size_t end = std::min(static_cast<size_t>(std::max(apiPos, 0)), text.size());
    size_t pairs = 0;
    for (size_t cr = text.find('\r'); cr != std::string_view::npos && cr < end; cr = text.find('\r', cr + 1))
        if (cr + 1 < text.size() && text[cr + 1] == '\n')
            ++pairs;
    return apiPos - static_cast<int>(pairs);
}

// The document's characters in [from, to) as its plain text gives them.
QString PlainTextOf(const QTextDocument* doc, int from, int to)
{
    // Both ends are clamped into the document, leaving out the final paragraph end.
    const int last = std::max(0, doc->characterCount() - 1); // the final paragraph end is no text
    QTextCursor c(const_cast<QTextDocument*>(doc));
    c.setPosition(std::clamp(from, 0, last));
    c.setPosition(std::clamp(to, 0, last), QTextCursor::KeepAnchor);
    QString part = c.selectedText();
    // selectedText gives paragraph breaks as U+2029 and may contain the other separators listed.
    // Each of them becomes '\n', and a no-break space becomes a plain space.
    for (QChar& ch : part) {
        switch (ch.unicode()) {
        case 0xFDD0:
        case 0xFDD1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator: ch = u'\n'; break;
        case QChar::Nbsp: ch = u' '; break;
        default: break;
        }
    }
    return part;
}

// Keeps a multi-line edit's CR LF text in step with one change of its document.
void SpliceEditText(CString& text, const QTextDocument* doc, int pos, int removed, int added)
{
    const std::string_view old = text.View();
    // The Qt range [pos, pos+removed) is mapped to CR LF offsets in the old kept text, then
    // replaced by the added characters read from the document and converted to CR LF. This runs
    // after the document has changed, so the removed text is known only by its length. E.g. kept
    // "ab\r\ncd" and typing 'X' at Qt 3 (removed 0, added 1): start and end are 4, and the result
    // is "ab\r\nXcd".
    const size_t start = ApiIndexOf(old, pos);
    const size_t end = ApiIndexOf(old, pos + removed);
    std::string next(old.substr(0, start));
    next += ToCrLf(FromQt(PlainTextOf(doc, pos, pos + added))).View();
    next += old.substr(end);
    text = CString(std::move(next));
}

CString FromCrLf(const CString& s)
{
    std::string out;
    std::string_view v = s.View();
    // Each CR LF pair becomes one LF, and a lone CR also becomes LF: "a\r\nb\rc" gives "a\nb\nc".
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\r' && i + 1 < v.size() && v[i + 1] == '\n')
            continue;
        out += v[i] == '\r' ? '\n' : v[i];
    }
    return CString(std::move(out));
}
} // namespace

namespace {
// A multi-line edit takes its mouse input on its viewport, past the widget's own event(): those
// events reach the window too, in the edit's coordinates, before the edit's handling.
class HookedPlainTextEdit : public Hooked<QPlainTextEdit> {
public:
    explicit HookedPlainTextEdit(QWidget* parent) : Hooked<QPlainTextEdit>(parent) { SetDefaultTabStops(); }
    // The formatting rectangle: the viewport where the text lies, which may reach past the
    // widget's edges (its text then lines up with text outside the widget).
    void SetTextArea(const QMargins& margins) { setViewportMargins(margins); }

protected:
    // Tab stops every 32 dialog units (eight average characters of the edit's font), as texts
    // laid out in columns with tabs expect.
    void SetDefaultTabStops()
    {
        const QFontMetricsF fm(font());
        // The average width comes from 52 letters. A total advance of 364 pixels gives 7 per
        // character, so tab stops fall every 56 pixels.
        setTabStopDistance(8 * fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52);
    }
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::FontChange)
            SetDefaultTabStops();
        Hooked<QPlainTextEdit>::changeEvent(e);
    }
    bool viewportEvent(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            // The position is mapped from the viewport into the edit's own coordinates, so the
            // window sees the same coordinates as for its other events. The original, unmapped
            // event goes to Qt's viewport handling as the default.
            QMouseEvent mapped(me->type(), QPointF(viewport()->mapTo(this, me->position().toPoint())),
                               me->globalPosition(), me->button(), me->buttons(), me->modifiers());
            return DispatchQtEvent(this, &mapped, [this, e](QEvent*) { return QPlainTextEdit::viewportEvent(e); });
        }
        case QEvent::Paint:
            // A text area that covers the whole edit leaves the edit itself nothing to paint: the
            // colours are asked for here too.
            if (CWnd* wnd = OwnerOf(this))
                wnd->Private()->ApplyCtlColor();
            return QPlainTextEdit::viewportEvent(e);
        default: return QPlainTextEdit::viewportEvent(e);
        }
    }
};
} // namespace

namespace {
// A read-only edit still moves its caret and selects with the keys, as on Windows.
void SetPlainReadOnly(QPlainTextEdit* e, bool readOnly)
{
    // setReadOnly(false) gives back Qt's editing interaction flags. In read-only mode, keyboard
    // selection is added so the arrow keys still move the caret.
    e->setReadOnly(readOnly);
    if (readOnly)
        e->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}
} // namespace

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CEdit::CreateWidget(LPCSTR, DWORD dwStyle, QWidget* parent)
{
    Private()->plain = false;
    // ES_MULTILINE gives a plain text edit, and any other style a line edit. Only the line edit
    // gets the validator, so SetLimitText and ES_NUMBER change nothing for a multi-line edit.
    if (dwStyle & ES_MULTILINE) {
        auto* e = new HookedPlainTextEdit(parent);
        SetPlainReadOnly(e, dwStyle & ES_READONLY);
        // Text wraps at the widget's width unless ES_AUTOHSCROLL is set. Each scroll bar is shown
        // always or never, according to WS_VSCROLL and WS_HSCROLL.
        e->setLineWrapMode((dwStyle & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        e->setVerticalScrollBarPolicy((dwStyle & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        e->setHorizontalScrollBarPolicy((dwStyle & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        if (!(dwStyle & WS_BORDER))
            e->setFrameStyle(QFrame::NoFrame);
        return e;
    }
    auto* e = new Hooked<QLineEdit>(parent);
    e->setReadOnly(dwStyle & ES_READONLY);
    e->setFrame((dwStyle & WS_BORDER) != 0);
    if (dwStyle & ES_PASSWORD)
        e->setEchoMode(QLineEdit::Password);
    e->setValidator(new EditValidator(e, (dwStyle & ES_NUMBER) != 0));
    e->setAlignment((dwStyle & ES_CENTER) ? Qt::AlignHCenter : (dwStyle & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
    return e;
}

void CEdit::OnWidgetCreated()
{
    // A read-only edit asks for its colours as a static control, and an editable one as an edit.
    Private()->ctlColorMessage = (m_dwStyle & ES_READONLY) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    Private()->notifySetFocus = EN_SETFOCUS;
    Private()->notifyKillFocus = EN_KILLFOCUS;
    if (auto* e = W<QLineEdit>(this)) {
        // Keys or a paste past the limit are refused whole, never cut, and the field says so
        // with the words of the check on OK: a name does not lose its end without a word.
        // Said once the key is handled, once for the keys of one burst.
        QObject::connect(e, &QLineEdit::inputRejected, e, [e] {
            auto* v = const_cast<EditValidator*>(dynamic_cast<const EditValidator*>(e->validator()));
            if (!v || !v->overLimit || v->telling)
                return;
            v->telling = true;
            // The message is queued, so the box opens after the key or paste has been handled.
            // telling is set before queuing, so further refusals are ignored until the box closes
            // and the flags are reset.
            QMetaObject::invokeMethod(
                e,
                [v] {
                    AfxMessageBox(pellix::ui::MaxCharsMessage(v->limit), MB_ICONEXCLAMATION);
                    v->telling = false;
                    v->overLimit = false;
                },
                Qt::QueuedConnection);
        });
        // The object that owns the widget when the text changes: a dialog may have subclassed it.
        QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString&) {
            if (auto* self = dynamic_cast<CEdit*>(OwnerOf(e))) {
                // m_strText follows the line edit on every change, whether from the user or from
                // code, and EN_CHANGE goes out each time.
                self->m_strText = FromQt(e->text());
                self->NotifyParent(EN_CHANGE);
            }
        });
    } else if (auto* m = W<QPlainTextEdit>(this)) {
        // The kept text follows each change piece by piece: a word appended to a long text
        // converts the word, not the text.
        QObject::connect(m->document(), &QTextDocument::contentsChange, m, [m](int pos, int removed, int added) {
            if (auto* self = dynamic_cast<CEdit*>(OwnerOf(m)))
                SpliceEditText(self->m_strText, m->document(), pos, removed, added);
        });
        QObject::connect(m, &QPlainTextEdit::textChanged, m, [m]() {
            if (auto* self = dynamic_cast<CEdit*>(OwnerOf(m)))
                self->NotifyParent(EN_CHANGE);
        });
    }
}

void CEdit::SetWindowText(LPCSTR lpszString)
{
    m_strText = lpszString ? lpszString : "";
    // fromCode is raised while the text is set, so the length limit does not refuse text set by
    // the program. Clearing the modified flag marks the change as not the user's.
    if (auto* e = W<QLineEdit>(this)) {
        auto* v = const_cast<EditValidator*>(dynamic_cast<const EditValidator*>(e->validator()));
        if (v)
            v->fromCode = true;
        e->setText(ToQt(m_strText));
        if (v)
            v->fromCode = false;
        e->setModified(false);
    } else if (auto* m = W<QPlainTextEdit>(this)) {
        m->setPlainText(ToQt(FromCrLf(m_strText)));
        m->document()->setModified(false);
    }
    // m_strText is read back from the widget, so it holds what the widget actually took. A
    // multi-line text comes back with CR LF line ends: "a\rb" is stored as "a\r\nb". Signals are
    // not muted, so the change handlers also run and EN_CHANGE is sent.
    if (auto* e = W<QLineEdit>(this))
        m_strText = FromQt(e->text());
    else if (IsMulti(this))
        m_strText = ToCrLf(FromQt(W<QPlainTextEdit>(this)->toPlainText()));
}

void CEdit::GetWindowText(CString& rString) const
{
    // A multi-line edit keeps its text converted on every change (textChanged), so positions
    // in a long text do not convert the whole document again at each call.
    if (auto* e = W<QLineEdit>(this))
        rString = FromQt(e->text());
    else
        rString = m_strText;
}

int CEdit::ToQtPos(int apiPos) const
{
    // For a line edit, Qt positions and API positions are the same. Only a multi-line edit
    // converts, against the kept CR LF text.
    return IsMulti(this) ? QtIndexOf(m_strText.View(), apiPos) : apiPos;
}

int CEdit::ToApiPos(int qtPos) const
{
    return IsMulti(this) ? static_cast<int>(ApiIndexOf(m_strText.View(), qtPos)) : qtPos;
}

void CEdit::SetSel(int nStart, int nEnd, BOOL bNoScroll)
{
    CString t;
    GetWindowText(t);
    const int len = t.GetLength();
    // An nStart of -1 removes the selection and leaves the caret at the end of the current
    // selection. An nEnd of -1, or one past the text, means the end of the text, so SetSel(0, -1)
    // selects everything.
    if (nStart == -1) {
        // Deselect, keeping the caret where it is.
        int s, e;
        GetSel(s, e);
        nStart = nEnd = e;
    }
    if (nEnd == -1 || nEnd > len)
        nEnd = len;
    nStart = std::clamp(nStart, 0, len);
    nEnd = std::clamp(nEnd, 0, len);
    // When the start comes after the end, the line edit gets a negative length and selects
    // backwards. The multi-line edit keeps its anchor at the start. bNoScroll matters only for a
    // multi-line edit.
    int a = ToQtPos(nStart), b = ToQtPos(nEnd);
    if (auto* e = W<QLineEdit>(this)) {
        e->setSelection(a, b - a);
    } else if (auto* m = W<QPlainTextEdit>(this)) {
        QTextCursor c = m->textCursor();
        c.setPosition(a);
        c.setPosition(b, QTextCursor::KeepAnchor);
        m->setTextCursor(c);
        if (!bNoScroll)
            m->ensureCursorVisible();
    }
}

void CEdit::GetSel(int& nStart, int& nEnd) const
{
    nStart = nEnd = 0;
    if (auto* e = W<QLineEdit>(this)) {
        // Without a selection, both ends are the caret. Line edit positions are returned as Qt
        // gives them, and multi-line ones are converted to CR LF offsets.
        if (e->hasSelectedText()) {
            nStart = e->selectionStart();
            nEnd = e->selectionEnd();
        } else {
            nStart = nEnd = e->cursorPosition();
        }
    } else if (auto* m = W<QPlainTextEdit>(this)) {
        QTextCursor c = m->textCursor();
        nStart = ToApiPos(c.selectionStart());
        nEnd = ToApiPos(c.selectionEnd());
    }
}

DWORD CEdit::GetSel() const
{
    int s, e;
    GetSel(s, e);
    // The start goes in the low word and the end in the high word, each cut to 16 bits.
    return static_cast<DWORD>(MAKELONG(s, e));
}

void CEdit::ReplaceSel(LPCSTR lpszNewText, BOOL)
{
    // Text arrives with CR LF and goes to Qt with LF only. The widget's change handlers then
    // update m_strText and send EN_CHANGE. The undo flag is ignored.
    QString t = ToQt(FromCrLf(CString(lpszNewText ? lpszNewText : "")));
    if (auto* e = W<QLineEdit>(this))
        e->insert(t);
    else if (auto* m = W<QPlainTextEdit>(this))
        m->insertPlainText(t);
}

void CEdit::Copy()
{
    if (auto* e = W<QLineEdit>(this))
        e->copy();
    else if (auto* m = W<QPlainTextEdit>(this))
        m->copy();
}

void CEdit::Cut()
{
    if (auto* e = W<QLineEdit>(this))
        e->cut();
    else if (auto* m = W<QPlainTextEdit>(this))
        m->cut();
}

void CEdit::Paste()
{
    if (auto* e = W<QLineEdit>(this))
        e->paste();
    else if (auto* m = W<QPlainTextEdit>(this))
        m->paste();
}

void CEdit::Clear()
{
    // Deletes the selection by replacing it with nothing.
    ReplaceSel("");
}

BOOL CEdit::GetModify() const
{
    if (auto* e = W<QLineEdit>(this))
        return e->isModified();
    if (auto* m = W<QPlainTextEdit>(this))
        return m->document()->isModified();
    return FALSE;
}

void CEdit::SetModify(BOOL b)
{
    if (auto* e = W<QLineEdit>(this))
        e->setModified(b != FALSE);
    else if (auto* m = W<QPlainTextEdit>(this))
        m->document()->setModified(b != FALSE);
}

BOOL CEdit::SetReadOnly(BOOL b)
{
    if (auto* e = W<QLineEdit>(this))
        e->setReadOnly(b != FALSE);
    else if (auto* m = W<QPlainTextEdit>(this))
        SetPlainReadOnly(m, b != FALSE);
    // The style bit follows the new state. The call always returns TRUE.
    m_dwStyle = b ? (m_dwStyle | ES_READONLY) : (m_dwStyle & ~ES_READONLY);
    return TRUE;
}

void CEdit::SetLimitText(UINT nMax)
{
    if (auto* e = W<QLineEdit>(this))
        if (auto* v = const_cast<EditValidator*>(dynamic_cast<const EditValidator*>(e->validator())))
            v->limit = nMax > 0x7FFFFFFE ? 0 : static_cast<int>(nMax);
}

UINT CEdit::GetLimitText() const
{
    if (auto* e = W<QLineEdit>(this))
        if (auto* v = dynamic_cast<const EditValidator*>(e->validator()); v && v->limit > 0)
            return static_cast<UINT>(v->limit);
    // When no limit is set, 0x7FFFFFFE is returned.
    return 0x7FFFFFFE;
}

void CEdit::SetMargins(UINT nLeft, UINT nRight)
{
    if (auto* e = W<QLineEdit>(this))
        e->setTextMargins(static_cast<int>(nLeft), 0, static_cast<int>(nRight), 0);
    else if (auto* m = W<QPlainTextEdit>(this))
        m->document()->setDocumentMargin(std::max<UINT>(nLeft, nRight));
}

void CEdit::SetRect(LPCRECT r)
{
    if (!r)
        return;
    // The rectangle is kept for GetRect even for a line edit, where it changes nothing on screen.
    m_rcFormat = *r;
    m_bHasRect = TRUE;
    // A multi-line edit lays its text out in exactly that rectangle, margins included in it.
    if (auto* m = dynamic_cast<HookedPlainTextEdit*>(GetWidget())) {
        CRect client;
        GetClientRect(&client);
        m->document()->setDocumentMargin(0);
        // The margins are the distances from each client edge. Client 0,0,200,100 and r 5,5,190,95
        // give margins 5,5,10,5. A rectangle larger than the client gives negative margins, which
        // move the text area past the edges.
        m->SetTextArea(QMargins(r->left, r->top, client.right - r->right, client.bottom - r->bottom));
    }
}

void CEdit::GetRect(LPRECT r) const
{
    if (!r)
        return;
    if (m_bHasRect) {
        *r = m_rcFormat;
        return;
    }
    // Before any SetRect, the answer is the client rectangle narrowed by the document margin on
    // the left and the right only.
    GetClientRect(r);
    // The side margins narrow the text area.
    if (auto* m = W<QPlainTextEdit>(this)) {
        const auto margin = static_cast<LONG>(m->document()->documentMargin());
        r->left += margin;
        r->right -= margin;
    }
}

CPoint CEdit::PosFromChar(UINT nChar) const
{
    int q = ToQtPos(static_cast<int>(nChar));
    // For a multi-line edit, the answer is the caret rectangle at that character, mapped from the
    // viewport to the widget. A position past the end is clamped to the last one.
    if (auto* m = W<QPlainTextEdit>(this)) {
        QTextCursor c(m->document());
        c.setPosition(std::min(q, m->document()->characterCount() - 1));
        QRect r = m->cursorRect(c);
        QPoint p = m->viewport()->mapTo(m, r.topLeft());
        return CPoint(static_cast<SHORT>(p.x()), static_cast<SHORT>(p.y()));
    }
    if (auto* e = W<QLineEdit>(this)) {
        // For a line edit, the position is estimated from the text margin, a 2-pixel frame
        // allowance and the width of the text before the character, centred vertically.
        QFontMetrics fm(e->font());
        QString t = e->text().left(q);
        QMargins tm = e->textMargins();
        int x = tm.left() + (e->hasFrame() ? 2 : 0) + fm.horizontalAdvance(t);
        return CPoint(x, (e->height() - fm.height()) / 2);
    }
    return CPoint(0, 0);
}

int CEdit::GetLineCount() const
{
    // Counts text blocks, which are paragraphs, not wrapped lines. A long wrapped paragraph counts
    // as one line, and a line edit always has 1.
    if (auto* m = W<QPlainTextEdit>(this))
        return std::max(1, m->document()->blockCount());
    return 1;
}

int CEdit::GetFirstVisibleLine() const
{
    // Returns the block at the viewport's top-left corner. A paragraph that wraps over several
    // lines counts as one.
    if (auto* m = W<QPlainTextEdit>(this))
        return m->cursorForPosition(QPoint(0, 0)).blockNumber();
    return 0;
}

int CEdit::LineIndex(int nLine) const
{
    auto* m = W<QPlainTextEdit>(this);
    if (!m)
        return 0;
    if (nLine < 0)
        nLine = m->textCursor().blockNumber();
    QTextBlock b = m->document()->findBlockByNumber(nLine);
    return b.isValid() ? ToApiPos(b.position()) : -1;
}

int CEdit::LineLength(int nLine) const
{
    auto* m = W<QPlainTextEdit>(this);
    // A line edit gives the length of its whole text. A multi-line edit gives the paragraph's
    // length without its line end, or 0 past the last line, and a negative line means the caret's.
    if (!m) {
        CString t;
        GetWindowText(t);
        return t.GetLength();
    }
    QTextBlock b = nLine < 0 ? m->textCursor().block() : m->document()->findBlockByNumber(nLine);
    return b.isValid() ? FromQt(b.text()).GetLength() : 0;
}

void CEdit::LineScroll(int nLines, int)
{
    // Scrolls by the vertical scroll bar's units, which are lines in a plain text edit. The
    // horizontal amount is ignored.
    if (auto* m = W<QPlainTextEdit>(this))
        m->verticalScrollBar()->setValue(m->verticalScrollBar()->value() + nLines);
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_SETSEL: SetSel(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case EM_GETSEL: {
        int s, e;
        GetSel(s, e);
        // The start and end are written through the pointers when given, and both are also
        // returned packed.
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(e);
        return MAKELRESULT(s, e);
    }
    case EM_REPLACESEL: ReplaceSel(reinterpret_cast<LPCSTR>(lParam)); return 0;
    case EM_SCROLLCARET:
        if (auto* m = W<QPlainTextEdit>(this))
            m->ensureCursorVisible();
        return TRUE;
    case EM_GETMODIFY: return GetModify();
    case EM_SETMODIFY: SetModify(static_cast<BOOL>(wParam)); return 0;
    case EM_GETLINECOUNT: return GetLineCount();
    case EM_LINEINDEX: return LineIndex(static_cast<int>(wParam));
    case EM_LINELENGTH: return LineLength(-1);
    case EM_LIMITTEXT: SetLimitText(static_cast<UINT>(wParam)); return 0;
    case EM_GETFIRSTVISIBLELINE: return GetFirstVisibleLine();
    case EM_SETREADONLY: return SetReadOnly(static_cast<BOOL>(wParam));
    case EM_SETMARGINS: {
        int l = -1, r = -1;
        if (wParam & EC_LEFTMARGIN) l = LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN) r = HIWORD(lParam);
        // A side whose flag is not set is passed as 0.
        SetMargins(l < 0 ? 0 : static_cast<UINT>(l), r < 0 ? 0 : static_cast<UINT>(r));
        return 0;
    }
    case EM_SETRECT: SetRect(reinterpret_cast<LPCRECT>(lParam)); return 0;
    case EM_GETRECT: GetRect(reinterpret_cast<LPRECT>(lParam)); return 0;
    case EM_POSFROMCHAR: {
        CPoint p = PosFromChar(static_cast<UINT>(wParam));
        // x goes in the low word and y in the high word, each as a signed 16-bit value, so
        // negative positions keep their sign.
        return MAKELRESULT(static_cast<WORD>(static_cast<SHORT>(p.x)), static_cast<WORD>(static_cast<SHORT>(p.y)));
    }
    case WM_COPY: Copy(); return 0;
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// =============================================================================================
// CComboBox

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CComboBox::CreateWidget(LPCSTR, DWORD dwStyle, QWidget* parent)
{
    Private()->plain = false;
    auto* c = new Hooked<QComboBox>(parent);
    // The type is read from the two low style bits, and every type except the drop-down list is
    // editable. NoInsert stops Return in the edit field from adding the typed text as a new item.
    c->setEditable((dwStyle & 0x3) != CBS_DROPDOWNLIST);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

void CComboBox::OnWidgetCreated()
{
    Private()->ctlColorMessage = WM_CTLCOLOREDIT;
    Private()->notifySetFocus = CBN_SETFOCUS;
    Private()->notifyKillFocus = CBN_KILLFOCUS;
    // The template's height includes the drop-down list; the box itself keeps its own height.
    if (QWidget* w = GetWidget())
        w->resize(w->width(), std::min(w->height(), w->sizeHint().height()));
    auto* c = W<QComboBox>(this);
    // Notifications come from the object that owns the widget now (a dialog may subclass it).
    QObject::connect(c, &QComboBox::activated, c, [c](int) {
        if (CWnd* self = OwnerOf(c)) {
            self->NotifyParent(CBN_SELCHANGE);
            self->NotifyParent(CBN_SELENDOK);
        }
    });
    if (c->lineEdit())
        QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [c](const QString&) {
            if (CWnd* self = OwnerOf(c))
                self->NotifyParent(CBN_EDITCHANGE);
        });
}

int CComboBox::GetCount() const { return W<QComboBox>(this) ? W<QComboBox>(this)->count() : 0; }

int CComboBox::GetCurSel() const
{
    auto* c = W<QComboBox>(this);
    return c && c->currentIndex() >= 0 ? c->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect)
{
    auto* c = W<QComboBox>(this);
    if (!c)
        return CB_ERR;
    Quiet q(c);
    // An index off the list, -1 included, clears both the selection and the edit field and returns
    // CB_ERR. Everything happens under Quiet, so no notification goes out.
    if (nSelect < 0 || nSelect >= c->count()) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(QString());
        return CB_ERR;
    }
    c->setCurrentIndex(nSelect);
    return nSelect;
}

int CComboBox::AddString(LPCSTR s)
{
    const CString item(s ? s : "");
    // With CBS_SORT the item goes in order, and otherwise at the end. The index where it lands is
    // returned.
    return InsertString(ItemsOf(this).InsertionIndex(item, (m_dwStyle & CBS_SORT) != 0), item);
}

int CComboBox::InsertString(int nIndex, LPCSTR s)
{
    auto* c = W<QComboBox>(this);
    if (!c)
        return CB_ERR;
    // An index below 0 or past the end appends the item. New items start with item data 0.
    if (nIndex < 0 || nIndex > c->count())
        nIndex = c->count();
    Quiet q(c);
    int cur = c->currentIndex();
    // The edit field of a drop-down box keeps what it shows while items come and go.
    const QString edit = c->isEditable() ? c->currentText() : QString();
    c->insertItem(nIndex, ToQt(s));
    c->setItemData(nIndex, QVariant::fromValue<qulonglong>(0), kDataRole);
    // Inserting does not select anything in a box without a selection.
    if (cur < 0) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(edit);
    }
    return nIndex;
}

int CComboBox::DeleteString(UINT nIndex)
{
    auto* c = W<QComboBox>(this);
    if (!c || static_cast<int>(nIndex) >= c->count())
        return CB_ERR;
    Quiet q(c);
    c->removeItem(static_cast<int>(nIndex));
    // Returns the number of items left.
    return c->count();
}

void CComboBox::ResetContent()
{
    if (auto* c = W<QComboBox>(this)) {
        Quiet q(c);
        c->clear();
        // An editable box also empties its edit field.
        if (c->isEditable())
            c->setEditText(QString());
    }
}

// These read through ItemList over the widget's model, so bad indexes give the same answers here
// as in a list box.
int CComboBox::GetLBText(int nIndex, LPSTR lpszText) const { return ItemsOf(this).CopyText(nIndex, lpszText); }
void CComboBox::GetLBText(int nIndex, CString& rString) const { rString = ItemsOf(this).Text(nIndex); }
int CComboBox::GetLBTextLen(int nIndex) const { return ItemsOf(this).TextLength(nIndex); }
DWORD_PTR CComboBox::GetItemData(int nIndex) const { return ItemsOf(this).Data(nIndex); }
int CComboBox::SetItemData(int nIndex, DWORD_PTR d) { return ItemsOf(this).SetData(nIndex, d); }
int CComboBox::FindString(int nStartAfter, LPCSTR s) const { return ItemsOf(this).Find(nStartAfter, s, false); }
int CComboBox::FindStringExact(int nIndexStart, LPCSTR s) const { return ItemsOf(this).Find(nIndexStart, s, true); }
int CComboBox::SelectString(int nStartAfter, LPCSTR s) { return SelectFound(this, nStartAfter, s); }

BOOL CComboBox::SetEditSel(int nStart, int nEnd)
{
    auto* c = W<QComboBox>(this);
    // Only editable boxes have an edit field, and any other box returns CB_ERR.
    if (!c || !c->lineEdit())
        return CB_ERR;
    int len = static_cast<int>(c->lineEdit()->text().size());
    // A negative start only removes the selection. A negative end, or one past the text, means the
    // end, so SetEditSel(0, -1) selects all.
    if (nStart < 0) {
        c->lineEdit()->deselect();
        return TRUE;
    }
    if (nEnd < 0 || nEnd > len)
        nEnd = len;
    c->lineEdit()->setSelection(nStart, nEnd - nStart);
    return TRUE;
}

BOOL CComboBox::LimitText(int nMaxChars)
{
    auto* c = W<QComboBox>(this);
    if (!c || !c->lineEdit())
        return FALSE;
    // A value of 0 or less sets the length back to 32767, which is also Qt's default maximum for a
    // line edit.
    c->lineEdit()->setMaxLength(nMaxChars <= 0 ? 32767 : nMaxChars);
    return TRUE;
}

void CComboBox::ShowDropDown(BOOL bShowIt)
{
    if (auto* c = W<QComboBox>(this)) {
        if (bShowIt)
            c->showPopup();
        else
            c->hidePopup();
    }
}

BOOL CComboBox::GetDroppedState() const
{
    auto* c = W<QComboBox>(this);
    // The box counts as dropped while its popup item view is visible.
    return c && c->view() && c->view()->isVisible();
}

void CComboBox::SetWindowText(LPCSTR s)
{
    // The text is kept in m_strText for every box but shown only in an editable one. GetWindowText
    // reads the widget's current text, so a drop-down list reports its selected item.
    m_strText = s ? s : "";
    if (auto* c = W<QComboBox>(this); c && c->isEditable()) {
        Quiet q(c);
        c->setEditText(ToQt(m_strText));
    }
}

void CComboBox::GetWindowText(CString& r) const
{
    auto* c = W<QComboBox>(this);
    r = c ? FromQt(c->currentText()) : m_strText;
}

LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CB_GETCURSEL: return GetCurSel();
    case CB_SETCURSEL: return SetCurSel(static_cast<int>(wParam));
    case CB_GETCOUNT: return GetCount();
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// =============================================================================================
// CListBox

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CListBox::CreateWidget(LPCSTR, DWORD dwStyle, QWidget* parent)
{
    Private()->plain = false;
    auto* l = new Hooked<QListWidget>(parent);
    // LBS_EXTENDEDSEL wins when both multi-select styles are set.
    l->setSelectionMode((dwStyle & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                        : (dwStyle & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                      : QAbstractItemView::SingleSelection);
    return l;
}

void CListBox::OnWidgetCreated()
{
    Private()->ctlColorMessage = WM_CTLCOLORLISTBOX;
    auto* l = W<QListWidget>(this);
    // Notifications come from the object that owns the widget now (a dialog may subclass it).
    auto notify = [l](UINT code) {
        // LBS_NOTIFY is checked on the owner's current style at the moment of each change. The
        // methods here that change the selection do so under Quiet, so LBN_SELCHANGE reports only
        // the user's changes.
        if (CWnd* self = OwnerOf(l); self && (self->GetStyle() & LBS_NOTIFY))
            self->NotifyParent(code);
    };
    QObject::connect(l, &QListWidget::itemSelectionChanged, l, [notify]() { notify(LBN_SELCHANGE); });
    QObject::connect(l, &QListWidget::itemDoubleClicked, l, [notify](QListWidgetItem*) { notify(LBN_DBLCLK); });
}

int CListBox::GetCount() const { return W<QListWidget>(this) ? W<QListWidget>(this)->count() : 0; }

int CListBox::GetCurSel() const
{
    auto* l = W<QListWidget>(this);
    if (!l)
        return LB_ERR;
    // A single-selection box answers with its selected item, so a current row without a selection
    // gives LB_ERR. A multi-selection box answers with its current row, whether or not that row is
    // selected.
    if (l->selectionMode() == QAbstractItemView::SingleSelection) {
        auto sel = l->selectedItems();
        return sel.isEmpty() ? LB_ERR : l->row(sel.front());
    }
    return l->currentRow() >= 0 ? l->currentRow() : LB_ERR;
}

int CListBox::SetCurSel(int n)
{
    auto* l = W<QListWidget>(this);
    if (!l)
        return LB_ERR;
    Quiet q(l);
    // All selections are cleared first. -1 deselects everything and returns 0, and any other index
    // off the list returns LB_ERR.
    l->clearSelection();
    if (n < 0 || n >= l->count()) {
        l->setCurrentRow(-1);
        return n == -1 ? 0 : LB_ERR;
    }
    l->setCurrentRow(n);
    l->item(n)->setSelected(true);
    return n;
}

int CListBox::GetSel(int n) const
{
    auto* l = W<QListWidget>(this);
    return l && n >= 0 && n < l->count() ? (l->item(n)->isSelected() ? 1 : 0) : LB_ERR;
}

int CListBox::SetSel(int n, BOOL b)
{
    auto* l = W<QListWidget>(this);
    if (!l)
        return LB_ERR;
    Quiet q(l);
    // -1 applies the state to every item. The style is not checked here.
    if (n == -1) {
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setSelected(b != FALSE);
        return 0;
    }
    if (n < 0 || n >= l->count())
        return LB_ERR;
    l->item(n)->setSelected(b != FALSE);
    return 0;
}

int CListBox::GetSelCount() const
{
    auto* l = W<QListWidget>(this);
    return l ? static_cast<int>(l->selectedItems().size()) : LB_ERR;
}

int CListBox::GetSelItems(int nMax, LPINT rg) const
{
    auto* l = W<QListWidget>(this);
    // Only boxes with several selections answer; a single-selection box reports an error.
    if (!l || !rg || !(m_dwStyle & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)))
        return LB_ERR;
    int n = 0;
    // Copies at most nMax indexes, in ascending order, and returns how many were copied.
    for (int i = 0; i < l->count() && n < nMax; ++i)
        if (l->item(i)->isSelected())
            rg[n++] = i;
    return n;
}

int CListBox::AddString(LPCSTR s)
{
    const CString item(s ? s : "");
    // With LBS_SORT the item goes in order, and otherwise at the end.
    return InsertString(ItemsOf(this).InsertionIndex(item, (m_dwStyle & LBS_SORT) != 0), item);
}

int CListBox::InsertString(int n, LPCSTR s)
{
    auto* l = W<QListWidget>(this);
    if (!l)
        return LB_ERR;
    // An index below 0 or past the end appends the item. Item data starts at 0, and the selection
    // is left as it is.
    if (n < 0 || n > l->count())
        n = l->count();
    Quiet q(l);
    auto* it = new QListWidgetItem(ToQt(s));
    it->setData(kDataRole, QVariant::fromValue<qulonglong>(0));
    l->insertItem(n, it);
    return n;
}

int CListBox::DeleteString(UINT n)
{
    auto* l = W<QListWidget>(this);
    if (!l || static_cast<int>(n) >= l->count())
        return LB_ERR;
    Quiet q(l);
    // takeItem gives the item back to the caller without deleting it, so it is deleted here.
    delete l->takeItem(static_cast<int>(n));
    return l->count();
}

void CListBox::ResetContent()
{
    if (auto* l = W<QListWidget>(this)) {
        Quiet q(l);
        l->clear();
    }
}

int CListBox::GetText(int n, LPSTR buf) const { return ItemsOf(this).CopyText(n, buf); }
void CListBox::GetText(int n, CString& r) const { r = ItemsOf(this).Text(n); }
int CListBox::GetTextLen(int n) const { return ItemsOf(this).TextLength(n); }
DWORD_PTR CListBox::GetItemData(int n) const { return ItemsOf(this).Data(n); }
int CListBox::SetItemData(int n, DWORD_PTR d) { return ItemsOf(this).SetData(n, d); }
int CListBox::FindString(int nStartAfter, LPCSTR s) const { return ItemsOf(this).Find(nStartAfter, s, false); }
int CListBox::FindStringExact(int nStart, LPCSTR s) const { return ItemsOf(this).Find(nStart, s, true); }
int CListBox::SelectString(int nStartAfter, LPCSTR s) { return SelectFound(this, nStartAfter, s); }

int CListBox::GetTopIndex() const
{
    auto* l = W<QListWidget>(this);
    if (!l || l->count() == 0)
        return 0;
    // The item under a point 2 pixels into the viewport is taken as the top one. The answer is 0
    // when the box is empty or no item lies under that point.
    QListWidgetItem* it = l->itemAt(2, 2);
    return it ? l->row(it) : 0;
}

int CListBox::SetTopIndex(int n)
{
    auto* l = W<QListWidget>(this);
    if (!l || n < 0 || n >= l->count())
        return LB_ERR;
    // Scrolls so that the item is at the top, as far as the scroll range allows.
    l->scrollToItem(l->item(n), QAbstractItemView::PositionAtTop);
    return 0;
}

LRESULT CListBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LB_GETCURSEL: return GetCurSel();
    case LB_SETCURSEL: return SetCurSel(static_cast<int>(wParam));
    case LB_GETCOUNT: return GetCount();
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// =============================================================================================
// CProgressCtrl

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("msctls_progress32", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CProgressCtrl::CreateWidget(LPCSTR, DWORD, QWidget* parent)
{
    Private()->plain = false;
    auto* p = new Hooked<QProgressBar>(parent);
    // Starts with range 0 to 100, position 0, and no percentage text.
    p->setRange(0, 100);
    p->setValue(0);
    p->setTextVisible(false);
    return p;
}

void CProgressCtrl::SetRange32(int lo, int hi)
{
    if (auto* p = W<QProgressBar>(this)) {
        // The value is read before setRange, which can reset it, and is then clamped into the new
        // range whichever bound is given first. Value 80 with a new range of 0 to 50 becomes 50.
        int v = p->value();
        p->setRange(lo, hi);
        p->setValue(std::clamp(v, std::min(lo, hi), std::max(lo, hi)));
    }
}

void CProgressCtrl::GetRange(int& lo, int& hi) const
{
    auto* p = W<QProgressBar>(this);
    lo = p ? p->minimum() : 0;
    hi = p ? p->maximum() : 0;
}

int CProgressCtrl::GetPos() const
{
    auto* p = W<QProgressBar>(this);
    // After a reset, Qt holds a value one below the minimum. The max lifts that back to the
    // minimum.
    return p ? std::max(p->value(), p->minimum()) : 0;
}

int CProgressCtrl::SetPos(int n)
{
    auto* p = W<QProgressBar>(this);
    if (!p)
        return 0;
    int old = GetPos();
    // The new position is clamped into the range, and the position before the call is returned.
    p->setValue(std::clamp(n, p->minimum(), p->maximum()));
    return old;
}

int CProgressCtrl::OffsetPos(int n)
{
    return SetPos(GetPos() + n);
}

int CProgressCtrl::SetStep(int n)
{
    int old = m_nStep;
    m_nStep = n;
    return old;
}

int CProgressCtrl::StepIt()
{
    auto* p = W<QProgressBar>(this);
    if (!p)
        return 0;
    int old = GetPos();
    // long long keeps old + step from overflowing int. The bar wraps by the overshoot: range 0 to
    // 100 at 95 with step 10 gives 5. A step below the minimum wraps down from the maximum, and
    // the final clamp holds when the overshoot is larger than the range.
    long long next = static_cast<long long>(old) + m_nStep;
    if (next > p->maximum())
        next = p->minimum() + (next - p->maximum());
    if (next < p->minimum())
        next = p->maximum() - (p->minimum() - next);
    p->setValue(static_cast<int>(std::clamp<long long>(next, p->minimum(), p->maximum())));
    return old;
}

COLORREF CProgressCtrl::SetBarColor(COLORREF clr)
{
    COLORREF old = m_clrBar;
    m_clrBar = clr;
    if (auto* p = W<QProgressBar>(this)) {
        QPalette pal = p->palette();
        // CLR_DEFAULT goes back to the application palette for the widget. Any other colour sets
        // the palette's Highlight colour. The colour set before is returned.
        if (clr == CLR_DEFAULT)
            pal = QApplication::palette(p);
        else
            pal.setColor(QPalette::Highlight, QColor(GetRValue(clr), GetGValue(clr), GetBValue(clr)));
        p->setPalette(pal);
    }
    return old;
}

LRESULT CProgressCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case PBM_SETRANGE: {
        int lo, hi;
        GetRange(lo, hi);
        // The new range is the low and high words of lParam. The previous range is returned,
        // packed the same way.
        SetRange32(LOWORD(lParam), HIWORD(lParam));
        return MAKELRESULT(lo, hi);
    }
    case PBM_SETRANGE32: SetRange32(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case PBM_SETPOS: return SetPos(static_cast<int>(wParam));
    case PBM_DELTAPOS: return OffsetPos(static_cast<int>(wParam));
    case PBM_SETSTEP: return SetStep(static_cast<int>(wParam));
    case PBM_STEPIT: return StepIt();
    case PBM_GETPOS: return GetPos();
    case PBM_SETBARCOLOR: return static_cast<LRESULT>(SetBarColor(static_cast<COLORREF>(lParam)));
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// =============================================================================================
// CSliderCtrl

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("msctls_trackbar32", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CSliderCtrl::CreateWidget(LPCSTR, DWORD dwStyle, QWidget* parent)
{
    Private()->plain = false;
    auto* s = new Hooked<QSlider>((dwStyle & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    // Defaults: range 0 to 100, page step 20, and ticks below unless TBS_NOTICKS is set.
    s->setRange(0, 100);
    s->setTickPosition((dwStyle & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
    s->setPageStep(20);
    // Vertical trackbars have their minimum at the top, as Windows draws them.
    s->setInvertedAppearance((dwStyle & TBS_VERT) != 0);
    s->setInvertedControls((dwStyle & TBS_VERT) != 0);
    return s;
}

void CSliderCtrl::OnWidgetCreated()
{
    Private()->ctlColorMessage = WM_CTLCOLORSTATIC;
    auto* s = W<QSlider>(this);
    // Notifications come from the object that owns the widget now (a dialog may subclass it).
    auto send = [s](UINT code) {
        CWnd* self = OwnerOf(s);
        CWnd* p = self ? self->GetParent() : nullptr;
        if (!p)
            return;
        // The message is WM_HSCROLL or WM_VSCROLL according to the orientation. The code goes in
        // the low word, the position cut to 16 bits in the high word, and the slider's handle in
        // lParam. When actionTriggered fires, sliderPosition already holds the new position but
        // value does not yet.
        UINT msg = s->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
        p->SendMessage(msg, MAKEWPARAM(code, static_cast<WORD>(s->sliderPosition())), reinterpret_cast<LPARAM>(self->m_hWnd));
    };
    // Qt's actions map to trackbar codes, with steps toward the maximum sent as LINEDOWN or
    // PAGEDOWN.
    QObject::connect(s, &QSlider::actionTriggered, s, [send](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: send(TB_LINEDOWN); break;
        case QAbstractSlider::SliderSingleStepSub: send(TB_LINEUP); break;
        case QAbstractSlider::SliderPageStepAdd: send(TB_PAGEDOWN); break;
        case QAbstractSlider::SliderPageStepSub: send(TB_PAGEUP); break;
        case QAbstractSlider::SliderToMinimum: send(TB_TOP); break;
        case QAbstractSlider::SliderToMaximum: send(TB_BOTTOM); break;
        case QAbstractSlider::SliderMove: send(TB_THUMBTRACK); break;
        default: break;
        }
    });
    // Only the end of a drag sends TB_THUMBPOSITION, then TB_ENDTRACK, then NM_RELEASEDCAPTURE.
    // Key and page actions get no TB_ENDTRACK here.
    QObject::connect(s, &QSlider::sliderReleased, s, [s, send]() {
        send(TB_THUMBPOSITION);
        send(TB_ENDTRACK);
        NMHDR h{};
        h.code = NM_RELEASEDCAPTURE;
        if (CWnd* self = OwnerOf(s))
            self->NotifyParentNm(&h);
    });
}

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    if (auto* s = W<QSlider>(this)) {
        // Set under Quiet, so no Qt signal from a value moved into the new range reaches anyone.
        Quiet q(s);
        s->setRange(nMin, nMax);
        if (bRedraw)
            s->update();
    }
}

// Each call keeps the other end of the range as it is.
void CSliderCtrl::SetRangeMin(int nMin, BOOL b) { SetRange(nMin, GetRangeMax(), b); }
void CSliderCtrl::SetRangeMax(int nMax, BOOL b) { SetRange(GetRangeMin(), nMax, b); }

void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}

int CSliderCtrl::GetRangeMin() const { return W<QSlider>(this) ? W<QSlider>(this)->minimum() : 0; }
int CSliderCtrl::GetRangeMax() const { return W<QSlider>(this) ? W<QSlider>(this)->maximum() : 0; }
int CSliderCtrl::GetPos() const { return W<QSlider>(this) ? W<QSlider>(this)->value() : 0; }

void CSliderCtrl::SetPos(int n)
{
    if (auto* s = W<QSlider>(this)) {
        // Qt clamps the value into the range, and Quiet keeps the change silent.
        Quiet q(s);
        s->setValue(n);
    }
}

int CSliderCtrl::SetPageSize(int n)
{
    auto* s = W<QSlider>(this);
    int old = s ? s->pageStep() : 0;
    if (s)
        s->setPageStep(n);
    return old;
}

// Returns 0 when there is no widget.
int CSliderCtrl::GetPageSize() const { return W<QSlider>(this) ? W<QSlider>(this)->pageStep() : 0; }

int CSliderCtrl::SetLineSize(int n)
{
    auto* s = W<QSlider>(this);
    int old = s ? s->singleStep() : 0;
    if (s)
        s->setSingleStep(n);
    return old;
}

void CSliderCtrl::SetTicFreq(int n)
{
    if (auto* s = W<QSlider>(this))
        s->setTickInterval(n);
}

void CSliderCtrl::GetThumbRect(LPRECT r) const
{
    auto* s = W<QSlider>(this);
    if (!s || !r)
        return;
    // The current style says where it draws the handle. The result is a RECT with exclusive right
    // and bottom edges.
    QStyleOptionSlider opt = SliderOption(s);
    opt.subControls = QStyle::SC_SliderHandle;
    QRect q = s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
    *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
}

void CSliderCtrl::GetChannelRect(LPRECT r) const
{
    auto* s = W<QSlider>(this);
    if (!s || !r)
        return;
    QStyleOptionSlider opt = SliderOption(s);
    // The groove rectangle comes from the current style, converted the same way as the thumb's.
    QRect q = s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, s);
    *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
}

LRESULT CSliderCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TBM_GETPOS: return GetPos();
    case TBM_SETPOS: SetPos(static_cast<int>(lParam)); return 0;
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
