// Form views: made by class through the frame, controls from the template with data exchange,
// scrolling when smaller than the template, tooltips.
#include "QtAppFixture.h"

#include "core/classes/controls/FormViewEx.h"
#include "platform/base/Resources.h"

#include <vector>

namespace {

// Registered as the dialog template in SetUp and handed to the base class by ReadingForm's
// constructor, so both must keep the same id.
constexpr UINT kFormTemplate = 7701;
// The same number serves as the edit control's id in the template and as the string id added in
// SetUp, which is the text ToolTipTextFor returns for the control at the end of the test.
constexpr int kNameEdit = 7710;

// DECLARE_DYNCREATE with the default constructor lets the frame build this view from RUNTIME_CLASS
// alone, without the test constructing it.
class ReadingForm : public CFormViewEx {
    DECLARE_DYNCREATE(ReadingForm)
public:
    ReadingForm() : CFormViewEx(kFormTemplate) {}
    // Starts as "Anna" so the check after OnInitialUpdate shows DoDataExchange pushed the member
    // into the edit control.
    CString m_strName = "Anna";
    // Scroll-bar codes in the order they arrived, proving WM_VSCROLL is routed through this
    // class's message map to the derived handler.
    std::vector<UINT> vscrolls;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kNameEdit, m_strName); }
    // Records the code first, then forwards it, because the scroll position and the moved control
    // checked later come from the base handler.
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
    {
        vscrolls.push_back(nSBCode);
        CFormViewEx::OnVScroll(nSBCode, nPos, pScrollBar);
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(ReadingForm, CFormViewEx)
BEGIN_MESSAGE_MAP(ReadingForm, CFormViewEx)
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

class FormViewTest : public QtAppTest {
protected:
    void SetUp() override
    {
        QtAppTest::SetUp();
        pellix::ui::DialogTemplate t;
        t.style = WS_CHILD;
        t.cx = 300;
        t.cy = 300;
        // The edit sits at y=250 in a 300-unit template, while the frame is only 180 high, so the
        // template is taller than the view and vertical scrolling is needed.
        t.items = {{"EDIT", {}, kNameEdit, 10, 250, 100, 14, WS_VISIBLE | WS_BORDER}};
        pellix::ui::RegisterDialogTemplate(m_module, kFormTemplate, std::move(t));
        // Adds a string whose id equals the edit control's id, which the tooltip check expects to
        // get back.
        pellix::AddStrings(m_module, {{static_cast<UINT>(kNameEdit), "Der Name"}});
    }
    pellix::ResourceModuleRegistration m_module{"core-formview-tests"};
};

TEST_F(FormViewTest, MadeByClassScrollsAndExchangesData)
{
    auto* frame = new CFrameWnd;
    CCreateContext ctx;
    // The create context names the view class, so Create builds a ReadingForm as the frame's
    // active view.
    ctx.m_pNewViewClass = RUNTIME_CLASS(ReadingForm);
    ASSERT_TRUE(frame->Create(nullptr, "Rahmen", WS_OVERLAPPEDWINDOW, CRect(0, 0, 240, 180), nullptr, nullptr, 0, &ctx));
    auto* view = dynamic_cast<ReadingForm*>(frame->GetActiveView());
    ASSERT_TRUE(view);
    CWnd* edit = view->GetDlgItem(kNameEdit);
    ASSERT_TRUE(edit);
    // Called directly so data exchange fills the controls before their text is read.
    view->OnInitialUpdate();
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(text, "Anna");

    // The template is taller than the view: it scrolls, and the messages reach the view.
    EXPECT_GT(view->GetTemplateSize().cy, 180);
    CRect before, after;
    edit->GetWindowRect(&before);
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(view->vscrolls, (std::vector<UINT>{SB_LINEDOWN}));
    const int pos = view->GetScrollPos(SB_VERT);
    EXPECT_GT(pos, 0);
    edit->GetWindowRect(&after);
    // In screen coordinates the edit moves up by exactly the scroll position, so one line down
    // with pos 8 moves its top from, say, 300 to 292.
    EXPECT_EQ(after.top, before.top - pos);
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    EXPECT_EQ(view->GetScrollPos(SB_VERT), 0);
    // Only 16 bits of the position fit into the wParam, so 100000 & 0xFFFF gives 34464, and the
    // view must clamp that to no more than the template height.
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 100000 & 0xFFFF), 0);
    EXPECT_LE(view->GetScrollPos(SB_VERT), view->GetTemplateSize().cy);

    // Tooltips as in the dialogs.
    view->EnableToolTips(TRUE);
    EXPECT_EQ(pellix::ui::ToolTipTextFor(edit), "Der Name");
    frame->DestroyWindow();
}

} // namespace
