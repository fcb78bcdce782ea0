// Wizards: back, back on the first page, finish, a nested list, and the picture strip.
#include "QtAppFixture.h"
#include "TestDir.h"

#include "core/classes/controls/WizzardDialog.h"
#include "platform/base/Resources.h"

#include <QImage>

#include <deque>
#include <filesystem>
#include <string>

namespace {

constexpr UINT kWizardPage = 7501;

struct Step {
    std::string page;
    int result;
    int back = 0;
    int finish = 0;
};
std::deque<Step> g_script;
std::vector<std::string> g_ran;

// A page that ends at once as the script says.
class ScriptPage : public CWizzardDialog {
public:
    explicit ScriptPage(std::string name) : CWizzardDialog(kWizardPage), m_name(std::move(name)) {}
    BOOL OnInitDialog() override
    {
        CWizzardDialog::OnInitDialog();
        g_ran.push_back(m_name);
        Step s = g_script.empty() ? Step{m_name, IDCANCEL} : g_script.front();
        if (!g_script.empty())
            g_script.pop_front();
        EXPECT_EQ(s.page, m_name);
        m_bBack = s.back;
        m_bFinish = s.finish;
        EndDialog(s.result);
        return TRUE;
    }

private:
    std::string m_name;
};

class WizardTest : public QtAppTest {
protected:
    void SetUp() override
    {
        QtAppTest::SetUp();
        g_script.clear();
        g_ran.clear();
        pellix::ui::DialogTemplate t;
        t.cx = 100;
        t.cy = 50;
        pellix::ui::RegisterDialogTemplate(m_module, kWizardPage, std::move(t));
    }
    pellix::ResourceModuleRegistration m_module{"core-wizard-tests"};
};

TEST_F(WizardTest, BackFinishAndCancel)
{
    CWizzardDlgList list;
    for (const char* name : {"A", "B", "C"})
        list.AddTail(new ScriptPage(name));
    // Back from B runs A again; back on the first page runs it again; finish on B ends with 1.
    g_script = {{"A", IDOK}, {"B", IDOK, 1}, {"A", IDOK, 1}, {"A", IDOK}, {"B", IDOK, 0, 1}};
    EXPECT_EQ(list.Start(), 1);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"A", "B", "A", "A", "B"}));
    g_ran.clear();
    g_script = {{"A", IDOK}, {"B", IDCANCEL}};
    EXPECT_EQ(list.Start(), 2);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"A", "B"}));
    g_ran.clear();
    g_script = {{"A", IDOK}, {"B", IDOK}, {"C", IDOK}};
    EXPECT_EQ(list.Start(), 1);
    EXPECT_EQ(g_ran.size(), 3u);
}

TEST_F(WizardTest, NestedListRunsItsOwnPages)
{
    CWizzardDlgList list;
    list.AddTail(new ScriptPage("A"));
    auto* inner = new CWizzardDlgList;
    inner->AddTail(new ScriptPage("X"));
    inner->AddTail(new ScriptPage("Y"));
    list.AddTail(inner);
    list.AddTail(new ScriptPage("C"));
    EXPECT_EQ(inner->GetParentList(), &list);
    // The nested list's 1 goes on with the next element.
    g_script = {{"A", IDOK}, {"X", IDOK}, {"Y", IDOK, 0, 1}, {"C", IDOK}};
    EXPECT_EQ(list.Start(), 1);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"A", "X", "Y", "C"}));
    // Its 2 ends the whole run with 2.
    g_ran.clear();
    g_script = {{"A", IDOK}, {"X", IDCANCEL}};
    EXPECT_EQ(list.Start(), 2);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"A", "X"}));
}

TEST_F(WizardTest, StripWithoutArrowsAndNegativeEmptyCells)
{
    CWizzardDlgList list;
    for (const char* name : {"A", "B", "C"})
        list.AddTail(new ScriptPage(name));
    EXPECT_FALSE(list.SetPfeilBild("/nicht/da/pfeil.bmp"));
    EXPECT_FALSE(list.HasArrows());
    list.SetEmpyPictures(-3, -1); // taken as 0: the cell divisor stays 5
    QImage img(500, 60, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&img);
    CRect strip(0, 0, 500, 60);
    list.DrawPictures(&dc, strip);
    // Before a run every page counts as done: black cells, white arrow cells (no arrow picture),
    // the last page framed.
    EXPECT_EQ(dc.GetPixel(50, 30), 0u);
    EXPECT_EQ(dc.GetPixel(150, 30), 0xFFFFFFu);
    EXPECT_EQ(dc.GetPixel(450, 30), 0u);
    EXPECT_EQ(dc.GetPixel(399, 30), RGB(200, 0, 0));

    // With an arrow picture: the arrow cells show it.
    const auto dir = UniqueTestDir("wizard");
    std::filesystem::create_directories(dir);
    const std::string arrow = (dir / "pfeil.bmp").string();
    QImage blue(10, 10, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(blue.save(QString::fromStdString(arrow), "BMP"));
    EXPECT_TRUE(list.SetPfeilBild(arrow.c_str()));
    list.DrawPictures(&dc, strip);
    EXPECT_EQ(dc.GetPixel(150, 30), RGB(0, 0, 255)); // before the current page: in colour
    std::filesystem::remove_all(dir);
}

} // namespace
