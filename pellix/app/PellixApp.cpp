#include "pellix/app/PellixApp.h"

#include "core/CoreFunctions.h"
#include "core/classes/app/CompanyKey.h"
#include "core/classes/app/DocumentsRoot.h"
#include "core/classes/app/NetworkSetupCheck.h"
#include "core/classes/controls/EnTabCtrl.h"
#include "core/classes/controls/MessageBoxDontShow.h"
#include "core/classes/controls/RichEditCtrlGS.h"
#include "core/classes/values/StringEx.h"
#include "craftbay/AbstractTextCreator.h"
#include "hearlo/Recogniser.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/AboutDlg.h"
#include "pellix/app/AppFolders.h"
#include "pellix/app/CommandLineInfoEx.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/Messages.h"
#include "pellix/app/PellixModule.h"
#include "pellix/app/StartupProbe.h"
#include "pellix/books/BookView.h"
#include "pellix/panes/AbstractRightView.h"
#include "pellix/tree/LeftView.h"
#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Module.h"
#include "platform/base/Paths.h"
#include "platform/base/Registry.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/FileCommandIds.h"
#include "platform/ui/SessionEnd.h"

#include <QPrinterInfo>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// The program's network identifier: fixed, the same in every build.
constexpr const char* kNetworkId = "{5B0E3C21-7A4D-4F1B-9C62-2D8E41A7F0B3}";

// Names of folders, files and profiles stay as the table writes them; texts shown to the user
// are loaded translated (CStringEx).
CString AppString(UINT id)
{
    return pellix::LoadText(id);
}

// The start-up benchmark's book: the first book of the first own-texts project.
bool SelectFirstBookForProbe()
{
    CPellixApp* app = PellixApp();
    CLeftView* tree = app ? app->GetLeftView() : nullptr;
    if (!tree)
        return false;
    CTreeCtrl& ctrl = tree->GetTreeCtrl();
    for (HTREEITEM top = ctrl.GetRootItem(); top; top = ctrl.GetNextSiblingItem(top))
        for (HTREEITEM project = ctrl.GetChildItem(top); project; project = ctrl.GetNextSiblingItem(project))
            for (HTREEITEM book = ctrl.GetChildItem(project); book; book = ctrl.GetNextSiblingItem(book))
                if (tree->GetBookIndex(book) >= 0)
                    return ctrl.SelectItem(book) != FALSE;
    return false;
}

// Why a print from the command line put nothing on paper.
std::string NothingPrintedReason(const CString& printer)
{
    if (!printer.IsEmpty()) {
        const std::string name = pellix::Cp1252ToUtf8(printer.View());
        if (!QPrinterInfo::availablePrinterNames().contains(QString::fromStdString(name)))
            return "the printer \"" + name + "\" is not set up";
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        return "no printer is set up";
    }
    // The reading pane prints; the window a start opens shows the welcome or the last node.
    return "the window the profile opens with has nothing to print";
}

// Whether the documents root holds any file of the library image.
bool HoldsAnyOf(const CFileName& image, const CFileName& root)
{
    namespace fs = std::filesystem;
    const fs::path from = pellix::ToNativePath(image), to = pellix::ToNativePath(root);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec) && fs::exists(fs::symlink_status(to / it->path().lexically_relative(from), ec)))
            return true;
    return false;
}

// The demo library the installation ships goes into the documents root, beside (never over)
// what is there: at a learner's first start, stand-alone or in network mode, and at any start
// that finds the root without it (a new account named on the command line, an emptied shared
// folder). A learner who kept some of it and deleted the rest does not get the rest back.
void AddDemoLibrary(const CString& appRegistryKey, bool newLearner)
{
    const CFileName library = CFileName(pellix::FromNativePath(pellix::paths::DataDir())) ^ "library";
    if (pellix::paths::DataDir() == pellix::paths::ProgramDir() || !library.IsDir())
        return;
    const CFileName root = pellix::core::DocumentsRoot(appRegistryKey);
    if (!newLearner && HoldsAnyOf(library, root))
        return;
    int added = 0;
    CString error;
    pellix::core::AddMissingLibraryFiles(library, root, added, error);
}

