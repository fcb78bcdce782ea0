/*
 * Builds a play list of sound files from a text and plays it item by item through a hidden
 * window's messages. SetWaveText splits the text, by mode, into items: a file path with a callback
 * code after '?', paired with a handle loaded by m_multiMP3, with pause items in between. Some
 * modes build only the first word, and modes 8 and 9 load the rest one word per timer-driven step.
 * Step messages with w 0 wait for the current item and start the next, and w 1 reports an item's
 * end to the owner. A generation counter lets a waiting step notice that the list was replaced.
 */
#include "talkora/MCIHelperDlg.h"

#include "talkora/TTS.h"
#include "core/classes/values/CoreException.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Clock.h"
#include "platform/ui/WinApp.h"

#include <cstdlib>
#include <cstring>
#include <utility>

BEGIN_MESSAGE_MAP(CMCIHelperDlg, CWnd)
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_MESSAGE(CMCIHelperDlg::kStepMessage, OnStep)
    ON_MESSAGE(CMCIHelperDlg::kGraphEventMessage, OnGraphEvent)
END_MESSAGE_MAP()

namespace {

// Timer ids: kLoadTimer paces background loading and kPauseTimer times a pause item.
constexpr UINT_PTR kLoadTimer = 100;
constexpr UINT_PTR kPauseTimer = 1000;

// The code after "?" in an item, 7014 when there is none.
int ItemCode(const CString& item)
{
    // The code after the last '?', or 7014 when nothing follows it: "x.wav?7004" gives 7004.
    const int mark = item.ReverseFind('?');
    return mark >= 0 && mark + 1 < item.GetLength() ? atoi(item.Mid(mark + 1)) : 7014;
}

bool IsPauseItem(const CString& item)
{
    return item.Left(6) == "Pause?";
}

bool HasSentenceEnd(const CString& run)
{
    return run.FindOneOf(".?!") >= 0;
}

} // namespace

CMCIHelperDlg::CMCIHelperDlg() = default;

CMCIHelperDlg::~CMCIHelperDlg()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CMCIHelperDlg::CreateHidden()
{
    // A window with no size, style or parent, so it is never shown; it receives the step messages,
    // timers and graph events. m_multiMP3 is tied to it only once the window exists.
    if (!CreateEx(0, nullptr, "", 0, CRect(0, 0, 0, 0), nullptr, 9000))
        return FALSE;
    m_multiMP3.Init(this);
    return TRUE;
}

CString CMCIHelperDlg::Separators() const
{
    // The separator set is two resource strings joined. The tokenizers and trims below use it as a
    // set of characters.
    return CString(CStringEx(27026u)) + CString(CStringEx(27027u));
}

void CMCIHelperDlg::SendToOwner(TTS_CALLBACKMSG* message)
{
    if (m_pOwner)
        m_pOwner->CallCallback(message);
}

// --- Building ---------------------------------------------------------------------------------

