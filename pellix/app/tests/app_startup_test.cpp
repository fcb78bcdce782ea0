// Start-up and exit of the program against scratch hives and folders: where the profile and the
// folders come from, what a second start hands over, and what a failed start leaves behind.
#include "pellix/app/tests/AppTestFixture.h"

#include "core/classes/app/CompanyKey.h"
#include "core/classes/controls/MessageBoxDontShow.h"
#include "core/classes/recording/Statistik.h"
#include "pellix/app/Messages.h"
#include "pellix/tree/LeftView.h"
#include "platform/base/Time.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/TypedWork.h"

#include <QApplication>
#include <QTimer>

#include <clocale>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A frame whose panes cannot be made: the start fails after the profile was chosen.
class CRefusingFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CRefusingFrame)
protected:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override { return FALSE; }
};
IMPLEMENT_DYNCREATE(CRefusingFrame, CFrameWnd)

// A second program object on a command line of its own. Built before the first starts, so the
// running program stays the application object.
struct SecondStart {
    explicit SecondStart(std::vector<std::string> arguments) : args(std::move(arguments))
    {
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        app.m_argc = static_cast<int>(args.size());
        app.m_argv = argv.data();
    }
    std::vector<std::string> args;
    std::vector<char*> argv;
    CPellixApp app;
};

} // namespace

using StartupTest = AppFixture;

TEST_F(StartupTest, StandAloneStartMakesTheDefaultProfileAndSavesItAtExit)
{
    ASSERT_TRUE(Start());
    CPellixApp& app = *m_app;
    const CString documents = Native(m_dir / "home/Documents/Morvath/Pellix");
    EXPECT_EQ(app.m_strProfilePath, Native(DefaultProfile()));
    EXPECT_EQ(app.GetProfileName(), app.m_strProfilePath);
    EXPECT_EQ(app.GetPathDocuments(), documents);
    EXPECT_EQ(app.GetPathTexte(LANGUAGE_GERMAN), documents + "/Texte/de_DE");
    EXPECT_EQ(app.GetPathVorlagen(LANGUAGE_GERMAN), documents + "/Vorlagen/Lesetexte.book/de_DE");
    // The Swiss learner reads the German folders.
    EXPECT_EQ(app.GetPathTexte(LANGUAGE_SWISS_GERMAN), documents + "/Texte/de_DE");
    EXPECT_EQ(app.GetPathWortlisten(LANGUAGE_GERMAN), documents + "/Vorlagen");
    EXPECT_EQ(app.GetAppGroupName(), "Lesen");
    // Measurements and the editor's boxes carry the program's own title, not core's placeholder.
    EXPECT_EQ(app.GetAppName(), "Pellix");
    CStatistik measurement;
    measurement.SetAppData();
    EXPECT_EQ(measurement.GetAppName(), "Pellix");
    EXPECT_EQ(app.m_strVersionText.Left(8), "Version ");
    ASSERT_NE(app.m_pMainWnd, nullptr);
    ASSERT_NE(app.GetLeftView(), nullptr);
    EXPECT_EQ(app.GetLeftView()->GetDocument(), Profile());
    CString name;
    ASSERT_TRUE(app.m_mapSegmentationNames.Lookup(81, name));
    EXPECT_EQ(name, "Silbenweise (Silbenkern)");
    DWORD id = 0;
    ASSERT_TRUE(app.m_mapSegmentationIds.Lookup(pellix::FromUtf8("Wörter ohne Limit"), id));
    EXPECT_EQ(id, 100u);
    for (const auto& box : m_messages.shown())
        ADD_FAILURE() << "unexpected message: " << box.text.GetString();

    EXPECT_FALSE(std::filesystem::exists(DefaultProfile()));
    Close();
    EXPECT_TRUE(std::filesystem::exists(DefaultProfile()));
}

TEST_F(StartupTest, DocumentPathRootsTheFolders)
{
    const std::filesystem::path school = m_dir / "schule";
    MachineKey().SetStringValue("DocumentPath", (school.string() + "/").c_str());
    ASSERT_TRUE(Start());
    const CString root = Native(school);
    EXPECT_EQ(m_app->GetPathDocuments(), root);
    EXPECT_EQ(m_app->GetPathTexte(LANGUAGE_GERMAN), root + "/Texte/de_DE");
    EXPECT_EQ(m_app->GetPathVorlagen(LANGUAGE_SPANISH), root + "/Vorlagen/Lesetexte.book/es_ANY");
    EXPECT_EQ(m_app->GetPathWortlisten(LANGUAGE_GERMAN), root + "/Vorlagen");
}