CString GuestWorkNotKept()
{
    return pellix::Translated(
        pellix::FromUtf8("Sie arbeiten als Gast: was Sie in dieser Sitzung tun, wird nicht gespeichert."));
}

// Says once at start what the administrator's set-up of network mode lacks: the options every
// logon reads, the shared folders' rights (see pellix(1)). Connected stations only: one that is
// not, or lost its server during the logon, has said so already.
void CheckNetworkSetup(CPellixApp& app)
{
    if (!app.m_bNetworkConnected)
        return;
    pellix::core::NetworkSetup setup;
    CString profileOption, editOption;
    for (auto [name, value] : {std::pair<const char*, CString*>{"Benutzerprofile", &profileOption},
                               {"Benutzerprofile bearbeiten", &editOption}}) {
        if (app.GetNetworkOption("Pellix", name, *value))
            continue;
        if (!value->IsEmpty())
            return; // no session any more: its end says so
        setup.missingOptions.push_back(name);
    }
    if (profileOption == "PROFILE_NET" || profileOption == "PROFILE_NET_LOGIN" || profileOption == "PROFILE_NET_MULTI")
        setup.profileRoot = CFileName(app.m_ServerPath) ^ "Profiles";
    const CFileName documents = pellix::core::MachineDocumentPath(app.GetAppRegistryKey());
    setup.documentPathSet = !documents.IsEmpty();
    setup.documentsRoot = documents;
    const std::vector<CString> problems = pellix::core::NetworkSetupProblems(setup);
    if (problems.empty())
        return;
    CString text = pellix::Translated(pellix::FromUtf8("Der Netzwerkbetrieb ist nicht vollständig eingerichtet:"));
    for (const CString& problem : problems)
        text += "\n- " + problem;
    ::MessageBox(nullptr, text, CStringEx(27033u), MB_OK | MB_ICONWARNING);
}

// Whether the pane beside the tree shows the selected book, its chapters listed.
bool BookShownForProbe()
{
    CPellixApp* app = PellixApp();
    CLeftView* tree = app ? app->GetLeftView() : nullptr;
    auto* pane = tree ? dynamic_cast<CBookView*>(tree->GetRightPane()) : nullptr;
    return pane && pane->m_TextList.m_nBookIndex >= 0 &&
           pane->m_TextList.m_nBookIndex == tree->GetBookIndex(tree->GetCurrentItem());
}

// "C" and its variants write dates in US order ("12/16/26").
bool IsPlainCLocale(const char* name)
{
    const std::string_view n = name ? name : "C";
    return n == "C" || n == "POSIX" || n.substr(0, 2) == "C.";
}

// Dates in the form of the interface language ("de_DE", "de_CH", "es_ANY" for Spain ...): its
// locale as the system offers it, else the form already set when it is not "C", else the user's
// own. Only the dates: numbers keep their "C" form.
void SetDateLocale(const CString& interfaceCode)
{
    const std::string code = interfaceCode.GetString();
    const size_t cut = code.find('_');
    const std::string language = code.substr(0, cut);
    std::string region = cut == std::string::npos ? std::string() : code.substr(cut + 1);
    if (region.size() != 2) {
        region = language;
        for (char& c : region)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string name = language + "_" + region;
    // The 8-bit forms first: the program's texts are Windows-1252.
    for (const char* suffix : {"", "@euro", ".UTF-8", ".utf8"})
        if (std::setlocale(LC_TIME, (name + suffix).c_str()))
            return;
    if (IsPlainCLocale(std::setlocale(LC_TIME, nullptr)))
        std::setlocale(LC_TIME, "");
}

} // namespace

IMPLEMENT_DYNAMIC(CPellixApp, CWinAppEx)

BEGIN_MESSAGE_MAP(CPellixApp, CWinAppEx)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_FILE_NEW, OnResetAll)
    ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
    ON_COMMAND(ID_FILE_PRINT_SETUP, CWinApp::OnFilePrintSetup)
