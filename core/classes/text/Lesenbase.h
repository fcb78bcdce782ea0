#pragma once
// A reading text as it is read: its words with their phonemes, the punctuation before the
// first word, the sentences, the text and book identities and the text properties it was
// compiled with. Three ways in and out: the binary reading-text file ".qby", the "Lesetext"
// frame of the tagged tree, and a plain text of marked words.
//
// This is the text half of the reading window's base; the window itself builds on it.
#include "core/classes/values/Guid.h"
#include "core/classes/text/TextProp.h"
#include "core/classes/text/Wort.h"
#include "platform/base/Collections.h"

#include <cstddef>
#include <memory>

class CBoxtreeFrame;
class CWnd;

#pragma pack(push, 1)

// Pre-header of a reading-text file (36 bytes).
struct tagDataHeader {
    char szText[16]; // "Lesetext V1.0", zero-filled
    char szVersion[11]; // "0,1,0,0", zero-filled
    BYTE bFlag; // 1
    DWORD dwReserved; // 0
    DWORD nMainHeaderSize; // 256
};

// Main header (256 bytes).
struct CTextFileType {
    DWORD nSize; // 256
    DWORD nWords;
    int nOrigin;
    DWORD dwKept;
    DWORD nLeaderLength;
    GUID textID;
    GUID bookID;
    BYTE reserved[76];
    tagTextPropStruct textProp;
};

// Word record header (37 bytes), followed by the punctuation.
struct CWordHeaderType {
    DWORD nSize; // 37
    char szTag[5]; // "Wd01"
    DWORD nSatzzeichenLength;
    DWORD nPhoneme;
    DWORD nSatzzeichenLength2;
    int nContext;
    DWORD nTimeOut;
    int nRecogLevel;
    int nSatzzeichenShown;
};

// Phoneme record header (37 bytes), followed by the letters.
struct CPhonemType {
    DWORD nSize; // 37
    char szTag[5]; // "Ph01"
    DWORD nLettersPlusOne;
    DWORD nLetters;
    int nHotIndex;
    int nHotMode;
    DWORD nTimeOut;
    int nRecogLevel;
    int bPresegment;
};

#pragma pack(pop)

static_assert(sizeof(tagDataHeader) == 36);
static_assert(sizeof(CTextFileType) == 256);
static_assert(offsetof(CTextFileType, textID) == 20);
static_assert(offsetof(CTextFileType, bookID) == 36);
static_assert(offsetof(CTextFileType, textProp) == 128);
static_assert(sizeof(CWordHeaderType) == 37);
static_assert(offsetof(CWordHeaderType, nSatzzeichenLength) == 9);
static_assert(offsetof(CWordHeaderType, nSatzzeichenShown) == 33);
static_assert(sizeof(CPhonemType) == 37);
static_assert(offsetof(CPhonemType, nLetters) == 13);
static_assert(offsetof(CPhonemType, bPresegment) == 33);

class CLesenbase {
public:
    explicit CLesenbase(CWnd* parent = nullptr);
    virtual ~CLesenbase();
    CLesenbase(const CLesenbase&) = delete;
    CLesenbase& operator=(const CLesenbase&) = delete;

    // Writes the reading-text file through a temporary file beside it. 0; -1 when the file
    // cannot be created, -2 on a write error (both shown in a message box).
    int Save(const char* path);
    // Reads a reading-text file. swissMode turns every "ß" into "ss" and finds the hot letters
    // again; vowelRule puts them on the first vowel. 0; -1 when the file cannot be opened, -2
    // when it is broken (both shown); after -2 the words read completely stay.
    virtual int Load(const char* path, BOOL swissMode, BOOL vowelRule);
    // The reading part of Load on bytes in memory, without messages: 0 or -2.
    int LoadFromMemory(const BYTE* data, size_t size, BOOL swissMode, BOOL vowelRule);
    // The whole file as Save writes it.
    std::string SaveToMemory() const;

    tagDataHeader MakePreHeader() const;
    CTextFileType MakeMainHeader() const;
    CWordHeaderType MakeWordHeader(UINT word) const;
    CPhonemType MakePhonemHeader(UINT word, UINT phonem) const;

    // Builds the words from marked words separated by blanks; the blanks after a word become
    // its punctuation. 0.
    int SetText(const CString& text);

    // The "Lesetext" frame. GetFromFrame gives 0 and changes nothing for another frame type.
    int GetFromFrame(CBoxtreeFrame& frame);
    int SetToFrame(CBoxtreeFrame& frame) const;

    // Reading ease after Flesch and Amstad with phonemes for syllables, 0..100; computed on
    // first use.
    double GetLesbarkeitsIndex();

    // The display text: mode 0 plain, 1 with hot markers and separators, 2 with separators;
    // up to word lastWord (-1 all) and its phoneme lastPhoneme (-1 all), on page (-1 all pages),
    // with the first phonemes' substitute texts when substitute is set.
    CString GetTextFromStructure(int mode, int lastWord, int lastPhoneme, int page, int substitute);

    // Indexes set by the last display text. A word index past the text gives 0.
    UINT GetWortStartIndexInText(UINT word) const;
    UINT GetPhonemStartIndexInText(UINT word, UINT phonem) const;
    UINT GetHotIndex(UINT word, UINT phonem) const;
    int GetHotMode(UINT word, UINT phonem) const;

    // Page number -> index of the page's first word; filled by a page layout.
    CMap<int, int, int, int> m_mapPage;
    // Characters the last display text put in front of its first word.
    int m_nPrefixLength = 0;
    // Sentence number -> index of the sentence's first word.
    CMap<int, int, int, int> m_mapSatz;
    // Strict headers: a main header above 256 bytes or a record header above 37 is a read error
    // (-2) instead of having its surplus skipped. The reading window reads this way.
    BOOL m_bStrictHeaders = FALSE;
    CString m_strFileName = "noname.qby";
    // Emptied when a load fails.
    CString m_strFurtherName;
    // Kept from and written to the main header (bytes 8-11); 1 after GetFromFrame.
    int m_nHeaderMark = 0;
    // Kept from and written to the main header (bytes 12-15).
    DWORD m_dwKept = 0;
    CString m_LeaderSatzzeichen;
    UINT m_nWort = 0;
    std::unique_ptr<CWort[]> m_pWort;
    CTextProp m_TextProp;
    double m_dLesbarkeitsIndex = -1;
    CGUID m_TextID;
    CGUID m_BookID;

protected:
    // Recounts the sentences and computes the readability index; 1.
    int SatzCounterAktualisieren();

    CWnd* m_pParentWnd = nullptr;

private:
    void CleanupDynamicData();
    void ResetDisplayCache();

    struct DisplayCache {
        int mode = -1;
        int lastWord = -2;
        int lastPhoneme = -2;
        int page = -2;
        int substitute = -1;
        CString text;
    } m_cache;
};
