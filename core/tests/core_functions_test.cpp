/*
 * Tests the core helper functions: screen metrics against a monitor query the fixture replaces,
 * hex parsing, colour blending and text conversion, the tone generator on a virtual clock and a
 * recording sink, and the recursive folder helpers on a fresh temporary tree. Each fixture
 * installs its hooks in SetUp and removes them in TearDown, so state such as the clock, the sink
 * factory, the beep mode and the monitor query does not leak into later tests.
 */
#include "core/CoreFunctions.h"

#include "platform/base/Clock.h"
#include "platform/media/AudioSink.h"
#include "platform/media/WaveOut.h"
#include "platform/media/tests/MediaTestClock.h"

#include "core/tests/TestDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;
using pellix::core::MonitorInfo;

namespace {

// --- Screen --------------------------------------------------------------------------------

RECT g_testMonitor{0, 0, 1920, 1080};

class FixedMonitor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every screen function in these tests reads this query, so changing g_testMonitor between
        // calls changes the monitor they see; physical size and scale stay fixed.
        pellix::core::SetMonitorQuery([](MonitorInfo& info) {
            info.rect = g_testMonitor;
            info.physicalMm = SIZE{531, 299};
            info.scale = 1.25;
            return true;
        });
    }
    void TearDown() override { pellix::core::SetMonitorQuery(nullptr); }
};

TEST_F(FixedMonitor, MillimetresToPixelsAgainstTheReferenceMonitor)
{
    struct Case {
        RECT monitor;
        int mm;
        UINT diagonal;
        int pixels;
    };
    // The pixel count scales with the larger side against 1024: 1920 gives 60 and 1024 gives 32
    // for 10 mm. A diagonal of 17 gives the same as 0, and 34 halves the result to 30.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 10, 0, 60},
        {{0, 0, 1920, 1080}, 10, 17, 60},
        {{0, 0, 1920, 1080}, 10, 34, 30},
        {{0, 0, 1080, 1920}, 10, 0, 60},  // portrait: the larger side counts
        {{0, 0, 1024, 768}, 10, 0, 32},
        {{0, 0, 1024, 768}, 0, 0, 0},
        {{1920, 1080, 0, 0}, 10, 0, 60},  // a reversed rectangle is normalised
    };
    for (const auto& c : cases) {
        g_testMonitor = c.monitor;
        EXPECT_EQ(ConvertMillimeterToPixel(c.mm, c.diagonal), c.pixels)
            << c.mm << " mm, " << c.diagonal << " in, " << c.monitor.right << "x" << c.monitor.bottom;
    }
    // Restores the shared rectangle so later tests in this fixture start from 1920x1080.
    g_testMonitor = RECT{0, 0, 1920, 1080};
}

TEST_F(FixedMonitor, ScreenSizeAndScale)
{
    g_testMonitor = RECT{0, 0, 1080, 1920};
    EXPECT_EQ(GetScreenSize(), CSize(1080, 1920));
    // The larger side over 1024: 1920 / 1024 = 1.875, and 1024 gives 1.0.
    EXPECT_DOUBLE_EQ(GetScalingfactor(), 1.875);
    g_testMonitor = RECT{0, 0, 1024, 768};
    EXPECT_DOUBLE_EQ(GetScalingfactor(), 1.0);
    EXPECT_EQ(GetMonitorSize(), 17u);
    EXPECT_DOUBLE_EQ(GetScaleFactorForAktMonitor(), 1.25);
    int flag = 7;
    // The flag is preset to 7 so the test can see the call reset it to 0 while returning the
    // query's physical millimetres.
    EXPECT_EQ(GetPysicalScreenSize(&flag), CSize(531, 299));
    EXPECT_EQ(flag, 0);
    g_testMonitor = RECT{0, 0, 1920, 1080};
}

// With no query installed and no main window, the desktop is measured and the scale falls back to
// 1.0.
TEST(ScreenWithoutMainWindow, UsesTheDesktopAndNoScale)
{
    RECT rect{};
    EXPECT_TRUE(GetScreenSize(&rect));
    EXPECT_GT(rect.right - rect.left, 0);
    EXPECT_DOUBLE_EQ(GetScaleFactorForAktMonitor(), 1.0);
}

// --- Text and numbers ----------------------------------------------------------------------