TEST_F(StartupTest, AProfileNamedOnTheCommandLineIsTheOneSaved)
{
    const std::filesystem::path lea = m_dir / "profile/lea.pdt";
    std::filesystem::create_directories(lea.parent_path());
    ASSERT_TRUE(Start({lea.string()}));
    EXPECT_EQ(m_app->m_strProfilePath, Native(lea));
    EXPECT_EQ(m_app->m_strUserName, "lea");
    ASSERT_NE(Profile(), nullptr);
    Profile()->m_nPasses = 7;
    Profile()->SetModifiedFlag(TRUE);
    Close();
    EXPECT_TRUE(std::filesystem::exists(lea));
    EXPECT_FALSE(std::filesystem::exists(DefaultProfile())) << "no save may land on the default profile";

    // Named again, the file is opened.
    m_app.reset();
    m_exited = false;
    ASSERT_TRUE(Start({lea.string()}));
    ASSERT_NE(Profile(), nullptr);
    EXPECT_EQ(Profile()->m_nPasses, 7);
    EXPECT_EQ(Profile()->GetPathName(), Native(lea));
}

TEST_F(StartupTest, AProfileNamedInAMissingFolderIsReportedAndNothingStarts)
{
    const std::filesystem::path lea = m_dir / "fehlt/lea.pdt";
    EXPECT_FALSE(Start({lea.string()}));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_NE(m_messages.shown()[0].text.Find(Native(lea)), -1) << m_messages.shown()[0].text.GetString();
    EXPECT_NE(m_messages.shown()[0].text.Find("kann dort nicht angelegt werden"), -1);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    EXPECT_NE(m_app->m_nInitExitCode, 0) << "a start that fails ends with a failure";
    Close();
    EXPECT_FALSE(std::filesystem::exists(lea.parent_path()));
    EXPECT_FALSE(std::filesystem::exists(DefaultProfile())) << "no save may land on the default profile";
}

// Printing from the command line ends the program once it has printed. A print that put nothing
// on paper says why on the error stream and ends with a failure; a profile that is not there is
// not made for it.
TEST_F(StartupTest, APrintFromTheCommandLineThatPrintsNothingSaysWhy)
{
    const std::filesystem::path lea = m_dir / "profile/lea.pdt";
    const std::filesystem::path nobody = m_dir / "profile/nobody.pdt";
    std::filesystem::create_directories(lea.parent_path());
    ASSERT_TRUE(Start({lea.string()}));
    Close();
    ASSERT_TRUE(std::filesystem::exists(lea));

    const struct {
        std::vector<std::string> args;
        std::string why;
    } cases[] = {
        {{"-p", nobody.string()}, "there is no profile \"" + nobody.string() + "\""},
        {{"-pt", lea.string(), "Nirgendwo"}, "the printer \"Nirgendwo\" is not set up"},
        // No printer here, or one with nothing for it: the welcome pane prints nothing.
        {{"-p", lea.string()}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        m_app.reset();
        m_exited = false;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Start(c.args));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(m_app->m_nInitExitCode, 1);
        EXPECT_NE(err.find("pellix: nothing was printed: " + c.why), std::string::npos) << err;
        Close();
        EXPECT_FALSE(std::filesystem::exists(nobody));
    }
}

TEST_F(StartupTest, ColourDepthWarningNamesTheColours)
{
    MakeApp();
    struct Case {
        DWORD bits;
        bool warned;
        const char* colours;
    } const cases[] = {{8, true, "256"}, {1, true, "2"}, {15, true, "32768"}, {16, false, ""}, {32, false, ""},
                       {0xFFFFFFFF, false, ""}};
    for (const Case& c : cases) {
        CString shown;
        bool seen = false;
        // Polled until the box is up: its modal loop runs the timer.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = dynamic_cast<CMessageBoxDontShow*>(CWnd::FromWidget(QApplication::activeModalWidget()));
            if (!box || seen)
                return;
            seen = true;
            box->GetDlgItemText(1229, shown);
            box->EndDialog(IDOK);
        });
        poll.start(0);
        EXPECT_EQ(m_app->CheckColourDepth(c.bits) != FALSE, c.warned) << c.bits;
        poll.stop();
        EXPECT_EQ(seen, c.warned) << c.bits;
        if (c.warned) {
            EXPECT_NE(shown.Find(CString("nur ") + c.colours + " Farben"), -1) << shown.GetString();
        }
    }
}

