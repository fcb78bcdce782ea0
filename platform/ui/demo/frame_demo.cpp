// A main window on the window layer: a menu bar whose items follow their update handlers, a
// tool bar in a rebar band (hidden at first, "Ansicht > Symbolleiste" shows it), a nested
// static splitter with a tree on the left and a form on the right that "Ansicht wechseln"
// replaces by another view, and a status bar with the key indicators. Selecting a tree item
// decides which "Bearbeiten" items and buttons are enabled. Under Xvfb:
//   xvfb-run -a -s '-screen 0 1024x700x24' ./platform_ui_frame_demo --screenshots shot
// writes shot-1.png (as started), shot-2.png (tool bar shown, a menu open), shot-3.png (the
// right-hand view replaced) and ends.
#include "platform/base/Resources.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/ContextHelp.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DC.h"
#include "platform/ui/FormView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PlatformStrings.h"
#include "platform/ui/ReBar.h"
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WinApp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace {

// Each id must match its use in the resource templates, the tool bar's id list and the message
// map.
enum : UINT {
    IDR_MAINFRAME = 128,
    IDD_FORM_A = 200,
    IDD_FORM_B = 201,
    ID_APP_EXIT = 0xE141,
    ID_VIEW_TOOLBAR = 0xE800,
    ID_RENAME = 32773,
    ID_DELETE = 32774,
    ID_MOVE_UP = 32785,
    ID_SWITCH_VIEW = 32800,
    IDC_NAME = 1001,
    IDC_NOTE = 1002,
};

// The module handle that every template, string and bitmap below is registered under.
HINSTANCE g_module = nullptr;

void RegisterResources()
{
    g_module = pellix::RegisterResourceModule("frame-demo");
    using pellix::ui::MenuItemTemplate;
    // Pop-up entries carry id 0; only the items inside them have command ids for the message map
    // and update handlers.
    pellix::ui::RegisterMenuTemplate(g_module, IDR_MAINFRAME,
                                     {{MF_POPUP, 0, "&Datei", {{MF_STRING, 0xE100, "&Neu"}, {MF_SEPARATOR, 0, ""}, {MF_STRING, ID_APP_EXIT, "&Beenden"}}},
                                      {MF_POPUP, 0, "&Bearbeiten",
                                       {{MF_STRING, ID_RENAME, "&Umbenennen"}, {MF_STRING, ID_DELETE, "&L\xF6schen"}, {MF_STRING, ID_MOVE_UP, "Nach &oben"}}},
                                      {MF_POPUP, 0, "&Ansicht", {{MF_STRING, ID_VIEW_TOOLBAR, "&Symbolleiste"}, {MF_STRING, ID_SWITCH_VIEW, "Ansicht &wechseln"}}},
                                      {MF_POPUP, 0, "&Hilfe", {{MF_STRING, ID_DEFAULT_HELP, "&Hilfethemen"}, {MF_STRING, ID_CONTEXT_HELP, "&Direkthilfe\tShift+F1"}}}});
    // Each string is keyed by its command id and has two parts separated by a newline.
    pellix::AddStrings(g_module, {{ID_RENAME, "Umbenennen\nUmbenennen"},
                                  {ID_DELETE, "L\xC3\xB6schen\nL\xC3\xB6schen"},
                                  {ID_MOVE_UP, "Nach oben\nNach oben"},
                                  {ID_SWITCH_VIEW, "Ansicht wechseln\nAnsicht wechseln"}});
    pellix::ui::ToolBarTemplate bar;
    // Four buttons and one separator. The separator takes no image, so the buttons use the strip's
    // four 16-pixel cells in order, and ID_SWITCH_VIEW gets the fourth.
    bar.ids = {ID_RENAME, ID_DELETE, ID_MOVE_UP, ID_SEPARATOR, ID_SWITCH_VIEW};
    pellix::ui::RegisterToolBarTemplate(g_module, IDR_MAINFRAME, bar);
    // The buttons' images side by side on the old light grey.
    QImage strip(16 * 4, 15, QImage::Format_RGB32);
    strip.fill(QColor(192, 192, 192));
    QPainter p(&strip);
    const QColor colours[] = {QColor(30, 90, 200), QColor(200, 40, 40), QColor(40, 150, 60), QColor(150, 90, 20)};
    // Cell i starts at x = 16 * i; for example, cell 1 gets a square starting at x 18, 11 pixels
    // wide.
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        p.setPen(Qt::black);
        // The third cell, which belongs to ID_MOVE_UP, gets a triangle instead of a square.
        if (i == 2)
            p.drawPolygon(QPolygon({QPoint(16 * i + 8, 2), QPoint(16 * i + 14, 12), QPoint(16 * i + 2, 12)}));
        else
            p.drawRect(16 * i + 2, 2, 11, 10);
    }
    // Painting must end before the image is copied into the resource store.
    p.end();
    pellix::AddTypedResource<QImage>(g_module, pellix::ResourceKind::Bitmap, IDR_MAINFRAME, std::make_shared<const QImage>(strip));

    using pellix::ui::DialogItem;
    pellix::ui::DialogTemplate a;
    // WS_CHILD because both templates fill a splitter pane as form views, not as windows of their
    // own.
    a.style = WS_CHILD;
    a.cx = 220;
    a.cy = 90;
    // The label uses id -1 and is never looked up; IDC_NOTE is an auto check box.
    a.items = {DialogItem("STATIC", "Name:", -1, 7, 9, 40, 8, WS_VISIBLE),
               DialogItem("EDIT", "Lea", IDC_NAME, 50, 7, 120, 14, WS_VISIBLE | WS_BORDER | WS_TABSTOP),
               DialogItem("BUTTON", "Laut vorlesen", IDC_NOTE, 50, 28, 120, 10, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP)};
    pellix::ui::RegisterDialogTemplate(g_module, IDD_FORM_A, std::move(a));
    pellix::ui::DialogTemplate b;
    b.style = WS_CHILD;
    b.cx = 220;
    b.cy = 90;
    b.items = {DialogItem("STATIC", "Die zweite Ansicht ersetzt die erste im rechten Feld.", -1, 7, 9, 200, 20, WS_VISIBLE),
               DialogItem("BUTTON", "Weiter", IDOK, 7, 34, 60, 14, WS_VISIBLE | WS_TABSTOP)};
    pellix::ui::RegisterDialogTemplate(g_module, IDD_FORM_B, std::move(b));
}

