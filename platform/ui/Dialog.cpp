/*
 * Builds dialogs from templates registered by id and moves values between their controls and
 * variables. CreateFromTemplate measures base units from the template's font, turns dialog units
 * into pixels and creates each item as a child the dialog owns. It then delivers WM_INITDIALOG,
 * whose handler runs OnInitDialog and records each field's opening text. DDX_ and DDV_ functions
 * each handle one control through CDataExchange. It remembers the last control, so a failure can
 * focus that control and abort by throwing DataExchangeFailure. Escape, the close box and Cancel
 * all become an IDCANCEL click, which asks before discarding typed text that changed since
 * opening.
 */
#include "platform/ui/Dialog.h"
#include "platform/ui/FieldLimit.h"

#include "platform/base/Codepage.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Gdi_p.h"
#include "platform/ui/SessionEnd.h"
#include "platform/ui/DC.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndPrivate_p.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

BOOL AfxIsModalRunning()
{
    return pellix::ModalRunning();
}

namespace pellix::ui {

CString Text(const char* utf8)
{
    // A null pointer becomes empty text. The UTF-8 text is converted to code page 1252 for
    // CString.
    return CString(pellix::Utf8ToCp1252(utf8 ? utf8 : ""));
}

void RegisterDialogTemplate(HINSTANCE module, UINT id, DialogTemplate tmpl)
{
    // The template is moved into a shared, immutable copy, so every dialog that resolves this id
    // uses the same one.
    pellix::AddTypedResource<DialogTemplate>(module, pellix::ResourceKind::Dialog, id,
                                             std::make_shared<const DialogTemplate>(std::move(tmpl)));
}

std::shared_ptr<const DialogTemplate> FindDialogTemplate(UINT id)
{
    return pellix::FindTypedResource<DialogTemplate>(nullptr, pellix::ResourceKind::Dialog, id);
}

LOGFONTA TemplateLogFont(const std::string& face, int pointSize)
{
    LOGFONTA lf{};
    // Points become a negative pixel height at 96 pixels per inch. For example, 8 points gives
    // -MulDiv(8, 96, 72) = -11, since 10.67 rounds to 11.
    lf.lfHeight = -MulDiv(pointSize, 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The zeroed lf keeps its last name byte at zero, so a long face name is cut off and still
    // terminated.
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return lf;
}

CSize DialogBaseUnits(const std::string& face, int pointSize)
{
    const QFont font = QtFontFromLogFont(TemplateLogFont(face, pointSize));
    QFontMetrics fm(font);
    // The average width of the 52 letters is rounded: (width / 26 + 1) / 2. A total of 312 pixels
    // gives 12, then (12 + 1) / 2 = 6 pixels.
    int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The character height counts every pixel row a glyph can touch, as Windows' cell height
    // does: Qt rounds the descent down (2.3 pixels of Liberation Sans at 11 pixels become 2), and
    // a line of controls one dialog unit apart would then cut the descenders off.
    const QFontMetricsF exact(font);
    // The -0.01 stops a value that is whole except for floating error from gaining a pixel. For
    // example, ascent 8.7 and descent 2.3 give 9 + 3 = 12.
    const int height = static_cast<int>(std::ceil(exact.ascent() - 0.01) + std::ceil(exact.descent() - 0.01));
    return CSize((width / 26 + 1) / 2, std::max(height, fm.height()));
}

CRect DialogUnitsToPixels(const RECT& dlu, CSize bu)
{
    // Horizontal units are quarters of the base width and vertical units are eighths of the base
    // height. With base units 6 by 13, a 4 by 8 unit box is 6 by 13 pixels.
    return CRect(MulDiv(dlu.left, bu.cx, 4), MulDiv(dlu.top, bu.cy, 8), MulDiv(dlu.right, bu.cx, 4),
                 MulDiv(dlu.bottom, bu.cy, 8));
}

CRect DialogItemToPixels(int x, int y, int cx, int cy, CSize bu)
{
    // The size is scaled apart from the origin, unlike DialogUnitsToPixels. With x = 1, cx = 1 and
    // bu.cx = 6, left is MulDiv(1, 6, 4) = 2 and right is 2 + 2 = 4. Scaling the right edge of 2
    // instead would give 3.
    const int left = MulDiv(x, bu.cx, 4), top = MulDiv(y, bu.cy, 8);
    return CRect(left, top, left + MulDiv(cx, bu.cx, 4), top + MulDiv(cy, bu.cy, 8));
}

void EnableToolTipsFor(CWnd* pWnd, BOOL bEnable)
{
    // This only sets the flag; ToolTipTextFor reads it when a control asks for text.
    if (pWnd && pWnd->Private())
        pWnd->Private()->toolTips = bEnable != FALSE;
}

CString ToolTipTextFor(CWnd* pControl)
{
    if (!pControl)
        return {};
    // The nearest window above the control that asked for tooltips answers for it.
    CWnd* owner = pControl->GetParent();
    // The loop walks up the parents until one has the flag. With none, the text is empty.
    while (owner && !owner->Private()->toolTips)
        owner = owner->GetParent();
    if (!owner)
        return {};
    TOOLINFO tool{};
    tool.cbSize = sizeof tool;
    // With TTF_IDISHWND, uId holds the control's handle, so the owner is asked about that control
    // itself.
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = owner->m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(pControl->m_hWnd);
    return AskToolTipText(nullptr, tool);
}

} // namespace pellix::ui

using namespace pellix::ui;

// ---------------------------------------------------------------------------------------------
// Data exchange

namespace {

template <class... A>
CString Fmt(const char* f, const A&... a)
{
    CString s;
    s.Format(f, a...);
    return s;
}

// The validation's texts, in the interface's language (the translator works on the text before
// its numbers go in).
CString Msg(const char* utf8)
{
    return pellix::Translated(Text(utf8));
}

void Complain(CDataExchange* pDX, const CString& text)
{
    // This never returns normally: Fail throws after the message box closes.
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

CString Trimmed(const CString& s)
{
    std::string_view v = s.View();
    // Only spaces and tabs are stripped. Other whitespace makes the parse fail.
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
        v.remove_suffix(1);
    return CString(v);
}

bool ParseLongLong(const CString& text, long long& out)
{
    CString t = Trimmed(text);
    std::string_view v = t.View();
    // from_chars accepts a minus sign but not a plus, so one leading plus is dropped first. Then
    // "+7" parses as 7.
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    // The whole text must be consumed, so "12abc" and an empty field fail. A value too large for
    // long long fails through ec.
    return !v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size();
}

bool ParseDouble(const CString& text, double& out)
{
    CString t = Trimmed(text);
    std::string_view v = t.View();
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    // The from_chars call can read "inf" or "nan", so isfinite rejects those along with overflow.
    return !v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size() && std::isfinite(out);
}

CString FormatDouble(double v, int digits)
{
    char buf[64];
    // %g keeps up to digits significant figures and drops trailing zeros. For example, 0.5 shows
    // as "0.5" and 1e20 shows as "1e+20".
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return CString(buf);
}

template <class T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi)
{
    // Marking the control as an edit makes a failure select its whole text.
    HWND h = pDX->PrepareEditCtrl(nIDC);
    CWnd* w = CWnd::FromHandle(h);
    if (pDX->m_bSaveAndValidate) {
        CString s;
        w->GetWindowText(s);
        long long v = 0;
        // The bounds come from the target type. For UINT, "-1" parses but lies below 0, so it
        // fails instead of wrapping.
        if (!ParseLongLong(s, v) || v < lo || v > hi)
            Complain(pDX, Msg("Bitte geben Sie eine ganze Zahl ein."));
        // This line is reached only with a valid value, because Complain throws.
        value = static_cast<T>(v);
    } else {
        w->SetWindowText(Fmt("%lld", static_cast<long long>(value)));
    }
}

template <class T>
void ExchangeFloat(CDataExchange* pDX, int nIDC, T& value, int digits)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    CWnd* w = CWnd::FromHandle(h);
    if (pDX->m_bSaveAndValidate) {
        CString s;
        w->GetWindowText(s);
        double v = 0;
        if (!ParseDouble(s, v))
            Complain(pDX, Msg("Bitte geben Sie eine Zahl ein."));
        value = static_cast<T>(v);
    } else {
        w->SetWindowText(FormatDouble(static_cast<double>(value), digits));
    }
}

} // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    CWnd* w = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    if (!w) {
        pellix::LogHandlerException("data exchange", "no control with that id");
        // A missing control id is logged and aborts the exchange the same way a failed validation
        // does.
        throw DataExchangeFailure{};
    }
    // Fail and DDV_MaxChars act on this remembered control, so a DDV_ call must follow the DDX_
    // call for its control.
    m_idLastControl = nIDC;
    m_bEditLastControl = FALSE;
    return w->m_hWnd;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail()
{
    // Focus goes back to the last exchanged control, with an edit's text fully selected for
    // retyping. The throw happens in every case, even when there is no control to focus.
    if (m_pDlgWnd && m_idLastControl) {
        if (CWnd* w = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
            w->SetFocus();
            if (m_bEditLastControl)
                if (auto* e = dynamic_cast<CEdit*>(w))
                    e->SetSel(0, -1);
        }
    }
    throw DataExchangeFailure{};
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // A control already attached is left alone, so repeated exchanges subclass it only once.
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(h))
        throw DataExchangeFailure{};
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    CWnd* w = CWnd::FromHandle(h);
    if (pDX->m_bSaveAndValidate)
        w->GetWindowText(value);
    else
        w->SetWindowText(value);
}

