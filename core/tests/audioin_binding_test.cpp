// The engine's audio-input binding without an engine, the microphone names and the
// listen-to-yourself loop on scripted capture.
#include "core/classes/app/WinAppEx.h"
#include "core/classes/audio/AbstractAudioinClass.h"
#include "core/tests/TestDir.h"
#include "platform/base/Clock.h"
#include "platform/base/Registry.h"
#include "platform/media/AudioInput.h"
#include "platform/ui/Controls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace {

using pellix::media::ScriptedAudioBackend;

// Makes the protected members FullDuplexHere, GetUsedMicoName and SetUsedMicoName callable from
// the tests; it adds nothing else.
class TestAudioin : public CAbstractAudioinClass {
public:
    using CAbstractAudioinClass::FullDuplexHere;
    using CAbstractAudioinClass::GetUsedMicoName;
    using CAbstractAudioinClass::SetUsedMicoName;
};

// Builds one scripted capture device with a single microphone port, which is also the active one.
// The sample callback ignores its position and count arguments and returns the same level every
// time, so level 0 gives steady silence and 16000 gives a steady loud input.
ScriptedAudioBackend::Device Device(const std::string& name, int16_t level = 0)
{
    ScriptedAudioBackend::Device d;
    d.info.name = name;
    d.info.friendlyName = name;
    d.info.ports = {{"analog-input-mic", "Microphone"}};
    d.info.activePort = "analog-input-mic";
    d.samples = [level](uint64_t, unsigned) { return level; };
    return d;
}

// Each test gets its own registry with the key "AudioinTest" already created. The application's
// m_pszAppName matches that key, so values stored for the microphone land there, as the non-string
// test below relies on.
class AudioinBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("audioin");
        std::filesystem::create_directories(m_dir);
        const pellix::registry::HiveFiles files = pellix::registry::HiveFiles::InFolder(m_dir.string(), 0);
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvath Applications\\AudioinTest"), ERROR_SUCCESS);
        m_app = std::make_unique<CWinAppEx>();
        m_app->m_pszAppName = "AudioinTest";
    }
    // The application goes first, while the registry store still exists. Then the global backend
    // and the sink and capture factories are cleared so no later test inherits them. The store is
    // cleared last, and only after that is its folder removed.
    void TearDown() override
    {
        m_app.reset();
        pellix::media::SetAudioBackend(nullptr);
        pellix::media::SetCaptureFactory({});
        pellix::media::SetDefaultSinkFactory({});
        pellix::registry::SetDefaultStore(nullptr);
        std::filesystem::remove_all(m_dir);
    }
    // Replaces the process-wide audio backend, so every device query after this call sees exactly
    // these devices.
    void UseDevices(std::vector<ScriptedAudioBackend::Device> devices)
    {
        pellix::media::SetAudioBackend(std::make_shared<ScriptedAudioBackend>(std::move(devices), std::nullopt));
    }

    std::filesystem::path m_dir;
    std::unique_ptr<CWinAppEx> m_app;
};

// A load from a path that does not exist leaves the object unloaded. After that, every call
// answers 1000, the error text is empty and no full duplex is reported.
TEST_F(AudioinBinding, UnloadedObjectAnswers1000Everywhere)
{
    TestAudioin audioin;
    DWORD value = 7;
    int n = 0;
    _AUDIOIN_INFO info{};
    EXPECT_FALSE(audioin.APILoaded());
    EXPECT_FALSE(audioin.LoadAPI("/nonexistent/vocon3200api.dll"));
    for (long result : {audioin.audioinOpen(0xFFFFFFFFu), audioin.audioinStart(), audioin.audioinStop(),
                        audioin.audioinGetSamples(&value, nullptr, &info), audioin.audioinGetSamplingFrequency(&value),
                        audioin.audioinGetVersion(&value), audioin.audioinGetVolume(&value),
                        audioin.audioinSetVolume(1), audioin.audioOutSetLineVolume(0, &value, &n),
                        audioin.EnableMicMixer(1, 0, &n, &value), audioin.audioinClose()})
        EXPECT_EQ(result, 1000);
    // value started at 7, so this shows that no failing call wrote through its out-parameters.
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(audioin.audioinErrorGetString(5), CString());
    EXPECT_FALSE(audioin.FullDuplexHere());
}

