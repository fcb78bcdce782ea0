/*
 * Turns a node's kind and the homework and lock state handed in into a SwitchDecision without
 * acting on it. Its two callbacks go through Locked and Check, which read a missing callback as
 * unlocked and as -6, and are called only in the branches of kinds that need them; Check runs only
 * once no homework override has decided. A kind with no case leaves every field at its default: no
 * pane change and nothing allowed.
 */
#include "pellix/tree/ViewSwitch.h"

#include "pellix/tree/TreeNodes.h"

namespace pellix::tree {

namespace {

bool Locked(const SwitchInput& in)
{
    return in.lockedByHomework && in.lockedByHomework();
}

int Check(const SwitchInput& in)
{
    // Without a check the node has no homework file: as the root without any.
    return in.checkHomework ? in.checkHomework() : -6;
}

} // namespace

SwitchDecision DecideSwitch(const SwitchInput& in)
{
    SwitchDecision d;
    // Reading and word-list panes get view mode 2 under a homework file node, else 0.
    const int mode = in.parentIsHomeworkFile ? 2 : 0;
    switch (in.kind) {
    case kExerciseRoot:
    case kOwnMaterialRoot:
        d.paneClass = "CHome";
        d.force = true;
        break;
    case kReadingRoot:
        d.paneClass = "CLesenRootView";
        break;
    case kReadDone:
    case kReadNew:
    case kReadLast:
        if (Locked(in)) {
            d.paneClass = "CLockOnlyHAView";
            // A locked reading node still carries the recreate flag into force but never clears
            // it.
            d.force = in.recreateDiagView != 0;
        } else {
            d.paneClass = "CLesenView";
            d.viewMode = mode;
        }
        break;
    case kDiagDone:
    case kDiagNew:
    case kDiagLast:
        // The lock pane leaves the flag set, so the exercise view is made anew once the lock goes.
        if (Locked(in)) {
            d.paneClass = "CLockOnlyHAView";
            d.force = in.recreateDiagView != 0;
        } else {
            d.paneClass = "CDiagnoseView";
            d.force = in.recreateDiagView != 0;
            d.clearRecreateDiagView = true;
            d.viewMode = mode;
        }
        break;
    case kTrashEmpty:
    case kTrashFull:
        d.paneClass = "CTrashFormView";
        d.canDelete = true;
        break;
    case kOwnTextsProject:
        d.paneClass = "CTexteEditView";
        d.canRename = d.canDelete = true;
        break;
    case kBook:
        d.paneClass = "CBookView";
        d.canDelete = d.canMoveUp = d.canMoveDown = true;
        break;
    case kListEditor:
        d.paneClass = "CListEditorView";
        d.canRename = d.canDelete = true;
        break;
    case kPrintStation:
        d.paneClass = "CDruckstationView";
        break;
    case kHomeworkFile:
        // Override 3 re-creates the search pane even when it is already shown, and skips
        // CheckHomework.
        if (in.homeworkOverride == 3) {
            d.paneClass = "CHausaufgabeView";
            d.force = true;
            break;
        }
        // Any other nonzero override shows the damaged view and drops the node's tasks, also
        // without CheckHomework.
        if (in.homeworkOverride != 0) {
            d.paneClass = "CHausaufgabeDammagedView";
            d.deleteChildren = true;
            break;
        }
        // Results other than 2, -2 and -4 show the homework view.
        switch (Check(in)) {
        case 2:
            d.paneClass = "CHaHomeView";
            break;
        case -2:
            d.paneClass = "CInvalidHausaufgabe";
            break;
        case -4:
            d.postSearch = true;
            d.paneClass = "CHausaufgabeView";
            break;
        default:
            d.paneClass = "CHausaufgabeView";
            break;
        }
        break;
    case kHomeworkRemoved:
        if (in.homeworkOverride == 1) {
            d.paneClass = "CHausaufgabeDammagedView";
            d.deleteChildren = true;
        } else if (in.homeworkOverride == 2 || in.homeworkOverride == 3) {
            d.paneClass = "CHausaufgabeView";
            d.force = in.homeworkOverride == 3;
        } else if (Check(in) == -5) {
            // Homework waits in a search folder: search instead of showing the empty search pane.
            d.postSearch = true;
            // paneClass stays null here, so the current pane is kept.
            d.endNow = true;
        } else {
            d.paneClass = "CHausaufgabeView";
        }
        break;
    default:
        break;
    }
    return d;
}

} // namespace pellix::tree
