// The window half of CLesenbase: a full-screen dialog without caption over the current monitor,
// the reading window inside a margin, keys turned into reading commands, the editor commands.
#include "core/classes/text/Lesenbase.h"

#include "core/CoreFunctions.h"
#include "core/classes/text/TextPropDialog.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/MessageSink.h"

#include <cmath>

namespace {
// Message numbers this file posts to itself; the message map routes WM_USER+1 to OnMyCarret and
// WM_USER+3 to OnMyTriggerMessage, which carries a reading command in wParam and its source in
// lParam.
constexpr UINT kCarret = WM_USER + 1;
constexpr UINT kTrigger = WM_USER + 3;
// Resource numbers given to CStringEx for the creation-failure message box and the editor's
// caption.
constexpr UINT kIdsCreateFailed = 31950;
constexpr UINT kIdsError = 27020;
constexpr UINT kIdsEditorTitle = 27031;
} // namespace

IMPLEMENT_DYNCREATE(CLesenbase, CDialog)

BEGIN_MESSAGE_MAP(CLesenbase, CDialog)
    ON_WM_CREATE()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_CTLCOLOR()
    ON_WM_CANCELMODE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
    ON_WM_SETCURSOR()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_USER + 1, OnMyCarret)
    ON_MESSAGE(WM_USER + 2, OnSetCursors)
    ON_MESSAGE(WM_USER + 3, OnMyTriggerMessage)
    ON_MESSAGE(WM_USER + 4, OnSetWindowPosition)
    ON_MESSAGE(WM_USER + 5, OnMyRecogniserMessage)
    ON_MESSAGE(WM_USER + 12, OnMyNotify)
    ON_MESSAGE(WM_USER + 22, OnMyOnsetDetectMessage)
    ON_COMMAND(4005, OnMenuNew)
    ON_COMMAND(4009, OnMenuLoad)
    ON_COMMAND(4002, OnMenuSave)
    ON_COMMAND(4004, OnMenuSaveas)
    ON_COMMAND(4034, OnMenuSaveWordList)
    ON_COMMAND(4007, OnMenuEnd)
    ON_COMMAND(4021, OnErweitertTest)
    ON_COMMAND(4029, OnMenuDebug)
    ON_COMMAND(4000, OnErweitertEditWords)
    ON_COMMAND(4028, OnMenuMakeWordList)
    ON_COMMAND(4031, OnErweitertEditNewWords)
    ON_COMMAND(4022, OnErweitertCompile)
    ON_COMMAND(4036, OnErweitertMultiCompile)
    ON_COMMAND(4035, OnMenuBuildCD)
    ON_COMMAND(4020, OnPropertiesEdit)
    ON_COMMAND(4023, OnPropertiesSaveas)
    ON_COMMAND(4024, OnPropertiesLoad)
    ON_COMMAND(4001, OnMenuCompilerOptions)
    ON_COMMAND(4030, OnMenuDatabaseOptions)
    ON_COMMAND(4037, OnMenuDBManager)
END_MESSAGE_MAP()

void CLesenbase::InitWindowMembers()
{
    // Must run before CreateLesefenster, which passes m_dwWindowStyle (now with WS_BORDER) to
    // Create and reads the margins. Example: a scaling factor of 1.5 gives lround(49.5) = 50
    // pixels on every side.
    m_Lesefenster.SetTextBackgroundColor(RGB(255, 255, 255));
    m_Lesefenster.m_dwWindowStyle |= WS_BORDER;
    const int margin = static_cast<int>(std::lround(33 * ::GetScalingfactor()));
    m_nRandX = margin;
    m_nRandY = margin;
    m_pBackgroundBrush = std::make_unique<CBrush>(RGB(192, 192, 192));
}

// No data exchange: the one control, the reading window, is created in code, not from the
// template.
void CLesenbase::DoDataExchange(CDataExchange*) {}

// --- Hooks -----------------------------------------------------------------------------------