END_MESSAGE_MAP()

CPellixApp* PellixApp()
{
    return dynamic_cast<CPellixApp*>(AfxGetApp());
}

CPellixApp::CPellixApp()
{
    // The registry key, the demo library's installer and the documents root all use this name.
    m_pszAppName = "Pellix";
    // The program's resources come first, as an application's own do: its title (string 15000)
    // stands where core keeps a placeholder.
    AfxSetResourceHandle(pellix::ProgramResources());
}

CPellixApp::~CPellixApp()
{
    if (AfxGetResourceHandle() == pellix::ProgramResources())
        AfxSetResourceHandle(nullptr);
    if (m_hHunspell)
        FreeLibrary(m_hHunspell);
}

CGUID CPellixApp::NetworkId()
{
    return CGUID(CString(kNetworkId));
}

// --- CWinAppEx's slots --------------------------------------------------------------------------

BOOL CPellixApp::GetLanguageInstalled(LANGUAGES_TYPE lang)
{
    switch (lang) {
    case 7:
    case 9:
    case 10:
    case 16:
    case 22:
    case 23:
        return TRUE;
    default:
        return FALSE;
    }
}

LANGUAGES_TYPE CPellixApp::GetKontentDefaultLanguageID()
{
    const LANGUAGES_TYPE system = GetSystemDefaultLanguageID();
    if (system != LANGUAGE_ALL && GetLanguageInstalled(system))
        return system;
    // The application's content languages: the ones GetLanguageInstalled offers, German first.
    if (GetLanguageInstalled(LANGUAGE_GERMAN))
        return LANGUAGE_GERMAN;
    // Kept for the run once loaded, as the syllable library expects to stay where it was found.
    if (!m_bHunspellTried) {
        m_bHunspellTried = TRUE;
        // By full path only: the program's folder or the installation's library folder.
        const std::string path = pellix::FindLibraryFile("Hunspell.dll");
        m_hHunspell = path.empty() ? HMODULE{} : LoadLibrary(path.c_str());
    }
    if (!m_hHunspell)
        return LANGUAGE_GERMAN;
    CString code = "de_DE";
    using DefaultLanguageFn = const char* (*)();
    if (auto fn = reinterpret_cast<DefaultLanguageFn>(
            reinterpret_cast<void*>(GetProcAddress(m_hHunspell, "HunspellGetDefaultLanguage"))))
        if (const char* text = fn())
            code = text;
    return GetLanguageID(code);
}

BOOL CPellixApp::SetLanguageInterface(LANGUAGES_TYPE lang)
{
    const BOOL result = CWinAppEx::SetLanguageInterface(lang);
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, GetAppRegistryKey(), KEY_READ) == ERROR_SUCCESS) {
        char buffer[101] = {};
        ULONG chars = sizeof buffer - 1;
        CString codepage = "C";
        if (key.QueryStringValue("Codepage", buffer, &chars) == ERROR_SUCCESS)
            codepage = CString(buffer);
        // A name glibc does not know changes nothing.
        std::setlocale(LC_ALL, pellix::app::CodepageLocale(codepage, GetLanguageKontentDIC(m_nLanguageInterface, FALSE)));
    }
    // Whatever the value says, a German learner's mail carries a German date; numbers stay in
    // the "C" form for the whole run.
    SetDateLocale(GetLanguageKontentDIC(m_nLanguageInterface, TRUE));
    std::setlocale(LC_NUMERIC, "C");
    return result;
}

CFileName CPellixApp::GetProfileName()
{
    return m_strProfilePath;
}

CString CPellixApp::GetAppGroupName()
{
    return "Lesen";
}

CFileName CPellixApp::GetDatabaseDir()
{
    if (GetRunningOnNetworkMode())
        return m_ServerPath;
    return CWinAppEx::GetDatabaseDir();
}

BOOL CPellixApp::SetUserActivity(CString activity)
{
    if (!CWinAppEx::SetUserActivity(activity))
        return FALSE;
    if (m_bUserActivity)
        BroadcastNetwork(NetworkId().ConvertIDToString(), "ACTIVITY_DATA",
                         "<PROFILE>" + m_strProfilePath + "</PROFILE>" + activity);
    return TRUE;
}

