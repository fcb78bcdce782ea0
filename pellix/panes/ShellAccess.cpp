#include "pellix/panes/ShellAccess.h"

#include "core/classes/app/WinAppEx.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/SplitterWnd.h"

namespace pellix::panes {

CLeftView* RunningLeftView()
{
    return nullptr;
}

CTreeCtrl* RunningTreeCtrl()
{
    return nullptr;
}

bool PostTreeCommand(WPARAM)
{
    return false;
}

void SelectHomeworkRoot() {}

bool CurrentNodeIsHomeworkTask()
{
    return false;
}

CWnd* RightPane()
{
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
    return nullptr;
}

bool FileExists(const CString& strPath)
{
    const DWORD attributes = ::GetFileAttributes(strPath);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString TranslatedText(UINT id)
{
    CString text = LoadText(id);
    if (CWinAppEx* app = AfxGetAppEx())
        app->Translate(text);
    return text;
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
    return CFileName();
}

} // namespace pellix::panes
