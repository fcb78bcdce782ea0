/*
 * The control panel beside the review window: it readies the recording file, measures a
 * normalizing gain when needed by running the review's audio graph fast through the file, then
 * loads the player and drives playback, steps between marks and the right/wrong judgement of
 * segments. The steps run in order through kNotify messages the panel posts to itself: opening
 * posts a measure or a load, and the gain timer posts the load once the graph is done. While
 * playing, a 250 ms timer maps the player's time to a mark, which the review window and the
 * details tab then show. m_bCloseAllowed blocks closing while playing; a cancel then stops first
 * and closes afterwards.
 */
#include "pagewell/LesenDetailsDocDlg.h"

#include "pagewell/ExportAudioDataDlg.h"
#include "pagewell/LesenDetailsDlg.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/recording/Statistik.h"
#include "core/classes/recording/Wave.h"
#include "platform/media/MmSystem.h"
#include "core/classes/values/StringEx.h"

#include <climits>
#include <cmath>
#include <ctime>

namespace {

using pellix::LoadText;

// The code sent with WM_MYNOTIFY to the review window when the panel closes.
constexpr UINT kNotifyClose = 16;

// Codes carried in wParam of kNotify and handled by OnMyNotify; kCodeMeasure and kCodeLoad order
// the opening, kCodeClose finishes a close held back by playback.
enum : WPARAM {
    kCodeOpened = 0,
    kCodeClosed = 1,
    kCodeNoData = 2,
    kCodeClose = 4,
    kCodeShowVolume = 5,
    kCodeMeasure = 100,
    kCodeLoad = 101,
};

} // namespace

IMPLEMENT_DYNAMIC(CLesenDetailsDocDlg, CDialog)

BEGIN_MESSAGE_MAP(CLesenDetailsDocDlg, CDialog)
    ON_BN_CLICKED(CLesenDetailsDocDlg::kStart, OnStart)
    ON_BN_CLICKED(CLesenDetailsDocDlg::kStop, OnStop)
    ON_BN_CLICKED(CLesenDetailsDocDlg::kPause, OnPause)
    ON_BN_CLICKED(CLesenDetailsDocDlg::kNextSentence, OnNextSentence)
    ON_BN_CLICKED(CLesenDetailsDocDlg::kPrevSentence, OnPrevSentence)
    ON_BN_CLICKED(CLesenDetailsDocDlg::kNextWord, OnNextWord)
    ON_BN_CLICKED(CLesenDetailsDocDlg::kPrevWord, OnPrevWord)
    ON_BN_CLICKED(CLesenDetailsDocDlg::kDelete, OnDelete)
    ON_BN_CLICKED(CLesenDetailsDocDlg::kExport, OnExport)
    ON_BN_CLICKED(CLesenDetailsDocDlg::kStatus, OnStatus)
    ON_BN_CLICKED(CLesenDetailsDocDlg::kShowGelesen, OnSwitch)
    ON_BN_CLICKED(CLesenDetailsDocDlg::kShowFalsch, OnSwitch)
    ON_BN_CLICKED(CLesenDetailsDocDlg::kShowZuFrueh, OnSwitch)
    ON_NOTIFY(TCN_SELCHANGE, CLesenDetailsDocDlg::kTabs, OnTabChange)
    ON_NOTIFY(NM_RELEASEDCAPTURE, CLesenDetailsDocDlg::kVolume, OnVolumeReleased)
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
    ON_WM_CTLCOLOR()
    ON_MESSAGE(CLesenDetailsDocDlg::kNotify, OnMyNotify)
    ON_MESSAGE(CLesenDetailsDocDlg::kPlayerEvent, OnPlayerEvent)
END_MESSAGE_MAP()

CLesenDetailsDocDlg::CLesenDetailsDocDlg(CStatistik* statistic, CLesenDetailsDlg* review)
    : CDialog(IDD, review), m_pReview(review), m_pStatistik(statistic)
{
    // The show switches are loaded here and saved in the destructor, so the checkboxes keep their
    // state from one review to the next.
    m_switches.Load();
    m_brushWhite.CreateSolidBrush(RGB(255, 255, 255));
}

CLesenDetailsDocDlg::~CLesenDetailsDocDlg()
{
    // No more notifications may reach this window once it is going away.
    m_waveReader.SetNotifyWindow(nullptr);
    m_switches.Save();
    // A measurement cut short still holds the graph's capture, so it is released here.
    if (m_bMeasuring && m_pReview)
        m_pReview->ReleaseCapture();
    if (m_hWnd)
        DestroyWindow();
}

void CLesenDetailsDocDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kStatus, m_btnStatus);
    DDX_Control(pDX, kShowZuFrueh, m_chkZuFrueh);
    DDX_Control(pDX, kShowGelesen, m_chkGelesen);
    DDX_Control(pDX, kShowFalsch, m_chkFalsch);
    DDX_Control(pDX, kExport, m_btnExport);
    DDX_Control(pDX, kProgress, m_ctrlProgress);
    DDX_Control(pDX, kVolume, m_ctrlVolume);
    DDX_Control(pDX, kTabs, m_ctrlTab);
    DDX_Control(pDX, IDCANCEL, m_btnClose);
    DDX_Control(pDX, kStart, m_btnStart);
    DDX_Control(pDX, kStop, m_btnStop);
    DDX_Control(pDX, kNextSentence, m_btnNextSentence);
    DDX_Control(pDX, kPrevSentence, m_btnPrevSentence);
    DDX_Control(pDX, kNextWord, m_btnNextWord);
    DDX_Control(pDX, kPrevWord, m_btnPrevWord);
    DDX_Control(pDX, kDelete, m_btnDelete);
    DDX_Control(pDX, kPause, m_btnPause);
    // The switches land in m_switches only on UpdateData(TRUE), as OnSwitch and ShowTag call it.
    DDX_Check(pDX, kPause, m_bPause);
    DDX_Text(pDX, kDetails, m_strDetails);
    DDX_Slider(pDX, kVolume, m_nVolume);
    DDX_Check(pDX, kShowGelesen, m_switches.m_bShowGelesen);
    DDX_Check(pDX, kShowZuFrueh, m_switches.m_bShowZuFrueh);
    DDX_Check(pDX, kShowFalsch, m_switches.m_bShowFalsch);
}

// --- Opening -------------------------------------------------------------------------------------

BOOL CLesenDetailsDocDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CWaitCursor wait;
    // The wave reader reports to this window, whose kNotify handler reacts to its codes.
    m_waveReader.SetNotifyWindow(m_hWnd);

    m_pVolume = std::make_unique<CVolume>(this);
    m_ctrlVolume.SetRange(static_cast<int>(m_pVolume->GetMinimum()), static_cast<int>(m_pVolume->GetMaximum()));
    m_nVolume = static_cast<int>(m_pVolume->Get());
    m_ctrlVolume.SetPos(m_nVolume);
    m_btnStatus.SetIcon(kIconNone);

    // A stored factor is used as the gain when it is nonzero, when there is no review, or when
    // normalizing is off; only a factor of 0 with normalizing on leads to a measurement, with the
    // progress bar shown.
    if (PrepareRecording()) {
        const double factor = m_pStatistik ? m_pStatistik->GetAudioNormalizeFactor() : 0.0;
        if (factor != 0 || !m_pReview || !m_pReview->m_bNormalize) {
            m_dGain = factor;
            PostMessage(kNotify, kCodeLoad, 0);
        } else {
            m_ctrlProgress.ShowWindow(SW_SHOW);
            PostMessage(kNotify, kCodeMeasure, 0);
        }
    } else {
        // With the name empty, LoadIntoPlayer returns at once.
        m_fnRecording.Empty();
        DisableRecordingControls();
    }

    // Closing is allowed until playback starts; SetButtons keeps this flag from here on.
    m_bCloseAllowed = 1;
    m_ctrlTab.InsertItem(0, CStringEx(28719));
    m_ctrlTab.InsertItem(1, CStringEx(28720));
    // Starting at word 0, segment 0 lets the summary tab show the status of the first mark.
    SetAktSegment(0, 0);
    UpdateTabText();
    if (CWinAppEx* app = AfxGetAppEx()) {
        app->SetWndNoTranslation(&m_ctrlTab);
        app->SetWndNoTranslation(GetDlgItem(kDetails));
        app->SetWndNoTranslation(&m_btnStatus);
        app->Translate(this);
    }
    // Posted, so the volume slider appears only after the messages already queued.
    PostMessage(kNotify, kCodeShowVolume, 0);
    return TRUE;
}

