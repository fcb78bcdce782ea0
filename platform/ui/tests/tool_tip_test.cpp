// Tool tips: a view's tips per hovered item (its OnToolHitTest over a tree and a list, the text
// asked through TTN_NEEDTEXTA as the tip is due), and a tool-tip control fed by RelayEvent with
// its delays, activation, text updates and line width. Time is the virtual clock's.
#include "platform/ui/Controls.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/VirtualClock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QToolTip>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
using pellix::ui::VirtualClock;

constexpr UINT kTree = 301;
constexpr UINT kList = 302;
constexpr INT_PTR kRowIds = 5000; // list rows are tools kRowIds + row

// Sends a mouse event to the widget the mouse is over (the viewport of an item view), at a
// point of the window `over`'s client area.
void Mouse(CWnd* over, QEvent::Type type, POINT client, Qt::MouseButton button = Qt::NoButton)
{
    // Item views take mouse events on their viewport, so a scroll area is swapped for it.
    QWidget* w = over->GetWidget();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        w = area->viewport();
    // The client point goes through global coordinates because it belongs to the widget of `over`
    // but is delivered to its viewport.
    const QPoint global = over->GetWidget()->mapToGlobal(QPoint(client.x, client.y));
    const QPoint local = w->mapFromGlobal(global);
    // A release reports no button held; other events report `button` as held, which is none for a
    // plain move.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, local, global, button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A view-like window with a tree and a list whose tips are per item: tree items by handle,
// list rows by number; it answers TTN_NEEDTEXTA from its table and records every question.
class TipsWnd : public CWnd {
public:
    // texts maps tool ids to answers; asked lists every id questioned, in order, repeats included.
    CTreeCtrl tree;
    CListCtrl list;
    std::map<UINT_PTR, std::string> texts;
    std::vector<UINT_PTR> asked;

    // `point` is in this window's client coordinates; it is turned into screen coordinates to test
    // it against each control's window rect. Over a control but on no item gives -1, no tool;
    // outside both controls the base class decides.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override
    {
        CPoint p = point;
        ClientToScreen(&p);
        CRect r;
        tree.GetWindowRect(&r);
        if (r.PtInRect(p)) {
            CPoint t = p;
            tree.ScreenToClient(&t);
            const HTREEITEM item = tree.HitTest(t);
            if (!item)
                return -1;
            Fill(pTI, &tree, reinterpret_cast<UINT_PTR>(item), [&](RECT& rc) { tree.GetItemRect(item, &rc, TRUE); });
            // The tree's tool id is the item handle's value, the same key `texts` uses.
            return static_cast<INT_PTR>(reinterpret_cast<UINT_PTR>(item));
        }
        list.GetWindowRect(&r);
        if (r.PtInRect(p)) {
            CPoint l = p;
            list.ScreenToClient(&l);
            const int row = list.HitTest(l);
            if (row < 0)
                return -1;
            Fill(pTI, &list, static_cast<UINT_PTR>(kRowIds + row), [&](RECT& rc) { list.GetItemRect(row, &rc, LVIR_BOUNDS); });
            // Row 1 becomes tool 5001 (kRowIds + 1).
            return kRowIds + row;
        }
        return CWnd::OnToolHitTest(point, pTI);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            auto* ttt = reinterpret_cast<TOOLTIPTEXTA*>(lParam);
            if (ttt->hdr.code == TTN_NEEDTEXTA) {
                asked.push_back(ttt->hdr.idFrom);
                auto it = texts.find(ttt->hdr.idFrom);
                // The pointer aims into the map's string, which lives as long as the entry; with
                // no entry the text is null and no tip shows, as for row 0.
                ttt->lpszText = it == texts.end() ? nullptr : const_cast<LPSTR>(it->second.c_str());
                return 0;
            }
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    // rect fills the item's rect in the control's client coordinates, MapWindowPoints moves it
    // into this window's, and the tool belongs to this window with its text asked by callback, so
    // TTN_NEEDTEXTA reaches WindowProc.
    template <class Rect>
    void Fill(TOOLINFO* pTI, const CWnd* control, UINT_PTR id, Rect rect) const
    {
        RECT rc{};
        rect(rc);
        control->MapWindowPoints(const_cast<TipsWnd*>(this), &rc);
        pTI->hwnd = m_hWnd;
        pTI->uId = id;
        pTI->rect = rc;
        pTI->lpszText = LPSTR_TEXTCALLBACK;
    }
};

CPoint CentreOf(const RECT& r)
{
    // Integer midpoint: a rect from 0 to 200 gives 100.
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

struct ViewTips : ::testing::Test {
    VirtualClock clock;
    TipsWnd wnd;
    HTREEITEM book = nullptr, chapter = nullptr;

    void SetUp() override
    {
        // The window's client is split: the tree takes the left 200 pixels, the list the right
        // 200.
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Tipps", WS_POPUP | WS_VISIBLE, CRect(40, 40, 440, 240), nullptr, 0));
        ASSERT_TRUE(wnd.tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 200, 200), &wnd, kTree));
        ASSERT_TRUE(wnd.list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(200, 0, 400, 200), &wnd, kList));
        book = wnd.tree.InsertItem("Buch");
        chapter = wnd.tree.InsertItem("Kapitel", book);
        // Expanded so the chapter is visible and has an item rect.
        wnd.tree.Expand(book, TVE_EXPAND);
        wnd.list.InsertColumn(0, "Wort", LVCFMT_LEFT, 150);
        wnd.list.InsertItem(0, "Hund");
        wnd.list.InsertItem(1, "Katze");
        // Row 0 has no entry, so its question is answered with no text.
        wnd.texts = {{reinterpret_cast<UINT_PTR>(book), "Ein Buch"},
                     {reinterpret_cast<UINT_PTR>(chapter), "12 W\xf6rter"},
                     {kRowIds + 1, "Die Katze"}};
        wnd.EnableToolTips(TRUE);
    }
    void TearDown() override { wnd.DestroyWindow(); }

    CPoint OnItem(HTREEITEM item)
    {
        CRect r;
        EXPECT_TRUE(wnd.tree.GetItemRect(item, &r, TRUE));
        return CentreOf(r);
    }
    CPoint OnRow(int row)
    {
        CRect r;
        EXPECT_TRUE(wnd.list.GetItemRect(row, &r, LVIR_BOUNDS));
        return CentreOf(r);
    }
    CToolTipCtrl* Tip() { return pellix::ui::ToolTipsOf(&wnd); }
    CString Shown()
    {
        CToolTipCtrl* tip = Tip();
        // Empty when there is no tip control or it shows nothing, so steps compare with "".
        return tip && tip->IsTipShown() ? tip->GetShownText() : CString();
    }
};