// The bounds are those of a 32-bit signed int.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { ExchangeInteger(pDX, nIDC, value, INT32_MIN, INT32_MAX); }
// The bounds run from 0 to the largest 32-bit unsigned value.
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { ExchangeInteger(pDX, nIDC, value, 0, UINT32_MAX); }
// Loading shows 15 significant digits for a double and 6 for a float.
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { ExchangeFloat(pDX, nIDC, value, 15); }
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) { ExchangeFloat(pDX, nIDC, value, 6); }

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    auto* b = dynamic_cast<CButton*>(CWnd::FromHandle(h));
    // A control that is not a button leaves value and control untouched in both directions.
    if (!b)
        return;
    if (pDX->m_bSaveAndValidate)
        value = b->GetCheck();
    else
        b->SetCheck(value);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    CWnd* w = CWnd::FromHandle(h);
    // The value stays -1 when no button in the group is checked.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    // The group runs from the first button to the next control with WS_GROUP.
    int index = 0;
    // The index counts every window in the group, buttons or not. So for a button, a static and
    // then a button, the second button is index 2.
    for (CWnd* c = w; c; c = c->GetWindow(GW_HWNDNEXT), ++index) {
        // The first control usually carries WS_GROUP itself, so only a later control with that
        // style ends the group.
        if (c != w && (c->GetStyle() & WS_GROUP))
            break;
        auto* b = dynamic_cast<CButton*>(c);
        if (!b)
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (b->GetCheck() == BST_CHECKED)
                value = index;
        } else {
            b->SetCheck(index == value ? BST_CHECKED : BST_UNCHECKED);
        }
    }
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    auto* cb = dynamic_cast<CComboBox*>(CWnd::FromHandle(h));
    if (!cb)
        return;
    if (pDX->m_bSaveAndValidate) {
        cb->GetWindowText(value);
    } else if (cb->SelectString(-1, value) == CB_ERR) {
        cb->SetWindowText(value);
    }
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    auto* cb = dynamic_cast<CComboBox*>(CWnd::FromHandle(h));
    if (!cb)
        return;
    if (pDX->m_bSaveAndValidate) {
        cb->GetWindowText(value);
    } else {
        // Only an exact match is selected. Otherwise the text goes into the edit part.
        int i = cb->FindStringExact(-1, value);
        if (i != CB_ERR)
            cb->SetCurSel(i);
        else
            cb->SetWindowText(value);
    }
}