// Whether a recording can be played. Any non-WAV file counts once it exists. A WAV file is opened,
// its sample rate kept, and it is saved back uncompressed; if that save fails, the file is still
// usable only when it was not compressed to begin with.
bool CLesenDetailsDocDlg::PrepareRecording()
{
    if (m_fnRecording.IsEmpty())
        return false;
    if (m_fnRecording.GetExtension().CompareNoCase(".wav") != 0)
        return ::GetFileAttributes(m_fnRecording) != INVALID_FILE_ATTRIBUTES;
    CWave wave;
    if (!wave.OnOpenDocument(m_fnRecording, TRUE))
        return false;
    // Needed to turn sample positions of marks into player milliseconds and back.
    m_nSampleRate = static_cast<int>(wave.GetWaveFormat().nSamplesPerSec);
    // The player reads plain WAVE only; the save replaces the file only once written whole.
    const bool packed = wave.IsCompressionEnabled() != 0;
    wave.EnableCompression(0);
    if (wave.OnSaveDocument(m_fnRecording, TRUE))
        return true;
    return !packed;
}

// --- Gain and player -----------------------------------------------------------------------------

void CLesenDetailsDocDlg::MeasureGain()
{
    // The review window is itself the audio graph used to measure. If building it fails, the load
    // follows with m_dGain unchanged.
    CAbstractAudioinClass2& graph = *m_pReview;
    if (graph.GetInterfaces() < 0 || graph.BuildGraph(0, 0, CString(), m_fnRecording) < 0 || !graph.m_pMC) {
        // Played as recorded.
        graph.ReleaseCapture();
        PostMessage(kNotify, kCodeLoad, 0);
        return;
    }
    graph.SetGain(nullptr);
    // As fast as the file can be read (set before running, so no part is paced).
    IMediaSeeking* seeking = nullptr;
    if (SUCCEEDED(graph.m_pMC->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking))) && seeking) {
        seeking->SetRate(10000.0);
        seeking->Release();
    }
    graph.m_pMC->Run();
    graph.m_nRecordStart = 0;
    graph.m_nRecordStop = 0;
    m_nDuration = graph.GetDuration();
    // The progress range is clamped to INT_MAX because SetRange32 takes int.
    m_ctrlProgress.SetRange32(0, static_cast<int>(std::min<__int64>(m_nDuration, INT_MAX)));
    m_bMeasuring = true;
    // GainMeasured polls the running graph every 250 ms through OnTimer.
    SetTimer(kTimerGain, 250, nullptr);
}

// Ends the measurement once an end or stop event came or the position reached the duration, then
// takes the graph's normalizing factor and moves on to the load.
void CLesenDetailsDocDlg::GainMeasured()
{
    CAbstractAudioinClass2& graph = *m_pReview;
    if (graph.GetIsRunning()) {
        bool ended = false;
        long code = 0;
        // The loop drains every queued event, so an end event is not missed behind others.
        while (graph.GetEvent(code, nullptr, nullptr))
            ended = ended || code == EC_COMPLETE || code == EC_STREAM_ERROR_STOPPED || code == EC_STREAM_CONTROL_STOPPED;
        const __int64 position = graph.GetCurrentPosition();
        m_ctrlProgress.SetPos(static_cast<int>(std::min<__int64>(position, INT_MAX)));
        if (!ended && position < m_nDuration)
            return;
        graph.m_pMC->Stop();
    }
    KillTimer(kTimerGain);
    double gain = 0;
    // Only a finite factor is taken; otherwise m_dGain keeps what it held.
    if (graph.GetNormalizeGainFactor(&gain) && std::isfinite(gain))
        m_dGain = gain;
    graph.ReleaseCapture();
    m_bMeasuring = false;
    PostMessage(kNotify, kCodeLoad, 0);
}

// Gives the player the file, with the gain when normalizing is on, and puts the buttons into the
// idle state.
void CLesenDetailsDocDlg::LoadIntoPlayer()
{
    if (m_fnRecording.IsEmpty())
        return;
    // A gain of 0 was never measured: the recording plays as it is.
    if (m_pReview && m_pReview->m_bNormalize && m_dGain > 0)
        m_player.SetGain(m_dGain);
    m_player.Init(this);
    m_player.LoadFile(m_fnRecording);
    SetButtons(Buttons::Idle);
    m_ctrlProgress.ShowWindow(SW_HIDE);
}

// --- Buttons -------------------------------------------------------------------------------------