TEST_F(ViewTips, AskedForTheHoveredItemOnceTheDelayPassed)
{
    const auto bookId = reinterpret_cast<UINT_PTR>(book), chapterId = reinterpret_cast<UINT_PTR>(chapter);
    // Each step moves the mouse, waits, then checks the questions so far and what shows.
    struct Step {
        const char* what;
        CWnd* over;
        CPoint at;
        uint64_t wait; // virtual milliseconds after the move
        std::vector<UINT_PTR> asked; // the questions so far
        const char* shown;
    };
    CWnd* tree = &wnd.tree;
    CWnd* list = &wnd.list;
    // Traced: 499 ms on the book is not enough; one more, 3 px along the same item, makes 500 and
    // the book is asked. On the chapter the tip hides at once, and with a tip just shown the next
    // needs only 100 ms. Row 0 is asked but has no text; row 1 shows. Below the rows there is no
    // tool, so nothing new is asked.
    const Step steps[] = {
        {"on the book, not yet due", tree, OnItem(book), 499, {}, ""},
        {"still on the book: due now", tree, OnItem(book) + CPoint(3, 0), 1, {bookId}, "Ein Buch"},
        {"on to the chapter: the tip goes at once", tree, OnItem(chapter), 0, {bookId}, ""},
        {"the next tip comes sooner", tree, OnItem(chapter), 100, {bookId, chapterId}, "12 W\xf6rter"},
        {"a list row without a text", list, OnRow(0), 500, {bookId, chapterId, kRowIds}, ""},
        {"a list row with one", list, OnRow(1), 500, {bookId, chapterId, kRowIds, kRowIds + 1}, "Die Katze"},
        {"below the rows: no tool", list, CPoint(50, 190), 1000, {bookId, chapterId, kRowIds, kRowIds + 1}, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Mouse(s.over, QEvent::MouseMove, s.at);
        clock.Advance(s.wait);
        EXPECT_EQ(wnd.asked, s.asked);
        EXPECT_EQ(Shown(), s.shown);
    }
    // What shows is the program's text, converted.
    Mouse(tree, QEvent::MouseMove, OnItem(chapter));
    clock.Advance(500);
    ASSERT_EQ(Shown(), "12 W\xf6rter");
    // QToolTip holds the converted Unicode text while Shown() returns the program's bytes.
    EXPECT_EQ(QToolTip::text().toStdString(), "12 Wörter");
}

TEST_F(ViewTips, ClickHidesTheTipUntilAnotherItem)
{
    Mouse(&wnd.tree, QEvent::MouseMove, OnItem(book));
    clock.Advance(500);
    ASSERT_EQ(Shown(), "Ein Buch");
    // A click on the shown tip's item hides it; a small move within the same item and 2000 ms do
    // not bring it back.
    Mouse(&wnd.tree, QEvent::MouseButtonPress, OnItem(book), Qt::LeftButton);
    Mouse(&wnd.tree, QEvent::MouseButtonRelease, OnItem(book), Qt::LeftButton);
    Mouse(&wnd.tree, QEvent::MouseMove, OnItem(book) + CPoint(2, 0));
    clock.Advance(2000);
    EXPECT_EQ(Shown(), "");
    // A different item gives a tip again after the usual 500 ms.
    Mouse(&wnd.tree, QEvent::MouseMove, OnItem(chapter));
    clock.Advance(500);
    EXPECT_EQ(Shown(), "12 W\xf6rter");
    // The tip goes by itself after a while.
    clock.Advance(5000);
    EXPECT_EQ(Shown(), "");
}

// A tool-tip control of a window's own, told of the mouse through RelayEvent.
struct RelayedTips : ::testing::Test {
    VirtualClock clock;
    CWnd wnd;
    CWnd child;
    CToolTipCtrl tip;
    std::vector<UINT_PTR> asked;

    void SetUp() override
    {
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Fenster", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(200, 0, 300, 100), &wnd, 7));
        ASSERT_TRUE(tip.Create(&wnd, TTS_ALWAYSTIP));
        // The automatic setting derives the rest, as the next test reads back: initial 100,
        // auto-pop ten times that (1000), reshow a fifth (20).
        tip.SetDelayTime(TTDT_AUTOMATIC, 100);
        const CRect corner(0, 0, 50, 50);
        // Tool 1 covers the window's top-left 50-by-50 corner with fixed text.
        ASSERT_TRUE(tip.AddTool(&wnd, "Ecke", &corner, 1));
        ASSERT_TRUE(tip.AddTool(&child)); // the whole child, text by callback
        ASSERT_EQ(tip.GetToolCount(), 2);
    }
    void TearDown() override
    {
        // The tip is destroyed before its owner window.
        tip.DestroyWindow();
        wnd.DestroyWindow();
    }
    void Relay(CWnd* w, UINT message, int x, int y)
    {
        // lParam packs the client x and y of w, the way WM_MOUSEMOVE carries them.
        MSG m{w->m_hWnd, message, 0, MAKELPARAM(x, y), 0, {0, 0}};
        tip.RelayEvent(&m);
    }
};

TEST_F(RelayedTips, DelaysActivationAndTextUpdates)
{
    EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 100);
    EXPECT_EQ(tip.GetDelayTime(TTDT_AUTOPOP), 1000);
    EXPECT_EQ(tip.GetDelayTime(TTDT_RESHOW), 20);
    Relay(&wnd, WM_MOUSEMOVE, 10, 10);
    clock.Advance(99);
    // At 99 ms the 100 ms initial delay has not passed; one more and the corner's text shows.
    EXPECT_FALSE(tip.IsTipShown());
    clock.Advance(1);
    EXPECT_EQ(tip.GetShownText(), "Ecke");
    // Changing the text of the tool that is showing updates the tip at once.
    tip.UpdateTipText("Die Ecke", &wnd, 1);
    EXPECT_EQ(tip.GetShownText(), "Die Ecke");
    // 1000 ms is the auto-pop delay, so the tip is hidden.
    clock.Advance(1000);
    EXPECT_FALSE(tip.IsTipShown());

    // Off: nothing shows; on again over the same tool: it shows after the delay.
    Relay(&wnd, WM_MOUSEMOVE, 100, 150);
    // Deactivated after a move to (100,150), outside both the corner and the child at
    // (200,0)-(300,100), so no tool was under the mouse.
    tip.Activate(FALSE);
    Relay(&wnd, WM_MOUSEMOVE, 20, 20);
    clock.Advance(500);
    EXPECT_FALSE(tip.IsTipShown());
    tip.Activate(TRUE);
    // After reactivation the mouse is still over the corner, and the tip shows once the 100 ms
    // initial delay passes.
    clock.Advance(100);
    EXPECT_EQ(tip.GetShownText(), "Die Ecke");
}

