// Print commands: 57607/57609 go from the frame to the active view only (a view without them
// leaves them unhandled); 57606 reaches the application's print setup, whose choice the later
// prints start from, so a print from the command line lands on the printer chosen there.
#include "platform/ui/CommandLineInfo.h"
#include "platform/ui/DC.h"
#include "platform/ui/Print.h"
#include "platform/ui/PrintPreview.h"
#include "platform/ui/PrintSetup.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/WinApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPageLayout>
#include <QPrinter>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Records which PrintingView handler ran. SetUp and every case clear it, so each expectation sees
// only the entries of one command.
std::vector<std::string> g_log;

// Print and preview handlers only log, though preview then goes on into CView's preview. Direct
// print is mapped straight to CView::OnFilePrint, so it runs the real print path that the setup
// test follows into a PDF.
class PrintingView : public CView {
    DECLARE_DYNCREATE(PrintingView)
public:
    void OnDraw(CDC* pDC) override { pDC->Rectangle(10, 10, 200, 200); }
    afx_msg void OnPrintCommand()
    {
        g_log.push_back("print");
    }
    afx_msg void OnPreview()
    {
        g_log.push_back("preview");
        // Goes on into CView's preview, which meets the counting preview runner the first test
        // installs, so that test expects exactly one preview call.
        CView::OnFilePrintPreview();
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(PrintingView, CView)
BEGIN_MESSAGE_MAP(PrintingView, CView)
    ON_COMMAND(ID_FILE_PRINT, OnPrintCommand)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnPreview)
END_MESSAGE_MAP()

class PlainView : public CView {
    // Declares no message map of its own, and the routing test expects print and preview to stay
    // unhandled while this view is active.
    DECLARE_DYNCREATE(PlainView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(PlainView, CView)

class TwoPaneFrame : public CFrameWnd {
public:
    // Splits the client area into one row of two panes: PrintingView on the left, PlainView on the
    // right. Both get ctx, so they join the fixture's document. The && chain returns FALSE at the
    // first failure, which makes frame->Create fail.
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override
    {
        return split.CreateStatic(this, 1, 2) && split.CreateView(0, 0, RUNTIME_CLASS(PrintingView), CSize(200, 100), ctx)
               && split.CreateView(0, 1, RUNTIME_CLASS(PlainView), CSize(200, 100), ctx);
    }
    CSplitterWnd split;
};

// Its only added mapping sends print setup to CWinApp::OnFilePrintSetup, so a print setup command
// sent to the frame is expected to end up here.
class SetupApp : public CWinApp {
public:
    SetupApp() : CWinApp("Drucken") {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SetupApp, CWinApp)
    ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()

class PrintRoutingTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        // The document is a fixture member that is destroyed with the fixture, so closing its
        // views must not delete it as well.
        doc.m_bAutoDelete = FALSE;
        frame = new TwoPaneFrame;
        CCreateContext ctx;
        ctx.m_pCurrentDoc = &doc;
        ASSERT_TRUE(frame->Create(nullptr, "Drucken", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 300), nullptr, nullptr, 0, &ctx));
        // The panes are looked up by the same row and column they were created at, so printing is
        // the left view and plain the right one.
        printing = static_cast<CView*>(frame->split.GetPane(0, 0));
        plain = static_cast<CView*>(frame->split.GetPane(0, 1));
        // mkdtemp fills in the XXXXXX in place, so tmpl holds the created folder's name once it
        // succeeds.
        char tmpl[] = "/tmp/pellix-prn-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Print dialogs go to this scripted sink, which counts requests and answers from
        // printAnswers. With nothing queued, the dialog counts as cancelled.
        pellix::ui::SetDialogSink(&dialogs);
    }
    void TearDown() override
    {
        pellix::ui::SetDialogSink(nullptr);
        // Drops the kept printer choice, so the next test starts from a fresh setup instead of the
        // PDF chosen here.
        pellix::ui::ForgetPrinterSetup();
        frame->DestroyWindow();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    SetupApp app;
    CDocument doc;
    TwoPaneFrame* frame = nullptr;
    CView* printing = nullptr;
    CView* plain = nullptr;
    pellix::ui::ScriptedDialogSink dialogs;
    std::string dir;
};

TEST_F(PrintRoutingTest, PrintAndPreviewGoToTheActiveViewOnly)
{
    // The window count is taken before any preview, so the end of the test can show that the
    // preview left no window behind.
    const int windowsBefore = static_cast<int>(QApplication::topLevelWidgets().size());
    // The preview closes at once instead of showing a modal dialog.
    int previews = 0;
    pellix::ui::SetPreviewRunner([&](QWidget*, QPrinter*, const std::function<void(QPrinter*)>&) { ++previews; });
    const struct {
        const char* active;
        UINT id;
        bool handled;
        std::vector<std::string> log;
    } cases[] = {
        {"printing", ID_FILE_PRINT, true, {"print"}},
        {"printing", ID_FILE_PRINT_PREVIEW, true, {"preview"}},
        {"plain", ID_FILE_PRINT, false, {}},
        {"plain", ID_FILE_PRINT_PREVIEW, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.active) + " " + std::to_string(c.id));
        g_log.clear();
        // The frame's OnCmdMsg hands the command to the active view first, so switching the active
        // view is all that changes between cases.
        frame->SetActiveView(std::string(c.active) == "printing" ? printing : plain);
        // OnCmdMsg is nonzero once some handler along the route took the command; a PlainView case
        // must come back FALSE and log nothing.
        EXPECT_EQ(frame->OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr) != FALSE, c.handled);
        EXPECT_EQ(g_log, c.log);
    }
    // The menu's way in: WM_COMMAND to the frame.
    g_log.clear();
    frame->SetActiveView(printing);
    // Sending WM_COMMAND takes the same route as calling OnCmdMsg directly, and it must land on
    // the printing view too.
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_EQ(g_log, std::vector<std::string>{"print"});
    // The preview closed again: nothing new stays.
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), windowsBefore);
    EXPECT_EQ(dialogs.printRequests, 0);
    // Resets the runner to an empty function, so later tests get the ordinary preview again.
    pellix::ui::SetPreviewRunner({});
}

