#include "pellix/PellixDoc.h"

#include "core/CoreFunctions.h"
#include "core/classes/app/CompanyKey.h"
#include "core/classes/app/LostProfile.h"
#include "core/classes/app/WinAppEx.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "pellix/BinFolder.h"
#include "platform/base/FileRights.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Paths.h"
#include "platform/base/Registry.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/SessionEnd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

IMPLEMENT_DYNCREATE(CPellixDoc, CDocument)

namespace {

// core's string.
constexpr UINT IDS_CORE_PRP_EXTENSION = 27039;

using pellix::LoadText;

CWinAppEx& App()
{
    CWinAppEx* app = AfxGetAppEx();
    if (!app)
        AfxThrowNotSupportedException();
    return *app;
}

LOGFONTA ScreenArial20()
{
    LOGFONTA lf{};
    CFont font;
    if (font.CreatePointFont(200, "Arial"))
        font.GetLogFont(&lf);
    return lf;
}

std::vector<pellix::FoundFile> FilesMatching(const CString& folder, const CString& pattern)
{
    std::vector<pellix::FoundFile> found;
    if (folder.IsEmpty())
        return found;
    const CString wildcard = CFileName(folder) ^ pattern;
    pellix::FindMatchingFiles(std::string_view(wildcard.GetString(), wildcard.GetLength()), found);
    std::erase_if(found, [](const pellix::FoundFile& f) { return (f.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; });
    return found;
}

CString FoundName(const pellix::FoundFile& f) { return CString(f.name.c_str()); }

// The first blank-separated token of a line as a number the way the C runtime reads one: leading
// digits, 0 for none; -1 when it does not fit.
int LeadingNumber(std::string_view line)
{
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+'))
        negative = line[i++] == '-';
    long long value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        if (value > 0x7FFFFFFF)
            return -1;
    }
    return negative ? -static_cast<int>(value) : static_cast<int>(value);
}

// The highest picture number a story list file names; 0 when none in 1..max.
int HighestListedNumber(const CString& path, int max)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    int highest = 0;
    std::string line; // only the head of a line matters: the number is its first token
    bool lineFull = false;
    char previous = 0;
    auto endLine = [&] {
        const int n = LeadingNumber(line);
        if (n >= 1 && n <= max && n > highest)
            highest = n;
        line.clear();
        lineFull = false;
    };
    char buffer[8192];
    try {
        for (UINT got; (got = file.Read(buffer, sizeof buffer)) > 0;) {
            for (UINT i = 0; i < got; ++i) {
                const char c = buffer[i];
                if (previous == '\r' && c == '\n') {
                    if (!line.empty() && line.back() == '\r')
                        line.pop_back();
                    endLine();
                } else if (!lineFull) {
                    line.push_back(c);
                    lineFull = line.size() > 64;
                }
                previous = c;
            }
        }
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    endLine();
    return highest;
}

CString NowStamp()
{
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
    return CString(text);
}

bool FileExists(const CString& path)
{
    const DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The file a path ends at through its links; not known when there is none.
pellix::FileIdentity FileAt(const CString& path)
{
    struct stat st {};
    if (::stat(pellix::ToNativePath(path).c_str(), &st) != 0)
        return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

} // namespace

CString PellixTitleText()
{
    CWinAppEx& app = App();
    CString title = "   Morvath";
    if (app.GetRunningOnNetworkMode())
        title += " [" + app.m_strUserName + "]";
    title += " - " + app.GetLanguageName(app.GetLanguageInterface());
    return title;
}

CPellixDoc::CPellixDoc()
{
    m_lfReadingFont = ScreenArial20();
}

CPellixDoc::~CPellixDoc() { RemoveHomeworkFont(); }

// ---------------------------------------------------------------------------------------------
// The file

void CPellixDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kFileVersion;
        m_DiagSettings.Serialize(ar);
        m_TextProps.Serialize(ar);
        m_mapTextsRead.Serialize(ar);
        m_mapBooksRead.Serialize(ar);
        m_mapUsedNodes.Serialize(ar);
        ar.Write(static_cast<const GUID*>(&m_guidLastBook), sizeof(GUID));
        ar.Write(static_cast<const GUID*>(&m_guidLastText), sizeof(GUID));
        ar << m_strLastNode << m_strCurrentStory;
        m_mapCollectedPictures.Serialize(ar);
        m_mapStoryState.Serialize(ar);
        ar << m_nPoints;
        m_mapUsedWordLists.Serialize(ar);
        ar << m_strLastWordList << m_nPasses;
        ar.Write(&m_lfReadingFont, sizeof(LOGFONTA));
        ar << m_strFontLabel << m_nFontSize << m_bShowAuthorNote << m_bKeepWordsToRepeat << 0;
        m_TrashList.Serialize(ar);
        ar << m_nInputPauseMs << m_nBeepChannel << m_bPrintArcs << m_bPrintExtraSpace << m_bPrintColouredArcs
           << m_bPrintColouredSegments << m_strPrintLineSpacing << m_nPrintColour1 << m_nPrintColour2
           << m_nPrintSegmentation << m_nFixationMs << m_bPrintFocusFrame;
        return;
    }

