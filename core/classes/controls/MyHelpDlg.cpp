/*
 * Runs the help dialog, a resizable top-most window whose dialog template is registered with the
 * core resource module when the program starts. Topic numbers go through m_mapTopics, which
 * OnInitDialog fills from the index files, to a page name. LoadPage then turns that name into an
 * RTF file in the instructions folder and loads it into m_Page. Whenever the page control shows a
 * page, UpdateHistoryButtons enables "Zurück" and "Vor" to match its history. OnSize keeps the
 * buttons placed around the page, and a 500 ms timer keeps raising the window.
 */
#include "core/classes/controls/MyHelpDlg.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Resources.h"

#include <algorithm>
#include <filesystem>
#include <vector>

IMPLEMENT_DYNAMIC(CMyHelpDlg, CDialog)

BEGIN_MESSAGE_MAP(CMyHelpDlg, CDialog)
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_BN_CLICKED(CMyHelpDlg::IDC_PRINT, OnPrint)
    ON_BN_CLICKED(CMyHelpDlg::IDC_BACK, OnBack)
    ON_BN_CLICKED(CMyHelpDlg::IDC_FORWARD, OnForward)
END_MESSAGE_MAP()

namespace {

// The page control's distance to the dialog's edges, in pixels.
constexpr int kMarginTop = 40;
constexpr int kMarginLeft = 10;
constexpr int kMarginBottom = 50;
constexpr int kMarginRight = 10;
// The gap between the history buttons and the page below them.
constexpr int kHeaderGap = 6;

HINSTANCE CoreModule()
{
    return pellix::RegisterResourceModule("core");
}

pellix::ui::DialogTemplate HelpTemplate()
{
    using pellix::ui::Text;
    pellix::ui::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    t.cx = 386;
    t.cy = 302;
    t.caption = Text("Hilfe");
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    t.items = {
        {"BUTTON", Text("Schließen"), IDCANCEL, 7, 281, 50, 14, child},
        {"BUTTON", Text("Drucken"), CMyHelpDlg::IDC_PRINT, 73, 281, 50, 14, child},
        // Above the page, outside its text: the steps back and forth through the pages shown.
        {"BUTTON", Text("Zurück"), CMyHelpDlg::IDC_BACK, 7, 4, 50, 14, child | WS_DISABLED},
        {"BUTTON", Text("Vor"), CMyHelpDlg::IDC_FORWARD, 63, 4, 50, 14, child | WS_DISABLED},
        {"RICHEDIT20A", {}, CMyHelpDlg::IDC_PAGE, 7, 22, 372, 254,
         WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
             ES_WANTRETURN},
    };
    return t;
}

// Runs during static initialisation, so the template for IDD is registered before any CMyHelpDlg
// is created.
const bool g_registered = [] {
    pellix::ui::RegisterDialogTemplate(CoreModule(), CMyHelpDlg::IDD, HelpTemplate());
    return true;
}();

CWnd* LiveWindow(HWND h)
{
    // The handles are kept instead of CWnd pointers, so a window destroyed in the meantime yields
    // nullptr rather than a stale object.
    return h && ::IsWindow(h) ? CWnd::FromHandle(h) : nullptr;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// "0x..." hexadecimal, else decimal; 0 when no digit follows. Saturates instead of wrapping.
ULONGLONG TopicNumber(const CString& text, int pos)
{
    // Example: "0x1A" gives base 16 and 26, and "42abc" gives 42 because parsing stops at the
    // first non-digit.
    int base = 10;
    if (pos + 1 < text.GetLength() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    ULONGLONG value = 0;
    for (; pos < text.GetLength(); ++pos) {
        const char c = text[pos];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        // This checks before multiplying, so value * base + digit can never pass ~0ULL; a too-long
        // number returns the maximum instead.
        if (value > (~0ULL - static_cast<ULONGLONG>(digit)) / static_cast<ULONGLONG>(base))
            return ~0ULL;
        value = value * static_cast<ULONGLONG>(base) + static_cast<ULONGLONG>(digit);
    }
    return value;
}

} // namespace

CMyHelpDlg::CMyHelpDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // Sets the bucket count of the topic hash table before the first SetAt.
    m_mapTopics.InitHashTable(17);
    m_Page.m_nMarginTop = kMarginTop;
    m_Page.m_nMarginLeft = kMarginLeft;
    m_Page.m_nMarginBottom = kMarginBottom;
    m_Page.m_nMarginRight = kMarginRight;
    // The history header of the page control is off because the dialog supplies its own "Zurück"
    // and "Vor" buttons above the page.
    m_Page.m_bHistoryHeader = false;
    // Hooks UpdateHistoryButtons to the page control, so the two buttons follow every page it
    // shows, including link clicks and history steps.
    m_Page.m_fnPageShown = [this] { UpdateHistoryButtons(); };
}

CMyHelpDlg::~CMyHelpDlg() = default;

void CMyHelpDlg::SetNotifyWindow(CWnd* wnd)
{
    m_hNotifyWnd = wnd ? wnd->m_hWnd : nullptr;
}

CWnd* CMyHelpDlg::GetNotifyWindow() const
{
    return LiveWindow(m_hNotifyWnd);
}

void CMyHelpDlg::SetCallerWindow(CWnd* wnd)
{
    m_hCallerWnd = wnd ? wnd->m_hWnd : nullptr;
}

CWnd* CMyHelpDlg::GetCallerWindow() const
{
    return LiveWindow(m_hCallerWnd);
}

void CMyHelpDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PRINT, m_btnPrint);
    DDX_Control(pDX, IDCANCEL, m_btnClose);
    DDX_Control(pDX, IDC_PAGE, m_Page);
    DDX_Control(pDX, IDC_BACK, m_btnBack);
    DDX_Control(pDX, IDC_FORWARD, m_btnForward);
}

