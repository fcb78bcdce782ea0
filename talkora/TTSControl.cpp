// The speech object's settings, speaking control, messages and engine binding.
#include "talkora/TTS.h"

#include "talkora/MCIHelperDlg.h"
#include "talkora/Volume.h"
#include "platform/base/Archive.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/Controls.h"

// --- Player window ----------------------------------------------------------------------------

void CTTS::CreatePlayer()
{
    // Keeps an existing player, so repeated SetVoice calls never make a second one.
    if (m_pPlayer)
        return;
    auto* player = new CMCIHelperDlg;
    player->m_pOwner = this;
    player->CreateHidden();
    m_pPlayer = player;
}

void CTTS::DeletePlayer()
{
    if (!m_pPlayer)
        return;
    // The back-pointer is cleared before deleting, so the player no longer refers to this object
    // while it is destroyed.
    m_pPlayer->m_pOwner = nullptr;
    delete m_pPlayer;
    m_pPlayer = nullptr;
}

void CTTS::Close()
{
    // In wave mode the player is only detached and stopped, not freed; DeletePlayer is what frees
    // it.
    if (m_bUseWave) {
        if (m_pPlayer)
            m_pPlayer->m_pOwner = nullptr;
        Stop(0);
        return;
    }
    if (m_hTts) {
        Stop(0);
        m_hTts = nullptr;
    }
}

int CTTS::SetVoice(const CString& voice)
{
    m_strVoice = voice;
    // Any voice name switches to wave playback, and the call always reports success.
    m_bUseWave = 1;
    CreatePlayer();
    return 1;
}

int CTTS::InitializeVoicesCombo(CComboBox& combo, const CString&)
{
    combo.ResetContent();
    // Fails only when setup is missing and Initialize fails; an empty list still returns 1 but
    // leaves the combo disabled.
    if (!IsInitalised() && !Initialize())
        return 0;
    if (IsInstalled(VOICE_WAVE)) {
        combo.AddString("Halvard");
        combo.SetCurSel(0);
    }
    combo.EnableWindow(combo.GetCount() > 0);
    return 1;
}

// --- Settings ---------------------------------------------------------------------------------

void CTTS::SetWaveModes(int mode0, int mode1)
{
    m_nWaveMode[0] = mode0;
    m_nWaveMode[1] = mode1;
}

void CTTS::GetWaveModes(int& mode0, int& mode1) const
{
    mode0 = m_nWaveMode[0];
    mode1 = m_nWaveMode[1];
}

void CTTS::SetEinzelBuchstabenMode(int mode)
{
    // The mode is not stored here, so it reaches only a player that already exists.
    if (m_pPlayer)
        m_pPlayer->SetEinzelBuchstabenMode(mode);
}

int CTTS::SetReadMode(TTS_READMODE mode)
{
    // The mode is stored before any check, so it is kept even on failure. In wave mode, modes 2
    // and 4 fail with error 2 and the others succeed; without wave mode every mode returns 0
    // through EngineMissing.
    m_nReadMode = mode;
    if (m_bUseWave) {
        if (mode == TTS_READMODE_2 || mode == TTS_READMODE_4)
            return Failed(2, "SetReadMode");
        return 1;
    }
    return EngineMissing("SetReadMode");
}

int CTTS::SetSpeed(int speed)
{
    // Speeds 1 to 9 run in read mode 1 with no inter-word delay. Any other value becomes a delay
    // of -100 per step, kept as a WORD: speed -3 gives 300 and speed 0 gives 0.
    if (speed >= 1 && speed <= 9) {
        m_wInterWordDelay = 0;
        const int ok = SetReadMode(TTS_READMODE_1);
        m_nSpeed = speed;
        return ok;
    }
    const WORD delay = speed == 0 ? 0 : WORD(-100 * speed);
    // Silbenweise mode keeps read mode 1 here instead of mode 3.
    const int ok = SetReadMode(m_bSilbenweise ? TTS_READMODE_1 : TTS_READMODE_3);
    m_wInterWordDelay = delay;
    m_nSpeed = speed;
    return ok;
}

