// The command line: arguments as Linux passes them (UTF-8, '/' in paths) turned into switches
// and Windows-1252 file names, every one handed to an overridden ParseParam; and what
// ProcessShellCommand does with each shell command.
#include "platform/base/MessageSink.h"
#include "platform/ui/CommandLineInfo.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/WinApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One recorded ParseParam call: the parameter as it arrived, whether it was a switch and whether
// it was the last argument. Equality compares all three, so a whole sequence of calls can be
// checked with a single EXPECT_EQ against a case's expected list.
struct Call {
    std::string param;
    bool flag;
    bool last;
    bool operator==(const Call& o) const { return param == o.param && flag == o.flag && last == o.last; }
};

// As a program's own info class does: sees every argument, then lets the platform parse it.
class RecordingInfo : public CCommandLineInfo {
public:
    // Records the call before forwarding it, so the list holds every argument, including ones the
    // base class ignores. Forwarding is what fills m_nShellCommand and the file, printer, driver
    // and port fields the test checks. The BOOLs are compared with FALSE because any nonzero value
    // counts as true.
    void ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast) override
    {
        calls.push_back({pszParam, bFlag != FALSE, bLast != FALSE});
        CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
    }
    std::vector<Call> calls;
};

class CommandLineTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array,
        // not a pointer to a literal. If it fails, the ASSERT ends SetUp before m_dir is used.
        char tmpl[] = "/tmp/pellix-cmdl-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        // The literal is split after the escapes because a hex escape takes every hex digit that
        // follows, and "b" is one. Without the split, "\x9Cbung" would become a single
        // out-of-range escape.
        std::ofstream(m_dir + "/\xC3\x9C" "bung.pdt") << "";
    }
    // Removes the temporary folder with everything created in it. m_dir is single-quoted for the
    // shell; mkdtemp names contain no quotes.
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }
    std::string m_dir;
};

