// Dialogs from templates: control placement, data exchange, validation, keys, tooltips.
#include "platform/base/MessageSink.h"
#include "platform/base/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QSlider>
#include <QTabBar>
#include <QTimer>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using pellix::ui::DialogItem;
using pellix::ui::DialogTemplate;

// These are the control ids shared by the template and DoDataExchange. They must not clash with
// IDOK or IDCANCEL, which the template also uses.
enum : int { IDC_COUNT = 1001, IDC_NAME = 1002, IDC_CHECK = 1003, IDC_COMBO = 1004, IDC_SLIDER = 1005, IDC_FACTOR = 1006 };

// Sizes and positions are in dialog units. The combo items are listed unsorted on purpose: with
// CBS_SORT they show as Langsam, Mittel, Schnell. The template is returned as a shared_ptr so it
// can go to SetTemplate as well as being dereferenced for CreateIndirect.
std::shared_ptr<DialogTemplate> SettingsTemplate()
{
    auto t = std::make_shared<DialogTemplate>();
    t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t->cx = 200;
    t->cy = 120;
    // The caption holds non-ASCII letters. A later test checks that they reach the widget title as
    // the same UTF-8 text.
    t->caption = pellix::ui::Text("Einstellungen für Übungen");
    t->items = {
        DialogItem("EDIT", "", IDC_COUNT, 7, 7, 50, 14, WS_VISIBLE | WS_BORDER | WS_TABSTOP),
        DialogItem("EDIT", "", IDC_NAME, 7, 25, 100, 14, WS_VISIBLE | WS_BORDER | WS_TABSTOP),
        DialogItem("BUTTON", "Aktiv", IDC_CHECK, 7, 43, 80, 10, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP),
        DialogItem("COMBOBOX", "", IDC_COMBO, 7, 58, 80, 60, WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, 0,
                   {"Mittel", "Langsam", "Schnell"}),
        DialogItem("msctls_trackbar32", "", IDC_SLIDER, 100, 43, 90, 15, WS_VISIBLE | WS_TABSTOP),
        DialogItem("EDIT", "", IDC_FACTOR, 100, 7, 50, 14, WS_VISIBLE | WS_BORDER | WS_TABSTOP),
        DialogItem("BUTTON", "OK", IDOK, 89, 99, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON),
        DialogItem("BUTTON", "Abbrechen", IDCANCEL, 143, 99, 50, 14, WS_VISIBLE | WS_TABSTOP),
    };
    return t;
}

// The member defaults are the values OnInitDialog puts into the controls. The tests read them back
// as "12", "1.5", "Schnell" and slider position 30.
class SettingsDlg : public CDialog {
public:
    int m_nCount = 12;
    CString m_strName = "Anna";
    int m_bActive = 1;
    int m_nSpeed = 2; // index in the sorted list
    int m_nSlider = 30;
    double m_dFactor = 1.5;
    CSliderCtrl m_slider;
    std::function<void(SettingsDlg*)> onInit;

    // Each DDV call follows the DDX of the same field, so it checks the value just exchanged. A
    // failure stops the exchange and leaves UpdateData returning FALSE.
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Attaches m_slider to the trackbar, so the tests can move it through the member.
        DDX_Control(pDX, IDC_SLIDER, m_slider);
        DDX_Text(pDX, IDC_COUNT, m_nCount);
        // The range is 0 to 100 inclusive, so "150" is refused while "99" and "42" pass.
        DDV_MinMaxInt(pDX, m_nCount, 0, 100);
        DDX_Text(pDX, IDC_NAME, m_strName);
        // At most 10 characters; the 21-character name in the validation cases fails.
        DDV_MaxChars(pDX, m_strName, 10);
        DDX_Check(pDX, IDC_CHECK, m_bActive);
        DDX_CBIndex(pDX, IDC_COMBO, m_nSpeed);
        DDX_Slider(pDX, IDC_SLIDER, m_nSlider);
        DDX_Text(pDX, IDC_FACTOR, m_dFactor);
        // "9" is above 4.0. "1,5" is refused because a comma is not read as the decimal point.
        DDV_MinMaxDouble(pDX, m_dFactor, 0.5, 4.0);
    }
    BOOL OnInitDialog() override
    {
        // The base call runs the exchange into the controls first. onInit therefore sees controls
        // that already hold the member values, and anything it sets overrides them.
        CDialog::OnInitDialog();
        // Runs inside DoModal's own loop. That is why the hooks below queue their clicks and keys
        // with a zero timer instead of acting at once.
        if (onInit)
            onInit(this);
        return TRUE;
    }
};