TEST(CoreFunctions, HexadecimalText)
{
    // Parsing stops at the first non-hex character, so "12G4" reads only 0x12 = 18. Empty text, a
    // bare prefix or a leading invalid character yields 0.
    const std::pair<const char*, int> cases[] = {
        {"0x1F", 31}, {"ff", 255}, {"12G4", 18}, {"", 0}, {"0X", 0}, {"G", 0}, {"7fffffff", 0x7fffffff},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(htoi(text), value) << text;
    EXPECT_EQ(htoi(nullptr), 0);
}

TEST(CoreFunctions, ColourBetweenTwoColours)
{
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    // Each channel moves from the first colour towards the second by the factor. 255 halfway to 0
    // is 127.5, truncated to 127; at 0.25, 100 towards 0 gives 75 and 200 towards 0 gives 150.
    EXPECT_EQ(GetZwischenFarbe(white, black, 0.5), RGB(127, 127, 127));
    EXPECT_EQ(GetZwischenFarbe(RGB(10, 200, 30), black, 0.0), RGB(10, 200, 30));
    EXPECT_EQ(GetZwischenFarbe(RGB(10, 200, 30), RGB(110, 0, 31), 1.0), RGB(110, 0, 31));
    EXPECT_EQ(GetZwischenFarbe(RGB(0, 100, 200), RGB(100, 0, 0), 0.25), RGB(25, 75, 150));
    // Far outside 0..1 stays a colour, without undefined conversions.
    GetZwischenFarbe(white, black, 1e300);
}

TEST(CoreFunctions, AnsiAndWideText)
{
    // The output is preset to a non-null value to prove that a null input clears it and still
    // reports S_OK.
    LPWSTR wide = reinterpret_cast<LPWSTR>(1);
    EXPECT_EQ(AnsiToUnicode(nullptr, &wide), S_OK);
    EXPECT_EQ(wide, nullptr);

    const char text[] = {'G', 'r', '\xFC', '\xDF', 'e', 0}; // "Grüße" in Windows-1252
    ASSERT_EQ(AnsiToUnicode(text, &wide), S_OK);
    EXPECT_EQ(std::u16string(wide), u"Grüße");
    LPSTR narrow = nullptr;
    ASSERT_EQ(UnicodeToAnsi(wide, &narrow), S_OK);
    EXPECT_STREQ(narrow, text);
    // Both conversions hand back buffers the caller releases with free.
    std::free(wide);
    std::free(narrow);
}

// --- Beep ----------------------------------------------------------------------------------

class VirtualClock : public pellix::Clock {
public:
    // Read from the tone's thread while the test thread advances it, hence the atomic.
    uint64_t NowMs() const override { return m_now.load(); }
    void Advance(uint64_t ms) { m_now += ms; }

private:
    std::atomic<uint64_t> m_now{10000};
};

// Records what the tone writes and plays it on the null device's clock.
struct ToneRecord {
    std::mutex mutex;
    std::vector<size_t> blockBytes;
    int16_t peak = 0;
};

// Records each block's byte count and the largest absolute 16-bit sample, then forwards to the
// null sink, so playback paces itself on the installed clock rather than real time.
class RecordingSink : public pellix::media::AudioSink {
public:
    RecordingSink(const pellix::media::PcmFormat& format, ToneRecord& record)
        : m_inner(pellix::media::OpenNullSink(format)), m_record(record) {}
    bool Play(const uint8_t* data, size_t size, const std::atomic<bool>& cancel) override
    {
        {
            std::lock_guard lock(m_record.mutex);
            m_record.blockBytes.push_back(size);
            const auto* samples = reinterpret_cast<const int16_t*>(data);
            for (size_t i = 0; i < size / 2; ++i)
                m_record.peak = std::max<int16_t>(m_record.peak, static_cast<int16_t>(std::abs(samples[i])));
        }
        return m_inner->Play(data, size, cancel);
    }
    const char* Kind() const override { return "recording"; }

private:
    std::unique_ptr<pellix::media::AudioSink> m_inner;
    ToneRecord& m_record;
};

class BeepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mode is 1 here so BeepEx renders through the sink factory; TearDown puts back mode
        // 0, full volume, the default factory and the real clock.
        pellix::SetClock(&m_clock);
        pellix::media::SetDefaultSinkFactory([this](const pellix::media::PcmFormat& format) {
            return std::make_unique<RecordingSink>(format, m_record);
        });
        SetBeepMode(1);
        SetBeepVolume(100);
    }
    void TearDown() override
    {
        SetBeepMode(0);
        SetBeepVolume(100);
        pellix::media::SetDefaultSinkFactory({});
        pellix::SetClock(nullptr);
    }

    // Runs the call on its own thread and moves the virtual clock until it returns; gives
    // the virtual milliseconds it took.
    uint64_t Timed(std::function<int()> call, int* result = nullptr)
    {
        const uint64_t start = m_clock.NowMs();
        // The call blocks for the tone's length in virtual time, so it must run elsewhere while
        // this thread advances the clock.
        auto done = std::async(std::launch::async, std::move(call));
        EXPECT_TRUE(Returned(done)) << "the call never returned";
        const int r = done.get();
        if (result)
            *result = r;
        return m_clock.NowMs() - start;
    }

    // Moves the virtual clock until the call has returned; false for one that never does.
    bool Returned(std::future<int>& call)
    {
        // Advances the clock in 5 ms steps until the future is ready.
        return pellix::media::testing::Patiently(
            [&] { return call.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
            [&] { m_clock.Advance(5); });
    }

    VirtualClock m_clock;
    ToneRecord m_record;
};