int CMCIHelperDlg::AddPlayItem(const CString& text, int n, int code, int bPart)
{
    if (text.IsEmpty() || !m_pOwner)
        return -1;
    CString path = m_pOwner->GetWaveFileName(text, n, bPart);
    // For these two words ".1" goes before the extension, turning "a/weg.wav" into "a/weg.1.wav".
    // A path without a '.' after its first character is left as it is.
    if (text == "Weg" || text == "Sucht") {
        const int ext = path.ReverseFind('.');
        if (ext > 0)
            path.Insert(ext, ".1");
    }
    // Failures are thrown as heap-allocated exception pointers; LoadNextWord catches them as
    // CException* and deletes them.
    if (path.IsEmpty())
        throw new CCoreException(CStringEx(33004u));
    // A single letter, when single letters are not wanted, is replaced by the further recording
    // the owner names for it, if the owner names one.
    if (text.GetLength() == 1 && !m_bEinzelBuchstaben) {
        CString letter = text;
        letter.MakeLower();
        CString further;
        if (letter[0] >= 'a' && letter[0] <= 'z' && m_pOwner->GetWortVariante(letter, further)) {
            // The further file goes through the same path rule as every other file.
            path = pellix::FromNativePath(pellix::FindPathNoCase(m_pOwner->GetRecordedPath(further).View()));
        }
    }
    const ULONG_PTR handle = m_multiMP3.LoadFile(path);
    if (!handle)
        throw new CCoreException("m_multiMP3.LoadFile(file)");
    CString item;
    // The item keeps path and code together, as in "x.wav?7003"; ItemCode reads the code back when
    // the item plays.
    item.Format("%s?%d", path.GetString(), code);
    m_listItems.push_back(item);
    const int index = int(m_listItems.size()) - 1;
    // The word counter moves on only after an item with code 7003, so all parts of one word share
    // its number.
    m_mapWordNo[index] = m_nWordCounter;
    if (code == 7003)
        ++m_nWordCounter;
    // Segment numbers are item positions counted from 1.
    m_mapSegmentNo[index] = int(m_listItems.size());
    m_listHandles.push_back(handle);
    return index;
}

int CMCIHelperDlg::AddPauseItem()
{
    // A pause item has no path and the fixed handle kPauseHandle, which the step handler times
    // instead of playing. It gets no word number, so GetAktWord reports -2 while it runs.
    m_listItems.push_back("Pause?7003");
    const int index = int(m_listItems.size()) - 1;
    m_mapSegmentNo[index] = int(m_listItems.size());
    m_listHandles.push_back(kPauseHandle);
    return index;
}

void CMCIHelperDlg::AddItemsByParts(const CString& unit, int k)
{
    // Part i of k gets code 7004, except the last part, which gets 7003. A k of 0 adds nothing.
    for (int i = 1; i <= k; ++i)
        AddPlayItem(unit, i, i < k ? 7004 : 7003, 1);
}

int CMCIHelperDlg::SetWaveText(const CString& text, int mode, int arg)
{
    // Only modes below 10 are remembered for SetWavePlayAgain. BuildWords calls back with modes
    // 11, 12 and 17, so a replay rebuilds from the whole text.
    if (mode < 10) {
        m_strAgainText = text;
        m_nAgainMode = mode;
        m_nAgainArg = arg;
    }
    // Clears without unloading, so files loaded before stay in m_multiMP3.
    ClearPlayList(0);
    m_strCurrentText = text;
    m_nBuildMode = mode;
    m_bAutoStep = 1;
    switch (mode) {
    case 0: case 1: case 10: case 11: case 17: case 23: case 24:
        BuildUnits(text, mode);
        return 0;
    case 22: {
        CString t = text;
        CTTS::UnreplaceSatzzeichen(t);
        AddPlayItem(t, 0, 7000, 0);
        return 0;
    }
    case 2: case 6:
        BuildSentenceByParts(text, mode, arg);
        return 0;
    case 3:
        BuildPieces(text);
        return 0;
    case 8: case 9:
        StartBackgroundLoad(text, mode);
        return 0;
    default:
        // Modes 4, 5 and every other mode not listed go through BuildWords, which calls back here
        // with 11, 12 or 17.
        return BuildWords(text, mode, arg);
    }
}

