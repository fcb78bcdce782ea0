/*
 * Runs the onset sensitivity dialog on the capture graph of CAbstractAudioinClass2. Picking a
 * microphone refills its pins; picking a pin stores the names with the slider value, activates the
 * pin and rebuilds the graph. The detector reports through WM_USER + 22: code 4 lights the field
 * green, code 5 turns it red and code 7 moves the level bar. Each successful rebuild calls
 * LockODS(1), and timer 1 undoes this a second later. The slider sets the input volume inverted
 * (65535 - position), and OK saves the use-last check box.
 */
#include "hearlo/SetOnSetMicLevel.h"

#include "core/CoreFunctions.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/app/CompanyKey.h"
#include "platform/base/Clock.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/WinApp.h"

#include <cmath>

namespace {
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kDarkGreen = 0x006400;
} // namespace

BEGIN_MESSAGE_MAP(CSetOnSetMicLevel, CDialog)
    ON_WM_TIMER()
    ON_NOTIFY(NM_RELEASEDCAPTURE, 8018, OnReleasedCaptureSlider)
    ON_BN_CLICKED(8022, OnWeiter)
    ON_CBN_SELCHANGE(8038, OnSelchangeMicUsedCombo)
    ON_CBN_SELCHANGE(8039, OnSelchangeMicPinUsedCombo)
    ON_BN_CLICKED(8042, OnExtraSettings)
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_USER + 22, OnMyOnsetDetectMessage)
END_MESSAGE_MAP()

CSetOnSetMicLevel::CSetOnSetMicLevel(CWnd* pParent) : CDialog(IDD, pParent), CAbstractAudioinClass2(1) {}

CSetOnSetMicLevel::~CSetOnSetMicLevel() = default;

// Treats 100 as 0 dB and truncates toward zero, so 10 gives -20 and 5 gives -26. Zero gives the
// floor of -50 instead of taking the logarithm of zero.
int CSetOnSetMicLevel::ConvertToDB(float level)
{
    if (level == 0)
        return -50;
    return static_cast<int>(20.0 * std::log10(level / 100.0));
}

// The bar is dB + 50 on the range 0 to 50. Below 10 it is red, from 10 to 24 it blends red into
// green by (bar - 10)/15, from 25 to 40 it is green, and above 40 it blends green into dark green.
// For example, level 5 gives -26 dB and bar 24, which is 14/15 of the way to green.
void CSetOnSetMicLevel::LevelBar(LPARAM value, int& bar, COLORREF& colour)
{
    const float level = static_cast<float>(value);
    if (level == 0) {
        bar = 0;
        colour = kRed;
        return;
    }
    bar = ConvertToDB(level) + 50;
    if (bar < 10)
        colour = kRed;
    else if (bar < 25)
        colour = GetZwischenFarbe(kRed, kGreen, (bar - 10) / 15.0);
    else if (bar > 40)
        colour = GetZwischenFarbe(kGreen, kDarkGreen, (bar - 40) / 10.0);
    else
        colour = kGreen;
}

void CSetOnSetMicLevel::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 8042, m_ctrlExtended);
    DDX_Control(pDX, 8039, m_ctrlPins);
    DDX_Control(pDX, 8038, m_ctrlMic);
    DDX_Control(pDX, 8033, m_ctrlUseLast);
    DDX_Control(pDX, IDOK, m_ctrlOK);
    DDX_Control(pDX, 8022, m_ctrlNext);
    DDX_Control(pDX, 8018, m_ctrlSlider);
    DDX_Control(pDX, 8017, m_ctrlIndicator);
    DDX_Control(pDX, 8013, m_ctrlLevel);
    DDX_Slider(pDX, 8018, m_nSliderPos);
    DDX_Check(pDX, 8033, m_nUseLast);
}

void CSetOnSetMicLevel::FillPins()
{
    // The selected microphone is bound here; its pins through the pin filter when any passes it.
    FillComboBoxWithInputPins(m_ctrlMic, m_ctrlPins, m_strPin, 2);
}

void CSetOnSetMicLevel::StoreNames()
{
    SetUsedMicoName(m_strMicrophone, m_strPin, static_cast<DWORD>(m_nSliderPos));
}

