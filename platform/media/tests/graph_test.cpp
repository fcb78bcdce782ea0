/*
 * Tests a filter graph running over a scripted audio backend: files copied through the WAV
 * destination and writer, a rate above one, capture into PCM and MP3 files, player position and
 * completion events, device ports and mix levels, name encodings, and failure paths. GraphTest
 * installs one scripted input whose samples are frame % 20000, routes window posts to RecordPost
 * and makes a temporary folder; TearDown undoes each of these. Ptr holds one COM reference and
 * releases it at scope exit, and Create and Query fill a Ptr while recording any failure. A test
 * builds the graph, renders from an output pin, runs it, then waits for events or advances
 * m_clock.
 */
#include "platform/base/WindowPost.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioInput.h"
#include "platform/media/DShow.h"
#include "platform/media/Devices.h"
#include "platform/media/FilterBase.h"
#include "platform/media/MmSystem.h"
#include "platform/media/tests/MediaTestClock.h"
#include "platform/media/tests/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using namespace pellix::media;
using namespace pellix::media::testing;

namespace {

// Holds at most one reference and releases it in the destructor. Taking the address hands out &p
// without releasing what p already holds, so each Ptr is filled only while it is still null.
template <class T> struct Ptr {
    T* p = nullptr;
    ~Ptr()
    {
        if (p)
            p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    operator T*() const { return p; }
};

// Uses EXPECT rather than ASSERT, so a failed creation is recorded and the test goes on with
// whatever pointer the call left.
template <class T> Ptr<T> Create(REFCLSID clsid, REFIID iid)
{
    Ptr<T> out;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&out)), S_OK);
    return out;
}

// The returned Ptr owns the reference that QueryInterface adds, so the interface is released when
// the Ptr goes out of scope.
template <class T> Ptr<T> Query(IUnknown* from, REFIID iid)
{
    Ptr<T> out;
    EXPECT_EQ(from->QueryInterface(iid, reinterpret_cast<void**>(&out)), S_OK);
    return out;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Each post is kept as a (message, lParam) pair; the test reads them under the same mutex that
// RecordPost takes.
struct Posted {
    std::mutex mutex;
    std::vector<std::pair<UINT, LPARAM>> messages;
} g_posted;

// Stands in for posting to a window: it ignores the window and wParam, keeps the message and
// lParam, and returns TRUE so the poster sees success.
BOOL RecordPost(HWND, UINT message, WPARAM, LPARAM lParam)
{
    std::lock_guard lock(g_posted.mutex);
    g_posted.messages.push_back({message, lParam});
    return TRUE;
}

// One scripted input ("mic", ports "Front Mic" and "Line In") whose samples count up; the null
// output; a virtual clock; a temporary folder.
class GraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Selects the null output, so rendering a clip never needs a real sound device.
        setenv("PELLIX_AUDIO_OUTPUT", "null", 1);
        InputDevice device;
        device.name = "mic";
        device.friendlyName = "Scripted microphone";
        device.ports = {{"front", "Front Mic"}, {"line", "Line In"}};
        // "line" starts out active, so the "Front Mic" pin reports disabled until a test enables
        // it; 0.8 is the level the mixer reports back.
        device.activePort = "line";
        device.volume = 0.8;
        m_backend = std::make_shared<ScriptedAudioBackend>(
            std::vector<ScriptedAudioBackend::Device>{
                {device, [](uint64_t frame, unsigned) { return static_cast<int16_t>(frame % 20000); }}},
            std::nullopt);
        SetAudioBackend(m_backend);
        m_dir = std::filesystem::temp_directory_path() / ("pellix-graph-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        // Sends window posts to RecordPost; the messages are cleared afterwards so each test sees
        // only its own posts.
        pellix::SetWindowPostHooks({&RecordPost, nullptr});
        std::lock_guard lock(g_posted.mutex);
        g_posted.messages.clear();
    }
    void TearDown() override
    {
        pellix::SetWindowPostHooks({});
        SetAudioBackend(nullptr);
        // Clears any capture factory a test installed, so the next test captures from the backend
        // again.
        SetCaptureFactory({});
        unsetenv("PELLIX_AUDIO_OUTPUT");
        std::filesystem::remove_all(m_dir);
    }

    // UTF-16 path inside the temporary folder, the form the sink and source calls take.
    std::u16string Path(const std::string& name) { return ToU16((m_dir / name).string()); }

    std::string WriteWave(const std::string& name, const std::vector<int16_t>& samples, uint32_t rate)
    {
        // Writes a mono PCM wave and returns its narrow path for AddSourceFilter through ToU16.
        const auto bytes = PcmWave(samples, rate, 1);
        const auto path = m_dir / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }

    // The first device of a category.
    static Ptr<IMoniker> FirstMoniker(REFCLSID category)
    {
        // Returns an empty Ptr when no enumerator comes back. An empty category answers S_FALSE,
        // which the expectation records as a failure, so callers use this only where a device
        // exists.
        auto devices = Create<ICreateDevEnum>(CLSID_SystemDeviceEnum, IID_ICreateDevEnum);
        Ptr<IEnumMoniker> monikers;
        EXPECT_EQ(devices->CreateClassEnumerator(category, &monikers, 0), S_OK);
        Ptr<IMoniker> moniker;
        if (monikers) {
            EXPECT_EQ(monikers->Next(1, &moniker, nullptr), S_OK);
        }
        return moniker;
    }

    static std::u16string FriendlyName(IMoniker* moniker)
    {
        Ptr<IPropertyBag> bag;
        EXPECT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);
        VARIANT name;
        VariantInit(&name);
        EXPECT_EQ(bag->Read(u"FriendlyName", &name, nullptr), S_OK);
        // Anything but a BSTR gives an empty name; the text is copied before VariantClear frees
        // the BSTR.
        std::u16string text = name.vt == VT_BSTR ? name.bstrVal : u"";
        VariantClear(&name);
        return text;
    }

    static Ptr<IBaseFilter> Bind(IMoniker* moniker)
    {
        Ptr<IBaseFilter> filter;
        EXPECT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
        return filter;
    }

    // The first capture device bound to a filter.
    static Ptr<IBaseFilter> CaptureDevice() { return Bind(FirstMoniker(CLSID_AudioInputDeviceCategory)); }

    // Waits (real time) for the next graph event; an event expected waits as long as a hung
    // graph takes to tell.
    static LONG NextEvent(IMediaEventEx* events, LONG timeoutMs = static_cast<LONG>(kPatienceMs))
    {
        LONG code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        // Gives -1 when no event arrives within the timeout; a 10 ms wait that returns -1 checks
        // that nothing more was queued.
        return events->GetEvent(&code, &p1, &p2, timeoutMs) == S_OK ? code : -1;
    }

    // Tests expect NowMs() to read 1000 while it has never been advanced, so any other value shows
    // that time was moved.
    VirtualClock m_clock;
    std::shared_ptr<ScriptedAudioBackend> m_backend;
    std::filesystem::path m_dir;
};

