#pragma once
// The reading cursor: every move of the cursor in the reading window goes through Trigger
// (command 1000..1016, source 0 start, 1 key, 2 timer, 4 left click, 5 spoken position,
// 6 right click). It decides whether a trigger is taken, logs it in the current measurement,
// moves by segment, word, sentence or page, walks presegment blocks twice in display modes 2
// and 3, notices the end of the text and re-arms the pacing timer.
//
// It needs no window: timers, poster, statistic, recorder, beeper, status line and text
// control are small interfaces the reading window implements (tests implement them on their
// own). Time comes from the platform clock through CTimeTick, so a virtual clock drives it.
#include "core/classes/text/Lesenbase.h"
#include "core/classes/text/TextProp.h"
#include "core/classes/values/TimeTick.h"
#include "platform/base/String.h"

#include <cstdint>

// Timer ids and the window's private messages the cursor uses.
namespace reading {
constexpr UINT kTimerSegment = 1001;
constexpr UINT kTimerWord = 1003;
constexpr UINT kTimerBeep = 1010;

constexpr int kSourceStart = 0;
constexpr int kSourceKey = 1;
constexpr int kSourceTimer = 2;
constexpr int kSourceLeftClick = 4;
constexpr int kSourceSpoken = 5;
constexpr int kSourceRightClick = 6;

// WM_MYNOTIFY codes the cursor posts.
constexpr WPARAM kNotifyEndHint = 3;
constexpr WPARAM kNotifyClose = 16;

// Enters a last sentence that ends without an end mark into the sentence map, so that sentence
// commands and a start inside it find its first word.
void CloseLastSentence(CLesenbase& text);

// Status-line strings.
constexpr UINT kStringRunning = 28708;
constexpr UINT kStringPaused = 28716;
} // namespace reading

class CCursorTimers {
public:
    virtual ~CCursorTimers() = default;
    // The timer first expires after firstMs (0: as soon as it can), then every periodMs.
    virtual void ArmTimer(UINT id, UINT firstMs, UINT periodMs) = 0;
    void ArmTimer(UINT id, UINT periodMs) { ArmTimer(id, periodMs, periodMs); }
    virtual void DropTimer(UINT id) = 0;
};

class CCursorPoster {
public:
    virtual ~CCursorPoster() = default;
    // WM_MYNOTIFY with the code.
    virtual void PostNotify(WPARAM code) = 0;
    // Hands the landed position on for drawing (the window posts WM_MYSETCURSORS).
    virtual void PostPlacement(UINT word, UINT segment) = 0;
};

class CCursorStatistic {
public:
    virtual ~CCursorStatistic() = default;
    // The current measurement; the duration is in milliseconds.
    virtual void AddEvent(int kind, const CString& segment, float durationMs) = 0;
    virtual void SetTagFlag(DWORD flag) = 0;
    virtual void UpdateGelesenesWort(DWORD word) = 0;
};

class CCursorRecorder {
public:
    virtual ~CCursorRecorder() = default;
    virtual void SetStartZeit() = 0;
    virtual void ClearOnsetMark() = 0;
    virtual int SetTag(int word, int segment) = 0;
};

class CCursorBeeper {
public:
    virtual ~CCursorBeeper() = default;
    // Never waits for the tone.
    virtual void Beep(DWORD frequency, DWORD durationMs) = 0;
};

class CCursorStatusLine {
public:
    virtual ~CCursorStatusLine() = default;
    virtual void ShowStatus(UINT stringId) = 0;
};

class CCursorControl {
public:
    virtual ~CCursorControl() = default;
    virtual int GetHinweisText() const = 0;
    virtual int GetPrintPageFromWord(int word) const = 0;
    virtual int GetFirstWordFromPage(int page) const = 0;
    virtual void ShowAktWordSilentFrame(int on) = 0;
    virtual void ShowAktWordGreyCursor(int on) = 0;
};

struct CCursorPorts {
    CCursorTimers* timers = nullptr;
    CCursorPoster* poster = nullptr;
    CCursorStatistic* statistic = nullptr;
    CCursorRecorder* recorder = nullptr;
    CCursorBeeper* beeper = nullptr;
    CCursorStatusLine* status = nullptr;
    CCursorControl* control = nullptr;
};

class CLesenCursor {
public:
    // The text and the properties are borrowed and read at every step; punctuation is the set
    // that doubles a pause (core strings 27026 and 27027 without blanks).
    CLesenCursor(const CLesenbase& text, const CTextProp& props, CCursorPorts ports, CString punctuation);

    // 1 when the cursor moved forward, else 0.
    int Trigger(WPARAM command, LPARAM source);
    // Arms the pacing timer for the position; onBeat: the step was made by that timer. 1.
    int StartTimerNexPhonem(int word, int phoneme, bool onBeat = false);
    int GetLoopStart(int word, int phoneme) const;
    // Where the cursor starts (DoModal's start word).
    void SetCursor(UINT word, UINT segment);
    // The spoken position; false when the word lies beyond the text (nothing is stored).
    bool SetTTSPosition(DWORD word, DWORD phoneme);

    // A period for the timer from a stored duration and factor: 0 arms nothing (NaN, negative
    // or beyond the timer's range); otherwise at least the timer's minimum.
    static UINT PacingPeriod(double durationMs, double factor, bool doubled);

    UINT m_nAktWort = 0;
    UINT m_nAktPhonem = 0;
    int m_nLoopStart = 0;
    int m_bFinished = 0;
    int m_bPaused = 0;
    int m_nLastSource = -1;
    CTimeTick m_tickTrigger;
    CTimeTick m_tickReaction;
    int m_bInTrigger = 0;
    int m_bPageRedraw = 0;
    UINT m_nTTSWort = 0;
    UINT m_nTTSPhonem = 0;

private:
    int Handle(WPARAM command, LPARAM source);
    int Move(WPARAM command, LPARAM source, UINT& w, UINT& p, bool& stopAfterLog);
    void ArmBeep();
    void ArmPacing(UINT id, UINT period, bool onBeat);
    UINT Segments(UINT word) const;
    UINT SentenceOf(UINT word) const;
    UINT SentenceStart(int sentence) const;
    bool HasPunctuation(const CWort& word) const;

    const CLesenbase& m_text;
    const CTextProp& m_props;
    CCursorPorts m_ports;
    CString m_strSatzzeichen;
    // The pacing timer last armed, when it was due (platform clock) and its period.
    UINT m_nPaceTimer = 0;
    uint64_t m_nPaceDue = 0;
    UINT m_nPacePeriod = 0;
};
