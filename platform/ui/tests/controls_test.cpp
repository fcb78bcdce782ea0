// Controls: contents, positions, notifications to the parent.
#include "platform/ui/Controls.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Monitor.h"
#include "platform/ui/RichEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFontMetricsF>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ios>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records the parent side of each control: WM_COMMAND codes, WM_NOTIFY codes, and the rows named
// by LVN_ITEMCHANGED.
class Parent : public CWnd {
public:
    std::vector<std::pair<int, int>> commands; // (id, code)
    std::vector<std::pair<int, UINT>> notifies;
    std::vector<int> changedRows;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // LOWORD of wParam is the control id and HIWORD the notification code. The base handler
        // still runs.
        commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* h = reinterpret_cast<NMHDR*>(lParam);
        notifies.emplace_back(static_cast<int>(h->idFrom), h->code);
        // NMLISTVIEW starts with its NMHDR, so the same pointer can be read as the larger struct
        // once the code says it is LVN_ITEMCHANGED.
        if (h->code == LVN_ITEMCHANGED)
            changedRows.push_back(reinterpret_cast<NMLISTVIEW*>(lParam)->iItem);
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
};

struct ControlsFixture : ::testing::Test {
    Parent parent;
    void SetUp() override
    {
        // A hidden top-level popup is the parent. The tests that grab pixels or need laid-out
        // widgets call ShowWindow first.
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
    }
};

TEST_F(ControlsFixture, ButtonsReportClicksAndKeepTheirCheck)
{
    CButton push, check;
    ASSERT_TRUE(push.Create("Los", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 60, 20), &parent, 10));
    ASSERT_TRUE(check.Create("Aktiv", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 30, 60, 50), &parent, 11));
    qobject_cast<QAbstractButton*>(push.GetWidget())->click();
    qobject_cast<QAbstractButton*>(check.GetWidget())->click();
    std::vector<std::pair<int, int>> want = {{10, BN_CLICKED}, {11, BN_CLICKED}};
    EXPECT_EQ(parent.commands, want);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    check.SetCheck(BST_UNCHECKED); // from code: no notification
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(parent.commands.size(), 2u);
    // GetDlgItem returns the same C++ object the control was created through, not a new wrapper.
    EXPECT_EQ(parent.GetDlgItem(11), &check);

    // A group box shows its text as its title.
    CButton group;
    ASSERT_TRUE(group.Create(pellix::ui::Text("Äußeren Cursor"), WS_VISIBLE | BS_GROUPBOX, CRect(0, 60, 200, 120), &parent, 12));
    ASSERT_NE(qobject_cast<QGroupBox*>(group.GetWidget()), nullptr);
    EXPECT_EQ(qobject_cast<QGroupBox*>(group.GetWidget())->title(), QString::fromUtf8("Äußeren Cursor"));
}

