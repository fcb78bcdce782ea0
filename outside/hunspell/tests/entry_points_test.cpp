// The library as its callers see it: loaded by name, polled from one thread while another loads.
#include "outside/hunspell/Hunspell.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The fixture dictionary. The tests below expect it to split "Ofen" as "O=fen" with levels "100".
const std::string kTiny = std::string(HUNSPELL_TEST_DATA) + "/tiny_latin1.dic";

struct Unload {
    // Unloads at every scope exit, including early returns from failed ASSERTs, so the next test
    // starts with nothing loaded.
    ~Unload() { HunspellUnInitialize(); }
};

} // namespace

TEST(EntryPoints, LoadsByNameWithPlainCNames) {
    const std::string path = std::string(HUNSPELL_LIBRARY_DIR) + "/libHunspell.so";
    // RTLD_NOW resolves every symbol at open. Finding the plain names with dlsym shows they are
    // exported without C++ name decoration.
    void* lib = dlopen(path.c_str(), RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"HunspellInitializeHyphora", "HunspellGetWortSegmentierung", "HunspellIsInitialised",
                             "HunspellUnInitialize", "HunspellGetDefaultLanguage"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    dlclose(lib);
}

TEST(EntryPoints, LoadStateFollowsLoadAndUnload) {
    Unload unload;
    EXPECT_EQ(HunspellIsInitialised(), 0);
    ASSERT_EQ(HunspellInitializeHyphora(kTiny.c_str()), 1);
    EXPECT_EQ(HunspellIsInitialised(), 1);
    EXPECT_EQ(HunspellUnInitialize(), 1);
    EXPECT_EQ(HunspellIsInitialised(), 0);
    // Unloading with nothing loaded still reports 1.
    EXPECT_EQ(HunspellUnInitialize(), 1);

    // A failed load leaves no dictionary, also when one was loaded before.
    const std::string folder = HUNSPELL_TEST_DATA;
    // Each bad path is tried right after a good load, so the check shows that a failed load also
    // drops the dictionary loaded before.
    for (const std::string& bad : {folder + "/hyph_xx_XX.dic", folder, std::string()}) {
        SCOPED_TRACE(bad);
        ASSERT_EQ(HunspellInitializeHyphora(kTiny.c_str()), 1);
        EXPECT_EQ(HunspellInitializeHyphora(bad.c_str()), 0);
        EXPECT_EQ(HunspellIsInitialised(), 0);
    }
    // A null path fails with 0.
    EXPECT_EQ(HunspellInitializeHyphora(nullptr), 0);
}

TEST(EntryPoints, PathsAreWindows1252WithEitherSeparator) {
    Unload unload;
    // "ü" on disk; the process id keeps another build's run of this test out of the folder.
    const std::string own = "-test-" + std::to_string(::getpid());
    const auto dir = std::filesystem::temp_directory_path() / ("hunspell-\xC3\xBC" + own);
    std::filesystem::create_directories(dir / "HyphenationLists");
    std::filesystem::copy_file(kTiny, dir / "HyphenationLists" / "hyph_de_DE.dic",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string base = std::filesystem::temp_directory_path().string() + "/hunspell-";
    // The folder was created with the byte pair used on disk. This call names it with a single
    // byte and '\' separators, the next with the on-disk bytes and '/', and both must load.
    EXPECT_EQ(HunspellInitializeHyphora((base + "\xFC" + own + "\\HyphenationLists\\hyph_de_DE.dic").c_str()), 1);
    EXPECT_EQ(HunspellInitializeHyphora((base + "\xC3\xBC" + own + "/HyphenationLists/hyph_de_DE.dic").c_str()), 1);
    std::filesystem::remove_all(dir);
}

TEST(EntryPoints, WithoutDictionaryOrWordTheWordComesBackWhole) {
    Unload unload;
    const struct {
        const char* word;
        const char* levels;
    } cases[] = {{"Silben", "00000"}, {"x", ""}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // Both buffers are prefilled so the checks prove each call writes both, even when the
        // result is empty.
        char levels[16] = "garbage";
        char out[16] = "garbage";
        EXPECT_EQ(HunspellGetWortSegmentierung(c.word, levels, out), 0);
        EXPECT_STREQ(out, c.word);
        EXPECT_STREQ(levels, c.levels);
    }
    ASSERT_EQ(HunspellInitializeHyphora(kTiny.c_str()), 1);
    char levels[4] = "xyz";
    char out[4] = "xyz";
    EXPECT_EQ(HunspellGetWortSegmentierung("", levels, out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_STREQ(levels, "");
    // A null word also returns 0 and leaves out empty; levels is not checked here.
    EXPECT_EQ(HunspellGetWortSegmentierung(nullptr, levels, out), 0);
    EXPECT_STREQ(out, "");
    // Either buffer may be left out.
    char only[16];
    // 1 means the word was split.
    EXPECT_EQ(HunspellGetWortSegmentierung("Ofen", nullptr, only), 1);
    EXPECT_STREQ(only, "O=fen");
    EXPECT_EQ(HunspellGetWortSegmentierung("Ofen", only, nullptr), 1);
    EXPECT_STREQ(only, "100");
}

// The syllable splitter loads on a worker thread while the window thread polls and may segment.
TEST(EntryPoints, WorkerLoadsWhileAnotherThreadPollsAndSegments) {
    Unload unload;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 40; ++i)
            HunspellInitializeHyphora(kTiny.c_str());
        done = true;
    });
    int answered = 0;
    while (!done) {
        char levels[8];
        char out[16];
        // A poll during a reload sees either the full split or the whole word, never a partial
        // result.
        if (HunspellGetWortSegmentierung("Ofen", levels, out)) {
            ASSERT_STREQ(out, "O=fen");
            ++answered;
        } else {
            ASSERT_STREQ(out, "Ofen");
        }
        (void)HunspellIsInitialised();
    }
    worker.join();
    // After the worker's last load, the dictionary stays loaded.
    EXPECT_EQ(HunspellIsInitialised(), 1);
}