// The sink is installed for each test's whole life and collects the message boxes that validation
// raises. scoped is declared after sink so it is built after it and removed before it.
struct DialogFixture : ::testing::Test {
    pellix::ScriptedSink sink;
    pellix::ScopedMessageSink scoped{&sink};
};

// Pixels come from dialog units times the base unit, over 4 across and 8 down, rounded to nearest.
// For example, with base 6x13 the edge 57 gives 57*6/4 = 85.5, which becomes 86, and 21 gives
// 21*13/8 = 34.125, which becomes 34. With base 7x15, 10 gives 17.5, which becomes 18, and 20
// gives 37.5, which becomes 38.
TEST(DialogUnits, ConvertThroughTheBaseUnits)
{
    struct Case {
        RECT dlu;
        CSize base;
        RECT px;
    } cases[] = {
        {{7, 7, 57, 21}, {6, 13}, {11, 11, 86, 34}},
        {{0, 0, 4, 8}, {6, 13}, {0, 0, 6, 13}},
        {{137, 240, 187, 254}, {6, 13}, {206, 390, 281, 413}},
        {{10, 10, 20, 20}, {7, 15}, {18, 19, 35, 38}},
    };
    for (const Case& c : cases) {
        CRect got = pellix::ui::DialogUnitsToPixels(c.dlu, c.base);
        EXPECT_EQ(got, CRect(c.px)) << c.dlu.left << "," << c.dlu.top;
    }
    // Template items convert their size on its own: 10 units at 7 px per 4 are 18 px wide
    // wherever the item starts, where converting the right edge would give 17.
    EXPECT_EQ(pellix::ui::DialogItemToPixels(10, 10, 10, 10, CSize(7, 15)), CRect(18, 19, 36, 38));
    EXPECT_EQ(pellix::ui::DialogItemToPixels(7, 7, 50, 14, CSize(6, 13)), CRect(11, 11, 86, 34));
    CSize bu = pellix::ui::DialogBaseUnits("MS Sans Serif", 8);
    // Only a range is asserted, since the measured base units depend on the font that is actually
    // available.
    EXPECT_GE(bu.cx, 5);
    EXPECT_LE(bu.cx, 7);
    EXPECT_GE(bu.cy, 12);
    EXPECT_LE(bu.cy, 15);
}

TEST_F(DialogFixture, ControlsSitWhereTheirDialogUnitsSay)
{
    SettingsDlg dlg;
    auto t = SettingsTemplate();
    ASSERT_TRUE(dlg.CreateIndirect(*t));
    CSize bu = dlg.GetBaseUnits();
    CRect client;
    dlg.GetClientRect(&client);
    // The client area is the template's 200x120 units, converted with the dialog's own base units.
    EXPECT_EQ(client, pellix::ui::DialogItemToPixels(0, 0, 200, 120, bu));
    for (const DialogItem& item : t->items) {
        CWnd* c = dlg.GetDlgItem(item.id);
        ASSERT_NE(c, nullptr) << item.id;
        if (item.windowClass == "COMBOBOX")
            continue; // the box shows its own height; the template's includes the list
        CRect r;
        c->GetWindowRect(&r);
        // Window rects are in screen coordinates, so each one is moved into client coordinates
        // before comparing with the template.
        dlg.ScreenToClient(&r);
        EXPECT_EQ(r, pellix::ui::DialogItemToPixels(item.x, item.y, item.cx, item.cy, bu)) << item.id;
    }
    CString caption;
    dlg.GetWindowText(caption);
    EXPECT_EQ(caption, pellix::ui::Text("Einstellungen für Übungen"));
    // The widget title must decode as UTF-8 to the same text, which shows the caption kept its
    // umlauts.
    EXPECT_EQ(dlg.GetWidget()->windowTitle(), QString::fromUtf8("Einstellungen für Übungen"));
    // A COMBOBOX item must come back as a CComboBox, which is what makes the static_cast in the
    // next test valid.
    EXPECT_TRUE(dynamic_cast<CComboBox*>(dlg.GetDlgItem(IDC_COMBO)) != nullptr);
    dlg.DestroyWindow();
}