TEST_F(StartupTest, ASecondStartHandsItsHomeworkToTheFirst)
{
    SecondStart start({"pellix", (m_dir / "stick/Aufgabe.hal").string()});
    CPellixApp& second = start.app;
    std::filesystem::create_directories(m_dir / "stick");

    ASSERT_TRUE(Start());
    const HWND firstWindow = m_app->m_pMainWnd->GetSafeHwnd();
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(second.m_pMainWnd, nullptr);

    // The value is written before the message is read.
    CRegKey user;
    ASSERT_EQ(user.Open(HKEY_CURRENT_USER, "SOFTWARE\\Morvath Applications\\Pellix", KEY_READ), ERROR_SUCCESS);
    char value[261] = {};
    ULONG chars = sizeof value - 1;
    ASSERT_EQ(user.QueryStringValue("HaToOpen", value, &chars), ERROR_SUCCESS);
    EXPECT_EQ(CString(value), Native(m_dir / "stick/Aufgabe.hal"));
    user.Close();

    // The frame takes it: the tree gets the homework and the value is gone.
    MSG msg{};
    EXPECT_TRUE(::PeekMessage(&msg, firstWindow, WM_FRAMECOMMAND, WM_FRAMECOMMAND, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    pellix::ui::PumpMessages();
    EXPECT_EQ(m_app->GetLeftView()->m_strChosenHomework, Native(m_dir / "stick/Aufgabe.hal"));
    ASSERT_EQ(user.Open(HKEY_CURRENT_USER, "SOFTWARE\\Morvath Applications\\Pellix", KEY_READ), ERROR_SUCCESS);
    chars = sizeof value - 1;
    EXPECT_NE(user.QueryStringValue("HaToOpen", value, &chars), ERROR_SUCCESS);
    EXPECT_EQ(second.m_nInitExitCode, 0);
    EXPECT_TRUE(m_messages.shown().empty());
    second.ExitInstance();
}

// A homework that could not be handed over (the user's hive cannot be written) is a failed start,
// not a hand-over.
TEST_F(StartupTest, AHomeworkNotHandedOverEndsWithAFailure)
{
    SecondStart start({"pellix", (m_dir / "stick/Aufgabe.hal").string()});
    CPellixApp& second = start.app;

    ASSERT_TRUE(Start());
    const std::filesystem::path hive = m_dir / "registry/user.reg";
    const bool written = std::filesystem::exists(hive);
    if (written)
        std::filesystem::rename(hive, m_dir / "registry/user.reg.kept");
    std::filesystem::create_directories(hive);
    EXPECT_FALSE(second.InitInstance());
    std::filesystem::remove(hive);
    if (written)
        std::filesystem::rename(m_dir / "registry/user.reg.kept", hive);
    EXPECT_NE(second.m_nInitExitCode, 0);
    second.ExitInstance();
}

// Only homework goes over. A second start that names a profile says why it stays unopened and
// ends with a failure; one that names nothing only brings the first to the front.
TEST_F(StartupTest, ASecondStartSaysWhyItsProfileDoesNotOpen)
{
    const std::filesystem::path tom = m_dir / "profile/tom.pdt";
    std::filesystem::create_directories(tom.parent_path());
    struct Case {
        std::vector<std::string> args;
        bool told;
        int status;
    } cases[] = {{{"pellix"}, false, 0}, {{"pellix", tom.string()}, true, 1}};
    // The second objects are built first, so the running program stays the application object.
    std::vector<std::vector<char*>> argvs;
    std::vector<std::unique_ptr<CPellixApp>> seconds;
    for (Case& c : cases) {
        argvs.emplace_back();
        for (std::string& a : c.args)
            argvs.back().push_back(a.data());
        argvs.back().push_back(nullptr);
        seconds.push_back(std::make_unique<CPellixApp>());
        seconds.back()->m_argc = static_cast<int>(c.args.size());
        seconds.back()->m_argv = argvs.back().data();
    }

    ASSERT_TRUE(Start());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].args.size());
        const std::size_t before = m_messages.shown().size();
        EXPECT_FALSE(seconds[i]->InitInstance());
        EXPECT_EQ(seconds[i]->m_pMainWnd, nullptr);
        EXPECT_EQ(seconds[i]->m_nInitExitCode, cases[i].status);
        ASSERT_EQ(m_messages.shown().size(), before + (cases[i].told ? 1 : 0));
        if (cases[i].told) {
            const auto& box = m_messages.shown().back();
            EXPECT_NE(box.text.Find(Native(tom)), -1) << box.text.GetString();
            EXPECT_NE(box.text.Find(pellix::FromUtf8("läuft schon")), -1) << box.text.GetString();
            EXPECT_EQ(box.caption, "Hinweis");
        }
        seconds[i]->ExitInstance();
    }
    // The running program goes on with its own learner; nothing was made for the other.
    pellix::ui::PumpMessages();
    EXPECT_EQ(m_app->m_strProfilePath, Native(DefaultProfile()));
    EXPECT_FALSE(std::filesystem::exists(tom));
}

