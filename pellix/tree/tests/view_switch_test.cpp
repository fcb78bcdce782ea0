// The switcher's table: which pane a node kind shows, whether it is made anew, which frame
// commands it enables, and the homework cases that search instead.
#include "pellix/tree/TreeNodes.h"
#include "pellix/tree/ViewSwitch.h"

#include <gtest/gtest.h>

#include <string>

using namespace pellix::tree;

namespace {

// Gives the class name of the pane the decision shows, or "-" when it names none, so the tables
// below can expect "the pane stays" as "-".
std::string Pane(const SwitchDecision& d)
{
    return d.paneClass ? d.paneClass : "-";
}

// Packs the four frame-command switches into four characters in the fixed order rename, delete,
// move up, move down. A switch that is off shows as '.', so ".D.." means that only delete is
// enabled.
std::string Flags(const SwitchDecision& d)
{
    std::string s;
    s += d.canRename ? 'R' : '.';
    s += d.canDelete ? 'D' : '.';
    s += d.canMoveUp ? 'U' : '.';
    s += d.canMoveDown ? 'W' : '.';
    return s;
}

} // namespace

// Covers each node kind that is not homework and checks its pane, its force flag, its frame
// commands and its view mode. In the table, mode 0 comes with the plain settings kinds, mode 2
// with the "last" kinds under a homework file, and -1 with everything else.
TEST(ViewSwitch, KindsWithoutHomework)
{
    const struct {
        int kind;
        bool homeworkParent;
        const char* pane;
        bool force;
        const char* flags;
        int mode;
    } cases[] = {
        {kExerciseRoot, false, "CHome", true, "....", -1},
        {kOwnMaterialRoot, false, "CHome", true, "....", -1},
        {kReadingRoot, false, "CLesenRootView", false, "....", -1},
        {kReadNew, false, "CLesenView", false, "....", 0},
        {kReadDone, false, "CLesenView", false, "....", 0},
        {kReadLast, true, "CLesenView", false, "....", 2},
        {kDiagNew, false, "CDiagnoseView", false, "....", 0},
        {kDiagLast, true, "CDiagnoseView", false, "....", 2},
        {kTrashEmpty, false, "CTrashFormView", false, ".D..", -1},
        {kTrashFull, false, "CTrashFormView", false, ".D..", -1},
        {kOwnTextsProject, false, "CTexteEditView", false, "RD..", -1},
        {kBook, false, "CBookView", false, ".DUW", -1},
        {kListEditor, false, "CListEditorView", false, "RD..", -1},
        {kPrintStation, false, "CDruckstationView", false, "....", -1},
        // Kinds outside the table leave the pane (a homework frame that is no task among them).
        {kNoTask, true, "-", false, "....", -1},
        {kBookIcon1, false, "-", false, "....", -1},
        {-1, false, "-", false, "....", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        SwitchInput in;
        in.kind = c.kind;
        in.parentIsHomeworkFile = c.homeworkParent;
        // No lock applies here, so none of these cases can end in the lock pane.
        in.lockedByHomework = [] { return false; };
        // The homework check must never be needed for these kinds, so any call to it fails the
        // test.
        in.checkHomework = [] {
            ADD_FAILURE() << "asked for a homework check";
            return 0;
        };
        const SwitchDecision d = DecideSwitch(in);
        EXPECT_EQ(Pane(d), c.pane);
        EXPECT_EQ(d.force, c.force);
        EXPECT_EQ(Flags(d), c.flags);
        EXPECT_EQ(d.viewMode, c.mode);
        // None of these kinds posts a search or ends the switch early.
        EXPECT_FALSE(d.postSearch);
        EXPECT_FALSE(d.endNow);
    }
}

// Checks two things: a homework lock turns a settings kind into the lock pane, and the recreate
// flag forces a new pane. The flag is cleared only when the exercise pane itself was chosen.
TEST(ViewSwitch, LockAndRecreateFlag)
{
    const struct {
        int kind;
        bool locked;
        int recreate;
        const char* pane;
        bool force;
        bool clear;
    } cases[] = {
        {kReadNew, true, 0, "CLockOnlyHAView", false, false},
        {kReadNew, true, 1, "CLockOnlyHAView", true, false},
        {kReadNew, false, 1, "CLesenView", false, false},
        // The exercise view is made anew once after a run; the lock pane leaves the flag set.
        {kDiagDone, false, 1, "CDiagnoseView", true, true},
        {kDiagDone, false, 0, "CDiagnoseView", false, true},
        {kDiagDone, true, 1, "CLockOnlyHAView", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.locked ? " locked" : "") + " recreate " + std::to_string(c.recreate));
        SwitchInput in;
        in.kind = c.kind;
        // The flag is an int. Any value other than 0 counts as set, which is 1 in these cases.
        in.recreateDiagView = c.recreate;
        // Captures by reference. That works because DecideSwitch calls the lambda while the loop's
        // case is still alive.
        in.lockedByHomework = [&] { return c.locked; };
        const SwitchDecision d = DecideSwitch(in);
        EXPECT_EQ(Pane(d), c.pane);
        EXPECT_EQ(d.force, c.force);
        EXPECT_EQ(d.clearRecreateDiagView, c.clear);
    }
}

