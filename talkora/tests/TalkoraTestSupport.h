#pragma once
// Shared by the talkora tests: a small recorded voice made at test time (index files written in
// Windows-1252, one mp3 tone per file), and a speech object that shows its protected parts.
#include "talkora/TTS.h"
#include "platform/base/Codepage.h"
#include "platform/media/AudioFile.h"
#include "platform/media/tests/MediaTestSupport.h"
#include "platform/ui/VirtualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace talkora_test {

class TestTTS : public CTTS {
public:
    using CTTS::GetPhonKeyFromString;
    using CTTS::LoadAPI;
    using CTTS::UnLoadAPI;
    using CTTS::LoadReferenzFile;
    using CTTS::ReadReferenzText;

    // Index text given in UTF-8, read as the loader reads a file's content.
    void ReadIndex(const std::string& utf8, int bSyllables, int seg, int bWords)
    {
        ReadReferenzText(CString(std::string_view(pellix::Utf8ToCp1252(utf8))), bSyllables, seg, bWords);
    }
    // The three index files of a voice folder, as SetExtraSegmentation reads them.
    int LoadVoice(const std::string& folder, int seg = 0)
    {
        SetWaveDir(CString(folder.c_str()));
        m_nExtraSegmentation = seg;
        EmptyTables(false);
        const int a = LoadReferenzFile(CString((folder + "/IndexWoerter.txt").c_str()), 0, seg, 1);
        const int b = LoadReferenzFile(CString((folder + "/IndexSaetze.txt").c_str()), 0, 0, 0);
        const int c = LoadReferenzFile(CString((folder + "/IndexSilben.txt").c_str()), 1, seg, 1);
        return a && b && c;
    }
};

inline CString Cp(const char* utf8)
{
    return CString(std::string_view(pellix::Utf8ToCp1252(utf8)));
}

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "talkora-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

inline void WriteCp1252(const std::string& path, const std::string& utf8)
{
    WriteBytes(path, pellix::Utf8ToCp1252(utf8));
}

using pellix::media::testing::PcmWave;

// Mono samples of a sine tone.
inline std::vector<int16_t> Sine(double frequency, double seconds, uint32_t rate, double amplitude)
{
    std::vector<int16_t> samples(size_t(rate * seconds));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(amplitude * std::sin(2 * M_PI * frequency * double(i) / rate));
    return samples;
}

// A RIFF/WAVE image of 8-bit mono silence: the graph loads it, the gain stage (16-bit only)
// cannot take it.
inline std::vector<uint8_t> EightBitWave(uint32_t rate, uint32_t count)
{
    using namespace pellix::media::testing;
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    PutLe32(out, 36 + count);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe32(out, 16);
    PutLe16(out, 1);
    PutLe16(out, 1);
    PutLe32(out, rate);
    PutLe32(out, rate);
    PutLe16(out, 1);
    PutLe16(out, 8);
    PutTag(out, "data");
    PutLe32(out, count);
    out.insert(out.end(), count, 0x80);
    return out;
}

// 10 ms on the clock per tick, with a moment of real time for the graph's streaming threads.
inline void Tick(pellix::ui::VirtualClock& clock, int count = 1)
{
    for (int i = 0; i < count; ++i) {
        clock.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// An mp3 of a sine tone (half of full scale), 16 kHz mono.
inline std::vector<uint8_t> ToneMp3(double frequency, double seconds)
{
    pellix::media::PcmFormat format;
    format.channels = 1;
    format.samplesPerSec = 16000;
    format.bitsPerSample = 16;
    auto encoder = pellix::media::Mp3Encoder::Create(format, 16000, 1, 32);
    if (!encoder)
        return {};
    const std::vector<int16_t> samples = Sine(frequency, seconds, 16000, 16384);
    std::vector<uint8_t> out;
    encoder->Encode(reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2, out);
    encoder->Flush(out);
    return out;
}

// The voice "Halvard": words, a sentence in three parts, syllables; every file a tone of its
// own frequency (listed in Files() in that order).
struct FixtureVoice {
    TempDir dir;
    std::vector<std::pair<std::string, double>> files; // relative path, frequency

    explicit FixtureVoice(double seconds = 0.2)
    {
        WriteCp1252(dir.Path() + "/IndexWoerter.txt",
                    "W0001\thaus\r\n"
                    "W0002\tha.1|se.2\r\n"
                    "W0003\tweg\r\n"
                    "W0004\tb\r\n"
                    "W0005\tb\r\n"
                    "W0006\tball\r\n"
                    "W0007\tbaum\r\n"
                    "W0008\trot\r\n"
                    "S0001\tder ball |ist rot |der baum\r\n"
                    "W0009\tkaputt\r\n"
                    "W0010\tacht\r\n");
        WriteCp1252(dir.Path() + "/IndexSaetze.txt", "S0002\tder hase läuft\r\n");
        WriteCp1252(dir.Path() + "/IndexSilben.txt", "SI1234\tse\r\nSI1235\tha");
        const char* names[] = {"W00/W0001", "W00/W0002", "W00/W0003", "W00/W0004", "W00/W0005", "W00/W0006",
                               "W00/W0007", "W00/W0008", "SI12/SI1235.1", "SI12/SI1234.2", "S00/S0001.1",
                               "S00/S0001.2", "S00/S0001.3", "S00/S0002"};
        double frequency = 400;
        for (const char* name : names) {
            WriteBytes(dir.Path() + "/mp3.Halvard/" + name + ".mp3", ToneMp3(frequency, seconds));
            files.emplace_back(name, frequency);
            frequency += 150;
        }
        WriteBytes(dir.Path() + "/mp3.Halvard/W00/W0009.mp3", "not a sound file");
        WriteBytes(dir.Path() + "/mp3.Halvard/W00/W0010.mp3", EightBitWave(8000, 1600));
    }
    const std::string& Path() const { return dir.Path(); }
};

} // namespace talkora_test