void CSetOnSetMicLevel::UpdateSliderFromLevel()
{
    DWORD level = 0;
    if (audioinGetVolume(level)) {
        m_ctrlSlider.EnableWindow(TRUE);
        m_nSliderPos = 65535 - static_cast<int>(level);
        m_ctrlSlider.SetPos(m_nSliderPos);
    } else {
        m_ctrlSlider.EnableWindow(FALSE);
    }
}

BOOL CSetOnSetMicLevel::OnInitDialog()
{
    CWaitCursor wait;
    CDialog::OnInitDialog();
    if (!m_pExtraDlg)
        m_ctrlExtended.EnableWindow(FALSE);
    m_crSaved = m_ctrlIndicator.GetBackGroundColour();
    m_pNotifyWnd = this;
    DWORD sensitivity = 0;
    GetUsedMicoName(m_strMicrophone, m_strPin, sensitivity);
    // Only the low 16 bits hold the slider position, which matches the slider's range of 0 to
    // 65535.
    m_nSliderPos = static_cast<int>(sensitivity & 0xFFFF);
    const int found = FillComboBoxWithMic(m_ctrlMic, m_strMicrophone);
    // On -2 the dialog stays open without building a graph, with the slider, pins, indicator,
    // Weiter, check box and OK disabled.
    if (found == -2) {
        for (CWnd* w : std::initializer_list<CWnd*>{&m_ctrlSlider, &m_ctrlPins, &m_ctrlIndicator, &m_ctrlNext,
                                                   &m_ctrlUseLast, &m_ctrlOK})
            w->EnableWindow(FALSE);
        return TRUE;
    }
    // The stored microphone is not in the list: the first entry, with no pin chosen yet.
    const bool storedMissing = found == -1;
    if (storedMissing) {
        m_ctrlMic.SetCurSel(0);
        m_strPin.Empty();
    }
    ResetCapture();
    FillPins();
    if (storedMissing)
        OnSelchangeMicUsedCombo();
    m_ctrlSlider.SetRange(0, 65535, FALSE);
    m_ctrlSlider.SetPageSize(6553);
    m_ctrlSlider.ShowPlus(TRUE, kRed, 0x000000);
    m_ctrlLevel.SetRange32(0, 50);
    m_ctrlIndicator.SetBackGroundColour(kRed);
    ReloadGraph();
    UpdateSliderFromLevel();
    // The two device combos are excluded so that translating the dialog leaves the device names
    // unchanged.
    if (auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp())) {
        app->SetWndNoTranslation(nullptr);
        app->SetWndNoTranslation(&m_ctrlMic);
        app->SetWndNoTranslation(&m_ctrlPins);
        app->Translate(this);
    }
    UpdateData(FALSE);
    return TRUE;
}

// Tears down the old graph in this order: stop, destroy the stream, free the interfaces; then it
// rebuilds, each step running only if the previous one succeeded. On success the indicator gets
// back its saved colour. On failure the last error text is shown with caption 27020 and the method
// returns FALSE.
BOOL CSetOnSetMicLevel::ReloadGraph()
{
    StopRecording();
    DestroyCaptureStream();
    FreeInterfaces();
    HRESULT hr = GetInterfaces();
    if (SUCCEEDED(hr))
        hr = InitInputDevice();
    if (SUCCEEDED(hr))
        hr = BuildGraph(0, 3, CString(), CString());
    if (SUCCEEDED(hr) && StartRecording(CString())) {
        m_ctrlIndicator.SetBackGroundColour(m_crSaved);
        LockODS(1);
        SetTimer(1, 1000, nullptr);
        double a = 0.6, b = 0.5, c = 0.2, d = 0.0001, f = 0.8;
        int e = 180;
        SetODS(&a, &b, &c, &d, &e, &f);
        return TRUE;
    }
    StopRecording();
    DestroyCaptureStream();
    CString caption;
    caption.LoadString(27020);
    ::MessageBox(GetSafeHwnd(), m_strLastError, caption, MB_OK | MB_ICONERROR);
    return FALSE;
}

// Runs once: it ends the period started by ReloadGraph by restoring the indicator and calling
// LockODS(0).
void CSetOnSetMicLevel::OnTimer(UINT_PTR id)
{
    if (id != 1)
        return;
    KillTimer(1);
    m_ctrlIndicator.SetBackGroundColour(m_crSaved);
    LockODS(0);
}

