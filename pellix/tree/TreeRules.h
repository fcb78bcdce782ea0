#pragma once
// The navigation tree's rules that need no window: the icon a settings node gets from the
// profile's practice record, the order of the exercise root's children, the icon of a homework
// task and the text of a homework file node.
#include "platform/base/String.h"

class CTextMap;

namespace pellix::tree {

// The kind a child gets from RestyleChildren: for reading settings (245, 249, 250) and word-list
// exercise settings (247, 251, 252) "not practised" when the text is not in usedNodes, else
// "practised last" when markLast is set and the text is lastNode, else "practised"; any other
// kind stays.
int RestyledKind(int kind, const CString& text, const CTextMap& usedNodes, const CString& lastNode, BOOL markLast);

// One child of the exercise root as the sort sees it: a settings node with its exercise type,
// or any other child (the reading root).
struct ExerciseSortKey {
    bool settings = false;
    int type = 0;
};
// Settings nodes by exercise type, ascending (equal types 0), before every other child.
int CompareExerciseKeys(const ExerciseSortKey& a, const ExerciseSortKey& b);

// The kind of a homework task node from what its frame holds. A frame that is no task (neither
// reading nor word-list settings) gets kNoTask, which the switcher leaves alone.
int HomeworkTaskKind(bool hasReadingSettings, bool hasDiagSettings, bool hasData);

// The text of a homework file node: prefix, a blank and the file title from its last blank on,
// trimmed (the whole title when it has none).
CString HomeworkNodeText(const CString& prefix, const CString& fileTitle);

} // namespace pellix::tree
