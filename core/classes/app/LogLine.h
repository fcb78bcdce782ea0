#pragma once
// The line format of the application's log file, without a window or a file: fields separated
// by TAB, the line ended by CR LF, no date or process field.
#include "platform/base/String.h"

namespace pellix::core {

// text, TAB, the file-name part of sourceFile (after the last '/' or '\'), TAB, the line as a
// whole number, and TAB and className when className is given; CR LF. An empty text or "''"
// gives two empty lines and the header "Text", "Quellfile", "Zeile", "Classname" instead.
CString LogLine(const CString& text, const CString& sourceFile, double line, const char* className);

// Compares two version texts number by number ("2.4.10" > "2.4.9"; "2.4" == "2.4.0.0"; ',', '.'
// and blanks separate): 1, -1 or 0.
int CompareVersionTexts(const CString& version, const CString& other);

} // namespace pellix::core
