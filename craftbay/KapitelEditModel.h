#pragma once
// The rules of the text editor dialog without its window: cleaning the text, the characters a
// reading text may not hold, whether the heading is free, whether anything must be compiled,
// widening a selection to whole words, and the OK steps (compile, segment by hand while words
// are unknown, save the project).
#include "core/classes/values/StringEx.h"
#include "platform/base/base.h"

#include <set>
#include <string>
#include <string_view>
#include <utility>

class CAbstractTextCreator;
class CEditorDoc;

class CKapitelEditModel {
public:
    // Takes the active book's title and the active chapter's heading, description, text and
    // question count; the other chapters' headings become the taken ones.
    void Load(CEditorDoc* project);

    // Typographic quotes become '"'. Nonzero when something changed.
    static int ReplaceSatzzeichen(CString& text);
    // An apostrophe between two letters a-z or digits (after lower-casing) becomes '´'.
    static int ReplaceApostrophes(CString& text);
    // Core 27028 followed by core 27000: "|_<>~".
    static CString ForbiddenCharacters();
    static int CountForbidden(const CString& text);
    // Index of the first forbidden character, -1 when none.
    static int FirstForbidden(const CString& text);
    // The selection grown to whole words: back to the separator before it (or the start), on to
    // the next separator (or the end).
    static std::pair<int, int> WidenSelection(const CString& text, int start, int end);

    // The characters of a typed text (UTF-16, as an edit holds it) that Windows-1252, the code
    // page of every stored text, cannot hold: they would be stored as '?'. The first one's
    // position counts a line end as two when crlf is set, as a multi-line edit's positions do.
    struct Unheld {
        int count = 0;
        int position = -1;
        char32_t character = 0;
    };
    static Unheld FindUnheld(std::u16string_view text, bool crlf);
    // The refusal of such a character: 22016 with the character's code ("U+2192").
    static CString UnheldMessage(char32_t character);

    struct TextCheck {
        int ok = 1;          // no forbidden character
        int showMessage = 0; // 22016 with the character is due
        int position = -1;   // of the first forbidden character
        char character = 0;
    };
    // After the text changed from previous: cleans m_strText and checks it. The message is due
    // unless quiet or the text holds fewer forbidden characters than before.
    TextCheck ChangedText(const CString& previous, int quiet);

    // Heading, description or text differ from the chapter's, or compiling is forced.
    int MustCompile();
    // Heading, description or text differ from the chapter's as saved (a failed OK leaves the
    // chapter as it was): something typed a cancel loses.
    int TypedChanges() const;
    // The trimmed heading is not empty and not one of the other chapters' (ignoring case, and
    // as the file name it becomes).
    void UpdateHeadingValid();
    int OkEnabled();

    enum class OkResult { Refused, Cancelled, Done, StayOpen };
    // The OK steps. Refused: a message was shown and nothing changed. Cancelled: nothing to
    // compile. Done: compiled and saved. StayOpen: segmentation cancelled, compile or save
    // failed; the chapter, its texts and book file stay as saved and force-compile is set so
    // the typed text is not lost.
    OkResult RunOk(CAbstractTextCreator& creator);

    CString m_strBookTitle;
    CString m_strHeading;
    CString m_strDescription;
    CStringEx m_strText;
    int m_nFragen = 0;
    int m_bTextPresent = 0;
    int m_bForceCompile = 0;
    int m_bHeadingValid = 0;
    std::set<std::string> m_otherHeadings;
    CEditorDoc* m_pProject = nullptr;
};