TEST_F(RelayedTips, WindowToolAsksItsParentWithTheWindowAsId)
{
    struct Answering : CWnd {
        // Each question's tool id and flags.
        std::vector<std::pair<UINT_PTR, UINT>> asked;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            auto* ttt = reinterpret_cast<TOOLTIPTEXTA*>(lParam);
            if (message == WM_NOTIFY && ttt->hdr.code == TTN_NEEDTEXTA) {
                asked.emplace_back(ttt->hdr.idFrom, ttt->uFlags);
                // The answer is copied into the notification's own szText buffer rather than
                // pointed to by lpszText.
                std::strcpy(ttt->szText, "Knopf");
                return 0;
            }
            return CWnd::WindowProc(message, wParam, lParam);
        }
    };
    // The fixture's tip and window are destroyed first; this test builds its own parent that
    // answers the question.
    tip.DestroyWindow();
    wnd.DestroyWindow();
    Answering parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Eltern", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CWnd button;
    ASSERT_TRUE(button.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40), &parent, 9));
    CToolTipCtrl own;
    ASSERT_TRUE(own.Create(&parent));
    // Added as a whole-window tool with callback text, so the parent is asked with the button's
    // handle as id.
    own.AddTool(&button);
    own.SetMaxTipWidth(40);
    // (5,5) is in the button's client coordinates; the button sits at (10,10)-(60,40) of the
    // parent.
    MSG m{button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {0, 0}};
    own.RelayEvent(&m);
    clock.Advance(500);
    EXPECT_EQ(own.GetShownText(), "Knopf");
    ASSERT_EQ(parent.asked.size(), 1u);
    EXPECT_EQ(parent.asked[0].first, reinterpret_cast<UINT_PTR>(button.m_hWnd));
    // TTF_IDISHWND marks the id as a window handle.
    EXPECT_TRUE(parent.asked[0].second & TTF_IDISHWND);
    // Moving to a point off the button hides it again.
    m.lParam = MAKELPARAM(200, 150);
    // The new point is in the parent's coordinates, outside the button.
    m.hwnd = parent.m_hWnd;
    own.RelayEvent(&m);
    EXPECT_FALSE(own.IsTipShown());
    own.DestroyWindow();
    parent.DestroyWindow();
}

