#pragma once
// The settings of one word-list exercise: type, timing, sizes, answer mode, colours. Kept in
// the learner profile (archive form), in settings files (same form) and in homework task frames
// ("DiagEinstellung"). The forms are described in FORMATS.md.
#include "core/classes/values/AbstractFileSerialization.h"
#include "core/classes/values/Guid.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"

class CBoxtreeFrame;
class CWnd;
class CDiagnoseFarbenDialog;

// Exercise types 0 to 22; what each does is told in the instruction pages.
enum Test_enum_type : int { Test_First = 0, Test_Speak = 22, Test_Last = 22 };

class CEinstellungenDialog : public CObject, public CAbstractFileSerialization {
    DECLARE_SERIAL(CEinstellungenDialog)
public:
    CEinstellungenDialog();
    // The parent is not kept: the settings have no window of their own.
    CEinstellungenDialog(CWnd* pParent, const char* name);
    CEinstellungenDialog(const CEinstellungenDialog& other);
    ~CEinstellungenDialog() override;

    CEinstellungenDialog& operator=(const CEinstellungenDialog& other);
    // Takes the two colours.
    CEinstellungenDialog& operator=(const CDiagnoseFarbenDialog& colours);
    bool operator==(const CEinstellungenDialog& other) const;

    void Serialize(CArchive& ar) override;
    // 0 and nothing changed for a frame this library did not write.
    int GetFromFrame(CBoxtreeFrame& frame);
    int SetToFrame(CBoxtreeFrame& frame) const;

    // Answer-mode selection: the mode combo's index, stored as given; read back clamped to the
    // combo's entries.
    void SetRunParameters(int selection, int count);
    int GetRunParameters(int count) const;

    static const char* VersionText() { return "DiagEinstellung V1.0"; }
    static const char* FrameType() { return "DiagEinstellung"; }

    Test_enum_type m_eTestType = Test_First;
    int m_nWordDisplayMs = 200;
    int m_nPauseDurationMs = 200;
    int m_nFontSizePx = 60;
    int m_nJumpWidthPx = 0;
    int m_nDistractorIndex = 0; // 0 chosen list, 1 pseudo-words, 2 words of other lists
    BYTE m_bySpeakDelay = 0;    // tenths of a second (type 22)
    int m_nInputDelayMs = 0;    // answers before this are ignored
    int m_nFixationTimeMs = 500;
    int m_nPassCount = 1;
    CString m_strName;
    CString m_strFilePath;
    CGUID m_RunGUID;
    int m_bCardBox = 1;
    CString m_strCardBoxText;
    COLORREF m_nColour1 = 0x000000;  // the word
    COLORREF m_nColour2 = 0x0000C0;  // the fixation mark
    int m_nResumeIndex = 0;          // cleared by the caller before a run
    int m_nHomeworkReset = 0;        // cleared by the caller for a homework run
    int m_nRunMode = 0;              // answer-mode selection (index into the mode combo)

private:
    void CopyValues(const CEinstellungenDialog& other);
};