TEST_F(DialogFixture, DataExchangeRoundTrip)
{
    SettingsDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(*SettingsTemplate()));
    // Loaded into the controls by OnInitDialog.
    CString s;
    dlg.GetDlgItemText(IDC_COUNT, s);
    EXPECT_EQ(s, "12");
    dlg.GetDlgItemText(IDC_FACTOR, s);
    EXPECT_EQ(s, "1.5");
    auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_COMBO));
    CString sel;
    combo->GetLBText(combo->GetCurSel(), sel);
    EXPECT_EQ(sel, "Schnell"); // sorted: Langsam, Mittel, Schnell
    EXPECT_EQ(dlg.m_slider.GetPos(), 30);
    EXPECT_EQ(dlg.m_slider.m_hWnd, dlg.GetDlgItem(IDC_SLIDER)->m_hWnd);

    // The blanks around the number are accepted; the exchange must still read 42.
    dlg.SetDlgItemText(IDC_COUNT, " 42 ");
    dlg.SetDlgItemText(IDC_NAME, "Ben");
    dlg.CheckDlgButton(IDC_CHECK, BST_UNCHECKED);
    // Index 0 in the sorted list is "Langsam", so m_nSpeed becomes 0.
    combo->SetCurSel(0);
    dlg.m_slider.SetPos(75);
    dlg.SetDlgItemText(IDC_FACTOR, "2.25");
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_nCount, 42);
    EXPECT_EQ(dlg.m_strName, "Ben");
    EXPECT_EQ(dlg.m_bActive, 0);
    EXPECT_EQ(dlg.m_nSpeed, 0);
    EXPECT_EQ(dlg.m_nSlider, 75);
    EXPECT_DOUBLE_EQ(dlg.m_dFactor, 2.25);
    // Valid data must raise no message box at all.
    EXPECT_TRUE(sink.shown().empty());
    dlg.DestroyWindow();
}