CFileName CPellixApp::GetPathVorlagen(LANGUAGES_TYPE lang)
{
    return CWinAppEx::GetPathVorlagen(lang) ^ GetLanguageKontentDIC(lang, FALSE);
}

CFileName CPellixApp::GetPathTexte(LANGUAGES_TYPE lang)
{
    return CWinAppEx::GetPathTexte(lang) ^ GetLanguageKontentDIC(lang, FALSE);
}

CFileName CPellixApp::GetBaseDir()
{
    return CWinAppEx::GetBaseDir();
}

void CPellixApp::LoadBasePaths()
{
    CString documentPath;
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, GetAppRegistryKey(), KEY_READ) == ERROR_SUCCESS) {
        char buffer[261] = {};
        ULONG chars = sizeof buffer - 1;
        if (key.QueryStringValue("DocumentPath", buffer, &chars) == ERROR_SUCCESS)
            documentPath = CString(buffer);
    }
    // Without a "DocumentPath" the core's documents root is the shared one (DocumentsRoot falls
    // back to it when the value is missing).
    const pellix::app::BasePaths current{m_PathDocuments, m_PathTexte, m_PathVorlagen, m_PathWortlisten};
    const pellix::app::BasePaths paths = pellix::app::DeriveBasePaths(
        documentPath, GetRunningOnNetworkMode() != FALSE, m_ServerPath,
        pellix::core::DocumentsRoot(GetAppRegistryKey()), current);
    m_PathDocuments = paths.documents;
    m_PathTexte = paths.texte;
    m_PathVorlagen = paths.vorlagen;
    m_PathWortlisten = paths.wortlisten;
}

// --- The program's own questions ---------------------------------------------------------------

CLeftView* CPellixApp::GetLeftView()
{
    if (m_pLeftView)
        return m_pLeftView;
    CPellixDoc* doc = ProfileDocument();
    if (!doc)
        return nullptr;
    for (POSITION pos = doc->GetFirstViewPosition(); pos;)
        if (auto* tree = dynamic_cast<CLeftView*>(doc->GetNextView(pos))) {
            m_pLeftView = tree;
            break;
        }
    return m_pLeftView;
}

CPellixDoc* CPellixApp::ProfileDocument() const
{
    if (!m_pDocTemplate)
        return nullptr;
    POSITION pos = m_pDocTemplate->GetFirstDocPosition();
    return pos ? dynamic_cast<CPellixDoc*>(m_pDocTemplate->GetNextDoc(pos)) : nullptr;
}

void CPellixApp::OpenHomeworkAtStart(const CString& path)
{
    CLeftView* tree = GetLeftView();
    if (!tree)
        return;
    tree->SelectHomeworkRoot();
    tree->OpenHomework(path);
}

void CPellixApp::StartNewProfileFromTree()
{
    CLeftView* tree = GetLeftView();
    CPellixDoc* doc = ProfileDocument();
    if (!tree) {
        CWinApp::OnFileNew();
        return;
    }
    // The reading root: a top node whose pane stays valid while the profile is replaced.
    if (doc && doc->m_hTreeItems[pellix::tree::kSlotReadingRoot])
        tree->GetTreeCtrl().SelectItem(static_cast<HTREEITEM>(doc->m_hTreeItems[pellix::tree::kSlotReadingRoot]));
    tree->PostMessage(WM_TREECOMMAND, 13, 0);
}

CString CPellixApp::GetTitleText()
{
    CString title = "   Morvath";
    if (GetRunningOnNetworkMode())
        title += " [" + GetUsername() + "]";
    return title + " - " + GetLanguageName(GetLanguageInterface());
}

CFileName CPellixApp::GetUserDataDir()
{
    if (GetRunningOnNetworkMode()) {
        CFileName path = m_strProfilePath;
        path.SetExtension(".disk");
        return path;
    }
    return m_strProfilePath.GetPath() ^ GetLanguageKontentDIC(LANGUAGE_ALL, FALSE);
}