class CFormA : public CFormView {
    // Dynamic creation lets the splitter build the form from its RUNTIME_CLASS.
    DECLARE_DYNCREATE(CFormA)
public:
    CFormA() : CFormView(IDD_FORM_A) {}
};
IMPLEMENT_DYNCREATE(CFormA, CFormView)

class CFormB : public CFormView {
    DECLARE_DYNCREATE(CFormB)
public:
    CFormB() : CFormView(IDD_FORM_B) {}
};
IMPLEMENT_DYNCREATE(CFormB, CFormView)

// The lower left pane: a painted view.
class CLanguageView : public CView {
    DECLARE_DYNCREATE(CLanguageView)
protected:
    // Fills the whole client rectangle first; transparent mode keeps the text from painting its
    // own background over the fill.
    void OnDraw(CDC* pDC) override
    {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, RGB(235, 240, 250));
        pDC->SetBkMode(TRANSPARENT);
        pDC->TextOut(8, 8, "Sprache: Deutsch");
    }
};
IMPLEMENT_DYNCREATE(CLanguageView, CView)

class CMainFrame;

// The upper left pane; its selection decides which edit commands the frame enables.
class CNavTree : public CTreeView {
    DECLARE_DYNCREATE(CNavTree)
public:
    void OnInitialUpdate() override;

protected:
    afx_msg void OnSelChanged(NMHDR*, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CNavTree, CTreeView)

class CMainFrame : public CFrameWnd {
public:
    // Written by CNavTree::OnSelChanged and read by the update handlers.
    BOOL m_bCanRename = FALSE;
    BOOL m_bCanDelete = FALSE;
    BOOL m_bCanMoveUp = FALSE;
    CSplitterWnd m_wndSplitter;
    // Sits in the outer splitter's left pane and splits it into the tree above and the language
    // view below.
    CSplitterWnd m_wndLeftSplitter;
    CToolBar m_wndToolBar;
    CReBar m_wndReBar;
    CStatusBar m_wndStatusBar;
    // SetMenu receives its address, so the menu lives as a member for the frame's whole life.
    CMenu m_menu;
    // Which form fills the right pane: false for CFormA, true for CFormB.
    bool m_bSecondView = false;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        // Any failure below returns -1, which aborts creating the frame.
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        if (!m_menu.LoadMenu(IDR_MAINFRAME))
            return -1;
        SetMenu(&m_menu);
        // The same menu is also recorded as the default menu, by its handle.
        m_hMenuDefault = m_menu.GetSafeHmenu();
        // An ordinary pane comes first, then three key indicators; SetIndicators gets the count 4
        // to match.
        const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
        // The tool bar is built before the rebar that takes it as a band, and the status bar comes
        // last.
        if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY)
            || !m_wndToolBar.LoadToolBar(IDR_MAINFRAME) || !m_wndReBar.Create(this) || !m_wndReBar.AddBar(&m_wndToolBar)
            || !m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 4))
            return -1;
        ShowControlBar(&m_wndToolBar, FALSE, FALSE); // hidden until asked for
        return 0;
    }
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        const int w = 220;
        // The inner splitter is created as a child of the outer one with the id of pane (0, 0), so
        // it becomes that pane; the form goes into pane (0, 1).
        if (!m_wndSplitter.CreateStatic(this, 1, 2)
            || !m_wndLeftSplitter.CreateStatic(&m_wndSplitter, 2, 1, WS_CHILD | WS_VISIBLE, m_wndSplitter.IdFromRowCol(0, 0))
            || !m_wndLeftSplitter.CreateView(0, 0, RUNTIME_CLASS(CNavTree), CSize(w, 300), pContext)
            || !m_wndLeftSplitter.CreateView(1, 0, RUNTIME_CLASS(CLanguageView), CSize(w, 90), pContext)
            || !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CFormA), CSize(100, 100), pContext))
            return FALSE;
        // Column 0 asks for 220 pixels with a 100-pixel minimum; the widths take effect through
        // the RecalcLayout calls in InitInstance.
        m_wndSplitter.SetColumnInfo(0, w, 100);
        m_wndLeftSplitter.SetColumnInfo(0, w, 100);
        return TRUE;
    }
    // Update handlers serve both the menu item and the tool bar button that share an id.
    afx_msg void OnUpdateRename(CCmdUI* p) { p->Enable(m_bCanRename); }
    afx_msg void OnUpdateDelete(CCmdUI* p) { p->Enable(m_bCanDelete); }
    afx_msg void OnUpdateMoveUp(CCmdUI* p) { p->Enable(m_bCanMoveUp); }
    // The check follows the bar's real visibility, so it is also right while the bar is hidden at
    // start.
    afx_msg void OnUpdateToolBar(CCmdUI* p) { p->SetCheck(m_wndToolBar.IsWindowVisible() ? 1 : 0); }
    // The item text names what the next choice will do.
    afx_msg void OnUpdateSwitch(CCmdUI* p) { p->SetText(m_bSecondView ? "Erste Ansicht &zeigen" : "Ansicht &wechseln"); }
    afx_msg void OnRename() { SetMessageText("Umbenennen gew\xE4hlt"); }
    afx_msg void OnDelete() { SetMessageText("L\xF6schen gew\xE4hlt"); }
    afx_msg void OnMoveUp() { SetMessageText("Nach oben gew\xE4hlt"); }
    // Toggles the bar from its current visibility.
    afx_msg void OnViewToolBar() { ShowControlBar(&m_wndToolBar, !m_wndToolBar.IsWindowVisible(), FALSE); }
    afx_msg void OnExit() { DestroyWindow(); }
    afx_msg void OnSwitchView()
    {
        // The right-hand pane gets the other view; the tree keeps its place.
        m_bSecondView = !m_bSecondView;
        // The old view is destroyed before a new one can take pane (0, 1); no create context is
        // passed.
        m_wndSplitter.DeleteView(0, 1);
        m_wndSplitter.CreateView(0, 1, m_bSecondView ? RUNTIME_CLASS(CFormB) : RUNTIME_CLASS(CFormA), CSize(100, 100), nullptr);
        // RecalcLayout sizes the new pane; its initial update is then called by hand, as
        // InitInstance does for the first views.
        m_wndSplitter.RecalcLayout();
        if (auto* v = dynamic_cast<CView*>(m_wndSplitter.GetPane(0, 1)))
            v->OnInitialUpdate();
    }
    DECLARE_MESSAGE_MAP()
};

