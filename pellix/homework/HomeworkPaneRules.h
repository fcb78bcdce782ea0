#pragma once
// What the homework panes read from a homework and how they word it, without a window: the
// task list's "Inhalt" and "Stand der Bearbeitung" columns, the instructions, the font line, the
// mail-back subject, when the attachment hint shows and where a word-list settings file for the
// "not usable" page is looked for. The texts come from the program's string table.
#include "platform/base/String.h"
#include "platform/base/Time.h"

#include <string>
#include <vector>

class CBoxtreeDoc;
class CBoxtreeFrame;

namespace pellix::homework {

// The string ids the panes use.
inline constexpr UINT kIdsColumnTask = 61530;     // "Aufgabe"
inline constexpr UINT kIdsColumnContent = 61531;  // "Inhalt"
inline constexpr UINT kIdsMailHint = 61532;       // opened straight from an e-mail
inline constexpr UINT kIdsColumnProgress = 61533; // "Stand der Bearbeitung"
inline constexpr UINT kIdsPrompt = 61541;         // "Die %s enthält folgende Aufgaben: ..."
inline constexpr UINT kIdsFromHomework = 61542;   // "aus Hausaufgabe"
inline constexpr UINT kIdsEmbedded = 61543;       // "eingebettet"
inline constexpr UINT kIdsFontIntro = 61544;      // "Diese Hausaufgabe verwendet die Schrift:"
inline constexpr UINT kIdsNoTexts = 61545;
inline constexpr UINT kIdsOneText = 61546;
inline constexpr UINT kIdsTexts = 61547;
inline constexpr UINT kIdsNoLists = 61548;
inline constexpr UINT kIdsOneList = 61549;
inline constexpr UINT kIdsLists = 61550;
inline constexpr UINT kIdsNotWorked = 61551;
inline constexpr UINT kIdsWorkedOnce = 61552;
inline constexpr UINT kIdsWorkedTimes = 61553;    // "%s mal bearbeitet"
inline constexpr UINT kIdsMailSent = 61554;
inline constexpr UINT kIdsMailBody = 61555;
inline constexpr UINT kIdsMailSubject = 61556;    // "Morvath - Hausaufgabe vom"
inline constexpr UINT kIdsOnlyCorvane = 61559;
inline constexpr UINT kIdsOpenByDoubleClick = 61560;
inline constexpr UINT kIdsInsertMedium = 61561;
inline constexpr UINT kIdsHomework = 61252;       // "Hausaufgabe"
inline constexpr UINT kIdsNote = 27144;           // "Hinweis"
inline constexpr UINT kIdsError = 27020;          // "Fehler"
inline constexpr UINT kIdsPlaceholder = 27219;    // "<Tragen Sie hier allgemeine Hinweise ein>"

// The text item "AntwortMail" of the root frame: TRUE and its value when there is one.
BOOL GetAnswerMail(CBoxtreeFrame& root, CString& address);

// "Inhalt": the reading texts of the task's texts frame (summed over the "Texte" frames of its
// frame elements), overruled by the count of its word lists when that frame is there; empty with
// neither. Texts and lists are found as the exercises find them: below the task's language when
// it names one.
CString TaskContentText(CBoxtreeFrame& task);
// "Stand der Bearbeitung": by the elements of "Daten"; empty without that frame.
CString TaskProgressText(CBoxtreeFrame& task);
// The general instructions: the homework's first document string, empty for the placeholder.
CString InstructionsText(const CBoxtreeDoc& homework);
// The task-list prompt with the homework node's text.
CString PromptText(const CString& nodeText);
// The font line: the homework's own font (face, "aus Hausaufgabe", "(eingebettet)") when it has
// one, else the profile's font label, after "Diese Hausaufgabe verwendet die Schrift:".
CString FontLineText(BOOL bHomeworkFont, const CString& face, BOOL bEmbedded, const CString& profileLabel);
// "Morvath - Hausaufgabe vom" in the interface's language and the date in the user's short form;
// an invalid date gives the platform's text for it.
CString MailSubject(const COleDateTime& today);

// Whether the attachment hint shows for a homework at that path: inside a browser's "Temporary
// Internet Files", or below the temporary or the cache folder, where mail programs leave opened
// attachments (folders as native paths).
bool ShowsMailHint(const CString& path, const std::string& tempDir, const std::string& cacheDir);
bool ShowsMailHint(const CString& path);

// The first word-list settings file (name ending in suffix, case ignored) on the removable roots,
// root by root in their order, by name within a root; empty when none. The result is a program
// path (Windows-1252).
CString FindSettingsFile(const std::vector<std::string>& roots, const CString& suffix);

} // namespace pellix::homework