TEST_F(StartupTest, AWindowThatCannotBeMadeLeavesTheProfileAlone)
{
    std::filesystem::create_directories(DefaultProfile().parent_path());
    WriteBytes(DefaultProfile(), "not a profile, but the learner's file");
    CPellixApp& app = MakeApp();
    app.m_pDocTemplate = new CSingleDocTemplate(128, RUNTIME_CLASS(CPellixDoc), RUNTIME_CLASS(CRefusingFrame),
                                                RUNTIME_CLASS(CLeftView));
    app.AddDocTemplate(app.m_pDocTemplate);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_NE(app.m_nInitExitCode, 0) << "a start that fails ends with a failure";
    EXPECT_EQ(ReadBytes(DefaultProfile()), "not a profile, but the learner's file");
    ASSERT_FALSE(m_messages.shown().empty());
    EXPECT_NE(m_messages.shown().back().text.Find("Hauptfenster"), -1) << m_messages.shown().back().text.GetString();
    EXPECT_EQ(m_messages.shown().back().caption, "Warnung");
}

TEST_F(StartupTest, TheFileTypeRegistrationEndsWithTheProgram)
{
    // Stand-ins for the registration tools that finish only once the profile was saved at exit.
    const std::filesystem::path tools = m_dir / "tools";
    std::filesystem::create_directories(tools);
    for (const char* name : {"update-mime-database"}) {
        WriteBytes(tools / name, "#!/bin/sh\nn=0\nwhile [ ! -e '" + DefaultProfile().string() +
                                     "' ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n"
                                 "echo \"$1 $2 $3 $4\" > '" + (m_dir / name).string() + ".done'\n");
        std::filesystem::permissions(tools / name, std::filesystem::perms::owner_all);
    }
    const char* path = std::getenv("PATH");
    SetEnv("PATH", tools.string() + ":" + (path ? path : "/usr/bin:/bin"));
    // A system that does not know the program's types yet.
    SetEnv("XDG_DATA_DIRS", m_dir / "system");
    ASSERT_TRUE(Start());
    Close();
    const std::filesystem::path data = m_dir / "home/.local/share";
    EXPECT_EQ(ReadBytes(m_dir / "update-mime-database.done"), (data / "mime").string() + "   \n");
    // The build tree's entry under a name of its own, never the package's.
    EXPECT_TRUE(std::filesystem::exists(data / "applications/de.morvath.Pellix.BuildTree.desktop"));
    EXPECT_FALSE(std::filesystem::exists(data / "applications/de.morvath.Pellix.desktop"));
}