LRESULT CLesenbase::OnSetCursors(WPARAM, LPARAM) { return 0; }
// Base hooks that ignore their message; only OnMyCarret answers 1, the others 0. A derived reading
// or editing window overrides the ones it needs.
LRESULT CLesenbase::OnMyCarret(WPARAM, LPARAM) { return 1; }
LRESULT CLesenbase::OnMyRecogniserMessage(WPARAM, LPARAM) { return 0; }
LRESULT CLesenbase::OnMyOnsetDetectMessage(WPARAM, LPARAM) { return 0; }
LRESULT CLesenbase::OnMyNotify(WPARAM, LPARAM) { return 0; }
// The base ignores every reading command, so keys still post commands, but nothing happens until a
// derived window overrides this.
int CLesenbase::TriggerHandler(WPARAM, LPARAM) { return 0; }
int CLesenbase::SelectAndLoad(int) { return 0; }
int CLesenbase::SelectAndSave(int) { return 0; }
void CLesenbase::TimerHandler(UINT_PTR) {}
void CLesenbase::OnMenuSaveWordList() {}
void CLesenbase::OnMenuDatabaseOptions() {}
void CLesenbase::OnErweitertEditNewWords() {}
void CLesenbase::OnMenuMakeWordList() {}
void CLesenbase::OnMenuDebug() {}
void CLesenbase::OnMenuCompilerOptions() {}
void CLesenbase::OnErweitertMultiCompile() {}
void CLesenbase::OnMenuBuildCD() {}
void CLesenbase::OnMenuDBManager() {}
void CLesenbase::OnErweitertTest() {}
void CLesenbase::OnErweitertCompile() {}
void CLesenbase::OnErweitertEditWords() {}

// Virtual forwards to the global screen functions, so a derived window can change the screen area;
// PlaceOnScreen reaches the RECT overload through them.
CSize CLesenbase::GetScreenSize() { return ::GetScreenSize(); }
int CLesenbase::GetScreenSize(RECT* rect) { return ::GetScreenSize(rect); }
double CLesenbase::GetScalingfactor() { return ::GetScalingfactor(); }

// Always the whole text: every word, every phoneme, every page, no substitute texts; the second
// argument is ignored.
int CLesenbase::UpdateText(int mode, int)
{
    CString text = GetTextFromStructure(mode, -1, -1, -1, 0);
    SetTextToLesefenster(text);
    return 0;
}

// The handle check makes this do nothing before the reading window exists or when the object is
// used without a window; the result is 1 either way.
int CLesenbase::SetTextToLesefenster(CString& text)
{
    if (m_Lesefenster.GetSafeHwnd())
        m_Lesefenster.SetWindowText(text);
    return 1;
}

// --- Creation and layout ---------------------------------------------------------------------

void CLesenbase::PlaceOnScreen()
{
    RECT screen{0, 0, 0, 0};
    GetScreenSize(&screen);
    // Width and height are taken from the rectangle; flags 0 let the position, the size and the
    // z-order (not topmost) all apply.
    SetWindowPos(reinterpret_cast<const CWnd*>(HWND_NOTOPMOST), screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top, 0);
}

int CLesenbase::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Placing comes first so the client rectangle CreateLesefenster reads already has the screen
    // size. The WM_SIZE this placement causes arrives before the reading window exists, which is
    // why OnSize checks its handle.
    PlaceOnScreen();
    CreateLesefenster();
    return 0;
}

// Lets any code re-place the window over the screen by posting WM_USER+4.
LRESULT CLesenbase::OnSetWindowPosition(WPARAM, LPARAM)
{
    PlaceOnScreen();
    return 0;
}

int CLesenbase::CreateLesefenster()
{
    CRect client;
    GetClientRect(&client);
    // Example: a 1920 x 1080 client area with 33-pixel margins gives a reading window from (33,
    // 33) to (1887, 1047).
    client.DeflateRect(m_nRandX, m_nRandY);
    m_Lesefenster.m_rcPlacement = client;
    // A failed creation is only reported; the result stays 0 and later calls skip the missing
    // window through their handle checks.
    if (!m_Lesefenster.Create(m_Lesefenster.m_dwWindowStyle, client, this, 0))
        pellix::GetMessageSink().MessageBox(GetSafeHwnd(), CStringEx(kIdsCreateFailed), CStringEx(kIdsError), MB_OK);
    return 0;
}

void CLesenbase::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (m_Lesefenster.GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        // The same margins as at creation, so the reading window follows every resize.
        client.DeflateRect(m_nRandX, m_nRandY);
        m_Lesefenster.MoveWindow(&client);
        m_Lesefenster.Invalidate();
    }
}

BOOL CLesenbase::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

HBRUSH CLesenbase::CtlColor(CDC*, UINT)
{
    // Reflected colour message: answers with the grey brush. It dereferences m_pBackgroundBrush,
    // so InitWindowMembers must have made it.
    return static_cast<HBRUSH>(m_pBackgroundBrush->GetSafeHandle());
}