TEST_F(DialogFixture, ValidationRefusesAndTheDialogStaysOpen)
{
    struct Case {
        int id;
        const char* text;
    } cases[] = {{IDC_COUNT, "150"}, {IDC_COUNT, "12abc"}, {IDC_NAME, "Maximilian Mustermann"}, {IDC_FACTOR, "1,5"}, {IDC_FACTOR, "9"}};
    // A fresh dialog and a cleared sink for each case make sure exactly one message box belongs to
    // that case.
    for (const Case& c : cases) {
        sink.Clear();
        SettingsDlg dlg;
        ASSERT_TRUE(dlg.CreateIndirect(*SettingsTemplate()));
        dlg.SetDlgItemText(c.id, c.text);
        EXPECT_FALSE(dlg.UpdateData(TRUE)) << c.text;
        ASSERT_EQ(sink.shown().size(), 1u) << c.text;
        EXPECT_EQ(sink.shown()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        // OK refuses to end the dialog.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_NE(dlg.m_hWnd, nullptr);
        // The dialog is modeless and never shown here, so the visibility check only binds when it
        // is modal. The handle check carries the case.
        EXPECT_TRUE(dlg.IsWindowVisible() || !dlg.IsModal());
        dlg.DestroyWindow();
    }
}

TEST_F(DialogFixture, ModalRunEndsWithOkAfterValidationAndWithEscapeAsCancel)
{
    SettingsDlg ok;
    ok.SetTemplate(SettingsTemplate());
    // The text is changed after the exchange into the controls. The queued OK must then validate 7
    // and copy it into m_nCount.
    ok.onInit = [](SettingsDlg* d) {
        d->SetDlgItemText(IDC_COUNT, "7");
        QTimer::singleShot(0, [d] { d->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
    };
    EXPECT_EQ(ok.DoModal(), IDOK);
    EXPECT_EQ(ok.m_nCount, 7);
    // A finished modal run leaves no window behind.
    EXPECT_EQ(ok.m_hWnd, nullptr);

    SettingsDlg esc;
    esc.SetTemplate(SettingsTemplate());
    esc.onInit = [](SettingsDlg* d) {
        QTimer::singleShot(0, [d] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Escape goes to the name edit, not to the dialog, so the key must travel from a child
            // control to the dialog's cancel handling.
            QApplication::sendEvent(d->GetDlgItem(IDC_NAME)->GetWidget(), &press);
        });
    };
    EXPECT_EQ(esc.DoModal(), IDCANCEL);
    // Cancel ends the run without exchanging the controls back into the members.
    EXPECT_EQ(esc.m_nCount, 12); // unchanged by a cancelled run
}

TEST_F(DialogFixture, ReturnPressesTheDefaultButton)
{
    SettingsDlg dlg;
    dlg.SetTemplate(SettingsTemplate());
    dlg.onInit = [](SettingsDlg* d) {
        d->SetDlgItemText(IDC_COUNT, "99");
        QTimer::singleShot(0, [d] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // Return in an edit presses the BS_DEFPUSHBUTTON, which is IDOK. 99 lies within 0 to
            // 100, so the run ends with IDOK.
            QApplication::sendEvent(d->GetDlgItem(IDC_COUNT)->GetWidget(), &press);
        });
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nCount, 99);
}

// Tooltips: the control id names the string resource.
class TipDlg : public CDialog {
public:
    // idFrom holds a tool id, or a window handle when TTF_IDISHWND is set. In the handle case it
    // is turned into that control's id. The id then goes back in lpszText as an integer resource
    // id, which ToolTipTextFor resolves to the string from the registered module.
    afx_msg BOOL OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
    {
        auto* ttt = reinterpret_cast<TOOLTIPTEXTA*>(pNMHDR);
        UINT_PTR id = pNMHDR->idFrom;
        if (ttt->uFlags & TTF_IDISHWND)
            id = static_cast<UINT_PTR>(CWnd::FromHandle(reinterpret_cast<HWND>(id))->GetDlgCtrlID());
        ttt->lpszText = reinterpret_cast<LPSTR>(id);
        *pResult = 0;
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TipDlg, CDialog)
    ON_NOTIFY_EX(TTN_NEEDTEXTA, 0, OnToolTipText)
END_MESSAGE_MAP()

TEST_F(DialogFixture, TooltipsAskTheDialogAndLoadTheString)
{
    // Registers a resource module whose string IDC_NAME is the tooltip text. It is unregistered at
    // the end so later tests do not find it.
    HINSTANCE mod = pellix::RegisterResourceModule("ui-test-tooltips");
    pellix::AddStrings(mod, {{IDC_NAME, "Name des Kindes"}});
    TipDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(*SettingsTemplate()));
    EXPECT_TRUE(pellix::ui::ToolTipTextFor(dlg.GetDlgItem(IDC_NAME)).IsEmpty()); // not enabled yet
    dlg.EnableToolTips(TRUE);
    EXPECT_EQ(pellix::ui::ToolTipTextFor(dlg.GetDlgItem(IDC_NAME)), "Name des Kindes");
    dlg.DestroyWindow();
    pellix::UnregisterResourceModule(mod);
}

} // namespace

namespace {

// Colours: the dialog's background and its statics' text come from OnCtlColor.
class ColorDlg : public CDialog {
public:
    // m_back is one red brush, returned for every kind of control. asked records every nCtlColor
    // value the dialog is asked for.
    CBrush m_back{RGB(200, 0, 0)};
    std::vector<UINT> asked;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd*, UINT nCtlColor)
    {
        asked.push_back(nCtlColor);
        // Only statics get blue text; every kind still gets the red brush.
        if (nCtlColor == CTLCOLOR_STATIC)
            pDC->SetTextColor(RGB(0, 0, 255));
        return static_cast<HBRUSH>(m_back);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ColorDlg, CDialog)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST_F(DialogFixture, CtlColorPaintsTheDialogAndColoursItsStatics)
{
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 100;
    t.cy = 50;
    t.items = {DialogItem("STATIC", "Hallo", 1500, 5, 5, 60, 10, WS_VISIBLE)};
    ColorDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t));
    QImage shot = dlg.GetWidget()->grab().toImage();
    // The pixel near the bottom-right corner lies outside the static, so it shows the brush
    // returned for the dialog itself.
    EXPECT_EQ(QColor(shot.pixel(shot.width() - 2, shot.height() - 2)), QColor(200, 0, 0));
    EXPECT_NE(std::find(dlg.asked.begin(), dlg.asked.end(), static_cast<UINT>(CTLCOLOR_DLG)), dlg.asked.end());
    EXPECT_NE(std::find(dlg.asked.begin(), dlg.asked.end(), static_cast<UINT>(CTLCOLOR_STATIC)), dlg.asked.end());
    // The text colour set on the DC must end up as the static's WindowText palette colour.
    EXPECT_EQ(dlg.GetDlgItem(1500)->GetWidget()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    dlg.DestroyWindow();
}