void CTTS::SetInterwordDelay(WORD delay)
{
    // A nonzero delay always ends in read mode 3, and m_nSpeed becomes 1 only when the first
    // switch to mode 1 succeeds. A zero delay leaves both the read mode and the speed unchanged.
    if (delay != 0) {
        if (SetReadMode(TTS_READMODE_1))
            m_nSpeed = 1;
        SetReadMode(TTS_READMODE_3);
    }
    m_wInterWordDelay = delay;
}

int CTTS::SetSilbenweise()
{
    // The flag is never cleared here; it makes SetSpeed pick read mode 1 and makes SetText
    // transcribe tilde-marked parts.
    m_bSilbenweise = 1;
    return m_bUseWave ? 1 : SetEscapeSequence('~');
}

int CTTS::SetEscapeSequence(char)
{
    return EngineMissing("SetEscapeSequence");
}

int CTTS::SetVolume(long value, int bVoice)
{
    // bVoice 0 sets the system master volume through CVolume and passes the value unchanged; the
    // voice volume fails with error 2 in wave mode.
    if (bVoice == 0) {
        CVolume volume;
        if (!volume.amdSetMasterVolumeValue(DWORD(value)))
            return Failed(10, "SetVolume");
        return 1;
    }
    if (m_bUseWave)
        return Failed(2, "SetVolume");
    return EngineMissing("SetVolume");
}

long CTTS::GetVolume(int bVoice)
{
    if (bVoice == 0) {
        CVolume volume;
        DWORD value = 0;
        if (!volume.amdGetMasterVolumeValue(value))
            return Failed(10, "GetVolume");
        return long(value);
    }
    if (m_bUseWave)
        return Failed(2, "GetVolume");
    return EngineMissing("GetVolume");
}

// --- Text -------------------------------------------------------------------------------------

int CTTS::SetText(const CString& text, int bPrepare, const char* data, int nModeSelect, int nArg)
{
    m_strText = text;
    // The stored text is trimmed; for the engine path, each byte 0xD6 is also replaced with 0xF6.
    m_strText.Trim();
    if (!m_bUseWave)
        m_strText.Replace('\xD6', '\xF6');
    m_strTextData = data ? data : "";
    // nModeSelect 0 or 1 picks that slot of m_nWaveMode (1 gives m_nWaveMode[1]), and any other
    // value uses mode 0. A null data pointer is stored as an empty string.
    const int mode = nModeSelect == 0 ? m_nWaveMode[0] : nModeSelect == 1 ? m_nWaveMode[1] : 0;
    return SetText(bPrepare, mode, nArg);
}

int CTTS::SetText(int bPrepare, int mode, int nArg)
{
    if (!m_bUseWave)
        return EngineMissing("SetText");
    // m_bStarted is forced to 1 during preparation and gets its earlier value back only on
    // success; after an error it stays 1.
    const int keptStarted = m_bStarted;
    m_bStarted = 1;
    CString text = m_strText;
    if (!bPrepare) {
        m_nPhonemeErwartet = 0;
    } else if (m_bSilbenweise && mode <= 1) {
        CString result;
        CStringEx rest(text);
        bool inside = false;
        while (!rest.IsEmpty() || inside) {
            if (rest.IsEmpty())
                break;
            CString part = rest.GetSingleToken('~');
            if (!part.IsEmpty()) {
                if (inside) {
                    // Punctuation inside a tilde part becomes spaces before transcription.
                    for (char c : {'.', ',', ';', '!', ':', '"'})
                        part.Replace(c, ' ');
                    result += "~" + GetTrasscription(part) + "~";
                } else {
                    result += GetTrasscription(part);
                }
            }
            // inside flips even for an empty part, so two adjacent tildes keep the alternation in
            // step.
            inside = !inside;
        }
        // The expected count is the prepared text's length, including the added tildes. Unprepared
        // text counts 0, and the other modes count the raw text.
        m_nPhonemeErwartet = result.GetLength();
        // Exactly "Weg" keeps its capital when the transcription returns "weg".
        if (text == "Weg" && result == "weg")
            result = "Weg";
        text = result;
    } else {
        m_nPhonemeErwartet = text.GetLength();
    }
    SetWaveText(text, mode, nArg);
    // Success is read from m_nLastError, which SetWaveText resets before it hands the text to the
    // player.
    if (m_nLastError == 0) {
        m_bStarted = keptStarted;
        return 1;
    }
    CreateErrorMessage("SetText");
    return 0;
}