// A push-like check box is a button that stays down while checked; a multi-line edit sets its
// tab stops every eight average characters of its font, so texts laid out in columns line up.
TEST_F(ControlsFixture, PushLikeCheckBoxesStayDownAndEditsKeepEightCharacterTabs)
{
    CButton pause;
    ASSERT_TRUE(pause.Create("Pause", WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE, CRect(0, 0, 60, 20), &parent, 13));
    auto* button = qobject_cast<QPushButton*>(pause.GetWidget());
    ASSERT_NE(button, nullptr);
    // Each click toggles the check and sends one BN_CLICKED, so two clicks leave it unchecked with
    // two notifications.
    button->click();
    EXPECT_EQ(pause.GetCheck(), BST_CHECKED);
    EXPECT_TRUE(button->isChecked());
    button->click();
    EXPECT_EQ(pause.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(parent.commands, (std::vector<std::pair<int, int>>{{13, BN_CLICKED}, {13, BN_CLICKED}}));

    CEdit summary;
    ASSERT_TRUE(summary.Create(WS_VISIBLE | ES_MULTILINE | ES_READONLY, CRect(0, 30, 300, 130), &parent, 14));
    auto* text = qobject_cast<QPlainTextEdit*>(summary.GetWidget());
    ASSERT_NE(text, nullptr);
    // Eight average characters, the average taken over the 52 letters. For example, letters 520
    // pixels wide average 10, giving stops 80 apart; 0.5 allows for rounding.
    auto eightCharacters = [text] {
        return 8 * QFontMetricsF(text->font()).horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    };
    EXPECT_NEAR(text->tabStopDistance(), eightCharacters(), 0.5);
    const qreal before = text->tabStopDistance();
    CFont large;
    ASSERT_TRUE(large.CreatePointFont(240, "Liberation Sans"));
    // Changing the font recomputes the stops from the new font, so they widen and still match
    // eight average characters.
    summary.SetFont(&large);
    EXPECT_GT(text->tabStopDistance(), before);
    EXPECT_NEAR(text->tabStopDistance(), eightCharacters(), 0.5);
}

TEST_F(ControlsFixture, EditCountsCrLfAsTwoPositions)
{
    CEdit multi;
    ASSERT_TRUE(multi.Create(WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | WS_BORDER, CRect(0, 0, 200, 100), &parent, 20));
    multi.SetWindowText("ab\r\ncd");
    CString text;
    multi.GetWindowText(text);
    EXPECT_EQ(text, "ab\r\ncd");
    EXPECT_EQ(multi.GetWindowTextLength(), 6);
    EXPECT_EQ(multi.GetLineCount(), 2);
    multi.SetSel(4, 6);
    int s = 0, e = 0;
    multi.GetSel(s, e);
    EXPECT_EQ(s, 4);
    EXPECT_EQ(e, 6);
    multi.ReplaceSel("XY\r\nZ");
    multi.GetWindowText(text);
    EXPECT_EQ(text, "ab\r\nXY\r\nZ");
    EXPECT_EQ(multi.LineIndex(1), 4);
    CPoint line0 = multi.PosFromChar(0), line1 = multi.PosFromChar(4);
    // The starts of the first two lines share an x and differ in y.
    EXPECT_EQ(line0.x, line1.x);
    EXPECT_GT(line1.y, line0.y);
    // Changes made inside the widget (typing, deleting, undo) keep the text in step.
    auto* plain = qobject_cast<QPlainTextEdit*>(multi.GetWidget());
    ASSERT_NE(plain, nullptr);
    // The cursor works on the widget's own document. The insertion and the deletion are both
    // undone, so only the newline appended at the end remains, and it reads back as CR LF.
    QTextCursor cursor(plain->document());
    cursor.setPosition(3);
    cursor.insertText(QString::fromUtf8("\nü\u00A0"));
    cursor.setPosition(0);
    cursor.deleteChar();
    plain->document()->undo();
    plain->document()->undo();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("\n");
    multi.GetWindowText(text);
    EXPECT_EQ(text, "ab\r\nXY\r\nZ\r\n");
    cursor.setPosition(1);
    cursor.insertText(QString::fromUtf8("ß"));
    multi.GetWindowText(text);
    EXPECT_EQ(text, pellix::ui::Text("aßb\r\nXY\r\nZ\r\n"));
    // Every change of the text is reported.
    auto changes = std::count(parent.commands.begin(), parent.commands.end(), std::make_pair(20, static_cast<int>(EN_CHANGE)));
    EXPECT_GE(changes, 2);

    CEdit single;
    ASSERT_TRUE(single.Create(WS_VISIBLE | WS_BORDER, CRect(0, 110, 200, 130), &parent, 21));
    single.SetWindowText(pellix::ui::Text("Grüße"));
    single.GetWindowText(text);
    EXPECT_EQ(text, pellix::ui::Text("Grüße"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(single.GetWidget())->text(), QString::fromUtf8("Grüße"));
    // SetSel(0, -1) selects everything. The end is 5 for "Grüße", the number of characters.
    single.SetSel(0, -1);
    single.GetSel(s, e);
    EXPECT_EQ(e, 5);
}

TEST_F(ControlsFixture, SortedListsFindByPrefixAndKeepItemData)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(0, 0, 100, 100), &parent, 30));
    // With CBS_SORT the order ignores case: "langsam" sorts before "Mittel" and "Schnell".
    // SetItemData uses the index AddString returned, so each string keeps its first letter.
    for (const char* s : {"Mittel", "langsam", "Schnell"}) {
        int i = combo.AddString(s);
        combo.SetItemData(i, static_cast<DWORD_PTR>(s[0]));
    }
    CString t;
    combo.GetLBText(0, t);
    EXPECT_EQ(t, "langsam");
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    // FindString matches a prefix regardless of case. FindStringExact needs the whole string, so
    // "Mit" fails.
    EXPECT_EQ(combo.FindString(-1, "MIT"), 1);
    EXPECT_EQ(combo.FindStringExact(-1, "Mit"), CB_ERR);
    // The search starts after index 1, runs to the end, and wraps back to find "Mittel" at 1.
    EXPECT_EQ(combo.FindString(1, "m"), 1); // wraps around to the only match
    EXPECT_EQ(combo.SelectString(-1, "sch"), 2);
    EXPECT_EQ(combo.GetItemData(2), static_cast<DWORD_PTR>('S'));
    // DeleteString returns the number of items left. The data moves with its string, so 'M' is now
    // at index 0.
    EXPECT_EQ(combo.DeleteString(0), 2);
    EXPECT_EQ(combo.GetItemData(0), static_cast<DWORD_PTR>('M'));

    CListBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_STANDARD, CRect(0, 110, 100, 200), &parent, 31));
    list.AddString("b");
    list.AddString("A");
    // LBS_STANDARD sorts AddString's items, giving "A" before "b", but InsertString puts "z" at 0
    // regardless. The list reads z, A, b.
    list.InsertString(0, "z"); // insert keeps the given place
    list.GetText(1, t);
    EXPECT_EQ(t, "A");
    EXPECT_EQ(list.SetCurSel(2), 2);
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(list.GetCount(), 3);
    // Index 7 is past the three items, so SetCurSel fails with LB_ERR.
    EXPECT_EQ(list.SetCurSel(7), LB_ERR);
}