TEST_F(PrintRoutingTest, PrintSetupChoiceStaysForLaterPrints)
{
    const std::string pdf = dir + "/setup.pdf";
    // Cancelled: nothing kept.
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
    EXPECT_EQ(dialogs.printRequests, 1);
    // A new CPrintDialog starts from the kept setup choice, so its printer shows what the setup
    // dialog left behind.
    EXPECT_TRUE(CPrintDialog(FALSE).Printer()->outputFileName().isEmpty());

    dialogs.printAnswers.push_back(CString(pdf.c_str()));
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
    EXPECT_EQ(dialogs.printRequests, 2);
    CPrintDialog later(FALSE);
    EXPECT_EQ(later.Printer()->outputFileName().toStdString(), pdf);
    EXPECT_EQ(later.Printer()->outputFormat(), QPrinter::PdfFormat);

    // A print from the command line asks nothing and prints where the setup said.
    CCommandLineInfo info;
    info.m_nShellCommand = CCommandLineInfo::FilePrint;
    // With a FilePrint shell command set, the direct print skips the dialog and the request count
    // stays at 2. The pointer is cleared again, since info is a local.
    app.m_pCmdInfo = &info;
    frame->SetActiveView(printing);
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
    app.m_pCmdInfo = nullptr;
    EXPECT_EQ(dialogs.printRequests, 2);
    std::ifstream in(pdf, std::ios::binary);
    // Reads the whole file; the chosen printer wrote a real PDF only if it starts with "%PDF-".
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes.compare(0, 5, "%PDF-"), 0);
}

} // namespace
