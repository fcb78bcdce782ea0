#pragma once
// The system's string: the platform's 8-bit CString plus tokens, tag data, number texts and
// whole-file reading and writing.
#include <cstdlib>

#include "platform/base/String.h"

class CGUID;
class CWort;

class CStringEx : public CString {
public:
    CStringEx() = default;
    CStringEx(const CString& text) : CString(text) {}
    CStringEx(const CStringEx& other) = default;
    CStringEx(CStringEx&& other) noexcept = default;
    CStringEx(LPCSTR text) : CString(text) {}
    // The string-table text of id, translated unless translation is locked. A missing entry
    // gives an empty text.
    explicit CStringEx(UINT id);
    // As above, then every "%s" replaced by arg.
    CStringEx(UINT id, const CString& arg);
    virtual ~CStringEx();

    CStringEx& operator=(const CStringEx& other) = default;
    CStringEx& operator=(CStringEx&& other) noexcept = default;
    CStringEx& operator=(const CString& text);
    CStringEx& operator=(LPCSTR text);
    // The word's plain text (all its phonemes).
    CStringEx& operator=(const CWort& word);

    // While set, the id constructors keep the string table's own language.
    static void LockTranslate(BOOL lock);
    // Where the id constructors send a loaded text for translation; the application object
    // installs its translation here. Null (the default) leaves texts as loaded.
    using TranslateHook = void (*)(CString& text);
    static void SetTranslateHook(TranslateHook hook);

    // --- Tokens: each call removes what it returns -------------------------------------------
    // The text before the first separator character; that character and the run of separator
    // characters after it go with it. separatorsOut (emptied first) receives that run.
    CString GetToken(const CString& separators, CString* separatorsOut = nullptr);
    // The text before the first separator; exactly one separator is removed with it.
    CString GetSingleToken(char separator);
    // The text before the first occurrence of the separator string, which is removed too.
    CStringEx GetTagToken(const CString& separator);
    // Tokens 0..count with the separators between them; the text itself is unchanged.
    CString GetLeftTokens(const CString& separators, int count, BOOL keepLastSeparators) const;
    // Number of non-empty tokens GetToken would take.
    int GetNToken(const CString& separators) const;
    // Number of runs of ch, not counting a run at position 0.
    int GetNToken(char ch) const;
    int GetSingleTokenCount(char separator) const;
    int GetTagTokenCount(const CString& separator) const;
    // Occurrences of the separator string, left to right without overlap.
    int GetNTagToken(const CString& separator) const;

    // --- Tag data: tag, value, end tag; an empty end tag is the tag with "<" made "</" ---------
    int AddTagData(int value, const CString& tag, const CString& endTag);
    int AddTagData(const CString& value, const CString& tag, const CString& endTag);
    int AddTagData(LPCSTR value, const CString& tag, const CString& endTag);
    int AddTagData(const CGUID& value, const CString& tag, const CString& endTag);
    CStringEx GetTagData(const CString& tag, const CString& endTag) const;
    // The tag data converted: integers as atoi, a double as a decimal number, a GUID from its
    // registry text. The string is unchanged; returns 1.
    int GetTagDataEx(BYTE& value, const CString& tag, const CString& endTag) const;
    int GetTagDataEx(int& value, const CString& tag, const CString& endTag) const;
    int GetTagDataEx(UINT& value, const CString& tag, const CString& endTag) const;
    int GetTagDataEx(double& value, const CString& tag, const CString& endTag) const;
    int GetTagDataEx(CString& value, const CString& tag, const CString& endTag) const;
    int GetTagDataEx(CGUID& value, const CString& tag, const CString& endTag) const;
    // One step through adjacent "<name>value</name>" pairs from position; 0 when none is left.
    int EnumerateTags(int& position, CString& tag, CString& value) const;

    // --- Search ----------------------------------------------------------------------------
    int FindNoCase(LPCSTR text, int start = 0) const;
    int ReverseFind(char ch) const;
    int ReverseFind(LPCSTR text) const;
    // Last position of any of the characters; with end != -1 only the first end characters.
    int ReverseFindOneOf(LPCSTR characters, int end = -1) const;
    DWORD CountChar(char ch) const;
    int GetCount(char ch) const;
    CString Right(int count) const;

    // --- Numbers ----------------------------------------------------------------------------
    CStringEx& _ltoa(LONG value);
    CStringEx& _lltoa(__int64 value);
    // Fixed-point with the given decimals, independent of the C locale.
    CStringEx& _dtoa(double value, UINT decimals);
    static CStringEx ltoa(LONG value);
    static CStringEx lltoa(__int64 value);
    static CStringEx dtoa(double value, UINT decimals);
    // The number at the start of the text (atof rules: blanks, sign, digits, '.', exponent),
    // 0 when there is none. Always '.' as decimal point.
    double atof() const;
    // atoi rules; saturates at the int range.
    int atoi() const;

    // --- Files ------------------------------------------------------------------------------
    // Replaces the text by the file's bytes up to the first NUL. FALSE (text empty) when the
    // file cannot be read; report shows the reason.
    BOOL ReadFromFile(const CString& path, BOOL report);
    // Creates or truncates the file and writes the text without terminator.
    BOOL WriteToFile(const CString& path, BOOL report) const;
};

// Number texts in per-thread buffers of 40 and 100 bytes: the pointer stays the same from call
// to call on a thread and the text is valid until that thread's next call. A value whose
// fixed-point text would not fit is written in its shortest exact form instead.
char* ltoa(__int64 value);
char* dtoa(double value, UINT decimals);

namespace pellix::core {
// Locale-free text-to-number rules shared by the core classes.
int AtoI(std::string_view text);
double AtoF(std::string_view text);
} // namespace pellix::core
