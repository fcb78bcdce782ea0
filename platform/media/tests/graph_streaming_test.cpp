// How samples get through a graph: the streaming threads, files read and written in blocks, a
// clip decoded into one buffer, and a filter taken out of a graph that is still streaming.
#include "platform/media/AudioFile.h"
#include "platform/media/DShow.h"
#include "platform/media/FilterBase.h"
#include "platform/media/tests/GraphRun.h"
#include "platform/media/tests/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

using namespace pellix::media;
using namespace pellix::media::testing;

namespace {

template <class T> T* Make(REFCLSID clsid, REFIID iid)
{
    T* out = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&out)), S_OK);
    return out;
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class GraphStreaming : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("pellix-streaming-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const auto path = m_dir / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }

    // Runs the file through the graph's file source into a WAV destination and writer, unpaced;
    // gives the written file and the source's duration in samples.
    std::pair<std::vector<uint8_t>, LONGLONG> CopyThroughGraph(const std::string& source)
    {
        auto* graph = Make<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
        auto* wavDest = Make<IBaseFilter>(CLSID_WavDest, IID_IBaseFilter);
        auto* sink = Make<IFileSinkFilter2>(CLSID_FileWriter, IID_IFileSinkFilter2);
        IBaseFilter* writer = nullptr;
        sink->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&writer));
        sink->SetFileName(ToU16((m_dir / "out.wav").string()).c_str(), nullptr);
        graph->AddFilter(wavDest, u"WAV Dest File");
        graph->AddFilter(writer, u"writer");
        IBaseFilter* reader = nullptr;
        EXPECT_EQ(graph->AddSourceFilter(ToU16(source).c_str(), nullptr, &reader), S_OK);
        IPin* out = nullptr;
        reader->FindPin(u"Output", &out);
        EXPECT_EQ(graph->Render(out), S_OK);
        IMediaSeeking* seeking = nullptr;
        graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
        seeking->SetTimeFormat(&TIME_FORMAT_SAMPLE);
        LONGLONG duration = 0;
        seeking->GetDuration(&duration);
        EXPECT_EQ(RunUnpaced(graph, 60000), EC_COMPLETE);
        for (IUnknown* u : std::initializer_list<IUnknown*>{seeking, out, reader, writer, sink, wavDest, graph})
            u->Release();
        return {ReadAll(m_dir / "out.wav"), duration};
    }

    std::filesystem::path m_dir;
};

TEST_F(GraphStreaming, ALongFileStreamsFromTheFileUnchanged)
{
    // Longer than the clips the source keeps decoded: read while it plays, 50 ms at a time,
    // through blocks that never line up with those reads; the writer writes in blocks too.
    std::vector<int16_t> samples(8000 * 31 + 123);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i * 31 + i / 7);
    const auto wave = PcmWave(samples, 8000, 1);
    const auto [written, duration] = CopyThroughGraph(Write("long.wav", wave));
    EXPECT_EQ(duration, static_cast<LONGLONG>(samples.size()));
    EXPECT_EQ(written, wave);
}

TEST_F(GraphStreaming, AClipLongerThanItsEstimateIsDecodedWhole)
{
    // A bare mp3 whose first frames are at a high bit rate: the length estimated from them is a
    // fraction of the true one, so the decoded clip outgrows the buffer made for it.
    std::vector<uint8_t> mp3;
    for (const auto& [kbps, seconds] : {std::pair{160u, 1.0}, std::pair{8u, 10.0}}) {
        auto encoder = Mp3Encoder::Create(PcmFormat{1, 22050, 16}, 22050, 1, kbps);
        ASSERT_TRUE(encoder);
        std::vector<int16_t> tone(static_cast<size_t>(22050 * seconds));
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int16_t>(((i / 25) % 2 ? 6000 : -6000) + static_cast<int>(i % 97) * 40);
        encoder->Encode(reinterpret_cast<const uint8_t*>(tone.data()), tone.size() * 2, mp3);
        encoder->Flush(mp3);
    }
    auto estimated = AudioFileReader::OpenMemory(mp3, false);
    auto measured = AudioFileReader::OpenMemory(mp3, true);
    ASSERT_TRUE(estimated && measured);
    ASSERT_LT(estimated->Frames() + 22050, measured->Frames());
    std::vector<uint8_t> decoded;
    std::vector<uint8_t> piece(4096);
    while (const size_t n = measured->Read(piece.data(), piece.size()))
        decoded.insert(decoded.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(n));

    const auto [written, duration] = CopyThroughGraph(Write("clip.mp3", mp3));
    EXPECT_EQ(duration, static_cast<LONGLONG>(decoded.size() / 2));
    ASSERT_EQ(written.size(), 44 + decoded.size());
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), written.begin() + 44));
}

