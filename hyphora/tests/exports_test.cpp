// The plug-in as the editor module uses it: loaded by name, dictionaries loaded in the caller's
// thread and on the loader thread, status notices to the main frame, corrections and their file.
#include "hyphora/Hyphora.h"
#include "hyphora/Hyphora_p.h"

#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Module.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// CTest runs test cases as parallel processes: each process gets a language code of its own, so
// its dictionary beside the library and its correction file are its own too.
const std::string kLanguageName = "xx_T" + std::to_string(::getpid());
// Points into kLanguageName, which is defined just above in the same file and lives as long as the
// process.
const char* const kLanguage = kLanguageName.c_str();
using Notice = std::pair<WPARAM, LPARAM>;

// Records every status message the plug-in sends to the main window, in arrival order, so a test
// can compare the whole sequence with kLoadingAndReady or kLoadingOnly.
class StatusFrame : public CFrameWnd {
public:
    std::vector<Notice> notices;
    afx_msg LRESULT OnStatus(WPARAM wParam, LPARAM lParam)
    {
        notices.emplace_back(wParam, lParam);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(StatusFrame, CFrameWnd)
    ON_MESSAGE(kHyphoraStatusMessage, OnStatus)
END_MESSAGE_MAP()

const std::vector<Notice> kLoadingAndReady = {{100, 22123}, {100, 57345}};
// A load that finds no dictionary sends the first notice and never the second.
const std::vector<Notice> kLoadingOnly = {{100, 22123}};

fs::path Native(const CString& path) { return fs::path(pellix::ToNativePath(path)); }

// A file that does not exist reads as an empty string, so a comparison with expected bytes fails
// instead of throwing.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the folders first: a correction file may be written before any load has made its
// directory.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The archive form of a map: count, then each key and value as length-prefixed strings.
std::string MapBytes(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // A two-byte count whose high byte is zero, so at most 255 entries, each string at most 255
    // bytes long; {{"Ofen","Of-en"}} gives "\x01\x00", then "\x04Ofen", then "\x05Of-en".
    std::string bytes{static_cast<char>(entries.size()), '\0'};
    for (const auto& [key, value] : entries) {
        bytes += static_cast<char>(key.size()) + key;
        bytes += static_cast<char>(value.size()) + value;
    }
    return bytes;
}

template <typename Fn>
Fn Resolve(HMODULE module, const char* name)
{
    // The detour through void(*)() turns the procedure address into Fn; a call through it is right
    // only when the export has exactly that signature.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

class Plugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copies the fixture dictionary to the place the plug-in looks for kLanguage, replacing
        // any copy an earlier run left there.
        m_dictionary = Native(hyphora::DictionaryPath(kLanguage));
        fs::create_directories(m_dictionary.parent_path());
        fs::copy_file(HYPHORA_TEST_DATA "/hyph_fixture.dic", m_dictionary, fs::copy_options::overwrite_existing);
        m_userFile = Native(hyphora::CorrectionFilePath(kLanguage));
        m_installedFile = Native(hyphora::InstalledCorrectionFilePath(kLanguage));
        // Both correction files go, so each test starts with no corrections unless it writes them
        // itself.
        fs::remove(m_userFile);
        fs::remove(m_installedFile);
        m_frame = new StatusFrame; // deletes itself with its window
        ASSERT_TRUE(m_frame->Create(nullptr, "Rahmen"));
        // The plug-in sends its notices to the application's main window, so the frame must be in
        // place before any load.
        m_app.m_pMainWnd = m_frame;
    }
    void TearDown() override
    {
        // Unloads while the frame still exists, so the corrections file is written and any notice
        // of the unload still finds a window.
        UnInitialize2();
        m_app.m_pMainWnd = nullptr;
        m_frame->DestroyWindow();
        // Handles the destruction messages, after which the frame has deleted itself.
        pellix::ui::PumpMessages();
        fs::remove(m_dictionary);
        fs::remove(m_userFile);
        fs::remove(m_installedFile);
    }

    // Runs the user-interface thread's queue until the loader has finished and posted.
    void WaitForLoader()
    {
        // Polls without pumping; afterwards the window queue delivers the posted notices and the
        // Qt queue delivers anything the loader left to the window thread.
        while (hyphora::IsLoading())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pellix::ui::PumpMessages();
        QCoreApplication::processEvents();
    }

    CString Segment(const char* word, int type)
    {
        CString out;
        // The return value is dropped: tests that need it call the export directly.
        GetWortSegmentierung2(out, word, type);
        return out;
    }

    // m_scopedSink installs m_sink for the fixture's lifetime and, being declared later, is
    // destroyed before it.
    CWinApp m_app{"HyphoraTest"};
    StatusFrame* m_frame = nullptr;
    pellix::ScriptedSink m_sink;
    pellix::ScopedMessageSink m_scopedSink{&m_sink};
    fs::path m_dictionary, m_userFile, m_installedFile;
};

TEST_F(Plugin, LoadsByNameWithItsExports)
{
    // Loaded by file name, as the editor module does, so the exported names themselves are
    // checked.
    HMODULE module = LoadLibrary("hyphora.dll");
    ASSERT_NE(module, nullptr) << pellix::LastLoadError();
    for (const char* name : {"InitializeHyphora2", "InitializeHyphoraAsynchron", "GetWortSegmentierung2",
                             "IsInitialized2", "UnInitialize2", "SetSilbenTrennung", "InitializeHyphora",
                             "IsInitialized", "GetWortSegmentierung", "GetSilbenTrennung", "UnInitialize",
                             "GetVariantCount", "GetVariants"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;

    auto init = Resolve<PFN_InitializeHyphora2>(module, "InitializeHyphora2");
    auto segment = Resolve<PFN_GetWortSegmentierung2>(module, "GetWortSegmentierung2");
    auto unload = Resolve<PFN_UnInitialize2>(module, "UnInitialize2");
    ASSERT_EQ(init(kLanguage), 1);
    CString out;
    EXPECT_EQ(segment(out, "Ruine", -2), 1);
    EXPECT_EQ(out, CString("Rui|ne"));
    // Unloads the dictionary before the library is freed.
    EXPECT_EQ(unload(), 1);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(Plugin, SynchronousLoadNotifiesTheFrameOnce)
{
    EXPECT_EQ(IsInitialized2(), 0);
    ASSERT_EQ(InitializeHyphora2(kLanguage), 1);
    // A synchronous load sends both notices itself, before it returns.
    EXPECT_EQ(m_frame->notices, kLoadingAndReady);
    EXPECT_EQ(IsInitialized2(), 1);
    EXPECT_EQ(hyphora::LoadedLanguage(), CString(kLanguage));
    // The wait cursor was shown at least once and every show was matched by a hide.
    EXPECT_GE(m_sink.WaitCursorCount(), 1);
    EXPECT_EQ(m_sink.WaitCursorDepth(), 0);

    m_frame->notices.clear();
    EXPECT_EQ(InitializeHyphora2(kLanguage), 1); // loaded already: nothing happens
    EXPECT_TRUE(m_frame->notices.empty());
    EXPECT_EQ(Segment("Silben", -2), CString("Sil|ben"));

    CString out;
    // The older exports are checked with the return values they give, which differ from the newer
    // export's.
    EXPECT_EQ(GetWortSegmentierung(out, "Silben", 0, 0), 0);
    EXPECT_EQ(out, CString("Sil=ben"));
    EXPECT_EQ(GetSilbenTrennung(out, "Silben", 0, 0), 1);
    EXPECT_EQ(GetSilbenTrennung(out, "Fenster", 0, 1), 0);
    EXPECT_EQ(out, CString("Fen|ster"));
    EXPECT_EQ(GetVariantCount(), 1);
    EXPECT_EQ(GetVariants(), 1);
}

TEST_F(Plugin, MissingDictionaryLoadsNothing)
{
    // Asking for a missing language after a loaded one leaves nothing loaded, and words come back
    // unsplit.
    ASSERT_EQ(InitializeHyphora2(kLanguage), 1);
    m_frame->notices.clear();
    EXPECT_EQ(InitializeHyphora2("zz_NONE"), 0);
    EXPECT_EQ(m_frame->notices, kLoadingOnly);
    EXPECT_EQ(IsInitialized2(), 0);
    EXPECT_EQ(hyphora::LoadedLanguage(), CString());
    EXPECT_EQ(Segment("Silben", -2), CString("Silben"));
}

TEST_F(Plugin, OnlyAFrameGetsTheNotices)
{
    CWnd plain;
    // A main window that is no frame gets no notices; the frame, no longer the main window, must
    // not get them either.
    ASSERT_TRUE(plain.CreateEx(0, nullptr, "Fenster", WS_OVERLAPPEDWINDOW, CRect(0, 0, 10, 10), nullptr, 0));
    m_app.m_pMainWnd = &plain;
    EXPECT_EQ(InitializeHyphora2(kLanguage), 1);
    m_app.m_pMainWnd = nullptr;
    plain.DestroyWindow();
    EXPECT_TRUE(m_frame->notices.empty());
}

TEST_F(Plugin, CorrectionsAreSavedAndFoundAgain)
{
    ASSERT_EQ(InitializeHyphora2(kLanguage), 1);
    // A correction is stored with '-' at its breaks, whatever separator it was given, as the file
    // bytes below show.
    EXPECT_EQ(SetSilbenTrennung("Sil=ben", '='), 1);
    EXPECT_EQ(SetSilbenTrennung("Haus-t\xFCr", '-'), 1);
    EXPECT_EQ(SetSilbenTrennung("Ab=en=d", '='), 1);
    EXPECT_EQ(SetSilbenTrennung("A=bend", '='), 1); // same key: replaced in place
    EXPECT_EQ(Segment("Silben", 0), CString("Sil-ben"));
    EXPECT_EQ(Segment("Haust\xFCr", -2), CString("Haus|t\xFCr"));
    EXPECT_EQ(UnInitialize2(), 1);
    // Unloading empties the corrections kept in memory.
    EXPECT_EQ(hyphora::CorrectionCount(), 0);

    // The file is written at unloading, its entries in the order they were first set.
    EXPECT_EQ(ReadBytes(m_userFile),
              MapBytes({{"Silben", "Sil-ben"}, {"Haust\xFCr", "Haus-t\xFCr"}, {"Abend", "A-bend"}}));
    EXPECT_FALSE(fs::exists(m_installedFile)); // the installation stays as it is

    // Loading again reads the file back.
    ASSERT_EQ(InitializeHyphora2(kLanguage), 1);
    EXPECT_EQ(hyphora::CorrectionCount(), 3);
    EXPECT_EQ(Segment("Abend", -2), CString("A|bend"));
    EXPECT_EQ(Segment("Haust\xFCr", 0), CString("Haus-t\xFCr"));

    // Unchanged corrections are not written again.
    fs::remove(m_userFile);
    // The corrections are the ones just read, so unloading writes no file.
    EXPECT_EQ(UnInitialize2(), 1);
    EXPECT_FALSE(fs::exists(m_userFile));
    // No message box was shown at any point.
    EXPECT_TRUE(m_sink.shown().empty());
}

TEST_F(Plugin, InstalledCorrectionsServeUntilTheUserHasOwn)
{
    // With no user file, the installed corrections apply.
    WriteBytes(m_installedFile, MapBytes({{"Silben", "Silb-en"}}));
    ASSERT_EQ(InitializeHyphora2(kLanguage), 1);
    EXPECT_EQ(Segment("Silben", -2), CString("Silb|en"));
    UnInitialize2();

    // Once the user has a file of their own, it is read instead of the installed one.
    WriteBytes(m_userFile, MapBytes({{"Silben", "Si-lben"}}));
    ASSERT_EQ(InitializeHyphora2(kLanguage), 1);
    EXPECT_EQ(Segment("Silben", -2), CString("Si|lben"));
}

TEST_F(Plugin, BrokenCorrectionFileIsReportedAndSkipped)
{
    std::string broken = MapBytes({{"Silben", "Sil-ben"}});
    broken[0] = 5; // five entries announced, one there
    WriteBytes(m_userFile, broken);
    ASSERT_EQ(InitializeHyphora2(kLanguage), 1);
    // The damaged file is reported once and none of its entries is used; the load still succeeds
    // and the dictionary answers.
    EXPECT_EQ(m_sink.shown().size(), 1u);
    EXPECT_EQ(hyphora::CorrectionCount(), 0);
    EXPECT_EQ(Segment("Silben", 0), CString("Sil=ben"));
    EXPECT_EQ(m_frame->notices, kLoadingAndReady);
}

TEST_F(Plugin, AsynchronousLoadPostsItsNotices)
{
    WriteBytes(m_userFile, MapBytes({{"Ofen", "Of-en"}}));
    // The asynchronous start returns at once; the notices arrive as posted messages, handled in
    // WaitForLoader.
    ASSERT_EQ(InitializeHyphoraAsynchron(kLanguage), 1);
    WaitForLoader();
    EXPECT_EQ(m_frame->notices, kLoadingAndReady);
    EXPECT_EQ(IsInitialized2(), 1);
    EXPECT_EQ(Segment("Ofen", -2), CString("Of|en"));

    // Loaded already: no second load.
    m_frame->notices.clear();
    // Loaded already: no loader is started, so IsLoading is false at once.
    EXPECT_EQ(InitializeHyphoraAsynchron(kLanguage), 1);
    EXPECT_FALSE(hyphora::IsLoading());
    EXPECT_TRUE(m_frame->notices.empty());

    // A correction made now goes to the file at unloading, and comes back with the next load.
    SetSilbenTrennung("Sil=ben", '=');
    EXPECT_EQ(UnInitialize2(), 1);
    EXPECT_EQ(ReadBytes(m_userFile), MapBytes({{"Ofen", "Of-en"}, {"Silben", "Sil-ben"}}));
    ASSERT_EQ(InitializeHyphoraAsynchron(kLanguage), 1);
    WaitForLoader();
    // A stored correction in the level-9 form shows its breaks as '='.
    EXPECT_EQ(Segment("Silben", 9), CString("Sil=ben"));
    EXPECT_TRUE(m_sink.shown().empty());
}

TEST_F(Plugin, AsynchronousLoadOfAMissingDictionaryEndsQuietly)
{
    // The start returns 1 even for a missing dictionary: the failure shows only in the notices and
    // in IsInitialized2.
    ASSERT_EQ(InitializeHyphoraAsynchron("zz_NONE"), 1);
    WaitForLoader();
    EXPECT_EQ(m_frame->notices, kLoadingOnly);
    EXPECT_EQ(IsInitialized2(), 0);
    EXPECT_EQ(hyphora::LoadedLanguage(), CString());
}

TEST_F(Plugin, LoaderLeavesItsErrorBoxToTheWindowThread)
{
    // A count of 3, then a length of 1 with no text after it: the file ends inside its first
    // entry.
    WriteBytes(m_userFile, std::string("\x03\x00\x01", 3));
    ASSERT_EQ(InitializeHyphoraAsynchron(kLanguage), 1);
    // Waits without pumping, so whatever the loader leaves to the window thread is still queued
    // when the next line checks.
    while (hyphora::IsLoading())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(m_sink.shown().empty()); // nothing shown from the loader itself
    // Handling the Qt events shows the box on this thread.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_sink.shown().size(), 1u);
    EXPECT_EQ(IsInitialized2(), 1);
    EXPECT_EQ(hyphora::CorrectionCount(), 0);
}

// The translation table is the window thread's, which may rebuild it while the loader runs: the
// loader leaves the missing dictionary's text to that thread to translate and show.
std::mutex g_translatedMutex;
// Guarded by g_translatedMutex, since a translation on the loader thread would record from there.
std::vector<std::thread::id> g_translatedOn;

void RecordingTranslator(CString& text)
{
    std::lock_guard lock(g_translatedMutex);
    g_translatedOn.push_back(std::this_thread::get_id());
    text = "EN: " + text;
}

TEST_F(Plugin, LoaderLeavesTheMissingDictionaryTextToTheWindowThread)
{
    // Set before the load, and reset before the checks below, so no later test translates.
    pellix::SetTextTranslator(&RecordingTranslator);
    ASSERT_EQ(InitializeHyphoraAsynchron("zz_GONE"), 1);
    WaitForLoader();
    pellix::SetTextTranslator(nullptr);
    ASSERT_EQ(m_sink.shown().size(), 1u);
    const CString& text = m_sink.shown()[0].text;
    EXPECT_EQ(text.Left(4), CString("EN: ")) << text.GetString();
    // The message names the dictionary file that was not found.
    EXPECT_GE(text.Find("hyph_zz_GONE.dic"), 0) << text.GetString();
    std::lock_guard lock(g_translatedMutex);
    for (const std::thread::id& thread : g_translatedOn)
        EXPECT_EQ(thread, std::this_thread::get_id()) << "translated on the loader thread";
}

// The real German dictionary takes seconds to load: long enough to meet the busy flag.
TEST_F(Plugin, GermanDictionaryOnTheLoaderThread)
{
    if (!fs::exists(Native(hyphora::DictionaryPath("de_DE"))))
        GTEST_SKIP() << "hyphen-de is not installed";
    const fs::path germanFile = Native(hyphora::CorrectionFilePath("de_DE"));
    WriteBytes(germanFile, MapBytes({{"Silben", "Si-lben"}, {"Haus", "Ha-us"}}));
    ASSERT_EQ(InitializeHyphoraAsynchron("de_DE"), 1);
    // A second start while the first load runs returns 0.
    EXPECT_EQ(InitializeHyphoraAsynchron("de_DE"), 0); // a load runs
    EXPECT_EQ(IsInitialized2(), 0);
    CString out;
    // While loading, a word comes back unsplit with result 1.
    EXPECT_EQ(GetWortSegmentierung2(out, "Silben", -2), 1); // meanwhile: the word unsplit
    EXPECT_EQ(out, CString("Silben"));
    SetSilbenTrennung("Sil=ben", '='); // made during the load: wins over the stored one

    // The synchronous call waits for the loader to finish and then finds the language loaded, so
    // it loads nothing of its own.
    EXPECT_EQ(InitializeHyphora2("de_DE"), 1); // waits for the loader, then finds it loaded
    EXPECT_EQ(IsInitialized2(), 1);
    // The loader's notices are posted, so they arrive only after this pump.
    pellix::ui::PumpMessages();
    EXPECT_EQ(m_frame->notices, kLoadingAndReady);

    // The real dictionary's answers, as the -2 form gives them: a first syllable of one letter
    // stays alone ("O|fen", "A|bend").
    const std::pair<const char*, const char*> words[] = {
        {"Silben", "Sil|ben"}, {"SILBEN", "SIL|BEN"}, {"Ofen", "O|fen"},  {"Abend", "A|bend"},
        {"Ruine", "Rui|ne"},   {"Stra\xDF" "e", "Stra|\xDF" "e"},        {"\xDC" "bermut", "\xDC" "ber|mut"},
    };
    for (const auto& [word, syllables] : words)
        EXPECT_EQ(Segment(word, -2), CString(syllables)) << word;
    // The stored correction "Ha-us" still applies, since nothing replaced it during the load.
    EXPECT_EQ(Segment("Haus", -2), CString("Ha|us"));
    UnInitialize2();
    // The file holds the correction made during the load for "Silben", and the stored one for
    // "Haus".
    EXPECT_EQ(ReadBytes(germanFile), MapBytes({{"Silben", "Sil-ben"}, {"Haus", "Ha-us"}}));
    fs::remove(germanFile);
}

TEST_F(Plugin, UnloadingDuringALoadWaitsAndSilencesTheLoader)
{
    if (!fs::exists(Native(hyphora::DictionaryPath("de_DE"))))
        GTEST_SKIP() << "hyphen-de is not installed";
    ASSERT_EQ(InitializeHyphoraAsynchron("de_DE"), 1);
    // Unloading during a load waits for the loader to end, then leaves nothing loaded.
    EXPECT_EQ(UnInitialize2(), 1);
    EXPECT_FALSE(hyphora::IsLoading());
    EXPECT_EQ(IsInitialized2(), 0);
    EXPECT_EQ(hyphora::LoadedLanguage(), CString());
    pellix::ui::PumpMessages();
    // The silenced loader never announces that it is ready.
    for (const Notice& notice : m_frame->notices)
        EXPECT_NE(notice.second, kHyphoraStatusReady);
}

} // namespace