namespace {
// An integer a control of class Ctl holds (selection index, slider position), read or written.
template <class Ctl, class Get, class Set>
void ExchangeControlInt(CDataExchange* pDX, int nIDC, int& value, Get get, Set set)
{
    // A control of another class leaves value unchanged.
    auto* c = dynamic_cast<Ctl*>(CWnd::FromHandle(pDX->PrepareCtrl(nIDC)));
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate)
        value = get(*c);
    else
        set(*c, value);
}
} // namespace

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    ExchangeControlInt<CComboBox>(pDX, nIDC, index, [](CComboBox& c) { return c.GetCurSel(); },
                                  [](CComboBox& c, int v) { c.SetCurSel(v); });
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    auto* lb = dynamic_cast<CListBox*>(CWnd::FromHandle(h));
    if (!lb)
        return;
    if (pDX->m_bSaveAndValidate) {
        int i = lb->GetCurSel();
        // With no selection, the saved string is empty.
        value.Empty();
        if (i != LB_ERR)
            lb->GetText(i, value);
    } else {
        lb->SelectString(-1, value);
    }
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    ExchangeControlInt<CListBox>(pDX, nIDC, index, [](CListBox& c) { return c.GetCurSel(); },
                                 [](CListBox& c, int v) { c.SetCurSel(v); });
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeControlInt<CSliderCtrl>(pDX, nIDC, value, [](CSliderCtrl& c) { return c.GetPos(); },
                                    [](CSliderCtrl& c, int v) { c.SetPos(v); });
}

