#pragma once
// How a reading text is shown and how the reading cursor is driven. The 128-byte record
// tagTextPropStruct is stored byte for byte in ".prp" files, reading-text files and statistics;
// CTextProp adds the names of the settings set and the run-time choices of the main program.
#include "core/classes/values/AbstractFileSerialization.h"
#include "core/classes/values/FileName.h"
#include "core/classes/values/Guid.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/Collections.h"
#include "platform/base/Object.h"

#include <cstddef>

class CBoxtreeFrame;

// Cursor index 0 is the outer cursor, 1 the inner, 2 the focus cursor. Colours are 0x00BBGGRR.
struct tagTextPropStruct {
    UINT nSchwierigkeit; // difficulty; the units digit is a sub-difficulty
    int bCursorActive[3];
    int nCursorHoch[3];
    // A number as entered, or -1 letter, -2 hot spot, -3 phoneme, -4 word.
    int nCursorBreit[3];
    COLORREF nHintergrundfarbe[3];
    COLORREF nTextFarbe[3];
    COLORREF nHintergrundfarbeLesefenster;
    COLORREF nTextFarbeLesefenster;
    // 0 whole text, 1 up to the current word, 2 up to the current segment, 3 from the current
    // word, 4 from the current segment.
    int nTextdarstellung;
    int nFontPoints; // tenths of a point
    double nPhonemTimeoutFactor;
    double nWortTimeOutFactor;
    BYTE bKontrast; // percent
    BYTE bType; // reading-training type 0..7, 255 none
    BYTE bIsHausaufgabe;
    BYTE bKontrastCursor; // 100 minus the cursor contrast
    BYTE bDelayedBeep; // tenths of a second
    BYTE bTTSData;
    BYTE bShowSatzzeichen;
    BYTE bExtraData; // display style: 1 print painting, 2 review display
    int nJumpMode; // 0 word by word, 1 segment by segment
    UINT nRecogniserMode;
    int bEnableKeyBoard;
    int bEnableTimer;
    int nHotSpot;
    int m_bUseSecondLoopForPresegments;
};

static_assert(sizeof(tagTextPropStruct) == 128);
static_assert(offsetof(tagTextPropStruct, bCursorActive) == 4);
static_assert(offsetof(tagTextPropStruct, nCursorHoch) == 16);
static_assert(offsetof(tagTextPropStruct, nCursorBreit) == 28);
static_assert(offsetof(tagTextPropStruct, nHintergrundfarbe) == 40);
static_assert(offsetof(tagTextPropStruct, nTextFarbe) == 52);
static_assert(offsetof(tagTextPropStruct, nHintergrundfarbeLesefenster) == 64);
static_assert(offsetof(tagTextPropStruct, nTextFarbeLesefenster) == 68);
static_assert(offsetof(tagTextPropStruct, nTextdarstellung) == 72);
static_assert(offsetof(tagTextPropStruct, nFontPoints) == 76);
static_assert(offsetof(tagTextPropStruct, nPhonemTimeoutFactor) == 80);
static_assert(offsetof(tagTextPropStruct, nWortTimeOutFactor) == 88);
static_assert(offsetof(tagTextPropStruct, bKontrast) == 96);
static_assert(offsetof(tagTextPropStruct, bType) == 97);
static_assert(offsetof(tagTextPropStruct, bIsHausaufgabe) == 98);
static_assert(offsetof(tagTextPropStruct, bKontrastCursor) == 99);
static_assert(offsetof(tagTextPropStruct, bDelayedBeep) == 100);
static_assert(offsetof(tagTextPropStruct, bTTSData) == 101);
static_assert(offsetof(tagTextPropStruct, bShowSatzzeichen) == 102);
static_assert(offsetof(tagTextPropStruct, bExtraData) == 103);
static_assert(offsetof(tagTextPropStruct, nJumpMode) == 104);
static_assert(offsetof(tagTextPropStruct, nRecogniserMode) == 108);
static_assert(offsetof(tagTextPropStruct, bEnableKeyBoard) == 112);
static_assert(offsetof(tagTextPropStruct, bEnableTimer) == 116);
static_assert(offsetof(tagTextPropStruct, nHotSpot) == 120);
static_assert(offsetof(tagTextPropStruct, m_bUseSecondLoopForPresegments) == 124);

class CTextProp : public CObject, public tagTextPropStruct, public CAbstractFileSerialization {
    DECLARE_SERIAL(CTextProp)
public:
    CTextProp();
    // The record's bytes, with the presegment display mode set to 1; the rest as by default.
    explicit CTextProp(const tagTextPropStruct& record);
    CTextProp(const CTextProp& other);
    ~CTextProp() override;

    CTextProp& operator=(const CTextProp& other);
    // Record, names, homework, file name and run-time values; the three lists are not compared.
    int operator==(const CTextProp& other) const;
    int operator!=(const CTextProp& other) const { return !operator==(other); }

    // The ".prp" record: version text, record length and bytes, names, then the optional
    // homework, speech and extra blocks.
    void Serialize(CArchive& ar) override;

    // With ask, a file dialog first (cancel gives 0); then the file m_Filename is loaded or
    // saved. 1 on success; a failure is shown and gives 0.
    int SelectAndLoad(int ask);
    int SelectAndSave(int ask);

    int SetToFrame(CBoxtreeFrame& frame) const;
    // 0 and nothing changed for a frame of another type.
    int GetFromFrame(CBoxtreeFrame& frame);
    int SetToXML(CStringEx& text) const;
    // 0 when the text holds no "<TextProp>" element.
    int GetFromXML(CStringEx& text);

    BYTE GetCursorKontrast() const { return static_cast<BYTE>(100 - bKontrastCursor); }
    void SetCursorKontrast(BYTE percent) { bKontrastCursor = static_cast<BYTE>(100 - percent); }

    // The translated name of the reading type bType; "Fehler" for an unknown one.
    CString GetTextDarstellungText() const;
    // The translated description of nTextdarstellung; "Fehler" for an unknown one.
    CString GetTextDarstellungDiskriptionText() const;

    // The record alone.
    tagTextPropStruct& GetStruct() { return *this; }
    const tagTextPropStruct& GetStruct() const { return *this; }
    // The record's defaults.
    static tagTextPropStruct DefaultStruct();

    CGUID m_HausaufgabeID;
    CFileName m_Filename;
    CString m_Name;
    CString m_Abstract;
    CString m_Discription;
    int m_LoadSwissMode = 0;
    int m_nTTSMode = 0;
    int m_nTTSSylabMode = 0;
    int m_nSpeed = 0;
    int nExtraData[4] = {0, 0, 0, 0};
    CString m_strVoice;
    int m_nVolume = 8;
    // Choices of the reading view's tool bar, filled by the main program.
    CStringList m_KontrastListe;
    CStringList m_GeschwindigkeitListe;
    CStringList m_VerzoegerungListe;
    // Base phoneme duration (ms) against which the tool bar bounds speed and delay choices.
    int m_nPhonemTimeoutBasis = 0;
    int m_bEinstellungenGesperrt = 0;
    // The two alternating colours of printed texts; run-time only.
    COLORREF m_crPrint1 = 0;
    COLORREF m_crPrint2 = 0x5A5A5A;
};
