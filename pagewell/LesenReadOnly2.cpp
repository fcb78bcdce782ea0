/*
 * Runs a full-screen reading session over one loaded text. Load or GetFromFrame fill m_Text and
 * the properties, and OnInitDialog sizes the page and font and posts the start trigger. From then
 * on keys, the wheel, timers and audio events become WM_MYTRIGGER messages that m_cursor turns
 * into moves. The cursor reaches back into the window only through Ports, which arms timers, posts
 * placements, records tags into the current statistic, beeps and writes the status line.
 * m_TextPropEdit is the working copy that contrast steps and the tool bar change before it is
 * copied into m_TextProp; each measurement is a CStatistik appended to m_listStatistik.
 */
#include "pagewell/LesenReadOnly2.h"

#include "pagewell/LeisteSettings.h"
#include "pagewell/LesenLeiste.h"

#include "boxtree/BoxtreeFrame.h"
#include "core/CoreFunctions.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "core/classes/values/Guid.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/WinApp.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// The window's own timer ids; OnTimer handles them apart from the cursor's timers, which fall to
// its default branch.
constexpr UINT kTimerForeground = 999;
constexpr UINT kTimerKontrast = 1022;
constexpr DWORD kHelpContext = 127024;

using pellix::LoadText;

} // namespace

// Diagonal in whole inches from the physical size in millimetres: 300 x 400 mm gives hypot 500 mm,
// / 25.4 = 19.7, rounded to 20. The result is 0 when either side is unknown.
UINT CLesenReadOnly2::MonitorDiagonal()
{
    const CSize mm = GetPysicalScreenSize(nullptr);
    if (mm.cx <= 0 || mm.cy <= 0)
        return 0;
    return static_cast<UINT>(std::lround(std::hypot(double(mm.cx), double(mm.cy)) / 25.4));
}

namespace {

// A font size in tenths of a point from the properties' size and a scale. The properties come
// from files and may name any size: the result stays an int (the font made from it is bounded).
int FontSizeOf(double tenths)
{
    // NaN and infinities give 0; other values are clamped to int's range before the cast, e.g.
    // 1e12 gives 2147483647.
    return std::isfinite(tenths) ? static_cast<int>(std::clamp(tenths, -2147483647.0, 2147483647.0)) : 0;
}

// Core strings 27026 and 27027 without their blanks.
CString PunctuationSet()
{
    // Becomes m_strSatzzeichen, which the cursor receives at construction.
    CString set = LoadText(27026) + LoadText(27027);
    set.Remove(' ');
    return set;
}

} // namespace

// --- The cursor's ports: the window seen from the cursor -----------------------------------------

struct CLesenReadOnly2::Ports : CCursorTimers,
                                CCursorPoster,
                                CCursorStatistic,
                                CCursorRecorder,
                                CCursorBeeper,
                                CCursorStatusLine,
                                CCursorControl {
    // One object serves all seven cursor interfaces, and All hands the cursor the same pointer for
    // each; every call acts on the window w. The window owns it through m_pPorts.
    explicit Ports(CLesenReadOnly2& window) : w(window) {}
    CCursorPorts All()
    {
        return CCursorPorts{this, this, this, this, this, this, this};
    }

    void ArmTimer(UINT id, UINT firstMs, UINT periodMs) override
    {
        // No window, no timer: the call is dropped and repeat is left as it was.
        if (!w.m_hWnd)
            return;
        // A window timer has one period: a first expiry of its own is the period it is armed
        // with, and the period proper is armed again when it comes (OnTimer).
        w.SetTimer(id, firstMs);
        // Example: first 200 ms, period 500 ms sets the timer to 200 and stores repeat[id] = 500;
        // OnTimer re-arms it with 500 at the first expiry and erases the entry. Equal values need
        // no entry, and a stale entry from an earlier arming is erased.
        if (firstMs != periodMs)
            repeat[id] = periodMs;
        else
            repeat.erase(id);
    }
    void DropTimer(UINT id) override
    {
        if (w.m_hWnd)
            w.KillTimer(id);
        // Erased even without a window, so a later arming cannot inherit an old period.
        repeat.erase(id);
    }
    void PostNotify(WPARAM code) override { w.PostMessage(WM_MYNOTIFY, code, 0); }
    // The cursor's placement arguments are ignored: UpdateText posts the cursor's current word and
    // segment.
    void PostPlacement(UINT, UINT) override { w.UpdateText(0, -1); }
    void AddEvent(int kind, const CString& segment, float durationMs) override
    {
        if (CStatistik* s = w.GetAktStatistik())
            s->AddEvent(kind, segment, durationMs);
    }
    void SetTagFlag(DWORD flag) override { w.SetTagFlag(flag); }
    void UpdateGelesenesWort(DWORD word) override
    {
        if (CStatistik* s = w.GetAktStatistik())
            s->UpdateGelesenesWort(word);
    }
    void SetStartZeit() override { w.CAbstractAudioinClass2::SetStartZeit(); }
    // With the mark at 0, OnMyOnsetDetectMessage accepts the next onset again.
    void ClearOnsetMark() override { w.m_nOnsetMark = 0; }
    int SetTag(int word, int segment) override { return w.SetTag(word, segment); }
    // m_pBeeper is whatever SetBeeper chose: a given beeper or the window's own.
    void Beep(DWORD frequency, DWORD durationMs) override { w.m_pBeeper->Beep(frequency, durationMs); }
    void ShowStatus(UINT stringId) override
    {
        // The status line exists only after OnInitDialog has looked it up.
        if (w.m_pStatusLine && w.m_pStatusLine->m_hWnd)
            w.m_pStatusLine->SetWindowText(CStringEx(stringId));
    }
    int GetHinweisText() const override { return w.m_ctrlText.GetHinweisText(); }
    int GetPrintPageFromWord(int word) const override { return w.m_ctrlText.GetPrintPageFromWord(word); }
    int GetFirstWordFromPage(int page) const override { return w.m_ctrlText.GetFirstWordFromPage(page); }
    void ShowAktWordSilentFrame(int on) override { w.m_ctrlText.ShowAktWordSilentFrame(on); }
    void ShowAktWordGreyCursor(int on) override { w.m_ctrlText.ShowAktWordGreyCursor(on); }

    CLesenReadOnly2& w;
    // Timers whose first expiry was shorter than their period: id -> the period.
    std::map<UINT, UINT> repeat;
};