CFileName CPellixApp::GetSharedTemplatesPath()
{
    if (GetRunningOnNetworkMode() && !m_strSharedTemplatesPath.IsEmpty())
        return m_strSharedTemplatesPath;
    return GetPathVorlagen(LANGUAGE_ALL);
}

void CPellixApp::FillSegmentationNames()
{
    static constexpr struct {
        int id;
        UINT string;
    } kNames[] = {{20, 61236}, {30, 61237}, {40, 61238}, {50, 61239}, {80, 61240}, {81, 61274}, {100, 61241}};
    m_mapSegmentationIds.RemoveAll();
    m_mapSegmentationNames.RemoveAll();
    for (const auto& entry : kNames) {
        const CString name = AppString(entry.string);
        m_mapSegmentationIds.SetAt(name, static_cast<DWORD>(entry.id));
        m_mapSegmentationNames.SetAt(entry.id, name);
    }
}

BOOL CPellixApp::CheckColourDepth(DWORD bitsPerPixel)
{
    if (bitsPerPixel < 1 || bitsPerPixel > 15)
        return FALSE;
    CMessageBoxDontShow box(21401, 27033);
    CString colours;
    colours.Format("%u", 1u << bitsPerPixel);
    box.m_strMessage.Replace("%s", colours);
    box.DoModal();
    return TRUE;
}

// --- Start-up and exit --------------------------------------------------------------------------