// ID_CONTEXT_HELP goes to the OnContextHelp that CMainFrame inherits.
BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_UPDATE_COMMAND_UI(ID_RENAME, OnUpdateRename)
    ON_UPDATE_COMMAND_UI(ID_DELETE, OnUpdateDelete)
    ON_UPDATE_COMMAND_UI(ID_MOVE_UP, OnUpdateMoveUp)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateToolBar)
    ON_UPDATE_COMMAND_UI(ID_SWITCH_VIEW, OnUpdateSwitch)
    ON_COMMAND(ID_RENAME, OnRename)
    ON_COMMAND(ID_DELETE, OnDelete)
    ON_COMMAND(ID_MOVE_UP, OnMoveUp)
    ON_COMMAND(ID_VIEW_TOOLBAR, OnViewToolBar)
    ON_COMMAND(ID_SWITCH_VIEW, OnSwitchView)
    ON_COMMAND(ID_APP_EXIT, OnExit)
    ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CNavTree, CTreeView)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
END_MESSAGE_MAP()

void CNavTree::OnInitialUpdate()
{
    CTreeView::OnInitialUpdate();
    CTreeCtrl& tree = GetTreeCtrl();
    // Returns when items already exist, so a repeated call does not fill the tree twice.
    if (tree.GetCount() > 0)
        return;
    HTREEITEM root = tree.InsertItem("Lea");
    HTREEITEM texts = tree.InsertItem("Eigene Texte", root);
    tree.InsertItem("Der Fuchs", texts);
    // The literal is split so the next letter is not read as part of the hexadecimal escape.
    HTREEITEM books = tree.InsertItem("B\xFC" "cher", root);
    tree.InsertItem("Kapitel 1", books);
    tree.InsertItem("Papierkorb", root);
    // Only these two items get data, 1 for own texts and 2 for books, as OnSelChanged expects.
    tree.SetItemData(texts, 1);
    tree.SetItemData(books, 2);
    tree.Expand(root, TVE_EXPAND);
    tree.Expand(books, TVE_EXPAND);
}