// Covers the homework kinds. Override 1 gives the damaged pane and deletes the children. Override
// 2 gives the damaged pane for a file node but the plain homework pane for a removed one. Override
// 0 asks the homework check once, and its answer picks the pane. Override 3 always makes the
// homework pane anew.
TEST(ViewSwitch, HomeworkNodes)
{
    const struct {
        int kind;
        int override_;
        // A nonzero value is what the check answers, and the case expects exactly one call. The
        // value 0 means the case expects no call at all.
        int check; // 0: must not be asked
        const char* pane;
        bool deleteChildren, postSearch, endNow;
    } cases[] = {
        {kHomeworkFile, 1, 0, "CHausaufgabeDammagedView", true, false, false},
        {kHomeworkFile, 2, 0, "CHausaufgabeDammagedView", true, false, false},
        {kHomeworkFile, 0, 2, "CHaHomeView", false, false, false},
        {kHomeworkFile, 0, -2, "CInvalidHausaufgabe", false, false, false},
        {kHomeworkFile, 0, -4, "CHausaufgabeView", false, true, false},
        {kHomeworkFile, 0, -5, "CHausaufgabeView", false, false, false},
        {kHomeworkFile, 0, -6, "CHausaufgabeView", false, false, false},
        {kHomeworkRemoved, 1, 0, "CHausaufgabeDammagedView", true, false, false},
        {kHomeworkRemoved, 2, 0, "CHausaufgabeView", false, false, false},
        // Homework waits in a search folder: a search instead of a pane.
        {kHomeworkRemoved, 0, -5, "-", false, true, true},
        {kHomeworkRemoved, 0, -6, "CHausaufgabeView", false, false, false},
        // The homework the pane showed went: the search pane, made anew, says so, whatever the
        // homework root holds now.
        {kHomeworkFile, 3, 0, "CHausaufgabeView", false, false, false},
        {kHomeworkRemoved, 3, 0, "CHausaufgabeView", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " override " + std::to_string(c.override_) + " check " + std::to_string(c.check));
        SwitchInput in;
        in.kind = c.kind;
        in.homeworkOverride = c.override_;
        // Counts the calls, so the test can prove that the check runs once at most and only when
        // the case expects it.
        int asked = 0;
        in.checkHomework = [&] {
            ++asked;
            return c.check;
        };
        const SwitchDecision d = DecideSwitch(in);
        EXPECT_EQ(Pane(d), c.pane);
        EXPECT_EQ(d.deleteChildren, c.deleteChildren);
        EXPECT_EQ(d.postSearch, c.postSearch);
        EXPECT_EQ(d.endNow, c.endNow);
        EXPECT_EQ(asked, c.check ? 1 : 0);
        // Homework nodes enable none of rename, delete, move up or move down.
        EXPECT_EQ(Flags(d), "....");
        // Only override 3 forces a new pane. Every other homework case reuses the pane already
        // there.
        EXPECT_EQ(d.force, c.override_ == 3);
    }
}