int CTTS::SetWaveText(const CString& text, int mode, int nArg)
{
    // New text drops any saved play position, so RestoreAktPlayPos fails with error 11 until the
    // position is saved again. This always returns 0; callers read m_nLastError instead.
    m_posSaved = nullptr;
    m_nLastError = 0;
    if (m_pPlayer)
        m_pPlayer->SetWaveText(text, mode, nArg);
    m_strWaveText = text;
    return 0;
}

// --- Speaking ---------------------------------------------------------------------------------

int CTTS::Speek(int bWait)
{
    // Clears a silent Stop so callbacks flow again; a paused object is resumed through Pause(0)
    // rather than restarted.
    m_bStopped = 0;
    if (m_bPaused)
        return Pause(0);
    if (!m_bUseWave) {
        (void)bWait;
        return EngineMissing("Speek");
    }
    if (m_pPlayer)
        m_pPlayer->StartPlay();
    return 1;
}

int CTTS::Stop(int bSilent)
{
    // bSilent is kept in m_bStopped, and CallCallback forwards nothing while it is nonzero. So
    // Stop(1) mutes messages until Speek, Pause(0) or SpeekAktWaveSegmentAgain clears the flag.
    m_bStopped = bSilent;
    if (m_pPlayer)
        m_pPlayer->StopPlay();
    m_bDone = 1;
    return 1;
}

int CTTS::Pause(int bPause)
{
    // Pausing changes no state: with a player it returns 0, and without one it returns 1 in wave
    // mode or records EngineMissing.
    if (bPause)
        return m_pPlayer ? 0 : (m_bUseWave ? 1 : EngineMissing("Pause:Pause"));
    m_bStopped = 0;
    if (!m_pPlayer)
        return m_bUseWave ? 1 : EngineMissing("Pause:Resume");
    // Playback restarts only when the player's auto-step is off and no word is in process; a word
    // still in process returns 0.
    if (m_pPlayer->GetAutoStepOff()) {
        if (m_pPlayer->GetIsAktWordInProcess())
            return 0;
        m_pPlayer->StartPlay();
    }
    return 1;
}

int CTTS::Rewind()
{
    if (!m_pPlayer)
        return Failed(2, "Rewind");
    return m_pPlayer->Rewind();
}

void CTTS::HandleTextunit()
{
    if (m_pPlayer)
        m_pPlayer->StartPlay();
}

void CTTS::DisableWaveAutoStep()
{
    if (m_pPlayer)
        m_pPlayer->DisableWaveAutoStep();
}

void CTTS::SetWavePlayAgain()
{
    if (m_pPlayer)
        m_pPlayer->SetWavePlayAgain();
}

int CTTS::SpeekAktWaveSegmentAgain()
{
    m_bStopped = 0;
    return m_pPlayer ? m_pPlayer->PlayCurrentAgain() : 0;
}

int CTTS::PayFileDirect(CString file)
{
    return m_pPlayer ? m_pPlayer->PlayFileNow(file) : 0;
}

int CTTS::SaveAktMICPos()
{
    if (!m_pPlayer)
        return Failed(2, "SaveAktMICPos");
    m_hSavedItem = m_pPlayer->GetCurrentHandle();
    return 1;
}

int CTTS::PlaySavedMCI()
{
    if (!m_pPlayer)
        return Failed(2, "PlaySavedMCI");
    // A handle that SaveAktMICPos never stored fails here with error 11.
    if (!m_hSavedItem)
        return Failed(11, "PlaySavedMCI");
    return m_pPlayer->Player().Play(ULONG_PTR(m_hSavedItem));
}