void CLesenDetailsDocDlg::SetButtons(Buttons state)
{
    // Maps a player state to the controls. For example, Paused checks the pause button, enables
    // Stop and the four steps, enables Start only with a recording and blocks closing; Idle
    // enables Delete and Export with a recording, allows closing and ends the play timer.
    m_buttons = state;
    const BOOL recording = HasRecording();
    const BOOL idle = state == Buttons::Idle;
    m_btnPause.EnableWindow(!idle);
    if (state != Buttons::Paused) {
        m_bPause = 0;
        m_btnPause.SetCheck(BST_UNCHECKED);
    } else {
        m_bPause = 1;
        m_btnPause.SetCheck(BST_CHECKED);
    }
    m_btnDelete.EnableWindow(idle && recording);
    m_btnExport.EnableWindow(idle && recording);
    for (CButton* navigation : {&m_btnNextSentence, &m_btnPrevSentence, &m_btnNextWord, &m_btnPrevWord})
        navigation->EnableWindow(!idle);
    m_btnStop.EnableWindow(!idle);
    m_btnStart.EnableWindow(state != Buttons::Running && recording);
    m_bCloseAllowed = idle ? 1 : 0;
    if (idle)
        KillTimer(kTimerPlay);
}

// Turns off everything that needs the recording, including the early-read switch.
void CLesenDetailsDocDlg::DisableRecordingControls()
{
    for (UINT id : {kStart, kStop, kNextSentence, kPrevSentence, kNextWord, kPrevWord, kDelete, kVolume, kShowZuFrueh})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(FALSE);
    // Nothing is left to export either.
    m_btnExport.EnableWindow(FALSE);
}

// Status 1 counts as paused only while the position is short of the length; at the end of the file
// it counts as idle, so a finished playback is not offered a resume.
void CLesenDetailsDocDlg::FollowPlayerState()
{
    switch (m_player.GetStatus()) {
    case 0:
        SetButtons(Buttons::Idle);
        break;
    case 1:
        SetButtons(m_player.GetCurPos() != m_player.GetLength() ? Buttons::Paused : Buttons::Idle);
        break;
    case 2:
        SetButtons(Buttons::Running);
        break;
    default:
        break;
    }
}

// --- Playback ------------------------------------------------------------------------------------

void CLesenDetailsDocDlg::OnStart()
{
    CWaitCursor wait;
    // Clearing the current mark makes the first timer tick show its mark even if it equals the one
    // shown before, since ShowTag skips a repeat.
    m_pAktTag = nullptr;
    m_posAktTag = nullptr;
    if (waveOutGetNumDevs() == 0) {
        // Nothing plays, so closing stays allowed.
        MessageBox(CStringEx(28744), CStringEx(27020), MB_ICONERROR | MB_OK);
        return;
    }
    // Closing is blocked before Play so no close slips in while it starts, and is restored if Play
    // fails.
    m_bCloseAllowed = 0;
    if (!m_player.Play(CString(m_fnRecording))) {
        m_bCloseAllowed = 1;
        return;
    }
    // Playback shows the details tab, whose text follows each mark.
    m_ctrlTab.SetCurSel(1);
    UpdateTabText();
    SetTimer(kTimerPlay, 250, nullptr);
    FollowPlayerState();
}

void CLesenDetailsDocDlg::OnStop()
{
    KillTimer(kTimerPlay);
    m_player.Stop();
    SetButtons(Buttons::Idle);
    m_bCloseAllowed = 1;
    // Focus returns to the review window so keys reach it.
    if (m_pReview && m_pReview->GetSafeHwnd())
        m_pReview->SetFocus();
    // A close requested during playback is carried out now, after closing was allowed again.
    if (m_bCloseRequested)
        PostMessage(kNotify, kCodeClose, 0);
}

void CLesenDetailsDocDlg::OnPause()
{
    // The click has already toggled the check, so its new state says which way to go; a resume
    // clears the current mark so the next tick shows it again.
    if (m_btnPause.GetCheck() == BST_CHECKED) {
        m_player.Pause();
    } else {
        m_pAktTag = nullptr;
        m_player.Resume();
    }
    FollowPlayerState();
}

void CLesenDetailsDocDlg::OnVolumeReleased(NMHDR*, LRESULT* pResult)
{
    // The slider position is clamped to zero before it becomes a DWORD.
    if (m_pVolume)
        m_pVolume->Set(static_cast<DWORD>(std::max(0, m_ctrlVolume.GetPos())));
    if (pResult)
        *pResult = 0;
}