void CMCIHelperDlg::BuildUnits(CString text, int mode)
{
    const bool spoken = mode == 17 || mode == 23 || mode == 24;
    const CString original = text;
    if (spoken) {
        CStringEx t(text);
        CTTS::ReplaceSatzZeichen(t, 1);
        text = t;
    }
    if (m_pOwner)
        m_pOwner->SetWavePrefixPrio(0);
    // The text before the first '~' is the main unit; each further '~'-separated piece becomes an
    // item of its own.
    const int tilde = text.Find('~');
    CString unit = tilde >= 0 ? text.Left(tilde) : text;
    CString rest = tilde >= 0 ? text.Mid(tilde + 1) : CString();
    CStringEx counted(spoken && m_pOwner ? m_pOwner->GetWaveSegments(unit) : unit);
    // The part count is the number of '|'-tokens in the unit, after the owner has segmented it for
    // the spoken modes.
    const int k = counted.GetNToken(CString("|"));
    m_nBuildParts = k;
    const CString separators = Separators();
    unit.TrimRight(separators);
    unit.Remove('|');
    // Restores "Weg" when segmenting lowered it, so AddPlayItem's rule for "Weg" still applies.
    if ((mode == 23 || mode == 24) && original == "Weg" && unit == "weg" && k == 1)
        unit = "Weg";
    if (mode == 0 || mode == 23)
        AddPlayItem(unit, 0, 7003, 0);
    else
        AddItemsByParts(unit, k);
    CStringEx parts(rest);
    while (!parts.IsEmpty()) {
        CString part = parts.GetSingleToken('~');
        part.Trim(' ');
        part.Trim(separators);
        if ((mode == 23 || mode == 24) && original == "Weg" && part == "weg")
            part = "Weg";
        if (!part.IsEmpty())
            AddPlayItem(part, 0, 7003, 0);
    }
}

void CMCIHelperDlg::BuildSentenceByParts(CString text, int mode, int arg)
{
    CTTS::UnreplaceSatzzeichen(text);
    const bool endsWithLine = text.Right(1) == "\n";
    m_strUnit = text;
    // The owner's segmented text is split into lines on '|', units on '#', and words written as
    // "~word~". A trailing newline of the text is added back to it.
    CStringEx lines(m_pOwner ? m_pOwner->GetWaveSegments(text) : CString());
    if (endsWithLine)
        lines += "\n";
    CTTS::ReplaceSatzZeichen(lines, 0);
    const CString separators = Separators();
    // r numbers the sentence's parts across all lines, and l numbers the lines; both start at 1.
    int r = 1;
    int l = 1;
    while (!lines.IsEmpty()) {
        CStringEx line(lines.GetSingleToken('|'));
        // Mode 6 builds only line arg. Skipped lines still advance r by their '#'-units plus their
        // "~Bindestrich~" tags, so the built line's parts keep their numbers.
        if (mode == 6 && arg != l) {
            ++l;
            r += CStringEx(line).GetNToken(CString("#")) + line.GetNTagToken("~Bindestrich~");
            continue;
        }
        line.TrimLeft(' ');
        while (!line.IsEmpty()) {
            CStringEx unit(line.GetSingleToken('#'));
            while (!unit.IsEmpty()) {
                const int second = unit.Find('~', 1);
                // A unit that starts with a "~...~" pair plays that word alone. Other text plays
                // as part r of the whole sentence.
                if (unit[0] == '~' && second > 0) {
                    CString word = unit.Mid(1, second - 1);
                    word.Trim();
                    word.TrimRight(separators);
                    AddPlayItem(word, 1, 7003, 0);
                    unit = CStringEx(unit.Mid(second + 1));
                } else {
                    const int next = unit.Find('~');
                    unit = next >= 0 ? CStringEx(unit.Mid(next)) : CStringEx();
                    if (next == 0) // a lone "~" without its pair
                        unit = CStringEx(unit.Mid(1));
                    AddPlayItem(m_strUnit, r, 7003, 0);
                    ++r;
                }
            }
        }
        ++l;
        // With arg 0 or more, only one line is built: the first, or in mode 6 the chosen one.
        if (arg >= 0)
            lines.Empty();
    }
    // The last real item's code becomes 7001, so "x.wav?7003" turns into "x.wav?7001"; a trailing
    // pause item is left as it is.
    if (!m_listItems.empty() && !IsPauseItem(m_listItems.back())) {
        CString& last = m_listItems.back();
        last = last.Left(last.ReverseFind('?') + 1) + "7001";
    }
}