    int version = 0;
    ar >> version;
    if (version < 1)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    m_nLoadedVersion = version;
    // A newer file is read as far as this version knows it (its original is kept by the open).
    if (version > kFileVersion)
        version = kFileVersion;

    m_mapTextsRead.RemoveAll();
    m_mapBooksRead.RemoveAll();
    // Emptied too: else a second profile opened in the run would inherit the first one's marks.
    m_mapUsedNodes.RemoveAll();
    m_DiagSettings.RemoveAllAndDelete();
    m_TextProps.RemoveAllAndDelete();
    m_mapCollectedPictures.RemoveAll();
    m_mapStoryState.RemoveAll();
    m_mapUsedWordLists.RemoveAll();

    m_DiagSettings.Serialize(ar);
    m_TextProps.Serialize(ar);
    m_mapTextsRead.Serialize(ar);
    m_mapBooksRead.Serialize(ar);
    m_mapUsedNodes.Serialize(ar);
    ar.EnsureRead(static_cast<GUID*>(&m_guidLastBook), sizeof(GUID));
    ar.EnsureRead(static_cast<GUID*>(&m_guidLastText), sizeof(GUID));
    ar >> m_strLastNode >> m_strCurrentStory;
    m_mapCollectedPictures.Serialize(ar);
    m_mapStoryState.Serialize(ar);
    ar >> m_nPoints;
    m_mapUsedWordLists.Serialize(ar);
    ar >> m_strLastWordList >> m_nPasses;

    if (version == 1) {
        m_nFontSize = 200;
        m_lfReadingFont = ScreenArial20();
        m_bShowAuthorNote = 1;
    } else {
        [&] {
            ar.EnsureRead(&m_lfReadingFont, sizeof(LOGFONTA));
            pellix::ui::BoundLogFont(m_lfReadingFont); // a stored record may hold any height
            ar >> m_strFontLabel >> m_nFontSize >> m_bShowAuthorNote;
            if (version == 2)
                return;
            ar >> m_bKeepWordsToRepeat;
            if (version == 3)
                return;
            int swiss = 0;
            ar >> swiss;
            if (swiss != 0 && version <= 8)
                App().SetLanguageKontent(LANGUAGE_SWISS_GERMAN);
            if (version == 4)
                return;
            m_TrashList.Serialize(ar);
            if (version == 5)
                return;
            ar >> m_nInputPauseMs;
            if (version == 6)
                return;
            ar >> m_nBeepChannel;
            if (version == 7)
                return;
            ar >> m_bPrintArcs >> m_bPrintExtraSpace >> m_bPrintColouredArcs >> m_bPrintColouredSegments >>
                m_strPrintLineSpacing >> m_nPrintColour1 >> m_nPrintColour2 >> m_nPrintSegmentation;
            if (version <= 9)
                return;
            ar >> m_nFixationMs;
            if (version == 10)
                return;
            ar >> m_bPrintFocusFrame;
        }();
    }
    RebuildLists();
    MergeWithDefaults();
}

void CPellixDoc::MergeWithDefaults()
{
    // Without any default (a missing or unreadable configuration folder) a merge would drop every
    // learner setting: the loaded list stays as it is then.
    if (!m_DiagDefaults.IsEmpty())
        m_DiagSettings.MergeByName(m_DiagDefaults);
    if (!m_TextPropDefaults.IsEmpty())
        m_TextProps.MergeByName(m_TextPropDefaults);
}