CString pellix::ui::MaxCharsMessage(int nChars)
{
    return Fmt(Msg("Bitte geben Sie höchstens %d Zeichen ein.").GetString(), nChars);
}

CString pellix::ui::MaxCharsNote(int nChars)
{
    return Fmt(Msg("(höchstens %d Zeichen)").GetString(), nChars);
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (pDX->m_bSaveAndValidate) {
        // Saving checks the length. Loading instead sets the edit limit on the control exchanged
        // just before.
        if (value.GetLength() > nChars)
            Complain(pDX, pellix::ui::MaxCharsMessage(nChars));
    } else if (pDX->m_idLastControl) {
        if (auto* e = dynamic_cast<CEdit*>(pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl)))
            e->SetLimitText(static_cast<UINT>(nChars));
    }
}

namespace {
void RangeFail(CDataExchange* pDX, long long lo, long long hi)
{
    Complain(pDX, Fmt(Msg("Bitte geben Sie eine ganze Zahl zwischen %lld und %lld ein.").GetString(), lo, hi));
}
} // namespace

namespace {
template <class T>
void CheckIntegerRange(CDataExchange* pDX, T value, T minVal, T maxVal)
{
    // Only saving is checked; loading never fails here.
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        RangeFail(pDX, minVal, maxVal);
}
} // namespace

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) { CheckIntegerRange(pDX, value, minVal, maxVal); }
// RangeFail takes long long, so UINT and DWORD bounds are shown without loss.
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) { CheckIntegerRange(pDX, value, minVal, maxVal); }
void DDV_MinMaxLong(CDataExchange* pDX, LONG value, LONG minVal, LONG maxVal) { CheckIntegerRange(pDX, value, minVal, maxVal); }
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) { CheckIntegerRange(pDX, value, minVal, maxVal); }

void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal)
{
    // The bounds in the message are written with 15 significant digits.
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        Complain(pDX, Fmt(Msg("Bitte geben Sie eine Zahl zwischen %s und %s ein.").GetString(),
                                            FormatDouble(minVal, 15).GetString(), FormatDouble(maxVal, 15).GetString()));
}

void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal)
{
    // The float is widened, so the check and the message share the double path.
    double v = value;
    DDV_MinMaxDouble(pDX, v, minVal, maxVal);
}

// ---------------------------------------------------------------------------------------------
// CDialog

