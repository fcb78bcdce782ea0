// The multi-file player, the static sound buffer player, the master volume without a server and
// the synthesis engine's binding, on the null output and the virtual clock.
#include "TalkoraTestSupport.h"

#include "talkora/DirectSound.h"
#include "talkora/MultiMP3.h"
#include "talkora/Volume.h"
#include "outside/onsetfilter/testing/RegisterOnsetFilter.h"
#include "platform/base/ResourceBytes.h"
#include "platform/ui/VirtualClock.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace talkora_test;

namespace {

// Exposes the filter graph, so tests can look for filters the player inserts.
class TestMultiMP3 : public CMultiMP3 {
public:
    using CMultiMP3::m_pGraph;
};

// At 22050 samples per second: 0.01 s gives 220 samples, which is 440 bytes of 16-bit mono data.
std::vector<int16_t> Tone(double frequency, double seconds)
{
    return Sine(frequency, seconds, 22050, 12000);
}

class Players : public ::testing::Test {
protected:
    void SetUp() override { setenv("PELLIX_AUDIO_OUTPUT", "null", 1); }

    CString Clip(const char* name, double seconds, double frequency = 440)
    {
        const std::string path = dir.Path() + "/" + name;
        WriteBytes(path, PcmWave(Tone(frequency, seconds), 22050, 1));
        return CString(path.c_str());
    }
    static bool Connected(ULONG_PTR handle)
    {
        // The handle returned by LoadFile is the source filter itself. The pin references taken
        // here are released before returning.
        auto* source = reinterpret_cast<IBaseFilter*>(handle);
        IPin* output = nullptr;
        IPin* peer = nullptr;
        source->FindPin(u"Output", &output);
        const bool connected = output && output->ConnectedTo(&peer) == S_OK;
        if (peer)
            peer->Release();
        if (output)
            output->Release();
        return connected;
    }