// ---------------------------------------------------------------------------------------------
// Open, new, save

void CPellixDoc::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault)
{
    // A failed load is told once, with the kept copy, by OnOpenDocument.
    if (!bSaving) {
        m_bLoadFailed = TRUE;
        return;
    }
    CDocument::ReportSaveLoadException(lpszPathName, e, bSaving, nIDPDefault);
}

CString CPellixDoc::KeepCopy(const CString& path, const CString& what)
{
    const CFileName source(path);
    CString name = source.GetFileTitle() + " (" + what + " " + NowStamp() + ")";
    const CString ext = source.GetFileName().Mid(source.GetFileTitle().GetLength());
    name += ext;
    const CFileName besides = source.GetPath() ^ name;
    if (CopyFile(path, besides, TRUE))
        return besides;
    const CFileName dataDir(CString(pellix::paths::AppDataDir().c_str()));
    CreateDirectory(dataDir, nullptr);
    const CFileName inData = dataDir ^ name;
    if (CopyFile(path, inData, TRUE))
        return inData;
    return CString();
}

BOOL CPellixDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    // The bin about to be read is the stored one: what entries let go before names nothing of it.
    m_TrashList.TakeLetGoKept();
    RebuildLists();
    MergeWithDefaults();
    m_bLoadFailed = FALSE;
    m_nLoadedVersion = 0;
    m_strKeptCopy.Empty();
    TakeUnreadOfOthers();
    const CString path(lpszPathName ? lpszPathName : "");
    if (CDocument::OnOpenDocument(lpszPathName)) {
        // Read after all (a stick put back): its saves are the learner's again.
        std::erase_if(m_unread, [&](const UnreadFile& file) { return IsFile(file, path); });
        if (m_nLoadedVersion > kFileVersion)
            m_strKeptCopy = KeepCopy(path, "Version " + CString(std::to_string(m_nLoadedVersion).c_str()));
    } else {
        // A profile that exists but cannot be read is kept before the default profile can be
        // saved over it; a missing one is simply a new learner.
        if (FileExists(path)) {
            m_strKeptCopy = KeepCopy(path, pellix::FromUtf8("beschädigt"));
            CString text = pellix::TranslatedWithName(
                pellix::FromUtf8("Das Profil \"%1\" konnte nicht gelesen werden."), path) + "\r\n";
            if (!m_strKeptCopy.IsEmpty())
                text += pellix::TranslatedWithName(pellix::FromUtf8("Eine Kopie wurde unter \"%1\" aufbewahrt."),
                                                   m_strKeptCopy) + "\r\n";
            else
                text += pellix::Translated(pellix::FromUtf8("Es konnte keine Kopie angelegt werden; das Profil wird in "
                                                            "dieser Sitzung nicht gespeichert.")) + "\r\n";
            text += pellix::Translated(pellix::FromUtf8("Das Programm arbeitet mit einem neuen Profil weiter."));
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
        OnNewDocument();
        // Without a copy the file is the only one left: nothing may be saved over it, and
        // without a path the end of the run, a lost server and the bin store nothing.
        if (FileExists(path) && m_strKeptCopy.IsEmpty()) {
            if (!WouldWriteOverUnread(path))
                m_unread.push_back({path, FileAt(path)});
            m_strPathName.Empty();
        }
    }
    SetBeepMode(m_nBeepChannel);
    return TRUE;
}

void CPellixDoc::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    CDocument::SetPathName(lpszPathName, bAddToMRU);
    // The template names the document after every successful open, also one that went on with
    // a new profile in place of the unread file.
    if (WouldWriteOverUnread(m_strPathName))
        m_strPathName.Empty();
}

void CPellixDoc::TakeUnreadOfOthers()
{
    // Every open and every new profile is a new document that replaces the one before.
    CWinAppEx* app = AfxGetAppEx();
    for (POSITION t = app ? app->GetFirstDocTemplatePosition() : nullptr; t;) {
        CDocTemplate* docs = app->GetNextDocTemplate(t);
        for (POSITION d = docs ? docs->GetFirstDocPosition() : nullptr; d;)
            if (auto* other = dynamic_cast<CPellixDoc*>(docs->GetNextDoc(d)); other && other != this)
                for (const UnreadFile& file : other->m_unread)
                    if (!WouldWriteOverUnread(file.path))
                        m_unread.push_back(file);
    }
}

