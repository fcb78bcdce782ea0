// The dialog bases: tooltips from the string table by control id, moving selected entries.
#include "QtAppFixture.h"

#include "core/classes/controls/AbstractExtendedClass.h"
#include "core/classes/controls/DialogEx.h"
#include "platform/base/Resources.h"

namespace {

// One id serves both to register the dialog template and to create the dialog. The control ids are
// used both as template item ids and, for kNamed, as the string-table key of its tooltip.
constexpr UINT kTipDialog = 7601;
constexpr int kNamed = 7610, kUnnamed = 7611, kMulti = 7612, kTarget = 7613, kSingle = 7614;

class TipDialog : public CDialogEx {
public:
    // Exposes the protected CopyMove so the tests can call it.
    TipDialog() : CDialogEx(kTipDialog) {}
    using CDialogEx::CopyMove;
};

class DialogExTest : public QtAppTest {
protected:
    void SetUp() override
    {
        QtAppTest::SetUp();
        pellix::ui::DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION;
        t.cx = 200;
        t.cy = 120;
        // Two buttons and three list boxes: only kMulti allows multiple selection, and kTarget
        // receives moved entries.
        t.items = {{"BUTTON", "Los", kNamed, 5, 5, 50, 14, WS_VISIBLE},
                   {"BUTTON", "Halt", kUnnamed, 60, 5, 50, 14, WS_VISIBLE},
                   {"LISTBOX", {}, kMulti, 5, 25, 60, 60, WS_VISIBLE | LBS_MULTIPLESEL},
                   {"LISTBOX", {}, kTarget, 70, 25, 60, 60, WS_VISIBLE},
                   {"LISTBOX", {}, kSingle, 135, 25, 60, 60, WS_VISIBLE}};
        pellix::ui::RegisterDialogTemplate(m_module, kTipDialog, std::move(t));
        // Only kNamed gets a string, so kUnnamed must end up with an empty tooltip.
        pellix::AddStrings(m_module, {{static_cast<UINT>(kNamed), "Startet das Lesen"}});
    }
    pellix::ResourceModuleRegistration m_module{"core-dialogex-tests"};
};

TEST_F(DialogExTest, TooltipsComeFromTheControlsOwnString)
{
    TipDialog dlg;
    ASSERT_TRUE(dlg.Create(kTipDialog));
    dlg.EnableToolTips(TRUE);
    EXPECT_EQ(pellix::ui::ToolTipTextFor(dlg.GetDlgItem(kNamed)), "Startet das Lesen");
    EXPECT_TRUE(pellix::ui::ToolTipTextFor(dlg.GetDlgItem(kUnnamed)).IsEmpty());
    // A request not identified by window handle is refused with a zero result.
    TOOLTIPTEXTA ttt{};
    ttt.hdr.idFrom = kNamed;
    ttt.hdr.code = TTN_NEEDTEXTA;
    // Preset to a nonzero value so the test can see the refusal overwrite it with 0.
    LRESULT result = 5;
    CString text;
    EXPECT_FALSE(pellix::controls::AnswerToolTip(0, &ttt.hdr, &result, text));
    EXPECT_EQ(result, 0);
    dlg.DestroyWindow();
}

TEST_F(DialogExTest, CopyMoveTakesTheSelectedEntriesInOrder)
{
    TipDialog dlg;
    ASSERT_TRUE(dlg.Create(kTipDialog));
    auto* multi = static_cast<CListBox*>(dlg.GetDlgItem(kMulti));
    auto* target = static_cast<CListBox*>(dlg.GetDlgItem(kTarget));
    auto* single = static_cast<CListBox*>(dlg.GetDlgItem(kSingle));
    ASSERT_TRUE(multi && target && single);
    const char* words[] = {"Haus", "Maus", "Baum", "Raum"};
    for (int i = 0; i < 4; ++i) {
        multi->AddString(words[i]);
        multi->SetItemData(i, 100 + i);
        single->AddString(words[i]);
    }
    target->AddString("Alt");
    multi->SetSel(1);
    multi->SetSel(3);
    // The selected entries 1 and 3 (Maus, Raum) land at the start of the target, in source order
    // and ahead of the existing "Alt". They keep their item data 101 and 103 and leave the source,
    // which drops to 2 entries.
    dlg.CopyMove(*multi, *target);
    ASSERT_EQ(target->GetCount(), 3);
    CString s;
    target->GetText(0, s);
    EXPECT_EQ(s, "Maus");
    EXPECT_EQ(target->GetItemData(0), 101u);
    target->GetText(1, s);
    EXPECT_EQ(s, "Raum");
    EXPECT_EQ(target->GetItemData(1), 103u);
    EXPECT_EQ(multi->GetCount(), 2);
    // A single-selection box yields no selected entries: nothing moves.
    single->SetCurSel(2);
    dlg.CopyMove(*single, *target);
    EXPECT_EQ(single->GetCount(), 4);
    EXPECT_EQ(target->GetCount(), 3);
    dlg.DestroyWindow();
}

} // namespace

namespace {

// The layout mix-in on real windows: margins read once, a reference window that grows, a tab
// control's page area.
TEST_F(DialogExTest, LayoutFollowsReferenceWindowsAndTabPages)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Eltern", WS_POPUP, CRect(0, 0, 500, 400), nullptr, 0));
    CStatic frame, box;
    ASSERT_TRUE(frame.Create("", WS_CHILD, CRect(20, 10, 300, 200), &parent, 1));
    ASSERT_TRUE(box.Create("", WS_CHILD, CRect(30, 40, 250, 190), &parent, 2));
    CAbstractExtendedClass layout(&box);
    // Margins come from box (30,40,250,190) within frame (20,10,300,200): left 30 - 20 = 10 and
    // bottom 200 - 190 = 10.
    layout.GetRand(&frame);
    EXPECT_EQ(layout.m_nMarginLeft, 10);
    EXPECT_EQ(layout.m_nMarginBottom, 10);
    frame.MoveWindow(20, 10, 380, 290);
    // The frame now spans (20,10,400,300). Keeping the right margin of 50 and the bottom margin of
    // 10 puts the box at (30,40,350,290).
    layout.AdaptSizeToWnd(&frame);
    CRect r;
    box.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(30, 40, 350, 290));
    // The startup size stays the box's rectangle from before any adaptation.
    EXPECT_EQ(layout.GetStartupSize(), CRect(30, 40, 250, 190));
    layout.GetRand(&parent); // captured already: the margins stay
    EXPECT_EQ(layout.m_nMarginLeft, 10);

    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD, CRect(0, 0, 400, 300), &parent, 3));
    layout.AdaptSizeToTabCtrl(&tabs, -1); // no tabs: nothing happens
    box.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    EXPECT_EQ(r.right, 350);
    tabs.InsertItem(0, "Eins");
    CRect tab;
    tabs.GetItemRect(0, &tab);
    // With all margins set to 3, the box fills the 400x300 tab control inset by 3 on each side,
    // its top pushed below the tab row.
    layout.m_nMarginTop = layout.m_nMarginLeft = layout.m_nMarginBottom = layout.m_nMarginRight = 3;
    layout.AdaptSizeToTabCtrl(&tabs, -1);
    box.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(3, tab.Height() + 3, 397, 297));
    parent.DestroyWindow();
}

} // namespace