TEST_F(ControlsFixture, ProgressStepsAndWraps)
{
    CProgressCtrl p;
    ASSERT_TRUE(p.Create(WS_VISIBLE, CRect(0, 0, 100, 10), &parent, 40));
    p.SetRange32(-50, 50);
    p.SetStep(40);
    p.SetPos(-50);
    struct {
        int oldPos, newPos;
    } steps[] = {{-50, -10}, {-10, 30}, {30, -30}};
    for (auto& s : steps) {
        EXPECT_EQ(p.StepIt(), s.oldPos);
        EXPECT_EQ(p.GetPos(), s.newPos);
    }
    // PBM_SETPOS returns the previous position, -30.
    EXPECT_EQ(p.SendMessage(PBM_SETPOS, 20), -30);
    EXPECT_EQ(p.GetPos(), 20);
}

// Orders rows by their item data. A nonzero third argument reverses the order. The data here is 1
// to 3, so the difference always fits an int.
int CALLBACK_ByData(LPARAM a, LPARAM b, LPARAM descending)
{
    return descending ? static_cast<int>(b - a) : static_cast<int>(a - b);
}

TEST_F(ControlsFixture, ListViewRowsSortByCallbackAndReportSelection)
{
    CListCtrl lv;
    ASSERT_TRUE(lv.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 50));
    lv.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    lv.InsertColumn(1, "Punkte", LVCFMT_RIGHT, 60);
    const char* names[] = {"Cem", "Anna", "Ben"};
    for (int i = 0; i < 3; ++i) {
        lv.InsertItem(i, names[i]);
        lv.SetItemText(i, 1, std::to_string(10 * (i + 1)).c_str());
        lv.SetItemData(i, static_cast<DWORD_PTR>(i + 1));
    }
    EXPECT_EQ(lv.GetHeaderCtrl()->GetItemCount(), 2);
    // Sorting descending by data puts Ben, with data 3 and 30 points, first. Cem, with data 1,
    // moves to row 2, which FindItem finds by LVFI_PARAM.
    lv.SortItems(CALLBACK_ByData, 1);
    EXPECT_EQ(lv.GetItemText(0, 0), "Ben");
    EXPECT_EQ(lv.GetItemText(0, 1), "30");
    LVFINDINFO fi{};
    fi.flags = LVFI_PARAM;
    fi.lParam = 1;
    EXPECT_EQ(lv.FindItem(&fi), 2);
    lv.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // Selecting row 1 from code reports LVN_ITEMCHANGED for that row only.
    EXPECT_EQ(parent.changedRows, std::vector<int>{1});
    POSITION pos = lv.GetFirstSelectedItemPosition();
    EXPECT_EQ(lv.GetNextSelectedItem(pos), 1);
    EXPECT_EQ(pos, nullptr);
    EXPECT_TRUE(lv.DeleteItem(0));
    EXPECT_EQ(lv.GetItemCount(), 2);
}