TEST_F(GraphTest, UnpacedFileGraphWritesTheWaveWhileTheClockStands)
{
    // 22050 * 3 = 66150 samples; i * 7 wraps on the cast to int16_t, which still gives a known
    // value for each sample.
    std::vector<int16_t> samples(22050 * 3);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i * 7);
    const std::string source = WriteWave("in.wav", samples, 22050);

    auto graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    auto control = Query<IMediaControl>(graph, IID_IMediaControl);
    auto events = Query<IMediaEventEx>(graph, IID_IMediaEventEx);
    auto seeking = Query<IMediaSeeking>(graph, IID_IMediaSeeking);
    auto wavDest = Create<IBaseFilter>(CLSID_WavDest, IID_IBaseFilter);
    auto sink = Create<IFileSinkFilter2>(CLSID_FileWriter, IID_IFileSinkFilter2);
    auto writer = Query<IBaseFilter>(sink, IID_IBaseFilter);
    auto acm = Create<IBaseFilter>(CLSID_ACMWrapper, IID_IBaseFilter);
    ASSERT_EQ(graph->AddFilter(wavDest, u"WAV Dest File"), S_OK);
    ASSERT_EQ(graph->AddFilter(writer, u"writer"), S_OK);
    ASSERT_EQ(sink->SetMode(AM_FILE_OVERWRITE), S_OK);
    ASSERT_EQ(sink->SetFileName(Path("out.wav").c_str(), nullptr), S_OK);
    ASSERT_EQ(graph->AddFilter(acm, u"My ACM Wrapper"), S_OK);
    Ptr<IBaseFilter> reader;
    // The source filter is named after its own path.
    ASSERT_EQ(graph->AddSourceFilter(ToU16(source).c_str(), ToU16(source).c_str(), &reader), S_OK);
    Ptr<IPin> output;
    ASSERT_EQ(reader->FindPin(u"Output", &output), S_OK);
    // Render places the ACM wrapper already in the graph between the source and the WAV
    // destination, as checked below.
    ASSERT_EQ(graph->Render(output), S_OK);
    // In stream order: source -> ACM wrapper -> WAV destination -> writer.
    Ptr<IPin> acmIn;
    ASSERT_EQ(output->ConnectedTo(&acmIn), S_OK);
    PIN_INFO info{};
    acmIn->QueryPinInfo(&info);
    EXPECT_EQ(info.pFilter, static_cast<IBaseFilter*>(acm));
    // QueryPinInfo adds a reference to the owning filter, so it is released here.
    info.pFilter->Release();

    LONGLONG duration = 0;
    ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
    // Durations start in 100 ns units: 3 s is 30,000,000. In sample format the same duration reads
    // 66150.
    EXPECT_EQ(duration, 30000000);
    ASSERT_EQ(seeking->SetTimeFormat(&TIME_FORMAT_SAMPLE), S_OK);
    ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, 22050 * 3);

    auto filter = Query<IMediaFilter>(graph, IID_IMediaFilter);
    // With no sync source the graph runs unpaced, so the file is written in full while m_clock
    // stays at 1000.
    ASSERT_EQ(filter->SetSyncSource(nullptr), S_OK);
    // 0x0400 is WM_USER, so the message is WM_USER + 101 with lParam 77; the first recorded post
    // must carry exactly that pair.
    ASSERT_EQ(events->SetNotifyWindow(OAHWND{0x1234}, 0x0400 + 101, 77), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_EQ(NextEvent(events), EC_COMPLETE);
    EXPECT_EQ(NextEvent(events, 10), -1); // one completion
    ASSERT_EQ(control->StopWhenReady(), S_OK);
    EXPECT_EQ(m_clock.NowMs(), 1000u); // the clock never moved

    const auto written = ReadFile(m_dir / "out.wav");
    auto expected = PcmWave(samples, 22050, 1);
    EXPECT_EQ(written, expected);
    // The temporary .part name is gone once the graph has stopped.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "out.wav.part"));
    LPOLESTR name = nullptr;
    ASSERT_EQ(sink->GetCurFile(&name, nullptr), S_OK);
    EXPECT_EQ(std::u16string(name), Path("out.wav"));
    CoTaskMemFree(name);
    std::lock_guard lock(g_posted.mutex);
    ASSERT_FALSE(g_posted.messages.empty());
    EXPECT_EQ(g_posted.messages[0], std::make_pair(UINT{0x0400 + 101}, LPARAM{77}));
}