BOOL CPellixApp::InitInstance()
{
    CPellixDoc::ForgetNotStored(); // a run's exit status speaks of its own ends only
    CCommandLineInfoEx cmdInfo;
    ParseCommandLine(cmdInfo);
    m_LogFile = cmdInfo.m_LogFile;
    WriteToLogfile("", "Pellix", 98, nullptr);
    WriteToLogfile("GetDisplaySettings", "Pellix", 104, nullptr);
    const DWORD colourDepth = GetDisplaySettings(DISPLAY_BITSPERPIXEL);

    CWnd* other = nullptr;
    if (!FirstInstance(m_strUniqueName, &other)) {
        m_nInitExitCode = HandOverHomework(other) ? 0 : 1;
        return FALSE;
    }
    RegisterUniqueWindowClass(m_strUniqueName, 128);

    const CFileName base = GetBaseDir();
    m_PathConfigFiles = pellix::app::ConfigFolder(base, [](const CFileName& f) { return f.IsDir() != FALSE; });
    LoadBasePaths();
    // Only an object: no engine, dictionary or device is opened before the window shows.
    if (!theRecogniser)
        theRecogniser = new CRecogniser;

    AfxEnableControlContainer();
    SetRegistryKey(27057u);
    LoadStdProfileSettings(0);
    m_strVersionText = "Version " + GetVersion(nullptr);

    if (!m_pDocTemplate) {
        m_pDocTemplate = new CSingleDocTemplate(128, RUNTIME_CLASS(CPellixDoc), RUNTIME_CLASS(CMainFrame),
                                                RUNTIME_CLASS(CLeftView));
        AddDocTemplate(m_pDocTemplate);
    }
    SetLanguageInterface(LANGUAGE_ALL);
    // Network mode only when the network library is there; without it the program is stand-alone.
    // Unconnected, network mode goes on as a guest's who may not change what the stations share;
    // why is said once the profile is chosen, with whether this session's work is kept.
    CString unconnected;
    if (LoadNetworkDriver())
        OpenServerConnection(&unconnected);
    const bool network = GetRunningOnNetworkMode() != FALSE;
    EnableShellOpen();
    RegisterShellFileTypes(TRUE);
    SetLanguageKontent(LANGUAGE_ALL);

    const CFileName perUser = pellix::app::PerUserFolder(pellix::FromUtf8(pellix::paths::XdgDataHome()), base);
    m_strProfilePath = pellix::app::DefaultProfilePath(base, perUser, network, [](const CFileName& folder) {
        return CreateDirectoryRecurse(folder, nullptr, TRUE) != FALSE || folder.IsDir() != FALSE;
    });

    if (!cmdInfo.m_strFileName.IsEmpty()) {
        // The named profile is kept; only the shared things wait for the server.
        if (!unconnected.IsEmpty())
            ::MessageBox(nullptr, unconnected, CStringEx(27020u), MB_OK | MB_ICONERROR);
        // The named profile is the one every later save goes to, never the default file.
        m_strProfilePath = CFileName(cmdInfo.m_strFileName);
        m_strUserName = m_strProfilePath.GetFileTitle();
        // A profile that is not there yet is made new under that name.
        if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen && !m_strProfilePath.Exist())
            cmdInfo.m_nShellCommand = CCommandLineInfo::FileNew;
        // ... unless its folder is missing: the learner's work would be lost at the first save.
        const CFileName folder = m_strProfilePath.GetPath();
        if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew && !folder.IsEmpty() && !folder.IsDir()) {
            if (!cmdInfo.m_strSplashTitle.IsEmpty())
                CloseSpashScreen(cmdInfo.m_strSplashTitle);
            const CString text = pellix::TranslatedWithName(
                pellix::FromUtf8("Das Profil \"%1\" kann dort nicht angelegt werden: den Ordner gibt es nicht."),
                m_strProfilePath);
            ::MessageBox(nullptr, text, CStringEx(27020), MB_OK | MB_ICONSTOP);
            return FALSE;
        }
    } else if (network) {
        NetworkLogon(cmdInfo, unconnected);
    } else if (m_strProfilePath.Exist()) {
        cmdInfo.m_nShellCommand = CCommandLineInfo::FileOpen;
        cmdInfo.m_strFileName = m_strProfilePath;
    } else {
        cmdInfo.m_nShellCommand = CCommandLineInfo::FileNew;
    }

    const bool printing = cmdInfo.m_nShellCommand == CCommandLineInfo::FilePrint ||
                          cmdInfo.m_nShellCommand == CCommandLineInfo::FilePrintTo;
    // A profile to print that is not there would be made new, empty, and print nothing.
    if (printing && !m_strProfilePath.Exist()) {
        std::fprintf(stderr, "pellix: nothing was printed: there is no profile \"%s\"\n",
                     pellix::ToNativePath(m_strProfilePath).c_str());
        m_nInitExitCode = 1;
        return FALSE;
    }
    // A guest, or a station without its server, changes nothing the stations share, the demo
    // library in their documents neither.
    if (!printing && MayChangeShared())
        AddDemoLibrary(GetAppRegistryKey(), cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew);
    const BOOL opened = ProcessShellCommand(cmdInfo);
    // Printing from the command line ends the program once printed; that is no failure. A print
    // that put nothing on paper says why.
    if (printing) {
        m_nInitExitCode = m_nCmdLinePrintedPages > 0 ? 0 : 1;
        if (m_nCmdLinePrintedPages == 0)
            std::fprintf(stderr, "pellix: nothing was printed: %s\n", NothingPrintedReason(cmdInfo.m_strPrinterName).c_str());
        return FALSE;
    }
    if (!opened || !m_pMainWnd) {
        // Nothing is deleted: a profile that failed to open is the learner's work, and the
        // failure was the window's, not the file's.
        if (!cmdInfo.m_strSplashTitle.IsEmpty())
            CloseSpashScreen(cmdInfo.m_strSplashTitle);
        ::MessageBox(nullptr, CStringEx(61277), CStringEx(27033), MB_OK | MB_ICONSTOP);
        return FALSE;
    }

    SetClientServaneMainWnd();
    if (CPellixDoc* doc = ProfileDocument())
        doc->UpdateViews(GetLeftView(), 0);
    if (cmdInfo.m_bHausaufgabe)
        OpenHomeworkAtStart(cmdInfo.m_strHausaufgabe);
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    if (m_bNetworkLogon)
        m_pMainWnd->PostMessage(WM_FRAMECOMMAND, 201, 0);
    FillSegmentationNames();
    if (!cmdInfo.m_strSplashTitle.IsEmpty())
        CloseSpashScreen(cmdInfo.m_strSplashTitle);
    CheckColourDepth(colourDepth);
    // What an earlier end could not save in its place and kept aside is named once. A note the
    // session's end closed was never read: the next start names it again.
    if (const CString kept = CPellixDoc::KeptAsideText(); !kept.IsEmpty()) {
        ::MessageBox(nullptr, kept, CStringEx(27144), MB_OK | MB_ICONWARNING);
        if (!pellix::ui::SessionEnding())
            CPellixDoc::ForgetKeptAside();
    }
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    CRichEditCtrlGS::SetPageTitle(CStringEx(61536));
    CEnTabCtrl::EnableCustomLook(0xFFFFFF, 11);
    AfxInitRichEdit2();
    pellix::app::InstallStartupProbe(m_pMainWnd, {&SelectFirstBookForProbe, &BookShownForProbe});
    return TRUE;
}