TEST_F(BeepTest, ToneIsLimitedToFiveSecondsAndBlocksForItsLength)
{
    int result = 0;
    const uint64_t took = Timed([] { return BeepEx(440, 10000); }, &result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(m_record.blockBytes.size(), 1u);
    // A request for 10000 ms is cut to 5 s: 5000 ms * 44.1 samples per ms * 2 bytes = 441000 in a
    // single block.
    EXPECT_EQ(m_record.blockBytes[0], 441000u);
    EXPECT_GE(took, 5010u);
    // At volume 100 the peak sits near 20000; the volume test expects half that at 50.
    EXPECT_NEAR(m_record.peak, 20000, 5);
}

TEST_F(BeepTest, ACallDuringATonePlaysNothing)
{
    auto first = std::async(std::launch::async, [] { return BeepEx(440, 200); });
    // Wait until the first tone has reached the output, however long its thread takes.
    ASSERT_TRUE(pellix::media::testing::Patiently([&] {
        std::lock_guard lock(m_record.mutex);
        return !m_record.blockBytes.empty();
    })) << "the first tone never reached the output";
    // A second call while the first tone is still playing returns 1 immediately and writes no
    // block, so only the first tone's 200 ms (17640 bytes) is recorded.
    EXPECT_EQ(BeepEx(880, 200), 1); // returns at once, the clock has not moved
    EXPECT_TRUE(Returned(first)) << "the first tone never ended";
    EXPECT_EQ(first.get(), 1);
    EXPECT_EQ(m_record.blockBytes.size(), 1u);
    EXPECT_EQ(m_record.blockBytes[0], 200u * 441 / 10 * 2);
}

TEST_F(BeepTest, VolumeIsClampedAndScalesTheTone)
{
    double volume = 0;
    SetBeepVolume(150);
    // Values above 100 are stored as 100 and values below 0 as 0.
    GetBeepVolume(volume);
    EXPECT_EQ(volume, 100);
    SetBeepVolume(-5);
    GetBeepVolume(volume);
    EXPECT_EQ(volume, 0);
    Timed([] { return BeepEx(440, 100); });
    // At volume 0 every sample is zero.
    EXPECT_EQ(m_record.peak, 0); // silent
    SetBeepVolume(50);
    Timed([] { return BeepEx(440, 100); });
    EXPECT_NEAR(m_record.peak, 10000, 5);
}

TEST_F(BeepTest, SystemBeepModeUsesThePlatformBeep)
{
    SetBeepMode(0);
    int result = 0;
    Timed([] { return BeepEx(440, 100); }, &result);
    EXPECT_EQ(result, TRUE);
    // Even in mode 0 the 440 Hz tone reaches the recording sink once, while the 20 Hz request
    // returns FALSE.
    EXPECT_EQ(m_record.blockBytes.size(), 1u);
    Timed([] { return BeepEx(20, 100); }, &result); // below what the platform beep plays
    EXPECT_EQ(result, FALSE);
}

// --- Folders -------------------------------------------------------------------------------

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Wiping and recreating the directory gives each test an empty root whatever an earlier
        // run left behind.
        m_root = UniqueTestDir("corefolders");
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override
    {
        // Restores owner rights first so remove_all can enter and delete the whole tree however a
        // test left it.
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_root);
    }
    std::string At(const std::string& relative) const { return (m_root / relative).string(); }
    void File(const std::string& relative) const
    {
        fs::create_directories((m_root / relative).parent_path());
        std::ofstream(m_root / relative) << "x";
    }

    fs::path m_root;
};