TEST_F(GraphTest, ARateAboveOneRunsAFileUnpacedOnAClockedGraph)
{
    const std::string clip = WriteWave("long.wav", std::vector<int16_t>(22050 * 5), 22050);
    auto graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    auto null = Create<IBaseFilter>(CLSID_NullRenderer, IID_IBaseFilter);
    graph->AddFilter(null, u"WAV Dest NULL Device");
    Ptr<IBaseFilter> source;
    ASSERT_EQ(graph->AddSourceFilter(ToU16(clip).c_str(), u"clip", &source), S_OK);
    Ptr<IPin> output;
    source->FindPin(u"Output", &output);
    ASSERT_EQ(graph->Render(output), S_OK);
    auto seeking = Query<IMediaSeeking>(graph, IID_IMediaSeeking);
    // A rate of 10000 lets the file run unpaced even though the graph keeps its clock: five
    // seconds of samples complete while the clock stands.
    ASSERT_EQ(seeking->SetRate(10000), S_OK);
    auto control = Query<IMediaControl>(graph, IID_IMediaControl);
    auto events = Query<IMediaEventEx>(graph, IID_IMediaEventEx);
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_EQ(NextEvent(events), EC_COMPLETE); // five seconds of file while the clock stands
    LONGLONG position = 0;
    seeking->GetCurrentPosition(&position);
    // 50,000,000 in 100 ns units is the full 5 s clip.
    EXPECT_EQ(position, 50000000);
    control->Stop();
    EXPECT_EQ(m_clock.NowMs(), 1000u);
}