int CTTS::SaveAktPlayPos()
{
    if (!m_pPlayer)
        return Failed(2, "SaveAktPlayPos");
    // The cursor is kept as its item number + 1 (0: nothing saved).
    m_posSaved = reinterpret_cast<POSITION>(static_cast<intptr_t>(m_pPlayer->GetPlayCursor() + 2));
    return 1;
}

int CTTS::RestoreAktPlayPos()
{
    if (!m_pPlayer)
        return Failed(2, "RestoreAktPlayPos");
    if (!m_posSaved)
        return Failed(11, "RestoreAktPlayPos");
    // Reverses the offset of 2 added on save, so a stored 7 restores cursor 5. An index at or past
    // the item count returns 0 without recording an error.
    const int saved = int(reinterpret_cast<intptr_t>(m_posSaved)) - 2;
    if (saved >= m_pPlayer->GetNItems())
        return 0;
    m_pPlayer->SetPlayCursor(saved);
    return 1;
}

int CTTS::CacheCleanup(int unused, int bNoWaitCursor)
{
    if (!m_pPlayer)
        return Failed(2, "CacheCleanup");
    return m_pPlayer->CacheCleanup(unused, bNoWaitCursor);
}

int CTTS::SetNActiveSegment(int n)
{
    if (!m_pPlayer)
        return Failed(2, "SetNActiveSegment");
    return m_pPlayer->SetNActiveSegment(n);
}

int CTTS::GetNActiveSegment()
{
    if (!m_pPlayer) {
        // Returns -1 instead of Failed's result, after Failed has recorded the error.
        Failed(2, "GetNActiveSegment");
        return -1;
    }
    return m_pPlayer->GetNActiveSegment();
}

int CTTS::GetAktWord()
{
    if (!m_pPlayer)
        return Failed(2, "GetAktWord");
    return m_pPlayer->GetAktWord();
}

int CTTS::GetNTokenToSpeek() const
{
    return m_pPlayer ? m_pPlayer->GetNItems() : 0;
}

int CTTS::GetIsLoading()
{
    if (!m_pPlayer)
        return Failed(2, "GetIsLoading");
    return m_pPlayer->GetIsLoading();
}

int CTTS::GetIsAktWordInProcess() const
{
    return m_pPlayer ? m_pPlayer->GetIsAktWordInProcess() : 0;
}

int CTTS::GetStatus()
{
    // EngineMissing always returns 0, so with neither wave mode nor a player this returns -1; wave
    // mode without a player gives 0.
    if (!m_bUseWave && !m_pPlayer)
        return EngineMissing("GetStatus") ? 0 : -1;
    if (!m_pPlayer)
        return 0;
    // Player status 526 maps to speaking and 529 to paused; every other value reads as idle.
    switch (m_pPlayer->GetStatus()) {
    case 526: return TTS_INST_SPEAKING;
    case 529: return TTS_INST_PAUSED;
    default: return TTS_INST_IDLE;
    }
}

int CTTS::GetAktWordUserData() const
{
    return m_pPlayer ? int(m_pPlayer->GetAktWordUserData()) : 0;
}

int CTTS::Jump(int n, int)
{
    // A zero jump is a successful no-op; any other distance records EngineMissing under the label
    // "Back".
    if (n == 0)
        return 1;
    return EngineMissing("Back");
}

int CTTS::JumpAbsolute(int)
{
    // Empty text returns 0 without recording an error.
    if (m_strText.IsEmpty())
        return 0;
    return EngineMissing("Back");
}

int CTTS::SetOutDevice()
{
    // The player is configured whenever it exists, but only wave mode reports success; otherwise
    // EngineMissing is recorded even after configuring.
    if (m_pPlayer) {
        m_pPlayer->SetOutDevice(m_pCallbackUser, this);
        if (m_bUseWave)
            return 1;
    }
    return EngineMissing("SetOutDevice");
}

// --- Messages ---------------------------------------------------------------------------------

int CTTS::SetMessageHandler(TTS_CALLBACK callback, void* user, long value)
{
    m_pfnCallback = callback;
    m_pCallbackUser = user;
    m_nCallbackValue = value;
    // The handler is stored before SetOutDevice runs, so the player gets the new user pointer.
    if (m_bUseWave || s_hEngineInstance)
        return SetOutDevice();
    return 1;
}