// --- The beep ------------------------------------------------------------------------------------

CAsyncBeeper::~CAsyncBeeper()
{
    // Waits for a beep still playing, so the thread never outlives the object whose m_playing it
    // writes.
    if (m_worker.joinable())
        m_worker.join();
}

void CAsyncBeeper::Beep(DWORD frequency, DWORD durationMs)
{
    // A beep asked for while one plays is dropped, not queued.
    if (m_playing.load())
        return;
    // The finished thread must be joined before m_worker is reassigned: assigning to a joinable
    // std::thread calls std::terminate.
    if (m_worker.joinable())
        m_worker.join();
    // Set before the thread starts, so a second call in between already sees it.
    m_playing = true;
    m_worker = std::thread([this, frequency, durationMs] {
        BeepEx(frequency, durationMs);
        m_playing = false;
    });
}

// --- Construction ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CLesenReadOnly2, CDialog)

BEGIN_MESSAGE_MAP(CLesenReadOnly2, CDialog)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
    ON_WM_HELPINFO()
    ON_WM_MOUSEWHEEL()
    ON_MESSAGE(WM_MYSETCURSORS, OnMySetCursors)
    ON_MESSAGE(WM_MYTRIGGER, OnMyTriggerMessage)
    ON_MESSAGE(WM_MYNOTIFY, OnMyNotify)
    ON_MESSAGE(WM_MYONSETDETECT, OnMyOnsetDetectMessage)
    ON_MESSAGE(WM_MYHELP, OnMyHelp)
    ON_MESSAGE(WM_MYGRAPHEVENT, OnMyGraphMessage)
    ON_MESSAGE(WM_MYREPLAYKEY, OnMyReplayKey)
END_MESSAGE_MAP()

CLesenReadOnly2::CLesenReadOnly2(CWnd* pParent, int bBuildCodecs)
    : CDialog(IDD, pParent), CAbstractAudioinClass2(bBuildCodecs), m_strSatzzeichen(PunctuationSet()),
      m_pPorts(std::make_unique<Ports>(*this)), m_cursor(m_Text, m_TextProp, m_pPorts->All(), m_strSatzzeichen)
{
    const CSize screen = GetScreenSize();
    const UINT diagonal = MonitorDiagonal();
    // The margins centre a 140 x 200 mm page. If 140 mm were 600 pixels on a 1920-pixel-wide
    // screen, the horizontal margin would be (1920 - 600) / 2 = 660. The horizontal margin is at
    // least 0, the vertical one at least 10.
    m_nRandHorizontal = std::max(0, (screen.cx - ConvertMillimeterToPixel(140, diagonal)) / 2);
    m_nRandVertikal = std::max(10, (screen.cy - ConvertMillimeterToPixel(200, diagonal)) / 2);
    // Used by OnCtlColor: grey normally, white while the contrast hint is shown.
    m_brushGrey.CreateSolidBrush(RGB(192, 192, 192));
    m_brushWhite.CreateSolidBrush(RGB(255, 255, 255));
}

CLesenReadOnly2::~CLesenReadOnly2()
{
    // The window created each CStatistik with new in StartNewStatistik and deletes them all here;
    // pointers from GetStatistikStart/Stop end with it.
    for (POSITION pos = m_listStatistik.GetHeadPosition(); pos;)
        delete m_listStatistik.GetNext(pos);
    m_listStatistik.RemoveAll();
    if (m_hWnd)
        DestroyWindow();
}

void CLesenReadOnly2::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kIdText, m_ctrlText);
}

void CLesenReadOnly2::SetBeeper(CCursorBeeper* beeper)
{
    // A null beeper brings back m_ownBeeper, so after this call m_pBeeper is not null.
    m_pBeeper = beeper ? beeper : &m_ownBeeper;
}

// --- Loading -------------------------------------------------------------------------------------

void CLesenReadOnly2::CloseLastSentence()
{
    reading::CloseLastSentence(m_Text);
}

void CLesenReadOnly2::CountSegments()
{
    m_nSegmente = 0;
    // Jump mode 0 counts words. Any other mode sums the words' phonemes: words of 2, 4 and 1
    // phonemes give 7. Each new statistic takes this count.
    if (m_TextProp.nJumpMode == 0) {
        m_nSegmente = static_cast<int>(m_Text.m_nWort);
        return;
    }
    for (UINT i = 0; i < m_Text.m_nWort; ++i)
        m_nSegmente += static_cast<int>(m_Text.m_pWort[i].m_nPhoneme);
}

int CLesenReadOnly2::Load(const CString& file, const CTextProp* props, const CString& recordingFolder)
{
    CWaitCursor wait;
    m_nSegmente = 0;
    m_fnRecordingFolder = recordingFolder;
    m_fnText = file;
    const CTextProp defaults;
    // Without props, the defaults of a fresh CTextProp are used both for loading and as the
    // window's properties.
    const CTextProp& given = props ? *props : defaults;
    m_Text.m_bStrictHeaders = TRUE;
    // A difficulty whose last digit is 1 (e.g. 21) sets the loader's third argument.
    const int read = m_Text.Load(file.GetString(), given.m_LoadSwissMode, (given.nSchwierigkeit % 10) == 1);
    // A negative result is returned as it came; properties, font and statistics stay as before.
    if (read < 0)
        return read;
    CloseLastSentence();
    m_TextProp = given;
    m_TextPropEdit = m_TextProp;
    const double scale = GetScaleFactorForAktMonitor();
    // The properties' size is scaled and rounded by + 0.5, then divided by the monitor's scale,
    // where a non-positive scale counts as 1. Example: factor 1.0 and 120 give 120, and a monitor
    // scale of 1.5 makes it 80.
    const int scaled = FontSizeOf(GetScalingfactor() * m_TextProp.nFontPoints + 0.5);
    m_nFontSize = FontSizeOf(scaled / (scale > 0 ? scale : 1.0));
    CountSegments();
    m_ctrlText.Load(CFileName(file), &m_TextProp);
    // Comes last because the new statistic records m_nSegmente and m_TextProp, which must be final
    // by then.
    StartNewStatistik();
    return 0;
}