BOOL CMyHelpDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CWinAppEx* app = AfxGetAppEx();
    // On Wine the print button is hidden rather than removed, and OnSize still positions it.
    if (app && app->GetRunningOnWine() && m_btnPrint.m_hWnd)
        m_btnPrint.ModifyStyle(WS_VISIBLE, 0);
    if (app) {
        // m_Page is registered through SetWndNoTranslation before Translate walks the dialog.
        app->SetWndNoTranslation(nullptr);
        app->SetWndNoTranslation(&m_Page);
        app->Translate(static_cast<CWnd*>(this));
        LoadTopicMap(app->GetBaseDir(), m_mapTopics);
    }
    // Places the dialog at (10, 10) in the top-most band and keeps its template size.
    SetWindowPos(reinterpret_cast<const CWnd*>(HWND_TOPMOST), 10, 10, 0, 0, SWP_NOSIZE);
    // Posted rather than sent, so the layout runs after initialisation. OnSize works from window
    // rectangles, not from the zero size passed in lParam.
    PostMessage(WM_SIZE, SIZE_RESTORED, 0);
    // Timer 1 fires every 500 ms and drives OnTimer.
    SetTimer(1, 500);
    return TRUE;
}

void CMyHelpDlg::ParseTopicLines(const CString& text, TopicMap& map)
{
    const int n = text.GetLength();
    // Each pass takes one line, from pos up to the next CR or LF, and then skips any run of line
    // breaks, so blank lines and CRLF pairs cost nothing.
    for (int pos = 0; pos < n;) {
        int end = pos;
        while (end < n && text[end] != '\r' && text[end] != '\n')
            ++end;
        int i = pos;
        pos = end;
        while (pos < n && (text[pos] == '\r' || text[pos] == '\n'))
            ++pos;
        while (i < end && IsBlank(text[i]))
            ++i;
        // Lines that are empty, blank only, or that start with "//" after leading blanks are
        // skipped.
        if (i >= end || (i + 1 < end && text[i] == '/' && text[i + 1] == '/'))
            continue;
        const int nameStart = i;
        while (i < end && !IsBlank(text[i]))
            ++i;
        const CString name = text.Mid(nameStart, i - nameStart);
        while (i < end && IsBlank(text[i]))
            ++i;
        // Cutting the text at end keeps the number from running into the next line.
        const ULONGLONG number = TopicNumber(text.Left(end), i);
        // A line without a number, or with the number 0, adds nothing. Example: "  Start 0x10"
        // maps 16 to "Start".
        if (name.IsEmpty() || number == 0)
            continue;
        // SetAt overwrites, so for a repeated number the line read last wins.
        map.SetAt(static_cast<UINT_PTR>(number), name);
    }
}

