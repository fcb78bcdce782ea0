// Scroll views larger than their pane: the position kept within the content, children moved
// with it, painting shifted by it, and form views (whose content is their template) alike.
#include "platform/base/Resources.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FormView.h"
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class BigView : public CScrollView {
public:
    BigView() = default;
    std::vector<CPoint> origins; // the viewport origin of each OnDraw
    void OnDraw(CDC* pDC) override { origins.push_back(pDC->GetViewportOrg()); }
};

struct ScrollViewTest : ::testing::Test {
    CWnd pane;
    BigView* view = new BigView; // deletes itself with its window
    CWnd* child = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(pane.CreateEx(0, nullptr, "Pane", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &pane, 1));
        view->SetScrollSizes(MM_TEXT, CSize(1000, 800));
        child = new CWnd;
        ASSERT_TRUE(child->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(400, 500, 450, 520), view, 2));
    }
    void TearDown() override
    {
        pane.DestroyWindow();
        delete child;
    }
    CPoint ChildAt() const
    {
        CRect r;
        child->GetWindowRect(&r);
        view->ScreenToClient(&r);
        return r.TopLeft();
    }
};

TEST_F(ScrollViewTest, PositionStaysWithinTheContentAndMovesChildren)
{
    EXPECT_EQ(view->GetTotalSize(), CSize(1000, 800));
    struct Case {
        CPoint asked;
        CPoint got; // the pane is 300 x 200: at most 700 x 600
    };
    const Case cases[] = {{{150, 100}, {150, 100}}, {{900, 900}, {700, 600}}, {{-20, 40}, {0, 40}}, {{0, 0}, {0, 0}}};
    for (const Case& c : cases) {
        view->ScrollToPosition(c.asked);
        EXPECT_EQ(view->GetScrollPosition(), c.got);
        EXPECT_EQ(ChildAt(), CPoint(400 - c.got.x, 500 - c.got.y));
    }
    // The bars' own messages scroll by a tenth of the pane per line, by the pane per page.
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 20));
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(300, 20));
    // A larger pane needs less scrolling: the position comes back within the content.
    view->ScrollToPosition(CPoint(700, 600));
    view->MoveWindow(0, 0, 900, 700);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(100, 100));
}

TEST_F(ScrollViewTest, PaintsShiftedByThePosition)
{
    view->ScrollToPosition(CPoint(40, 70));
    view->origins.clear();
    view->RedrawWindow();
    ASSERT_FALSE(view->origins.empty());
    EXPECT_EQ(view->origins.back(), CPoint(-40, -70));
}

class TallForm : public CFormView {
public:
    static constexpr UINT kTemplate = 7301;
    TallForm() : CFormView(kTemplate) {}
};

TEST(FormViewScroll, ATemplateTallerThanThePaneScrolls)
{
    pellix::ResourceModuleRegistration module{"platform-ui-scroll-view-tests"};
    pellix::ui::DialogTemplate t;
    t.style = WS_CHILD;
    t.cx = 200;
    t.cy = 400;
    t.items = {{"EDIT", {}, 11, 10, 380, 100, 14, WS_VISIBLE | WS_BORDER}};
    pellix::ui::RegisterDialogTemplate(module, TallForm::kTemplate, std::move(t));
    CWnd pane;
    ASSERT_TRUE(pane.CreateEx(0, nullptr, "Pane", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    auto* form = new TallForm;
    ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &pane, 1));
    const CSize total = form->GetTotalSize();
    EXPECT_EQ(total, form->GetTemplateSize());
    ASSERT_GT(total.cy, 300);
    CWnd* edit = form->GetDlgItem(11);
    ASSERT_NE(edit, nullptr);
    CRect before, after;
    edit->GetWindowRect(&before);
    form->ScrollToPosition(CPoint(0, total.cy)); // the bottom
    EXPECT_EQ(form->GetScrollPosition(), CPoint(0, total.cy - 300));
    edit->GetWindowRect(&after);
    EXPECT_EQ(after.top, before.top - (total.cy - 300));
    pane.DestroyWindow();
}

} // namespace