// A press and release on a list row (or below the rows when row < 0), with modifiers, delivered
// as the window system delivers a user's: spontaneous events, which also set the keys the
// application sees held. Qt 6.8's item views take Shift from those for a range selection; with
// events sent by hand they stay empty, and a shift-click would select its row alone.
void ClickRow(CListCtrl& lv, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    auto* w = qobject_cast<QTreeWidget*>(lv.GetWidget());
    ASSERT_NE(w, nullptr);
    // For row < 0 the point is 3 pixels above the viewport's bottom edge, below the few rows the
    // tests insert.
    const QPoint at = row >= 0 ? w->visualItemRect(w->topLevelItem(row)).center() : QPoint(5, w->viewport()->height() - 3);
    QTest::mouseClick(w->viewport(), Qt::LeftButton, mods, at);
}

void KeyOn(CListCtrl& lv, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Sends only a key press, directly to the widget.
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(lv.GetWidget(), &press);
}

std::vector<int> SelectedRows(const CListCtrl& lv)
{
    std::vector<int> rows;
    // Starting at -1 makes GetNextItem search from row 0. It returns -1 when no further row is
    // selected, which ends the loop.
    for (int i = lv.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = lv.GetNextItem(i, LVNI_SELECTED))
        rows.push_back(i);
    return rows;
}

// The selection mark is where a range selection starts: a click or a plain arrow key puts it
// on its row, Shift extends from it, a selection made by the program marks its first row only
// while there is no mark, and the mark keeps its row as rows come and go.
TEST_F(ControlsFixture, ListSelectionMarkFollowsClicksKeysAndNewSelections)
{
    CListCtrl lv;
    ASSERT_TRUE(lv.Create(WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 300, 200), &parent, 51));
    lv.InsertColumn(0, "Kapitel", LVCFMT_LEFT, 200);
    for (int i = 0; i < 5; ++i)
        lv.InsertItem(i, ("Kapitel " + std::to_string(i + 1)).c_str());
    EXPECT_EQ(lv.GetSelectionMark(), -1);

    struct Step {
        const char* what;
        std::function<void()> act;
        int mark;
        std::vector<int> selected;
    };
    // Program selections set the mark only while there is none, so selecting 4 leaves it on 2. A
    // click below the rows clears the selection but keeps the mark. Deleting row 0 moves the mark
    // from 3 to 2, and inserting at 0 moves it back to 3; an insert after it changes nothing.
    // Deleting the marked row leaves the mark at 3.
    const Step steps[] = {
        {"program selects 2", [&] { lv.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED); }, 2, {2}},
        {"program adds 4", [&] { lv.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED); }, 2, {2, 4}},
        {"click on 1", [&] { ClickRow(lv, 1); }, 1, {1}},
        {"shift-click on 3", [&] { ClickRow(lv, 3, Qt::ShiftModifier); }, 1, {1, 2, 3}},
        {"ctrl-click on 4", [&] { ClickRow(lv, 4, Qt::ControlModifier); }, 4, {1, 2, 3, 4}},
        {"arrow up", [&] { KeyOn(lv, Qt::Key_Up); }, 3, {3}},
        {"shift arrow up", [&] { KeyOn(lv, Qt::Key_Up, Qt::ShiftModifier); }, 3, {2, 3}},
        {"click below the rows", [&] { ClickRow(lv, -1); }, 3, {}},
        {"row 0 deleted", [&] { lv.DeleteItem(0); }, 2, {}},
        {"row inserted at 0", [&] { lv.InsertItem(0, "Vorwort"); }, 3, {}},
        {"row inserted after it", [&] { lv.InsertItem(4, "Nachwort"); }, 3, {}},
        {"the marked row deleted", [&] { lv.DeleteItem(3); }, 3, {}},
        {"set by the program", [&] { lv.SetSelectionMark(0); }, 0, {}},
        {"program selects 3", [&] { lv.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED); }, 0, {3}},
    };
    for (const Step& st : steps) {
        st.act();
        EXPECT_EQ(lv.GetSelectionMark(), st.mark) << st.what;
        EXPECT_EQ(SelectedRows(lv), st.selected) << st.what;
    }
}