// A renderer whose Receive holds the stream until the graph begins to stop or the test says so.
std::mutex g_holdMutex;
std::condition_variable g_holdChanged;
bool g_inside = false;
bool g_letGo = false;

class HoldingRenderer final : public FilterBase {
public:
    HoldingRenderer() : FilterBase(CLSID_NullRenderer) { AddPin(PINDIR_INPUT, u"In"); }
    int StreamRank() const override { return RankSink; }
    bool IsRenderer() const override { return true; }
    bool CanAccept(Pin*, const MediaFormat&) override { return true; }
    void BeginStop() override
    {
        std::lock_guard lock(g_holdMutex);
        m_stopping = true;
        g_holdChanged.notify_all();
    }
    HRESULT Receive(Pin*, const uint8_t*, size_t, REFERENCE_TIME, REFERENCE_TIME) override
    {
        std::unique_lock lock(g_holdMutex);
        g_inside = true;
        g_holdChanged.notify_all();
        g_holdChanged.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [this] { return m_stopping || g_letGo; });
        return S_FALSE;
    }

private:
    bool m_stopping = false;
};

TEST_F(GraphStreaming, AFilterLeavesARunningGraphOnlyWhenNoStreamIsInsideIt)
{
    const std::string source = Write("tone.wav", PcmWave(std::vector<int16_t>(22050, 1000), 22050, 1));
    auto* graph = Make<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    auto* renderer = new HoldingRenderer;
    graph->AddFilter(renderer, u"holding");
    IBaseFilter* reader = nullptr;
    ASSERT_EQ(graph->AddSourceFilter(ToU16(source).c_str(), nullptr, &reader), S_OK);
    IPin* out = nullptr;
    reader->FindPin(u"Output", &out);
    ASSERT_EQ(graph->Render(out), S_OK);
    IMediaFilter* filter = nullptr;
    graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter));
    filter->SetSyncSource(nullptr);
    IMediaControl* control = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    {
        std::lock_guard lock(g_holdMutex);
        g_inside = g_letGo = false;
    }
    ASSERT_EQ(control->Run(), S_OK);
    {
        std::unique_lock lock(g_holdMutex);
        ASSERT_TRUE(g_holdChanged.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [] { return g_inside; }))
            << "no stream reached the renderer";
    }

    // The owner takes the renderer out and lets it go while the stream is inside it.
    ASSERT_EQ(graph->RemoveFilter(renderer), S_OK);
    OAFilterState state = State_Running;
    control->GetState(0, &state);
    EXPECT_EQ(state, State_Stopped);
    renderer->Release();
    {
        std::lock_guard lock(g_holdMutex);
        g_letGo = true;
        g_holdChanged.notify_all();
    }
    control->Stop();
    for (IUnknown* u : std::initializer_list<IUnknown*>{control, filter, out, reader, graph})
        u->Release();
}

TEST(StreamThread, EveryStreamGetsAThreadAtOnce)
{
    // Two streams that each wait for the other to begin: one queued behind the other would
    // never begin. Run twice, the second time on parked threads.
    for (int round = 0; round < 2; ++round) {
        std::mutex mutex;
        std::condition_variable changed;
        int begun = 0;
        int metTheOther = 0;
        auto body = [&] {
            std::unique_lock lock(mutex);
            ++begun;
            changed.notify_all();
            if (changed.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] { return begun == 2; }))
                ++metTheOther;
        };
        StreamThread first, second;
        first.Start(body);
        second.Start(body);
        first.Join();
        second.Join();
        EXPECT_FALSE(first.Joinable());
        EXPECT_EQ(metTheOther, 2) << "a stream began only once the other had given up waiting";
    }
}

} // namespace