TEST_F(StartupTest, LanguagesAndTheCLocale)
{
    CPellixApp& app = MakeApp();
    for (int lang = 0; lang < 40; ++lang) {
        const bool offered = lang == 7 || lang == 9 || lang == 10 || lang == 16 || lang == 22 || lang == 23;
        EXPECT_EQ(app.GetLanguageInstalled(static_cast<LANGUAGES_TYPE>(lang)) != FALSE, offered) << lang;
    }
    const LANGUAGES_TYPE content = app.GetKontentDefaultLanguageID();
    EXPECT_NE(content, LANGUAGE_ALL);
    EXPECT_TRUE(app.GetLanguageInstalled(content));

    // Whatever "Codepage" names (or when there is none), numbers keep their "C" form and dates
    // follow the interface language (the send-back mail's subject carries one).
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const bool localesThere = std::setlocale(LC_TIME, "de_DE.UTF-8") && std::setlocale(LC_TIME, "en_US.UTF-8");
    const struct {
        const char* codepage; // null: no value
        LANGUAGES_TYPE language;
        const char* date;
    } cases[] = {
        {nullptr, LANGUAGE_GERMAN, "16.12.2026"},     {"C", LANGUAGE_GERMAN, "16.12.2026"},
        {"", LANGUAGE_GERMAN, "16.12.2026"},          {"<Interface>", LANGUAGE_GERMAN, "16.12.2026"},
        {"de_DE.UTF-8", LANGUAGE_GERMAN, "16.12.2026"}, {nullptr, LANGUAGE_ENGLISH, "12/16/2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codepage ? c.codepage : "no Codepage");
        std::setlocale(LC_ALL, "C");
        if (c.codepage)
            MachineKey().SetStringValue("Codepage", c.codepage);
        else
            MachineKey().DeleteValue("Codepage");
        app.SetLanguageInterface(c.language);
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        if (localesThere) {
            EXPECT_EQ(std::string(COleDateTime(2026, 12, 16, 0, 0, 0).Format(VAR_DATEVALUEONLY).GetString()), c.date);
        }
    }
    std::setlocale(LC_ALL, before.c_str());
}

// A profile that cannot be read is told in the interface's language, the kept copy named.
TEST_F(StartupTest, AnUnreadableProfileIsToldInTheInterfacesLanguage)
{
    const struct {
        DWORD language;
        const char* unread;
        const char* kept;
        const char* goesOn;
    } cases[] = {
        {7, "konnte nicht gelesen werden.", "Eine Kopie wurde unter", "Das Programm arbeitet mit einem neuen Profil weiter."},
        {9, "could not be read.", "A copy has been kept as", "The program goes on with a new profile."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        MakeApp();
        MachineKey().SetDWORDValue("SpracheInterface", c.language);
        ASSERT_TRUE(m_app->InitInstance());
        const std::filesystem::path broken = m_dir / "home/kaputt.pdt";
        std::filesystem::create_directories(broken.parent_path());
        std::ofstream(broken) << "kein Profil";
        m_messages.Clear();
        {
            CPellixDoc doc;
            doc.m_bAutoDelete = FALSE;
            EXPECT_TRUE(doc.OnOpenDocument(broken.string().c_str()));
            ASSERT_EQ(m_messages.shown().size(), 1u);
            const CString& text = m_messages.shown()[0].text;
            for (const char* part : {c.unread, c.kept, c.goesOn})
                EXPECT_NE(text.Find(pellix::FromUtf8(part)), -1) << part << "\n" << text.GetString();
            EXPECT_NE(text.Find(doc.GetKeptCopyPath()), -1) << text.GetString();
        }
        Close();
        m_app.reset();
        m_exited = false;
        std::filesystem::remove_all(m_dir / "home");
    }
}

// What an earlier end kept aside (the session when the profile could not be saved, typed work in
// a file of the user's own data) is named at the next start in the interface's language.
TEST_F(StartupTest, TheNextStartNamesWhatTheLastEndKeptInTheInterfacesLanguage)
{
    const struct {
        DWORD language;
        const char* session;
        const char* typed;
    } cases[] = {
        {7, "Beim letzten Beenden konnte nicht alles gespeichert werden. Die Sitzung wurde hier aufbewahrt:",
         "Beim letzten Ende des Programms waren Eingaben nicht gespeichert. Sie wurden in diese Datei geschrieben:"},
        {9, "When the program last ended, not everything could be saved. The session was kept here:",
         "When the program last ended, what you had typed was not saved. It was written to this file:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const std::filesystem::path session = m_dir / "home/lea (aufbewahrt).pdt";
        MakeApp(); // the key is the program's, named after it
        {
            CRegKey user;
            ASSERT_EQ(user.Create(HKEY_CURRENT_USER, pellix::core::CompanyAppKeyPath()), ERROR_SUCCESS);
            user.SetStringValue("KeptAside", session.c_str());
        }
        const std::filesystem::path kept = std::filesystem::path(pellix::ui::KeptTypedWorkFolder()) / "Eingaben.txt";
        std::filesystem::create_directories(kept.parent_path());
        std::ofstream(kept) << "Das Reh ist scheu.\n";
        std::ofstream(kept.parent_path() / ".untold") << kept.string() << "\n";
        MachineKey().SetDWORDValue("SpracheInterface", c.language);
        m_messages.Clear();
        ASSERT_TRUE(m_app->InitInstance());
        pellix::ui::NameKeptTypedWork(); // what the program does next, before its loop
        const auto& shown = m_messages.shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].text, pellix::FromUtf8(c.session) + "\n\n" + Native(session));
        EXPECT_EQ(shown[1].text, pellix::FromUtf8(c.typed) + "\n\n" + Native(kept));
        Close();
        m_app.reset();
        m_exited = false;
    }
}