LRESULT CLesenDetailsDocDlg::OnPlayerEvent(WPARAM, LPARAM)
{
    long code = 0;
    // Every queued event is handled; the end of the file stops playback as the Stop button would.
    while (m_player.GetEvent(code, nullptr, nullptr)) {
        switch (code) {
        case EC_COMPLETE:
            OnStop();
            break;
        case EC_STREAM_ERROR_STOPPED:
        case EC_PAUSED:
        case EC_STREAM_CONTROL_STOPPED:
        case EC_STREAM_CONTROL_STARTED:
            FollowPlayerState();
            break;
        default:
            break;
        }
    }
    return 0;
}

void CLesenDetailsDocDlg::OnTimer(UINT_PTR nIDEvent)
{
    switch (nIDEvent) {
    case kTimerPlay: {
        // Shown at once from where the player is now: a position read here and shown from a
        // posted message would bring back the old mark when a click moved the player meanwhile.
        const __int64 ms = m_player.GetCurPlayTime();
        if (m_pStatistik) {
            POSITION pos = nullptr;
            // A negative time counts as 0; the time turns into a sample position with the
            // recording's rate, and the mark holding that sample is shown.
            const ULONGLONG sample = ReviewMsToPosition(static_cast<double>(std::max<__int64>(ms, 0)), m_nSampleRate);
            if (CWaveTag* tag = m_pStatistik->GetWave().GetTag(sample, &pos))
                ShowTag(tag);
        }
        break;
    }
    case kTimerGain:
        GainMeasured();
        break;
    default:
        CDialog::OnTimer(nIDEvent);
        break;
    }
}

LRESULT CLesenDetailsDocDlg::OnMyNotify(WPARAM wParam, LPARAM)
{
    // Opened blocks closing and starting and enables the playback controls; Closed undoes this,
    // with Start and Delete enabled only when a recording is left.
    switch (wParam) {
    case kCodeOpened:
        m_bCloseAllowed = 0;
        for (CButton* off : {&m_btnClose, &m_btnStart, &m_btnDelete})
            off->EnableWindow(FALSE);
        for (CButton* on : {&m_btnPause, &m_btnStop, &m_btnNextSentence, &m_btnPrevSentence, &m_btnNextWord, &m_btnPrevWord})
            on->EnableWindow(TRUE);
        break;
    case kCodeClosed:
        m_bCloseAllowed = 1;
        m_btnClose.EnableWindow(TRUE);
        for (CButton* off : {&m_btnPause, &m_btnStop, &m_btnNextSentence, &m_btnPrevSentence, &m_btnNextWord, &m_btnPrevWord})
            off->EnableWindow(FALSE);
        m_bPause = 0;
        m_btnPause.SetCheck(BST_UNCHECKED);
        m_btnDelete.EnableWindow(HasRecording());
        m_btnStart.EnableWindow(HasRecording());
        break;
    case kCodeNoData:
        m_waveReader.Close();
        break;
    case kCodeClose:
        OnCancel();
        break;
    case kCodeShowVolume:
        m_ctrlVolume.ShowWindow(SW_SHOW);
        break;
    case kCodeMeasure:
        MeasureGain();
        break;
    case kCodeLoad:
        LoadIntoPlayer();
        break;
    default:
        break;
    }
    return 0;
}

// --- Marks ---------------------------------------------------------------------------------------

void CLesenDetailsDocDlg::SetAktSegment(UINT word, UINT segment)
{
    m_nAktWord = word;
    m_nAktSegment = segment;
}

void CLesenDetailsDocDlg::SetPlayerPositionToTag(const CWaveTag* tag)
{
    if (!tag || !HasRecording())
        return;
    // The mark's sample position turns into milliseconds with the recording's rate, rounded and
    // moved on by one before the player seeks there.
    const double ms = ReviewPositionToMs(tag->m_nSample, m_nSampleRate);
    m_player.SetCurPlayTime(static_cast<__int64>(std::llround(ms)) + 1);
}