    TempDir dir;
    pellix::ui::VirtualClock clock;
};

TEST_F(Players, SecondClipCutsTheFirstAndPlayTimeFollowsTheClock)
{
    TestMultiMP3 player;
    ASSERT_EQ(player.Init(nullptr), 1);
    const CString first = Clip("first.wav", 3.0, 440);
    const CString second = Clip("second.wav", 3.0, 660);
    const ULONG_PTR a = player.LoadFile(first);
    const ULONG_PTR b = player.LoadFile(second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(player.Play(a), 1);
    EXPECT_TRUE(Connected(a));
    // 150 ticks move the clock 1.5 s, and the loop below waits until the renderer has caught up to
    // at least 1440 ms.
    Tick(clock, 150);
    // The clock moved 1.5 s; on a loaded machine the renderer's thread may still be catching up.
    while (player.GetCurPlayTime() < 1440)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NEAR(double(player.GetCurPlayTime()), 1500, 60);
    EXPECT_EQ(player.Resume(), 0); // running, not paused
    EXPECT_EQ(player.GetIsRunning(), 1);
    // Playing b disconnects a's source and restarts the play time near zero.
    EXPECT_EQ(player.Play(b), 1);
    EXPECT_FALSE(Connected(a));
    EXPECT_TRUE(Connected(b));
    EXPECT_LT(player.GetCurPlayTime(), 100);
    // The length is in 100 ns units: 3 s × 10,000,000 = 30,000,000.
    EXPECT_EQ(player.GetLength(), 30000000);
    EXPECT_EQ(player.Pause(), 1);
    EXPECT_EQ(player.Resume(), 1);

    // A name that was never loaded cannot be played or unloaded.
    EXPECT_EQ(player.Play(CString("never-loaded.wav")), 0);
    EXPECT_EQ(player.UnLoadFile(CString("never-loaded.wav")), 0);
    EXPECT_EQ(player.SetUserData(5, a), 1);
    ULONG_PTR value = 0;
    EXPECT_EQ(player.GetUserData(value, a), 1);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(player.UnLoadFile(first), 1);
    EXPECT_EQ(player.IsValidHandle(a), 0);
    EXPECT_EQ(player.UnLoadAllFiles(), 1);
}

TEST_F(Players, GainStageJoinsAtTheNextPlay)
{
    ASSERT_TRUE(pellix::onsetfilter::testing::RegisterOnsetFilter());
    TestMultiMP3 player;
    // A gain set before Init is kept, and the onset stage is inserted into the graph at the next
    // Play.
    EXPECT_EQ(player.SetGain(2.0), 1); // before Init
    ASSERT_EQ(player.Init(nullptr), 1);
    const ULONG_PTR clip = player.LoadFile(Clip("clip.wav", 1.0));
    EXPECT_EQ(player.Play(clip), 1);
    IBaseFilter* gain = nullptr;
    ASSERT_EQ(player.m_pGraph->FindFilterByName(u"Onset Detect", &gain), S_OK);
    gain->Release();
    EXPECT_EQ(player.Play(clip), 1); // and every later play goes through it
}

TEST_F(Players, PlayThatCannotConnectFails)
{
    ASSERT_TRUE(pellix::onsetfilter::testing::RegisterOnsetFilter());
    TestMultiMP3 player;
    ASSERT_EQ(player.Init(nullptr), 1);
    ASSERT_EQ(player.SetGain(1.0), 1);
    WriteBytes(dir.Path() + "/eight.wav", EightBitWave(22050, 11025));
    const ULONG_PTR clip = player.LoadFile(CString((dir.Path() + "/eight.wav").c_str()));
    ASSERT_NE(clip, 0u);
    // The 8-bit clip cannot be connected to the onset stage, so Play returns 0 and the last error
    // names the failed connection.
    EXPECT_EQ(player.Play(clip), 0);
    EXPECT_EQ(player.GetLastError(), "Connect File to pPin, pPinOnsetIn");
}

// --- Static sound buffer ------------------------------------------------------------------------

std::string WaveImage(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(WaveImage, ParserAcceptsOnlyWellFormedImages)
{
    // The good image has the plain layout: RIFF header, "fmt " size at offset 16, data size at
    // offset 40.
    const std::string good = WaveImage(PcmWave(Tone(440, 0.01), 22050, 1));
    auto with = [&](size_t at, const std::string& bytes) {
        std::string image = good;
        image.replace(at, bytes.size(), bytes);
        return image;
    };
    const std::string le14("\x0c\x00\x00\x00", 4);       // "fmt " of 12 bytes
    const std::string huge("\xff\xff\x00\x00", 4);       // a data chunk past the image
    // Puts a LIST chunk of 3 bytes plus one padding byte in front of "fmt ", which checks that the
    // parser skips odd chunks including their pad.
    std::string listFirst = good.substr(0, 12) + std::string("LIST\x03\x00\x00\x00" "abc\0", 12) + good.substr(12);
    listFirst.replace(4, 4, std::string("\x2f\x02\x00\x00", 4)); // RIFF length + 12 (odd chunk padded)
    struct Case {
        const char* name;
        std::string image;
        size_t size;
        int ok;
    } cases[] = {
        {"good", good, good.size(), 1},
        {"padded odd chunk first", listFirst, listFirst.size(), 1},
        {"short fmt", with(16, le14), good.size(), 0},
        {"data past the image", with(40, huge), good.size(), 0},
        {"cut image", good, 50, 0},
        {"not RIFF", with(0, "RIFX"), good.size(), 0},
        {"not WAVE", with(8, "AVI "), good.size(), 0},
        {"RIFF length shorter than the data", with(4, std::string("\x10\x00\x00\x00", 4)), good.size(), 0},
    };
    for (const Case& c : cases) {
        WAVEFORMATEX format{};
        const void* data = nullptr;
        DWORD size = 0;
        // Fills format, the data pointer and its size from the image and returns 1, or returns 0
        // for every malformed case above.
        EXPECT_EQ(CDirectSound::ParseWaveImage(c.image.data(), c.size, format, data, size), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(format.nSamplesPerSec, 22050u) << c.name;
            EXPECT_EQ(size, 2u * 220) << c.name;
        }
    }
}

class TestDirectSound : public CDirectSound {
public:
    // Reads the sound buffer's status flags, or 0 when no buffer exists.
    DWORD Status()
    {
        DWORD status = 0;
        if (m_pBuffer)
            m_pBuffer->GetStatus(&status);
        return status;
    }
    IDirectSoundBuffer* Buffer() { return m_pBuffer; }
};

TEST_F(Players, DirectSoundPlaysAWaveResource)
{
    HINSTANCE module = pellix::RegisterResourceModule("talkora_test_app");
    pellix::AddNamedResource(module, "WAVE", 4711, WaveImage(PcmWave(Tone(440, 0.5), 22050, 1)));
    TestDirectSound sound;
    EXPECT_EQ(sound.Create(4711u), 1);
    EXPECT_TRUE(sound.IsValid());
    // 0.5 s of 16-bit mono at 22050 samples per second is 11025 samples × 2 = 22050 bytes.
    EXPECT_EQ(sound.GetDataSize(), 22050u);
    // A start position past the data is clamped to the end of the data.
    sound.Play(1000000); // beyond the data: starts at its end
    EXPECT_EQ(sound.GetPlayPosition(), 22050u);
    sound.Play(0);
    EXPECT_TRUE(sound.Status() & DSBSTATUS_PLAYING);
    // Disabling sound stops the buffer and makes later Play calls do nothing until it is enabled
    // again. EnableSound returns the object, so Continue can be chained.
    sound.EnableSound(FALSE);
    EXPECT_FALSE(sound.Status() & DSBSTATUS_PLAYING);
    sound.Play(0);
    EXPECT_FALSE(sound.Status() & DSBSTATUS_PLAYING);
    sound.EnableSound(TRUE).Continue();
    EXPECT_TRUE(sound.Status() & DSBSTATUS_PLAYING);
    // There is no resource with id 4712, so Create fails.
    EXPECT_EQ(sound.Create(4712u), 0);
    pellix::UnregisterResourceModule(module);
}

int g_createCalls = 0;
// Counts its calls and always reports a missing driver.
HRESULT NoDriver(const GUID*, LPDIRECTSOUND*, IUnknown*)
{
    ++g_createCalls;
    return DSERR_NODRIVER;
}

TEST_F(Players, DirectSoundWithoutTheSoundLibrary)
{
    const std::string image = WaveImage(PcmWave(Tone(440, 0.1), 22050, 1));
    // Without a create function, Create fails and the object stays invalid, and Play on it has no
    // effect.
    talkora::SetDirectSoundCreateForTesting(nullptr);
    {
        CDirectSound sound;
        EXPECT_EQ(sound.Create(const_cast<char*>(image.data()), static_cast<DWORD>(image.size())), 0);
        sound.Play();
        EXPECT_FALSE(sound.IsValid());
    }
    // A missing driver is retried ten times, 500 ms apart on the clock.
    talkora::SetDirectSoundCreateForTesting(&NoDriver);
    {
        CDirectSound sound;
        const uint64_t before = clock.NowMs();
        EXPECT_EQ(sound.Create(const_cast<char*>(image.data()), static_cast<DWORD>(image.size())), 0);
        EXPECT_EQ(g_createCalls, 10);
        // Ten attempts with 500 ms between them make nine pauses, 4500 ms on the clock.
        EXPECT_EQ(clock.NowMs() - before, 4500u);
    }
    talkora::ResetDirectSoundCreateForTesting();
}

// The first search for the device finds none and leaves a handler to run during the pause
// before the next; later searches make the platform's device.
struct DeviceSearch {
    static inline std::function<void()> duringPause;
    static inline std::vector<LPDIRECTSOUND> made;
    static HRESULT Create(const GUID* guid, LPDIRECTSOUND* device, IUnknown* outer)
    {
        // The handler runs once: the first call queues it and reports no driver, which makes the
        // caller pause and retry.
        if (auto handler = std::exchange(duringPause, nullptr)) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), handler, Qt::QueuedConnection);
            return DSERR_NODRIVER;
        }
        const HRESULT hr = DirectSoundCreate(guid, device, outer);
        made.push_back(*device);
        return hr;
    }
};