// Each known code maps to a fixed text padded with spaces. Codes without an entry, here 1, 21 and
// 32, all get the "unspecified error" text.
TEST_F(AudioinBinding, WaveErrorTexts)
{
    const std::pair<UINT, const char*> cases[] = {
        {0, " no error "}, {2, " device ID out of range "}, {11, " invalid parameter passed "},
        {12, " handle being used simultaneously on another thread (eg callback) "},
        {20, " driver does not call DriverCallback "}, {33, " There are still buffers in the queue "},
        {1, " unspecified error "}, {21, " unspecified error "}, {32, " unspecified error "}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(CAudioLoop::GetWaveErrorText(code), CString(text)) << code;
}

TEST_F(AudioinBinding, MicrophoneListAndDeviceLookup)
{
    TestAudioin audioin;
    // The combo box is a child control, so it needs a created parent window.
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Mikrofon", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    CComboBox box;
    ASSERT_TRUE(box.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 200, 200), &parent, 1));

    // With no devices at all, the fill returns -2 and leaves one placeholder line in a disabled
    // box.
    UseDevices({});
    EXPECT_EQ(audioin.FillComboBoxWithMic(box, "x"), -2);
    ASSERT_EQ(box.GetCount(), 1);
    CString text;
    box.GetLBText(0, text);
    EXPECT_EQ(text, pellix::FromUtf8("<Kein Mikrofon verfügbar>"));
    EXPECT_FALSE(box.IsWindowEnabled());

    UseDevices({Device("alsa_input.one"), Device("alsa_input.two")});
    const std::vector<CString> texts = AudioinMicrophoneTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_GE(texts[1].Find(" - "), 1);
    EXPECT_EQ(audioin.FillComboBoxWithMic(box, "unknown"), -1);
    EXPECT_EQ(box.GetCount(), 3);
    EXPECT_EQ(box.GetCurSel(), 0);
    EXPECT_TRUE(box.IsWindowEnabled());
    EXPECT_EQ(audioin.FillComboBoxWithMic(box, texts[1]), 2);
    EXPECT_EQ(box.GetCurSel(), 2);

    // Lookups by name return the index in the device list, not the box line: texts[1] gives 1. The
    // default-device text and unknown names give -1.
    EXPECT_EQ(audioin.GetMixerFromName(pellix::FromUtf8("<Standardgerät>")), -1);
    EXPECT_EQ(audioin.GetMixerFromName(texts[1]), 1);
    EXPECT_EQ(audioin.GetMixerFromName("nothing like it"), -1);
    // An empty name stands for the stored microphone.
    EXPECT_EQ(audioin.GetMixerFromName(""), -1);
    // Once texts[1] is stored in the registry, an empty name resolves through it to device 1.
    CString stored = texts[1];
    ASSERT_TRUE(audioin.SetUsedMicoName(stored));
    CString read;
    ASSERT_TRUE(audioin.GetUsedMicoName(read));
    EXPECT_EQ(read, texts[1]);
    EXPECT_EQ(audioin.GetMixerFromName(""), 1);

    // With only one device, any unknown name resolves to 0, that only microphone. The
    // default-device text still gives -1.
    UseDevices({Device("alsa_input.only")});
    EXPECT_EQ(audioin.GetMixerFromName("any name"), 0);
    EXPECT_EQ(audioin.GetMixerFromName(pellix::FromUtf8("<Standardgerät>")), -1);
}