void CMCIHelperDlg::BuildPieces(CString text)
{
    text.Remove('#');
    // When the text holds byte 0xA7, that byte alone splits it into pieces.
    if (text.Find('\xA7') >= 0) {
        CStringEx pieces(text);
        while (!pieces.IsEmpty()) {
            CString piece = pieces.GetSingleToken('\xA7');
            piece.Trim();
            if (!piece.IsEmpty())
                AddPlayItem(piece, 0, 7003, 0);
        }
        return;
    }
    CStringEx rest(text);
    while (!rest.IsEmpty()) {
        CString run;
        // Splits at sentence marks, line breaks and quotes. The run of separators found stays with
        // the piece, minus its line breaks.
        CString piece = rest.GetToken(CString(".?!:\r\n\"\xAB\xBB"), &run);
        piece.Trim();
        run.Remove('\r');
        run.Remove('\n');
        if (!piece.IsEmpty() || !run.IsEmpty())
            AddPlayItem(piece + run, 0, 7003, 0);
    }
}

int CMCIHelperDlg::BuildWords(CString text, int mode, int arg)
{
    if (mode != 4 && mode != 5) {
        CTTS::UnreplaceSatzzeichen(text);
        if (arg >= 0 && m_pOwner) {
            CStringEx segmented(m_pOwner->GetWaveSegments(text));
            CString part;
            // Takes the arg-th '|' segment, the first for arg 0 or 1. When there are fewer
            // segments, the last one read is kept.
            for (int i = 0; i < (arg <= 1 ? 1 : arg) && !segmented.IsEmpty(); ++i)
                part = segmented.GetSingleToken('|');
            text = part;
        }
    }
    m_listWords.clear();
    CStringEx rest(text);
    const CString separators = Separators();
    while (!rest.IsEmpty()) {
        CString run;
        CString word = rest.GetToken(separators, &run);
        word.Trim();
        // Mode 4 drops the separators after each word; the other modes keep them with it.
        m_listWords.push_back(mode == 4 ? word : word + run);
    }
    if (m_listWords.empty())
        return 0;
    // Only the first word is built; the others wait in the word list.
    const int inner = mode == 4 ? 11 : mode == 5 ? 12 : 17;
    return SetWaveText(m_listWords.front(), inner, -1);
}

void CMCIHelperDlg::StartBackgroundLoad(CString text, int mode)
{
    // m_bLoading marks a load in progress; the wait cursor lasts until EndLoading.
    m_bLoading = 1;
    if (!m_pWaitCursor)
        m_pWaitCursor = std::make_unique<CWaitCursor>();
    m_strToLoad = text;
    const CString separators = Separators();
    // At most two tokens are taken now, and an empty token still counts toward the two.
    for (int taken = 0; taken < 2 && !m_strToLoad.IsEmpty(); ++taken) {
        CString run;
        CString word = m_strToLoad.GetToken(separators, &run);
        word.Trim();
        if (word.IsEmpty())
            continue;
        if (mode == 8) {
            AddItemsByParts(word, m_pOwner ? m_pOwner->GetWaveNSegments(word) : 0);
            if (HasSentenceEnd(run))
                AddPauseItem();
        } else {
            AddPlayItem(word, 0, 7003, 0);
            if (!m_strToLoad.IsEmpty())
                AddPauseItem();
        }
    }
    // The rest is loaded one word per step message with w 100. After each word, a 10 ms timer
    // schedules the next.
    if (!m_strToLoad.IsEmpty())
        PostMessage(kStepMessage, 100, 0);
    else
        EndLoading();
}

void CMCIHelperDlg::EndLoading()
{
    m_bLoading = 0;
    m_pWaitCursor.reset();
}

