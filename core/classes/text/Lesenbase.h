#pragma once
// A reading text as it is read: its words with their phonemes, the punctuation before the
// first word, the sentences, the text and book identities and the text properties it was
// compiled with. Three ways in and out: the binary reading-text file ".qby", the "Lesetext"
// frame of the tagged tree, and a plain text of marked words.
//
// The same class is the base dialog of reading and editing windows (template 30102): a
// full-screen window without caption showing the text in a read-only text control, turning keys
// into reading commands posted to itself. Used without a window (never created) it opens none
// and needs no Qt application: the editor module builds, loads and saves texts that way.
#include "core/classes/controls/EditColour.h"
#include "core/classes/values/Guid.h"
#include "core/classes/text/TextProp.h"
#include "core/classes/text/Wort.h"
#include "platform/base/Collections.h"
#include "platform/base/FileBeside.h"
#include "platform/ui/Dialog.h"

#include <cstddef>
#include <memory>

class CBoxtreeFrame;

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

// Reading commands (wParam of WM_USER+3) and their sources (lParam).
enum : UINT {
    LESEN_CMD_CLICK = 1000,
    LESEN_CMD_NEXT_SEGMENT = 1001,
    LESEN_CMD_NEXT_WORD = 1003,
    LESEN_CMD_PREVIOUS_WORD = 1004,
    LESEN_CMD_NEXT_PAGE = 1006,
    LESEN_CMD_PREVIOUS_PAGE = 1007,
    LESEN_CMD_PAUSE = 1009,
};
enum : LPARAM {
    LESEN_SOURCE_KEY = 1,
    LESEN_SOURCE_TIMER = 2,
    LESEN_SOURCE_CLICK = 4,
};

class CLesenbase : public CDialog {
    DECLARE_DYNCREATE(CLesenbase)
public:
    enum { IDD = 30102 };
    explicit CLesenbase(CWnd* parent = nullptr);
    ~CLesenbase() override;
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

    // --- The window. Hooks a derived reading or editing window overrides; most do nothing here.
    virtual LRESULT OnSetCursors(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnMyCarret(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnMyRecogniserMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnMyOnsetDetectMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnMyNotify(WPARAM wParam, LPARAM lParam);
    // Creates the reading window inside the margins; 0.
    virtual int CreateLesefenster();
    // A reading command (LESEN_CMD_*) from a source (LESEN_SOURCE_*); 0.
    virtual int TriggerHandler(WPARAM command, LPARAM source);
    // Puts the display text of the mode into the reading window; 0.
    virtual int UpdateText(int mode, int unused);
    virtual int SelectAndLoad(int ask);
    virtual int SelectAndSave(int ask);
    virtual CSize GetScreenSize();
    virtual int GetScreenSize(RECT* rect);
    virtual double GetScalingfactor();
    // Posts the reading command of a key to this window; always 1 (the key's default handling
    // follows).
    virtual int HandleKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void TimerHandler(UINT_PTR id);
    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    virtual void OnMenuSaveWordList();
    virtual void OnMenuDatabaseOptions();
    virtual void OnErweitertEditNewWords();
    virtual void OnMenuMakeWordList();
    virtual void OnMenuDebug();
    virtual void OnMenuCompilerOptions();
    virtual void OnErweitertMultiCompile();
    virtual void OnMenuBuildCD();
    virtual void OnMenuDBManager();
    virtual void OnErweitertTest();
    virtual void OnErweitertCompile();
    virtual void OnErweitertEditWords();
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

    // Puts the text into the reading window (when it exists); 1.
    int SetTextToLesefenster(CString& text);

    // A window closed together with this one (not owned).
    CWnd* m_pPartnerWnd = nullptr;
    // The last left click in the reading window, in screen coordinates.
    POINT m_ClickPoint{0, 0};
    // The reading window: 20 points, white background, with a border.
    CEditColour m_Lesefenster{200};
    // The margin around the reading window: round(33 x the scaling factor) pixels.
    int m_nRandX = 0;
    int m_nRandY = 0;

protected:
    // Recounts the sentences and computes the readability index; 1.
    int SatzCounterAktualisieren();

    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnClose();
    afx_msg LRESULT OnMyTriggerMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetWindowPosition(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMenuNew();
    afx_msg void OnMenuLoad();
    afx_msg void OnMenuSave();
    afx_msg void OnMenuSaveas();
    afx_msg void OnMenuEnd();
    afx_msg void OnPropertiesEdit();
    afx_msg void OnPropertiesSaveas();
    afx_msg void OnPropertiesLoad();
    DECLARE_MESSAGE_MAP()

    // The light-grey background.
    std::unique_ptr<CBrush> m_pBackgroundBrush;

private:
    void InitWindowMembers();
    // Places the window over the current monitor, not topmost.
    void PlaceOnScreen();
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
    // The file last read or written: a save through a link follows it only to this file.
    pellix::FileIdentity m_fileId;
};
