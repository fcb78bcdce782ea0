/*
 * Exports a recording in one of two ways. The plain way copies or re-saves the file at once. The
 * optimised way runs the recording graph twice: a Measuring pass with no gain, then a Writing pass
 * with the gain that the measurement left in m_dGain. Graph events move the work from one pass to
 * the next, and a timer moves the progress bar. m_pOutput holds the temporary output across both
 * passes; it is committed only when the Writing pass completes, and every failure, stop or cancel
 * resets it. m_bWaiting pairs the wait cursor begun in OnOK with EndWait, which every exit path
 * calls.
 */
#include "pagewell/ExportAudioDataDlg.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/recording/Wave.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/FileSystem.h"

namespace {
constexpr UINT_PTR kProgressTimer = 1;


} // namespace

IMPLEMENT_DYNAMIC(CExportAudioDataDlg, CDialog)

BEGIN_MESSAGE_MAP(CExportAudioDataDlg, CDialog)
    ON_BN_CLICKED(CExportAudioDataDlg::kBrowse, OnBrowse)
    ON_WM_TIMER()
    ON_MESSAGE(CAbstractAudioinClass2::kGraphEventMessage, OnGraphEvent)
END_MESSAGE_MAP()

CExportAudioDataDlg::CExportAudioDataDlg(CWnd* pParent)
    : CDialog(IDD, pParent), CAbstractAudioinClass2(1)
{
}

CExportAudioDataDlg::~CExportAudioDataDlg()
{
    // The dialog can be destroyed while an export is running, so capture is released and the wait
    // cursor ended here too; EndWait does nothing when no wait cursor is up.
    ReleaseCapture();
    EndWait();
}

int CExportAudioDataDlg::ProgressFor(__int64 positionMs, __int64 expected)
{
    // A duration of 0 or less would make the modulo divide by zero. For example, position 2500
    // with expected 2000 gives 500.
    if (expected <= 0 || positionMs < 0)
        return 0;
    return static_cast<int>(positionMs % expected);
}

void CExportAudioDataDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kProgress, m_ctrlProgress);
    DDX_Text(pDX, kTarget, m_strTarget);
    DDX_Text(pDX, kStatus, m_strStatus);
    DDX_Check(pDX, kOptimize, m_bOptimize);
}

BOOL CExportAudioDataDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWinAppEx* app = AfxGetAppEx()) {
        // A bare name would land in the process's current folder.
        m_strTarget = CFileName(ExportResolveTarget(m_strTarget, app->GetPathDocuments()));
        UpdateData(FALSE);
        app->SetWndNoTranslation(GetDlgItem(kTarget));
        app->Translate(this);
    }
    return TRUE;
}

void CExportAudioDataDlg::OnBrowse()
{
    UpdateData(TRUE);
    const CString filter = CStringEx(28740) + "|";
    CFileDialog dialog(FALSE, "*.mp3", m_strTarget, OFN_HIDEREADONLY, filter, this);
    if (dialog.DoModal() == IDOK) {
        m_strTarget = CFileName(dialog.GetPathName());
        UpdateData(FALSE);
    }
}

void CExportAudioDataDlg::EnableInputs(BOOL enable)
{
    for (UINT id : {static_cast<UINT>(IDOK), kTarget, kOptimize, kBrowse})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
}

void CExportAudioDataDlg::EndWait()
{
    if (!m_bWaiting)
        return;
    m_bWaiting = false;
    if (CWinApp* app = AfxGetApp())
        app->EndWaitCursor();
}