void CMCIHelperDlg::LoadNextWord()
{
    // A load that was ended (stopped) takes nothing more.
    if (!m_bLoading)
        return;
    if (m_strToLoad.IsEmpty()) {
        EndLoading();
        return;
    }
    try {
        CString run;
        // '=' also splits words here.
        CString word = m_strToLoad.GetToken(CString("=") + Separators(), &run);
        word.Trim();
        if (!word.IsEmpty()) {
            AddItemsByParts(word, m_pOwner ? m_pOwner->GetWaveNSegments(word) : 0);
            if (HasSentenceEnd(run))
                AddPauseItem();
        }
    } catch (CException* e) {
        // A word that cannot be loaded ends the load; its error stays with the owner.
        if (m_pOwner) {
            char text[256] = {};
            e->GetErrorMessage(text, sizeof(text));
            m_pOwner->m_strLastError = text;
        }
        e->Delete();
        KillTimer(kLoadTimer);
        EndLoading();
        return;
    }
    // A stop ends the load after the word just taken.
    if (m_strToLoad.IsEmpty() || m_bStop)
        EndLoading();
    else
        SetTimer(kLoadTimer, 10);
}

// --- Playing ----------------------------------------------------------------------------------

void CMCIHelperDlg::ClearPlayList(int bUnload)
{
    m_strCurrentText.Empty();
    m_listHandles.clear();
    m_listItems.clear();
    m_mapSegmentNo.clear();
    m_mapWordNo.clear();
    m_nWordCounter = 0;
    m_posItem = -1;
    // Raised on every clear, so a step that waited can tell that its item belongs to an older
    // list.
    ++m_nListGeneration;
    if (bUnload)
        m_multiMP3.UnLoadAllFiles();
}

// Unloads every file but keeps the item strings. The step handler then finds no handle at the
// position and reports the list ended.
int CMCIHelperDlg::CacheCleanup(int, int bNoWaitCursor)
{
    std::unique_ptr<CWaitCursor> wait;
    if (!bNoWaitCursor)
        wait = std::make_unique<CWaitCursor>();
    m_hCurrent = 0;
    m_listHandles.clear();
    return m_multiMP3.UnLoadAllFiles();
}

void CMCIHelperDlg::StartPlay()
{
    m_bStop = 0;
    // A position already set is resumed. Otherwise playing starts at the first item, with s 1
    // marking a fresh start that is reported with code 7009.
    if (m_posItem >= 0) {
        PostMessage(kStepMessage, 0, 0);
    } else {
        m_posItem = m_listItems.empty() ? -1 : 0;
        PostMessage(kStepMessage, 0, 1);
    }
}

int CMCIHelperDlg::StopPlay()
{
    KillTimer(kLoadTimer);
    EndLoading();
    m_bStop = 1;
    if (m_hCurrent && m_pOwner) {
        // A pause item always ends with its timer; a file only when the graph stops.
        bool stopped = true;
        if (m_hCurrent == kPauseHandle)
            KillTimer(kPauseTimer);
        else
            stopped = m_multiMP3.Stop() != 0;
        if (stopped) {
            TTS_CALLBACKMSG message{7001, 0, nullptr};
            SendToOwner(&message);
        }
    }
    return 1;
}

int CMCIHelperDlg::Rewind()
{
    m_posItem = -1;
    return m_listItems.empty() ? 0 : 1;
}

int CMCIHelperDlg::SetNActiveSegment(int n)
{
    if (n <= 0) {
        m_posItem = -1;
        return 1;
    }
    // n counts from 1. An n of 0 or less rewinds, and an n past the list is refused with the
    // position unchanged.
    if (n > int(m_listItems.size()))
        return 0;
    m_posItem = n - 1;
    return 1;
}

void CMCIHelperDlg::SetPlayCursor(int pos)
{
    // Any position outside the list rewinds instead.
    m_posItem = pos >= 0 && pos < int(m_listItems.size()) ? pos : -1;
}

