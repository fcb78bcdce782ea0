// Makes the recorded voice "Halvard" for each content language: every word of the default word
// lists and of the demo library, every syllable of the library's words and the single letters,
// spoken by eSpeak NG and encoded as mp3. Run at build time:
//   make_voice <books folder> <word-list folder> <cache folder> <output folder> <syllable library folder>
// <word-list folder> is the made lists' "Vorlagen" (one folder per language, ".wrdlst" files);
// <output>/<lang>/ gets "IndexWoerter.txt", "IndexSaetze.txt", "IndexSilben.txt" and
// "mp3.Halvard/<sub>/<file>.mp3" in the layout the speech object reads.
//
// Incremental: every recording is kept in the cache under the hash of what made it (voice, text,
// settings) and "manifest.txt" there maps text to hash; only recordings whose hash is new are
// spoken again. Reproducible: fixed encoder settings, no tags, no time stamps, names given in
// sorted order.
#include "craftbay/AbstractTextCreator.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/text/Wort.h"
#include "outside/diagnose/WortListe.h"
#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Registry.h"
#include "platform/base/String.h"
#include "platform/media/AudioFile.h"

#include <QGuiApplication>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Changing how a recording is made changes every hash, so the cache renews itself.
constexpr const char* kSettings = "mono kbps=32 trim=256/5ms speed=140 v1";
// The synthesizer's version and rate: a new eSpeak NG speaks differently.
std::string g_engine;
constexpr int kSilence = 256;       // below this, a sample counts as silence when trimming
constexpr uint32_t kMargin = 110;   // 5 ms kept before the first and after the last sound
constexpr int kSpeed = 140;        // words per minute, a little slower than eSpeak's default

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "make_voice: %s\n", what.c_str());
    std::exit(1);
}

std::string Lower(std::string text)
{
    pellix::Cp1252MakeLower(text);
    return text;
}

std::string Hex(uint64_t v)
{
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
    return buffer;
}

// FNV-1a: stable across builds and compilers, which std::hash is not.
std::string Hash(const std::string& voice, const std::string& text)
{
    uint64_t h = 1469598103934665603ull;
    for (const std::string& part : {voice, text, std::string(kSettings), g_engine}) {
        for (unsigned char c : part) {
            h ^= c;
            h *= 1099511628211ull;
        }
        h ^= 0xff;
        h *= 1099511628211ull;
    }
    return Hex(h);
}

// A text the index can carry as one record: marks of the index format would be read as parts.
bool Recordable(const std::string& text)
{
    if (text.empty())
        return false;
    bool letter = false;
    for (unsigned char c : text) {
        if (c == '\t' || c == '\r' || c == '\n' || c == '|' || c == '#' || c == '.' || c == '_' || c == '(' || c == ')')
            return false;
        letter = letter || pellix::Cp1252IsAlpha(c);
    }
    return letter;
}

struct Language {
    LANGUAGES_TYPE id;
    std::string code;    // content language folder
    std::string espeak;  // eSpeak NG voice
    std::string letters; // Windows-1252
};

struct Word {
    std::vector<std::string> syllables; // one entry: spoken whole
};

// Syllables of a word as the library's compile divides it: the reviewed corrections first, else
// the syllable library. One entry when the word is spoken whole.
class Splitter {
public:
    Splitter(const fs::path& corrections, const std::string& lang)
    {
        std::ifstream in(corrections);
        std::string line;
        while (std::getline(in, line)) {
            const size_t blank = line.find(' ');
            if (line.empty() || line[0] == '#' || blank == std::string::npos)
                continue;
            m_corrections[Lower(std::string(pellix::FromUtf8(line.substr(0, blank)).View()))] =
                Lower(std::string(pellix::FromUtf8(line.substr(blank + 1)).View()));
        }
        if (!m_creator.LoadAPI())
            Fail("the syllable library cannot be loaded");
        m_creator.InitializeHyphora2(CString(lang.c_str()));
    }
    std::vector<std::string> Split(const std::string& word)
    {
        std::string division = Lower(word);
        const auto known = m_corrections.find(division);
        if (known != m_corrections.end()) {
            division = known->second;
        } else if (word.size() > 2) {
            CString out = word.c_str();
            if (!m_creator.GetWortSegmentierung2(out, CString(word.c_str()), -2))
                Fail("the syllable library cannot divide \"" + pellix::ToUtf8(CString(word.c_str())) + "\"");
            CWort divided;
            divided.GetFromString(CStringEx(out));
            division = Lower(std::string(divided.GetWortText(2).View()));
        }
        return Parts(Lower(word), division);
    }
    // The division's parts when they spell the word, else the word whole.
    static std::vector<std::string> Parts(const std::string& word, const std::string& division)
    {
        std::vector<std::string> parts;
        std::stringstream in(division);
        std::string part;
        while (std::getline(in, part, '|'))
            if (!part.empty())
                parts.push_back(part);
        std::string joined;
        for (const std::string& p : parts)
            joined += p;
        if (joined != word || parts.size() < 2)
            return {word};
        return parts;
    }

private:
    CAbstractTextCreator m_creator;
    std::map<std::string, std::string> m_corrections;
};