// A single-selection list never has two selected rows, whichever way a row gets selected; the
// parent hears of the row that lost the selection as well as of the one that got it.
TEST_F(ControlsFixture, SingleSelectionListMovesItsOneSelection)
{
    CListCtrl lv;
    ASSERT_TRUE(lv.Create(WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, CRect(0, 0, 300, 200), &parent, 54));
    lv.InsertColumn(0, "Wort", LVCFMT_LEFT, 200);
    for (int i = 0; i < 4; ++i)
        lv.InsertItem(i, ("Wort " + std::to_string(i + 1)).c_str());

    // Selected and focused together, as a program usually selects a row.
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    struct Step {
        const char* what;
        std::function<BOOL()> act;
        BOOL result;
        std::vector<int> selected;
        std::vector<int> changed; // rows the parent heard of, in order
    };
    // changed lists the rows in notification order: the row losing the selection comes before the
    // one gaining it. Asking for every row at once fails in a single-selection list and reports
    // nothing.
    const Step steps[] = {
        {"program selects 1", [&] { return lv.SetItemState(1, both, both); }, TRUE, {1}, {1}},
        {"program selects 3", [&] { return lv.SetItemState(3, both, both); }, TRUE, {3}, {1, 3}},
        {"program selects 0 without the focus", [&] { return lv.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED); }, TRUE, {0}, {3, 0}},
        {"every row at once", [&] { return lv.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED); }, FALSE, {0}, {}},
        {"click on 2", [&] { ClickRow(lv, 2); return TRUE; }, TRUE, {2}, {0, 2}},
        {"program selects 1 again", [&] { return lv.SetItemState(1, both, both); }, TRUE, {1}, {2, 1}},
        {"program clears 1", [&] { return lv.SetItemState(1, 0, LVIS_SELECTED); }, TRUE, {}, {1}},
    };
    for (const Step& st : steps) {
        parent.changedRows.clear();
        EXPECT_EQ(st.act(), st.result) << st.what;
        EXPECT_EQ(SelectedRows(lv), st.selected) << st.what;
        EXPECT_EQ(lv.GetSelectedCount(), st.selected.size()) << st.what;
        EXPECT_EQ(parent.changedRows, st.changed) << st.what;
    }
}

// The parent hears of a click when the row is selected and marked already.
class MarkReadingParent : public Parent {
public:
    CListCtrl* list = nullptr;
    std::vector<int> marksAtClick;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        // Reads the mark when NM_CLICK arrives. Getting 2 and then 0 shows the mark is already on
        // the clicked row when the click is reported.
        if (reinterpret_cast<NMHDR*>(lParam)->code == NM_CLICK && list)
            marksAtClick.push_back(list->GetSelectionMark());
        return Parent::OnNotify(wParam, lParam, pResult);
    }
};

TEST(ListSelectionMark, IsInPlaceWhenTheClickIsReported)
{
    MarkReadingParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
    CListCtrl lv;
    ASSERT_TRUE(lv.Create(WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(0, 0, 300, 200), &parent, 52));
    parent.list = &lv;
    lv.InsertColumn(0, "Kapitel", LVCFMT_LEFT, 200);
    for (int i = 0; i < 3; ++i)
        lv.InsertItem(i, "Kapitel");
    ClickRow(lv, 2);
    ClickRow(lv, 0);
    EXPECT_EQ(parent.marksAtClick, (std::vector<int>{2, 0}));
}

// Pixels of a row that stand out from its fill (taken at the row's right end, past its text).
int InkedPixels(const QImage& img, const CRect& row)
{
    // The fill is sampled 4 pixels in from the row's right end. A pixel counts as inked when its
    // red, green and blue differences from the fill add up to more than 200; black on white
    // differs by 765. A 2-pixel border is skipped.
    const QColor fill(img.pixel(row.right - 4, row.CenterPoint().y));
    int inked = 0;
    for (int y = row.top + 2; y < row.bottom - 2; ++y)
        for (int x = row.left + 2; x < row.right - 4; ++x) {
            const QColor c(img.pixel(x, y));
            if (std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) + std::abs(c.blue() - fill.blue()) > 200)
                ++inked;
        }
    return inked;
}

