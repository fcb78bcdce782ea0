// Index files, lookups, spoken punctuation, phoneme lengths and error texts of the speech object.
#include <iterator>

#include "TalkoraTestSupport.h"

#include "platform/base/Archive.h"
#include "platform/base/File.h"
#include "platform/base/Registry.h"

using namespace talkora_test;

namespace {

// Looks the key up and ignores Lookup's result, so a key that is absent compares as the empty
// string that value starts as.
CString Get(const CMapStringToString& map, const char* key)
{
    CString value;
    map.Lookup(CString(key), value);
    return value;
}

// Traced: "Haus" is lower-cased to "haus" and takes W0001, and its third column is dropped. The
// blank line is skipped. "ha.1|se.2" keeps both marks in the segment table, loses the ".digit"
// parts in the word table ("ha|se") and loses the bar as well as a text key ("hase"). Later
// records for a text already taken go to the further table, and each one overwrites the one
// before, so W0005 wins.
TEST(IndexFile, RecordsFillTheTables)
{
    TestTTS tts;
    // The last three arguments stay 0, 0, 1 here. Elsewhere a second argument of 1 fills the
    // syllable table and a third of 1 makes '#' count as a boundary.
    tts.ReadIndex("W0001\tHaus\tignored\r\n\r\n"
                  "W0002\tha.1|se.2\n"
                  "W0003\thaus\n"
                  "W0004\thaus\n"
                  "W0005\thaus\n"
                  "W0006\tlast", 0, 0, 1);
    EXPECT_EQ(Get(tts.m_mapTextToFile, "haus"), "W0001");
    EXPECT_EQ(Get(tts.m_mapTextToAltFile, "haus"), "W0005"); // the last further record
    EXPECT_EQ(Get(tts.m_mapFileToWord, "W0002"), "ha|se");
    EXPECT_EQ(Get(tts.m_mapFileToSegments, "W0002"), "ha.1|se.2");
    EXPECT_EQ(Get(tts.m_mapTextToFile, "hase"), "W0002");
    EXPECT_EQ(Get(tts.m_mapTextToFile, "last"), "W0006"); // no line end after the last record
}

TEST(IndexFile, HashBoundaryCountsOnlyWithExtraSegmentation)
{
    TestTTS off;
    // With the third argument 0, '#' is no boundary: the ".digit" marks and the '#' itself vanish,
    // and both tables hold plain "hase".
    off.ReadIndex("W0002\tha.1#se.2\n", 0, 0, 1);
    EXPECT_EQ(Get(off.m_mapFileToSegments, "W0002"), "hase");
    EXPECT_EQ(Get(off.m_mapFileToWord, "W0002"), "hase");
    TestTTS on;
    // With the third argument 1, '#' becomes '|' in the stored segments, which gives the same
    // entry as the pipe form in RecordsFillTheTables.
    on.ReadIndex("W0002\tha.1#se.2\n", 0, 1, 1);
    EXPECT_EQ(Get(on.m_mapFileToSegments, "W0002"), "ha.1|se.2");
    EXPECT_EQ(Get(on.m_mapTextToFile, "hase"), "W0002");
}

TEST(IndexFile, SentencesAndSyllables)
{
    TestTTS tts;
    // A sentence record is lower-cased and its ".digit" mark removed, while the spaces and the "
    // |" part markers stay as written.
    tts.ReadIndex("S0001\tDer Hase.1 |läuft\n", 0, 0, 0);
    EXPECT_EQ(Get(tts.m_mapFileToSentence, "S0001"), Cp("der hase |läuft"));
    // Syllable records: the file name "SI1234.7" loses its ".7", and "(ab)#cd" is keyed as "#cd".
    // The bracketed part is dropped and the '#' stays, even though the third argument is 1 here.
    tts.ReadIndex("SI1234.7\tse\nSI1300\t(ab)#cd\n", 1, 0, 1);
    EXPECT_EQ(Get(tts.m_mapSyllableToFile, "se"), "SI1234");
    EXPECT_EQ(Get(tts.m_mapSyllableToFile, "#cd"), "SI1300");
}

TEST(IndexFile, RecordsNamingFilesOutsideTheVoiceFolderAreSkipped)
{
    TestTTS tts;
    // The records whose file column climbs out with ".." are dropped, whether written with '/' or
    // '\\', while the records around them still load: two entries remain.
    tts.ReadIndex("W0001\tgut\n../../etc/passwd\tboese\nW\\..\\x\tauch\nW0002\tdann\n", 0, 0, 1);
    EXPECT_EQ(tts.m_mapTextToFile.GetCount(), 2);
    EXPECT_EQ(Get(tts.m_mapTextToFile, "dann"), "W0002");
}

TEST(IndexFile, RegionalModeWritesSharpSAsDoubleS)
{
    TestTTS tts;
    // With m_nLaenderModus set to 1, the key for "Straße" is written with "ss", and no key keeps
    // the ß.
    tts.m_nLaenderModus = 1;
    tts.ReadIndex("W0001\tStraße\n", 0, 0, 1);
    EXPECT_EQ(Get(tts.m_mapTextToFile, "strasse"), "W0001");
    CString file;
    EXPECT_FALSE(tts.m_mapTextToFile.Lookup(Cp("straße"), file));
}

TEST(IndexFile, LoaderReadsFilesAndReportsMissingOnes)
{
    TempDir dir;
    // The file is written in the Windows code page under a mixed-case name and then opened under a
    // different case, so the loader has to find it regardless of case.
    WriteCp1252(dir.Path() + "/IndexWoerter.txt", "W0001\tÄpfel\r\n");
    TestTTS tts;
    // LoadReferenzFile returns 1 when the file was read and 0 when it is absent. "Äpfel" ends up
    // as the lower-cased key "äpfel" in the same code page.
    EXPECT_EQ(tts.LoadReferenzFile(CString((dir.Path() + "/indexwoerter.TXT").c_str()), 0, 0, 1), 1);
    EXPECT_EQ(Get(tts.m_mapTextToFile, pellix::Utf8ToCp1252("äpfel").c_str()), "W0001");
    EXPECT_EQ(tts.LoadReferenzFile(CString((dir.Path() + "/missing.txt").c_str()), 0, 0, 1), 0);
}

// The folder is "mp3.<voice>/" plus the file name without its last two characters: SI1234 gives
// SI12, S0007 gives S00 and W0002 gives W00. A segment or part number n > 0 is appended as ".n"
// before ".mp3".
TEST(WaveFileName, PathsByTable)
{
    TestTTS tts;
    tts.SetWaveDir("/voices");
    tts.ReadIndex("W0002\tha.1|se.2\nS0007\tein satz |in |teilen\n", 0, 0, 1);
    tts.ReadIndex("SI1234\tse\n", 1, 0, 1);
    // Read mode 3 allows all three lookups below. Under read mode 2 the same call returns "" and
    // sets error 2.
    tts.SetReadMode(TTS_READMODE_3);
    struct Case {
        const char* text;
        int n;
        int bSegment;
        const char* path;
    } cases[] = {
        {"hase", 2, 1, "/voices/mp3.Halvard/SI12/SI1234.2.mp3"},
        {"ein satz in teilen", 3, 0, "/voices/mp3.Halvard/S00/S0007.3.mp3"},
        {"\"Hase'", 0, 0, "/voices/mp3.Halvard/W00/W0002.mp3"},
    };
    for (const Case& c : cases) {
        int found = -1;
        EXPECT_EQ(tts.GetWaveFileName(c.text, c.n, c.bSegment, &found), c.path) << c.text;
        // None of these files exist on disk, so found stays 0 although a path is returned.
        EXPECT_EQ(found, 0);
        // Each hit leaves m_nLastError at 4, an unknown text sets 20, and the read mode refusal
        // below sets 2.
        EXPECT_EQ(tts.m_nLastError, 4);
    }
    EXPECT_EQ(tts.GetWaveFileName("fehlt"), "");
    EXPECT_EQ(tts.m_nLastError, 20);
    tts.SetReadMode(TTS_READMODE_2);
    EXPECT_EQ(tts.GetWaveFileName("hase"), "");
    EXPECT_EQ(tts.m_nLastError, 2);
}

// For the voice Mirelle the file title gets "-Nuendo". The file on disk sits in lower-case "w00",
// and the returned path takes that existing spelling, with found set to 1.
TEST(WaveFileName, MirelleTitlesAndExistingFiles)
{
    TempDir dir;
    WriteBytes(dir.Path() + "/mp3.Mirelle/w00/W0001-Nuendo.mp3", "x");
    TestTTS tts;
    tts.SetWaveDir(CString(dir.Path().c_str()));
    tts.ReadIndex("W0001\thaus\n", 0, 0, 1);
    tts.SetVoice("Mirelle");
    tts.SetReadMode(TTS_READMODE_1);
    int found = 0;
    const CString path = tts.GetWaveFileName("Haus", 0, 0, &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(path, CString((dir.Path() + "/mp3.Mirelle/w00/W0001-Nuendo.mp3").c_str()));
}

// Each mark becomes "~ word" followed by the mark, or without the mark when bStrip is set. A
// hyphen between letters is read as Gedankenstrich, an empty line as Neue Zeile, quotes as opening
// and closing words, and the euro sign as "Euro,".
TEST(SpokenPunctuation, ReplaceAndBack)
{
    struct Case {
        const char* text;
        int bStrip;
        const char* spoken;
    } cases[] = {
        {"Ja, gut.", 0, "Ja~ Komma,~ gut~ Punkt.~"},
        {"Ja, gut.", 1, "Ja~ Komma~ gut~ Punkt~"},
        {"a-b", 0, "a~Gedankenstrich,~b"},
        {"x\r\n\r\ny", 0, "x~Neue Zeile.~y"},
        {"\"eins\" und \"zwei\"", 0,
         "~ Anführungszeichen auf. ~eins~ Anführungszeichen zu. ~ und ~ Anführungszeichen auf. ~zwei~ Anführungszeichen zu. ~"},
        {"5 €", 0, "5 ~ Euro,~"},
    };
    for (const Case& c : cases) {
        CStringEx text(Cp(c.text));
        CTTS::ReplaceSatzZeichen(text, c.bStrip);
        EXPECT_EQ(text, Cp(c.spoken)) << c.text;
    }
    CString back = Cp("Ja~ Komma,~ gut~ Punkt.~ ~ Anführungszeichen auf. ~x~ Anführungszeichen zu. ~ 5~ Prozent,~");
    // Turns the spoken words back into marks. The quote words come back as » and «, not as
    // straight quotes, and "5~ Prozent,~" closes up to "5%".
    CTTS::UnreplaceSatzzeichen(back);
    EXPECT_EQ(back, Cp("Ja, gut. »x« 5%"));
}

// Counts the characters of the source text that a phoneme covers from pos. Examples: "Sch" is 3
// for S, "ie" in Biene is 2, "ck" in Ecke is 2, while S at the start of "Stein" is 1.
TEST(Phonemes, LengthInSourceText)
{
    TestTTS tts;
    struct Case {
        const char* symbol;
        const char* text;
        int pos;
        int length;
    } cases[] = {
        {"S", "Stein", 0, 1}, {"S", "Schule", 0, 3}, {"i", "Biene", 1, 2},
        {"Q", "Haus", 0, 1},  {"tS", "Deutsch", 7, 4}, {"@", "blaue", 2, 1}, {"w", "blaue", 3, 1},
        {"k", "Ecke", 1, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tts.GetLengthInSourceText(TestTTS::GetPhonKeyFromString(c.symbol), c.text, c.pos), c.length)
            << c.symbol << " in " << c.text;
    // Two characters pack as first plus 256 times second: 't' (116) plus 256 × 'S' (83) gives
    // 21364. A three-character symbol gives 0.
    EXPECT_EQ(TestTTS::GetPhonKeyFromString("tS"), 't' + 256 * 'S');
    EXPECT_EQ(TestTTS::GetPhonKeyFromString("abc"), 0);
}

TEST(Settings, SpeedReadModeAndErrors)
{
    TestTTS tts;
    // Without a voice the maximum volume is 9, and with Halvard below it becomes 1000.
    EXPECT_EQ(tts.GetMaxVolume(), 9);
    EXPECT_EQ(tts.GetVoiceType("irgendwer"), CTTS::VOICE_WAVE);
    EXPECT_EQ(tts.Rewind(), 0);
    // The error text is the operation name, "fehlgeschlagen !", the number and the text for that
    // number. Code 0 gets the short "Kein Fehler aufgetreten" form instead.
    EXPECT_EQ(tts.m_strLastError, "Rewind fehlgeschlagen !\nFehlernummer : 2\nFehlertext: Fehlernummer: 2");
    EXPECT_EQ(tts.CreateErrorMessage("Test", 0), "Test : Kein Fehler aufgetreten");
    EXPECT_EQ(tts.SetMessageHandler(nullptr, nullptr, 0), 1);

    tts.SetVoice("Halvard");
    EXPECT_EQ(tts.GetMaxVolume(), 1000);
    // SetSpeed(12) gives an inter-word delay of -1200 when read as a short. It also picks the read
    // mode: 3 normally, and 1 once SetSilbenweise was called.
    EXPECT_EQ(tts.SetSpeed(12), 1);
    EXPECT_EQ(short(tts.GetInterWordDelay()), -1200);
    EXPECT_EQ(tts.m_nReadMode, 3);
    tts.SetSilbenweise();
    tts.SetSpeed(12);
    EXPECT_EQ(tts.m_nReadMode, 1);
    // SetReadMode(2) reports failure with error 2 but still stores mode 2.
    EXPECT_EQ(tts.SetReadMode(TTS_READMODE_2), 0);
    EXPECT_EQ(tts.m_nLastError, 2);
    EXPECT_EQ(tts.m_nReadMode, 2);
    EXPECT_EQ(tts.Pause(1), 0);
}

TEST(Settings, LogFileGetsEachErrorLine)
{
    TempDir dir;
    TestTTS tts;
    // Setting m_strLogFile makes every CreateErrorMessage append its text to that file.
    tts.m_strLogFile = CString((dir.Path() + "/tts.log").c_str());
    tts.CreateErrorMessage("Eins", 4);
    tts.CreateErrorMessage("Zwei", 0);
    std::ifstream in(dir.Path() + "/tts.log", std::ios::binary);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each entry follows a space and ends in "\r\n", even when the message itself contains "\n".
    EXPECT_NE(log.find(" Eins fehlgeschlagen !\nFehlernummer : 4\nFehlertext: Fehlernummer: 4\r\n"), std::string::npos);
    EXPECT_NE(log.find(" Zwei : Kein Fehler aufgetreten\r\n"), std::string::npos);
}

TEST(Archive, CallbackMessageLayoutAndStoredObject)
{
    // These fixed offsets and sizes are what callback clients read through, so the structure
    // layout must not move.
    EXPECT_EQ(offsetof(TTS_CALLBACKMSG, pData), 8u);
    EXPECT_EQ(sizeof(TTS_PHONEMEINFO), 36u);

    CMemFile file;
    {
        TestTTS tts;
        tts.SetVoice("Mirelle");
        tts.SetSpeed(4);
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(&tts);
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CObject* object = ar.ReadObject(RUNTIME_CLASS(CTTS));
    auto* loaded = dynamic_cast<CTTS*>(object);
    ASSERT_NE(loaded, nullptr);
    // The loaded object has its voice back (shown by the Mirelle title suffix), speed 4, wave use
    // on and a new player.
    EXPECT_EQ(loaded->GetFileTitle("W0001"), "W0001-Nuendo");
    EXPECT_EQ(loaded->GetSpeed(), 4);
    EXPECT_EQ(loaded->GetUseWave(), 1);
    EXPECT_NE(loaded->m_pPlayer, nullptr);
    delete object;
}

// The application key in the tests' machine hive: the only test that writes it.
TEST(Installation, VoiceFolderAndIndexNamesFromTheRegistry)
{
    // The application key is the key name without its last four characters, created under the
    // machine hive if it does not exist yet.
    const CString appKey = CTTS::GetKeyName().Left(CTTS::GetKeyName().GetLength() - 4);
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, appKey), ERROR_SUCCESS);
    // Both values are removed first, so the checks start from an installation that reports nothing
    // found.
    key.DeleteValue("TTSWave");
    key.DeleteValue("IndexWoerter");
    int installed = -1;
    EXPECT_EQ(IsTalkoraInstalled(nullptr, &installed), 0);
    EXPECT_EQ(installed, 0);
    EXPECT_EQ(CTTS::GetVersionString(), Cp("Keine Sprachausgabe verfügbar"));

    // The values build on each other in order. The first case relies on the deletion above, and
    // each later case overwrites the one before.
    struct Case {
        const char* value; // null: no value
        const char* name;
    } names[] = {
        {nullptr, "IndexWoerter.txt"},
        {"abc", "IndexWoerter.abc.txt"},
        {"", "IndexWoerter..txt"},
        {"../../x", "IndexWoerter.txt"}, // a value naming another folder is ignored
    };
    for (const Case& c : names) {
        if (c.value)
            key.SetStringValue("IndexWoerter", c.value);
        EXPECT_EQ(CTTS::GetIndexRefFileName("IndexWoerter"), c.name) << (c.value ? c.value : "(none)");
    }
    key.DeleteValue("IndexWoerter");

    FixtureVoice voice(0.05);
    // The folder is registered with a trailing slash, and GetWaveDir later returns it without one.
    key.SetStringValue("TTSWave", (voice.Path() + "/").c_str());
    EXPECT_EQ(CTTS::IsInstalled(CTTS::VOICE_WAVE), 1);
    // Only the wave voice is installed, so asking for all voice kinds gives 0.
    EXPECT_EQ(CTTS::IsInstalled(CTTS::VOICE_ALL), 0);
    EXPECT_EQ(IsTalkoraInstalled(nullptr, &installed), 0);
    EXPECT_EQ(installed, 1);
    EXPECT_EQ(CTTS::GetVersionString(), "Morvath Voice System");
    {
        TestTTS tts;
        // Initialize reads the folder from the registry and loads its index, which the segment and
        // count lookups below depend on.
        EXPECT_EQ(tts.Initialize(), 1);
        EXPECT_EQ(tts.IsInitalised(), 1);
        EXPECT_EQ(tts.GetWaveDir(), CString(voice.Path().c_str()));
        tts.SetReadMode(TTS_READMODE_1);
        EXPECT_EQ(tts.GetWaveSegments("Hase"), "ha|se");
        EXPECT_EQ(tts.GetWaveNSegments("hase"), 2);
        // Without a voice set the transcription is empty. After SetVoice("Halvard") it comes from
        // the recorded segments.
        EXPECT_EQ(tts.GetTrasscription("Hase."), ""); // no engine
        tts.SetVoice("Halvard");
        EXPECT_EQ(tts.GetTrasscription("Hase."), "ha|se");
        EXPECT_EQ(tts.GetNVoices(CTTS::VOICE_ALL), 1);
    }
    key.DeleteValue("TTSWave");
}

} // namespace
