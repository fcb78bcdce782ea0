#pragma once
// The review under test: a statistic with marks (word, segment, position, delay, wrong), a WAVE
// recording made at test time, and the review window run modally with a script inside its loop.
#include "pagewell/LesenDetailsDlg.h"
#include "pagewell/LesenDetailsDocDlg.h"
#include "pagewell/tests/ReadingWindowFixture.h"
#include "platform/media/tests/MediaTestSupport.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace review_test {

struct Mark {
    UINT word;
    UINT segment;
    DWORD position;
    int delay = -1; // below 0: no valid delay
    bool wrong = false;
};

inline void AddMarks(CWaveWithTags& wave, const std::vector<Mark>& marks)
{
    for (const Mark& m : marks) {
        CWaveTag tag;
        tag.m_nWord = m.word;
        tag.m_nSegment = m.segment;
        tag.m_nSample = m.position;
        if (m.delay >= 0)
            tag.SetDelay(m.delay);
        tag.SetFlagWrongMark(m.wrong ? 1 : 0);
        wave.AddTag(tag);
    }
}

// A mono 16-bit WAVE of `seconds` with 100 ms bursts at the given times.
inline void WriteRecording(const std::string& path, uint32_t rate, double seconds, const std::vector<double>& bursts)
{
    const auto bytes = pellix::media::testing::PcmWave(pellix::media::testing::ToneBursts(rate, seconds, bursts), rate, 1);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The review with its protected parts open to the tests.
class TestReview : public CLesenDetailsDlg {
public:
    using CLesenDetailsDlg::MoveVertical;
    CPagewellCtrl2& Text() { return m_ctrlText; }
    CLesenDetailsDocDlg& Panel() { return *m_pDocDlg; }
    void ClickAt(CPoint clientOfText)
    {
        CPoint screen = clientOfText;
        m_ctrlText.ClientToScreen(&screen);
        m_ptLastClick = screen;
        TriggerHandler(CPagewellCtrl2::kTriggerCommand, CPagewellCtrl2::kSourceLeftClick);
    }
    void OnCancel() override
    {
        if (!m_pDocDlg->GetSafeHwnd() || m_pDocDlg->GetCloseAllowed())
            ended = true;
        CLesenDetailsDlg::OnCancel();
    }
    // Whether a closing went through.
    bool ended = false;
};

struct ReviewFixture : reading_test::WindowFixture {
    // Runs the review modally with the script inside its loop; a review the script leaves open
    // is ended so that the test cannot hang. The result of DoModal.
    INT_PTR RunReview(TestReview& review, const std::function<void(TestReview&)>& script)
    {
        return RunScripted(review, review.ended, script, 0);
    }
};

} // namespace review_test