int CLesenReadOnly2::GetFromFrame(CBoxtreeFrame* bookFrame, CGUID& textId, CTextProp* props)
{
    CWaitCursor wait;
    // A null frame or null properties return 0 and leave the window untouched.
    if (!bookFrame || !props)
        return 0;
    auto* buch = dynamic_cast<CBoxtreeFrame*>(bookFrame->GetAt(CString("Buch")));
    auto* texte = dynamic_cast<CBoxtreeFrame*>(bookFrame->GetAt(CString("Texte")));
    // The book must be there, but a chapter needs only its own text: the book is not read.
    if (!buch || !texte)
        return 0;
    auto* found = dynamic_cast<CBoxtreeFrame*>(texte->GetAt(textId.ConvertIDToString()));
    // Only a node of type "Lesetext" is read.
    if (!found || found->m_strType != "Lesetext")
        return 0;
    CBoxtreeFrame text;
    // The window works on its own copy of the found node.
    text.Copy(found);

    m_TextProp = *props;
    m_TextPropEdit = m_TextProp;
    // A homework's font is taken as it is: no division by the monitor's scale.
    m_nFontSize = FontSizeOf(GetScalingfactor() * m_TextProp.nFontPoints + 0.5);
    m_Text.GetFromFrame(text);
    CountSegments();
    CloseLastSentence();
    m_ctrlText.GetFromFrame(text, &m_TextProp);
    StartNewStatistik();
    return 1;
}

void CLesenReadOnly2::SetFontParams(LOGFONTA* font)
{
    CStatistik* statistic = GetAktStatistik();
    BOOL created = FALSE;
    if (font) {
        // The record may come from a file whose face name fills its field without an end.
        const CString face(font->lfFaceName, static_cast<int>(strnlen(font->lfFaceName, LF_FACESIZE)));
        if (statistic)
            statistic->SetFontName(face);
        m_font.DeleteObject();
        // CreatePointFont takes tenths of a point, the unit m_nFontSize holds.
        created = m_font.CreatePointFont(m_nFontSize, face);
    }
    // A null record or a failed creation falls back to Arial, and the statistic records the face
    // actually used.
    if (!created) {
        m_font.DeleteObject();
        m_font.CreatePointFont(m_nFontSize, "Arial");
        if (statistic)
            statistic->SetFontName("Arial");
    }
    m_font.GetLogFont(&m_lfFont);
    // Tells OnInitDialog to use this font instead of making its own Arial.
    m_bFontCreated = 1;
}

void CLesenReadOnly2::SetAutorenhinweis(const CString& note)
{
    CString text = note;
    // All line ends become \n, runs of them collapse to one, and each becomes a blank:
    // "a\r\n\r\nb" turns into "a\n\nb", then "a\nb", then "a b".
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    while (text.Find("\n\n") >= 0)
        text.Replace("\n\n", "\n");
    text.Replace("\n", " ");
    m_strAutorenhinweis = text;
}

// --- Text and cursor getters ----------------------------------------------------------------------

int CLesenReadOnly2::GetAktPage() const
{
    const UINT w = m_cursor.m_nAktWort;
    // 0 when the cursor stands past the last word.
    return w < m_Text.m_nWort ? m_Text.m_pWort[w].m_nPage : 0;
}

int CLesenReadOnly2::GetNSaetze() const
{
    // The last word's sentence number counts as the number of sentences; an empty text has 0.
    return m_Text.m_nWort ? static_cast<int>(m_Text.m_pWort[m_Text.m_nWort - 1].m_nSatz) : 0;
}

int CLesenReadOnly2::GetSatznummer(DWORD word) const
{
    return word < m_Text.m_nWort ? static_cast<int>(m_Text.m_pWort[word].m_nSatz) : 0;
}

int CLesenReadOnly2::GetStartindexFromSatz(DWORD sentence) const
{
    int start = 0;
    // 0 when the sentence is not in the map.
    return m_Text.m_mapSatz.Lookup(static_cast<int>(sentence), start) ? start : 0;
}

double CLesenReadOnly2::GetLesbarkeitsIndex()
{
    const double index = m_Text.GetLesbarkeitsIndex();
    // Counting anew rebuilt the map from the end marks alone.
    CloseLastSentence();
    return index;
}

CRect CLesenReadOnly2::GetCursorClientRect(int word, int phoneme) const
{
    return m_ctrlText.GetPrintRect(word, phoneme);
}

int CLesenReadOnly2::SetTTSAktWord(DWORD word, DWORD phoneme)
{
    // The move is posted as trigger 1012 from the spoken source only when the cursor takes the
    // position; PostMessage's result is returned.
    if (!m_cursor.SetTTSPosition(word, phoneme))
        return 0;
    return PostMessage(WM_MYTRIGGER, 1012, reading::kSourceSpoken);
}

void CLesenReadOnly2::SetStartWord(DWORD startWord)
{
    // Word 0 and words past the end are ignored. Otherwise the cursor goes to the first word of
    // that word's sentence, at segment 0.
    if (startWord > 0 && startWord <= m_Text.m_nWort)
        m_cursor.SetCursor(static_cast<UINT>(GetStartindexFromSatz(static_cast<DWORD>(GetSatznummer(startWord)))), 0);
}

INT_PTR CLesenReadOnly2::DoModal(DWORD startWord)
{
    SetStartWord(startWord);
    // The mouse pointer is hidden for the whole modal run and shown again afterwards.
    EnableMouseCursor(0);
    const INT_PTR result = CDialog::DoModal();
    EnableMouseCursor(1);
    return result;
}

// --- Measurements --------------------------------------------------------------------------------

CStatistik* CLesenReadOnly2::GetStatistikStart() const
{
    return m_listStatistik.IsEmpty() ? nullptr : m_listStatistik.GetHead();
}

CStatistik* CLesenReadOnly2::GetStatistikStop() const
{
    return m_listStatistik.IsEmpty() ? nullptr : m_listStatistik.GetTail();
}