HBRUSH CLesenbase::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // The default brush is kept; every colour request also posts WM_USER+1 with lParam -1, so
    // OnMyCarret runs after the drawing that asked.
    PostMessage(kCarret, 0, static_cast<LPARAM>(-1));
    return brush;
}

// --- Keys, timers, closing -------------------------------------------------------------------

int CLesenbase::HandleKeyDown(UINT key, UINT, UINT)
{
    struct Mapping {
        UINT key;
        UINT command;
        LPARAM source;
    };
    // Pause is posted with the timer as source, the other keys with the key source; the loop stops
    // at the first match, and an unmapped key posts nothing.
    static constexpr Mapping kKeys[] = {
        {VK_PAUSE, LESEN_CMD_PAUSE, LESEN_SOURCE_TIMER},
        {VK_SPACE, LESEN_CMD_NEXT_SEGMENT, LESEN_SOURCE_KEY},
        {VK_PRIOR, LESEN_CMD_PREVIOUS_PAGE, LESEN_SOURCE_KEY},
        {VK_NEXT, LESEN_CMD_NEXT_PAGE, LESEN_SOURCE_KEY},
        {VK_LEFT, LESEN_CMD_PREVIOUS_WORD, LESEN_SOURCE_KEY},
        {VK_RIGHT, LESEN_CMD_NEXT_WORD, LESEN_SOURCE_KEY},
    };
    for (const Mapping& m : kKeys)
        if (m.key == key) {
            PostMessage(kTrigger, m.command, m.source);
            break;
        }
    return 1;
}

void CLesenbase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // A derived HandleKeyDown that returns 0 suppresses the dialog's default key handling; the
    // base always returns 1.
    if (HandleKeyDown(nChar, nRepCnt, nFlags))
        CDialog::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CLesenbase::OnTimer(UINT_PTR nIDEvent)
{
    TimerHandler(nIDEvent);
    CDialog::OnTimer(nIDEvent);
}

void CLesenbase::OnClose()
{
    // The partner is not owned: it is only asked to close, by a posted message, and only while its
    // window exists.
    if (m_pPartnerWnd && m_pPartnerWnd->GetSafeHwnd())
        m_pPartnerWnd->PostMessage(WM_CLOSE);
    CDialog::OnClose();
}

LRESULT CLesenbase::OnMyTriggerMessage(WPARAM wParam, LPARAM lParam)
{
    return TriggerHandler(wParam, lParam);
}

// --- Editor commands -------------------------------------------------------------------------

void CLesenbase::OnMenuNew()
{
    // Old words are freed and the display cache reset together, so the next display text is built
    // from the empty text rather than returned from the cache. The kept header values are cleared
    // so a new file does not inherit them.
    if (m_Lesefenster.GetSafeHwnd())
        m_Lesefenster.SetWindowText("");
    CleanupDynamicData();
    ResetDisplayCache();
    m_nHeaderMark = 0;
    m_dwKept = 0;
    m_strFileName = "noname.qby";
    SetWindowText(CStringEx(kIdsEditorTitle) + " - " + m_strFileName);
}

// Load and Save as pass 1 to the selection hooks, Save passes 0; the base hooks do nothing.
void CLesenbase::OnMenuLoad() { SelectAndLoad(1); }
void CLesenbase::OnMenuSave() { SelectAndSave(0); }
void CLesenbase::OnMenuSaveas() { SelectAndSave(1); }
void CLesenbase::OnMenuEnd() { PostMessage(WM_CLOSE); }

void CLesenbase::OnPropertiesEdit()
{
    CTextPropDialog dialog(0, this);
    dialog.SetProperties(m_TextProp);
    // Only an accepted dialog changes the properties and flags the reading window as modified.
    if (dialog.DoModal() != IDOK)
        return;
    m_TextProp = dialog.GetSelectedProperties();
    if (m_Lesefenster.GetSafeHwnd())
        m_Lesefenster.SetModify(TRUE);
}

void CLesenbase::OnPropertiesSaveas()
{
    m_TextProp.SelectAndSave(1);
}

void CLesenbase::OnPropertiesLoad()
{
    // Loading into a temporary leaves m_TextProp unchanged when the selection or the load fails.
    CTextProp loaded;
    if (!loaded.SelectAndLoad(1))
        return;
    m_TextProp = loaded;
    if (m_Lesefenster.GetSafeHwnd())
        m_Lesefenster.SetModify(TRUE);
}
