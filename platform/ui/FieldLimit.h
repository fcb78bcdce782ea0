#pragma once
// How a field's length limit is said, in the interface's language: every road that takes a name
// says it the same way (beside the field, or in the refusal), and never cuts a name.
#include "platform/base/String.h"

namespace pellix::ui {

// Why a text longer than nChars is refused: "Bitte geben Sie höchstens 25 Zeichen ein."
CString MaxCharsMessage(int nChars);
// The limit as said beside the field: "(höchstens 25 Zeichen)".
CString MaxCharsNote(int nChars);

} // namespace pellix::ui