TEST_F(Players, DirectSoundSearchSurvivesWhatHappensDuringItsPause)
{
    const std::string image = WaveImage(PcmWave(Tone(440, 0.1), 22050, 1));
    auto create = [&](CDirectSound& sound) {
        return sound.Create(const_cast<char*>(image.data()), static_cast<DWORD>(image.size()));
    };
    talkora::SetDirectSoundCreateForTesting(&DeviceSearch::Create);
    DeviceSearch::made.clear();
    {
        // Deleted meanwhile: nothing of it is touched afterwards.
        auto* doomed = new CDirectSound;
        DeviceSearch::duringPause = [doomed] { delete doomed; };
        EXPECT_EQ(create(*doomed), 0);
        // The device search is dropped once the object is gone, so no device is made.
        EXPECT_TRUE(DeviceSearch::made.empty());
    }
    {
        // Another object makes the shared device meanwhile: it is shared, not replaced.
        CDirectSound waiting;
        std::unique_ptr<CDirectSound> other;
        DeviceSearch::duringPause = [&] {
            other = std::make_unique<CDirectSound>();
            EXPECT_EQ(create(*other), 1);
        };
        // The other object makes the device during the pause, and the waiting retry uses that
        // static device instead of making a second one.
        EXPECT_EQ(create(waiting), 1);
        ASSERT_EQ(DeviceSearch::made.size(), 1u);
        EXPECT_EQ(CDirectSound::m_lpDirectSound, DeviceSearch::made[0]);
        EXPECT_TRUE(waiting.IsValid());
        EXPECT_TRUE(other->IsValid());
    }
    // The shared device is released once both objects are gone.
    EXPECT_EQ(CDirectSound::m_lpDirectSound, nullptr);
    talkora::ResetDirectSoundCreateForTesting();
}