int CMCIHelperDlg::PlayCurrentAgain()
{
    if (!m_hCurrent || m_hCurrent == kPauseHandle)
        return 0;
    return m_multiMP3.Play(ULONG_PTR(m_hCurrent));
}

int CMCIHelperDlg::PlayFileNow(CString path)
{
    const ULONG_PTR handle = m_multiMP3.LoadFile(path);
    return handle ? m_multiMP3.Play(handle) : 0;
}

int CMCIHelperDlg::SetWavePlayAgain()
{
    return SetWaveText(m_strAgainText, m_nAgainMode, m_nAgainArg);
}

int CMCIHelperDlg::GetIsAktWordInProcess()
{
    if (!m_hCurrent)
        return 0;
    if (m_hCurrent == kPauseHandle)
        return 1;
    return m_multiMP3.GetIsRunning();
}

int CMCIHelperDlg::GetStatus()
{
    if (!m_hCurrent)
        return 524;
    if (m_hCurrent == kPauseHandle)
        return 526;
    switch (m_multiMP3.GetStatus()) {
    case 2: return 526;
    case 0: return 525;
    case 1: return 529;
    default: return 524;
    }
}

int CMCIHelperDlg::GetAktWord() const
{
    const auto it = m_mapWordNo.find(m_posItem);
    if (m_posItem >= 0 && it != m_mapWordNo.end())
        return it->second;
    // -2 while a pause item runs, -1 otherwise.
    return m_hCurrent == kPauseHandle ? -2 : -1;
}

int CMCIHelperDlg::GetNActiveSegment() const
{
    const auto it = m_mapSegmentNo.find(m_posItem);
    return m_posItem >= 0 && it != m_mapSegmentNo.end() ? it->second : -1;
}

ULONG_PTR CMCIHelperDlg::GetAktWordUserData() const
{
    ULONG_PTR value = 0;
    if (!m_hCurrent || m_hCurrent == kPauseHandle)
        return 0;
    m_multiMP3.GetUserData(value, ULONG_PTR(m_hCurrent));
    return value;
}

