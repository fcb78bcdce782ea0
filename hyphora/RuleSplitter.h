#pragma once
// Splitting words into syllables by fixed rules, without a dictionary: a syllable automaton for
// Spanish and Brazilian Portuguese, prefix-and-cluster rules for every other language.
#include "platform/base/String.h"

namespace hyphora {

// The syllables of `word` (Windows-1252) joined by `separator`, by the rules of `language`
// ("pt_BR" and "es_ANY" take the automaton). Always 0.
int RuleSplit(CString& out, const CString& word, char separator, const CString& language);

// The two rule sets on their own.
CString SplitSyllableAutomaton(const CString& word, char separator);
CString SplitPrefixCluster(const CString& word, char separator, bool english);

// The German letters between the DOS code page (437/850) and Windows-1252, in place on a
// zero-terminated string; every other byte stays.
void DosToWindows(char* text);
void WindowsToDos(char* text);

// The highlighted word of the help page HTML/<word>.html below `baseDir`: 1 and the text, or 0.
int ReadHtmlWord(CString& out, const CString& word, const CString& baseDir);

} // namespace hyphora