namespace {

// A modal dialog on Windows disables its owner only: a window opened while it runs (the help page
// behind a dialog's "Hilfe" button) still takes clicks and keys. Qt blocks every window outside an
// application-modal one except its transient children, so a modeless dialog shown meanwhile is made
// transient to the modal dialog on top, and goes back to its own parent's window when that ends.
void KeepUsableUnderModal(QWidget* w)
{
    QWidget* modal = QApplication::activeModalWidget();
    // Only top-level, non-modal windows are moved.
    if (!w->isWindow() || w->isModal())
        return;
    QWindow* own = w->windowHandle();
    QWidget* parent = w->parentWidget();
    // home is the window of the widget's own parent, used once no modal dialog runs.
    QWindow* home = parent ? parent->window()->windowHandle() : nullptr;
    QWindow* top = modal && modal != w ? modal->windowHandle() : nullptr;
    // The owner of the modal dialog stays blocked, as its owner stays disabled on Windows.
    if (top && own && own->isAncestorOf(top, QWindow::IncludeTransients))
        return;
    // Nothing changes when the native window does not exist yet or already has the right transient
    // parent.
    if (!own || own->transientParent() == (top ? top : home))
        return;
    own->setTransientParent(top ? top : home);
    // A modal window that is not one of ours (a message box) hands the dialog back as it goes.
    if (top)
        QObject::connect(top, &QWindow::visibleChanged, w, [w](bool visible) {
            if (!visible)
                QTimer::singleShot(0, w, [w] { KeepUsableUnderModal(w); });
        }, Qt::SingleShotConnection);
}

class DialogWidget final : public Hooked<QDialog> {
public:
    using Hooked<QDialog>::Hooked;

protected:
    void showEvent(QShowEvent* e) override
    {
        Hooked<QDialog>::showEvent(e);
        // This runs after the base show, so the native window exists.
        KeepUsableUnderModal(this);
    }
};

// The modeless dialogs on screen, after a modal dialog came or went.
void KeepModelessDialogsUsable()
{
    // Only visible dialogs are handled here; a hidden one is handled when it is next shown.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<DialogWidget*>(w) && w->isVisible())
            KeepUsableUnderModal(w);
}

} // namespace

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
    // The help id defaults to the template id.
    m_nIDHelp = nIDTemplate;
}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
    // A value up to 0xFFFF is an integer id in pointer form, as MAKEINTRESOURCE makes, and is kept
    // as the template id.
    uintptr_t v = reinterpret_cast<uintptr_t>(lpszTemplateName);
    if (v <= 0xFFFF)
        m_nIDTemplate = static_cast<UINT>(v);
}

CDialog::~CDialog()
{
    if (m_hWnd)
        DestroyWindow();
}

QWidget* CDialog::CreateWidget(LPCSTR, DWORD dwStyle, QWidget* parent)
{
    // A child-style dialog becomes a plain widget. Any other becomes a QDialog-based widget that
    // can run modal.
    if (dwStyle & WS_CHILD)
        return new Hooked<QWidget>(parent);
    return new DialogWidget(parent);
}

std::shared_ptr<const DialogTemplate> CDialog::ResolveTemplate() const
{
    // A template set directly wins over the id. Id 0 resolves to none.
    if (m_pTemplate)
        return m_pTemplate;
    return m_nIDTemplate ? FindDialogTemplate(m_nIDTemplate) : nullptr;
}

namespace pellix::ui {

UINT CreateTemplateItems(CWnd* owner, const DialogTemplate& t, CSize baseUnits)
{
    UINT defId = 0;
    for (const DialogItem& item : t.items) {
        std::unique_ptr<CWnd> ctl = NewControlObject(item.windowClass);
        CRect r = DialogItemToPixels(item.x, item.y, item.cx, item.cy, baseUnits);
        // The object is moved into the dialog's list, which owns it, before creation, so it stays
        // there even if CreateEx fails.
        ctl->Private()->ownedByParent = true;
        CWnd* raw = ctl.get();
        owner->Private()->ownedChildren.push_back(std::move(ctl));
        // Template ids are 16-bit: IDC_STATIC (-1) reads back as 0xFFFF, as Windows gives it.
        if (!raw->CreateEx(item.exStyle, item.windowClass.c_str(), item.text, item.style | WS_CHILD, r, owner,
                           static_cast<UINT>(item.id) & 0xFFFFu)) {
            // A control that fails to be created is skipped and cannot become the default button.
            continue;
        }
        if (raw->GetWidget())
            raw->GetWidget()->setFont(owner->GetWidget()->font());
        if (!item.initData.empty()) {
            // Initial entries fill combo boxes and list boxes only. Other classes ignore them.
            if (auto* cb = dynamic_cast<CComboBox*>(raw))
                for (const CString& s : item.initData)
                    cb->AddString(s);
            else if (auto* lb = dynamic_cast<CListBox*>(raw))
                for (const CString& s : item.initData)
                    lb->AddString(s);
        }
        // When several items are default push buttons, the last one in template order wins.
        if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && dynamic_cast<CButton*>(raw))
            defId = static_cast<UINT>(item.id);
    }
    return defId;
}

} // namespace pellix::ui