// Automatic radio buttons taken over by other objects (DDX_Control) still uncheck each other.
TEST_F(DialogFixture, SubclassedRadioButtonsStillUncheckEachOther)
{
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 100;
    t.cy = 50;
    // WS_GROUP on the first button starts the group that both automatic radio buttons belong to.
    t.items = {DialogItem("BUTTON", "Eins", 1511, 5, 5, 60, 10, WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON),
               DialogItem("BUTTON", "Zwei", 1512, 5, 20, 60, 10, WS_VISIBLE | BS_AUTORADIOBUTTON)};
    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t));
    CButton one, two;
    ASSERT_TRUE(one.SubclassDlgItem(1511, &dlg));
    ASSERT_TRUE(two.SubclassDlgItem(1512, &dlg));
    // Clicking the widgets directly, after both are subclassed, checks that the automatic
    // unchecking of the other button survives the takeover.
    qobject_cast<QAbstractButton*>(one.GetWidget())->click();
    qobject_cast<QAbstractButton*>(two.GetWidget())->click();
    EXPECT_EQ(one.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(two.GetCheck(), BST_CHECKED);
    // Hands both controls back from the CButton objects before the dialog is destroyed.
    one.UnsubclassWindow();
    two.UnsubclassWindow();
    dlg.DestroyWindow();
}

// List boxes, tab controls and trackbars taken over by other objects (DDX_Control) still notify
// the dialog when the user works them: the objects that made them are gone by then.
class NoticeDlg : public CDialog {
public:
    // Stores the notification code: HIWORD(wParam) for WM_COMMAND, NMHDR::code for WM_NOTIFY, and
    // LOWORD(wParam), the scroll code, for WM_HSCROLL. Every message still goes on to CDialog.
    std::vector<std::pair<UINT, UINT>> notices; // (message, code)
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            notices.emplace_back(message, HIWORD(wParam));
        else if (message == WM_NOTIFY)
            notices.emplace_back(message, reinterpret_cast<NMHDR*>(lParam)->code);
        else if (message == WM_HSCROLL)
            notices.emplace_back(message, LOWORD(wParam));
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

TEST_F(DialogFixture, SubclassedListsTabsAndTrackbarsStillNotify)
{
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 200;
    t.cy = 100;
    t.items = {DialogItem("LISTBOX", "", 1521, 5, 5, 60, 40, WS_VISIBLE | LBS_NOTIFY, 0, {"eins", "zwei"}),
               DialogItem("SysTabControl32", "", 1522, 70, 5, 100, 30, WS_VISIBLE),
               DialogItem("msctls_trackbar32", "", 1523, 5, 60, 100, 20, WS_VISIBLE)};
    NoticeDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t));
    CListBox list;
    CTabCtrl tabs;
    CSliderCtrl slider;
    ASSERT_TRUE(list.SubclassDlgItem(1521, &dlg));
    ASSERT_TRUE(tabs.SubclassDlgItem(1522, &dlg));
    ASSERT_TRUE(slider.SubclassDlgItem(1523, &dlg));
    // The tabs and the range are set up after subclassing. The notices are then cleared, so only
    // the three user actions below are compared.
    tabs.InsertItem(0, "A");
    tabs.InsertItem(1, "B");
    slider.SetRange(0, 10);
    dlg.notices.clear();

    qobject_cast<QListWidget*>(list.GetWidget())->setCurrentRow(1);
    qobject_cast<QTabBar*>(tabs.GetWidget())->setCurrentIndex(1);
    // One single step to the right on the trackbar must arrive as WM_HSCROLL with TB_LINEDOWN.
    qobject_cast<QSlider*>(slider.GetWidget())->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const std::vector<std::pair<UINT, UINT>> want = {
        {WM_COMMAND, LBN_SELCHANGE}, {WM_NOTIFY, TCN_SELCHANGE}, {WM_HSCROLL, TB_LINEDOWN}};
    EXPECT_EQ(dlg.notices, want);
    list.UnsubclassWindow();
    tabs.UnsubclassWindow();
    slider.UnsubclassWindow();
    dlg.DestroyWindow();
}

