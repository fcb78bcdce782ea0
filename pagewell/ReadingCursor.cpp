/*
 * Moves the reading cursor over a CLesenbase's words and segments and paces it with timers.
 * Trigger rejects re-entrant calls and hands each command to Handle. Handle filters by source,
 * logs the trigger to the statistic port and lets Move work out the new word and segment on
 * copies. It then sets the cursor frames by presegment mode and commits the copies, posts the
 * placement and arms the next pacing step; at the end of the text it posts a notification instead.
 * The pacing fields carry the beat from one ArmPacing call to the next, and m_nLoopStart carries
 * the presegment loop from one Move to the next.
 */
#include "pagewell/ReadingCursor.h"

#include "platform/base/MessageSink.h"
#include "platform/base/Time.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Handle swallows a trigger that comes less than this many seconds after one from the start
// source.
constexpr double kSwallowSeconds = 0.25;
// The window timer's range.
constexpr double kTimerMinimum = 10;
// PacingPeriod turns any longer period into 0, so nothing is armed.
constexpr double kTimerMaximum = 0x7FFFFFFF;
// The string shown when the jump mode is neither 0 nor 1.
constexpr UINT kStringError = 27020;

// Clears the re-entrancy guard on every way out.
class InTrigger {
public:
    explicit InTrigger(int& flag) : m_flag(flag) { m_flag = 1; }
    ~InTrigger() { m_flag = 0; }
    InTrigger(const InTrigger&) = delete;
    InTrigger& operator=(const InTrigger&) = delete;

private:
    int& m_flag;
};

} // namespace

// If the map has no start for the last word's sentence, walks back from the last word while the
// word before shares its sentence. Example: sentences [0,0,1,1,1] with no entry for 1 store 1 → 2.
// An empty text or an existing entry leaves the map as it is.
void reading::CloseLastSentence(CLesenbase& text)
{
    if (text.m_nWort == 0)
        return;
    const UINT last = text.m_pWort[text.m_nWort - 1].m_nSatz;
    int start = 0;
    if (text.m_mapSatz.Lookup(static_cast<int>(last), start))
        return;
    UINT first = text.m_nWort - 1;
    while (first > 0 && text.m_pWort[first - 1].m_nSatz == last)
        --first;
    text.m_mapSatz.SetAt(static_cast<int>(last), static_cast<int>(first));
}

CLesenCursor::CLesenCursor(const CLesenbase& text, const CTextProp& props, CCursorPorts ports, CString punctuation)
    : m_text(text), m_props(props), m_ports(ports), m_strSatzzeichen(std::move(punctuation))
{
}

UINT CLesenCursor::Segments(UINT word) const
{
    return word < m_text.m_nWort ? m_text.m_pWort[word].m_nPhoneme : 0;
}

UINT CLesenCursor::SentenceOf(UINT word) const
{
    return word < m_text.m_nWort ? m_text.m_pWort[word].m_nSatz : 0;
}

// A sentence missing from the map, or one stored with a negative start, gives word 0.
UINT CLesenCursor::SentenceStart(int sentence) const
{
    int start = 0;
    if (!m_text.m_mapSatz.Lookup(sentence, start) || start < 0)
        return 0;
    return static_cast<UINT>(start);
}

// An empty punctuation string never matches.
bool CLesenCursor::HasPunctuation(const CWort& word) const
{
    for (char ch : word.m_Satzzeichen.View())
        if (m_strSatzzeichen.Find(ch) >= 0)
            return true;
    return false;
}

// Nonzero only in presegment modes 2 and 3, for an in-range word and segment that is the first of
// its block. The value is whatever IsPartOfPresegmentBlock returns for it.
int CLesenCursor::GetLoopStart(int word, int phoneme) const
{
    const int mode = m_props.m_bUseSecondLoopForPresegments;
    if ((mode != 2 && mode != 3) || word < 0 || static_cast<UINT>(word) >= m_text.m_nWort || phoneme < 0
        || static_cast<UINT>(phoneme) >= Segments(static_cast<UINT>(word)))
        return 0;
    const CWort& w = m_text.m_pWort[word];
    if (w.GetPresegmentBlockStartPhonem(phoneme) != phoneme)
        return 0;
    return w.IsPartOfPresegmentBlock(phoneme);
}