BOOL CDialog::CreateFromTemplate(const DialogTemplate& t, CWnd* pParentWnd, bool modal)
{
    // The base units are kept for MapDialogRect.
    m_baseUnits = DialogBaseUnits(t.fontFace, t.pointSize);
    CRect rc = DialogItemToPixels(t.x, t.y, t.cx, t.cy, m_baseUnits);
    m_bModal = modal;
    m_bEnded = FALSE;
    m_nModalResult = -1;
    // The parent comes from the argument, then the one given to the constructor, then the main
    // window. The main window is not used for a child template, for the dialog itself or for a
    // main window with no handle.
    if (!pParentWnd)
        pParentWnd = m_pParentWnd;
    if (!pParentWnd && !(t.style & WS_CHILD))
        if (CWnd* main = AfxGetMainWnd(); main && main != this && main->m_hWnd)
            pParentWnd = main;
    // The window is created hidden so its controls and WM_INITDIALOG are ready before it shows.
    // Create and CreateIndirect show it afterwards, and DoModal shows it through exec.
    if (!CreateEx(t.exStyle, "#32770", t.caption, t.style & ~WS_VISIBLE, rc, pParentWnd, 0))
        return FALSE;
    QWidget* w = GetWidget();
    const LOGFONTA lf = TemplateLogFont(t.fontFace, t.pointSize);
    // The dialog owns the font object, and m_pFont points into it.
    m_pDialogFont = std::make_unique<CFont>();
    m_pDialogFont->CreateFontIndirect(&lf);
    w->setFont(QtFontOf(m_pDialogFont.get()));
    m_pFont = m_pDialogFont.get();
    // A dialog that placed itself while being created (WM_CREATE) keeps that place and size.
    // (A menu bar set then only adds to the height.)
    const bool placedItself = w->pos() != QPoint(rc.left, rc.top) || w->width() != rc.Width();
    if (!(t.style & WS_CHILD))
        w->setFixedSize(w->size());
    Private()->plain = true;

    // The template's default button replaces m_nDefID only when the template has one.
    if (UINT defId = CreateTemplateItems(this, t, m_baseUnits))
        m_nDefID = defId;
    if ((t.style & DS_CENTER) && !placedItself)
        CenterWindow();
    // A WM_INITDIALOG handler may delete this object. The weak handle lets the code return without
    // touching members.
    auto alive = Private()->Alive();
    DeliverMessage(this, WM_INITDIALOG, 0, 0);
    if (alive.expired() || !m_hWnd)
        return FALSE;
    return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    auto t = ResolveTemplate();
    if (!t)
        return FALSE;
    if (!CreateFromTemplate(*t, pParentWnd, false))
        return FALSE;
    // A dialog ended during initialisation, through EndDialog in OnInitDialog, stays hidden.
    if ((t->style & WS_VISIBLE) && !m_bEnded)
        ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(lpszTemplateName);
    // Names above 0xFFFF are real strings and are not looked up, so the call fails.
    return v <= 0xFFFF ? Create(static_cast<UINT>(v), pParentWnd) : FALSE;
}

BOOL CDialog::CreateIndirect(const DialogTemplate& tmpl, CWnd* pParentWnd)
{
    if (!CreateFromTemplate(tmpl, pParentWnd, false))
        return FALSE;
    if ((tmpl.style & WS_VISIBLE) && !m_bEnded)
        ShowWindow(SW_SHOW);
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    // The session is ending: nobody is there to answer.
    if (pellix::ui::SessionEnding())
        return IDCANCEL;
    auto t = ResolveTemplate();
    // A dialog that already has a window, or that has no template, returns -1.
    if (!t || m_hWnd)
        return -1;
    pellix::ModalScope modal;
    if (!CreateFromTemplate(*t, m_pParentWnd, true))
        return m_nModalResult;
    if (!m_bEnded) {
        auto* dlg = qobject_cast<QDialog*>(GetWidget());
        if (dlg) {
            dlg->setWindowModality(Qt::ApplicationModal);
            QPointer<QDialog> guard(dlg);
            // The call is deferred until exec has made this dialog the active modal widget. The
            // call after exec returns modeless dialogs to their own parents.
            QTimer::singleShot(0, dlg, [] { KeepModelessDialogsUsable(); });
            dlg->exec();
            KeepModelessDialogsUsable();
        }
    }
    int result = m_nModalResult;
    // The result is read before the window is destroyed.
    if (m_hWnd)
        DestroyWindow();
    return result;
}

