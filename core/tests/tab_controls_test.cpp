// Tab controls: drawing modes, the painted look of a mode-2 control, the frame tab control's
// pages and messages.
#include "QtAppFixture.h"

#include "core/classes/controls/FrameTabCtrl.h"
#include "core/classes/controls/TabCtrlEx.h"
#include "platform/base/Resources.h"

#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

using namespace pellix::controls;

namespace {

// Log filled by the message handlers below and read by the tests; SetUp clears it.
std::vector<std::string> g_log;

// Each window's queue keeps its order; the entries of one receiver.
std::vector<std::string> Of(const std::string& who)
{
    std::vector<std::string> out;
    for (const auto& e : g_log)
        if (e.rfind(who, 0) == 0)
            out.push_back(e);
    return out;
}

// A parent that logs WM_USER+12 notifications as "parent <wParam>", adding " page" when lParam is
// nonzero.
class ParentWnd : public CWnd {
public:
    ParentWnd()
    {
        // Left hidden: hidden windows paint at once into the images the tests read.
        CreateEx(0, nullptr, "Eltern", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 400), nullptr, 0);
    }
    // Destroying the window in the destructor tears down the child controls when the stack object
    // goes.
    ~ParentWnd() override { DestroyWindow(); }
    LRESULT OnPageNote(WPARAM w, LPARAM l)
    {
        g_log.push_back("parent " + std::to_string(w) + (l ? " page" : ""));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ParentWnd, CWnd)
    ON_MESSAGE(WM_USER + 12, OnPageNote)
END_MESSAGE_MAP()

constexpr UINT kPageTemplate = 7301;

// A page dialog created from its runtime class; its destructor logs "deleted" so tests see when a
// page object is freed, and each handled message is logged as "page <code>".
class PageDlg : public CDialog {
    DECLARE_DYNCREATE(PageDlg)
public:
    ~PageDlg() override { g_log.push_back("deleted"); }
    LRESULT OnNote(WPARAM w, LPARAM) { return g_log.push_back("page " + std::to_string(w)), 0; }
    // Logs WM_USER+17, which a page receives just before it is removed.
    LRESULT OnGoing(WPARAM, LPARAM) { return g_log.push_back("page 17"), 0; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(PageDlg, CDialog)
BEGIN_MESSAGE_MAP(PageDlg, CDialog)
    ON_MESSAGE(WM_USER + 12, OnNote)
    ON_MESSAGE(WM_USER + 17, OnGoing)
END_MESSAGE_MAP()

class TabTest : public QtAppTest {
protected:
    // Each test gets an empty log and a registered 100 by 60 popup template with the caption
    // "Seite", which pages are built from.
    void SetUp() override
    {
        QtAppTest::SetUp();
        g_log.clear();
        pellix::ui::DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION;
        t.cx = 100;
        t.cy = 60;
        t.caption = "Seite";
        pellix::ui::RegisterDialogTemplate(m_module, kPageTemplate, std::move(t));
    }
    void TearDown() override
    {
        // The custom look is static, so it is reset here to keep it from reaching the next test.
        CEnTabCtrl::EnableCustomLook(FALSE);
        QtAppTest::TearDown();
    }
    // Keeps the test resource module registered for the fixture's lifetime.
    pellix::ResourceModuleRegistration m_module{"core-tab-tests"};
};

TEST_F(TabTest, DrawingModes)
{
    // An out-of-range mode in the constructor falls back to 0.
    CBaseTabCtrl bad(3);
    EXPECT_EQ(bad.GetDrawMode(), 0);
    ParentWnd parent;
    CEnTabCtrl tab;
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &parent, 10));
    EXPECT_FALSE(tab.GetStyle() & TCS_OWNERDRAWFIXED); // look word 0: system drawing
    // Mode 2 switches the control to owner drawing and mode 0 switches it back; 3 and -1 are
    // refused and the mode stays 2.
    EXPECT_TRUE(tab.EnableDraw(2));
    EXPECT_TRUE(tab.GetStyle() & TCS_OWNERDRAWFIXED);
    for (int mode : {3, -1}) {
        EXPECT_FALSE(tab.EnableDraw(mode));
        EXPECT_EQ(tab.GetDrawMode(), 2);
    }
    EXPECT_TRUE(tab.EnableDraw(0));
    EXPECT_FALSE(tab.GetStyle() & TCS_OWNERDRAWFIXED);
    // A nonzero look word makes new controls owner-drawn.
    CEnTabCtrl::EnableCustomLook(0xFFFFFF, 0x0B);
    CEnTabCtrl second;
    ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &parent, 11));
    EXPECT_TRUE(second.GetStyle() & TCS_OWNERDRAWFIXED);
    // While the look is enabled, the look word reads back as given; disabling resets it to 0
    // whatever is passed.
    EXPECT_EQ(CEnTabCtrl::GetCustomLook(), 0x0Bu);
    CEnTabCtrl::EnableCustomLook(FALSE, 0x0B);
    EXPECT_EQ(CEnTabCtrl::GetCustomLook(), 0u);
}