void CMyHelpDlg::LoadTopicMap(const CFileName& baseDir, TopicMap& map)
{
    CFileFind finder;
    std::vector<CString> files;
    for (BOOL more = finder.FindFile(baseDir ^ "Anweisungen" ^ "*.hm"); more;) {
        // FindNextFile returns FALSE on the last match while still making that file current, so it
        // is called before the file is examined and the last file is not lost.
        more = finder.FindNextFile();
        if (!finder.IsDirectory() && !finder.IsDots())
            files.push_back(finder.GetFilePath());
    }
    finder.Close();
    // The files are sorted with a case-sensitive compare, so the load order is fixed and a later
    // file overrides an earlier one for a repeated topic number.
    std::sort(files.begin(), files.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    for (const CString& file : files) {
        CStringEx text;
        // A file that cannot be read is skipped and the others still load.
        if (text.ReadFromFile(file, TRUE))
            ParseTopicLines(text, map);
    }
}

BOOL CMyHelpDlg::LoadPage(const CString& page)
{
    CWinAppEx* app = AfxGetAppEx();
    const CFileName folder = app ? app->GetAnweisungenDir(static_cast<LANGUAGES_TYPE>(255)) : CFileName();
    const CFileName path = folder ^ (page + ".rtf");
    // Pages are found without regard to case, as on the file systems they were written for.
    const std::string native = pellix::FindPathNoCase(path.View());
    std::error_code ec;
    // A failing filesystem check only sets ec, and it counts as "not found", as does an empty page
    // name.
    const bool found = !page.IsEmpty() && std::filesystem::is_regular_file(native, ec);
    if (found) {
        m_Page.LoadRTF(CFileName(pellix::FromNativePath(native)), 1, 1);
    } else {
        // On a miss the page shows an error text ending in the path that was tried.
        CString text = pellix::ui::Text("Fehler\r\nDie Anweisung für dieses Thema wurde nicht gefunden\r\n Datei: ");
        text += path;
        m_Page.SetWindowText(text);
    }
    // Every load, found or not, scrolls back to the top, focuses the page and hides its caret, so
    // the read-only text shows no cursor.
    m_Page.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    m_Page.SetFocus();
    m_Page.HideCaret();
    return found ? TRUE : FALSE;
}

BOOL CMyHelpDlg::ShowTopic(int topic, UINT)
{
    CString page;
    // The negative topic goes through unsigned, so -1 looks up 0xFFFFFFFF. Without an entry, the
    // page name is the decimal topic, for example 123 becomes "123.rtf".
    if (!m_mapTopics.Lookup(static_cast<UINT_PTR>(static_cast<unsigned>(topic)), page))
        page.Format("%d", topic);
    m_Page.SetWordWrap(true, 0);
    if (!LoadPage(page)) {
        // A missing topic page closes the whole dialog, and with it the application's help state
        // (see OnCancel).
        OnCancel();
        return FALSE;
    }
    // The page is created disabled in the template and is only enabled once a topic page loads.
    // ENM_LINK is added to the existing event mask so link notifications are sent.
    m_Page.EnableWindow(TRUE);
    const LRESULT mask = m_Page.SendMessage(EM_GETEVENTMASK, 0, 0);
    m_Page.SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(static_cast<DWORD>(mask) | ENM_LINK));
    return TRUE;
}

BOOL CMyHelpDlg::ShowPage(CString page)
{
    // Unlike ShowTopic, a missing page leaves the dialog open and does not change the page's
    // enabled state or event mask.
    return LoadPage(page);
}

void CMyHelpDlg::OnCancel()
{
    CDialog::OnCancel();
    // Closing the dialog also tells the application through CloseWinHelp.
    if (CWinAppEx* app = AfxGetAppEx())
        app->CloseWinHelp();
}

void CMyHelpDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (!m_Page.m_hWnd)
        return;
    // Only the page control is sized from the dialog; the buttons are then placed relative to the
    // page's new rectangle.
    m_Page.AdaptSizeToWnd(this);
    if (!m_btnClose.m_hWnd || !m_btnPrint.m_hWnd)
        return;
    CRect page, close;
    m_Page.GetWindowRect(&page);
    m_btnClose.GetWindowRect(&close);
    const int height = close.Height();
    close.left = page.left;
    // Close sits 10 pixels below the page at its left edge, and Print sits 10 pixels to the right
    // of Close with the same width and height.
    close.top = page.bottom + 10;
    close.bottom = close.top + height;
    CRect print(close.right + 10, close.top, close.right + 10 + close.Width(), close.bottom);
    ScreenToClient(&close);
    ScreenToClient(&print);
    m_btnClose.MoveWindow(&close, TRUE);
    m_btnPrint.MoveWindow(&print, TRUE);
    if (!m_btnBack.m_hWnd || !m_btnForward.m_hWnd)
        return;
    CRect back, forward;
    m_btnBack.GetWindowRect(&back);
    m_btnForward.GetWindowRect(&forward);
    const CSize backSize = back.Size(), forwardSize = forward.Size();
    // Back sits kHeaderGap above the page. Example: page top 100 and button height 23 give top 71;
    // Forward follows 10 pixels to its right.
    back = CRect(CPoint(page.left, page.top - kHeaderGap - backSize.cy), backSize);
    forward = CRect(CPoint(back.right + 10, back.top), forwardSize);
    ScreenToClient(&back);
    ScreenToClient(&forward);
    m_btnBack.MoveWindow(&back, TRUE);
    m_btnForward.MoveWindow(&forward, TRUE);
}

void CMyHelpDlg::OnTimer(UINT_PTR nIDEvent)
{
    // Brings the window to the top of its band every tick without activating it or changing its
    // size and position.
    SetWindowPos(reinterpret_cast<const CWnd*>(HWND_TOP), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    CDialog::OnTimer(nIDEvent);
}

void CMyHelpDlg::OnPrint()
{
    m_Page.PrintTheContents();
}

void CMyHelpDlg::OnBack()
{
    m_Page.LoadPreviusRTF();
}

void CMyHelpDlg::OnForward()
{
    m_Page.LoadNextRTF();
}

void CMyHelpDlg::UpdateHistoryButtons()
{
    const int shown = m_Page.GetHistoryIndex();
    const int count = static_cast<int>(m_Page.GetHistory().GetCount());
    // Example: three pages in the history with index 2 shown enable Back only, because 2 + 1 < 3
    // is false. An index of -1 disables both buttons.
    if (m_btnBack.m_hWnd)
        m_btnBack.EnableWindow(shown > 0);
    if (m_btnForward.m_hWnd)
        m_btnForward.EnableWindow(shown >= 0 && shown + 1 < count);
}