void CLesenCursor::SetCursor(UINT word, UINT segment)
{
    m_nAktWort = word;
    m_nAktPhonem = segment;
}

// A word out of range is rejected and leaves the TTS position unchanged. A segment past the end is
// pulled back to the last one, e.g. 7 in a 5-segment word gives 4; a word with no segments keeps
// the segment as given.
bool CLesenCursor::SetTTSPosition(DWORD word, DWORD phoneme)
{
    if (word >= m_text.m_nWort)
        return false;
    m_nTTSWort = word;
    const UINT n = Segments(word);
    m_nTTSPhonem = (phoneme >= n && n > 0) ? n - 1 : phoneme;
    return true;
}

// Example: 300 ms × 1.5 = 450, doubled 900. 12.7 is floored to 12 and then raised to the 10 ms
// minimum, as 5 would be. NaN, infinity, zero and negative results give 0.
UINT CLesenCursor::PacingPeriod(double durationMs, double factor, bool doubled)
{
    double period = durationMs * factor;
    if (doubled)
        period *= 2;
    // A stored factor may be anything: what no timer can hold arms nothing.
    if (!std::isfinite(period) || period <= 0 || period > kTimerMaximum)
        return 0;
    return static_cast<UINT>(std::max(std::floor(period), kTimerMinimum));
}

// Always returns 1. Mode 1 paces by the segment's timeout and doubles it on a word's last segment
// when the word carries punctuation. Mode 0 paces by the word's timeout and doubles it on
// punctuation.
int CLesenCursor::StartTimerNexPhonem(int word, int phoneme, bool onBeat)
{
    if (word < 0 || static_cast<UINT>(word) >= m_text.m_nWort)
        return 1;
    const CWort& w = m_text.m_pWort[word];
    const double enabled = m_props.bEnableTimer;
    switch (m_props.nJumpMode) {
    case 1: {
        if (phoneme < 0 || static_cast<UINT>(phoneme) >= w.m_nPhoneme)
            return 1;
        const double d = w.m_pPhonem[phoneme].m_nTimeOut;
        // A disabled timer, a zero factor or a zero timeout makes the product 0, and nothing is
        // armed.
        if (d * m_props.nPhonemTimeoutFactor * enabled == 0)
            return 1;
        const bool last = static_cast<UINT>(phoneme) + 1 == w.m_nPhoneme;
        const UINT period = PacingPeriod(d, m_props.nPhonemTimeoutFactor, last && HasPunctuation(w));
        if (period)
            ArmPacing(reading::kTimerSegment, period, onBeat);
        return 1;
    }
    case 0: {
        const double d = w.m_TimeOut;
        if (d * m_props.nWortTimeOutFactor * enabled == 0)
            return 1;
        const UINT period = PacingPeriod(d, m_props.nWortTimeOutFactor, HasPunctuation(w));
        if (period)
            ArmPacing(reading::kTimerWord, period, onBeat);
        return 1;
    }
    default: {
        // Every call in an unknown jump mode shows the error box again.
        CString text;
        text.LoadString(kStringError);
        pellix::GetMessageSink().MessageBox(nullptr, text, CString(), MB_OK | MB_ICONERROR);
        return 1;
    }
    }
}