TEST_F(TabTest, ModeTwoPaintsGradientTabsSelectedOnTopAndTheStrip)
{
    // Mode 2 with the custom look on and three tabs whose middle one is selected; the checks read
    // the hidden window's image pixel by pixel.
    CEnTabCtrl::EnableCustomLook(0xFFFFFF, 0x0B);
    ParentWnd parent;
    CEnTabCtrl tab;
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 200), &parent, 10));
    tab.SetBkgndColor(0xFFFFDC, 0xFFFFFF);
    for (const char* t : {"Lesen", "Schreiben", "Hoeren"})
        tab.InsertItem(tab.GetItemCount(), t);
    tab.SetCurSel(1);
    ASSERT_TRUE(tab.EnableDraw(2));
    tab.RedrawWindow();
    const QImage* img = pellix::ui::WindowImage(&tab);
    ASSERT_TRUE(img);
    // Converts an image pixel to a COLORREF so it can be compared with the helpers' results.
    auto px = [img](int x, int y) { return RGB(qRed(img->pixel(x, y)), qGreen(img->pixel(x, y)), qBlue(img->pixel(x, y))); };

    const TabLook look = tab.Look();
    CRect first, sel, last;
    tab.GetItemRect(0, &first);
    tab.GetItemRect(1, &sel);
    tab.GetItemRect(2, &last);
    // An unselected tab: 2-pixel gradient rows from the tab colour down to its darkened base.
    const COLORREF c = TabColor(look, false), e = TabGradientEnd(look, false);
    const int h = first.Height(); // bottom raised by 2, then lowered by 2 for the face
    // The gradient steps every 2 rows, so rows 0 and 1 both hold the start colour.
    EXPECT_EQ(px(first.left + 1, first.top), c);
    EXPECT_EQ(px(first.left + 1, first.top + 1), c);
    EXPECT_EQ(px(first.left + 1, first.top + 6), GradientRow(c, e, 6, h));
    EXPECT_NE(px(first.left + 1, first.top + 6), c);
    // The selected tab is painted last, reaching one pixel below its neighbours' faces.
    const COLORREF cs = TabColor(look, true), es = TabGradientEnd(look, true);
    // The selected face is 3 pixels taller than its item rect; with a height of 20 the check reads
    // row 22 of 23, the row index rounded down to even.
    const int hs = sel.Height() + 4 - 1;
    EXPECT_EQ(px(sel.left + 2, sel.bottom), GradientRow(cs, es, (sel.Height() + 2) & ~1, hs));
    EXPECT_EQ(px(sel.right - 1, sel.top + 4), Darken(cs, 0.75)); // its dark right edge
    EXPECT_EQ(px(sel.left, sel.top + 4), Lighten(cs, 1.5)); // its light left edge
    // The strip right of the tabs, in the strip colour.
    EXPECT_EQ(px(last.right + 10, 1), 0xFFFFFFu);
    EXPECT_EQ(px(495, first.Height()), 0xFFFFFFu);
}