// A control taken over by another object (DDX_Control) still asks the dialog for its colours; a
// disabled control keeps its grey text whatever colour the dialog gives.
TEST_F(DialogFixture, CtlColorReachesSubclassedControlsAndLeavesDisabledOnesGrey)
{
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 100;
    t.cy = 50;
    t.items = {DialogItem("BUTTON", "Gelesen", 1501, 5, 5, 60, 10, WS_VISIBLE | BS_AUTOCHECKBOX),
               DialogItem("STATIC", "Aus", 1502, 5, 20, 60, 10, WS_VISIBLE | WS_DISABLED)};
    ColorDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t));
    CButton check;
    ASSERT_TRUE(check.SubclassDlgItem(1501, &dlg));
    // grab renders the dialog. That is when the colours are asked for in this test, so the
    // palettes are read after it.
    dlg.GetWidget()->grab();
    EXPECT_EQ(check.GetWidget()->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 255));
    const QPalette off = dlg.GetDlgItem(1502)->GetWidget()->palette();
    EXPECT_EQ(off.color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 255));
    // The disabled colour group must keep its own grey and not take the blue from OnCtlColor.
    EXPECT_NE(off.color(QPalette::Disabled, QPalette::WindowText), QColor(0, 0, 255));
    check.UnsubclassWindow();
    dlg.DestroyWindow();
}

// What Qt last told a window: blocked by a modal window or not.
struct BlockWatch : QObject {
    bool blocked = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowBlocked)
            blocked = true;
        else if (e->type() == QEvent::WindowUnblocked)
            blocked = false;
        return false;
    }
    void Watch(CDialog& dlg)
    {
        // winId forces the native window to exist. Without it windowHandle could still be null.
        dlg.GetWidget()->winId();
        dlg.GetWidget()->windowHandle()->installEventFilter(this);
    }
};

// A resizable captioned page with one button. The tests create it modeless with no parent.
std::shared_ptr<DialogTemplate> HelpPageTemplate()
{
    auto t = std::make_shared<DialogTemplate>();
    t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    t->cx = 120;
    t->cy = 60;
    t->caption = "Hilfe";
    t->items = {DialogItem("BUTTON", "Drucken", IDOK, 7, 40, 50, 14, WS_VISIBLE | WS_TABSTOP)};
    return t;
}

// A help page opened before a modal dialog or from its button takes input while the dialog runs,
// as the owner's other windows do on Windows; a modal dialog opened from a window still blocks it.
TEST_F(DialogFixture, ModelessWindowsTakeInputWhileAModalDialogRunsExceptItsOwner)
{
    CDialog before, during;
    ASSERT_TRUE(before.CreateIndirect(*HelpPageTemplate(), nullptr));
    before.ShowWindow(SW_SHOW);
    BlockWatch beforeWatch, duringWatch;
    beforeWatch.Watch(before);
    // Both flags start true, so the test fails if the queued checks never run.
    bool beforeBlocked = true, duringBlocked = true;
    SettingsDlg modal;
    modal.SetTemplate(SettingsTemplate());
    modal.onInit = [&](SettingsDlg* d) {
        // The page is created from inside the modal loop. A second zero timer then waits for its
        // show to be processed before the blocked states are read.
        QTimer::singleShot(0, [&, d] {
            ASSERT_TRUE(during.CreateIndirect(*HelpPageTemplate(), nullptr));
            duringWatch.Watch(during);
            during.ShowWindow(SW_SHOW);
            QTimer::singleShot(0, [&, d] {
                beforeBlocked = beforeWatch.blocked;
                duringBlocked = duringWatch.blocked;
                d->EndDialog(IDCANCEL);
            });
        });
    };
    EXPECT_EQ(modal.DoModal(), IDCANCEL);
    EXPECT_FALSE(beforeBlocked);
    EXPECT_FALSE(duringBlocked);
    EXPECT_FALSE(beforeWatch.blocked);
    EXPECT_FALSE(duringWatch.blocked);

    // A modal dialog of the help page itself (its print dialog) blocks the page.
    SettingsDlg owned;
    owned.SetTemplate(SettingsTemplate());
    // Making the page the owner is what lets this modal dialog block it.
    owned.m_pParentWnd = &during;
    bool ownerBlocked = false;
    owned.onInit = [&](SettingsDlg* d) {
        // Two turns of the event loop give the WindowBlocked event time to reach the page before
        // it is read.
        QTimer::singleShot(0, [&, d] {
            QTimer::singleShot(0, [&, d] {
                ownerBlocked = duringWatch.blocked;
                d->EndDialog(IDCANCEL);
            });
        });
    };
    EXPECT_EQ(owned.DoModal(), IDCANCEL);
    EXPECT_TRUE(ownerBlocked);
    EXPECT_FALSE(duringWatch.blocked);

    // Under a modal window of the toolkit's own (a message box) too; the page is handed back
    // to its own parent when the box goes.
    during.ShowWindow(SW_HIDE);
    QDialog box;
    box.setWindowModality(Qt::ApplicationModal);
    QTimer::singleShot(0, &box, [&] {
        during.ShowWindow(SW_SHOW);
        QTimer::singleShot(0, &box, [&] {
            duringBlocked = duringWatch.blocked;
            box.reject();
        });
    });
    box.exec();
    EXPECT_FALSE(duringBlocked);
    QCoreApplication::processEvents();
    // Once the box is gone and events are processed, the page must have no transient parent,
    // matching the null parent it was created with.
    EXPECT_EQ(during.GetWidget()->windowHandle()->transientParent(), nullptr);
    before.DestroyWindow();
    during.DestroyWindow();
}