TEST_F(CommandLineTest, ArgumentsBecomeSwitchesAndFiles)
{
    const std::string existing = m_dir + "/\xC3\x9C" "bung.pdt";         // Übung.pdt, UTF-8 on disk
    const std::string fresh = m_dir + "/neu \xC3\xA4.hal";                 // not there yet
    const std::string dirCp = m_dir;                                       // ASCII: same in both
    // Each row gives the arguments after the program name, then the expected shell command, file,
    // printer, driver and port, and the exact ParseParam calls. Paths arrive as UTF-8 and file
    // names are expected in Windows-1252. The pair C3 9C becomes the byte DC, C3 A4 becomes E4, E2
    // 82 AC becomes 80 and C3 9F becomes DF. A character with no Windows-1252 form becomes '?'.
    // Only the first plain argument becomes the file. A leading "--" is not passed on, but a
    // trailing one reaches ParseParam as an empty switch.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int command;
        std::string file, printer, driver, port;
        std::vector<Call> calls;
    } cases[] = {
        {"nothing", {}, CCommandLineInfo::FileNew, "", "", "", "", {}},
        {"a file", {"profil.pdt"}, CCommandLineInfo::FileOpen, "profil.pdt", "", "", "", {{"profil.pdt", false, true}}},
        {"print", {"-p", "a.pdt"}, CCommandLineInfo::FilePrint, "a.pdt", "", "", "",
         {{"p", true, false}, {"a.pdt", false, true}}},
        {"print to", {"/pt", "a.pdt", "Drucker", "Treiber", "Port"}, CCommandLineInfo::FilePrintTo, "a.pdt", "Drucker",
         "Treiber", "Port",
         {{"pt", true, false}, {"a.pdt", false, false}, {"Drucker", false, false}, {"Treiber", false, false},
          {"Port", false, true}}},
        {"unknown switches reach ParseParam, known ones ignore case", {"/CDROM", "/Title:Lesen", "-Logfile:/tmp/x.log", "/PT"},
         CCommandLineInfo::FilePrintTo, "", "", "", "",
         {{"CDROM", true, false}, {"Title:Lesen", true, false}, {"Logfile:/tmp/x.log", true, false}, {"PT", true, true}}},
        {"a '/' switch holding a path", {"/Logfile:/tmp/pellix.log"}, CCommandLineInfo::FileNew, "", "", "", "",
         {{"Logfile:/tmp/pellix.log", true, true}}},
        {"an existing absolute path", {existing}, CCommandLineInfo::FileOpen, dirCp + "/\xDC" "bung.pdt", "", "", "",
         {{dirCp + "/\xDC" "bung.pdt", false, true}}},
        {"a new file in an existing folder", {fresh}, CCommandLineInfo::FileOpen, dirCp + "/neu \xE4.hal", "", "", "",
         {{dirCp + "/neu \xE4.hal", false, true}}},
        {"a file in a folder that is missing", {dirCp + "/fehlt/Lea.pdt"}, CCommandLineInfo::FileOpen,
         dirCp + "/fehlt/Lea.pdt", "", "", "", {{dirCp + "/fehlt/Lea.pdt", false, true}}},
        {"umlauts and what Windows-1252 cannot hold", {"Stra\xC3\x9F" "e\xE2\x82\xAC \xE6\x97\xA5.hal"},
         CCommandLineInfo::FileOpen, "Stra\xDF" "e\x80 ?.hal", "", "", "", {{"Stra\xDF" "e\x80 ?.hal", false, true}}},
        {"second plain argument", {"a.pdt", "b.pdt"}, CCommandLineInfo::FileOpen, "a.pdt", "", "", "",
         {{"a.pdt", false, false}, {"b.pdt", false, true}}},
        {"after \"--\" a file named like a switch", {"--", "-lea.pdt"}, CCommandLineInfo::FileOpen, "-lea.pdt", "", "",
         "", {{"-lea.pdt", false, true}}},
        {"a file before a last \"--\"", {"lea.pdt", "--"}, CCommandLineInfo::FileOpen, "lea.pdt", "", "", "",
         {{"lea.pdt", false, false}, {"", true, true}}},
    };
    // cases outlives the loop, so the c_str pointers pushed into argv stay valid through each
    // ParseArguments call.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // argv[0] is the program name, as the system passes it; argc counts it, so parsing starts
        // at the second entry.
        std::vector<const char*> argv{"pellix"};
        for (const auto& a : c.args)
            argv.push_back(a.c_str());
        RecordingInfo info;
        pellix::ui::ParseArguments(static_cast<int>(argv.size()), argv.data(), info);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_STREQ(info.m_strFileName, c.file.c_str());
        EXPECT_STREQ(info.m_strPrinterName, c.printer.c_str());
        EXPECT_STREQ(info.m_strDriverName, c.driver.c_str());
        EXPECT_STREQ(info.m_strPortName, c.port.c_str());
        EXPECT_EQ(info.calls, c.calls);
    }
}

// --- ProcessShellCommand

std::vector<std::string> g_log;

class ShellDoc : public CDocument {
    DECLARE_DYNCREATE(ShellDoc)
};
IMPLEMENT_DYNCREATE(ShellDoc, CDocument)