TEST_F(GraphTest, CaptureIntoMp3AndPcmFilesCompleteAtStop)
{
    // Each pass builds a fresh graph, the first into PCM and the second through the first
    // compressor into MP3.
    for (const bool mp3 : {false, true}) {
        SCOPED_TRACE(mp3 ? "mp3" : "pcm");
        auto graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
        auto control = Query<IMediaControl>(graph, IID_IMediaControl);
        auto wavDest = Create<IBaseFilter>(CLSID_WavDest, IID_IBaseFilter);
        auto sink = Create<IFileSinkFilter2>(CLSID_FileWriter, IID_IFileSinkFilter2);
        auto writer = Query<IBaseFilter>(sink, IID_IBaseFilter);
        graph->AddFilter(wavDest, u"WAV Dest File");
        graph->AddFilter(writer, u"writer");
        // The MP3 take is written with a .mpg name; the reader still recognises it as RIFF MP3 by
        // its content.
        const std::string file = mp3 ? "take.mpg" : "take.wav";
        sink->SetFileName(Path(file).c_str(), nullptr);
        Ptr<IBaseFilter> codec;
        if (mp3) {
            auto moniker = FirstMoniker(CLSID_AudioCompressorCategory);
            ASSERT_TRUE(moniker);
            EXPECT_EQ(FriendlyName(moniker), u"MPEG Layer-3");
            ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&codec)), S_OK);
            graph->AddFilter(codec, u"ACM Codec");
            Ptr<IPin> out;
            ASSERT_EQ(codec->FindPin(u"Output", &out), S_OK);
            // Walks the output pin's capabilities and selects the one that is mono, at most 22050
            // Hz and 4000 bytes per second.
            auto config = Query<IAMStreamConfig>(out, IID_IAMStreamConfig);
            int count = 0, size = 0;
            ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
            EXPECT_EQ(size, static_cast<int>(sizeof(AUDIO_STREAM_CONFIG_CAPS)));
            for (int i = 0; i < count; ++i) {
                AM_MEDIA_TYPE* type = nullptr;
                AUDIO_STREAM_CONFIG_CAPS caps{};
                ASSERT_EQ(config->GetStreamCaps(i, &type, reinterpret_cast<BYTE*>(&caps)), S_OK);
                // pbFormat is read as a WAVEFORMATEX: wfx[1] is nChannels, the DWORD at byte 8 is
                // nAvgBytesPerSec, and wfx[7] is wBitsPerSample.
                const auto* wfx = reinterpret_cast<const WORD*>(type->pbFormat);
                const bool wanted = caps.MaximumSampleFrequency == 22050 && wfx[1] == 1 &&
                                    *reinterpret_cast<const DWORD*>(type->pbFormat + 8) == 4000;
                EXPECT_EQ(wfx[7], 0); // bits per sample
                if (wanted) {
                    EXPECT_EQ(config->SetFormat(type), S_OK);
                }
                // GetStreamCaps allocated the media type, so each one is freed, whether or not it
                // was chosen.
                DeleteMediaType(type);
            }
        }
        auto capture = CaptureDevice();
        graph->AddFilter(capture, u"Audio Capture");
        Ptr<IPin> pin;
        ASSERT_EQ(capture->FindPin(u"Capture", &pin), S_OK);
        ASSERT_EQ(graph->Render(pin), S_OK);
        ASSERT_EQ(control->Run(), S_OK);
        // 500 ms at 22050 Hz is 11025 frames. The tolerance is 221 frames (about 10 ms) for PCM
        // and 2200 for MP3.
        m_clock.Advance(500); // all of it is in the file, however late the capture's thread runs
        ASSERT_EQ(control->StopWhenReady(), S_OK);

        auto reader = AudioFileReader::OpenFile((m_dir / file).string());
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->GetKind(), mp3 ? AudioFileReader::Kind::RiffMp3 : AudioFileReader::Kind::Pcm);
        EXPECT_NEAR(double(reader->Frames()), 22050 * 0.5, mp3 ? 2200 : 221);
        if (!mp3) {
            const auto bytes = ReadFile(m_dir / file);
            ASSERT_GT(bytes.size(), 44u);
            // Samples begin after the 44-byte header, and sample i must equal i % 20000, the value
            // the backend produced for frame i.
            const auto* s = reinterpret_cast<const int16_t*>(bytes.data() + 44);
            for (size_t i = 0; i < (bytes.size() - 44) / 2; ++i)
                ASSERT_EQ(s[i], static_cast<int16_t>(i % 20000)) << "no gap, no repeat at " << i;
        } else {
            const auto bytes = ReadFile(m_dir / file);
            // A 12-byte RIFF header, an 8-byte chunk header and a 30-byte MP3 format put the fact
            // chunk at byte 50.
            EXPECT_EQ(std::string(bytes.begin() + 50, bytes.begin() + 54), "fact");
        }
    }
}

