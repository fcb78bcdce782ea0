#pragma once
// How the panes, controls and dialogs reach the running program: the navigation tree through the
// application, translated strings, the program's folders. One place, so that none of them needs
// to know how the application holds the tree.
#include "core/classes/values/FileName.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/ui.h"

class CLeftView;
class CPellixDoc;

namespace pellix::panes {

// The navigation tree of the running program, or null.
CLeftView* RunningLeftView();
// Its tree control, or null.
CTreeCtrl* RunningTreeCtrl();
// Posts a tree command (WM_TREECOMMAND with the code) to the navigation tree; false without one.
bool PostTreeCommand(WPARAM code);
// The navigation tree selects its homework root.
void SelectHomeworkRoot();
// Whether the tree's current node is a task of a homework file (its parent is a homework file).
bool CurrentNodeIsHomeworkTask();
// The view in the right pane of the main window's splitter, or null.
CWnd* RightPane();
// The profile document the navigation tree shows, or null.
CPellixDoc* TreeDocument();
// Whether a file (not a folder) of that path exists.
bool FileExists(const CString& strPath);
// The string of that id in the interface language.
using pellix::TranslatedText;
// Translates the window and its children when an application translates.
void TranslateWindow(CWnd* pWnd);
// The program's base folder (pictures and notices beside the program).
CFileName BaseFolder();

} // namespace pellix::panes