void CDialog::EndDialog(int nResult)
{
    // The result is recorded first, so DoModal returns it even when the widget is not a QDialog.
    m_nModalResult = nResult;
    m_bEnded = TRUE;
    auto* dlg = qobject_cast<QDialog*>(GetWidget());
    if (!dlg)
        return;
    if (m_bModal)
        dlg->done(nResult);
    else
        dlg->hide();
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    auto alive = Private()->Alive();
    // OnInitDialog may delete this object.
    BOOL focusDefault = OnInitDialog();
    if (alive.expired())
        return FALSE;
    // The snapshot is taken after OnInitDialog, so values it loaded do not count as typed changes.
    m_openedWith = TypedFields();
    // The first enabled tab stop in child order gets the focus. An OnInitDialog that returns FALSE
    // keeps focus where it put it.
    if (focusDefault && m_hWnd) {
        // The first tab stop gets the focus.
        for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
            if ((c->GetStyle() & WS_TABSTOP) && c->IsWindowEnabled()) {
                c->SetFocus();
                break;
            }
    }
    return focusDefault;
}

BOOL CDialog::OnInitDialog()
{
    // This loads the members into the controls.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed validation has already focused the field, and the dialog stays open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

namespace {

// Whether the box's text is an entry of its list.
bool EntryOfItsList(const CComboBox& combo)
{
    CString text;
    combo.GetWindowText(text);
    // Empty text never counts as an entry, because the loop does not run.
    for (int i = 0, n = text.IsEmpty() ? 0 : combo.GetCount(); i < n; ++i) {
        CString entry;
        combo.GetLBText(i, entry);
        if (entry == text)
            return true;
    }
    return false;
}

} // namespace

std::vector<std::pair<int, CString>> CDialog::TypedFields() const
{
    std::vector<std::pair<int, CString>> fields;
    if (!m_hWnd)
        return fields;
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        CString text;
        if (dynamic_cast<CEdit*>(c) || dynamic_cast<CRichEditCtrl*>(c)) {
            // Shown, not typed: read-only fields; a password is never kept anywhere.
            if (c->GetStyle() & (ES_READONLY | ES_PASSWORD))
                continue;
            c->GetWindowText(text);
        } else if (auto* combo = dynamic_cast<CComboBox*>(c)) {
            // What is typed into an editable box; a drop-down list's choice, or an entry of the
            // box's own list, is picked, not typed: such a box holds no typed work, whatever it
            // opened with.
            if ((c->GetStyle() & 0x3) == CBS_DROPDOWNLIST || EntryOfItsList(*combo))
                continue;
            c->GetWindowText(text);
        } else if (auto* list = dynamic_cast<CListBox*>(c)) {
            for (int i = 0, n = list->GetCount(); i < n; ++i) {
                CString row;
                list->GetText(i, row);
                // The rows are joined with CRLF, so adding, removing or editing a row counts as a
                // change.
                text += (i ? "\r\n" : "") + row;
            }
        } else {
            continue;
        }
        fields.emplace_back(c->GetDlgCtrlID(), text);
    }
    return fields;
}

bool CDialog::TypedChanges() const
{
    // An ended dialog's work went where its OK or Cancel sent it (a modeless one shown again
    // holds work again).
    if (!m_hWnd || (m_bEnded && !IsWindowVisible()))
        return false;
    // A field the dialog made after it opened counts from empty.
    auto opened = [this](int id) {
        for (const auto& [openedId, text] : m_openedWith)
            if (openedId == id)
                return text;
        return CString();
    };
    // One differing field is enough.
    for (const auto& [id, text] : TypedFields())
        if (text != opened(id))
            return true;
    return false;
}