void CTTS::GetMessageHandler(TTS_CALLBACK& callback, void*& user, long& value) const
{
    callback = m_pfnCallback;
    user = m_pCallbackUser;
    value = m_nCallbackValue;
}

long CTTS::CallCallback(TTS_CALLBACKMSG* message)
{
    return OnMessage(nullptr, message);
}

long CTTS::CallCallback(void* sender, void* user, TTS_CALLBACKMSG* message)
{
    // Nothing is forwarded without a handler or while a silent Stop holds; the stored value is
    // passed on as a DWORD.
    if (!m_pfnCallback || m_bStopped)
        return 0;
    return m_pfnCallback(sender, user, message, DWORD(m_nCallbackValue));
}

long CTTS::OnMessage(void* sender, TTS_CALLBACKMSG* message)
{
    // Flags change before the message is forwarded, so a handler that queries the object sees the
    // new state. 7000 restarts wave playback, and 7012 and 7013 both clear m_bJumping.
    switch (message->dwMsg) {
    case 7000:
        if (m_bUseWave && m_pPlayer)
            m_pPlayer->StartPlay();
        break;
    case 7001:
        m_bBusy = 0;
        m_bDone = 1;
        break;
    case 7007:
        m_bBusy = 1;
        break;
    case 7008:
        m_bDone = 1;
        break;
    case 7009:
        m_bDone = 0;
        m_bStarted = 1;
        break;
    case 7010:
        m_bBusy = 0;
        break;
    case 7012:
    case 7013:
        m_bJumping = 0;
        break;
    default:
        break;
    }
    return CallCallback(sender, m_pCallbackUser, message);
}

// --- Archive ----------------------------------------------------------------------------------

void CTTS::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Layout: a DWORD version 1, two empty strings, the voice, the voice volume as a WORD and
        // the speed as a DWORD.
        ar << DWORD(1) << CString() << CString() << m_strVoice << WORD(GetVolume(1)) << DWORD(m_nSpeed);
        return;
    }
    DWORD version = 0;
    CString ignored1, ignored2, voice;
    WORD volume = 0;
    DWORD speed = 0;
    ar >> version >> ignored1 >> ignored2 >> voice >> volume >> speed;
    // SetVoice runs first because it switches to wave mode, which SetVolume and SetSpeed check;
    // loading therefore always ends in wave mode.
    SetVoice(voice);
    SetVolume(volume, 1);
    // A negative speed comes back through the int cast unchanged, so -3 is stored and restored as
    // -3.
    SetSpeed(int(speed));
}

// --- Engine binding ---------------------------------------------------------------------------

int CTTS::EngineMissing(const CString& where)
{
    // No engine instance is ever opened: nothing may be called, and nothing waits for it.
    m_nLastError = -1;
    m_strLastError = where + ": Funktion-Pointer ist NULL";
    return 0;
}

int CTTS::LoadAPI(const CString& path)
{
    // An already loaded library is kept and reported as success.
    if (m_hEngine)
        return 1;
    // LOAD_WITH_ALTERED_SEARCH_PATH makes the library's own folder the place where its
    // dependencies are searched.
    m_hEngine = LoadLibraryEx(pellix::FromNativePath(pellix::FindPathNoCase(path.View())), nullptr,
                              LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_hEngine)
        return 0;
    // A name the library lacks leaves its slot null, so a library with fewer entry points still
    // loads.
    for (int i = 0; i < 21; ++i)
        m_pfnEngine[i] = GetProcAddress(m_hEngine, kEngineNames[i]);
    return 1;
}

void CTTS::UnLoadAPI()
{
    if (!m_hEngine)
        return;
    // The pointers are reset after freeing, so no address into the unloaded library remains.
    FreeLibrary(m_hEngine);
    m_hEngine = nullptr;
    ResetFnPtr();
}

void CTTS::ResetFnPtr()
{
    for (auto& fn : m_pfnEngine)
        fn = nullptr;
}