LRESULT CSetOnSetMicLevel::OnMyOnsetDetectMessage(WPARAM code, LPARAM value)
{
    if (code == 4) {
        m_ctrlIndicator.SetBackGroundColour(kGreen);
    } else if (code == 5) {
        m_ctrlIndicator.SetBackGroundColour(kRed);
    } else if (code == 7) {
        int bar = 0;
        COLORREF colour = kRed;
        LevelBar(value, bar, colour);
        m_ctrlLevel.SetBarColor(colour);
        m_ctrlLevel.SetPos(bar);
    }
    return 0;
}

// Changing the microphone empties the pin so that FillPins chooses one. It then runs the pin
// handler, which stores the names and rebuilds the graph.
void CSetOnSetMicLevel::OnSelchangeMicUsedCombo()
{
    StopRecording();
    const int sel = m_ctrlMic.GetCurSel();
    if (sel >= 0)
        m_ctrlMic.GetLBText(sel, m_strMicrophone);
    m_bMicChanged = 1;
    m_strPin.Empty();
    FillPins();
    StoreNames();
    OnSelchangeMicPinUsedCombo();
}

void CSetOnSetMicLevel::OnSelchangeMicPinUsedCombo()
{
    CWaitCursor wait;
    StopRecording();
    const int sel = m_ctrlPins.GetCurSel();
    if (sel >= 0)
        m_ctrlPins.GetLBText(sel, m_strPin);
    StoreNames();
    ActivateSelectedInputPin(m_ctrlPins);
    UpdateSliderFromLevel();
    ReloadGraph();
    m_ctrlSlider.RedrawWindow();
}

void CSetOnSetMicLevel::OnReleasedCaptureSlider(NMHDR*, LRESULT* pResult)
{
    UpdateData(TRUE);
    audioinSetVolume(static_cast<DWORD>(65535 - m_nSliderPos));
    // The last stored settings no longer apply.
    m_ctrlOK.EnableWindow(FALSE);
    *pResult = 0;
}

void CSetOnSetMicLevel::OnExtraSettings()
{
    if (m_pExtraDlg) {
        m_pExtraDlg->DoModal();
        ReloadGraph();
    }
}

void CSetOnSetMicLevel::OnWeiter()
{
    m_ctrlMic.EnableWindow(FALSE);
    OnOK();
}

// The check box value is written even when Weiter closes the dialog. If the key cannot be opened,
// the dialog still closes.
void CSetOnSetMicLevel::OnOK()
{
    UpdateData(TRUE);
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, pellix::core::CompanyAppKeyPath(), KEY_ALL_ACCESS) == ERROR_SUCCESS)
        key.SetDWORDValue("OnsetDetectUseLast", static_cast<DWORD>(m_nUseLast));
    CDialog::OnOK();
}

void CSetOnSetMicLevel::OnCancel() { CDialog::OnCancel(); }

void CSetOnSetMicLevel::OnClose()
{
    if (m_pMC)
        m_pMC->Stop();
    CAbstractAudioinClass2::ReleaseCapture();
    CDialog::OnClose();
}

void CSetOnSetMicLevel::OnDestroy()
{
    // Each pause runs other messages: a destroy from inside one does the whole teardown itself
    // (and may end this object), and a handler run meanwhile (a pin change still queued) may
    // build the graph again, which then goes here with the window.
    const HWND self = m_hWnd;
    auto pause = [&] {
        pellix::WaitFor(200);
        // Gives false once the handle no longer maps to this object, and the caller must then
        // return without touching any member.
        return CWnd::FromHandlePermanent(self) == this;
    };
    // Entry 0 holds a reference of its own as well.
    ClearFilterListWithMoniker(m_ctrlMic, 0);
    if (!pause())
        return;
    StopRecording();
    if (!pause())
        return;
    CAbstractAudioinClass2::ReleaseCapture();
    if (!pause())
        return;
    // Timer 1 may still be pending from the last ReloadGraph.
    KillTimer(1);
    if (m_pGB) {
        StopRecording();
        CAbstractAudioinClass2::ReleaseCapture();
    }
    CDialog::OnDestroy();
}