void CLesenDetailsDocDlg::ShowTag(CWaveTag* tag)
{
    // Only a mark other than the current one moves the review cursor, the tab text and the
    // remembered list position; the status button follows every call, also with null.
    if (tag && tag != m_pAktTag && m_pReview) {
        if (m_hWnd)
            UpdateData(TRUE);
        m_pReview->SetWort(tag->m_nWord, tag->m_nSegment);
        SetAktSegment(tag->m_nWord, tag->m_nSegment);
        UpdateTabText();
        m_pAktTag = tag;
        // Navigate steps from this position; when FindTag gives null, stepping stays off until
        // another mark is shown.
        m_posAktTag = m_pStatistik ? m_pStatistik->GetWave().FindTag(tag) : nullptr;
    }
    ShowStatusButton(tag);
}

void CLesenDetailsDocDlg::ShowStatusButton(CWaveTag* tag)
{
    m_pStatusTag = tag;
    // Without a review the status is kSegmentNoTag, which disables the button.
    m_nStatus = m_pReview ? m_pReview->GetRichtigFalschStatus(tag) : kSegmentNoTag;
    if (!m_btnStatus.GetSafeHwnd())
        return;
    m_btnStatus.EnableWindow(m_nStatus != kSegmentNoTag);
    const CLesenDetailsStatusLook look = StatusLookFor(m_nStatus);
    m_btnStatus.SetIcon(look.icon);
    // The text 28733 is put in angle brackets; a corrected status may wrap over several lines, all
    // others stay on one.
    const CString text = look.text == 28733 ? "<" + CString(CStringEx(look.text)) + ">" : CString(CStringEx(look.text));
    m_btnStatus.SetTextStyle(m_nStatus == kSegmentCorrected ? DT_VCENTER : DT_VCENTER | DT_SINGLELINE);
    m_btnStatus.SetWindowText(text);
    m_btnStatus.Invalidate();
}

void CLesenDetailsDocDlg::OnStatus()
{
    // Cycles the judgement of the segment on the button, redraws the marks in the review and
    // refreshes the button and the tab text.
    if (!m_pStatusTag || !m_pReview || m_nStatus == kSegmentNoTag)
        return;
    CWaveTag* tag = m_pStatusTag;
    m_pReview->SetRichtigFalschStatus(tag, NextStatus(m_nStatus));
    ShowStatusButton(tag);
    m_pReview->SetPhonemDrawFlags(TRUE);
    UpdateTabText();
    ShowTag(tag);
}

void CLesenDetailsDocDlg::Navigate(ReviewStep step)
{
    if (!m_pAktTag || !m_posAktTag || !m_pStatistik || !m_pReview)
        return;
    // A copy, so the remembered position changes only through ShowTag.
    POSITION pos = m_posAktTag;
    CWaveTag* tag = FindReviewStep(m_pStatistik->GetWave(), pos, step, m_pReview->GetSentenceStarts());
    if (!tag)
        return;
    // While playing only the player moves; the play timer then shows the mark it reaches.
    if (!m_player.GetIsRunning())
        ShowTag(tag);
    SetPlayerPositionToTag(tag);
}

void CLesenDetailsDocDlg::OnNextSentence() { Navigate(ReviewStep::NextSentence); }
void CLesenDetailsDocDlg::OnPrevSentence() { Navigate(ReviewStep::PreviousSentence); }
void CLesenDetailsDocDlg::OnNextWord() { Navigate(ReviewStep::NextWord); }
void CLesenDetailsDocDlg::OnPrevWord() { Navigate(ReviewStep::PreviousWord); }

// --- Tabs and switches ---------------------------------------------------------------------------

void CLesenDetailsDocDlg::UpdateTabText()
{
    if (!m_pReview || !m_pStatistik)
        return;
    // Tab 0, or no tab yet, shows the summary and the status of the first mark at the current word
    // and segment; tab 1 lists the marks on the current segment with the word's segment texts from
    // the review.
    if (!m_ctrlTab.GetSafeHwnd() || m_ctrlTab.GetCurSel() <= 0) {
        m_strDetails = ReviewSummaryText(m_pReview->m_TextPropDetails.GetStruct(), *m_pStatistik, m_pSegmentationNames);
        const CWaveWithTags& wave = m_pStatistik->GetWave();
        if (wave.GetNumberOfTags() > 0) {
            POSITION pos = nullptr;
            ShowStatusButton(wave.GetTag(static_cast<int>(m_nAktWord), static_cast<int>(m_nAktSegment), pos));
        }
    } else {
        m_strDetails = ReviewDetailsText(m_pReview->GetWaveTagList(m_nAktWord, m_nAktSegment),
                                         [this](UINT word, std::vector<CString>& segments) {
                                             return m_pReview->GetSegments(word, segments);
                                         });
    }
    // Before the window exists only m_strDetails is set.
    if (m_hWnd)
        SetDlgItemText(kDetails, m_strDetails);
}

