/*
 * Implements the onset filter as a graph filter with one 16-bit PCM input and one output, plus the
 * IOnsetDetect control interface, which the class factory and DllGetClassObject hand out by class
 * id. Receive copies each delivery and scales it by the gain. It then cuts the first channel into
 * 10 ms frames, which may span deliveries, and passes each finished frame's mean level to
 * EndFrame, which runs the noise-floor and onset state machine. Window messages are gathered under
 * m_mutex and posted only after the lock is released, and then the scaled samples go to the output
 * pin. The control methods and Receive share all state behind m_mutex, and OnStateChange clears
 * frame and voice state when the graph leaves Stopped.
 */
#include "outside/onsetfilter/OnsetDetect.h"

#include "platform/base/WindowPost.h"
#include "platform/media/FilterBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace pellix::onsetfilter {
namespace {

using media::FilterBase;
using media::MediaFormat;
using media::Pin;

class OnsetFilter final : public FilterBase, public IOnsetDetect {
public:
    OnsetFilter() : FilterBase(CLSID_OnsetDetect)
    {
        AddPin(PINDIR_INPUT, u"In");
        AddPin(PINDIR_OUTPUT, u"Out");
    }

    // Both bases declare the IUnknown methods, and each of these single overrides serves both, so
    // the filter and its IOnsetDetect view share FilterBase's reference count.
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return FilterBase::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    // --- the private interface ---
    HRESULT Reset() override
    {
        // Clears the normalising peak and the voice state, but leaves a partly filled frame and
        // the 100 ms level count running.
        std::lock_guard lock(m_mutex);
        m_peakSinceReset = 0;
        ResetVoice();
        return S_OK;
    }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT SetNotifyTarget(HWND hwnd, DWORD, DWORD mode) override
    {
        std::lock_guard lock(m_mutex);
        m_window = hwnd;
        m_mode = mode;
        return S_OK;
    }
    HRESULT GetSampleRate(DWORD* rate) override
    {
        if (!rate)
            return E_POINTER;
        *rate = Pins()[0]->Peer() ? Pins()[0]->Format().SamplesPerSec() : 0;
        return S_OK;
    }
    HRESULT GetNormalizeGain(double* gain) override
    {
        if (!gain)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        *gain = m_peakSinceReset > 0 ? 32767.0 / m_peakSinceReset : 1.0;
        return S_OK;
    }
    HRESULT SetGain(double* gain) override
    {
        std::lock_guard lock(m_mutex);
        // A null, NaN, infinite or negative gain becomes 1.0. Zero is accepted and silences the
        // output.
        m_gain = gain && std::isfinite(*gain) && *gain >= 0 ? *gain : 1.0;
        return S_OK;
    }
    HRESULT SetParameters(double* p1, double* p2, double* p3, double* p4, int* hangOverMs, double* p6) override
    {
        std::lock_guard lock(m_mutex);
        // p1 to p4 and p6 fill m_parameters[0..4] in that order, and a null pointer keeps the
        // stored value.
        double* values[] = {p1, p2, p3, p4, p6};
        for (size_t i = 0; i < 5; ++i)
            if (values[i])
                m_parameters[i] = *values[i];
        // The hang-over is accepted only from 1 to 10000 ms. Any other value, or null, keeps the
        // current one.
        if (hangOverMs && *hangOverMs > 0 && *hangOverMs <= 10000)
            m_hangOverMs = *hangOverMs;
        return S_OK;
    }
    HRESULT SetLogFile(const char* path) override
    {
        std::lock_guard lock(m_mutex);
        m_logPath = path ? path : "";
        return S_OK;
    }
    HRESULT Lock(int locked) override
    {
        std::lock_guard lock(m_mutex);
        m_locked = locked != 0;
        return S_OK;
    }
    HRESULT StartSignal() override
    {
        // The clock is read before the lock is taken. Dividing by 10000 gives ms, the same unit
        // Receive uses for onset times.
        const int64_t now = ClockNow() / 10000;
        std::lock_guard lock(m_mutex);
        m_startMarkMs = now;
        return S_OK;
    }

    // --- the filter ---
    bool CanAccept(Pin*, const MediaFormat& format) override
    {
        // Receive depends on this check, because it copies exactly 2 bytes per sample.
        return format.IsPcm() && format.ToPcm().bitsPerSample == 16;
    }
    bool OutputFormat(Pin*, MediaFormat& format) override
    {
        if (!Pins()[0]->Peer())
            return false;
        format = Pins()[0]->Format();
        return true;
    }