TEST_F(TabTest, FacesAreSolidWithoutTheGradient)
{
    QImage img(20, 20, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&img);
    // Without the gradient flag the face is one colour from top to bottom; with it, row 19 takes
    // the value of row 18, the last even step out of 20.
    FillTabFace(dc, CRect(0, 0, 20, 20), 0x204060, 0x000000, false);
    EXPECT_EQ(dc.GetPixel(5, 0), 0x204060u);
    EXPECT_EQ(dc.GetPixel(5, 19), 0x204060u);
    FillTabFace(dc, CRect(0, 0, 20, 20), 0x204060, 0x000000, true);
    EXPECT_EQ(dc.GetPixel(5, 0), 0x204060u);
    EXPECT_EQ(dc.GetPixel(5, 19), GradientRow(0x204060, 0, 18, 20));
}

TEST_F(TabTest, FramePagesAndTheirMessages)
{
    ParentWnd parent;
    CFrameTabCtrl tab;
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 310), &parent, 20));
    EXPECT_EQ(tab.FindItem("Seite"), -1);
    // Index -1 appends; each insert builds a PageDlg from the template and returns it.
    CDialog* first = tab.InsertItem(-1, "", kPageTemplate, RUNTIME_CLASS(PageDlg));
    CDialog* second = tab.InsertItem(-1, "Zweite", kPageTemplate, RUNTIME_CLASS(PageDlg));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(tab.FindItem("Seite"), 0); // an empty text takes the page's caption
    EXPECT_EQ(tab.FindItem("Zweite"), 1);
    // FindItem compares case-sensitively.
    EXPECT_EQ(tab.FindItem("zweite"), -1);
    // The pages are real children of the control.
    EXPECT_EQ(first->GetParent(), &tab);
    // The template's popup and caption styles are replaced by a child style.
    EXPECT_TRUE(first->GetStyle() & WS_CHILD);
    EXPECT_FALSE(first->GetStyle() & (WS_POPUP | WS_CAPTION));
    EXPECT_EQ(tab.GetAktClientWnd(), nullptr);

    // First selection: no old page, so no code 3.
    tab.SetCurSel(0);
    pellix::ui::PumpMessages();
    // Selecting notifies the parent with code 20 and the page with 0 and then 2.
    EXPECT_EQ(Of("parent"), (std::vector<std::string>{"parent 20 page"}));
    EXPECT_EQ(Of("page"), (std::vector<std::string>{"page 0", "page 2"}));
    EXPECT_EQ(tab.GetAktClientWnd(), first);
    EXPECT_FALSE(first->GetWidget()->isHidden());
    CRect page;
    first->GetWindowRect(&page);
    tab.ScreenToClient(&page);
    // The page sits 4 pixels in from the control's left edge.
    EXPECT_EQ(page.left, 4);

    // WM_USER+16 selects; lParam 0 writes nothing back, a pointer gets the previous selection.
    g_log.clear();
    EXPECT_EQ(tab.SendMessage(WM_USER + 16, 1, 0), 0);
    pellix::ui::PumpMessages();
    // Switching sends code 3 for the page left behind before code 20 for the new one, and hides
    // the old page.
    EXPECT_EQ(Of("parent"), (std::vector<std::string>{"parent 3 page", "parent 20 page"}));
    EXPECT_EQ(Of("page"), (std::vector<std::string>{"page 0", "page 2"}));
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_TRUE(first->GetWidget()->isHidden());
    int previous = -5;
    tab.SendMessage(WM_USER + 16, 0, reinterpret_cast<LPARAM>(&previous));
    EXPECT_EQ(previous, 1);

    // Indexes outside the pages give nullptr.
    for (int i : {-1, 2, 99})
        EXPECT_EQ(tab.GetItemDlg(i), nullptr) << i;
    EXPECT_EQ(tab.GetItemDlg(1), second);

    // Removing: outside the pages nothing happens; a page hears WM_USER+17 before it goes.
    pellix::ui::PumpMessages();
    g_log.clear();
    tab.RemoveAt(5);
    tab.RemoveAt(-1);
    EXPECT_EQ(tab.GetPageCount(), 2);
    tab.RemoveAt(0);
    // The removed page was the current one: it hears WM_USER+17, is deleted, the current page
    // pointer is cleared, and the other page moves to index 0.
    EXPECT_EQ(g_log, (std::vector<std::string>{"page 17", "deleted"}));
    EXPECT_EQ(tab.GetAktClientWnd(), nullptr);
    EXPECT_EQ(tab.GetItemCount(), 1);
    EXPECT_EQ(tab.GetItemDlg(0), second);
}