int CPellixApp::ExitInstance()
{
    UnLoadHyphoraAPI();
    delete theRecogniser;
    theRecogniser = nullptr;
    SaveLanguageData();
    UnregisterUniqueWindowClass(m_strUniqueName);
    // The frame has broadcast the logoff as it closed; the session's profile and locks go now.
    NetworkLogoff(NetworkId().ConvertIDToString());
    const int code = CWinAppEx::ExitInstance();
    // An end that could not store everything (and has said so) ends with 1, as a lost display's.
    return CPellixDoc::AllStored() ? code : 1;
}

BOOL CPellixApp::SaveWithoutWindows()
{
    // A run on screen (a reading, a word-list exercise) ends as its close would end it, and
    // stores what that stores: the profile's marks, a homework's results.
    BOOL stored = TRUE;
    if (CLeftView* tree = GetLeftView())
        if (auto* pane = dynamic_cast<CAbstractRightView*>(tree->GetRightPane()))
            stored = pane->EndRunWithoutWindows();
    CPellixDoc* doc = ProfileDocument();
    // A guest's profile is never stored.
    if (!doc || !doc->IsStored())
        return stored && CPellixDoc::AllStored();
    // The path stays: naming it anew would retitle windows that are gone. A profile that may not
    // or cannot go to its file goes aside.
    if (!doc->DoSave(doc->GetPathName(), FALSE))
        doc->KeepAside();
    return stored && CPellixDoc::AllStored();
}

BOOL CPellixApp::HandOverHomework(CWnd* other)
{
    CCommandLineInfoEx again;
    ParseCommandLine(again);
    if (again.m_bHausaufgabe) {
        CRegKey key;
        const CString path = pellix::core::CompanyAppKeyPath();
        // A homework that did not reach the running program is no hand-over.
        if (!other ||
            key.Create(HKEY_CURRENT_USER, path, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE) != ERROR_SUCCESS ||
            key.SetStringValue("HaToOpen", again.m_strHausaufgabe) != ERROR_SUCCESS)
            return FALSE;
        other->PostMessage(WM_FRAMECOMMAND, 0, 0);
    }
    if (again.m_strFileName.IsEmpty())
        return TRUE;
    // The running program keeps the learner it has open; switching to another under its hands
    // would be a surprise. A double-click on a profile must not look as if nothing happened. This
    // start never got to its languages: the box speaks the learner's.
    SetLanguageInterface(LANGUAGE_ALL);
    const CString text = pellix::TranslatedWithName(
        pellix::FromUtf8("Pellix läuft schon. \"%1\" wird dort nicht geöffnet: das laufende Programm behält sein "
                         "Profil. Beenden Sie Pellix und öffnen Sie die Datei dann erneut."),
        again.m_strFileName);
    ::MessageBox(nullptr, text, CStringEx(27144), MB_OK | MB_ICONINFORMATION);
    return FALSE;
}

