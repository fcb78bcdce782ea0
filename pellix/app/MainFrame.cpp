#include "pellix/app/MainFrame.h"

#include "boxtree/BoxtreeDoc.h"
#include "core/CoreFunctions.h"
#include "core/classes/app/CompanyKey.h"
#include "core/classes/app/ModalDialogGuard.h"
#include "core/classes/values/FileName.h"
#include "core/classes/values/StringEx.h"
#include "craftbay/EditorDoc.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/HelpTextsZip.h"
#include "pellix/app/Messages.h"
#include "pellix/app/OptionDialog.h"
#include "pellix/app/PellixApp.h"
#include "pellix/dialogs/RenameObjectDialog.h"
#include "pellix/dialogs/RenameTarget.h"
#include "pellix/panes/Home.h"
#include "pellix/panes/SprachSelectorView.h"
#include "pellix/tree/LeftView.h"
#include "pellix/tree/TreeNodes.h"
#include "platform/base/Registry.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/ContextHelp.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PlatformStrings.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/SessionEnd.h"
#include "platform/ui/TypedWork.h"
#include "platform/ui/WinApp.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace {

constexpr UINT kIdsRestoreDefaults = 61270;
constexpr UINT kIdsNote = 27144;
constexpr UINT kIdsError = 27020;
constexpr int kMenuPathMax = 260;
// The learner's width of the tree's column under the user's key; the column's least width and
// what a stored width leaves the right-hand pane at the least.
constexpr const char* kTreeWidthValue = "Baumbreite";
constexpr int kTreeColumnMinimum = 100;
constexpr int kRightPaneRoom = 200;

// The items the frame's menu never shows: help is reached by F1, and the translation and
// help-text commands are for the people who make the program, through their handlers only.
constexpr UINT kHiddenMenuItems[] = {ID_HELP_FINDER, ID_CONTEXT_HELP, ID_UEBERSETZUNG_OEFFNEN, ID_HILFSTEXTE_SPEICHERN};

CWinAppEx* App()
{
    return dynamic_cast<CWinAppEx*>(AfxGetApp());
}

void DeleteHiddenItems(CMenu& menu)
{
    for (UINT id : kHiddenMenuItems)
        menu.DeleteMenu(id, MF_BYCOMMAND);
}

// The first dialog at or above the window.
CWnd* DialogAtOrAbove(CWnd* wnd)
{
    for (CWnd* w = wnd; w; w = w->GetParent())
        if (dynamic_cast<CDialog*>(w))
            return w;
    return nullptr;
}

BOOL LostServerOfMainFrame(CString& reason);

} // namespace

int MainFrameColumnWidth(int screenWidth)
{
    return std::max(screenWidth / 5, 200);
}

PrintRoute FramePrintRoute(const char* rightViewClass, UINT nCommand)
{
    const std::string_view name = rightViewClass ? rightViewClass : "";
    if (nCommand != ID_FILE_PRINT && nCommand != ID_FILE_PRINT_PREVIEW)
        return PrintRoute::None;
    if (name == "CLesenRootView" || name == "CDruckstationView")
        return PrintRoute::Request;
    if (name == "CLesenView")
        return nCommand == ID_FILE_PRINT ? PrintRoute::Command : PrintRoute::None;
    return PrintRoute::None;
}

