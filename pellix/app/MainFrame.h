#pragma once
// The main window: the tree and the language strip on the left, the exchangeable right-hand
// view on the right, a status bar, a hidden tool bar and menu 128. It carries out the commands
// that are not the views' own, enables them, takes the private messages other windows and the
// network library post to it and hands device notices on to the tree.
#include "pellix/app/Splitter.h"
#include "platform/ui/ContextHelp.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ReBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"

#include <memory>

class CLeftView;
class CBoxtreeDoc;
class CMenu;
class CPellixDoc;

// From the network library to the frame. Both carry their text as a CString the queue owns
// (lParam, pellix::ui::PostMessageOwned): a pointer into the library's buffer would be stale by
// the time the message arrives.
inline constexpr UINT WM_NETWORKQUIT = WM_USER + 14;
inline constexpr UINT WM_NETWORKCOMMAND = WM_USER + 15;

// The frame's commands (menu 128, tool bar 128).
inline constexpr UINT ID_OPTIONEN = 32771;
inline constexpr UINT ID_UMBENENNEN = 32773;
inline constexpr UINT ID_LOESCHEN = 32774;
inline constexpr UINT ID_STANDARD_WIEDERHERSTELLEN = 32775;
inline constexpr UINT ID_HAUSAUFGABE_OEFFNEN = 32778;
inline constexpr UINT ID_UEBERSETZUNG_OEFFNEN = 32779;
inline constexpr UINT ID_HILFSTEXTE_SPEICHERN = 32780;
inline constexpr UINT ID_NACH_OBEN = 32785;
inline constexpr UINT ID_NACH_UNTEN = 32796;
// The old help-finder command some menus still send.
inline constexpr UINT ID_HELP_FINDER_OLD = 869;
// The frame's resources: menu, tool bar and its bitmap, and the main window's help id.
inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr DWORD kMainWindowHelpId = 131200;
// The node kind (icon id) of the homework root.
inline constexpr int kHomeworkNodeKind = 2237;

// The left column to start with: a fifth of the screen, never narrower than 200 pixels.
int MainFrameColumnWidth(int screenWidth);

// How print (57607) and preview (57609) reach a right-hand view of a class: the reward pictures
// and the print station take WM_PRINTREQUEST; the reading view prints through its own command
// handler and has no preview. The menu entry is enabled exactly when the route is not None.
enum class PrintRoute { None, Request, Command };
PrintRoute FramePrintRoute(const char* rightViewClass, UINT nCommand);

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // The tree, pane (0,0) of the inner splitter; null when that pane holds something else.
    CLeftView* GetLeftView() const;
    // The language strip, pane (1,0) of the inner splitter.
    CView* GetSprachSelectorView() const;
    // The right-hand view, pane (0,1) of the outer splitter.
    CView* GetRightView() const;
    // Whether the right-hand view is of the named class (or derives from it).
    BOOL RightViewIs(const char* className) const;
    CStatusBar* GetStatusBar() { return &m_wndStatusBar; }

    // The tree's column: from MainFrameColumnWidth on, as wide as it takes to show the names of
    // the open levels whole and for no two names of one level to look alike when cut, within a
    // third of the screen. A width the
    // learner dragged stays, also for the next start ("Baumbreite" under the user's key).
    void FitTreeColumn();

    // Print and preview are decided here before the active view sees them (see FramePrintRoute).
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Menu 128 as the frame shows it: loaded, without the four help and translation items,
    // translated; it becomes the frame's menu and default menu.
    BOOL RebuildMenu();

    // The help override: unless the help command itself called, the window under the mouse
    // decides the id when it has a context help id of its own.
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);

    CSplitter m_wndSplitter;
    CSplitter m_wndLeftSplitter;
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CReBar m_wndReBar;
    // Set by the tree on every pane switch.
    int m_bCanRename = 0;
    int m_bCanDelete = 0;
    int m_bCanMoveUp = 0;
    int m_bCanMoveDown = 0;
    // The menu of the last language change (deleted with the frame).
    std::unique_ptr<CMenu> m_pMenu;
    int m_bHelpCalled = 0;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnClose();

    // The homework document of a homework node, from the tree's cache. Tests replace it.
    virtual std::shared_ptr<CBoxtreeDoc> GetHomeworkDocumentOf(HTREEITEM item);
    // The width the column is laid out for; the screen's unless a test says otherwise.
    virtual int GetScreenWidth() const;

    afx_msg void OnLoeschen();
    afx_msg void OnUmbenennen();
    afx_msg void OnNachOben();
    afx_msg void OnNachUnten();
    afx_msg void OnStandardWiederherstellen();
    afx_msg void OnOptionen();
    afx_msg void OnHausaufgabeOeffnen();
    afx_msg void OnUebersetzungOeffnen();
    afx_msg void OnHilfstexteSpeichern();
    afx_msg void OnHelp();
    afx_msg void OnHelpFinder();
    afx_msg void OnFilePrint();
    afx_msg void OnFilePrintPreview();
    afx_msg void OnUpdateUmbenennen(CCmdUI* pCmdUI);
    afx_msg void OnUpdateLoeschen(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNachOben(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNachUnten(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFilePrint(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFilePrintPreview(CCmdUI* pCmdUI);
    afx_msg LRESULT OnFrameCommand(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNetworkQuit(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnNetworkCommand(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    DECLARE_MESSAGE_MAP()

private:
    CPellixDoc* GetPellixDoc() const;
    void PostToTree(UINT message, WPARAM wParam, LPARAM lParam = 0);
    void SetStatusText(UINT nStringId);
    // Hands a command to the right-hand view when it is of the named class.
    void RouteToRightView(const char* className, UINT nID);
    void BroadcastProfile(const char* type);
    void SetTreeColumnWidth(int width);
    // The width the learner dragged at an earlier run; 0 when none, or when it no longer fits
    // this screen.
    int StoredTreeWidth() const;
    void StoreTreeWidth();
    // Says why network mode ended and closes the program.
    void EndForLostServer(const CString& reason);
    // Whether a modal window (a dialog, a box, a file dialog, a wait) runs its loop: what that
    // loop delivers runs under the code that opened the window.
    bool InsideModalLoop() const;
    // Looks again, every few moments, for the outermost loop to carry out what waited for it.
    void WaitForOutermostLoop();
    // The close's save when the server is lost: when the profile cannot be saved in its place,
    // the learner may save it in another one; either way the program ends.
    void SaveProfileForLostServer(CPellixDoc& doc);

    // A lost server's end request or a close that came while a modal window ran, looked at
    // again until it is over.
    static constexpr UINT_PTR kOutermostLoopTimer = 0x4E51;
    static constexpr UINT kOutermostLoopCheckMs = 200;
    bool m_bWaitingForOutermostLoop = false;
    bool m_bNetworkQuitPending = false;
    bool m_bClosePending = false;
    // Set while the close asks (the save's questions, the lost server's place dialog): a close
    // that comes meanwhile is the same request, and the learner's answer decides it.
    bool m_bDecidingClose = false;
    // Set once a lost server's end is under way: the close no longer asks, later requests are dropped.
    bool m_bEndingForLostServer = false;
    CString m_strPendingNetworkQuit;
    // The learner's own width of the tree's column (dragged now or at an earlier run).
    bool m_bTreeWidthChosen = false;
    PrintRoute RightViewPrintRoute(UINT nCommand) const;
};