void CPellixApp::NetworkLogon(CCommandLineInfoEx& cmdInfo, const CString& unconnected)
{
    const CString windowsUser = GetUsername().Left(100);
    const CFileName base = GetBaseDir();
    CString sharedFolder, shareTexts;
    if (GetNetworkOption("<Verzeichnis Lesetexte>", sharedFolder) &&
        GetNetworkOption("Lesetexte gemeinsam nutzen", shareTexts)) {
        CFileName root = base;
        if (shareTexts == "TRUE")
            root = (GetRunFromLocalDrive() ? base.GetPath() : CFileName(m_ServerPath)) ^ sharedFolder;
        m_PathTexte = root ^ AppString(27078);
        m_PathVorlagen = root ^ AppString(27082) ^ AppString(61235);
        m_strSharedTemplatesPath = m_PathVorlagen;
    }
    CString profile; // servane's reason when the logon fails
    if (!LogonNetwork(profile, "Pellix", ".pdt;.patientdata", NetworkId().ConvertIDToString(), 0)) {
        m_strUserName = "Gast";
        // A guest's work is never stored: the learner hears it, and why when there is a reason.
        if (!m_bNetworkConnected) {
            const CString guest = GuestWorkNotKept();
            ::MessageBox(nullptr, unconnected.IsEmpty() ? guest : unconnected + "\n\n" + guest,
                         pellix::TranslatedText(27020), MB_OK | MB_ICONWARNING);
        } else if (!profile.IsEmpty()) {
            const CString guest = pellix::Translated(pellix::FromUtf8(
                "Die Anmeldung ist nicht gelungen: Sie arbeiten als Gast, was Sie üben, wird nicht gespeichert."));
            ::MessageBox(nullptr, guest + "\n\n" + profile, pellix::TranslatedText(27020), MB_OK | MB_ICONWARNING);
        } else {
            CheckNetworkSetup(*this); // a missing option ends the logon before servane is asked
            // A logon the learner cancelled: said at once, as on the other guest roads.
            ::MessageBox(nullptr, GuestWorkNotKept(), CStringEx(27144), MB_OK | MB_ICONINFORMATION);
        }
        return;
    }
    switch (m_nProfileMode) {
    case 0:
    case 2:
    case 4:
        m_strUserName = "Gast";
        break;
    case 1: {
        const CString home = pellix::FromUtf8(pellix::paths::HomeDir());
        if (home.IsEmpty()) {
            profile = AppString(61204);
            m_strUserName = "Gast";
        } else {
            profile = CFileName(home) ^ (windowsUser + ".pdt");
            m_strUserName = windowsUser;
        }
        break;
    }
    default: {
        m_strUserName = CFileName(profile).GetFileTitle();
        CFileName homework(profile);
        homework.SetExtension(".hal");
        if (m_nProfileMode != 6 && homework.Exist()) {
            cmdInfo.m_bHausaufgabe = 1;
            cmdInfo.m_strHausaufgabe = homework;
        }
        break;
    }
    }
    m_strProfilePath = CFileName(profile);
    if (m_strProfilePath.Exist()) {
        cmdInfo.m_nShellCommand = CCommandLineInfo::FileOpen;
        cmdInfo.m_strFileName = m_strProfilePath;
    } else {
        cmdInfo.m_nShellCommand = CCommandLineInfo::FileNew;
    }
    m_bNetworkLogon = TRUE;
    CheckNetworkSetup(*this);
}

void CPellixApp::DeleteWordListFiles()
{
    const CString extension = pellix::LoadText(2100);
    // Without the extension the pattern would be every file of the installation folder.
    if (extension.GetLength() < 2 || extension[0] != '.')
        return;
    DeleteFilesAndDirs(CString(GetBaseDir() ^ ("*" + extension)));
}

// --- Commands -----------------------------------------------------------------------------------

void CPellixApp::OnAppAbout()
{
    CAboutDlg dlg;
    dlg.DoModal();
}

void CPellixApp::OnResetAll()
{
    if (m_pMainWnd) {
        if (::MessageBox(m_pMainWnd->GetSafeHwnd(), CStringEx(61271), CStringEx(27144),
                         MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDOK)
            return;
        StartNewProfileFromTree();
    } else {
        CWinApp::OnFileNew();
    }
    DeleteWordListFiles();
}
