/*
 * Runs the built onset filter in a real graph and checks what it posts and writes. SetUp registers
 * the filter, routes window posts into g_posts through the two hooks, and writes a 22050 Hz mono
 * WAV of tone bursts. RunThrough builds source, onset filter and WAV writer, lets the test set the
 * filter up, runs the graph unpaced and keeps the normalising gain. Tests then read the posts by
 * code (4 onset, 5 end, 7 level) and the written out.wav. Two tests install a registry store of
 * their own and set it back to the default at the end.
 */
#include "outside/onsetfilter/OnsetDetect.h"
#include "outside/onsetfilter/testing/RegisterOnsetFilter.h"

#include "platform/base/Paths.h"
#include "platform/base/WindowPost.h"
#include "platform/media/AudioFile.h"
#include "platform/media/FilterBase.h"
#include "platform/media/tests/GraphRun.h"
#include "platform/media/tests/MediaTestClock.h"
#include "platform/media/tests/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

using namespace pellix::media;
using namespace pellix::onsetfilter;

namespace {

// Plain posts fill value, and byte posts fill record.
struct Post {
    WPARAM code;
    LPARAM value;
    OnsetRecord record;
};
// Guards g_posts between the posting hooks and Posts.
std::mutex g_mutex;
std::vector<Post> g_posts;

BOOL OnPost(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    EXPECT_EQ(message, kWmOnset);
    std::lock_guard lock(g_mutex);
    g_posts.push_back({wParam, lParam, {}});
    return TRUE;
}
BOOL OnPostBytes(HWND, UINT message, WPARAM wParam, std::unique_ptr<pellix::PostedBytes> payload)
{
    EXPECT_EQ(message, kWmOnset);
    // Each byte post must carry exactly one OnsetRecord, which is copied out field for field.
    EXPECT_EQ(payload->bytes.size(), sizeof(OnsetRecord));
    Post post{wParam, 0, {}};
    std::memcpy(&post.record, payload->bytes.data(), sizeof(OnsetRecord));
    std::lock_guard lock(g_mutex);
    g_posts.push_back(post);
    return TRUE;
}

template <class T> T* Make(REFCLSID clsid, REFIID iid)
{
    T* out = nullptr;
    // If creation fails, a null pointer is returned after a failed expectation.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&out)), S_OK);
    return out;
}

class OnsetFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pellix::onsetfilter::testing::RegisterOnsetFilter());
        pellix::SetWindowPostHooks({&OnPost, &OnPostBytes});
        // g_posts is global, so each test starts with it empty.
        g_posts.clear();
        m_dir = std::filesystem::temp_directory_path() / ("pellix-onset-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        // The checks below assume bursts starting at 0.5, 1.3 and 2.2 s that peak at half of full
        // scale.
        const auto bytes = pellix::media::testing::PcmWave(
            pellix::media::testing::ToneBursts(22050, 3.0, {0.5, 1.3, 2.2}, 0.3), 22050, 1);
        std::ofstream(m_dir / "bursts.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void TearDown() override
    {
        pellix::SetWindowPostHooks({});
        std::filesystem::remove_all(m_dir);
    }

    // Runs bursts.wav through the onset filter into out.wav, unpaced; the filter is set up first.
    template <class F> void RunThrough(F setUp)
    {
        auto* graph = Make<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
        auto* onset = Make<IBaseFilter>(CLSID_OnsetDetect, IID_IBaseFilter);
        IOnsetDetect* detect = nullptr;
        ASSERT_EQ(onset->QueryInterface(IID_IOnsetDetect, reinterpret_cast<void**>(&detect)), S_OK);
        auto* wavDest = Make<IBaseFilter>(CLSID_WavDest, IID_IBaseFilter);
        auto* sink = Make<IFileSinkFilter2>(CLSID_FileWriter, IID_IFileSinkFilter2);
        IBaseFilter* writer = nullptr;
        sink->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&writer));
        sink->SetFileName(ToU16((m_dir / "out.wav").string()).c_str(), nullptr);
        graph->AddFilter(wavDest, u"WAV Dest File");
        graph->AddFilter(writer, u"writer");
        graph->AddFilter(onset, u"Onset Detect");
        IBaseFilter* source = nullptr;
        ASSERT_EQ(graph->AddSourceFilter(ToU16((m_dir / "bursts.wav").string()).c_str(), nullptr, &source), S_OK);
        IPin* out = nullptr;
        source->FindPin(u"Output", &out);
        // Render connects the filters, so the onset filter's input has a format before
        // GetSampleRate, which reports 0 while unconnected.
        ASSERT_EQ(graph->Render(out), S_OK);
        DWORD rate = 0;
        ASSERT_EQ(detect->GetSampleRate(&rate), S_OK);
        EXPECT_EQ(rate, 22050u);
        // Reset and the notify target come before the test's setUp callback, so the callback's
        // settings hold for the whole run. Posts to the target reach the hooks from SetUp.
        detect->Reset();
        detect->SetNotifyTarget(reinterpret_cast<HWND>(0x10), 0, 2);
        setUp(detect);
        EXPECT_EQ(pellix::media::testing::RunUnpaced(graph, 5000), EC_COMPLETE);
        // Read after the run, so the normalising gain covers the loudest sample of the whole
        // stream.
        ASSERT_EQ(detect->GetNormalizeGain(&m_normalize), S_OK);
        for (IUnknown* u : std::initializer_list<IUnknown*>{out, source, writer, sink, wavDest, detect, onset, graph})
            u->Release();
    }

    std::vector<Post> Posts(WPARAM code)
    {
        std::lock_guard lock(g_mutex);
        std::vector<Post> out;
        for (auto& p : g_posts)
            if (p.code == code)
                out.push_back(p);
        return out;
    }

    // A clock standing at 1000 ms: onset times come out offset by 1000, and StartSignal records
    // 1000.
    pellix::media::testing::VirtualClock m_clock{1000};
    std::filesystem::path m_dir;
    double m_normalize = 0;
};