// Each insert returns nullptr when the class is not a dialog, cannot be created from its class,
// lacks a template, or is null; no tab or page is left behind.
TEST_F(TabTest, PagesThatCannotBeMadeInsertNothing)
{
    ParentWnd parent;
    CFrameTabCtrl tab;
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 310), &parent, 20));
    EXPECT_EQ(tab.InsertItem(-1, "Fenster", kPageTemplate, RUNTIME_CLASS(CWnd)), nullptr); // not a dialog
    EXPECT_EQ(tab.InsertItem(-1, "Dialog", kPageTemplate, RUNTIME_CLASS(CDialog)), nullptr); // not creatable
    EXPECT_EQ(tab.InsertItem(-1, "Ohne", 7399, RUNTIME_CLASS(PageDlg)), nullptr); // no template
    EXPECT_EQ(tab.InsertItem(-1, "Null", kPageTemplate, nullptr), nullptr);
    EXPECT_EQ(tab.GetItemCount(), 0);
    EXPECT_EQ(tab.GetPageCount(), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"deleted"})); // the page whose window failed
}

TEST_F(TabTest, CoreTabControlPaintsItsTabsThroughItemDrawing)
{
    ParentWnd parent;
    CTabCtrlEx tab;
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 80), &parent, 30));
    // Owner drawing is on from creation, without EnableDraw.
    EXPECT_TRUE(tab.GetStyle() & TCS_OWNERDRAWFIXED);
    // As the pixel checks show, the first colour paints the selected tab and the second the
    // others.
    tab.SetBkColors(RGB(250, 240, 200), RGB(180, 180, 220));
    tab.SetFonts();
    tab.InsertItem(0, "Eins");
    tab.InsertItem(1, "Zwei");
    tab.SetCurSel(1);
    QImage img(300, 80, QImage::Format_RGB32);
    tab.GetWidget()->render(&img);
    CRect first, second;
    tab.GetItemRect(0, &first);
    tab.GetItemRect(1, &second);
    auto px = [&img](int x, int y) { return RGB(qRed(img.pixel(x, y)), qGreen(img.pixel(x, y)), qBlue(img.pixel(x, y))); };
    EXPECT_EQ(px(first.left + 1, first.top + 1), RGB(180, 180, 220));
    EXPECT_EQ(px(second.left + 1, second.top + 1), RGB(250, 240, 200));
}

TEST_F(TabTest, PageBackgroundsAreCachedUntilSizeOrSelectionChanges)
{
    CEnTabCtrl::EnableCustomLook(0xFFFFFF, 0x0B);
    ParentWnd parent;
    CFrameTabCtrl tab;
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 200), &parent, 21));
    for (const char* t : {"Eins", "Zwei", "Drei"})
        tab.CTabCtrl::InsertItem(tab.GetItemCount(), t);
    tab.SetCurSel(2);
    ASSERT_TRUE(tab.EnableDraw(2));
    tab.RedrawWindow();
    // A mode-2 paint fills the background cache; a selection change or a resize empties it, and
    // the next paint fills it again.
    EXPECT_TRUE(tab.HasCachedBackgrounds());
    tab.SetCurSel(1);
    EXPECT_FALSE(tab.HasCachedBackgrounds());
    tab.RedrawWindow();
    EXPECT_TRUE(tab.HasCachedBackgrounds());
    // The right area runs from the selected tab to the client's right edge, lightening.
    CRect sel;
    tab.GetItemRect(1, &sel);
    const QImage* img = pellix::ui::WindowImage(&tab);
    const COLORREF s = tab.GetTabColor(TRUE);
    const QRgb last = img->pixel(398, 150);
    // The pixel at x 398 must equal GradientColumn from the selected colour to that colour
    // lightened by 1.1, between sel.right and 399.
    EXPECT_EQ(RGB(qRed(last), qGreen(last), qBlue(last)), GradientColumn(s, Lighten(s, 1.1), 397, sel.right, 399));
    tab.MoveWindow(0, 0, 300, 200);
    EXPECT_FALSE(tab.HasCachedBackgrounds());
}

} // namespace