COleDateTime CLesenReadOnly2::GetStartZeit() const
{
    const CStatistik* first = GetStatistikStart();
    // A zero date when there are no statistics.
    return first ? first->m_ZeitStart : COleDateTime(0.0);
}

COleDateTime CLesenReadOnly2::GetStopZeit() const
{
    const CStatistik* last = GetStatistikStop();
    return last ? last->m_ZeitStop : COleDateTime(0.0);
}

COleDateTimeSpan CLesenReadOnly2::GetDauerGelesen() const
{
    if (m_listStatistik.IsEmpty())
        return COleDateTimeSpan(0.0);
    COleDateTimeSpan span = GetStopZeit() - GetStartZeit();
    // Spans beyond 3615897 days in either direction are marked invalid rather than returned as
    // numbers.
    if (std::fabs(span.GetTotalDays()) > 3615897.0)
        span.SetStatus(COleDateTimeSpan::invalid);
    return span;
}

double CLesenReadOnly2::GetTextAnteilGelesen() const
{
    double sum = 0;
    // The shares of all statistics are added up, so a text read over several measurements counts
    // each part.
    for (POSITION pos = m_listStatistik.GetHeadPosition(); pos;)
        sum += m_listStatistik.GetNext(pos)->GetTextAnteilGelesen();
    return sum;
}

void CLesenReadOnly2::StartNewStatistik()
{
    auto* statistic = new CStatistik;
    m_listStatistik.AddTail(statistic);
    statistic->SetLeseText(m_fnText, m_Text.m_TextID, m_Text.m_BookID, static_cast<DWORD>(m_nSegmente));
    statistic->SetTextProperties(m_TextProp, static_cast<int>(m_Text.m_nWort));
    statistic->SetTimestamp(0);
    statistic->SetAppData();
    statistic->UpdateGelesenesWort(static_cast<DWORD>(-1));
    statistic->CoCreateMessungID();
    // Each new measurement also starts recording again. From Load this runs before the window
    // exists, and OnInitDialog calls StartMultimedia once more.
    StartMultimedia();
}

void CLesenReadOnly2::CloseAktStatistik()
{
    if (CStatistik* statistic = GetAktStatistik())
        statistic->SetTimestamp(1);
}

int CLesenReadOnly2::StartMultimedia()
{
    // Nothing happens unless multimedia is on and the recogniser mode has a bit of 0x110.
    if (!m_bMultimedia || !(m_TextProp.nRecogniserMode & 0x110))
        return 0;
    CStatistik* statistic = GetAktStatistik();
    CFileName file;
    // The file is named after the statistic's measurement id, in the recording folder. Without a
    // folder the name stays empty, and EnableODSAudioRecorder rejects it with its folder message.
    if (!m_fnRecordingFolder.IsEmpty() && statistic)
        file = m_fnRecordingFolder ^ (statistic->GetMessungID().ConvertIDToString() + ".mpg");
    if (EnableODSAudioRecorder(m_TextProp.nRecogniserMode, file))
        return 1;
    CString reported = "Gemeldeter Fehler:";
    CString caption = "Multmedia-Fehler";
    if (CWinAppEx* app = AfxGetAppEx()) {
        app->Translate(reported);
        app->Translate(caption);
    }
    pellix::GetMessageSink().MessageBox(m_hWnd, CStringEx(27080) + "\r\n\r\n" + reported + "\r\n" + m_strLastError,
                                        caption, MB_OK);
    // Keyboard mode for the rest of the window's life: the working copy too, or the next
    // contrast step or tool bar would copy recording back in.
    for (CTextProp* props : {&m_TextProp, &m_TextPropEdit}) {
        props->nRecogniserMode = 0;
        props->bEnableKeyBoard = 1;
    }
    SetEventHandler(this);
    return 0;
}

int CLesenReadOnly2::EnableODSAudioRecorder(DWORD mode, CString file)
{
    // The mode is stored even when no recording starts.
    m_nRecorderMode = mode;
    if (!(mode & 0x110))
        return 0;
    if (!m_hWnd)
        return StopRecording();
    // Without a folder the recording would land in the process's current folder.
    if (CFileName(file).GetPath().IsEmpty()) {
        m_strLastError = pellix::FromUtf8("Es ist kein Ordner für die Aufnahmen angegeben.");
        return 0;
    }
    // Any earlier stream is torn down first. A failure at any later step stops and tears down
    // again and returns 0.
    DestroyCaptureStream();
    if (GetInterfaces() >= 0 && InitInputDevice() >= 0) {
        m_pNotifyWnd = this;
        if (BuildGraph(static_cast<int>(mode & 0x10), 2, file, CString()) >= 0) {
            double a = 0.6, b = 0.5, c = 0.2, d = 0.0001, f = 0.8;
            int e = 180;
            SetODS(&a, &b, &c, &d, &e, &f);
            SetGain(nullptr);
            StartRecording(CString());
            return 1;
        }
    }
    StopRecording();
    DestroyCaptureStream();
    return 0;
}

int CLesenReadOnly2::StopMultimedia()
{
    // Without multimedia, nothing is stopped and 1 is returned.
    if (!m_bMultimedia)
        return 1;
    StopRecording();
    if (CStatistik* statistic = GetAktStatistik()) {
        // The current statistic gets its stop time and, if the recorder has one, the gain
        // normalisation factor.
        statistic->SetTimestamp(1);
        double factor = 0;
        if (GetNormalizeGainFactor(&factor))
            statistic->SetAudioNormalizeFactor(factor);
    }
    GetRecorderData(m_waveRecording, 0);
    ReleaseCapture();
    return 1;
}

int CLesenReadOnly2::SetTag(int word, int phoneme)
{
    CStatistik* statistic = GetAktStatistik();
    if (!statistic)
        return 0;
    CWaveWithTags& wave = statistic->GetWave();
    // A repeat of the last tag's word and segment is not recorded and returns 0, so repeated
    // placements of the same cursor add one tag.
    if (const CWaveTag* last = wave.GetLastTag();
        last && last->m_nWord == static_cast<UINT>(word) && last->m_nSegment == static_cast<UINT>(phoneme))
        return 0;
    CWaveTag tag;
    tag.m_nWord = static_cast<UINT>(word);
    tag.m_nSegment = static_cast<UINT>(phoneme);
    __int64 now = 0;
    // The sample is the time since m_nStartTime; when GetTime fails it is not set.
    if (GetTime(now))
        tag.m_nSample = static_cast<DWORD>(now - m_nStartTime);
    wave.AddTag(tag);
    return 1;
}