TEST_F(OnsetFilterTest, FindsEachBurstOnTheGraphClock)
{
    RunThrough([&](IOnsetDetect* detect) { detect->StartSignal(); });
    const auto onsets = Posts(4);
    ASSERT_EQ(onsets.size(), 3u);
    const double expected[] = {500, 1300, 2200};
    for (size_t i = 0; i < 3; ++i) {
        // The graph ran at 1000 ms on the (standing) clock; onsets are stream time after it.
        EXPECT_NEAR(double(onsets[i].record.onsetMs - 1000), expected[i], 10.0) << i;
        // StartSignal was taken on the same standing clock.
        EXPECT_EQ(onsets[i].record.startMarkMs, 1000);
    }
    EXPECT_EQ(Posts(5).size(), 3u);
    const auto levels = Posts(7);
    // 3 s of stream is 300 frames of 10 ms, which gives one level post per 10 frames, about 30.
    EXPECT_NEAR(double(levels.size()), 30.0, 1.0);
    const auto loudest = std::max_element(levels.begin(), levels.end(), [](auto& a, auto& b) { return a.value < b.value; });
    EXPECT_NEAR(double(loudest->value), 50.0, 1.0); // half of full scale
    // 32767 / 16384 ≈ 2.0.
    EXPECT_NEAR(m_normalize, 2.0, 0.01);
}

TEST_F(OnsetFilterTest, GainScalesAndALockFindsNoOnsets)
{
    RunThrough([](IOnsetDetect* detect) {
        double gain = 0.5;
        detect->SetGain(&gain);
        // A lock suppresses onsets but not the 100 ms level posts.
        detect->Lock(1);
    });
    EXPECT_TRUE(Posts(4).empty());
    EXPECT_FALSE(Posts(7).empty());
    auto reader = AudioFileReader::OpenFile((m_dir / "out.wav").string());
    ASSERT_TRUE(reader);
    std::vector<uint8_t> bytes(reader->Frames() * 2);
    ASSERT_EQ(reader->Read(bytes.data(), bytes.size()), bytes.size());
    int peak = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8)));
    // Half of the 16384 peak after a gain of 0.5.
    EXPECT_NEAR(peak, 8192, 2);
    EXPECT_NEAR(m_normalize, 4.0, 0.01); // the loudest sample after the gain

    // A null gain is 1.0.
    g_posts.clear();
    RunThrough([](IOnsetDetect* detect) { detect->SetGain(nullptr); });
    // Each RunThrough makes a new filter, and the null gain becomes 1.0, so the peak and the
    // factor are back to 16384 and 2.0.
    EXPECT_NEAR(m_normalize, 2.0, 0.01);
}

