// The shipped recorded voice read back through the speech object: every word of the default
// word lists and of the demo library has its recording, a word read by syllables finds a
// recording for each of its parts, and the shipped voice is the default folder while a voice
// folder in the registry still wins.
#include "VoiceTestSupport.h"

#include "platform/media/AudioFile.h"

#include <fstream>
#include <set>

using namespace voice_test;
using talkora_test::Cp;
using talkora_test::TestTTS;

namespace {

// The library's words, as its compile split them ("Word syl|la|bles", UTF-8).
std::vector<CString> LibraryWords(const std::string& lang)
{
    std::vector<CString> words;
    std::ifstream in(std::string(LIBRARY_BOOKS) + "/syllables-" + lang + ".txt");
    std::string line;
    while (std::getline(in, line))
        words.push_back(pellix::FromUtf8(line.substr(0, line.find(' '))));
    return words;
}

TEST_F(VoiceTest, EveryShippedWordAndEachOfItsSyllablesHasARecording)
{
    for (const std::string lang : {"de_DE", "en_US"}) {
        SCOPED_TRACE(lang);
        TestTTS tts;
        ASSERT_EQ(tts.LoadVoice(VoiceFolder(lang)), 1);
        tts.SetReadMode(TTS_READMODE_1);
        std::vector<CString> words = ListWords(lang);
        ASSERT_FALSE(words.empty());
        const std::vector<CString> library = LibraryWords(lang);
        ASSERT_FALSE(library.empty());
        words.insert(words.end(), library.begin(), library.end());
        for (char letter = 'a'; letter <= 'z'; ++letter)
            words.push_back(CString(std::string(1, letter).c_str()));
        std::set<CString> played;
        int splitWords = 0;
        for (const CString& word : words) {
            int found = 0;
            const CString path = tts.GetWaveFileName(word, 0, 0, &found);
            EXPECT_EQ(found, 1) << word.GetString() << " -> " << path.GetString();
            const int parts = tts.GetWaveNSegments(word);
            splitWords += parts > 1;
            for (int n = 1; parts > 1 && n <= parts; ++n) {
                const CString part = tts.GetWaveFileName(word, n, 1, &found);
                EXPECT_EQ(found, 1) << word.GetString() << " part " << n << " -> " << part.GetString();
                EXPECT_NE(part.Find("/SI1"), -1) << part.GetString();
            }
            played.insert(path);
        }
        EXPECT_GT(splitWords, 10);
        // Each recording is a sound of its own length: spot-check that they decode.
        for (const CString& path : played) {
            auto reader = pellix::media::AudioFileReader::OpenFile(pellix::ToNativePath(path));
            ASSERT_NE(reader, nullptr) << path.GetString();
            EXPECT_EQ(reader->Format().channels, 1);
            EXPECT_GT(reader->Frames(), reader->Format().samplesPerSec / 20) << path.GetString();
        }
    }

    // Syllable-wise: the parts are the library's division, each from its syllable file.
    struct Case {
        const char* lang;
        const char* word;
        const char* parts;
    } cases[] = {
        {"de_DE", "Abstände", "ab|stän|de"},
        {"de_DE", "Anhänger", "an|hän|ger"},
        {"en_US", "Pepper", "pep|per"},
    };
    for (const Case& c : cases) {
        TestTTS tts;
        ASSERT_EQ(tts.LoadVoice(VoiceFolder(c.lang)), 1);
        tts.SetReadMode(TTS_READMODE_1);
        EXPECT_EQ(tts.GetWaveSegments(Cp(c.word)), Cp(c.parts)) << c.word;
        std::set<CString> files;
        for (int n = 1; n <= tts.GetWaveNSegments(Cp(c.word)); ++n)
            files.insert(tts.GetWaveFileName(Cp(c.word), n, 1));
        EXPECT_EQ(int(files.size()), tts.GetWaveNSegments(Cp(c.word))) << c.word;
    }
}

TEST_F(VoiceTest, TheShippedVoiceIsTheDefaultAndARegistryFolderWins)
{
    m_key.DeleteValue("TTSWave");
    EXPECT_EQ(CTTS::IsInstalled(CTTS::VOICE_WAVE), 1);
    struct Case {
        LANGUAGES_TYPE content;
        const char* folder;
    } cases[] = {{LANGUAGE_GERMAN, "de_DE"}, {LANGUAGE_ENGLISH, "en_US"}};
    for (const Case& c : cases) {
        m_app.SetLanguageKontent(c.content);
        CTTS tts;
        ASSERT_EQ(tts.Initialize(), 1) << c.folder;
        EXPECT_EQ(tts.GetWaveDir(), CString(VoiceFolder(c.folder).c_str()));
        tts.SetReadMode(TTS_READMODE_1);
        EXPECT_NE(tts.GetWaveFileName(c.content == LANGUAGE_GERMAN ? "haus" : "ball", 0, 0), "");
    }

    // Installed, the program's folder holds no voice: it is in the installation's data folder.
    talkora_test::TempDir prefix;
    std::filesystem::create_directories(prefix.Path() + "/share/pellix");
    std::filesystem::create_directory_symlink(std::string(PROGRAM_DIR) + "/TTSWave",
                                              prefix.Path() + "/share/pellix/TTSWave");
    m_app.m_base = CFileName(CString((prefix.Path() + "/bin").c_str()));
    setenv("PELLIX_PREFIX", prefix.Path().c_str(), 1);
    {
        m_app.SetLanguageKontent(LANGUAGE_GERMAN);
        CTTS tts;
        EXPECT_EQ(tts.Initialize(), 1);
        EXPECT_EQ(tts.GetWaveDir(), CString((prefix.Path() + "/share/pellix/TTSWave/de_DE").c_str()));
    }
    unsetenv("PELLIX_PREFIX");

    talkora_test::FixtureVoice own(0.05);
    m_key.SetStringValue("TTSWave", (own.Path() + "/").c_str());
    CTTS tts;
    ASSERT_EQ(tts.Initialize(), 1);
    EXPECT_EQ(tts.GetWaveDir(), CString(own.Path().c_str()));
    // A registry folder without a voice is not made up for by the shipped one.
    m_key.SetStringValue("TTSWave", "/nonexistent/voice");
    EXPECT_EQ(CTTS::IsInstalled(CTTS::VOICE_WAVE), 0);
}

} // namespace
