/*
 * Declares a non-copyable owner of one mixer handle, which is opened in the constructor and closed
 * in the destructor, with the control's ID and bounds cached at construction.
 */
#pragma once
// The master volume: the volume control of the speakers line of the first mixer.
#include "platform/base/String.h"
#include "platform/media/MmSystem.h"

class CWnd;

class CVolume {
public:
    explicit CVolume(CWnd* owner = nullptr);
    virtual ~CVolume();
    // Copying is deleted because the destructor closes m_hMixer, and two copies would close the
    // same handle.
    CVolume(const CVolume&) = delete;
    CVolume& operator=(const CVolume&) = delete;

    DWORD Get() const;
    void Set(DWORD value);
    DWORD GetMinimum() const { return m_dwMinimum; }
    DWORD GetMaximum() const { return m_dwMaximum; }
    int IsMixerAvaiable() const { return m_hMixer ? 1 : 0; }

    int amdGetMasterVolumeValue(DWORD& value) const;
    int amdSetMasterVolumeValue(DWORD value) const;

protected:
    int amdInitialize();
    int amdGetMasterVolumeControl();
    int amdUninitialize();

    CWnd* m_pOwner = nullptr;
    UINT m_nNumMixers = 0;
    HMIXER m_hMixer = nullptr;
    MIXERCAPS m_mxcaps{};
    CString m_strDstLineName;
    CString m_strVolumeControlName;
    DWORD m_dwMinimum = 0;
    DWORD m_dwMaximum = 0;
    DWORD m_dwVolumeControlID = 0;
};