void CExportAudioDataDlg::OnOK()
{
    UpdateData(TRUE);
    // The name is trimmed and resolved again because the user may have typed a bare name;
    // UpdateData(FALSE) then shows the resolved name.
    m_strTarget.Trim();
    if (CWinAppEx* app = AfxGetAppEx())
        m_strTarget = CFileName(ExportResolveTarget(m_strTarget, app->GetPathDocuments()));
    UpdateData(FALSE);
    if (m_strTarget.IsEmpty() || !m_strTarget.IsValidFileName()) {
        AfxMessageBox(CStringEx(31118));
        return;
    }
    // An existing target needs a Yes; MB_DEFBUTTON2 makes No the default, so Enter keeps the old
    // file.
    if (::GetFileAttributes(m_strTarget) != INVALID_FILE_ATTRIBUTES) {
        CString question;
        question.Format(CStringEx(31119), static_cast<LPCSTR>(m_strTarget));
        if (MessageBox(question, CStringEx(27038), MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
            return;
    }
    // From here on only cancelling is left to the user.
    EnableInputs(FALSE);
    // The plain way runs synchronously and ends the dialog with IDOK even after its failure
    // message.
    if (!m_bOptimize) {
        if (!SavePlain())
            MessageBox(CStringEx(28741), CStringEx(27020), MB_ICONINFORMATION);
        EndDialog(IDOK);
        return;
    }
    if (CWinApp* app = AfxGetApp()) {
        app->BeginWaitCursor();
        m_bWaiting = true;
    }
    UpdateData(TRUE);
    m_ctrlProgress.SetRange32(0, static_cast<int>(m_nExpectedDuration / 2));
    // The output object must exist before the Measuring pass, because both passes build their
    // graph into its temporary file.
    m_pOutput = std::make_unique<CExportTargetFile>(m_strTarget);
    // The Measuring pass updates progress every 500 ms; the Writing pass, started from
    // OnGraphEvent, every 300 ms.
    RunPass(Pass::Measuring, 500);
}

BOOL CExportAudioDataDlg::RunPass(Pass pass, UINT timerMs)
{
    // While the graph is being built, m_pass stays None, so OnGraphEvent's loop handles no events
    // from a half-built graph.
    m_pass = Pass::None;
    // Each pass starts from a fresh graph.
    if (GetInterfaces() < 0 || BuildGraph(1, 0, m_pOutput->GetTemporary(), m_strSource) < 0) {
        // The error text is taken before the cleanup and shown after it.
        const CString error = GetLastError();
        ReleaseCapture();
        m_pOutput.reset();
        EndWait();
        MessageBox(error, CStringEx(27020), MB_ICONERROR);
        return FALSE;
    }
    SetEventHandler(this);
    if (pass == Pass::Measuring) {
        m_strStatus = CStringEx(27208) + "...";
        // Measuring runs without a gain; Writing passes the m_dGain that the Measuring pass
        // produced.
        SetGain(nullptr);
    } else {
        m_strStatus.Format(CStringEx(28742), static_cast<LPCSTR>(CStringEx::dtoa(m_dGain, 2)));
        m_ctrlProgress.SetPos(0);
        SetGain(&m_dGain);
    }
    SetDlgItemText(kStatus, m_strStatus);
    // The pass is set before Run, so events from this run are handled.
    m_pass = pass;
    SetTimer(kProgressTimer, timerMs, nullptr);
    // A failed run cleans up like a failed build, but shows no message.
    if (!m_pMC || FAILED(m_pMC->Run())) {
        StopGraph();
        m_pOutput.reset();
        EndWait();
        return FALSE;
    }
    return TRUE;
}

void CExportAudioDataDlg::StopGraph()
{
    // The timer is killed first, so no progress update reads a stopped graph.
    KillTimer(kProgressTimer);
    if (m_pMC)
        m_pMC->Stop();
    ReleaseCapture();
    // With the pass None, OnGraphEvent's loop stops draining events.
    m_pass = Pass::None;
}

LRESULT CExportAudioDataDlg::OnGraphEvent(WPARAM, LPARAM)
{
    long code = 0;
    // Drains queued events while a pass runs; StopGraph inside the loop sets m_pass to None and
    // ends it.
    while (m_pass != Pass::None && GetEvent(code, nullptr, nullptr)) {
        if (code == EC_COMPLETE) {
            // The pass is saved because StopGraph clears m_pass.
            const Pass finished = m_pass;
            if (m_pMC)
                m_pMC->Stop();
            // The gain factor is read after each pass; only the value left by the Measuring pass
            // is used, by the next RunPass.
            GetNormalizeGainFactor(&m_dGain);
            StopGraph();
            if (finished == Pass::Measuring) {
                RunPass(Pass::Writing, 300);
            } else {
                // Only here is the target replaced; a missing output counts as failure.
                const BOOL written = m_pOutput && m_pOutput->Commit();
                m_pOutput.reset();
                EndWait();
                if (!written) {
                    MessageBox(CStringEx(28741), CStringEx(27020), MB_ICONINFORMATION);
                    return 0;
                }
                m_strStatus = CStringEx(31120);
                SetDlgItemText(kStatus, m_strStatus);
                // Success closes through OnCancel, so the dialog ends with IDCANCEL; the output
                // has already been reset, so nothing more is dropped.
                OnCancel();
            }
            return 0;
        }
        if (code == EC_STREAM_ERROR_STOPPED || code == EC_STREAM_CONTROL_STOPPED) {
            // The stream stopped: nothing is kept, the dialog stays with only "Abbrechen".
            StopGraph();
            m_pOutput.reset();
            EndWait();
            return 0;
        }
    }
    return 0;
}

void CExportAudioDataDlg::OnTimer(UINT_PTR nIDEvent)
{
    // Each tick places the bar at ProgressFor(position, expected duration).
    if (nIDEvent == kProgressTimer)
        m_ctrlProgress.SetPos(ProgressFor(GetCurrentPosition(), m_nExpectedDuration));
    else
        CDialog::OnTimer(nIDEvent);
}

void CExportAudioDataDlg::OnCancel()
{
    if (m_pGB)
        StopGraph();
    // An unfinished export leaves an old target as it was.
    m_pOutput.reset();
    EndWait();
    CDialog::OnCancel();
}

BOOL CExportAudioDataDlg::SavePlain()
{
    // A source other than .wav is copied byte for byte; FALSE lets CopyFile overwrite an existing
    // target.
    if (m_strSource.GetExtension().CompareNoCase(".wav") != 0)
        return ::CopyFile(m_strSource, m_strTarget, FALSE);
    CWave wave;
    if (!wave.OnOpenDocument(m_strSource, TRUE))
        return FALSE;
    // Compression is turned off before the wave is saved.
    wave.EnableCompression(0);
    // The save itself writes beside the target and replaces it only when complete.
    return wave.OnSaveDocument(m_strTarget, TRUE);
}