// "Word syl|la|bles" per line (UTF-8), as the library's compile splits its words.
void ReadLibraryWords(const fs::path& file, std::map<std::string, Word>& words)
{
    std::ifstream in(file);
    if (!in)
        Fail(file.string() + ": cannot be read");
    std::string line;
    while (std::getline(in, line)) {
        const size_t blank = line.find(' ');
        if (blank == std::string::npos)
            continue;
        const std::string word = Lower(std::string(pellix::FromUtf8(line.substr(0, blank)).View()));
        const std::string split = Lower(std::string(pellix::FromUtf8(line.substr(blank + 1)).View()));
        if (!Recordable(word))
            continue;
        const Word w{Splitter::Parts(word, split)};
        words.emplace(word, w);
    }
}

// The lists as the exercises read them; words the library does not have are divided here.
void ReadWordLists(const fs::path& folder, Splitter& splitter, std::map<std::string, Word>& words)
{
    if (!fs::exists(folder))
        Fail(folder.string() + ": no word lists");
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".wrdlst")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        CWortListeDlg list;
        if (!list.OnOpenDocument(pellix::FromNativePath(file.string()), FALSE))
            Fail(file.string() + ": cannot be read");
        for (const CWortObj& entry : list.m_Woerter) {
            const std::string word(entry.GetWort().View());
            if (Recordable(word) && !words.count(Lower(word)))
                words.emplace(Lower(word), Word{splitter.Split(word)});
        }
    }
}

struct Job {
    std::string text; // Windows-1252
    std::string hash;
};

// Collects what eSpeak NG says; the library hands its samples to one callback.
std::vector<int16_t>* g_heard = nullptr;

int Heard(short* samples, int count, espeak_EVENT*)
{
    if (samples && count > 0 && g_heard)
        g_heard->insert(g_heard->end(), samples, samples + count);
    return 0;
}

// The text spoken by the language's voice: 16-bit mono samples at the library's rate.
std::vector<int16_t> Speak(const std::string& text)
{
    std::vector<int16_t> samples;
    g_heard = &samples;
    const std::string utf8 = pellix::ToUtf8(CString(text.c_str()));
    if (espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr)
            != EE_OK
        || espeak_Synchronize() != EE_OK)
        Fail("eSpeak NG failed for \"" + utf8 + "\"");
    g_heard = nullptr;
    return samples;
}

// The samples, trimmed of their silence at both ends and encoded.
std::vector<uint8_t> Encode(const std::vector<int16_t>& samples, uint32_t rate, const std::string& text)
{
    size_t first = 0, last = samples.size();
    while (first < last && std::abs(samples[first]) < kSilence)
        ++first;
    while (last > first && std::abs(samples[last - 1]) < kSilence)
        --last;
    if (first == last)
        Fail("eSpeak NG said nothing for \"" + pellix::ToUtf8(CString(text.c_str())) + "\"");
    first = first > kMargin ? first - kMargin : 0;
    last = std::min(samples.size(), last + kMargin);
    pellix::media::PcmFormat format;
    format.channels = 1;
    format.samplesPerSec = rate;
    format.bitsPerSample = 16;
    auto encoder = pellix::media::Mp3Encoder::Create(format, rate, 1, 32);
    if (!encoder)
        Fail("the mp3 encoder refuses the sound of eSpeak NG");
    std::vector<uint8_t> mp3;
    encoder->Encode(reinterpret_cast<const uint8_t*>(samples.data() + first), (last - first) * 2, mp3);
    encoder->Flush(mp3);
    return mp3;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        Fail(path.string() + ": not written");
}

std::string Name(const char* prefix, size_t number)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%05zu", prefix, number);
    return buffer;
}

// The subfolder the reader looks in: the first three characters, four for syllable files.
std::string Subfolder(const std::string& name)
{
    return name.substr(0, name.rfind("SI1", 0) == 0 ? 4 : 3);
}

struct Counts {
    size_t recordings = 0, made = 0;
    uintmax_t bytes = 0;
};