CString CDialog::TypedWorkText() const
{
    if (!m_hWnd)
        return {};
    CString text;
    GetWindowText(text);
    CString label;
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        // Static text becomes the label for the next control. Any other control clears it, so only
        // a label directly before a field is used. The & marks are removed.
        if (dynamic_cast<CStatic*>(c)) {
            c->GetWindowText(label);
            label.Remove('&');
            continue;
        }
        for (const auto& [id, field] : TypedFields()) {
            // Empty fields add nothing to the text.
            if (id != c->GetDlgCtrlID() || field.IsEmpty())
                continue;
            // For example, caption "Find", label "Name" and field "abc" give
            // "Find\r\n\r\nName\r\nabc".
            text += "\r\n\r\n" + (label.IsEmpty() ? CString() : label + "\r\n") + field;
            break;
        }
        label.Empty();
    }
    return text;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only Cancel clicks are intercepted. Escape and the close box send this same click. While a
    // discard is confirmed, the click passes straight through.
    if (LOWORD(wParam) != IDCANCEL || HIWORD(wParam) != BN_CLICKED || m_bDiscardConfirmed)
        return CWnd::OnCommand(wParam, lParam);
    if (!TypedChanges())
        return CWnd::OnCommand(wParam, lParam);
    auto alive = Private()->Alive();
    if (!pellix::ui::AskDiscardTypedWork(this, TypedWorkQuestion(), TypedWorkCaption()))
        return TRUE; // back to the work
    if (alive.expired())
        return TRUE;
    // The dialog's own Cancel runs once the user said so; a question of its own is not asked again.
    m_bDiscardConfirmed = true;
    const BOOL handled = CWnd::OnCommand(wParam, lParam);
    if (!alive.expired())
        m_bDiscardConfirmed = false;
    return handled;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return FALSE;
    if (pMsg->wParam == VK_ESCAPE) {
        // Escape goes through the same Cancel path, including the discard question.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    }
    if (pMsg->wParam == VK_RETURN) {
        // A multi-line edit that wants Return keeps it.
        if (CWnd* f = CWnd::FromHandle(pMsg->hwnd); f && dynamic_cast<CEdit*>(f) && (f->GetStyle() & ES_WANTRETURN))
            return FALSE;
        CWnd* def = GetDlgItem(static_cast<int>(m_nDefID));
        // With a disabled default button, Return is swallowed. With no button of that id, the
        // command is still sent, with lParam 0.
        if (def && !def->IsWindowEnabled())
            return TRUE;
        SendMessage(WM_COMMAND, MAKEWPARAM(m_nDefID, BN_CLICKED), def ? reinterpret_cast<LPARAM>(def->m_hWnd) : 0);
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        // The close box takes the Cancel path, so the discard question and OnCancel both apply.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    if (message == WM_ERASEBKGND) {
        // The dialog's own colour handler may give its background brush.
        if (CDC* pDC = pellix::ui::DCFromHandle(reinterpret_cast<HDC>(wParam))) {
            // The handler's answer is tried first as a CBrush handle, then as a known GDI object's
            // brush colour. Otherwise the default erase runs.
            LRESULT r = SendMessage(WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(m_hWnd));
            if (CBrush* b = CBrush::FromHandle(reinterpret_cast<HBRUSH>(r))) {
                CRect rc;
                GetClientRect(&rc);
                pDC->FillRect(&rc, b);
                return TRUE;
            }
            if (auto data = r ? pellix::ui::FindGdiData(reinterpret_cast<HGDIOBJ>(r)) : nullptr) {
                CRect rc;
                GetClientRect(&rc);
                pDC->FillSolidRect(&rc, data->brushColor);
                return TRUE;
            }
        }
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CDialog::NextDlgCtrl() const
{
    // Tab moves along Qt's focus chain.
    if (QWidget* f = QApplication::focusWidget())
        f->nextInFocusChain()->setFocus(Qt::TabFocusReason);
}

void CDialog::PrevDlgCtrl() const
{
    if (QWidget* f = QApplication::focusWidget())
        f->previousInFocusChain()->setFocus(Qt::BacktabFocusReason);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl)
        pWndCtrl->SetFocus();
}

void CDialog::SetDefID(UINT nID)
{
    m_nDefID = nID;
}

DWORD CDialog::GetDefID() const
{
    return MAKELONG(m_nDefID, 0x534B /* DC_HASDEFID */);
}

// This uses the base units measured at creation. Each edge is scaled separately, unlike
// DialogItemToPixels.
void CDialog::MapDialogRect(LPRECT r) const
{
    *r = DialogUnitsToPixels(*r, m_baseUnits);
}
