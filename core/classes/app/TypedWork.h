#pragma once
// Work typed into a dialog that is about to be lost. Every dialog that holds typed work asks the
// same way before Esc, "Abbrechen" or its close box throws it away, and offers the same ways to
// keep it when its save is refused: a text file elsewhere, or the clipboard.
#include "platform/base/String.h"
#include "platform/ui/TypedWork.h"

class CWnd;

namespace pellix::core {

// The question before typed work goes is the dialog base's (pellix::ui::AskDiscardTypedWork).
using pellix::ui::AskDiscardTypedWork;

// What a refused save keeps. Texts are German, shown in the interface's language; the empty ones
// take the general wording.
struct TypedWork {
    CString reason;   // why it cannot be saved, already in the interface's language; may be empty
    CString question; // whether to keep it as a text file, "No" meaning the clipboard
    CString saved;    // told once the file is written
    CString copied;   // told once the clipboard holds it
    CString fileName; // the name proposed for the file, without ".txt"
    CString text;     // Windows-1252, lines ended with "\r\n"
};

// Yes: a text file chosen in a save dialog, written whole or not at all; No, or a file that was
// not written: the clipboard; Cancel: nothing kept (false). Once the program is ending (the
// session, a lost server) nothing is asked: the work goes to the end's file in the user's data
// folder (pellix::ui::KeepTypedWorkAtEnd), told now while someone is there, and at the next start.
bool OfferToKeepTypedWork(CWnd* owner, const TypedWork& work);

// For a window that does not stay with what was typed (a pane the learner leaves): the offer as
// above, and when it is cancelled the work goes to the user's data folder as at the program's
// end, told now and at the next start. Nothing typed goes without a trace.
void KeepTypedWorkLeavingIt(CWnd* owner, const TypedWork& work);

} // namespace pellix::core