    HRESULT Receive(Pin* input, const uint8_t* data, size_t size, REFERENCE_TIME start, REFERENCE_TIME stop) override
    {
        const media::PcmFormat format = input->Format().ToPcm();
        const size_t channels = format.channels;
        // Frames counts only whole blocks, so a trailing partial block is neither analysed nor
        // delivered.
        const size_t frames = size / format.BlockAlign();
        m_scaled.resize(frames * channels);
        // The samples are copied into m_scaled so the gain never writes into the caller's buffer.
        // The output pin is fed from this copy.
        std::memcpy(m_scaled.data(), data, frames * channels * 2);
        std::vector<std::pair<WPARAM, OnsetRecord>> posts;
        HWND window = nullptr;
        {
            std::lock_guard lock(m_mutex);
            window = m_window;
            if (m_gain != 1.0)
                for (auto& s : m_scaled)
                    s = static_cast<int16_t>(std::clamp(std::lround(s * m_gain), -32768L, 32767L));
            // A frame is 10 ms of samples, so 22050 Hz gives 220. The max keeps a rate below 100
            // Hz from giving 0, which would make n zero and the loop never advance.
            const size_t frameLength = std::max<size_t>(format.samplesPerSec / 100, 1);
            const REFERENCE_TIME graphStart = StreamStart();
            for (size_t i = 0; i < frames;) {
                // The start is set only when a frame begins, so a frame spanning two deliveries
                // keeps its first sample's time. The time is in 100 ns units: i = 110 at 22050 Hz
                // adds 110 × 10^7 / 22050 = 49886.
                if (m_frameFill == 0)
                    m_frameStart = start + static_cast<REFERENCE_TIME>(i) * 10000000 / format.samplesPerSec;
                // The samples up to the frame's end (or the delivery's) in one tight loop.
                const size_t n = std::min(frames - i, frameLength - m_frameFill);
                const auto [sum, peak] = SumAndPeak(m_scaled.data() + i * channels, n, channels);
                m_peakSinceReset = std::max(m_peakSinceReset, peak);
                m_levelPeak = std::max(m_levelPeak, peak);
                m_frameSum += sum;
                m_frameFill += n;
                i += n;
                if (m_frameFill == frameLength) {
                    // The level is the mean magnitude as a fraction of full scale: a 220-sample
                    // frame summing to 220 × 3277 gives 3277/32768 ≈ 0.1.
                    EndFrame(static_cast<double>(m_frameSum) / frameLength / 32768.0, graphStart, posts);
                    m_frameSum = 0;
                    m_frameFill = 0;
                    if (++m_framesSinceLevel == 10) { // every 100 ms
                        // The level is 100 × peak / 32768 rounded down, so 16384 gives 50. It
                        // travels in the onsetMs field, which the posting loop sends as lParam.
                        posts.push_back({7, {100 * m_levelPeak / 32768, 0}});
                        m_framesSinceLevel = 0;
                        m_levelPeak = 0;
                    }
                }
            }
        }
        // Posting happens after the lock is released, so window code runs without m_mutex held.
        // Code 4 sends a copy of the record's bytes; the other codes send onsetMs as lParam, which
        // is 0 for an end.
        for (const auto& [code, record] : posts) {
            if (code == 4)
                PostBytesToWindow(window, kWmOnset, 4, &record, sizeof record);
            else
                PostToWindow(window, kWmOnset, code, static_cast<LPARAM>(record.onsetMs));
        }
        // Downstream receives the gain-scaled samples, cut to whole blocks.
        return Pins()[1]->Deliver(reinterpret_cast<const uint8_t*>(m_scaled.data()), frames * format.BlockAlign(),
                                  start, stop);
    }

protected:
    HRESULT QueryOther(REFIID riid, void** ppv) override
    {
        if (riid == IID_IOnsetDetect) {
            *ppv = static_cast<IOnsetDetect*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    HRESULT OnStateChange(FILTER_STATE from, FILTER_STATE to) override
    {
        // This runs only when leaving Stopped, so going from paused to running keeps state. The
        // settings and m_peakSinceReset survive.
        if (from == State_Stopped && to != State_Stopped) {
            std::lock_guard lock(m_mutex);
            m_frameFill = 0;
            m_frameSum = 0;
            m_framesSinceLevel = 0;
            m_levelPeak = 0;
            ResetVoice();
        }
        return S_OK;
    }

private:
    // The sum and the largest of the first channel's magnitudes in n frames.
    static std::pair<int64_t, int> SumAndPeak(const int16_t* samples, size_t n, size_t channels)
    {
        int64_t sum = 0;
        int peak = 0;
        // Only the first channel is read, stepping by the channel count.
        if (channels == 1) { // the usual case, kept apart so that it vectorises
            for (size_t k = 0; k < n; ++k) {
                // Widening to int before abs makes -32768 give 32768 instead of overflowing, so
                // the peak can be 32768.
                const int magnitude = std::abs(static_cast<int>(samples[k]));
                sum += magnitude;
                peak = std::max(peak, magnitude);
            }
        } else {
            for (size_t k = 0; k < n; ++k) {
                const int magnitude = std::abs(static_cast<int>(samples[k * channels]));
                sum += magnitude;
                peak = std::max(peak, magnitude);
            }
        }
        return {sum, peak};
    }

    // No voice and no noise floor yet (lock held).
    void ResetVoice()
    {
        m_inVoice = false;
        m_loudRun = 0;
        m_gapInRun = false;
        m_quietRun = 0;
        // A floor of -1 means none yet, so EndFrame takes the next frame's level as the floor.
        m_floor = -1;
    }

    // One 10 ms frame's level (lock held).
    void EndFrame(double level, REFERENCE_TIME graphStart, std::vector<std::pair<WPARAM, OnsetRecord>>& posts)
    {
        // The first frame after a reset becomes the floor, so it can never be loud itself: level >
        // 4 × level fails for every level of 0 or more.
        if (m_floor < 0)
            m_floor = level;
        const bool loud = level > kMinimumLevel && level > kFloorFactor * m_floor;
        if (!m_inVoice) {
            // Both branches that build a run require !m_locked, so while locked every frame clears
            // the run and no onset is found.
            if (loud && !m_locked) {
                if (m_loudRun++ == 0)
                    m_firstLoudStart = m_frameStart;
                m_gapInRun = false;
                if (m_loudRun == 2) {
                    m_inVoice = true;
                    m_quietRun = 0;
                    // The onset time is the first loud frame's start plus the graph start, in ms.
                    // With a gap frame between them, the run still dates from before the gap.
                    const int64_t onsetMs = (graphStart + m_firstLoudStart) / 10000;
                    posts.push_back({4, {onsetMs, m_startMarkMs}});
                    Log("onset", onsetMs);
                }
            } else if (m_loudRun > 0 && !m_locked && !m_gapInRun) {
                // One quiet frame (a gap of a few ms in the stream) continues the sound begun:
                // restarting would put the onset after the gap.
                m_gapInRun = true;
            } else {
                // A second quiet frame in a row, or a lock, clears the run.
                m_loudRun = 0;
                m_gapInRun = false;
            }
            if (!m_inVoice)
                m_floor = level < m_floor ? level : m_floor + 0.02 * (level - m_floor);
            return;
        }
        if (loud) {
            m_quietRun = 0;
            return;
        }
        // With the default 180 ms, 18 quiet frames in a row end the voice, and any loud frame
        // restarts that count. m_quietRun is zeroed again at the next onset.
        if (++m_quietRun * 10 >= m_hangOverMs) {
            m_inVoice = false;
            m_loudRun = 0;
            posts.push_back({5, {0, 0}});
            Log("end", (graphStart + m_frameStart) / 10000);
        }
    }

    // Called with the lock held. The file is opened in append mode for every line, and an empty
    // path or a failed open writes nothing.
    void Log(const char* what, int64_t ms)
    {
        if (m_logPath.empty())
            return;
        if (FILE* f = std::fopen(m_logPath.c_str(), "a")) {
            std::fprintf(f, "%s %lld\n", what, static_cast<long long>(ms));
            std::fclose(f);
        }
    }

    // Guards every field below, shared by the control methods, Receive and OnStateChange.
    std::mutex m_mutex;
    HWND m_window = nullptr;
    DWORD m_mode = 0;
    double m_gain = 1.0;
    double m_parameters[5] = {0.6, 0.5, 0.2, 0.0001, 0.8};
    int m_hangOverMs = 180;
    std::string m_logPath;
    bool m_locked = false;
    int64_t m_startMarkMs = 0;
    int m_peakSinceReset = 0;
    int m_levelPeak = 0;
    std::vector<int16_t> m_scaled;
    // Samples counted in the unfinished frame. Between calls it is always below the frame length.
    size_t m_frameFill = 0;
    int64_t m_frameSum = 0;
    REFERENCE_TIME m_frameStart = 0;
    REFERENCE_TIME m_firstLoudStart = 0;
    int m_framesSinceLevel = 0;
    double m_floor = -1;
    bool m_inVoice = false;
    // Counts loud frames before the voice begins, and the voice starts at 2.
    int m_loudRun = 0;
    bool m_gapInRun = false; // a quiet frame came inside the loud run
    int m_quietRun = 0;
};

class Factory final : public media::ComObject<IClassFactory, IID_IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // Aggregation is refused. *ppv was already cleared, so the caller sees null.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return media::CreateFilterAs<OnsetFilter>(riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

};

} // namespace
} // namespace pellix::onsetfilter

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != CLSID_OnsetDetect)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new pellix::onsetfilter::Factory;
    // QueryInterface gives the caller its own reference, and Release gives up the local one.
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}