int CLesenReadOnly2::SetTagDelay(int ms)
{
    CStatistik* statistic = GetAktStatistik();
    CWaveTag* last = statistic ? statistic->GetWave().GetLastTag() : nullptr;
    // Delay and flag go onto the newest tag; without a statistic or a tag, 0 is returned.
    if (!last)
        return 0;
    last->SetDelay(ms);
    return 1;
}

int CLesenReadOnly2::SetTagFlag(DWORD flag)
{
    CStatistik* statistic = GetAktStatistik();
    CWaveTag* last = statistic ? statistic->GetWave().GetLastTag() : nullptr;
    if (!last)
        return 0;
    last->SetFlag(flag);
    return 1;
}

// --- Opening and closing -------------------------------------------------------------------------

int CLesenReadOnly2::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Full screen before anything else is laid out.
    PlaceOnScreen();
    return 0;
}

void CLesenReadOnly2::PlaceOnScreen()
{
    const CSize screen = GetScreenSize();
    CRect rect;
    GetWindowRect(&rect);
    // A window whose left edge lies in the screen's right half goes to x = screen width, otherwise
    // to 0. On a 1920-pixel screen, a left edge of 1000 gives 1920.
    const int x = rect.left > screen.cx / 2 ? screen.cx : 0;
    SetWindowPos(nullptr, x, 0, screen.cx, screen.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (QWidget* widget = GetWidget())
        widget->raise();
}

CRect CLesenReadOnly2::GetPosOfLesefenster()
{
    CRect client;
    GetClientRect(&client);
    const CRect whole = client;
    client.DeflateRect(m_nRandHorizontal, m_nRandVertikal);
    // The hint line above the page and the author's note below it keep their text whole: on a
    // small screen the margins are narrower than their lines, and the page starts below them.
    CRect r;
    if (CWnd* status = GetDlgItem(kIdStatus)) {
        status->GetWindowRect(&r);
        // Example: a 40-pixel status line with a vertical margin of 10 moves the page top from 10
        // to 40. The note's space is only taken when there is a note.
        client.top = std::max(client.top, whole.top + r.Height());
    }
    CWnd* note = GetDlgItem(kIdNote);
    if (note && !m_strAutorenhinweis.IsEmpty()) {
        note->GetWindowRect(&r);
        client.bottom = std::min(client.bottom, whole.bottom - r.Height());
    }
    return client;
}

BOOL CLesenReadOnly2::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The window is at its full size before the control first paints: its paging stays.
    PlaceOnScreen();
    // The font from SetFontParams, if it ran.
    if (m_bFontCreated)
        m_ctrlText.SetFont(&m_font, FALSE);

    const CRect place = GetPosOfLesefenster();
    m_ctrlText.MoveWindow(place, FALSE);
    m_rectFrame = place;
    // The frame OnPaint draws starts one pixel left of and above the page.
    m_rectFrame.left -= 1;
    m_rectFrame.top -= 1;
    // 15 mm inner margins, using the same diagonal as the page margins.
    const UINT margin = static_cast<UINT>(ConvertMillimeterToPixel(15, MonitorDiagonal()));
    m_ctrlText.SetMargins(margin, margin);

    // Without SetFontParams the page gets Arial at m_nFontSize, and the statistic records that
    // face.
    if (!m_bFontCreated) {
        m_font.CreatePointFont(m_nFontSize, "Arial");
        m_font.GetLogFont(&m_lfFont);
        m_bFontCreated = 1;
        if (CStatistik* statistic = GetAktStatistik())
            statistic->SetFontName("Arial");
        m_ctrlText.SetFont(&m_font, FALSE);
    }

    m_ctrlText.HideSelection(TRUE, FALSE);
    m_ctrlText.SetTextProp(m_TextProp);
    SetPrintLineInfo();
    m_nIDHelp = kHelpContext;
    StartMultimedia();

    // Posts the first placement; OnMySetCursors takes it.
    UpdateText(0, -1);

    CRect client;
    GetClientRect(&client);
    // The status line spans the top; Ports::ShowStatus writes into it from now on.
    m_pStatusLine = GetDlgItem(kIdStatus);
    if (m_pStatusLine) {
        m_pStatusLine->SetWindowText(CStringEx(reading::kStringRunning));
        CRect r;
        m_pStatusLine->GetWindowRect(&r);
        m_pStatusLine->MoveWindow(0, 0, client.Width(), r.Height());
    }
    if (CWnd* note = GetDlgItem(kIdNote)) {
        CRect r;
        note->GetWindowRect(&r);
        note->SetWindowText(m_strAutorenhinweis);
        note->MoveWindow(0, client.bottom - r.Height(), client.Width(), r.Height());
        // Hidden when there is no note, matching GetPosOfLesefenster, which then reserves no space
        // for it.
        note->ShowWindow(m_strAutorenhinweis.IsEmpty() ? SW_HIDE : SW_SHOW);
    }

    if (CStatistik* statistic = GetAktStatistik()) {
        // The measurement's start is taken again now that the window is shown.
        statistic->SetTimestamp(0);
        statistic->SetAppData();
    }
    LockODS(0);

    // With open-at-startup, the bar opens first (notify 2 with 0: not from a key). The start
    // trigger posted next arrives while the bar is open and waits in m_bStartPending. Otherwise
    // the foreground timer starts.
    if (GetOpenLeisteAtStartup())
        PostMessage(WM_MYNOTIFY, 2, 0);
    else
        SetTimer(kTimerForeground, 1000);
    PostMessage(WM_MYTRIGGER, 1008, reading::kSourceStart);
    SendUserActivityData();
    // FALSE: the dialog does not set the focus itself.
    return FALSE;
}

