#pragma once
// The syllable-splitter plug-in, loaded by name: LoadLibrary("hyphora.dll") -> libhyphora.so.
// Callers resolve the entry points with GetProcAddress and call them through the pointer types
// below. Strings are 8-bit Windows-1252; results are ints. The entry points are meant for the
// user-interface thread; a dictionary may load on a worker thread meanwhile.
#include "platform/base/String.h"

#define HYPHORA_EXPORT extern "C" __attribute__((visibility("default")))

// Message the main frame receives while a dictionary loads: wParam 100, lParam a string id.
inline constexpr unsigned kHyphoraStatusMessage = 0x0400 + 12;
inline constexpr unsigned kHyphoraStatusCode = 100;
inline constexpr long kHyphoraStatusLoading = 22123; // "Lade Hyphora"
inline constexpr long kHyphoraStatusReady = 57345;   // the idle text "Bereit"

// Loads the dictionary of `language` ("de_DE", "en_US", "es_ANY", ...) in the caller's thread,
// after waiting for a load on a worker thread. 1 when it is loaded.
HYPHORA_EXPORT int InitializeHyphora2(LPCSTR language);
// InitializeHyphora2("de_DE").
HYPHORA_EXPORT int InitializeHyphora();
// Starts the load on a worker thread. 0 while a load runs; 1 otherwise (also when the language
// is loaded already).
HYPHORA_EXPORT int InitializeHyphoraAsynchron(LPCSTR language);
// 1 when a dictionary is loaded and no load runs.
HYPHORA_EXPORT int IsInitialized2();
HYPHORA_EXPORT int IsInitialized();
// The syllables of `word` in the form `type` asks for:
//    0  the dictionary's marked word ('=' between syllables) or the user's correction;
//   >0  a mark after each break of at least that level;
//   -3  the rule-based split, syllables joined by '|';
//  < 0  the syllables joined by '|' (-1 keeps one-letter syllables apart, and then answers 0).
HYPHORA_EXPORT int GetWortSegmentierung2(CString& out, LPCSTR word, int type);
// The older forms: type -3 when ruleBased is nonzero, else 0. The first always answers 0, the
// second the segmentation's result.
HYPHORA_EXPORT int GetWortSegmentierung(CString& out, LPCSTR word, int unused, int ruleBased);
HYPHORA_EXPORT int GetSilbenTrennung(CString& out, LPCSTR word, int unused, int ruleBased);
// Stores the user's division of a word: the key is the word without `separator`, the value the
// word with '-' for '='. Saved to the language's correction file when the dictionary unloads.
HYPHORA_EXPORT int SetSilbenTrennung(LPCSTR markedWord, char separator);
// Waits for a running load, unloads the dictionary and saves changed corrections. 1.
HYPHORA_EXPORT int UnInitialize2();
HYPHORA_EXPORT int UnInitialize();
// Kept for old callers: 1, nothing else.
HYPHORA_EXPORT int GetVariantCount();
HYPHORA_EXPORT int GetVariants();

// Pointer types for GetProcAddress.
typedef int (*PFN_InitializeHyphora2)(LPCSTR language);
typedef int (*PFN_InitializeHyphoraAsynchron)(LPCSTR language);
typedef int (*PFN_IsInitialized2)();
typedef int (*PFN_GetWortSegmentierung2)(CString& out, LPCSTR word, int type);
typedef int (*PFN_SetSilbenTrennung)(LPCSTR markedWord, char separator);
typedef int (*PFN_UnInitialize2)();