// Example: period 400, last due 1000, now 1100 (100 late, under 200) gives due 1400, first 300.
// Now 1250 (250 late) starts afresh with due 1650. Firing before the due time (due > now) also
// starts afresh. Half is rounded up: a period of 401 allows 200 late.
void CLesenCursor::ArmPacing(UINT id, UINT period, bool onBeat)
{
    // A step the pacing timer made keeps the beat: the next one is due one period after this
    // one was due, not after it ran, else the time every step takes would slow the pace. A step
    // made otherwise, or one half a period late or more (a pause, a busy machine: the next
    // step would follow too closely), starts the beat afresh.
    const uint64_t now = GetTickCount64();
    uint64_t due = now + period;
    if (onBeat && id == m_nPaceTimer && m_nPaceDue <= now && now - m_nPaceDue < (m_nPacePeriod + 1ull) / 2)
        due = m_nPaceDue + period;
    // Words and segments have their own periods: after a long one, the beat may put a short one
    // already in the past. It runs at once; the timer then repeats at the period, so a pause or
    // the end of the text is held as long as ever.
    const UINT first = due > now ? static_cast<UINT>(due - now) : 0;
    // Dropped first, so only one timer with this id is running.
    m_ports.timers->DropTimer(id);
    m_ports.timers->ArmTimer(id, first, period);
    // Handle compares a timer trigger's command with this id to decide whether it keeps the beat.
    m_nPaceTimer = id;
    m_nPaceDue = due;
    m_nPacePeriod = period;
}

void CLesenCursor::ArmBeep()
{
    // The beep delay is in tenths of a second: 3 arms 300 ms. Trigger drops it at the start of
    // each call.
    if (m_props.bDelayedBeep != 0)
        m_ports.timers->ArmTimer(reading::kTimerBeep, static_cast<UINT>(m_props.bDelayedBeep) * 100u);
}

// The beep timer is dropped even for a re-entrant call, which then returns 0 and does nothing
// else.
int CLesenCursor::Trigger(WPARAM command, LPARAM source)
{
    m_ports.timers->DropTimer(reading::kTimerBeep);
    if (m_bInTrigger)
        return 0;
    InTrigger guard(m_bInTrigger);
    return Handle(command, source);
}

int CLesenCursor::Handle(WPARAM command, LPARAM source)
{
    // With the timer disabled, 1009 does not return here and goes through the source filters and
    // Move like any other command.
    if (command == 1009 && m_props.bEnableTimer) {
        m_bPaused = !m_bPaused;
        m_ports.status->ShowStatus(m_bPaused ? reading::kStringPaused : reading::kStringRunning);
        return 0;
    }
    if (command == 1010) {
        m_ports.beeper->Beep(400, 200);
        return 0;
    }
    if ((source == reading::kSourceStart && m_props.nRecogniserMode == 0)
        || (source == reading::kSourceKey && m_props.bEnableKeyBoard == 0)
        || (source == reading::kSourceTimer && (m_props.bEnableTimer == 0 || m_bPaused)))
        return 0;

    // The elapsed time covers the span since the last Start at the end of a handled trigger; a
    // trigger swallowed here or rejected above leaves the watch running.
    m_tickTrigger.Stop();
    const double elapsed = m_tickTrigger.Get();
    if (elapsed < kSwallowSeconds && m_nLastSource == reading::kSourceStart)
        return 0;

    m_nLastSource = static_cast<int>(source);
    const CString none;
    switch (source) {
    case reading::kSourceKey:
        m_ports.statistic->AddEvent(3, none, 0);
        break;
    case reading::kSourceTimer:
        m_ports.statistic->AddEvent(2, none, 0);
        break;
    case reading::kSourceLeftClick:
        m_ports.statistic->AddEvent(6, none, 0);
        m_ports.statistic->SetTagFlag(1);
        break;
    case reading::kSourceSpoken:
        m_ports.statistic->AddEvent(5, none, 0);
        break;
    default:
        break;
    }
    m_ports.recorder->SetStartZeit();
    m_ports.recorder->ClearOnsetMark();
    m_ports.statistic->AddEvent(-1, none, static_cast<float>(elapsed * 1000.0));

    UINT w = m_nAktWort;
    UINT p = m_nAktPhonem;
    bool stopAfterLog = false;
    // Move works on copies of the cursor. They are committed at the end only when the step neither
    // stops after logging nor finishes the text.
    const int result = Move(command, source, w, p, stopAfterLog);
    if (stopAfterLog) {
        m_tickTrigger.Start();
        return 0;
    }

    switch (m_props.m_bUseSecondLoopForPresegments) {
    case 0:
        m_ports.control->ShowAktWordSilentFrame(0);
        m_ports.control->ShowAktWordGreyCursor(0);
        break;
    case 1:
        m_ports.control->ShowAktWordSilentFrame(1);
        m_ports.control->ShowAktWordGreyCursor(0);
        break;
    case 2:
        m_ports.control->ShowAktWordSilentFrame(m_nLoopStart);
        m_ports.control->ShowAktWordGreyCursor(0);
        break;
    default:
        m_ports.control->ShowAktWordSilentFrame(0);
        m_ports.control->ShowAktWordGreyCursor(m_nLoopStart);
        break;
    }

    // The first trigger past the end asks for the end hint. Once the control shows hint 2, the
    // next one asks to close. Either way the cursor keeps its last position.
    if (m_bFinished) {
        m_ports.poster->PostNotify(m_ports.control->GetHinweisText() == 2 ? reading::kNotifyClose
                                                                          : reading::kNotifyEndHint);
        m_tickTrigger.Start();
        return result;
    }

    // Timer triggers carry the timer id as their command, so only the armed pacing timer's own
    // trigger keeps the beat.
    const bool onBeat = source == reading::kSourceTimer && command == m_nPaceTimer;
    StartTimerNexPhonem(static_cast<int>(w), static_cast<int>(p), onBeat);
    m_nAktWort = w;
    m_nAktPhonem = p;
    if (m_props.nRecogniserMode & 0x310) {
        m_tickReaction.Start();
        m_ports.recorder->SetStartZeit();
        m_ports.recorder->SetTag(static_cast<int>(w), static_cast<int>(p));
    }
    m_ports.statistic->UpdateGelesenesWort(w);
    m_ports.poster->PostPlacement(w, p);
    m_tickTrigger.Start();
    return result;
}

