/*
 * Reads and sets the volume control of the speakers destination line through the Windows mixer
 * API. The constructor opens mixer device 0 and, only if that succeeds, caches the volume
 * control's ID, name and bounds. Each read or write builds a one-value request with OneValue
 * against that cached ID, and the destructor closes the handle. With no mixer device the handle
 * stays null, so every value call returns 0.
 */
#include "talkora/Volume.h"

#include "platform/ui/Wnd.h"

namespace {

// The request for a control's single value, one channel for all.
MIXERCONTROLDETAILS OneValue(DWORD controlId, MIXERCONTROLDETAILS_UNSIGNED& detail)
{
    // paDetails points at the caller's detail, so that variable must outlive every use of the
    // returned struct; one channel applies the single value to all channels alike.
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof(details);
    details.dwControlID = controlId;
    details.cChannels = 1;
    details.cMultipleItems = 0;
    details.cbDetails = sizeof(detail);
    details.paDetails = &detail;
    return details;
}

} // namespace

CVolume::CVolume(CWnd* owner) : m_pOwner(owner)
{
    if (amdInitialize())
        amdGetMasterVolumeControl();
}

CVolume::~CVolume()
{
    amdUninitialize();
}

int CVolume::amdInitialize()
{
    m_nNumMixers = mixerGetNumDevs();
    m_hMixer = nullptr;
    m_mxcaps = MIXERCAPS{};
    m_strDstLineName.Empty();
    m_strVolumeControlName.Empty();
    m_dwMinimum = m_dwMaximum = m_dwVolumeControlID = 0;
    // Having no mixer device is not an error: the call returns 1 with a null handle.
    if (m_nNumMixers == 0)
        return 1;
    // With an owner window, mixer notices go to that window; without one no callback is requested.
    HWND window = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
    if (mixerOpen(&m_hMixer, 0, reinterpret_cast<DWORD_PTR>(window), 0,
                  window ? CALLBACK_WINDOW : 0) != MMSYSERR_NOERROR) {
        m_hMixer = nullptr;
        return 0;
    }
    UINT id = 0;
    // A failure after mixerOpen returns 0 but leaves the handle open; the destructor's
    // amdUninitialize closes it.
    if (mixerGetID(reinterpret_cast<HMIXEROBJ>(m_hMixer), &id, MIXER_OBJECTF_HMIXER) != MMSYSERR_NOERROR)
        return 0;
    return mixerGetDevCapsA(id, &m_mxcaps, sizeof(m_mxcaps)) == MMSYSERR_NOERROR ? 1 : 0;
}

int CVolume::amdUninitialize()
{
    if (!m_hMixer)
        return 1;
    const BOOL ok = mixerClose(m_hMixer) == MMSYSERR_NOERROR;
    // The handle is cleared even if mixerClose fails, so a second call returns 1.
    m_hMixer = nullptr;
    return ok ? 1 : 0;
}

int CVolume::amdGetMasterVolumeControl()
{
    if (!m_hMixer)
        return 0;
    MIXERLINE line{};
    line.cbStruct = sizeof(line);
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    if (mixerGetLineInfoA(reinterpret_cast<HMIXEROBJ>(m_hMixer), &line,
                          MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
        return 0;
    MIXERCONTROL control{};
    MIXERLINECONTROLS controls{};
    controls.cbStruct = sizeof(controls);
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof(control);
    controls.pamxctrl = &control;
    if (mixerGetLineControlsA(reinterpret_cast<HMIXEROBJ>(m_hMixer), &controls,
                              MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) != MMSYSERR_NOERROR)
        return 0;
    m_strDstLineName = CString(line.szName);
    m_strVolumeControlName = CString(control.szName);
    m_dwMinimum = control.Bounds.dwMinimum;
    m_dwMaximum = control.Bounds.dwMaximum;
    m_dwVolumeControlID = control.dwControlID;
    return 1;
}

int CVolume::amdGetMasterVolumeValue(DWORD& value) const
{
    if (!m_hMixer)
        return 0;
    MIXERCONTROLDETAILS_UNSIGNED detail{};
    MIXERCONTROLDETAILS details = OneValue(m_dwVolumeControlID, detail);
    if (mixerGetControlDetailsA(reinterpret_cast<HMIXEROBJ>(m_hMixer), &details,
                                MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
        return 0;
    value = detail.dwValue;
    return 1;
}

int CVolume::amdSetMasterVolumeValue(DWORD value) const
{
    if (!m_hMixer)
        return 0;
    // The value is sent unclamped; the control's range is what GetMinimum and GetMaximum report.
    MIXERCONTROLDETAILS_UNSIGNED detail{value};
    MIXERCONTROLDETAILS details = OneValue(m_dwVolumeControlID, detail);
    return mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(m_hMixer), &details,
                                  MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR
               ? 1
               : 0;
}

DWORD CVolume::Get() const
{
    DWORD value = 0;
    // A failed read returns 0, which cannot be told apart from a real zero volume.
    return amdGetMasterVolumeValue(value) ? value : 0;
}

void CVolume::Set(DWORD value)
{
    amdSetMasterVolumeValue(value);
}