RenameKeyRoute FrameRenameKeyRoute(const RenameKeyState& state)
{
    if (!state.canRename || !state.renamingPane || state.labelEditOpen || state.inDialog)
        return RenameKeyRoute::None;
    return state.inPlaceList && state.rowChosen ? RenameKeyRoute::EditInPlace : RenameKeyRoute::Dialog;
}

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DEVICECHANGE()
    ON_WM_TIMER()
    ON_COMMAND(ID_LOESCHEN, OnLoeschen)
    ON_COMMAND(ID_UMBENENNEN, OnUmbenennen)
    ON_COMMAND(ID_NACH_OBEN, OnNachOben)
    ON_COMMAND(ID_NACH_UNTEN, OnNachUnten)
    ON_COMMAND(ID_STANDARD_WIEDERHERSTELLEN, OnStandardWiederherstellen)
    ON_COMMAND(ID_OPTIONEN, OnOptionen)
    ON_COMMAND(ID_HAUSAUFGABE_OEFFNEN, OnHausaufgabeOeffnen)
    ON_COMMAND(ID_UEBERSETZUNG_OEFFNEN, OnUebersetzungOeffnen)
    ON_COMMAND(ID_HILFSTEXTE_SPEICHERN, OnHilfstexteSpeichern)
    ON_COMMAND(ID_HELP, OnHelp)
    ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
    ON_COMMAND(ID_HELP_FINDER_OLD, OnHelpFinder)
    ON_COMMAND(ID_DEFAULT_HELP, OnHelpFinder)
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
    ON_UPDATE_COMMAND_UI(ID_UMBENENNEN, OnUpdateUmbenennen)
    ON_UPDATE_COMMAND_UI(ID_LOESCHEN, OnUpdateLoeschen)
    ON_UPDATE_COMMAND_UI(ID_NACH_OBEN, OnUpdateNachOben)
    ON_UPDATE_COMMAND_UI(ID_NACH_UNTEN, OnUpdateNachUnten)
    ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateFilePrint)
    ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdateFilePrintPreview)
    ON_MESSAGE(WM_FRAMECOMMAND, OnFrameCommand)
    ON_MESSAGE(WM_NETWORKQUIT, OnNetworkQuit)
    ON_MESSAGE(WM_NETWORKCOMMAND, OnNetworkCommand)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
{
    m_nIDHelp = IDR_MAINFRAME;
    // The chapter editor asks before it would save: a lost server is the reason it cannot.
    CEditorDoc::s_pfnServerLost = &LostServerOfMainFrame;
}

CMainFrame::~CMainFrame()
{
    if (CEditorDoc::s_pfnServerLost == &LostServerOfMainFrame)
        CEditorDoc::s_pfnServerLost = nullptr;
}

// --- Creation -------------------------------------------------------------------------------

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    if (CPellixApp* app = PellixApp())
        cs.lpszClass = app->m_strUniqueName.GetString();
    const CSize screen = GetScreenSize();
    cs.x = 0;
    cs.y = 0;
    cs.cx = screen.cx;
    cs.cy = screen.cy;
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    CWinAppEx* app = App();
    if (app && GetMenu()) {
        app->Translate(GetMenu());
        DrawMenuBar();
    }
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY)
        || !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!m_wndReBar.Create(this) || !m_wndReBar.AddBar(&m_wndToolBar))
        return -1;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 4))
        return -1;
    ShowControlBar(&m_wndToolBar, FALSE, FALSE);

    if (app) {
        CString value;
        if (app->GetNetworkOption("Shell", "Aktive Nutzer anzeigen", value)) {
            if (value == "SHOW_USER_ACTIVITY_ON")
                app->m_bUserActivity = 1;
            else if (value == "SHOW_USER_ACTIVITY_OFF")
                app->m_bUserActivity = 0;
        }
    }
    return 0;
}

int CMainFrame::GetScreenWidth() const
{
    return GetScreenSize().cx;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT /*lpcs*/, CCreateContext* pContext)
{
    const int stored = StoredTreeWidth();
    m_bTreeWidthChosen = stored > 0;
    const int w = m_bTreeWidthChosen ? stored : MainFrameColumnWidth(GetScreenWidth());
    // The tree is made first so that it becomes the frame's active view: print and preview
    // reach the right-hand view through it.
    CRuntimeClass* treeClass = pContext && pContext->m_pNewViewClass ? pContext->m_pNewViewClass : RUNTIME_CLASS(CLeftView);
    if (!m_wndSplitter.CreateStatic(this, 1, 2)
        || !m_wndLeftSplitter.CreateStatic(&m_wndSplitter, 2, 1, WS_CHILD | WS_VISIBLE, m_wndSplitter.IdFromRowCol(0, 0))
        || !m_wndLeftSplitter.CreateView(0, 0, treeClass, CSize(w, w), pContext)
        || !m_wndLeftSplitter.CreateView(1, 0, RUNTIME_CLASS(CSprachSelectorView), CSize(w, 90), pContext)
        || !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CHome), CSize(100, 100), pContext))
        return FALSE;
    SetTreeColumnWidth(w);
    m_wndSplitter.m_onBarDragged = [this] { m_bTreeWidthChosen = true; };
    if (CMenu* menu = GetMenu()) {
        DeleteHiddenItems(*menu);
        DrawMenuBar();
    }
    return TRUE;
}