TEST(ToolTipLines, LongTextsWrapAtTheMaximumWidth)
{
    VirtualClock clock;
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Fenster", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&wnd));
    const CRect all(0, 0, 300, 200);
    // A long first line, then an explicit CRLF break before "elf".
    tip.AddTool(&wnd, "eins zwei drei vier f\xfcnf sechs sieben acht neun zehn\r\nelf", &all, 3);
    struct Case {
        int width;
        bool wraps;
    };
    // Width -1 sets no limit: only the explicit break, two lines. At 80 the first line wraps,
    // giving more than two.
    for (const Case c : {Case{-1, false}, Case{80, true}}) {
        tip.SetMaxTipWidth(c.width);
        MSG m{wnd.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20), 0, {0, 0}};
        tip.RelayEvent(&m);
        clock.Advance(500);
        ASSERT_TRUE(tip.IsTipShown());
        const QStringList lines = QToolTip::text().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.size() > 2, c.wraps) << c.width;
        // In both cases the text after the explicit break stays a line of its own.
        EXPECT_EQ(lines.last(), QStringLiteral("elf"));
        // Pop hides the tip, and the move to (500,500), outside the tool's rect, means the next
        // case's move comes from outside the tool.
        tip.Pop();
        m.lParam = MAKELPARAM(500, 500);
        tip.RelayEvent(&m);
    }
    tip.DestroyWindow();
    wnd.DestroyWindow();
}

} // namespace