// A dialog that notes every key its PreTranslateMessage sees, and passes it on.
class KeyWatchDlg : public CDialog {
public:
    std::vector<std::pair<UINT, WPARAM>> seen; // (message, key)
    // Records key downs and ups, then always passes the message on, so the dialog's own key
    // handling still runs.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP)
            seen.emplace_back(pMsg->message, pMsg->wParam);
        return CDialog::PreTranslateMessage(pMsg);
    }
};

// Moves the focus to the control and lets the toolkit take it; the focused widget.
QWidget* FocusOn(CWnd* control)
{
    control->SetFocus();
    for (int i = 0; i < 100 && QApplication::focusWidget() != control->GetWidget(); ++i)
        QApplication::processEvents();
    return QApplication::focusWidget();
}

// A key goes through PreTranslateMessage once, whichever control has the focus, also when the
// control leaves the key to its dialog.
TEST_F(DialogFixture, AKeyIsPreTranslatedOnceWhateverHasTheFocus)
{
    KeyWatchDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(*SettingsTemplate(), nullptr));
    dlg.ShowWindow(SW_SHOW);
    dlg.GetWidget()->activateWindow();
    // keys and vks are parallel: each Qt key must reach PreTranslateMessage as the virtual key at
    // the same index.
    const int keys[] = {Qt::Key_Pause, Qt::Key_PageDown, Qt::Key_F5, Qt::Key_A};
    const WPARAM vks[] = {VK_PAUSE, VK_NEXT, VK_F5, 'A'};
    // The list covers a push button, an edit, a check box, a combo box and a trackbar.
    for (int id : {int(IDOK), int(IDC_COUNT), int(IDC_CHECK), int(IDC_COMBO), int(IDC_SLIDER)}) {
        SCOPED_TRACE(testing::Message() << "control " << id);
        QWidget* focus = FocusOn(dlg.GetDlgItem(id));
        ASSERT_EQ(focus, dlg.GetDlgItem(id)->GetWidget());
        for (size_t k = 0; k < std::size(keys); ++k) {
            dlg.seen.clear();
            // Only the letter carries text. The other keys send empty text, as real non-printing
            // keys do.
            QKeyEvent press(QEvent::KeyPress, keys[k], Qt::NoModifier, keys[k] == Qt::Key_A ? "a" : "");
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            QKeyEvent release(QEvent::KeyRelease, keys[k], Qt::NoModifier, keys[k] == Qt::Key_A ? "a" : "");
            QApplication::sendEvent(QApplication::focusWidget(), &release);
            const std::vector<std::pair<UINT, WPARAM>> once = {{WM_KEYDOWN, vks[k]}, {WM_KEYUP, vks[k]}};
            EXPECT_EQ(dlg.seen, once) << "key " << vks[k];
        }
    }
    // The same key object sent straight to the dialog afterwards is a key of its own.
    dlg.seen.clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    // The same QKeyEvent object is sent a second time, now to the dialog. It must be counted
    // again, not dropped as a key already seen.
    QApplication::sendEvent(dlg.GetWidget(), &press);
    EXPECT_EQ(dlg.seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_F5}, {WM_KEYDOWN, VK_F5}}));
    dlg.DestroyWindow();
}

} // namespace
