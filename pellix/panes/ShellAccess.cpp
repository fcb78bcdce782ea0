/*
 * Gives the panes one route to the running program's tree view, right pane, document, files and
 * translation. Every tree helper starts from RunningLeftView, which asks the application for its
 * left view. Most helpers also check that the view has a window before using it; TreeDocument does
 * not. RightPane falls back to scanning the main window's children for a splitter. The file and
 * folder helpers use Win32 and the extended application object directly.
 */
#include "pellix/panes/ShellAccess.h"

#include "core/classes/app/WinAppEx.h"
#include "pellix/app/Messages.h"
#include "pellix/app/PellixApp.h"
#include "pellix/tree/LeftView.h"
#include "pellix/tree/TreeNodes.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/SplitterWnd.h"

namespace pellix::panes {

CLeftView* RunningLeftView()
{
    CPellixApp* app = PellixApp();
    return app ? app->GetLeftView() : nullptr;
}

CTreeCtrl* RunningTreeCtrl()
{
    CLeftView* tree = RunningLeftView();
    // A view object whose window is not created yet gives null here, because its tree control
    // would not be usable.
    return tree && tree->GetSafeHwnd() ? &tree->GetTreeCtrl() : nullptr;
}

bool PostTreeCommand(WPARAM code)
{
    CLeftView* tree = RunningLeftView();
    // PostMessage is only attempted once a window exists; the result is whether the post
    // succeeded.
    return tree && tree->GetSafeHwnd() && tree->PostMessage(WM_TREECOMMAND, code, 0);
}

void SelectHomeworkRoot()
{
    if (CLeftView* tree = RunningLeftView(); tree && tree->GetSafeHwnd())
        tree->SelectHomeworkRoot();
}

bool CurrentNodeIsHomeworkTask()
{
    CLeftView* tree = RunningLeftView();
    if (!tree || !tree->GetSafeHwnd())
        return false;
    HTREEITEM current = tree->GetCurrentItem();
    // With no current item, or a root item without a parent, this ends in false.
    HTREEITEM parent = current ? tree->GetTreeCtrl().GetParentItem(current) : nullptr;
    return parent && tree->GetItemIconId(parent) == pellix::tree::kHomeworkFile;
}

CWnd* RightPane()
{
    if (CLeftView* tree = RunningLeftView(); tree && tree->GetSafeHwnd())
        return tree->GetRightPane();
    // Without a tree view the layout is searched directly.
    CWnd* main = AfxGetMainWnd();
    if (!main)
        return nullptr;
    // The outer splitter is the frame's child with the two panes in one row.
    for (CWnd* child = main->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (auto* splitter = DYNAMIC_DOWNCAST(CSplitterWnd, child); splitter && splitter->GetColumnCount() >= 2)
            return splitter->GetPane(0, 1);
    return nullptr;
}

CPellixDoc* TreeDocument()
{
    CLeftView* tree = RunningLeftView();
    return tree ? tree->GetDocument() : nullptr;
}

bool FileExists(const CString& strPath)
{
    const DWORD attributes = ::GetFileAttributes(strPath);
    // INVALID_FILE_ATTRIBUTES covers a missing path and a failed query alike; folders are excluded
    // as well.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void TranslateWindow(CWnd* pWnd)
{
    if (CWinAppEx* app = AfxGetAppEx(); app && pWnd)
        app->Translate(pWnd);
}

CFileName BaseFolder()
{
    if (CWinAppEx* app = AfxGetAppEx())
        return app->GetBaseDir();
    // Without an extended application the result is an empty file name.
    return CFileName();
}

} // namespace pellix::panes