// --- Master volume without a server -------------------------------------------------------------

TEST(Volume, WithoutAMixerEverythingIsZero)
{
    // This test only runs when no mixer device exists.
    if (mixerGetNumDevs() != 0)
        GTEST_SKIP() << "a sound server is running: the server tests cover the mixer";
    CVolume volume;
    EXPECT_EQ(volume.IsMixerAvaiable(), 0);
    EXPECT_EQ(volume.Get(), 0u);
    EXPECT_EQ(volume.GetMinimum(), 0u);
    EXPECT_EQ(volume.GetMaximum(), 0u);
    // Without a mixer every reading is 0, and Set has nothing to change.
    volume.Set(1234);
    TestTTS tts;
    EXPECT_EQ(tts.GetVolume(0), 0);
    // GetVolume(0) fails with error 10 when no mixer exists.
    EXPECT_EQ(tts.m_nLastError, 10);
}

// --- Engine binding -----------------------------------------------------------------------------

TEST(Engine, BindingResolvesEachNameOnce)
{
    const CString full(TALKORA_ENGINES "/full/lhsp01.dll");
    {
        TestTTS tts;
        // Loading the same library twice keeps the first module handle, and all 21 entry points
        // resolve.
        EXPECT_EQ(tts.LoadAPI(full), 1);
        const HMODULE first = tts.m_hEngine;
        EXPECT_EQ(tts.LoadAPI(full), 1);
        EXPECT_EQ(tts.m_hEngine, first);
        for (int i = 0; i < 21; ++i)
            EXPECT_NE(tts.m_pfnEngine[i], nullptr) << CTTS::kEngineNames[i];
        // A loaded engine supplies the text for an error number.
        EXPECT_EQ(tts.CreateErrorMessage("SetText", 7), "SetText fehlgeschlagen !\nFehlernummer : 7\nFehlertext: Engine error 7");
        // No output instance is ever opened: engine members fail with the text, without waiting.
        EXPECT_EQ(tts.Speek(1), 0);
        EXPECT_EQ(tts.m_strLastError, "Speek: Funktion-Pointer ist NULL");
        EXPECT_EQ(tts.SetEscapeSequence('~'), 0);
        EXPECT_EQ(tts.m_strLastError, "SetEscapeSequence: Funktion-Pointer ist NULL");
        tts.UnLoadAPI();
        EXPECT_EQ(tts.m_hEngine, nullptr);
        // After UnLoadAPI the module is no longer mapped: it was loaded once and freed once.
        EXPECT_EQ(GetModuleHandle(pellix::FindLibraryFile(full).c_str()), nullptr); // loaded once, freed once
        tts.UnLoadAPI(); // nothing loaded: nothing happens
    }
    TestTTS partial;
    EXPECT_EQ(partial.LoadAPI(CString(TALKORA_ENGINES "/partial/lhsp01.dll")), 1);
    int missing = 0;
    for (int i = 0; i < 21; ++i)
        missing += partial.m_pfnEngine[i] ? 0 : 1;
    // Three of the 21 names are missing from this library. The error text then falls back to the
    // bare number.
    EXPECT_EQ(missing, 3);
    EXPECT_EQ(partial.CreateErrorMessage("SetText", 7), "SetText fehlgeschlagen !\nFehlernummer : 7\nFehlertext: Fehlernummer: 7");
    TestTTS none;
    EXPECT_EQ(none.LoadAPI(CString(TALKORA_ENGINES "/nowhere/lhsp01.dll")), 0);
    // Neither an absent path nor the default path loads, and both leave the start-failure text.
    EXPECT_EQ(none.LoadAPI(), 0);
    EXPECT_EQ(none.m_strLastError, "Sprachausgabe kann nicht gestartet werden");
}

} // namespace
