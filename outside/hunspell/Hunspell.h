#pragma once
// The syllable-dictionary library, loaded by name ("Hunspell.dll" -> libHunspell.so).
// All text is 8-bit Windows-1252; every entry point may be called from any thread.

extern "C" {

// Loads the hyphenation dictionary at dicPath (a relative path counts from this library's
// folder) in place of the one loaded before. 1 when it is loaded; 0 when it cannot be, and then
// no dictionary is loaded.
__attribute__((visibility("default"))) int HunspellInitializeHyphora(const char* dicPath);

// 1 while a dictionary is loaded. Never waits for a load running on another thread.
__attribute__((visibility("default"))) int HunspellIsInitialised();

// Splits word into syllables. out (room for 2n+1 bytes, n = strlen(word)) receives the word with
// '=' between the syllables; levels (room for n+1 bytes) one digit per gap between neighbouring
// letters (n-1 digits), digit i for the gap after letter i: the odd break level, else '0'.
// 1 when the loaded dictionary split the word; 0 without a dictionary or with an empty word, and
// then out is the word itself and the levels are all '0'. Either buffer may be null.
__attribute__((visibility("default"))) int HunspellGetWortSegmentierung(const char* word, char* levels, char* out);

// Unloads the dictionary; returns 1.
__attribute__((visibility("default"))) int HunspellUnInitialize();

// The language code ("de_DE", "de_CH", "en_US", "es_ANY", "it_IT", "pt_BR") that suits the user's
// locale among the installed dictionaries. A static text.
__attribute__((visibility("default"))) const char* HunspellGetDefaultLanguage();
}