void CMainFrame::SetTreeColumnWidth(int width)
{
    m_wndSplitter.SetColumnInfo(0, width, kTreeColumnMinimum);
    m_wndLeftSplitter.SetColumnInfo(0, width, kTreeColumnMinimum);
}

void CMainFrame::FitTreeColumn()
{
    CLeftView* tree = GetLeftView();
    if (m_bTreeWidthChosen || !tree)
        return;
    const int screen = GetScreenWidth();
    const int least = MainFrameColumnWidth(screen);
    const int most = std::max(least, screen / 3);
    SetTreeColumnWidth(std::max(tree->GetWidthShowingNames(least, most), tree->GetWidthTellingNamesApart(least, most)));
    m_wndSplitter.RecalcLayout();
}

int CMainFrame::StoredTreeWidth() const
{
    CRegKey key;
    DWORD width = 0;
    if (key.Open(HKEY_CURRENT_USER, pellix::core::CompanyAppKeyPath(), KEY_READ) != ERROR_SUCCESS
        || key.QueryDWORDValue(kTreeWidthValue, width) != ERROR_SUCCESS)
        return 0;
    // A width from a wider screen would leave the exercises no room: the column fits itself.
    const int stored = static_cast<int>(std::min<DWORD>(width, INT_MAX));
    return stored >= kTreeColumnMinimum && stored <= GetScreenWidth() - kRightPaneRoom ? stored : 0;
}

void CMainFrame::StoreTreeWidth()
{
    int width = 0, minimum = 0;
    if (!m_bTreeWidthChosen || !m_wndSplitter.GetSafeHwnd())
        return;
    m_wndSplitter.GetColumnInfo(0, width, minimum);
    CRegKey key;
    if (width > 0 && key.Create(HKEY_CURRENT_USER, pellix::core::CompanyAppKeyPath()) == ERROR_SUCCESS)
        key.SetDWORDValue(kTreeWidthValue, static_cast<DWORD>(width));
}

BOOL CMainFrame::RebuildMenu()
{
    auto menu = std::make_unique<CMenu>();
    if (!menu->LoadMenu(IDR_MAINFRAME))
        return FALSE;
    DeleteHiddenItems(*menu);
    if (CWinAppEx* app = App())
        app->Translate(menu.get());
    SetMenu(menu.get());
    m_hMenuDefault = menu->GetSafeHmenu();
    DrawMenuBar();
    // The menu of an earlier change goes only now that the frame no longer shows it.
    m_pMenu = std::move(menu);
    return TRUE;
}

// --- Panes ----------------------------------------------------------------------------------

CLeftView* CMainFrame::GetLeftView() const
{
    return dynamic_cast<CLeftView*>(m_wndLeftSplitter.GetSafeHwnd() ? m_wndLeftSplitter.GetPane(0, 0) : nullptr);
}

CView* CMainFrame::GetSprachSelectorView() const
{
    return dynamic_cast<CView*>(m_wndLeftSplitter.GetSafeHwnd() ? m_wndLeftSplitter.GetPane(1, 0) : nullptr);
}

CView* CMainFrame::GetRightView() const
{
    return dynamic_cast<CView*>(m_wndSplitter.GetSafeHwnd() ? m_wndSplitter.GetPane(0, 1) : nullptr);
}

BOOL CMainFrame::RightViewIs(const char* className) const
{
    CView* view = GetRightView();
    CRuntimeClass* wanted = CRuntimeClass::FromName(className);
    return view && wanted && view->IsKindOf(wanted);
}

CPellixDoc* CMainFrame::GetPellixDoc() const
{
    if (CLeftView* tree = GetLeftView())
        return tree->GetDocument();
    return dynamic_cast<CPellixDoc*>(GetActiveDocument());
}

void CMainFrame::PostToTree(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CLeftView* tree = GetLeftView())
        tree->PostMessage(message, wParam, lParam);
}

void CMainFrame::SetStatusText(UINT nStringId)
{
    if (!m_wndStatusBar.GetSafeHwnd())
        return;
    const CString text = nStringId ? CString(CStringEx(nStringId)) : CString();
    m_wndStatusBar.SetText(text, 0, SBT_NOBORDERS);
}