bool CPellixDoc::IsFile(const UnreadFile& file, const CString& path)
{
    if (path.IsEmpty())
        return false;
    if (path == file.path)
        return true;
    const pellix::FileIdentity target = FileAt(path);
    return file.id.known && target.known && target.device == file.id.device && target.inode == file.id.inode;
}

bool CPellixDoc::WouldWriteOverUnread(const CString& path) const
{
    return std::any_of(m_unread.begin(), m_unread.end(), [&](const UnreadFile& file) { return IsFile(file, path); });
}

BOOL CPellixDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    const CString path(lpszPathName ? lpszPathName : "");
    if (WouldWriteOverUnread(path)) {
        ReportSaveLoadException(lpszPathName, nullptr, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    const bool ownFile = !m_strPathName.IsEmpty() && m_strPathName == path;
    // The refusal has told the learner why.
    if (ownFile && !pellix::core::MayKeepLostProfile(App(), path))
        return FALSE;
    if (!CDocument::OnSaveDocument(lpszPathName))
        return FALSE;
    // A save elsewhere (the lost server's way out) leaves the profile's own file as it was, still
    // naming what it named.
    if (ownFile)
        pellix::books::SweepKeptFiles(m_TrashList, m_strPathName);
    return TRUE;
}

BOOL CPellixDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    m_nPoints = 0;
    m_DiagSettings.RemoveAllAndDelete();
    m_DiagDefaults.RemoveAllAndDelete();
    m_TextProps.RemoveAllAndDelete();
    m_TextPropDefaults.RemoveAllAndDelete();
    m_WordLists.RemoveAllAndDelete();
    for (CTextMap* map : {&m_mapUsedNodes, &m_mapBooksRead, &m_mapTextsRead, &m_mapCollectedPictures,
                          &m_mapStoryState, &m_mapUsedWordLists, &m_mapStoryPictures})
        map->RemoveAll();
    m_guidLastBook = CGUID();
    m_guidLastText = CGUID();
    m_strLastNode.Empty();
    m_strLastWordList.Empty();
    m_strPathName = App().GetProfileName();
    // A new profile made in the run of one that was not read (the learner resets everything)
    // leaves that file alone as well.
    TakeUnreadOfOthers();
    if (WouldWriteOverUnread(m_strPathName))
        m_strPathName.Empty();
    RebuildLists();
    ResetOptions();
    return TRUE;
}

BOOL CPellixDoc::SaveModified()
{
    // A guest logon (kind 0) never stores its profile; the learner is never asked.
    if (!IsStored() || DoSave(m_strPathName, TRUE))
        return TRUE;
    // The save told why it failed. Ending now would lose the session (points, what was read,
    // the recycle bin's latest entries): the program stays open unless the learner says so, and
    // the next close tries again (a stick put back, a share back on line).
    return AskEndWithoutSaving(m_strPathName);
}