TEST_F(GraphTest, PlayerCompletesOnceAndReportsItsPosition)
{
    // 11025 mono samples at 22050 Hz last 500 ms.
    std::vector<int16_t> samples(22050 / 2); // 0.5 s
    const std::string clip = WriteWave("clip.wav", samples, 22050);
    auto graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    auto control = Query<IMediaControl>(graph, IID_IMediaControl);
    auto events = Query<IMediaEventEx>(graph, IID_IMediaEventEx);
    auto seeking = Query<IMediaSeeking>(graph, IID_IMediaSeeking);
    Ptr<IBaseFilter> source;
    ASSERT_EQ(graph->AddSourceFilter(ToU16(clip).c_str(), u"clip", &source), S_OK);
    Ptr<IPin> output;
    ASSERT_EQ(source->FindPin(u"Output", &output), S_OK);
    ASSERT_EQ(graph->Render(output), S_OK); // to a new audio renderer
    // Two rounds: after Stop and a seek back to zero, the same graph must again complete exactly
    // once.
    for (int round = 0; round < 2; ++round) {
        LONGLONG zero = 0;
        ASSERT_EQ(seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
        ASSERT_EQ(control->Run(), S_OK);
        // However late the streaming thread runs, the position catches up with the clock (to
        // within a block) and never passes it.
        m_clock.Advance(300);
        // After 300 ms the position must reach 2,000,000 (0.2 s) and stay at or below 3,000,000
        // (0.3 s), the clock's own time.
        LONGLONG position = 0;
        ASSERT_TRUE(Patiently([&] { return seeking->GetCurrentPosition(&position) == S_OK && position >= 2000000; }))
            << "the position stayed at " << position;
        EXPECT_LE(position, 3000000);
        EXPECT_EQ(NextEvent(events, 10), -1);
        // 300 + 200 ms reaches the clip's 500 ms end, so completion must arrive now and not
        // before.
        m_clock.Advance(200);
        EXPECT_EQ(NextEvent(events), EC_COMPLETE);
        ASSERT_EQ(control->Stop(), S_OK);
        EXPECT_EQ(NextEvent(events, 10), -1);
    }
    // Pausing is announced.
    ASSERT_EQ(control->Pause(), S_OK);
    EXPECT_EQ(NextEvent(events), EC_PAUSED);
    OAFilterState state = -1;
    // The 100 ms timeout lets GetState wait for the pause to settle.
    ASSERT_EQ(control->GetState(100, &state), S_OK);
    EXPECT_EQ(state, State_Paused);
    ASSERT_EQ(control->Stop(), S_OK);
}

TEST_F(GraphTest, DevicesPortsAndVolumesThroughTheEnumerator)
{
    auto capture = CaptureDevice();
    std::vector<std::u16string> inputs;
    Ptr<IEnumPins> pins;
    ASSERT_EQ(capture->EnumPins(&pins), S_OK);
    // Each port becomes an input pin named by its friendly name, and every output pin must be
    // named "Capture".
    for (;;) {
        Ptr<IPin> pin;
        if (pins->Next(1, &pin, nullptr) != S_OK)
            break;
        PIN_DIRECTION direction;
        pin->QueryDirection(&direction);
        PIN_INFO info{};
        pin->QueryPinInfo(&info);
        // Releases the reference that QueryPinInfo added to the filter.
        info.pFilter->Release();
        if (direction == PINDIR_INPUT)
            inputs.push_back(info.achName);
        else
            EXPECT_EQ(std::u16string(info.achName), u"Capture");
    }
    EXPECT_EQ(inputs, (std::vector<std::u16string>{u"Front Mic", u"Line In"}));

    Ptr<IPin> front;
    ASSERT_EQ(capture->FindPin(u"Front Mic", &front), S_OK);
    auto mixer = Query<IAMAudioInputMixer>(front, IID_IAMAudioInputMixer);
    BOOL enabled = TRUE;
    ASSERT_EQ(mixer->get_Enable(&enabled), S_OK);
    // The front port is disabled because "line" is the active port. Enabling it makes "front"
    // active in the backend.
    EXPECT_FALSE(enabled);
    ASSERT_EQ(mixer->put_Enable(TRUE), S_OK);
    EXPECT_EQ(m_backend->Inputs()[0].activePort, "front");
    double level = 0;
    ASSERT_EQ(mixer->get_MixLevel(&level), S_OK);
    // The port's mix level reads the device volume, 0.8 from SetUp.
    EXPECT_DOUBLE_EQ(level, 0.8);
    auto deviceMixer = Query<IAMAudioInputMixer>(capture, IID_IAMAudioInputMixer);
    // 1.5 is rejected and leaves the volume untouched; 0.5 is accepted and reaches the backend.
    EXPECT_EQ(deviceMixer->put_MixLevel(1.5), E_INVALIDARG);
    ASSERT_EQ(deviceMixer->put_MixLevel(0.5), S_OK);
    EXPECT_DOUBLE_EQ(m_backend->Inputs()[0].volume, 0.5);

    // No inputs: the category is empty (S_FALSE, no enumerator).
    SetAudioBackend(std::make_shared<ScriptedAudioBackend>(std::vector<ScriptedAudioBackend::Device>{}, std::nullopt));
    auto devices = Create<ICreateDevEnum>(CLSID_SystemDeviceEnum, IID_ICreateDevEnum);
    Ptr<IEnumMoniker> none;
    EXPECT_EQ(devices->CreateClassEnumerator(CLSID_AudioInputDeviceCategory, &none, 0), S_FALSE);
    EXPECT_EQ(none.p, nullptr);

    // Scripted compressors replace the MPEG Layer-3 one.
    SetScriptedCompressors({{"Test codec", {{1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0, 0, 0}}}});
    auto codec = FirstMoniker(CLSID_AudioCompressorCategory);
    ASSERT_TRUE(codec);
    EXPECT_EQ(FriendlyName(codec), u"Test codec");
    SetScriptedCompressors({});
}

// The server names devices and ports in UTF-8; the calls hand them out as Windows-1252 (the A
// calls) or UTF-16 (property bags, pin names), never as bytes of the other encoding.
TEST_F(GraphTest, ServerNamesReachCallersInTheirEncodings)
{
    InputDevice device;
    device.name = "mic";
    device.friendlyName = "Mikrofon f\xC3\xBCr Kinder";
    // The literal is split so that \x9F does not swallow the hex digit "e" that follows it.
    device.ports = {{"outer", "Au\xC3\x9F" "en"}};
    SetAudioBackend(std::make_shared<ScriptedAudioBackend>(std::vector<ScriptedAudioBackend::Device>{{device, {}}},
                                                           std::nullopt));

    WAVEINCAPSA waveCaps{};
    ASSERT_EQ(waveInGetDevCaps(0, &waveCaps, sizeof waveCaps), MMSYSERR_NOERROR);
    // The two UTF-8 bytes reach the A calls as a single Windows-1252 byte and the property bag as
    // one UTF-16 unit.
    EXPECT_STREQ(waveCaps.szPname, "Mikrofon f\xFCr Kinder");
    MIXERCAPSA mixerCaps{};
    ASSERT_EQ(mixerGetDevCapsA(0, &mixerCaps, sizeof mixerCaps), MMSYSERR_NOERROR);
    EXPECT_STREQ(mixerCaps.szPname, "Mikrofon f\xFCr Kinder");

    auto moniker = FirstMoniker(CLSID_AudioInputDeviceCategory);
    ASSERT_TRUE(moniker);
    EXPECT_EQ(FriendlyName(moniker), u"Mikrofon f\u00FCr Kinder");
    auto capture = Bind(moniker);
    ASSERT_TRUE(capture);
    Ptr<IPin> port;
    EXPECT_EQ(capture->FindPin(u"Au\u00DF" u"en", &port), S_OK);
}

// Delivers two 10 ms chunks of samples, then loses its device.
class VanishingSource final : public AudioSource {
public:
    bool Start(DataCallback data, LostCallback lost) override
    {
        // The thread delivers two 440-byte chunks, each 220 mono 16-bit samples (about 10 ms at
        // 22050 Hz), and then reports the loss. Start returns true before the thread has finished.
        m_thread = std::thread([data, lost] {
            std::vector<uint8_t> bytes(441, 1);
            data(bytes.data(), bytes.size() - 1, 0);
            data(bytes.data(), bytes.size() - 1, 100000);
            lost();
        });
        return true;
    }
    void Stop() override
    {
        // Joins the delivery thread. The destructor calls this as well, so the thread never
        // outlives the source.
        if (m_thread.joinable())
            m_thread.join();
    }
    ~VanishingSource() override { Stop(); }
    const char* Kind() const override { return "vanishing"; }

private:
    std::thread m_thread;
};

TEST_F(GraphTest, FailuresEndTheStreamWithoutBrokenFiles)
{
    // A lost device: event 6, and the file holds what was captured.
    SetCaptureFactory([](const std::string&, const PcmFormat&) { return std::make_unique<VanishingSource>(); });
    {
        auto graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
        auto control = Query<IMediaControl>(graph, IID_IMediaControl);
        auto events = Query<IMediaEventEx>(graph, IID_IMediaEventEx);
        auto wavDest = Create<IBaseFilter>(CLSID_WavDest, IID_IBaseFilter);
        auto sink = Create<IFileSinkFilter2>(CLSID_FileWriter, IID_IFileSinkFilter2);
        auto writer = Query<IBaseFilter>(sink, IID_IBaseFilter);
        graph->AddFilter(wavDest, u"WAV Dest File");
        graph->AddFilter(writer, u"writer");
        sink->SetFileName(Path("lost.wav").c_str(), nullptr);
        // A link someone put under the name the temporary file once had is never written through.
        std::ofstream(m_dir / "victim") << "keep";
        // A symlink under the temporary name must not be followed: afterwards lost.wav is a
        // regular file and victim still holds its 4 bytes.
        std::filesystem::create_symlink(m_dir / "victim", m_dir / "lost.wav.part");
        auto capture = CaptureDevice();
        graph->AddFilter(capture, u"Audio Capture");
        Ptr<IPin> pin;
        capture->FindPin(u"Capture", &pin);
        ASSERT_EQ(graph->Render(pin), S_OK);
        ASSERT_EQ(control->Run(), S_OK);
        EXPECT_EQ(NextEvent(events), EC_STREAM_ERROR_STOPPED);
        control->Stop();
        EXPECT_FALSE(std::filesystem::is_symlink(m_dir / "lost.wav"));
        EXPECT_EQ(std::filesystem::file_size(m_dir / "victim"), 4u);
        const auto bytes = ReadFile(m_dir / "lost.wav");
        // Two 440-byte chunks give 880 data bytes after the 44-byte header; bytes 40 and 41 hold
        // the data size, little-endian.
        ASSERT_EQ(bytes.size(), 44u + 880u);
        EXPECT_EQ(bytes[40] | bytes[41] << 8, 880);
    }
    SetCaptureFactory({});

    // A target that cannot be written: running fails, nothing is left behind.
    {
        auto graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
        auto control = Query<IMediaControl>(graph, IID_IMediaControl);
        auto sink = Create<IFileSinkFilter2>(CLSID_FileWriter, IID_IFileSinkFilter2);
        auto writer = Query<IBaseFilter>(sink, IID_IBaseFilter);
        graph->AddFilter(writer, u"writer");
        // The folder does not exist, so Run fails, and the writer must not create it.
        sink->SetFileName(Path("missing-folder/x.wav").c_str(), nullptr);
        auto capture = CaptureDevice();
        graph->AddFilter(capture, u"Audio Capture");
        Ptr<IPin> pin;
        capture->FindPin(u"Capture", &pin);
        ASSERT_EQ(graph->Render(pin), S_OK);
        EXPECT_TRUE(FAILED(control->Run()));
        EXPECT_FALSE(std::filesystem::exists(m_dir / "missing-folder"));
    }

    // Sources that are no sound, or missing; classes nobody registered.
    auto graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    std::ofstream(m_dir / "text.wav") << "not a sound";
    Ptr<IBaseFilter> source;
    // A file with no sound in it gets a specific error; a missing file needs only to fail.
    EXPECT_EQ(graph->AddSourceFilter(Path("text.wav").c_str(), nullptr, &source), VFW_E_UNSUPPORTED_STREAM);
    EXPECT_TRUE(FAILED(graph->AddSourceFilter(Path("none.wav").c_str(), nullptr, &source)));
    void* object = nullptr;
    const GUID unknown = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    IStorage* storage = nullptr;
    // Compound storage is not implemented and says so rather than failing in some other way.
    EXPECT_EQ(StgCreateDocfile(u"x", STGM_CREATE, 0, &storage), E_NOTIMPL);
}

} // namespace