void CLesenDetailsDocDlg::OnTabChange(NMHDR*, LRESULT* pResult)
{
    UpdateTabText();
    if (pResult)
        *pResult = 0;
}

void CLesenDetailsDocDlg::OnSwitch()
{
    // The new switch values are read before the marks are redrawn with them.
    UpdateData(TRUE);
    if (m_pReview)
        m_pReview->SetPhonemDrawFlags(TRUE);
}

HBRUSH CLesenDetailsDocDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT)
{
    // Each switch text takes the colour of its marks; every control gets a transparent background
    // and the white brush.
    if (pWnd && pDC) {
        switch (pWnd->GetDlgCtrlID()) {
        case kShowGelesen:
            pDC->SetTextColor(RGB(0, 100, 0));
            break;
        case kShowFalsch:
            pDC->SetTextColor(RGB(255, 0, 0));
            break;
        case kShowZuFrueh:
            pDC->SetTextColor(RGB(0, 255, 0));
            break;
        default:
            break;
        }
    }
    if (pDC)
        pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(m_brushWhite.GetSafeHandle());
}

// --- Delete and export ---------------------------------------------------------------------------

void CLesenDetailsDocDlg::OnDelete()
{
    // Cancel is the default button, so a quick Enter keeps the file.
    if (MessageBox(CStringEx(28743), CStringEx(27144), MB_ICONQUESTION | MB_OKCANCEL | MB_DEFBUTTON2) != IDOK)
        return;
    // The player lets go of the file before the delete; if the delete fails the file is loaded
    // again so playback still works.
    m_player.UnLoadFile(m_fnRecording);
    if (::DeleteFile(m_fnRecording)) {
        DisableRecordingControls();
        m_fnRecording.Empty();
    } else {
        m_player.LoadFile(m_fnRecording);
    }
}

void CLesenDetailsDocDlg::OnExport()
{
    if (!HasRecording())
        return;
    CExportAudioDataDlg dialog(nullptr);
    dialog.m_strSource = m_fnRecording;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    dialog.m_strTarget = CFileName(ExportDefaultTargetName(LoadText(31117), local));
    if (m_pStatistik) {
        const double seconds = (m_pStatistik->m_ZeitStop - m_pStatistik->m_ZeitStart).GetTotalSeconds();
        // The expected duration is the reading's span in seconds, rounded, times 100; for example
        // 12.4 s gives 12 and then 1200. A span that is not finite gives 0.
        dialog.m_nExpectedDuration = std::isfinite(seconds) ? static_cast<__int64>(std::llround(seconds)) * 100 : 0;
    }
    // The player lets go of the file while the export dialog runs and takes it back afterwards.
    m_player.UnLoadFile(m_fnRecording);
    dialog.DoModal();
    m_player.LoadFile(m_fnRecording);
}

// --- Keys and closing ----------------------------------------------------------------------------

BOOL CLesenDetailsDocDlg::PreTranslateMessage(MSG* pMsg)
{
    // Every key pressed in the panel goes to the review window as WM_MYREPLAYKEY and is kept from
    // the panel's own controls.
    if (pMsg->message == WM_KEYDOWN && m_pReview && m_pReview->GetSafeHwnd()) {
        m_pReview->PostMessage(WM_MYREPLAYKEY, pMsg->wParam, 0);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CLesenDetailsDocDlg::OnKeyDown(UINT, UINT, UINT)
{
    if (m_pReview && m_pReview->GetSafeHwnd())
        m_pReview->SetFocus();
}

void CLesenDetailsDocDlg::OnCancel()
{
    // While closing is blocked the request is remembered and playback stopped; OnStop then posts
    // kCodeClose, which comes back here with closing allowed.
    if (!m_bCloseAllowed) {
        m_bCloseRequested = 1;
        OnStop();
        return;
    }
    // The review window is told to close; without one the panel destroys itself.
    if (m_pReview && m_pReview->GetSafeHwnd())
        m_pReview->PostMessage(WM_MYNOTIFY, kNotifyClose, 0);
    else
        DestroyWindow();
}