void CLesenReadOnly2::OnCancel()
{
    // Esc, timer 1011, notify 16 and a bar ending with IDCANCEL all end here; m_bClosed lets the
    // shutdown run only once.
    if (m_bClosed)
        return;
    m_bClosed = 1;
    StopMultimedia();
    CloseAktStatistik();
    if (CWinAppEx* app = AfxGetAppEx())
        app->CloseWinHelp();
    EndDialog(IDCANCEL);
}

// --- Keys, wheel, timers ------------------------------------------------------------------------------

BOOL CLesenReadOnly2::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        // 0 from HandleKeyDown swallows the key; 1 lets the dialog process it too.
        if (HandleKeyDown(static_cast<UINT>(pMsg->wParam), LOWORD(pMsg->lParam), HIWORD(pMsg->lParam)) == 0)
            return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

int CLesenReadOnly2::HandleKeyDown(UINT key, UINT, UINT)
{
    switch (key) {
    case VK_CONTROL:
        // Ctrl opens the bar from a key (startedFromKey 1), modally inside this key handling.
        m_ctrlText.ShowHinweisText(0, FALSE);
        Invalidate();
        LeseLeisteAnzeigen(1);
        return 0;
    case VK_PAUSE:
        PostMessage(WM_MYTRIGGER, 1009, reading::kSourceTimer);
        return 1;
    case VK_ESCAPE:
        // Returns 1, so the dialog's own Esc processing reaches OnCancel a second time, where
        // m_bClosed stops it.
        OnCancel();
        return 1;
    case VK_SPACE: {
        CStatistik* statistic = GetAktStatistik();
        // If the text properties differ from the current statistic's, Space begins a new
        // measurement through notify 100 -> 101 -> 102, which replays Space against the new
        // statistic. Otherwise Space posts trigger 1001.
        if (statistic && m_ctrlText.TestTextPropChanged(statistic->GetTextProperties()))
            PostMessage(WM_MYNOTIFY, 100, 0);
        else
            PostMessage(WM_MYTRIGGER, 1001, reading::kSourceKey);
        return 0;
    }
    case VK_PRIOR:
        PostMessage(WM_MYTRIGGER, 1007, reading::kSourceKey);
        return 0;
    case VK_NEXT:
        PostMessage(WM_MYTRIGGER, 1006, reading::kSourceKey);
        return 1;
    case VK_LEFT:
        PostMessage(WM_MYTRIGGER, 1004, reading::kSourceKey);
        return 0;
    case VK_RIGHT:
        PostMessage(WM_MYTRIGGER, 1003, reading::kSourceKey);
        return 0;
    case VK_UP:
        KontrastStep(-1);
        return 1;
    case VK_DOWN:
        KontrastStep(1);
        return 1;
    default:
        return 1;
    }
}

void CLesenReadOnly2::KontrastStep(int direction)
{
    // Locked settings take no steps; the hint is not shown either.
    if (m_TextPropEdit.m_bEinstellungenGesperrt)
        return;
    // The hint turns the dialog background white (OnCtlColor); kTimerKontrast switches it off a
    // second after the last step.
    if (!m_bKontrastHinweis) {
        m_bKontrastHinweis = 1;
        Invalidate();
    }
    CStringList& list = m_TextPropEdit.m_KontrastListe;
    if (list.IsEmpty())
        return;
    SetTimer(kTimerKontrast, 1000);
    const CString current = reading::FormatNumber(m_TextPropEdit.bKontrast);
    POSITION found = nullptr;
    // Finds the entry whose leading number is the current contrast. An unknown contrast, or a step
    // past either end, changes nothing. Example: list 50, 75, 100, contrast 75 and direction +1
    // give 100.
    for (POSITION pos = list.GetHeadPosition(); pos; list.GetNext(pos))
        if (reading::LeadingNumber(list.GetAt(pos)) == current) {
            found = pos;
            break;
        }
    if (!found)
        return;
    if (direction < 0)
        list.GetPrev(found);
    else
        list.GetNext(found);
    if (!found)
        return;
    m_TextPropEdit.bKontrast = static_cast<BYTE>(std::atoi(reading::LeadingNumber(list.GetAt(found)).GetString()));
    m_TextProp = m_TextPropEdit;
    m_ctrlText.ShowHinweisText(1, FALSE);
    m_ctrlText.SetTextProp(m_TextProp);
    SendUserActivityData();
}

BOOL CLesenReadOnly2::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // With the bar open, the wheel moves the bar's box instead (lParam = wheel delta), so bar and
    // window stay in step.
    if (m_pLeisteWnd)
        ::PostMessage(m_pLeisteWnd->m_hWnd, WM_MYNOTIFY, 1, zDelta);
    else
        KontrastStep(zDelta > 0 ? -1 : 1);
    return CDialog::OnMouseWheel(nFlags, zDelta, pt);
}

void CLesenReadOnly2::OnTimer(UINT_PTR nIDEvent)
{
    CDialog::OnTimer(nIDEvent);
    switch (nIDEvent) {
    case kTimerForeground:
        // Pulls the window to the foreground every second until the bar or help stops the timer.
        SetForegroundWindowInternal();
        break;
    case kTimerKontrast:
        // One-shot: the hint disappears.
        KillTimer(kTimerKontrast);
        m_bKontrastHinweis = 0;
        m_ctrlText.ShowHinweisText(0, FALSE);
        Invalidate();
        break;
    case 1011:
        KillTimer(nIDEvent);
        OnCancel();
        break;
    case 1018:
        KillTimer(nIDEvent);
        break;
    case 8:
    // One-shot timers that become triggers.
    case 1008:
        KillTimer(nIDEvent);
        PostMessage(WM_MYTRIGGER, nIDEvent, reading::kSourceTimer);
        break;
    case 1006:
    case 1007:
    case 1013:
    case 1014:
        break;
    default:
        // Any other id is a cursor timer. A shortened first expiry is re-armed with its real
        // period (see Ports::ArmTimer), then the timer goes to the cursor as a trigger from the
        // timer source.
        if (const auto it = m_pPorts->repeat.find(static_cast<UINT>(nIDEvent)); it != m_pPorts->repeat.end()) {
            SetTimer(nIDEvent, it->second);
            m_pPorts->repeat.erase(it);
        }
        PostMessage(WM_MYTRIGGER, nIDEvent, reading::kSourceTimer);
        break;
    }
}