void MakeLanguage(const Language& lang, const fs::path& books, const fs::path& lists, const fs::path& cacheRoot,
                  const fs::path& outRoot, uint32_t rate, Counts& counts)
{
    std::map<std::string, Word> words;
    ReadLibraryWords(books / ("syllables-" + lang.code + ".txt"), words);
    AfxGetAppEx()->SetLanguageKontent(lang.id);
    Splitter splitter(books / ("corrections-" + lang.code + ".txt"), lang.code);
    ReadWordLists(lists / lang.code, splitter, words);
    for (char letter : lang.letters)
        words.emplace(std::string(1, letter), Word{{std::string(1, letter)}});
    std::set<std::string> syllables;
    for (const auto& [text, word] : words)
        if (word.syllables.size() > 1)
            syllables.insert(word.syllables.begin(), word.syllables.end());

    // Every text spoken once: words and syllables that sound alike share a recording.
    const fs::path cache = cacheRoot / lang.code;
    fs::create_directories(cache);
    std::map<std::string, std::string> manifest; // text -> hash
    {
        std::ifstream in(cache / "manifest.txt", std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            const size_t tab = line.find('\t');
            if (tab != std::string::npos)
                manifest[line.substr(tab + 1)] = line.substr(0, tab);
        }
    }
    std::set<std::string> texts;
    for (const auto& entry : words)
        texts.insert(entry.first);
    texts.insert(syllables.begin(), syllables.end());
    std::vector<Job> jobs;
    std::map<std::string, std::string> hashes;
    for (const std::string& text : texts) {
        const std::string hash = Hash(lang.espeak, text);
        hashes[text] = hash;
        const auto known = manifest.find(text);
        if (known == manifest.end() || known->second != hash || !fs::exists(cache / (hash + ".mp3")))
            jobs.push_back({text, hash});
    }

    if (!jobs.empty() && espeak_SetVoiceByName(lang.espeak.c_str()) != EE_OK)
        Fail("eSpeak NG has no voice \"" + lang.espeak + "\"");
    espeak_SetParameter(espeakRATE, kSpeed, 0);
    for (const Job& job : jobs) {
        const std::vector<uint8_t> mp3 = Encode(Speak(job.text), rate, job.text);
        WriteFile(cache / (job.hash + ".mp3"), std::string(mp3.begin(), mp3.end()));
        ++counts.made;
    }
    {
        std::string text;
        for (const auto& [t, hash] : hashes)
            text += hash + "\t" + t + "\n";
        WriteFile(cache / "manifest.txt", text);
    }

    // The voice folder, named in sorted order so the same input gives the same names.
    const fs::path out = outRoot / lang.code;
    fs::remove_all(out);
    const fs::path voice = out / "mp3.Halvard";
    auto place = [&](const std::string& text, const std::string& name) {
        const fs::path target = voice / Subfolder(name) / (name + ".mp3");
        fs::create_directories(target.parent_path());
        fs::copy_file(cache / (hashes.at(text) + ".mp3"), target, fs::copy_options::overwrite_existing);
        counts.bytes += fs::file_size(target);
        ++counts.recordings;
    };
    std::map<std::string, std::string> syllableFile;
    std::string syllableIndex;
    size_t number = 0;
    for (const std::string& s : syllables) {
        const std::string name = Name("SI1", ++number);
        syllableFile[s] = name;
        syllableIndex += name + "\t" + s + "\r\n";
        // Parts carry the number of their recording: one per syllable, the first.
        place(s, name + ".1");
    }
    std::string wordIndex;
    number = 0;
    for (const auto& [text, word] : words) {
        const std::string name = Name("W", ++number);
        std::string record;
        if (word.syllables.size() > 1) {
            for (const std::string& s : word.syllables)
                record += (record.empty() ? "" : "|") + s + ".1";
        } else {
            record = text;
        }
        wordIndex += name + "\t" + record + "\r\n";
        place(text, name);
        // The play list asks for the first recording of these two words by number.
        if (text == "weg" || text == "sucht")
            place(text, name + ".1");
    }
    WriteFile(out / "IndexWoerter.txt", wordIndex);
    WriteFile(out / "IndexSilben.txt", syllableIndex);
    WriteFile(out / "IndexSaetze.txt", ""); // no sentences are recorded
    for (const char* index : {"IndexWoerter.txt", "IndexSilben.txt", "IndexSaetze.txt"})
        counts.bytes += fs::file_size(out / index);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: make_voice <books> <word lists> <cache> <output> <syllable library folder>\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qt(argc, argv);
    // The word-list reader finds its strings through an application, the syllable library its
    // folder through the application's key.
    CWinAppEx app;
    app.m_pszAppName = "PellixVoice";
    {
        CRegKey key;
        if (key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvath Applications\\PellixVoice\\Hyphora") != ERROR_SUCCESS)
            Fail("the registry in the build tree cannot be written");
        key.SetStringValue("Path", argv[5]);
    }
    const Language languages[] = {
        {LANGUAGE_GERMAN, "de_DE", "de", std::string(pellix::FromUtf8("abcdefghijklmnopqrstuvwxyzäöüß").View())},
        {LANGUAGE_ENGLISH, "en_US", "en-us", "abcdefghijklmnopqrstuvwxyz"},
    };
    // The voices' data from the system's eSpeak NG; the library speaks into the callback.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0)
        Fail("eSpeak NG cannot be started");
    espeak_SetSynthCallback(&Heard);
    g_engine = std::string(espeak_Info(nullptr)) + " " + std::to_string(rate);
    Counts counts;
    for (const Language& lang : languages)
        MakeLanguage(lang, argv[1], argv[2], argv[3], argv[4], uint32_t(rate), counts);
    espeak_Terminate();
    UnLoadHyphoraAPI();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("make_voice: %zu recordings (%zu spoken now), %.1f MB, in %.1f s\n", counts.recordings, counts.made,
                double(counts.bytes) / 1e6, seconds);
    return 0;
}