BOOL CPellixDoc::AskEndWithoutSaving(const CString& path)
{
    // The desktop session is ending: nobody is there to answer, and the program ends whatever
    // is said; the session goes aside rather than with it.
    if (pellix::ui::SessionEnding()) {
        KeepAside();
        return TRUE;
    }
    const CString text = pellix::TranslatedWithName(
        pellix::FromUtf8("Das Profil \"%1\" konnte nicht gespeichert werden.\r\nWenn Sie das Programm jetzt "
                         "beenden, gehen die Änderungen dieser Sitzung verloren.\r\n\r\nTrotzdem beenden?"),
        path);
    return AfxMessageBox(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

namespace {

constexpr const char* kKeptAsideValue = "KeptAside";
bool g_allStored = true;

} // namespace

BOOL CPellixDoc::KeepAside()
{
    const CString title = CFileName(m_strPathName).GetFileTitle();
    const std::string folder = pellix::paths::AppDataDir() + "/Nicht gespeichert";
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, " %Y-%m-%d %H-%M-%S", &local);
    // A long profile name leaves no room for the time and a number: it is cut, at a character,
    // or the file could not be made at all.
    std::string base = pellix::ToUtf8(title.IsEmpty() ? CString("Profil") : title);
    const size_t room = NAME_MAX - std::strlen(stamp) - std::strlen(" (99).pdt");
    if (base.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.resize(cut);
    }
    base += stamp;
    CString kept;
    // A new name each time: an earlier end's file is never written over.
    for (int n = 1; n < 100 && kept.IsEmpty(); ++n) {
        const std::string candidate = folder + "/" + base + (n > 1 ? " (" + std::to_string(n) + ")" : "") + ".pdt";
        if (::access(candidate.c_str(), F_OK) != 0)
            kept = pellix::FromNativePath(candidate);
    }
    const bool written = !kept.IsEmpty() && pellix::MakeFolders(folder) == 0 && DoSave(kept, FALSE);
    NoteNotStored(m_strPathName, written ? kept : CString());
    return written ? TRUE : FALSE;
}

BOOL CPellixDoc::AllStored()
{
    return g_allStored ? TRUE : FALSE;
}

void CPellixDoc::ForgetNotStored()
{
    g_allStored = true;
}

void CPellixDoc::NoteNotStored(const CString& what, const CString& keptIn)
{
    g_allStored = false;
    const std::string name = pellix::ToUtf8(what);
    if (keptIn.IsEmpty()) {
        std::fprintf(stderr, "pellix: %s could not be saved, nor kept elsewhere\n", name.c_str());
        return;
    }
    std::fprintf(stderr, "pellix: %s could not be saved; it is kept in %s\n", name.c_str(),
                 pellix::ToNativePath(keptIn).c_str());
    // Named by the next start, with any an earlier end kept that no start has named yet.
    CRegKey key;
    if (key.Create(HKEY_CURRENT_USER, pellix::core::CompanyAppKeyPath(), nullptr, REG_OPTION_NON_VOLATILE,
                   KEY_READ | KEY_WRITE) != ERROR_SUCCESS)
        return;
    char earlier[4096] = {};
    ULONG chars = sizeof earlier;
    CString list;
    if (key.QueryStringValue(kKeptAsideValue, earlier, &chars) == ERROR_SUCCESS)
        list = CString(earlier) + "\n";
    key.SetStringValue(kKeptAsideValue, list + keptIn);
}

CString CPellixDoc::KeptAsideText()
{
    CRegKey key;
    if (key.Open(HKEY_CURRENT_USER, pellix::core::CompanyAppKeyPath(), KEY_READ) != ERROR_SUCCESS)
        return {};
    char files[4096] = {};
    ULONG chars = sizeof files;
    if (key.QueryStringValue(kKeptAsideValue, files, &chars) != ERROR_SUCCESS || !files[0])
        return {};
    return pellix::Translated(pellix::FromUtf8("Beim letzten Beenden konnte nicht alles gespeichert werden. Die "
                                               "Sitzung wurde hier aufbewahrt:")) +
           "\n\n" + CString(files);
}

void CPellixDoc::ForgetKeptAside()
{
    CRegKey key;
    if (key.Open(HKEY_CURRENT_USER, pellix::core::CompanyAppKeyPath(), KEY_READ | KEY_WRITE) == ERROR_SUCCESS)
        key.DeleteValue(kKeptAsideValue);
}

BOOL CPellixDoc::IsStored() const
{
    return App().m_nProfileMode != 0 && !m_strPathName.IsEmpty();
}

BOOL CPellixDoc::SaveNow()
{
    if (!IsStored()) {
        CString text = pellix::FromUtf8("Das Profil wird in dieser Sitzung nicht gespeichert: es kann nichts in den "
                                        "Papierkorb gelegt werden.");
        pellix::TranslateText(text);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The path and the window's title stay as they are.
    return DoSave(m_strPathName, FALSE);
}

void CPellixDoc::ResetOptions()
{
    m_nPasses = 30;
    m_lfReadingFont = ScreenArial20();
    m_strFontLabel = "Standard";
    m_nFontSize = 200;
    m_nInputPauseMs = 1000;
    m_nFixationMs = 1000;
    m_bShowAuthorNote = 1;
    m_bKeepWordsToRepeat = 1;
    m_DiagSettings = m_DiagDefaults;
    m_TextProps = m_TextPropDefaults;
    m_nBeepChannel = 1;
    m_nPrintColour1 = 0xD1702E;
    m_nPrintColour2 = 0x0532E4;
    m_bPrintFocusFrame = m_bPrintArcs = m_bPrintExtraSpace = m_bPrintColouredArcs = m_bPrintColouredSegments = 0;
    m_strPrintLineSpacing = "1.0";
    m_nPrintSegmentation = 80;
    UpdateViews(nullptr, 4);
}

void CPellixDoc::UpdateViews(CView* sender, LPARAM hint, CObject* info)
{
    CWinAppEx& app = App();
    app.SetWndNoTranslation(nullptr);
    if (hint == 5 || hint == 7)
        SetTitle(PellixTitleText());
    UpdateAllViews(sender, hint, info);
}

void CPellixDoc::OnLanguageChanged()
{
    RebuildLists();
    // The tree and the language selector are the views that act on it; the others ignore it.
    UpdateViews(nullptr, 5);
}

CTextProp* CPellixDoc::FindTextProp(const CString& name)
{
    for (POSITION p = m_TextProps.GetHeadPosition(); p;) {
        CTextProp* prop = m_TextProps.Element(m_TextProps.GetNext(p));
        if (prop && prop->m_Name == name)
            return prop;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lists from the folders

void CPellixDoc::RebuildLists()
{
    CWaitCursor wait;
    CWinAppEx& app = App();
    m_DiagDefaults.RemoveAllAndDelete();
    m_TextPropDefaults.RemoveAllAndDelete();
    m_WordLists.RemoveAllAndDelete();

    const CFileName config = app.GetPathConfigFiles();
    for (const auto& f : FilesMatching(config, "*" + LoadText(IDS_CORE_PRP_EXTENSION))) {
        CTextProp prop;
        if (prop.OnOpenDocument(config ^ FoundName(f), FALSE)) {
            prop.m_Filename = FoundName(f);
            m_TextPropDefaults.AddCopy(prop);
        }
    }
    // Exercise settings and word lists in the diagnosis library's own forms and extensions.
    for (const auto& f : FilesMatching(config, "*" + diagnose::Str(diagnose::kIdSettingsExtension))) {
        CEinstellungenDialog settings;
        if (!settings.OnOpenDocument(config ^ FoundName(f), FALSE))
            continue;
        settings.m_strFilePath = FoundName(f);
        switch (static_cast<int>(settings.m_eTestType)) {
        case 17: settings.m_nRunMode = 1; break;
        case 18: settings.m_nRunMode = 2; break;
        case 19: settings.m_nRunMode = 0; break;
        default: break;
        }
        m_DiagDefaults.AddCopy(settings);
    }
    const LANGUAGES_TYPE lang = app.GetLanguageKontent();
    const CFileName lists = app.GetPathWortlisten(lang) ^ app.GetLanguageKontentDIC(lang, FALSE);
    for (const auto& f : FilesMatching(lists, "*" + diagnose::Str(diagnose::kIdListExtension))) {
        CWortListeDlg list;
        if (!list.OnOpenDocument(lists ^ FoundName(f), FALSE))
            continue;
        list.m_strPfad = lists ^ FoundName(f);
        m_WordLists.AddFromWordList(list);
    }
    ScanStories(app.GetBaseDir() ^ "Bilder");
}

void CPellixDoc::ScanStories(const CString& folder)
{
    m_mapStoryPictures.RemoveAll();
    m_mapListStories.RemoveAll();
    for (const auto& f : FilesMatching(folder, "*.bmp")) {
        const CString title = CFileName(FoundName(f)).GetFileTitle();
        const int blank = title.ReverseFind(' ');
        const CString story = blank < 0 ? CString() : title.Left(blank);
        DWORD count = 0;
        m_mapStoryPictures.Lookup(story, count);
        m_mapStoryPictures.SetAt(story, count + 1);
    }
    for (const auto& f : FilesMatching(folder, "*.txt")) {
        const CString title = CFileName(FoundName(f)).GetFileTitle();
        DWORD known = 0;
        if (m_mapStoryPictures.Lookup(title, known))
            continue;
        const int highest = HighestListedNumber(CFileName(folder) ^ FoundName(f), kMaxStoryPictures);
        m_mapStoryPictures.SetAt(title, static_cast<DWORD>(highest));
        m_mapListStories.SetAt(title, static_cast<DWORD>(highest));
    }
}
