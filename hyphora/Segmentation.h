#pragma once
// The segmentation forms on their own, with the dictionary, the language and the corrections
// given by the caller (the exports pass the loaded ones).
#include "platform/base/String.h"

class CMapStringToString;

namespace hyphora {

// The dictionary's entry point: word -> levels (n+1 bytes), marked word (2n+1 bytes); result.
using DictionaryFn = int (*)(const char* word, char* levels, char* out);

struct SegmentationSource {
    DictionaryFn dictionary = nullptr;        // null: every word comes back unsplit, result 0
    CString language;                         // code of the loaded dictionary
    const CMapStringToString* corrections = nullptr;
};

// See GetWortSegmentierung2 in hyphora/Hyphora.h.
int Segment(CString& out, const CString& word, int type, const SegmentationSource& source);

// The dictionary's marked word and its levels, with the English endings "ly" and "s" taken from
// the stem when the language is English. `lyMark` is set to the index of the '-' the "ly" rule
// put between stem and ending, -1 when it did not apply.
int AskDictionary(const CString& word, const SegmentationSource& source, CString& marked, CString& levels, int& lyMark);

} // namespace hyphora