class ShellView : public CView {
    DECLARE_DYNCREATE(ShellView)
public:
    void OnDraw(CDC*) override {}
    // Logs the printer name the running shell command carries, or "-" when m_pCmdInfo is null,
    // plus whether the frame is visible. With -p the printer name is empty, so the entry reads
    // "print-direct  hidden" with two spaces.
    afx_msg void OnPrintDirect()
    {
        CWinApp* app = AfxGetApp();
        g_log.push_back(std::string("print-direct ") + (app->m_pCmdInfo ? app->m_pCmdInfo->m_strPrinterName.GetString() : "-")
                        + (GetParentFrame()->IsWindowVisible() ? " shown" : " hidden"));
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(ShellView, CView)
BEGIN_MESSAGE_MAP(ShellView, CView)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, OnPrintDirect)
END_MESSAGE_MAP()

class ShellFrame : public CFrameWnd {
    DECLARE_DYNCREATE(ShellFrame)
};
IMPLEMENT_DYNCREATE(ShellFrame, CFrameWnd)

class ShellApp : public CWinApp {
public:
    ShellApp() : CWinApp("Shell") {}
    // Mapping ID_FILE_NEW to this handler lets the "new" case prove that FileNew goes through the
    // command map. Calling CWinApp::OnFileNew afterwards still creates the document.
    afx_msg void OnNew()
    {
        g_log.push_back("app-new");
        CWinApp::OnFileNew();
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ShellApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, OnNew)
END_MESSAGE_MAP()

TEST_F(CommandLineTest, ShellCommandsOpenPrintOrDoNothing)
{
    std::ofstream(m_dir + "/gut.pdt") << "";
    const std::string good = m_dir + "/gut.pdt";
    // result is what ProcessShellCommand returns: TRUE when a document stays open, FALSE after
    // printing and when a file is missing. document says whether a document and main window
    // remain. log lists the handler entries expected, in order.
    const struct {
        const char* name;
        std::vector<std::string> args;
        BOOL result;
        bool document;
        std::vector<std::string> log;
    } cases[] = {
        {"new through the command map", {}, TRUE, true, {"app-new"}},
        {"open", {good}, TRUE, true, {}},
        {"open a missing file", {m_dir + "/fehlt.pdt"}, FALSE, false, {}},
        {"print: hidden, direct, then end", {"-p", good}, FALSE, true, {"print-direct  hidden"}},
        {"print to a named printer", {"/pt", good, "Laser"}, FALSE, true, {"print-direct Laser hidden"}},
        {"print a missing file", {"-p", m_dir + "/fehlt.pdt"}, FALSE, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        pellix::ScriptedSink boxes;
        // scoped is declared before app, so it is destroyed after it; locals go in reverse order
        // of declaration.
        pellix::ScopedMessageSink scoped(&boxes);
        ShellApp app;
        // A single-document template with resource id 0 and the three runtime classes above, which
        // exist so the template can create them dynamically.
        auto* tmpl = new CSingleDocTemplate(0, RUNTIME_CLASS(ShellDoc), RUNTIME_CLASS(ShellFrame), RUNTIME_CLASS(ShellView));
        app.AddDocTemplate(tmpl);
        // m_argv is a char** as in main, hence the const_casts; nothing in this test writes
        // through them.
        std::vector<char*> argv{const_cast<char*>("pellix")};
        for (const auto& a : c.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        app.m_argc = static_cast<int>(argv.size());
        app.m_argv = argv.data();
        CCommandLineInfo info;
        // ParseCommandLine reads m_argc and m_argv, so both must be set before this call.
        app.ParseCommandLine(info);
        EXPECT_EQ(app.ProcessShellCommand(info), c.result);
        EXPECT_EQ(g_log, c.log);
        // During printing OnPrintDirect saw m_pCmdInfo set, as "Laser" in the log shows. After
        // ProcessShellCommand returns it is null again.
        EXPECT_EQ(app.m_pCmdInfo, nullptr);
        POSITION pos = tmpl->GetFirstDocPosition();
        EXPECT_EQ(tmpl->GetNextDoc(pos) != nullptr, c.document);
        EXPECT_EQ(app.m_pMainWnd != nullptr, c.document);
        // The main window is destroyed before the next case makes a new app, and processEvents
        // then handles whatever the teardown posted.
        if (app.m_pMainWnd)
            app.m_pMainWnd->DestroyWindow();
        QCoreApplication::processEvents();
    }
    // With FileNothing, ProcessShellCommand returns TRUE and creates no main window, even for an
    // app with no document template.
    CCommandLineInfo nothing;
    nothing.m_nShellCommand = CCommandLineInfo::FileNothing;
    ShellApp app;
    EXPECT_TRUE(app.ProcessShellCommand(nothing));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

} // namespace