void CMainFrame::RouteToRightView(const char* className, UINT nID)
{
    // The views of later areas handle these commands in their own message maps; the frame only
    // decides which view may get them.
    if (RightViewIs(className))
        GetRightView()->OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr);
}

// --- Edit commands --------------------------------------------------------------------------

void CMainFrame::OnLoeschen()
{
    static const char* const kDeleting[] = {"CTrashFormView", "CBookView", "CTexteEditView", "CListEditorView",
                                            "CDiagnoseView"};
    for (const char* name : kDeleting)
        if (RightViewIs(name)) {
            RouteToRightView(name, ID_LOESCHEN);
            return;
        }
}

void CMainFrame::OnUmbenennen()
{
    CRenameObjectDialog dialog(this);
    dialog.DoModal();
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F2 && GetKeyState(VK_CONTROL) >= 0
        && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0) {
        auto* target = dynamic_cast<CRenameTarget*>(GetRightView());
        CListCtrl* list = target ? target->GetRenameList() : nullptr;
        RenameKeyState state;
        state.canRename = m_bCanRename != 0;
        state.renamingPane = target != nullptr;
        state.inPlaceList = list && (list->GetStyle() & LVS_EDITLABELS);
        state.rowChosen = list && list->GetNextItem(-1, LVNI_SELECTED) >= 0;
        state.labelEditOpen = list && list->GetEditControl();
        state.inDialog = AfxIsModalRunning() || DialogAtOrAbove(CWnd::FromHandle(pMsg->hwnd));
        switch (FrameRenameKeyRoute(state)) {
        case RenameKeyRoute::EditInPlace: {
            const int row = list->GetNextItem(-1, LVNI_SELECTED);
            list->SetFocus();
            list->EnsureVisible(row, FALSE);
            list->EditLabel(row);
            return TRUE;
        }
        case RenameKeyRoute::Dialog:
            OnUmbenennen();
            return TRUE;
        case RenameKeyRoute::None:
            break;
        }
    }
    return CFrameWnd::PreTranslateMessage(pMsg);
}

void CMainFrame::OnNachOben()
{
    RouteToRightView("CBookView", ID_NACH_OBEN);
}

void CMainFrame::OnNachUnten()
{
    RouteToRightView("CBookView", ID_NACH_UNTEN);
}

void CMainFrame::OnUpdateUmbenennen(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bCanRename != 0);
}

void CMainFrame::OnUpdateLoeschen(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bCanDelete != 0);
}

void CMainFrame::OnUpdateNachOben(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bCanMoveUp != 0);
}

void CMainFrame::OnUpdateNachUnten(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bCanMoveDown != 0);
}

