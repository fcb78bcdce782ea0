#pragma once
// What the word-list exercise view decides by the exercise type, kept as one table, and the
// small rules around a run that need no window: which controls a type hides, its instruction
// page, the answer modes of its mode combo, whether its passes are doubled, its card box; the
// homework creator's build number and the passes it leads to; the delayed-speaking value; how a
// colour change reaches every exercise's settings; where a type's card box lies.
//
// Types 0 to 22 have their own row; any other type gets the row of "types above 22": no task
// dialog, every control shown, "TEST_DEFAULT.rtf", no modes and the common card box.
#include "platform/base/String.h"
#include "platform/base/Time.h"

#include <initializer_list>
#include <span>

class CEinstellungenDialog;

namespace pellix::wordlists {

// The task dialog shown before a run (the Diagnose class of that name).
enum class TaskDialog { None, T1T5, T2T6, T3T7, T4, T8 };

// Control ids of the exercise view that the table names.
namespace ids {
inline constexpr int kJumpEdit = 1235, kJumpLabel = 1236;
inline constexpr int kPauseLabel = 21013, kPauseEdit = 21118;
inline constexpr int kSpeakLabel = 21363, kSpeakCombo = 21364;
} // namespace ids

struct ExerciseType {
    TaskDialog dialog = TaskDialog::None;
    std::span<const int> hidden;        // controls hidden on the settings tab
    const char* instructionFile = "";   // file name in the instruction folder
    std::span<const unsigned> modes;    // Diagnose string ids of the mode combo, in order
    bool doublePasses = false;
    unsigned cardBoxName = 0;           // Diagnose string id of the card-box file's first part; 0 none
};

// The row of a type; every type outside 0 to 22 gets the row of the types above 22.
const ExerciseType& ExerciseTypeOf(int type);
// FALSE exactly for the controls the type's row hides.
bool IsControlUsed(int type, int controlId);

// The edits of the settings tab and the ranges the view's data exchange accepts.
struct EditRange {
    int controlId;
    int minimum;
    int maximum;
};
inline constexpr EditRange kWordMsRange{21116, 50, 1000};
inline constexpr EditRange kPauseMsRange{21118, 0, 1000};
inline constexpr EditRange kFontPxRange{21300, 5, 500};
inline constexpr EditRange kJumpPxRange{1235, -500, 500};

// The build number in a homework's creator version: the number at the start of the fourth token
// when the text is cut at "." and " " (empty tokens skipped); 0 when there is none.
int CreatorBuild(const CString& creatorVersion);
// The first build whose homework keeps its own number of passes.
inline constexpr int kBuildKeepsPasses = 70;
// The passes a run gets: the profile's when the homework is older than that build (or there is no
// homework version), else the settings' own; doubled for the types whose row says so.
int PassesForRun(int type, int settingsPasses, int profilePasses, const CString& creatorVersion);

// The delays the pane offers for delayed speaking, in tenths of a second. The combo's entries
// carry these numbers; their texts only show them in the interface's language.
inline constexpr BYTE kSpeakDelays[] = {4, 6, 8, 10, 12, 15, 20, 25, 30, 40, 50, 60, 80, 100};
// The delayed-speaking value of a run in tenths of a second: the chosen entry's for type 22; 0
// for every other type.
BYTE SpeakDelayForRun(int type, BYTE chosenTenths);
// The combo entry that shows a stored value: tenths / 10 with one decimal, a blank and the unit.
CString SpeakDelayText(BYTE tenths, const CString& unit);

// The distractor entries of the pane, by the settings' index (0 the chosen list, 1 pseudo-words,
// 2 words of other lists), in German (UTF-8); the combo shows them in the interface's language.
inline constexpr const char* kDistractorTexts[] = {"Gewählte Liste", "Pseudowörter", "natürliche Wörter"};
// The entry a list folder suggests: the first whose German text or shown text the folder's name
// holds (folder names are in the content language, the shown texts in the interface's); -1 when
// none does.
int DistractorForFolder(const CString& folder, std::span<const CString> shown);

// Colour groups: after a colour change every exercise's settings take both new colours; the types
// that show no fixation mark of their own colour then take the word's colour for it too, and the
// moving-word types keep the fixation colour they had.
enum class ColourGroup { SecondFromFirst, KeepSecond, TakeBoth };
ColourGroup ColourGroupOf(int type);
void ApplyColours(CEinstellungenDialog& settings, COLORREF word, COLORREF fixation);

// The card-box file of a type: empty without stored profiles (profileMode 0) and for the types
// without card box; else <user data>/<type><list ext>/<name>[ <card-box text>]<list ext>.
CString CardBoxPath(int profileMode, const CString& userDataDir, int type, const CString& cardBoxText);

} // namespace pellix::wordlists