void CLesenReadOnly2::SetForegroundWindowInternal()
{
    // Nothing to do without a window or when it is already in front.
    if (!m_hWnd || CWnd::GetForegroundWindow() == this)
        return;
    // The synthetic Alt press that let a Windows program take the foreground is not needed
    // (and not sent) here.
    SetForegroundWindow();
}

void CLesenReadOnly2::EnableMouseCursor(int show)
{
    if (show) {
        // ShowCursor keeps a display counter, and the loops drive it to exactly 0 (shown) or -1
        // (hidden) whatever came before. A counter of -3 takes three TRUE calls.
        while (ShowCursor(TRUE) < 0) {
        }
    } else {
        while (ShowCursor(FALSE) >= 0) {
        }
    }
    m_bMouseCursor = show ? 1 : 0;
}

// --- Tool bar ------------------------------------------------------------------------------------

int CLesenReadOnly2::LeseLeisteAnzeigen(int startedFromKey)
{
    EnableMouseCursor(1);
    // The window and cursor timers are stopped so nothing moves under the bar.
    for (UINT id : {kTimerForeground, reading::kTimerBeep, reading::kTimerWord, reading::kTimerSegment, kTimerKontrast})
        KillTimer(id);
    if (m_bKontrastHinweis) {
        m_bKontrastHinweis = 0;
        Invalidate();
    }
    m_bLeisteOpen = 1;
    // While the bar runs, OnMyTriggerMessage drops triggers; only the start trigger is remembered.
    const INT_PTR result = RunLeiste(startedFromKey);
    m_bLeisteOpen = 0;
    m_pLeisteWnd = nullptr;
    // Ending the bar with IDCANCEL ends the reading too.
    if (result == IDCANCEL) {
        OnCancel();
        return 0;
    }
    // The bar wrote into m_TextProp. These five fields move into the working copy, which then
    // replaces m_TextProp, so the working copy's other fields win.
    m_TextPropEdit.bKontrast = m_TextProp.bKontrast;
    m_TextPropEdit.bDelayedBeep = m_TextProp.bDelayedBeep;
    m_TextPropEdit.nPhonemTimeoutFactor = m_TextProp.nPhonemTimeoutFactor;
    m_TextPropEdit.bEnableTimer = m_TextProp.bEnableTimer;
    m_TextPropEdit.m_nSpeed = m_TextProp.m_nSpeed;
    m_TextProp = m_TextPropEdit;
    m_ctrlText.SetTextProp(m_TextProp);
    SendUserActivityData();
    EnableMouseCursor(0);
    SetTimer(kTimerForeground, 1000);
    // The cursor's phoneme timer restarts at the current word, at segment 0.
    m_cursor.StartTimerNexPhonem(static_cast<int>(m_cursor.m_nAktWort), 0);
    // The start trigger that arrived while the bar was open runs now.
    if (m_bStartPending) {
        m_bStartPending = 0;
        PostMessage(WM_MYTRIGGER, 1008, reading::kSourceStart);
    }
    return 1;
}

// --- Messages ------------------------------------------------------------------------------------

LRESULT CLesenReadOnly2::OnMySetCursors(WPARAM wParam, LPARAM lParam)
{
    const int word = static_cast<int>(wParam);
    const int segment = static_cast<int>(lParam);
    // The first placement redraws the page when it lands on a word other than 0.
    if (m_bFirstPlacement && word != 0)
        m_cursor.m_bPageRedraw = 1;
    m_ctrlText.SetLeseCursor(word, segment, m_cursor.m_bPageRedraw);
    m_cursor.m_bPageRedraw = 0;
    // One tag per placement; SetTag drops an unchanged repeat.
    SetTag(word, segment);
    m_bFirstPlacement = 0;
    return 0;
}

LRESULT CLesenReadOnly2::OnMyTriggerMessage(WPARAM wParam, LPARAM lParam)
{
    // Nothing moves under the open tool bar; the start waits for it to close.
    if (m_bLeisteOpen) {
        if (wParam == 1008 && lParam == reading::kSourceStart)
            m_bStartPending = 1;
        return 0;
    }
    return TriggerHandler(wParam, lParam);
}

int CLesenReadOnly2::TriggerHandler(WPARAM command, LPARAM source)
{
    // The cursor decides what each command does; its result is returned as the message's result.
    return m_cursor.Trigger(command, source);
}