// --- Printing -------------------------------------------------------------------------------
// The frame answers print and preview before the active view (normally the tree) does, so the
// entry is enabled by the same table that carries the command to the right-hand view.

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if ((nID == ID_FILE_PRINT || nID == ID_FILE_PRINT_PREVIEW) && (nCode == CN_COMMAND || nCode == static_cast<int>(CN_UPDATE_COMMAND_UI))
        && CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

PrintRoute CMainFrame::RightViewPrintRoute(UINT nCommand) const
{
    for (const char* name : {"CLesenRootView", "CDruckstationView", "CLesenView"})
        if (RightViewIs(name))
            return FramePrintRoute(name, nCommand);
    return PrintRoute::None;
}

void CMainFrame::OnUpdateFilePrint(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(RightViewPrintRoute(ID_FILE_PRINT) != PrintRoute::None);
}

void CMainFrame::OnUpdateFilePrintPreview(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(RightViewPrintRoute(ID_FILE_PRINT_PREVIEW) != PrintRoute::None);
}

void CMainFrame::OnFilePrint()
{
    switch (RightViewPrintRoute(ID_FILE_PRINT)) {
    case PrintRoute::Request:
        GetRightView()->PostMessage(WM_PRINTREQUEST, ID_FILE_PRINT);
        break;
    case PrintRoute::Command:
        GetRightView()->OnCmdMsg(ID_FILE_PRINT, CN_COMMAND, nullptr, nullptr);
        break;
    case PrintRoute::None:
        break;
    }
}

void CMainFrame::OnFilePrintPreview()
{
    if (RightViewPrintRoute(ID_FILE_PRINT_PREVIEW) == PrintRoute::Request)
        GetRightView()->PostMessage(WM_PRINTREQUEST, ID_FILE_PRINT_PREVIEW);
}

// --- Restore defaults -----------------------------------------------------------------------

std::shared_ptr<CBoxtreeDoc> CMainFrame::GetHomeworkDocumentOf(HTREEITEM item)
{
    CLeftView* tree = GetLeftView();
    if (!tree)
        return nullptr;
    std::weak_ptr<CBoxtreeDoc> doc;
    if (!tree->OpenHomeworkDocument(tree->GetHomeworkPath(item), doc))
        return nullptr;
    return doc.lock();
}

void CMainFrame::OnStandardWiederherstellen()
{
    CLeftView* tree = GetLeftView();
    CPellixDoc* doc = GetPellixDoc();
    if (!tree || !doc)
        return;
    HTREEITEM top = tree->GetTopLevelItem(tree->GetTreeCtrl().GetSelectedItem());
    const CString question = CStringEx(kIdsRestoreDefaults);
    const CString caption = CStringEx(kIdsNote);
    if (!top || tree->GetItemIconId(top) != kHomeworkNodeKind) {
        if (MessageBox(question, caption, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
            return;
        doc->ResetOptions();
        doc->SetModifiedFlag(TRUE);
        PostToTree(WM_TREEREFRESH, 0);
        return;
    }
    if (MessageBox(tree->GetTreeCtrl().GetItemText(top) + "\r\n" + question, caption,
                   MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    std::shared_ptr<CBoxtreeDoc> homework = GetHomeworkDocumentOf(top);
    if (!homework)
        return;
    // Each task falls back to the settings it was given with; the profile's options stay.
    CBoxtreeFrame& root = homework->m_RootFrame;
    for (POSITION pos = root.GetHeadPosition(); pos;) {
        auto* task = dynamic_cast<CBoxtreeFrame*>(root.GetNext(pos));
        if (!task)
            continue;
        while (task->GetAt("LeseEinstellungenAktuell"))
            task->RemoveAt(CString("LeseEinstellungenAktuell"));
        while (task->GetAt("DiagEinstellungAktuell"))
            task->RemoveAt(CString("DiagEinstellungAktuell"));
    }
    doc->UpdateViews(tree, 0);
}

// --- Options --------------------------------------------------------------------------------

void CMainFrame::OnOptionen()
{
    CWinAppEx* app = App();
    CPellixDoc* doc = GetPellixDoc();
    if (!app || !doc)
        return;
    const LANGUAGES_TYPE interfaceBefore = app->GetLanguageInterface();
    const LANGUAGES_TYPE contentBefore = app->GetLanguageKontent();
    {
        COptionDialog dialog(doc, this);
        pellix::core::ModalDialogGuard noNetworkEnd;
        dialog.DoModal();
    }
    app->SaveLanguageData();
    if (interfaceBefore == app->GetLanguageInterface() && contentBefore == app->GetLanguageKontent()) {
        if (CPellixApp* pellix = PellixApp())
            doc->SetTitle(pellix->GetTitleText());
        doc->UpdateViews(nullptr, 0);
        return;
    }
    if (CPellixApp* pellix = PellixApp())
        pellix->FillSegmentationNames();
    RebuildMenu();
    doc->OnLanguageChanged();
}

// --- Homework, translation, help texts ------------------------------------------------------

void CMainFrame::OnHausaufgabeOeffnen()
{
    if (CLeftView* tree = GetLeftView())
        tree->ChooseHomeworkFile();
}

void CMainFrame::OnUebersetzungOeffnen()
{
    if (CWinAppEx* app = App()) {
        CString text;
        app->OpenTranslateDialog(text);
    }
}

void CMainFrame::OnHilfstexteSpeichern()
{
    CWinAppEx* app = App();
    if (!app)
        return;
    const LANGUAGES_TYPE lang = app->GetLanguageInterface();
    const CString name = "PellixAnweisungen" + app->GetLanguageKontentDIC(lang, FALSE) + ".zip";
    CFileDialog dialog(FALSE, "*.zip", name, OFN_OVERWRITEPROMPT, "Zip-komprimierte Datei (*.zip)|*.zip||", this);
    if (dialog.DoModal() != IDOK)
        return;
    CWaitCursor wait;
    pellix::WriteHelpTextsZip(app->GetAnweisungenDir(lang), dialog.GetPathName());
}

// --- Help -----------------------------------------------------------------------------------

void CMainFrame::OnHelp()
{
    DWORD id = kMainWindowHelpId;
    if (CWnd* dialog = DialogAtOrAbove(CWnd::GetActiveWindow()); dialog && dialog->GetWindowContextHelpId())
        id = dialog->GetWindowContextHelpId();
    m_bHelpCalled = 1;
    WinHelp(id, HELP_CONTEXT);
}

void CMainFrame::OnHelpFinder()
{
    if (CWinApp* app = AfxGetApp())
        app->OnHelpFinder();
}

void CMainFrame::WinHelp(DWORD_PTR dwData, UINT nCmd)
{
    if (!m_bHelpCalled) {
        CWnd* active = CWnd::GetActiveWindow();
        if (active == this || DialogAtOrAbove(active)) {
            POINT pt{};
            GetCursorPos(&pt);
            if (CWnd* under = CWnd::FromHandle(::WindowFromPoint(pt)); under && under->GetWindowContextHelpId())
                dwData = under->GetWindowContextHelpId();
        }
    }
    m_bHelpCalled = 0;
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(dwData, nCmd);
}

// --- Private messages -----------------------------------------------------------------------

namespace {
// WM_FRAMECOMMAND: the language strip's choice, and the pane made anew once the tree has the
// new language's books.
constexpr WPARAM kChangeContentLanguage = 200;
constexpr WPARAM kShowPaneInContentLanguage = 203;
} // namespace

LRESULT CMainFrame::OnFrameCommand(WPARAM wParam, LPARAM lParam)
{
    CWinAppEx* app = App();
    switch (wParam) {
    case 0: {
        // A second start left the homework it was given in the registry.
        CRegKey key;
        if (key.Open(HKEY_CURRENT_USER, pellix::core::CompanyAppKeyPath(), KEY_READ | KEY_WRITE) == ERROR_SUCCESS) {
            char buffer[kMenuPathMax + 1] = {};
            DWORD type = 0;
            ULONG bytes = kMenuPathMax;
            if (key.QueryValue("HaToOpen", &type, buffer, &bytes) == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
                buffer[std::min<ULONG>(bytes, kMenuPathMax)] = '\0';
                if (CLeftView* tree = GetLeftView())
                    tree->OpenHomework(buffer);
                key.DeleteValue("HaToOpen");
            }
        }
        SetStatusText(static_cast<UINT>(lParam));
        break;
    }
    case 100:
        SetStatusText(static_cast<UINT>(lParam));
        break;
    case kChangeContentLanguage:
        if (app)
            app->SetLanguageKontent(static_cast<LANGUAGES_TYPE>(lParam));
        if (CPellixDoc* doc = GetPellixDoc()) {
            doc->RebuildLists();
            doc->UpdateViews(GetLeftView(), 5);
        }
        // The tree puts the new language's own books in place of the old ones first; then the
        // pane, which may show a book, lists or texts of the old language, follows.
        PostToTree(WM_TREECOMMAND, 20);
        PostMessage(WM_FRAMECOMMAND, kShowPaneInContentLanguage);
        break;
    case kShowPaneInContentLanguage:
        ShowPaneInContentLanguage();
        break;
    case 201:
        BroadcastProfile("USER_LOGON_PROFILE");
        break;
    case 202:
        BroadcastProfile("USER_LOGOFF_PROFILE");
        break;
    default:
        break;
    }
    return 0;
}

void CMainFrame::ShowPaneInContentLanguage()
{
    CLeftView* tree = GetLeftView();
    CPellixDoc* doc = GetPellixDoc();
    CRuntimeClass* home = CRuntimeClass::FromName("CHome");
    if (!tree || !doc || !home)
        return;
    CTreeCtrl& nodes = tree->GetTreeCtrl();
    HTREEITEM current = tree->GetCurrentItem();
    if (!current || !nodes.IsValidItem(current)) {
        // The node was a book of the old language and went with it: the new language's own
        // texts take its place, or the own material when there are none.
        current = static_cast<HTREEITEM>(doc->m_hTreeItems[pellix::tree::kSlotOwnMaterialRoot]);
        for (HTREEITEM child = current ? nodes.GetChildItem(current) : nullptr; child; child = nodes.GetNextSiblingItem(child))
            if (tree->GetItemIconId(child) == pellix::tree::kOwnTextsProject) {
                current = child;
                break;
            }
        if (!current || !nodes.SelectItem(current))
            return;
    }
    // A homework shows its own texts and lists, whatever the language strip says.
    const HTREEITEM parent = nodes.GetParentItem(current);
    const int kind = tree->GetItemIconId(current);
    if (kind == pellix::tree::kHomeworkFile || kind == pellix::tree::kHomeworkRemoved
        || (parent && tree->GetItemIconId(parent) == pellix::tree::kHomeworkFile))
        return;
    // The old pane goes first, so that even a pane of the same class is made anew and reads
    // what the new language has.
    const CString title = PellixApp() ? PellixApp()->GetTitleText() : CString();
    if (tree->ReplaceRightPane(home, title, TRUE))
        tree->UpdateRightView();
}

void CMainFrame::BroadcastProfile(const char* type)
{
    CPellixApp* app = PellixApp();
    if (!app)
        return;
    app->BroadcastNetwork(CPellixApp::NetworkId().ConvertIDToString(), type,
                          "<PROFILE>" + CString(app->GetProfileName()) + "</PROFILE>");
}

LRESULT CMainFrame::OnNetworkQuit(WPARAM /*wParam*/, LPARAM lParam)
{
    if (!App())
        return 0;
    const auto* text = reinterpret_cast<const CString*>(lParam);
    const CString reason = text ? *text : CString();
    if (m_bEndingForLostServer)
        return 0; // the program is ending already
    // From here work that cannot be stored goes to a file, not to a clipboard that ends with us.
    pellix::ui::ProgramWillEnd();
    // While one of our modal windows runs (a dialog, a box, a menu), the close would pull the
    // frame from under the code that opened it. The request is said only once and the server
    // has already freed this station's profile for the others, so it waits for the window's end
    // instead of being dropped.
    if (InsideModalLoop()) {
        m_strPendingNetworkQuit = reason;
        m_bNetworkQuitPending = true;
        WaitForOutermostLoop();
        return 0;
    }
    EndForLostServer(reason);
    return 0;
}

BOOL CMainFrame::ServerLost(CString& reason) const
{
    if (!m_bNetworkQuitPending && !m_bEndingForLostServer)
        return FALSE;
    reason = m_strPendingNetworkQuit;
    return TRUE;
}

namespace {

BOOL LostServerOfMainFrame(CString& reason)
{
    const auto* frame = dynamic_cast<const CMainFrame*>(AfxGetMainWnd());
    return frame && frame->ServerLost(reason);
}

} // namespace

bool CMainFrame::InsideModalLoop() const
{
    CWinAppEx* app = App();
    return (app && app->m_bNoModalDialog != 1) || AfxIsModalRunning();
}

void CMainFrame::WaitForOutermostLoop()
{
    if (m_bWaitingForOutermostLoop)
        return;
    m_bWaitingForOutermostLoop = true;
    SetTimer(kOutermostLoopTimer, kOutermostLoopCheckMs, nullptr);
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kOutermostLoopTimer) {
        CFrameWnd::OnTimer(nIDEvent);
        return;
    }
    if (InsideModalLoop())
        return; // the window still runs
    KillTimer(kOutermostLoopTimer);
    m_bWaitingForOutermostLoop = false;
    if (m_bNetworkQuitPending) {
        m_bNetworkQuitPending = false;
        m_bClosePending = false; // the end closes the frame itself
        EndForLostServer(m_strPendingNetworkQuit);
        return;
    }
    if (m_bClosePending) {
        m_bClosePending = false;
        SendMessage(WM_CLOSE);
    }
}

void CMainFrame::EndForLostServer(const CString& reason)
{
    // From here the close cannot be refused: the server has freed the profile for the others.
    m_bEndingForLostServer = true;
    // What is typed in a window that the close takes down goes to the end's file first, unasked,
    // as at the session's end.
    pellix::ui::KeepAllTypedWork();
    CString text = reason;
    if (pellix::ui::TypedWorkLost())
        text += "\n\n" + pellix::ui::TypedWorkNotKeptText();
    MessageBox(text, CStringEx(kIdsError), MB_OK | MB_ICONERROR);
    // Closed here, from the outermost loop this runs in, rather than posted: a message handled
    // before a posted close could open a box whose loop would close the frame under it.
    SendMessage(WM_CLOSE);
}

void CMainFrame::SaveProfileForLostServer(CPellixDoc& doc)
{
    CWinAppEx* app = App();
    const CString path = doc.GetPathName();
    if ((app && app->m_nProfileMode == 0) || path.IsEmpty())
        return;
    // The save asks first whether the profile is still this station's (another may have taken it
    // since the server freed it).
    if (doc.DoSave(path, TRUE))
        return;
    // The save said why it failed (mostly the share went with the server). Going on is no
    // choice here, so the session may still go to a place the learner picks; the path the
    // profile is opened from next time stays the same. Leaving the place dialog loses the
    // session, so that is asked once more.
    CString title = "Profil an einem anderen Ort speichern";
    pellix::TranslateText(title);
    const CFileName file(path);
    for (;;) {
        CFileDialog dialog(FALSE, "pdt", file.GetFileName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           "Pellix-Profil (*.pdt)|*.pdt||", this);
        dialog.m_ofn.strTitle = title;
        if (app)
            dialog.m_ofn.strInitialDir = app->m_PathDocuments;
        if (dialog.DoModal() == IDOK) {
            if (doc.DoSave(dialog.GetPathName(), FALSE))
                return;
            continue;
        }
        if (doc.AskEndWithoutSaving(path))
            return;
    }
}

LRESULT CMainFrame::OnNetworkCommand(WPARAM /*wParam*/, LPARAM lParam)
{
    const auto* text = reinterpret_cast<const CString*>(lParam);
    if (!text)
        return 0;
    CStringEx rest = *text;
    const CString command = rest.GetToken("*");
    CLeftView* tree = GetLeftView();
    if (command == "SET_HAUSAUFGABE") {
        if (tree) {
            tree->m_strChosenHomework = rest.GetToken("*");
            tree->PostMessage(WM_TREECOMMAND, 0);
        }
    } else if (command == "LOAD_HAUSAUFGABE") {
        if (tree) {
            CString path;
            if (CPellixDoc* doc = GetPellixDoc())
                path = doc->GetPathName();
            const int dot = path.ReverseFind('.');
            const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
            if (dot > slash)
                path = path.Left(dot);
            path += ".hal";
            tree->m_strChosenHomework = !path.IsEmpty() && CFileName(path).Exist() ? path : CString();
            tree->PostMessage(WM_TREECOMMAND, 0);
        }
    } else if (command == "LOAD_TEXTE") {
        PostToTree(WM_TREECOMMAND, 2);
    } else if (command == "SEND_LOGIN_NAME") {
        PostMessage(WM_FRAMECOMMAND, 201);
    }
    return 0;
}

BOOL CMainFrame::OnDeviceChange(UINT nEventType, DWORD_PTR dwData)
{
    // The tree folds a burst of notices into one search.
    PostToTree(WM_DEVICECHANGE, nEventType, static_cast<LPARAM>(dwData));
    return TRUE;
}

void CMainFrame::OnClose()
{
    // A close that a modal window's loop delivers (a box a handler opened, a question of the
    // save) would free the frame, its views and the profile under the code that opened the
    // window, whoever posted it: it is carried out once the outermost loop is back.
    if (InsideModalLoop()) {
        if (!m_bDecidingClose) {
            m_bClosePending = true;
            WaitForOutermostLoop();
        }
        return;
    }
    m_bClosePending = false;
    // As a document frame closes: the document may keep it open; the profile saves itself here.
    // A lost server's end is never refused.
    CPellixDoc* profile = GetPellixDoc();
    CDocument* doc = profile ? profile : GetActiveDocument();
    bool stay = false;
    m_bDecidingClose = true;
    if (m_bEndingForLostServer) {
        if (profile)
            SaveProfileForLostServer(*profile);
    } else if (doc) {
        // The save's boxes run modal loops: a lost server's end delivered by them would close
        // the frame and free the profile under this close. It waits, and is answered when the
        // learner stays.
        pellix::core::ModalDialogGuard noNetworkEnd;
        stay = !doc->SaveModified();
    }
    m_bDecidingClose = false;
    if (stay)
        return;
    StoreTreeWidth();
    // The others hear of the logoff only when the program really ends, with its profile saved.
    SendMessage(WM_FRAMECOMMAND, 202);
    CFrameWnd::OnClose();
}
