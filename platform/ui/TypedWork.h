#pragma once
// Work typed into a window and not stored yet: a dialog's fields, a pane's description.
//
// Every dialog is a holder (CDialog); a pane that holds typed text becomes one by deriving from
// TypedWorkHolder. A holder says whether it holds typed work and gives it as text. The dialog
// base asks before Esc, "Abbrechen" or the close box throws it away; the end of the program
// (the desktop session's end, a lost display) asks nothing and writes the typed work of every
// holder into one text file in the user's own data folder, which the next start names.
//
// Holders are found through a list that keeps, with each one, a token the holder's destructor
// ends: a walk of the list checks it before each call, so a holder freed while the walk runs (or
// while a loop nested in it ran) is never touched.
#include "platform/base/String.h"

#include <memory>
#include <string>

class CWnd;

namespace pellix::ui {

class TypedWorkHolder {
public:
    TypedWorkHolder();
    virtual ~TypedWorkHolder();
    TypedWorkHolder(const TypedWorkHolder&) = delete;
    TypedWorkHolder& operator=(const TypedWorkHolder&) = delete;

    // Whether what the window holds differs from what it opened with (or from what is saved).
    virtual bool TypedChanges() const = 0;
    // The typed work as text to be kept: Windows-1252, lines ended with "\r\n". Asked only when
    // TypedChanges() holds.
    virtual CString TypedWorkText() const = 0;

private:
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

// Before typed work goes: a Yes/No question, "No" the default that goes back to the work; true
// for Yes. `question` and `caption` are German, shown in the interface's language; empty ones
// ask the general question under the program's name. Once the program ends nobody answers: true,
// unasked, the end having kept the work in its file.
bool AskDiscardTypedWork(CWnd* owner, const CString& question = CString(), const CString& caption = CString());

// The end's file: the typed work of every holder that has some, written without asking. One
// file for one end, under a name no other end takes (two ends in the same second each get their
// own); a later call (a refused save during the end) adds to it. It goes into the Kept folder
// when that is the user's alone, else into a new folder of the user's beside it. The file's path
// (UTF-8), or empty when nothing was typed or it could not be written.
std::string KeepAllTypedWork();
// Adds one piece of typed work (Windows-1252) to the end's file, as above.
std::string KeepTypedWorkAtEnd(const CString& text);

// Whether typed work was to be kept at the end and could be written nowhere: the end says so.
bool TypedWorkLost();
// When it was, says so on the standard error (the session's log, as nobody may be there to read a
// box) and gives true: the program's end status then says it too.
bool SayIfTypedWorkLost();
// The sentence that tells someone there of it, in the interface's language.
CString TypedWorkNotKeptText();

// The folder of those files: <the user's data folder>/pellix/Kept.
std::string KeptTypedWorkFolder();
// At a start: tells of the files written at an earlier end that nobody was told of yet (in the
// Kept folder and those made beside it), once.
void NameKeptTypedWork();

} // namespace pellix::ui