// A selected row stands out from the others and its text stays readable on it, with or without
// grid lines, and whether the list has the focus or not.
TEST_F(ControlsFixture, SelectedListRowsShowTheirText)
{
    const struct {
        DWORD exStyle;
        bool focus;
    } cases[] = {{0, false}, {LVS_EX_GRIDLINES, false}, {0, true}, {LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP, true}};
    parent.ShowWindow(SW_SHOW);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.exStyle << (c.focus ? " focused" : ""));
        CListCtrl lv;
        ASSERT_TRUE(lv.Create(WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 300, 200), &parent, 53));
        lv.SetExtendedStyle(c.exStyle);
        lv.InsertColumn(0, "Kapitel", LVCFMT_LEFT, 200);
        lv.InsertItem(0, "Hund und Katze");
        lv.InsertItem(1, "Hund und Katze");
        lv.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if (c.focus)
            lv.SetFocus();
        const QImage img = lv.GetWidget()->grab().toImage();
        CRect selected, plain;
        ASSERT_TRUE(lv.GetItemRect(0, &selected, LVIR_BOUNDS));
        ASSERT_TRUE(lv.GetItemRect(1, &plain, LVIR_BOUNDS));
        // The selected and the plain row differ at the sampled point, and both have more than 20
        // inked pixels, so text shows on each.
        EXPECT_NE(img.pixel(selected.right - 4, selected.CenterPoint().y), img.pixel(plain.right - 4, plain.CenterPoint().y));
        EXPECT_GT(InkedPixels(img, plain), 20);
        EXPECT_GT(InkedPixels(img, selected), 20);
        lv.DestroyWindow();
    }
}

// A picture smaller than its control sits in the middle with SS_CENTERIMAGE, else at the top left.
TEST_F(ControlsFixture, PicturesSitWhereTheirStaticPutsThem)
{
    // 20 x 10 in a 100 x 60 control: centred, the picture covers x 40 to 59 and y 25 to 34, so
    // (50, 30) is red and (5, 5) is not. At the top left it covers x 0 to 19 and y 0 to 9.
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromImage(red));
    const struct {
        DWORD style;
        QPoint inside, outside;
    } cases[] = {
        {SS_BITMAP | SS_CENTERIMAGE, {50, 30}, {5, 5}},
        {SS_BITMAP, {5, 5}, {50, 30}},
    };
    parent.ShowWindow(SW_SHOW);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << std::hex << c.style);
        CStatic picture;
        ASSERT_TRUE(picture.Create("", WS_VISIBLE | c.style, CRect(0, 0, 100, 60), &parent, 54));
        picture.SetBitmap(static_cast<HBITMAP>(bitmap.GetSafeHandle()));
        const QImage shown = picture.GetWidget()->grab().toImage();
        EXPECT_EQ(QColor(shown.pixel(c.inside)), QColor(Qt::red));
        EXPECT_NE(QColor(shown.pixel(c.outside)), QColor(Qt::red));
        picture.DestroyWindow();
    }
}

TEST_F(ControlsFixture, TreeHandlesStayValidOnlyWhileTheirItemLives)
{
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 200, 200), &parent, 60));
    HTREEITEM root = tree.InsertItem("Buch");
    HTREEITEM ch1 = tree.InsertItem("Kapitel 2", root);
    // InsertItem appends by default, but TVI_FIRST puts "Kapitel 1" before the "Kapitel 2"
    // inserted earlier.
    HTREEITEM ch0 = tree.InsertItem("Kapitel 1", root, TVI_FIRST);
    HTREEITEM leaf = tree.InsertItem("Seite", ch1);
    tree.SetItemData(ch1, 99);
    EXPECT_EQ(tree.GetChildItem(root), ch0);
    EXPECT_EQ(tree.GetNextSiblingItem(ch0), ch1);
    EXPECT_EQ(tree.GetParentItem(leaf), ch1);
    EXPECT_EQ(tree.GetItemData(ch1), 99u);
    EXPECT_EQ(tree.GetCount(), 4u);
    parent.notifies.clear();
    EXPECT_TRUE(tree.SelectItem(leaf));
    EXPECT_EQ(tree.GetSelectedItem(), leaf);
    ASSERT_FALSE(parent.notifies.empty());
    // Selecting from code still notifies the parent; TVN_SELCHANGED is the last notification.
    EXPECT_EQ(parent.notifies.back(), std::make_pair(60, static_cast<UINT>(TVN_SELCHANGED)));
    // Deleting ch1 removes its child leaf too, so the count drops from 4 to 2 and leaf's handle no
    // longer resolves.
    EXPECT_TRUE(tree.DeleteItem(ch1));
    EXPECT_FALSE(tree.IsValidItem(leaf));
    EXPECT_FALSE(tree.SetItemText(leaf, "x")); // a stale handle finds nothing
    EXPECT_EQ(tree.GetItemText(leaf), "");
    EXPECT_EQ(tree.GetCount(), 2u);
}