TEST_F(OnsetFilterTest, WithoutItsRegistrationTheClassIsUnknown)
{
    // A machine hive of this test's own, so programs running beside it keep theirs.
    const pellix::registry::HiveFiles files = pellix::registry::HiveFiles::InFolder(m_dir.string());
    pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_OnsetDetect, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, &object),
              REGDB_E_CLASSNOTREG);
    ASSERT_TRUE(pellix::onsetfilter::testing::RegisterOnsetFilter());
    ASSERT_EQ(CoCreateInstance(CLSID_OnsetDetect, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, &object), S_OK);
    static_cast<IBaseFilter*>(object)->Release();
    ASSERT_TRUE(pellix::onsetfilter::testing::UnregisterOnsetFilter());
    EXPECT_EQ(CoCreateInstance(CLSID_OnsetDetect, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, &object),
              REGDB_E_CLASSNOTREG);
    pellix::registry::SetDefaultStore(nullptr);
}

TEST_F(OnsetFilterTest, TheBuildTreesProgramsFindTheFilterInTheirOwnMachineHive)
{
    // A program started from the build folder, with no registry named in its environment, reads
    // <build>/etc/pellix/machine.reg (its prefix is the build folder): the build registered the
    // filter there, and nobody has to by hand. Read-only, and with a user hive of this test's own.
    pellix::registry::HiveFiles files = pellix::registry::HiveFiles::InFolder(m_dir.string(), 0);
    // Only the machine file is pointed at the build's hive.
    files.machine = pellix::paths::MachineConfigDir() + "/machine.reg";
    pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_OnsetDetect, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, &object), S_OK)
        << files.machine;
    if (object)
        static_cast<IBaseFilter*>(object)->Release();
    pellix::registry::SetDefaultStore(nullptr);
}

} // namespace

TEST_F(OnsetFilterTest, AGapInTheFirstFramesKeepsTheOnsetAtTheSoundsStart)
{
    // A quiet tone from the start of frame 50 with a 6 ms hole from 9 ms in: the hole leaves the
    // second frame quiet.
    constexpr uint32_t kRate = 22050;
    // 50 × 220 = 11000 samples, about 498.9 ms at 22050 Hz.
    const size_t start = 50 * (kRate / 100); // frames of 220 samples
    auto samples = pellix::media::testing::ToneBursts(kRate, 1.0, {double(start) / kRate}, 0.3);
    for (auto& s : samples)
        s = static_cast<int16_t>(s * 772 / 16384); // a level of 0.015 of full scale
    // The hole runs from start + 198 for 132 samples: the last 22 samples of frame 50 and the
    // first 110 of frame 51.
    std::fill_n(samples.begin() + start + 9 * kRate / 1000, 6 * kRate / 1000, int16_t{0});
    const auto bytes = pellix::media::testing::PcmWave(samples, kRate, 1);
    std::ofstream(m_dir / "bursts.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    RunThrough([](IOnsetDetect* detect) { detect->StartSignal(); });
    const auto onsets = Posts(4);
    ASSERT_EQ(onsets.size(), 1u);
    // If the samples before the tone are silent, the floor is 0. Frame 50 is loud, frame 51 is the
    // tolerated gap, and frame 52 completes the run, so the onset is frame 50's start: 11000 /
    // 22050 s, 498 ms after truncation.
    EXPECT_NEAR(double(onsets[0].record.onsetMs - 1000), start * 1000.0 / kRate, 1.0);
    // The whole tone yields exactly one voice, and its end is posted once.
    EXPECT_EQ(Posts(5).size(), 1u);
}