// L aliases m_nLoopStart, so every assignment to L changes the loop state that the next call sees.
int CLesenCursor::Move(WPARAM command, LPARAM source, UINT& w, UINT& p, bool& stopAfterLog)
{
    const UINT N = m_text.m_nWort;
    const UINT n = Segments(w);
    const int mode = m_props.m_bUseSecondLoopForPresegments;
    const bool loopMode = mode == 2 || mode == 3;
    int& L = m_nLoopStart;
    auto blockStart = [&](UINT word, UINT segment) {
        return static_cast<UINT>(m_text.m_pWort[word].GetPresegmentBlockStartPhonem(static_cast<int>(segment)));
    };

    switch (command) {
    case 1000:
        stopAfterLog = true;
        return 0;
    // In loop mode, reaching a block's last segment while L is set jumps back to the block's start
    // and clears L, so the second pass runs on. Example: block 1–3. Stepping from 0 to 1 sets L;
    // 2, 3, then back to 1 with L 0; then 2, 3, 4.
    case 1001: {
        // A word without segments steps like its last segment.
        if (n > 0 && p + 1 < n) {
            const CWort& word = m_text.m_pWort[w];
            const int s = static_cast<int>(p);
            if (loopMode && L && word.IsPartOfPresegmentBlock(s) && word.GetPresegmentBlockEndPhonem(s) == s) {
                p = blockStart(w, p);
                L = 0;
            } else {
                ++p;
                if (!L || !loopMode)
                    L = GetLoopStart(static_cast<int>(w), static_cast<int>(p));
            }
        } else if (L && n > 0) {
            p = blockStart(w, p);
            L = 0;
        } else if (N > 0 && w + 1 < N) {
            ++w;
            p = 0;
            L = GetLoopStart(static_cast<int>(w), 0);
        } else {
            m_bFinished = 1;
        }
        ArmBeep();
        return 1;
    }
    // Back one segment. From segment 0 it goes to the last segment of the previous word. At word
    // 0, segment 0, it returns 0 and leaves the cursor as it is.
    case 1002:
        if (p > 0) {
            --p;
            return 1;
        }
        if (w > 0 && w <= N) {
            --w;
            const UINT segments = Segments(w);
            p = segments ? segments - 1 : 0;
            L = GetLoopStart(static_cast<int>(w), static_cast<int>(p));
            return 1;
        }
        return 0;
    // Like 1001 past a word's end, but it returns 0 when the text is finished.
    case 1003: {
        int result = 0;
        if (N > 0 && w + 1 < N) {
            ++w;
            p = 0;
            L = GetLoopStart(static_cast<int>(w), 0);
            result = 1;
        } else {
            m_bFinished = 1;
        }
        ArmBeep();
        return result;
    }
    // At word 0 it stays there and still returns 1.
    case 1004:
        if (w > 0)
            --w;
        p = 0;
        L = GetLoopStart(static_cast<int>(w), 0);
        return 1;
    case 1005: {
        const int result = (w != 0 || p != 0) ? 1 : 0;
        w = 0;
        p = 0;
        L = GetLoopStart(0, 0);
        return result;
    }
    // 1006 goes to the next page and 1007 to the previous one. A page with no first word (-1)
    // keeps the position. Both always ask for a page redraw.
    case 1006:
    case 1007: {
        const int page = m_ports.control->GetPrintPageFromWord(static_cast<int>(w)) + (command == 1006 ? 1 : -1);
        const int first = m_ports.control->GetFirstWordFromPage(page);
        if (first >= 0) {
            w = static_cast<UINT>(first);
            p = 0;
        }
        L = GetLoopStart(static_cast<int>(w), static_cast<int>(p));
        m_bPageRedraw = 1;
        return 0;
    }
    case 1008:
        L = GetLoopStart(static_cast<int>(w), static_cast<int>(p));
        return 1;
    // A spoken trigger only ever moves forward: to a later TTS word, or to a later segment of the
    // same word. Otherwise it stops after logging. Other sources only ask for a page redraw.
    case 1012:
        if (source == reading::kSourceSpoken) {
            const UINT t = m_nTTSWort;
            if (t < N && t > w) {
                w = t;
                p = 0;
                L = 0;
                return 1;
            }
            if (t == w && m_nTTSPhonem > p && m_nTTSPhonem < n) {
                p = m_nTTSPhonem;
                return 1;
            }
            stopAfterLog = true;
            return 0;
        }
        m_bPageRedraw = 1;
        return 1;
    // Example: the last sentence is 3 and the word is in sentence 1, so it goes to the start of 2.
    // In the last sentence it stays on its word. An out-of-range word goes to the start of
    // sentence 1.
    case 1013: {
        p = 0;
        const UINT last = N ? SentenceOf(N - 1) : 0;
        const UINT sentence = w < N ? SentenceOf(w) : 0;
        if (w >= N || sentence < last)
            w = SentenceStart(static_cast<int>(w < N ? sentence + 1 : 1));
        L = GetLoopStart(static_cast<int>(w), 0);
        return 0;
    }
    // In sentence 0, or with the word out of range, it stays on the current word at segment 0.
    case 1014:
        p = 0;
        if (w < N && SentenceOf(w) != 0)
            w = SentenceStart(static_cast<int>(SentenceOf(w)) - 1);
        L = GetLoopStart(static_cast<int>(w), 0);
        return 0;
    case 1015:
        w = SentenceStart(static_cast<int>(SentenceOf(w)));
        p = 0;
        L = GetLoopStart(static_cast<int>(w), 0);
        return 0;
    // Only the segment and the loop state are reset; the word stays.
    case 1016:
        p = 0;
        L = 0;
        return 0;
    // Unknown commands leave the cursor and the loop state untouched.
    default:
        return 0;
    }
}