LRESULT CMCIHelperDlg::OnStep(WPARAM w, LPARAM s)
{
    TTS_CALLBACKMSG message{7014, 0, nullptr};
    // Static, so the pData pointer handed out with a 7004 message stays valid after the handler
    // returns.
    static TTS_PHONEMEINFO phoneme = [] {
        TTS_PHONEMEINFO p{};
        p.bytes[24] = 0x23;
        return p;
    }();
    if (w == 0) {
        if (m_bStepWaiting) {
            // Steps do not nest: one asked for while another waits runs after it, on the list
            // as it is then.
            m_bStepDeferred = true;
            m_deferredStart |= s;
            return 0;
        }
        // After the files were unloaded the items have no handles left: nothing can be played.
        if (m_posItem < 0 || m_bStop || m_posItem >= int(m_listHandles.size())) {
            message.dwMsg = 7001;
        } else {
            if (s != 0) {
                TTS_CALLBACKMSG started{7009, 0, nullptr};
                if (!m_bStop)
                    SendToOwner(&started);
                message.dwMsg = 7009;
            }
            const int index = m_posItem;
            const unsigned generation = m_nListGeneration;
            // The position moves on before the wait, so a step deferred meanwhile continues from
            // the next item. Past the end it becomes -1.
            m_posItem = index + 1 < int(m_listItems.size()) ? index + 1 : -1;
            // Let the previous item end first. The wait runs other messages.
            const HWND self = m_hWnd;
            // Set while waiting, so a step that the wait's message pumping runs is deferred
            // instead of nesting.
            m_bStepWaiting = true;
            if (m_hCurrent == kPauseHandle) {
                // After a pause item the wait is the owner's pause value times 1000.
                if (m_pOwner && m_pOwner->GetInterSatzPause() > 0)
                    pellix::WaitFor(uint64_t(m_pOwner->GetInterSatzPause()) * 1000);
            } else if (m_hCurrent) {
                // Ends early once the window is gone or the player has stopped or finished.
                pellix::WaitUntil(
                    [&] {
                        return CWnd::FromHandlePermanent(self) != this || !m_multiMP3.GetIsRunning() ||
                               m_multiMP3.GetIsFinished();
                    },
                    5000, 100);
            }
            if (CWnd::FromHandlePermanent(self) != this)
                return 0; // the window went away meanwhile, and this object may have with it
            m_bStepWaiting = false;
            if (m_bStepDeferred) {
                m_bStepDeferred = false;
                // The collected start flag is handed on and reset in one step.
                PostMessage(kStepMessage, 0, std::exchange(m_deferredStart, 0));
            }
            // A new text may have replaced the list meanwhile (the item taken is gone), a cleanup
            // unloaded its files or a stop ended the playing: then the list has ended here.
            if (generation != m_nListGeneration || m_bStop || index >= int(m_listHandles.size()) ||
                index >= int(m_listItems.size())) {
                message.dwMsg = 7001;
            } else {
                m_hCurrent = m_listHandles[size_t(index)];
                m_nCurrentCode = ItemCode(m_listItems[size_t(index)]);
                if (m_hCurrent == kPauseHandle) {
                    // The pause is timed by kPauseTimer; OnTimer then posts the end-of-item step.
                    SetTimer(kPauseTimer, UINT(m_pOwner ? m_pOwner->GetInterSatzPause() * 1000 : 0));
                } else {
                    // User data 1 marks the item as playing; it goes back to 0 when the item fails
                    // to start or completes.
                    m_multiMP3.SetUserData(1, ULONG_PTR(m_hCurrent));
                    // An item that cannot start counts as finished, so stepping goes on.
                    if (!m_multiMP3.Play(ULONG_PTR(m_hCurrent))) {
                        m_multiMP3.SetUserData(0, ULONG_PTR(m_hCurrent));
                        PostMessage(kStepMessage, 1, 0);
                    }
                }
            }
        }
    } else if (w == 1) {
        // The item just ended is reported with its own code. With auto-step on, the next item is
        // started.
        if (m_posItem >= 0) {
            message.dwMsg = DWORD(m_nCurrentCode);
            if (m_nCurrentCode == 7004)
                message.pData = &phoneme;
            if (m_bAutoStep)
                PostMessage(kStepMessage, 0, 0);
        } else {
            message.dwMsg = 7001;
        }
    } else if (w == 100) {
        LoadNextWord();
        return 0;
    } else {
        return 0;
    }
    // Nothing reaches the owner after a stop; StopPlay sends its own end message.
    if (!m_bStop)
        SendToOwner(&message);
    return 0;
}

LRESULT CMCIHelperDlg::OnGraphEvent(WPARAM, LPARAM)
{
    long code = 0;
    // Only a completed stream moves the list on; other events are read and dropped.
    if (m_multiMP3.GetEvent(code, nullptr, nullptr) && m_hCurrent && code == EC_COMPLETE) {
        m_multiMP3.Stop();
        if (m_hCurrent != kPauseHandle)
            m_multiMP3.SetUserData(0, ULONG_PTR(m_hCurrent));
        PostMessage(kStepMessage, 1, 0);
    }
    return 0;
}

void CMCIHelperDlg::OnTimer(UINT_PTR id)
{
    // Every timer here is one-shot: it is killed as it fires and turned into a step message.
    KillTimer(id);
    if (id == kLoadTimer)
        PostMessage(kStepMessage, 100, 0);
    else if (id == kPauseTimer)
        PostMessage(kStepMessage, 1, 0);
    CWnd::OnTimer(id);
}

void CMCIHelperDlg::OnDestroy()
{
    // Unloads all files while the window still exists.
    ClearPlayList(1);
    CWnd::OnDestroy();
}