TEST_F(FolderTest, CreateDirectoryRecurseMakesEveryMissingParent)
{
    // With the last argument FALSE an existing directory counts as failure; with TRUE it counts as
    // success.
    EXPECT_TRUE(CreateDirectoryRecurse(At("a/b/c").c_str(), nullptr, FALSE));
    EXPECT_TRUE(fs::is_directory(m_root / "a/b/c"));
    EXPECT_TRUE(CreateDirectoryRecurse(At("a/b/c").c_str(), nullptr, TRUE));
    EXPECT_FALSE(CreateDirectoryRecurse(At("a/b/c").c_str(), nullptr, FALSE));
    // A stored Windows form of the same tree.
    const std::string windowsForm = m_root.string() + "\\x\\y";
    // Backslashes are treated as separators, so this creates x/y beneath the root.
    EXPECT_TRUE(CreateDirectoryRecurse(windowsForm.c_str(), nullptr, TRUE));
    EXPECT_TRUE(fs::is_directory(m_root / "x/y"));
    EXPECT_FALSE(CreateDirectoryRecurse("", nullptr, TRUE));
    File("plain");
    // A path running through a regular file cannot be created.
    EXPECT_FALSE(CreateDirectoryRecurse(At("plain/sub").c_str(), nullptr, TRUE));
}

TEST_F(FolderTest, DeleteFilesAndDirsEmptiesTheMatchesButNotLinkTargets)
{
    File("tree/a.txt");
    File("tree/b.book");
    File("tree/sub/deep/c.txt");
    File("outside/keep.txt");
    fs::create_directory_symlink(m_root / "outside", m_root / "tree/link");

    // Only names matching the pattern go; a.txt survives the "*.book" pass.
    EXPECT_TRUE(DeleteFilesAndDirs(CString(At("tree/*.book").c_str())));
    EXPECT_FALSE(fs::exists(m_root / "tree/b.book"));
    EXPECT_TRUE(fs::exists(m_root / "tree/a.txt"));

    // "*.*" removes files, whole subfolders and the directory link, while the link's target
    // survives.
    EXPECT_TRUE(DeleteFilesAndDirs(CString(At("tree/*.*").c_str())));
    EXPECT_TRUE(fs::is_empty(m_root / "tree"));
    EXPECT_TRUE(fs::exists(m_root / "outside/keep.txt")); // the link went, not its target

    EXPECT_TRUE(DeleteFilesAndDirs(CString(At("tree/*.*").c_str()))); // "." still matches
    EXPECT_FALSE(DeleteFilesAndDirs(CString(At("missing/*.*").c_str())));
    // A missing folder or a pattern with no matches returns FALSE.
    EXPECT_FALSE(DeleteFilesAndDirs(CString(At("tree/*.none").c_str())));
}

TEST_F(FolderTest, RemoveDirectoryRecurse)
{
    File("tree/a.txt");
    File("tree/sub/b.txt");
    fs::create_directories(m_root / "tree/empty/inner");
    File("outside/keep.txt");
    fs::create_directory_symlink(m_root / "outside", m_root / "tree/sub/link");

    // Without deleting files only the empty folders go, and the folders above files stay.
    EXPECT_FALSE(RemoveDirectoryRecurse(At("tree").c_str(), FALSE, nullptr));
    // The FALSE run removes the empty branch but returns FALSE, because tree/sub still holds a
    // file.
    EXPECT_FALSE(fs::exists(m_root / "tree/empty"));
    EXPECT_TRUE(fs::exists(m_root / "tree/sub/b.txt"));

    EXPECT_TRUE(RemoveDirectoryRecurse(At("tree").c_str(), TRUE, nullptr));
    EXPECT_FALSE(fs::exists(m_root / "tree"));
    EXPECT_TRUE(fs::exists(m_root / "outside/keep.txt"));
    // Once the tree is gone, a second call fails.
    EXPECT_FALSE(RemoveDirectoryRecurse(At("tree").c_str(), TRUE, nullptr));
}

} // namespace