TEST_F(ControlsFixture, TabsAndStatusPanes)
{
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 70));
    tabs.InsertItem(0, "Text");
    tabs.InsertItem(1, "Bilder");
    EXPECT_EQ(tabs.GetItemCount(), 2);
    // SetCurSel returns the previous selection, 0.
    EXPECT_EQ(tabs.SetCurSel(1), 0);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    CRect r(0, 0, 300, 200);
    // FALSE turns the window rect into the display area below the tabs, and TRUE turns it back, so
    // the round trip gives the original rect.
    tabs.AdjustRect(FALSE, &r);
    CRect back = r;
    tabs.AdjustRect(TRUE, &back);
    EXPECT_EQ(back, CRect(0, 0, 300, 200));
    EXPECT_GT(r.top, 0);

    // Image indices stay with their tabs when tabs come in or go out before them.
    auto imageOf = [](const char* text, int image) {
        TCITEM item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = const_cast<LPSTR>(text);
        item.iImage = image;
        return item;
    };
    auto images = [&tabs] {
        std::vector<int> out;
        for (int i = 0; i < tabs.GetItemCount(); ++i) {
            TCITEM item{};
            item.mask = TCIF_IMAGE;
            tabs.GetItem(i, &item);
            out.push_back(item.iImage);
        }
        return out;
    };
    TCITEM sound = imageOf("Ton", 7), middle = imageOf("Mitte", 2), pictures = imageOf("Bilder", 4);
    // "Bilder" gets image 4. The two inserted tabs push it to index 3, and "Text", never given an
    // image, shows -1.
    tabs.SetItem(1, &pictures);
    tabs.InsertItem(0, &sound);
    tabs.InsertItem(1, &middle);
    EXPECT_EQ(images(), (std::vector<int>{7, 2, -1, 4}));
    tabs.DeleteItem(0);
    EXPECT_EQ(images(), (std::vector<int>{2, -1, 4}));

    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&parent));
    UINT ids[] = {ID_SEPARATOR, 59137};
    // The id of pane 1 is looked up by CommandToIndex.
    bar.SetIndicators(ids, 2);
    bar.SetPaneText(0, "Bereit");
    EXPECT_EQ(bar.GetPaneText(0), "Bereit");
    EXPECT_EQ(bar.CommandToIndex(59137), 1);
}

// An owner-drawn button paints itself through DrawItem.
class GreenButton : public CButton {
public:
    UINT lastState = 0;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        // Records the state flags DrawItem was called with, then fills the whole item green.
        lastState = dis->itemState;
        CDC* dc = CDC::FromHandle(dis->hDC);
        dc->FillSolidRect(&dis->rcItem, RGB(0, 160, 0));
    }
};

TEST_F(ControlsFixture, OwnerDrawnButtonsPaintThroughDrawItem)
{
    GreenButton b;
    ASSERT_TRUE(b.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 40, 20), &parent, 80));
    // A disabled owner-drawn button is still painted by DrawItem, with ODS_DISABLED in its state.
    b.EnableWindow(FALSE);
    QImage img = b.GetWidget()->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(20, 10)), QColor(0, 160, 0));
    EXPECT_TRUE(b.lastState & ODS_DISABLED);
}

// Redrawing part of an owner-drawn button paints it through a DC clipped to that part.
class ClipRecordingButton : public CButton {
public:
    std::vector<CRect> clips;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        CRect clip;
        // GetClipBox gives the clip of the DC handed to DrawItem, which is the part being
        // repainted.
        CDC::FromHandle(dis->hDC)->GetClipBox(&clip);
        clips.push_back(clip);
    }
};

