#include "TalkoraSprecher.h"

#include "talkora/TTS.h"
#include "platform/base/Exception.h"

CTalkoraSprecher::CTalkoraSprecher() = default;
CTalkoraSprecher::~CTalkoraSprecher() = default;

void CTalkoraSprecher::Sprich(const CString& word)
{
    if (!m_bTried) {
        // One attempt per speaker: a missing voice is looked for once, not at every word.
        m_bTried = true;
        if (!CTTS::IsInstalled(CTTS::VOICE_WAVE))
            return;
        auto tts = std::make_unique<CTTS>();
        if (!tts->Initialize())
            return;
        tts->SetVoice("Halvard");
        tts->SetReadMode(TTS_READMODE_1);
        tts->SetWaveModes(22, 22); // the whole word as one recording
        m_pTTS = std::move(tts);
    }
    if (!m_pTTS)
        return;
    try {
        if (m_pTTS->SetText(word))
            m_pTTS->Speek();
    } catch (CException* e) {
        e->Delete(); // no recording of this word
    }
}