LRESULT CLesenReadOnly2::OnMyNotify(WPARAM wParam, LPARAM lParam)
{
    CWaitCursor wait;
    switch (wParam) {
    // 1: contrast from the bar in lParam; 2: open the bar, lParam telling whether this came from a
    // key.
    case 1:
        m_TextPropEdit.bKontrast = static_cast<BYTE>(lParam);
        m_TextProp = m_TextPropEdit;
        m_ctrlText.SetTextProp(m_TextProp);
        SendUserActivityData();
        break;
    case 2:
        LeseLeisteAnzeigen(static_cast<int>(lParam));
        break;
    case 3:
        m_ctrlText.ShowHinweisText(2, TRUE);
        break;
    case 16:
        OnCancel();
        break;
    case 100:
        // 100 to 102 run one posted step at a time: stop recording, close the statistic, start a
        // new one (which records again), then replay Space.
        StopMultimedia();
        PostMessage(WM_MYNOTIFY, 101, lParam);
        break;
    case 101:
        CloseAktStatistik();
        PostMessage(WM_MYNOTIFY, 102, lParam);
        break;
    case 102:
        StartNewStatistik();
        PostMessage(WM_MYREPLAYKEY, VK_SPACE, 0);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CLesenReadOnly2::OnMyReplayKey(WPARAM wParam, LPARAM)
{
    HandleKeyDown(static_cast<UINT>(wParam), 1, 0);
    return 0;
}

LRESULT CLesenReadOnly2::OnMyOnsetDetectMessage(WPARAM wParam, LPARAM lParam)
{
    // Only code 4, in recording modes, and only the first onset until ClearOnsetMark resets
    // m_nOnsetMark; lParam must point at an OnsetTimes, which is copied at once.
    if (wParam != 4 || !(m_TextProp.nRecogniserMode & 0x110) || m_nOnsetMark != 0 || lParam == 0)
        return 0;
    const OnsetTimes times = *reinterpret_cast<const OnsetTimes*>(lParam);
    m_nOnsetMark = times.onset;
    m_nStepMark = times.step;
    m_cursor.m_tickReaction.Stop();
    double seconds = 0;
    if (GetDelay(seconds))
        SetTagDelay(static_cast<int>(seconds * 1000.0));
    return 0;
}

LRESULT CLesenReadOnly2::OnMyHelp(WPARAM wParam, LPARAM)
{
    // 1 when help opens: the foreground timer stops and the mouse pointer shows. 2 when it closes:
    // both are restored and the focus returns.
    if (wParam == 1) {
        KillTimer(kTimerForeground);
        EnableMouseCursor(1);
    } else if (wParam == 2) {
        SetTimer(kTimerForeground, 1000);
        EnableMouseCursor(0);
        SetFocus();
    }
    return 0;
}

LRESULT CLesenReadOnly2::OnMyGraphMessage(WPARAM, LPARAM)
{
    long code = 0;
    GetEvent(code, nullptr, nullptr);
    return 0;
}

BOOL CLesenReadOnly2::OnHelpInfo(HELPINFO* pHelpInfo)
{
    const BOOL result = CDialog::OnHelpInfo(pHelpInfo);
    // Registered so the help knows the window it was called from.
    if (CWinAppEx* app = AfxGetAppEx())
        app->SetHelpCallingWindow(this);
    return result;
}

void CLesenReadOnly2::OnPaint()
{
    CPaintDC dc(this);
    CBrush black(RGB(0, 0, 0));
    // The black frame around the page, at m_rectFrame.
    dc.FrameRect(&m_rectFrame, &black);
}

HBRUSH CLesenReadOnly2::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_DLG)
        return static_cast<HBRUSH>(m_bKontrastHinweis ? m_brushWhite.GetSafeHandle() : m_brushGrey.GetSafeHandle());
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

// --- Display text and activity ----------------------------------------------------------------------

int CLesenReadOnly2::UpdateText(int, int)
{
    // The display text itself is used nowhere: only the placement is handed on.
    PostMessage(WM_MYSETCURSORS, m_cursor.m_nAktWort, m_cursor.m_nAktPhonem);
    return 1;
}

void CLesenReadOnly2::SetPrintLineInfo()
{
    m_ctrlText.SetWindowText(m_Text.GetTextFromStructure(0, -1, -1, -1, 0));
    m_ctrlText.SetWindowText("");
}

int CLesenReadOnly2::GetCursorIndex(int word, int segment, int cursor, int& start, int& end)
{
    start = end = 0;
    // A word out of range, or a cursor other than 0..2, returns 0 with the range 0..0.
    if (word < 0 || static_cast<UINT>(word) >= m_Text.m_nWort || cursor < 0 || cursor > 2)
        return 0;
    m_Text.GetTextFromStructure(0, -1, -1, -1, 0);
    const CWort& w = m_Text.m_pWort[word];
    const UINT n = w.m_nPhoneme;
    // The segment is clamped to 0..n-1: segment 7 of a 3-segment word uses 2, and a word without
    // segments uses 0.
    const UINT s = n ? std::min<UINT>(static_cast<UINT>(std::max(segment, 0)), n - 1) : 0;
    // Width -4 covers the whole word. Width -3 covers the segment, plus one following punctuation
    // character on the word's last segment when punctuation is shown. Any other width marks one
    // character at the hot index.
    switch (m_TextProp.nCursorBreit[cursor]) {
    case -4:
        start = static_cast<int>(m_Text.GetWortStartIndexInText(static_cast<UINT>(word)));
        end = start + w.m_strText.GetLength();
        break;
    case -3: {
        start = static_cast<int>(m_Text.GetPhonemStartIndexInText(static_cast<UINT>(word), s));
        end = start + (n ? w.m_pPhonem[s].GetLength() : 0);
        if (s + 1 == n && m_TextProp.bShowSatzzeichen == 1 && !w.m_Satzzeichen.IsEmpty()
            && std::strchr(".,:;!?", w.m_Satzzeichen.GetAt(0)) != nullptr)
            ++end;
        break;
    }
    default:
        start = static_cast<int>(m_Text.GetHotIndex(static_cast<UINT>(word), s));
        end = start + 1;
        break;
    }
    return 1;
}

int CLesenReadOnly2::SendUserActivityData()
{
    CWinAppEx* app = AfxGetAppEx();
    // Only in network mode; otherwise 0.
    if (!app || !app->GetRunningOnNetworkMode())
        return 0;
    const CFileName folder = m_fnText.GetPath(2).GetFileTitle();
    // Reports the view's name, the text's folder and file title, and the current contrast.
    CString activity = "<ACTIVITY_DATA><ANSICHT>" + m_TextProp.m_Name + "</ANSICHT><LESETEXT>" + folder + "\\"
        + m_fnText.GetFileTitle() + "</LESETEXT><KONTRAST>" + reading::FormatNumber(m_TextProp.bKontrast)
        + "</KONTRAST></ACTIVITY_DATA>";
    return app->SetUserActivity(activity);
}

int CLesenReadOnly2::GetOpenLeisteAtStartup()
{
    return reading::GetOpenAtStartup();
}

INT_PTR CLesenReadOnly2::RunLeiste(int startedFromKey)
{
    // The bar lives on the stack, and m_pLeiste and m_pLeisteWnd point at it only while DoModal
    // runs; OnMouseWheel relies on m_pLeisteWnd being null otherwise.
    CLesenLeiste leiste(this, m_TextProp, startedFromKey);
    leiste.m_strTextName = m_strTextTitle;
    m_pLeiste = &leiste;
    m_pLeisteWnd = &leiste;
    const INT_PTR result = leiste.DoModal();
    m_pLeiste = nullptr;
    m_pLeisteWnd = nullptr;
    return result;
}
