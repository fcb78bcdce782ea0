#pragma once
// The default speaker of exercise type 22: talkora's recorded voice. The speech object is made
// at the first word and kept for the run. Without an installed voice, or for a word the voice
// has no recording of, nothing is spoken and the run goes on: no message, no error.
#include "Sprecher.h"

#include <memory>

class CTTS;

class CTalkoraSprecher : public IDiagnoseSprecher {
public:
    CTalkoraSprecher();
    ~CTalkoraSprecher() override;
    CTalkoraSprecher(const CTalkoraSprecher&) = delete;
    CTalkoraSprecher& operator=(const CTalkoraSprecher&) = delete;

    void Sprich(const CString& word) override;

    // The speech object in use; null while no word was asked for or no voice is installed.
    CTTS* GetTTS() const { return m_pTTS.get(); }

private:
    std::unique_ptr<CTTS> m_pTTS;
    bool m_bTried = false;
};