TEST_F(ControlsFixture, RedrawingPartOfAnOwnerDrawnButtonClipsItsPainting)
{
    ClipRecordingButton b;
    ASSERT_TRUE(b.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 100, 60), &parent, 81));
    parent.ShowWindow(SW_SHOW);
    QApplication::processEvents(); // the window is exposed
    // A first full redraw runs any pending paint; clearing afterwards keeps only the clips from
    // the partial redraw.
    b.RedrawWindow();
    b.clips.clear();
    const CRect part(10, 20, 30, 25);
    // RDW_UPDATENOW paints before returning, so the clip can be read right after.
    b.RedrawWindow(&part, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_FALSE(b.clips.empty());
    EXPECT_EQ(b.clips.back(), part);
    b.RedrawWindow();
    EXPECT_EQ(b.clips.back(), CRect(0, 0, 100, 60));
}

} // namespace

namespace {

// A control taken over by another object (DDX_Control) notifies its parent through the new
// object; a drop-down box keeps its edit text while items are added.
TEST_F(ControlsFixture, SubclassedControlsNotifyAndDropDownsKeepTheirText)
{
    CEdit made;
    CComboBox madeBox;
    CButton madeButton;
    ASSERT_TRUE(made.Create(WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 100, 40), &parent, 20));
    ASSERT_TRUE(madeBox.Create(WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, CRect(0, 50, 100, 150), &parent, 21));
    ASSERT_TRUE(madeButton.Create("Los", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 160, 60, 180), &parent, 22));
    CEdit edit;
    CComboBox box;
    CButton button;
    // SubclassWindow attaches the new objects to the existing handles. Their notifications still
    // carry the ids 20, 21 and 22 given at creation.
    ASSERT_TRUE(edit.SubclassWindow(made.m_hWnd));
    ASSERT_TRUE(box.SubclassWindow(madeBox.m_hWnd));
    ASSERT_TRUE(button.SubclassWindow(madeButton.m_hWnd));
    // Creation may already have sent notifications; clearing keeps only those caused below.
    parent.commands.clear();

    edit.SetWindowText("neu");
    EXPECT_EQ(parent.commands, (std::vector<std::pair<int, int>>{{20, EN_CHANGE}}));
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, "neu");
    qobject_cast<QAbstractButton*>(button.GetWidget())->click();
    EXPECT_EQ(parent.commands.back(), (std::pair<int, int>{22, BN_CLICKED}));
    // The edit still reports its focus changes.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(edit.GetWidget(), &focusIn);
    EXPECT_EQ(parent.commands.back(), (std::pair<int, int>{20, EN_SETFOCUS}));

    // The drop-down keeps its typed text "Hau" while sorted items are added, selects nothing, and
    // counts both items.
    box.SetWindowText("Hau");
    box.AddString("Maus");
    box.AddString("Haus");
    box.GetWindowText(text);
    EXPECT_EQ(text, "Hau");
    EXPECT_EQ(box.GetCurSel(), CB_ERR);
    EXPECT_EQ(box.GetCount(), 2);
}

// A click on a link reaches the parent through the object that owns the rich edit now, before
// that object has done anything with it.
TEST_F(ControlsFixture, LinkClicksOfASubclassedRichEditReachTheParent)
{
    parent.ShowWindow(SW_SHOW);
    CRichEditCtrl made;
    ASSERT_TRUE(made.Create(WS_VISIBLE, CRect(0, 0, 200, 60), &parent, 23));
    made.SetWindowText("ein Link hier");
    made.SetSel(4, 8);
    // cbSize must be set for the control to accept the struct. CFM_LINK in the mask applies only
    // the link effect to characters 4 to 7.
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_LINK;
    cf.dwEffects = CFE_LINK;
    made.SetSelectionCharFormat(cf);
    // ENM_LINK turns on EN_LINK notifications; without it a click on the link would report
    // nothing.
    made.SetEventMask(ENM_LINK);
    CRichEditCtrl edit;
    ASSERT_TRUE(edit.SubclassWindow(made.m_hWnd));
    parent.notifies.clear();

    auto* w = qobject_cast<QTextEdit*>(edit.GetWidget());
    ASSERT_NE(w, nullptr);
    QTextCursor c(w->document());
    // Position 6 lies inside the linked characters 4 to 7, so the press lands on the link. A press
    // alone is enough for the one EN_LINK expected.
    c.setPosition(6);
    const QPoint at = w->cursorRect(c).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, w->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w->viewport(), &press);
    EXPECT_EQ(parent.notifies, (std::vector<std::pair<int, UINT>>{{23, EN_LINK}}));
}

} // namespace