namespace {

// Asks the tree's item view for a tip at the start of an item's label, as Qt does once the
// mouse rests there.
void AskTreeTip(CTreeCtrl& tree, HTREEITEM item)
{
    CRect r;
    // The label rect (TRUE), so the point lies on the text, 4 px in from its left edge and at its
    // vertical centre.
    ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
    // The tree's widget is a scroll area whose viewport gets the help event, as with a real hover.
    QWidget* view = qobject_cast<QAbstractScrollArea*>(tree.GetWidget())->viewport();
    // Mapped from the tree widget to the viewport, then to global coordinates for the event.
    const QPoint local = view->mapFrom(tree.GetWidget(), QPoint(r.left + 4, r.CenterPoint().y));
    QHelpEvent e(QEvent::ToolTip, local, view->mapToGlobal(local));
    QApplication::sendEvent(view, &e);
}

} // namespace

// A tree label cut at the tree's edge shows whole in a tip over it; a label shown whole gets none,
// and a tip the program shows for the tree keeps its place.
TEST(TreeLabelTips, ACutLabelShowsWholeUnlessTheProgramShowsATip)
{
    VirtualClock clock;
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Baum", WS_POPUP | WS_VISIBLE, CRect(40, 40, 240, 240), nullptr, 0));
    CTreeCtrl tree;
    // 120 px wide, so "Kurz" fits and the long label is cut at the edge.
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 120, 200), &wnd, kTree));
    const char* longText = "Ein sehr langer Kapitelname, der nicht passt";
    const HTREEITEM shortItem = tree.InsertItem("Kurz");
    const HTREEITEM longItem = tree.InsertItem(longText);

    AskTreeTip(tree, shortItem);
    // A label that fits shows no tip with its own text.
    EXPECT_NE(QToolTip::text().toStdString(), "Kurz");
    AskTreeTip(tree, longItem);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), longText);

    CToolTipCtrl own;
    ASSERT_TRUE(own.Create(&wnd, TTS_ALWAYSTIP));
    // The program's own tip covers the whole tree with fixed text.
    own.AddTool(&tree, "12 W\xf6rter");
    own.SetDelayTime(TTDT_AUTOMATIC, 100);
    CRect r;
    ASSERT_TRUE(tree.GetItemRect(longItem, &r, TRUE));
    MSG m{tree.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 4, r.CenterPoint().y), 0, {0, 0}};
    own.RelayEvent(&m);
    // Shown once its 100 ms initial delay has passed.
    clock.Advance(100);
    ASSERT_TRUE(own.IsTipShown());
    AskTreeTip(tree, longItem);
    // With the program's tip showing, a Qt tip request over the cut label gives the program's
    // text, not the label.
    EXPECT_EQ(QToolTip::text().toStdString(), "12 Wörter");
    // Destroyed in reverse order of creation: tip, tree, window.
    own.DestroyWindow();
    tree.DestroyWindow();
    wnd.DestroyWindow();
}