void CNavTree::OnSelChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // Frames of any other class are ignored.
    auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
    if (!frame)
        return;
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM sel = tree.GetSelectedItem();
    // No selection counts as kind 0, which turns all three commands off.
    const DWORD_PTR kind = sel ? tree.GetItemData(sel) : 0;
    // Own texts: rename and delete; books: delete and move up.
    frame->m_bCanRename = kind == 1;
    // The books item (data 2) enables delete and move up but not rename.
    frame->m_bCanDelete = kind == 1 || kind == 2;
    // The flags take effect at the next update pass; nothing is enabled here directly.
    frame->m_bCanMoveUp = kind == 2;
}

class CFrameDemoApp : public CWinApp {
public:
    CFrameDemoApp() : CWinApp("Rahmen-Demo") {}
    BOOL InitInstance() override
    {
        // Must run before Create, because OnCreate loads the menu and tool bar from these
        // resources.
        RegisterResources();
        auto* frame = new CMainFrame; // deletes itself with its window
        CCreateContext ctx;
        // The create context stays empty; every view comes from the RUNTIME_CLASS calls in
        // OnCreateClient.
        if (!frame->Create(nullptr, "Pellix - Rahmen", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, nullptr, 0, &ctx))
            return FALSE;
        m_pMainWnd = frame;
        frame->InitialUpdateFrame(nullptr, TRUE);
        // The first views get their initial update explicitly, as OnSwitchView does for later
        // ones.
        if (auto* tree = dynamic_cast<CNavTree*>(frame->m_wndLeftSplitter.GetPane(0, 0)))
            tree->OnInitialUpdate();
        if (auto* form = dynamic_cast<CView*>(frame->m_wndSplitter.GetPane(0, 1)))
            form->OnInitialUpdate();
        // The columns get their widths now that the frame has its size.
        frame->RecalcLayout();
        frame->m_wndSplitter.RecalcLayout();
        frame->m_wndLeftSplitter.RecalcLayout();
        // Stops one short of the end so m_argv[i + 1] exists; each occurrence of the flag
        // schedules its own series.
        for (int i = 1; i + 1 < m_argc; ++i)
            if (std::strcmp(m_argv[i], "--screenshots") == 0)
                ScheduleScreenshots(frame, QString::fromLocal8Bit(m_argv[i + 1]));
        return TRUE;
    }

private:
    static void Shot(const QString& file)
    {
        // grabWindow(0) takes the whole screen; without a primary screen nothing is saved.
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen)
            screen->grabWindow(0).save(file);
    }
    // Real-time steps: this is a program for people, not a test.
    void ScheduleScreenshots(CMainFrame* frame, const QString& prefix)
    {
        // Later steps keep the handle rather than the pointer and look the frame up each time, so
        // they do nothing once it is destroyed.
        HWND h = frame->m_hWnd;
        QTimer::singleShot(1500, [prefix] { Shot(prefix + "-1.png"); });
        QTimer::singleShot(2000, [h] {
            auto* f = dynamic_cast<CMainFrame*>(CWnd::FromHandle(h));
            if (!f)
                return;
            // The command goes through the message map as a menu choice would, and shows the tool
            // bar.
            f->SendMessage(WM_COMMAND, MAKEWPARAM(ID_VIEW_TOOLBAR, 0), 0);
            // An own text is selected: rename and delete come on, "Nach oben" stays off.
            if (auto* tree = dynamic_cast<CNavTree*>(f->m_wndLeftSplitter.GetPane(0, 0))) {
                CTreeCtrl& t = tree->GetTreeCtrl();
                // The root's first child is the own-texts item, data 1.
                t.SelectItem(t.GetChildItem(t.GetRootItem()));
            }
            // Action 1 of the menu bar is the second pop-up, "Bearbeiten"; it opens just below its
            // title.
            auto* bar = f->GetWidget()->findChild<QMenuBar*>();
            if (QMenu* edit = bar ? bar->actions().at(1)->menu() : nullptr)
                edit->popup(bar->mapToGlobal(bar->actionGeometry(bar->actions().at(1)).bottomLeft()));
        });
        QTimer::singleShot(3000, [prefix] { Shot(prefix + "-2.png"); });
        QTimer::singleShot(3200, [h] {
            // Open pop-ups are closed first so the third shot shows the switched view without a
            // menu over it.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(w))
                    m->hide();
            if (CWnd* f = CWnd::FromHandle(h))
                f->SendMessage(WM_COMMAND, MAKEWPARAM(ID_SWITCH_VIEW, 0), 0);
        });
        QTimer::singleShot(4200, [prefix] { Shot(prefix + "-3.png"); });
        // The last step destroys the frame after the third shot.
        QTimer::singleShot(4500, [h] {
            if (CWnd* f = CWnd::FromHandle(h))
                f->DestroyWindow();
        });
    }
};

CFrameDemoApp theApp;

} // namespace

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
