#pragma once
// A reading text without a window, used to cut a chapter's text into words: each word keeps the
// separators that follow it; the separators before the first word are the text's leading text.
#include "core/classes/text/Lesenbase.h"
#include "core/classes/values/StringEx.h"

class CLesenEdit : public CLesenbase {
public:
    CLesenEdit();
    ~CLesenEdit() override;

    // The words of text, each one segment; returns the number of words.
    int GetText(CStringEx text);
    // Distinct lower-cased word texts.
    int GetNDiffWords() const;
    // Distinct lower-cased segment texts over all words.
    int GetNDiffSegmente() const;

    // The separators words are cut at: core 27027 followed by 27026.
    static CString Separators();
};
