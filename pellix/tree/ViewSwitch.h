#pragma once
// Which right-hand pane a tree node shows. The tree's UpdateRightView asks DecideSwitch and
// carries out the answer; panes are named by class name, so a pane whose class is not built yet
// can still be decided on. CheckHomework and IsLockedByHomework have side effects (messages,
// folder scans), so they are asked only when the node's kind needs them.
#include <functional>

namespace pellix::tree {

struct SwitchInput {
    int kind = -1;
    // CLeftView::m_nHomeworkOverride: 1 every homework failed to open, 2 the homework was closed,
    // 3 the homework the pane showed has gone (the search pane, made anew, says so)
    int homeworkOverride = 0;
    int recreateDiagView = 0; // CLeftView::m_bRecreateDiagView
    bool parentIsHomeworkFile = false;
    std::function<int()> checkHomework;   // CLeftView::CheckHomework
    std::function<bool()> lockedByHomework; // CLeftView::IsLockedByHomework
};

struct SwitchDecision {
    const char* paneClass = nullptr; // null: the pane stays as it is
    bool force = false;              // re-create even when the pane already is of that class
    bool canRename = false, canDelete = false, canMoveUp = false, canMoveDown = false;
    int viewMode = -1;               // reading or word-list view: 0, or 2 for a homework task; -1 none
    bool clearRecreateDiagView = false;
    bool deleteChildren = false;     // the damaged-homework view: the node's tasks go
    bool postSearch = false;         // post WM_TREECOMMAND 0
    bool endNow = false;             // end the switch without activity, update and "Bereit"
};

SwitchDecision DecideSwitch(const SwitchInput& in);

} // namespace pellix::tree
