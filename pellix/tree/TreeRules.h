#pragma once
// The navigation tree's rules that need no window: the icon a settings node gets from the
// profile's practice record, the order of the exercise root's children, the icon of a homework
// task and the text of a homework file node.
#include "platform/base/String.h"

#include <vector>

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

// The texts a homework file node is made of, in the interface language.
struct HomeworkHeadingTexts {
    CString dated;   // "Hausaufgabe vom", followed by the date
    CString plain;   // "Hausaufgabe", when the file name has no date
    CString forName; // "für %1", after either when the file name names the learner
};
// The text of a homework file node from its file title: the title's last word when that is a
// date ("Hausaufgabe vom 12.03.2023"), and the learner's name when the title ends in
// "für <name>" (the date then being the word before it). A title with neither gives the plain
// heading with the title after it, "Hausaufgabe (hausaufgabe2)", so that homework files side by
// side tell themselves apart; a title that is the plain heading, or empty, gives it alone.
CString HomeworkNodeText(const HomeworkHeadingTexts& texts, const CString& fileTitle);

// A homework file node before it is named: the heading its file title gives, the file's path and
// its medium (HomeworkMedium).
struct HomeworkPlace {
    CString heading;
    CString path;
    CString medium;
};
// What names a homework file: the node's text and the file as the homework pane shows it.
struct HomeworkLabel {
    CString text;
    CString file;
};
// The labels of the homework files in the tree, one per place, in order. A heading no other
// place shares stays as it is, with the file's name. Where headings collide, each names its
// medium ("Hausaufgabe [STICK]", file "STICK/Hausaufgabe.hal"); where that still collides (names
// that differ only by case on one medium), its file too ("Hausaufgabe [STICK/hausaufgabe.hal]");
// where even that collides (two media of one name), its whole path.
std::vector<HomeworkLabel> TellHomeworkApart(const std::vector<HomeworkPlace>& places);

// The medium a homework path lies on, as the learner knows it: the name of the search folder (a
// volume's mount folder, which carries its label) that holds it; else the name of the file's
// own folder. Folders end in '/', as the search keeps them.
CString HomeworkMedium(const CString& path, const std::vector<CString>& volumes);

} // namespace pellix::tree