TEST_F(AudioinBinding, NonStringMicrophoneValueIsNotAName)
{
    TestAudioin audioin;
    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvath Applications\\AudioinTest"), ERROR_SUCCESS);
    // A microphone value stored as a DWORD instead of a string is not taken as a name, so the read
    // fails.
    ASSERT_EQ(key.SetDWORDValue("Mikrofon", 5), ERROR_SUCCESS);
    CString name;
    EXPECT_FALSE(audioin.GetUsedMicoName(name));
}

// Records what reaches the output.
class RecordingSink : public pellix::media::AudioSink {
public:
    // The test and the loop thread share the pair: Play appends under the mutex on the loop's
    // thread while the test thread polls the size. Play always reports success.
    explicit RecordingSink(std::shared_ptr<std::pair<std::mutex, std::vector<uint8_t>>> out) : m_out(std::move(out)) {}
    bool Play(const uint8_t* data, size_t size, const std::atomic<bool>&) override
    {
        std::lock_guard lock(m_out->first);
        m_out->second.insert(m_out->second.end(), data, data + size);
        return true;
    }
    const char* Kind() const override { return "null"; }

private:
    std::shared_ptr<std::pair<std::mutex, std::vector<uint8_t>>> m_out;
};

TEST_F(AudioinBinding, LoopPlaysInputBlocksAndSilenceBehindThem)
{
    // A loud constant input, so the bytes taken from input are easy to tell from the silent
    // filler.
    UseDevices({Device("alsa_input.loud", 16000)});
    auto played = std::make_shared<std::pair<std::mutex, std::vector<uint8_t>>>();
    pellix::media::SetDefaultSinkFactory(
        [played](const pellix::media::PcmFormat&) { return std::make_unique<RecordingSink>(played); });

    // The thread is created suspended so that m_bAutoDelete can be cleared before it runs.
    // Otherwise it could delete itself on exit, and the later WaitForExit and delete would touch a
    // freed object.
    auto* loop = static_cast<CAudioLoop*>(
        AfxBeginThread(RUNTIME_CLASS(CAudioLoop), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    ASSERT_NE(loop, nullptr);
    loop->m_bAutoDelete = FALSE;
    loop->ResumeThread();
    loop->Enable(TRUE);
    loop->PostThreadMessage(CAudioLoop::WM_LOOP, 4, 0);
    // The test treats 2 * 2 * 22050 = 88200 bytes as one output buffer and half of that, 44100
    // bytes, as one input block.
    const size_t outBytes = 2 * 2 * 22050;
    // Waits up to 15 s for two whole buffers. The result is asserted only after the thread has
    // been stopped and deleted, so a timeout does not leave a running thread behind.
    const bool enough = pellix::WaitUntil(
        [&] {
            std::lock_guard lock(played->first);
            return played->second.size() >= 2 * outBytes;
        },
        15000);
    // A WM_LOOP with 0 stops the loop; the thread then gets 10 s to exit.
    loop->PostThreadMessage(CAudioLoop::WM_LOOP, 0, 0);
    ASSERT_TRUE(loop->WaitForExit(10000));
    delete loop;
    ASSERT_TRUE(enough);

    std::lock_guard lock(played->first);
    const std::vector<uint8_t>& bytes = played->second;
    // The first buffer went out before any input; the second carries the first input block.
    for (size_t i = 0; i < outBytes; ++i)
        ASSERT_EQ(bytes[i], 0x80) << i;
    // Of the second buffer's first 44100 bytes, more than half must differ from the 0x80 filler.
    // All bytes after them, up to 176400, must be filler again.
    const size_t inBytes = outBytes / 2;
    size_t loud = 0;
    for (size_t i = outBytes; i < outBytes + inBytes; ++i)
        loud += bytes[i] != 0x80 ? 1 : 0;
    EXPECT_GT(loud, inBytes / 2);
    for (size_t i = outBytes + inBytes; i < 2 * outBytes; ++i)
        ASSERT_EQ(bytes[i], 0x80) << i;
}

} // namespace
