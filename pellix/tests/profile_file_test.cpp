// The ".pdt" file: golden files of every version assembled from the file's table, the version
// steps, a byte-identical save, and broken files that are kept and reported.
#include "pellix/tests/ProfileFixture.h"

#include "platform/ui/Gdi.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Used twice: written into golden files of version 2 and later, and compared with memcmp against
// what was read. Value-initialisation zeroes every field not set here, so each byte of the
// structure is fixed and the comparison covers the whole face field.
LOGFONTA VerdanaFont()
{
    LOGFONTA lf{};
    lf.lfHeight = -27;
    lf.lfWeight = 700;
    std::strcpy(lf.lfFaceName, "Verdana");
    lf.lfFaceName[20] = 'x'; // bytes after the NUL are kept as read
    return lf;
}

// Serialised by the core's own writer with only the name set, so the golden file holds exactly
// what a save would write; the broken-file test edits these bytes.
std::string TextPropBytes(const char* name)
{
    CTextProp prop;
    prop.m_Name = name;
    return ObjectBytes(prop);
}

// Strings use the short form, a length byte and then the characters, so each must stay under 256
// characters. Guid(0x40) writes the bytes 0x40 to 0x4F. After loading, the test checks only the
// text "Es war einmal".
std::string ChapterBytes()
{
    return Bytes().Str("Beschreibung").Str("Kapitel 1").Str("Kapitel 1").Str("k1.txt").Int(0).Guid(0x40).Str("Es war einmal").Int(3).b;
}

// The pass count 7 is set so the load test can see it come back through the settings list.
std::string SettingsBytes(const char* name)
{
    CEinstellungenDialog settings;
    settings.m_strName = name;
    settings.m_nPassCount = 7;
    return ObjectBytes(settings);
}

// One word, so the loaded list reports GetWortAnzahl() == 1.
std::string WordListBytes()
{
    CWortListeDlg list;
    list.AddWort("Hund");
    list.m_strText = "Tiere";
    return ObjectBytes(list);
}

// The record stored after each bin object. The date is the 8 raw bytes of a double. The loader
// returns "Texte/Buch" as m_strTreePath and "Kapitel 1" as m_strName. Version 2 adds one byte,
// which is read back as m_nLanguage 9.
std::string RecordBytes(int version)
{
    Bytes r;
    r.Int(version).Int(0);
    const double date = 46000.5;
    r.Raw(&date, 8).Str("Texte/Buch").Str("/vorlagen/deu").Str("Kapitel 1").Int(1).Int(0);
    if (version >= 2)
        r.Byte(9);
    return r.b;
}

// The defaults give a well-formed file; each broken case in BrokenProfilesAreKeptAndReported
// changes exactly one member.
struct GoldenOptions {
    int swiss = 0;
    std::string textPropClass = "CTextProp";
    std::string binObjectClass = "CTextContents";
    uint16_t binCount = 4;
    std::string settingsClass = "CEinstellungenDialog";
    std::string textPropBytes = TextPropBytes("Lesen A");
};

// Fields 1 to 35 as far as the version has them.
std::string Golden(int version, const GoldenOptions& o = {})
{
    // Fields are appended in file order with no gaps, each only from the version that has it.
    // Golden(1) stops after field 16 and Golden(4) adds fields 17 to 22. No branch tests version
    // >= 9, so Golden(9) differs from Golden(8) only in its first byte.
    Bytes f;
    f.Int(version);
    // The name is written apart from the schema, which is taken from the real class, so a case can
    // put another class name against a valid schema. The leading Count(1) is the list's element
    // count.
    f.Count(1).NewClass(o.settingsClass, static_cast<uint16_t>(RUNTIME_CLASS(CEinstellungenDialog)->m_wSchema)).Add(SettingsBytes("Einstellung A")); // 2
    f.Count(1).NewClass(o.textPropClass, static_cast<uint16_t>(RUNTIME_CLASS(CTextProp)->m_wSchema)).Add(o.textPropBytes); // 3
    f.Map({{"{text}", 17}, {"{zwei}", 4}});                                       // 4
    f.Map({{"{book}", 0}});                                                       // 5
    f.Map({{"Knoten", 0}});                                                       // 6
    // Guid(0x01) writes 01 02 03 04 …, so Data1 read little-endian is 0x04030201. Guid(0x11) ends
    // in 0x11 + 15 = 0x20, the last byte of Data4.
    f.Guid(0x01).Guid(0x11);                                                      // 7, 8
    f.Str("Knoten").Str("Tiere");                                                 // 9, 10
    f.Map({{"Tiere 1", 0}});                                                      // 11
    f.Map({{"Tiere", 1}});                                                        // 12
    f.Int(42);                                                                    // 13
    f.Map({{"Liste A", 0}});                                                      // 14
    f.Str("Liste A").Int(12);                                                     // 15, 16
    if (version >= 2) {
        const LOGFONTA lf = VerdanaFont();
        // The whole LOGFONTA, sizeof lf raw bytes, comes first; then the label, the size 240 read
        // as m_nFontSize, and a zero.
        f.Raw(&lf, sizeof lf).Str("Gross").Int(240).Int(0);                       // 17 - 20
    }
    if (version >= 3)
        f.Int(0);                                                                 // 21
    if (version >= 4)
        f.Int(o.swiss);                                                           // 22
    if (version >= 5) {                                                           // 23
        // binCount counts stored items, and each bin entry is an object followed by its record.
        // Four items make two entries; three leaves the word list without its record, which is the
        // "odd bin" case.
        f.Count(o.binCount);
        if (o.binCount >= 1)
            f.NewClass(o.binObjectClass, static_cast<uint16_t>(RUNTIME_CLASS(CTextContents)->m_wSchema)).Add(ChapterBytes());
        if (o.binCount >= 2)
            f.NewClass("CDeletedObj", 1).Add(RecordBytes(2));
        if (o.binCount >= 3) // a word list; its record refers back to the record class (index 7)
            f.NewClass("CWortListeDlg", static_cast<uint16_t>(RUNTIME_CLASS(CWortListeDlg)->m_wSchema)).Add(WordListBytes());
        if (o.binCount >= 4)
            f.Word(0x8000 | 7).Add(RecordBytes(2));
    }
    if (version >= 6)
        f.Int(2500);                                                              // 24
    if (version >= 7)
        f.Int(0);                                                                 // 25
    if (version >= 8)
        f.Int(1).Int(0).Int(1).Int(0).Str("1.5").Int(0x123456).Int(0x654321).Int(70); // 26 - 33
    if (version >= 10)
        f.Int(1500);                                                              // 34
    if (version >= 11)
        f.Int(1);                                                                 // 35
    return f.b;
}

} // namespace

TEST_F(ProfileTest, GoldenFilesOfEveryVersionReadFieldByField)
{
    for (int version : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11}) {
        SCOPED_TRACE(version);
        // Each pass overwrites the same profile path with the next version.
        WriteBytes(Profile(), Golden(version));
        // The fuzz target's seeds are these files: PELLIX_PROFILE_SEEDS=<folder> writes them there.
        if (const char* seeds = std::getenv("PELLIX_PROFILE_SEEDS"))
            WriteBytes(std::filesystem::path(seeds) / ("version" + std::to_string(version) + ".pdt"), Golden(version));
        // A fresh document on every pass, so values loaded on an earlier pass cannot satisfy this
        // pass's checks.
        auto doc = std::make_unique<CPellixDoc>();
        // Values a field of a later version would overwrite.
        doc->m_nFontSize = 100;
        doc->m_bShowAuthorNote = 0;
        doc->m_nInputPauseMs = 777;
        doc->m_nBeepChannel = 3;
        doc->m_strPrintLineSpacing = "2.0";
        doc->m_nFixationMs = 555;
        doc->m_bPrintFocusFrame = 0;
        // A well-formed file of any listed version must load with no message and no kept copy.
        ASSERT_TRUE(doc->OnOpenDocument(Profile().string().c_str()));
        EXPECT_TRUE(m_messages.shown().empty());
        EXPECT_TRUE(KeptCopies().empty());

        ASSERT_EQ(doc->m_DiagSettings.GetCount(), 1);
        EXPECT_EQ(doc->m_DiagSettings.GetItem(doc->m_DiagSettings.GetHeadPosition())->m_strName, "Einstellung A");
        EXPECT_EQ(doc->m_DiagSettings.GetItem(doc->m_DiagSettings.GetHeadPosition())->m_nPassCount, 7);
        ASSERT_EQ(doc->m_TextProps.GetCount(), 1); // no defaults: the loaded list stays
        // Pointer equality: FindTextProp must return the list's own element, not a copy.
        EXPECT_EQ(doc->FindTextProp("Lesen A"), doc->m_TextProps.GetItem(doc->m_TextProps.GetHeadPosition()));
        DWORD value = 0;
        EXPECT_TRUE(doc->m_mapTextsRead.Lookup("{zwei}", value));
        EXPECT_EQ(value, 4u);
        EXPECT_TRUE(doc->m_mapBooksRead.Lookup("{book}", value));
        EXPECT_TRUE(doc->m_mapUsedNodes.Lookup("Knoten", value));
        EXPECT_EQ(doc->m_guidLastBook.Data1, 0x04030201u);
        EXPECT_EQ(doc->m_guidLastText.Data4[7], 0x20);
        EXPECT_EQ(doc->m_strLastNode, "Knoten");
        EXPECT_EQ(doc->m_strCurrentStory, "Tiere");
        EXPECT_TRUE(doc->m_mapCollectedPictures.Lookup("Tiere 1", value));
        EXPECT_TRUE(doc->m_mapStoryState.Lookup("Tiere", value));
        EXPECT_EQ(value, 1u);
        EXPECT_EQ(doc->m_nPoints, 42);
        EXPECT_TRUE(doc->m_mapUsedWordLists.Lookup("Liste A", value));
        EXPECT_EQ(doc->m_strLastWordList, "Liste A");
        EXPECT_EQ(doc->m_nPasses, 12);

        // Version 1 has no fields 17 to 20, yet the sentinels 100 and 0 are expected to become 200
        // and 1. Loading such a file therefore resets these values, and the font must equal a
        // freshly constructed document's font byte for byte.
        if (version == 1) {
            EXPECT_EQ(doc->m_nFontSize, 200);
            EXPECT_EQ(doc->m_bShowAuthorNote, 1);
            const CPellixDoc fresh;
            EXPECT_EQ(std::memcmp(&doc->m_lfReadingFont, &fresh.m_lfReadingFont, sizeof(LOGFONTA)), 0);
            // Keeps the comparison above meaningful: the default face name is not empty.
            EXPECT_NE(std::string(fresh.m_lfReadingFont.lfFaceName), "");
        } else {
            // From version 2 on, all of the font's bytes are expected back, including the 'x'
            // after the NUL.
            const LOGFONTA lf = VerdanaFont();
            EXPECT_EQ(std::memcmp(&doc->m_lfReadingFont, &lf, sizeof lf), 0);
            EXPECT_EQ(doc->m_strFontLabel, "Gross");
            EXPECT_EQ(doc->m_nFontSize, 240);
            EXPECT_EQ(doc->m_bShowAuthorNote, 0);
        }
        // Four stored items make two entries; files before version 5 leave the bin empty.
        EXPECT_EQ(doc->m_TrashList.GetEntryCount(), version >= 5 ? 2 : 0);
        if (version >= 5) {
            // GetNextInfo returns the record at p and moves p to the next entry, so the following
            // GetAt and GetInfo address the word list and its record.
            POSITION p = doc->m_TrashList.GetHeadPosition();
            auto* chapter = static_cast<CTextContents*>(doc->m_TrashList.GetAt(p));
            EXPECT_EQ(chapter->m_Text, "Es war einmal");
            CDeletedObj* info = doc->m_TrashList.GetNextInfo(p);
            EXPECT_EQ(info->m_strName, "Kapitel 1");
            EXPECT_EQ(info->m_nLanguage, 9);
            // dynamic_cast confirms that the class reached through the back-reference built a real
            // word list.
            auto* list = dynamic_cast<CWortListeDlg*>(doc->m_TrashList.GetAt(p));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->GetWortAnzahl(), 1);
            EXPECT_EQ(doc->m_TrashList.GetInfo(p)->m_strTreePath, "Texte/Buch");
        }
        // Fields a version lacks leave the sentinel set above. The print colour, segmentation,
        // arcs and focus frame had no sentinel, so older files must show the document's defaults
        // there.
        EXPECT_EQ(doc->m_nInputPauseMs, version >= 6 ? 2500 : 777);
        EXPECT_EQ(doc->m_nBeepChannel, version >= 7 ? 0 : 3);
        EXPECT_EQ(doc->m_strPrintLineSpacing, version >= 8 ? "1.5" : "2.0");
        EXPECT_EQ(doc->m_nPrintColour1, version >= 8 ? 0x123456 : 0xD1702E);
        EXPECT_EQ(doc->m_nPrintSegmentation, version >= 8 ? 70 : 80);
        EXPECT_EQ(doc->m_bPrintArcs, version >= 8 ? 1 : 0);
        EXPECT_EQ(doc->m_nFixationMs, version >= 10 ? 1500 : 555);
        EXPECT_EQ(doc->m_bPrintFocusFrame, version >= 11 ? 1 : 0);
    }
}

TEST_F(ProfileTest, ALoadedVersion11FileSavesToIdenticalBytes)
{
    // Version 11 holds every field, so load followed by save must reproduce the file byte for
    // byte, including the class headers and the bytes after the face name's NUL.
    const std::string golden = Golden(11);
    WriteBytes(Profile(), golden);
    ASSERT_TRUE(m_doc->OnOpenDocument(Profile().string().c_str()));
    const auto copy = m_dir / "saved.pdt";
    ASSERT_TRUE(m_doc->OnSaveDocument(copy.string().c_str()));
    EXPECT_EQ(ReadBytes(copy), golden);
}

// A profile is a file like any other: the reading font it names has a height a font can have and
// a face name that ends within its field, whatever the stored record holds (the options' font
// text, the font dialog, the questions and the reading window take it).
TEST_F(ProfileTest, TheStoredReadingFontIsBounded)
{
    const LOGFONTA verdana = VerdanaFont();
    // The font record's bytes are used as a search pattern; find returns the first match, which
    // must be field 17.
    const std::string font(reinterpret_cast<const char*>(&verdana), sizeof verdana);
    const int largest = pellix::ui::kMaxFontPixels;
    const struct {
        LONG stored, read;
        bool faceFillsItsField;
    } cases[] = {{INT_MIN, -largest, false}, {INT_MAX, largest, false}, {-27, -27, false}, {-27, -27, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stored << (c.faceFillsItsField ? ", face without an end" : ""));
        std::string bytes = Golden(11);
        const size_t at = bytes.find(font);
        ASSERT_NE(at, std::string::npos);
        LOGFONTA lf = verdana;
        lf.lfHeight = c.stored;
        if (c.faceFillsItsField)
            std::memset(lf.lfFaceName, 'V', LF_FACESIZE);
        // The replacement has the same length, so every later field keeps its offset.
        bytes.replace(at, sizeof lf, reinterpret_cast<const char*>(&lf), sizeof lf);
        WriteBytes(Profile(), bytes);
        CPellixDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(Profile().string().c_str()));
        lf.lfHeight = c.read;
        // In the Verdana cases byte 31 is already zero, so only the case with a full 'V' field
        // changes here: it must read back with its last byte set to NUL.
        lf.lfFaceName[LF_FACESIZE - 1] = '\0';
        EXPECT_EQ(std::memcmp(&doc.m_lfReadingFont, &lf, sizeof lf), 0)
            << doc.m_lfReadingFont.lfHeight << " "
            << std::string(doc.m_lfReadingFont.lfFaceName, strnlen(doc.m_lfReadingFont.lfFaceName, LF_FACESIZE));
    }
}

TEST_F(ProfileTest, SwissFlagCountsUpToVersion8)
{
    // A stored swiss flag of 1 sets the application's content language for versions 4 and 8. In
    // version 9 the flag is ignored and the language stays German.
    for (auto [version, expected] : {std::pair{4, LANGUAGE_SWISS_GERMAN}, std::pair{8, LANGUAGE_SWISS_GERMAN},
                                     std::pair{9, LANGUAGE_GERMAN}}) {
        SCOPED_TRACE(version);
        // Reset on each pass, because an earlier pass changes the language.
        m_app->m_nLanguageKontent = LANGUAGE_GERMAN;
        GoldenOptions o;
        o.swiss = 1;
        WriteBytes(Profile(), Golden(version, o));
        CPellixDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(Profile().string().c_str()));
        EXPECT_EQ(m_app->GetLanguageKontent(), expected);
    }
}

// Both documents are saved with the current writer, so identical output shows that version 9 reads
// like version 8; the open results themselves are not checked.
TEST_F(ProfileTest, Version9ReadsLikeVersion8)
{
    WriteBytes(Profile(), Golden(8));
    CPellixDoc eight;
    eight.OnOpenDocument(Profile().string().c_str());
    WriteBytes(Profile(), Golden(9));
    CPellixDoc nine;
    nine.OnOpenDocument(Profile().string().c_str());
    const auto saved8 = m_dir / "8.out";
    const auto saved9 = m_dir / "9.out";
    ASSERT_TRUE(eight.OnSaveDocument(saved8.string().c_str()));
    ASSERT_TRUE(nine.OnSaveDocument(saved9.string().c_str()));
    EXPECT_EQ(ReadBytes(saved8), ReadBytes(saved9));
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(ProfileTest, ANewerVersionIsReadAsFarAsKnownAndItsOriginalKept)
{
    // Four bytes of an unknown field are appended, and byte 0, the low byte of the version Int,
    // becomes 12.
    const std::string newer = Golden(11) + std::string("\x07\x00\x00\x00", 4); // a field of version 12
    std::string bytes = newer;
    bytes[0] = 12;
    WriteBytes(Profile(), bytes);
    // Known fields are read, one kept copy appears, and after SaveModified the copy still holds
    // the newer bytes while the profile is rewritten as Golden(11) without the unknown field.
    ASSERT_TRUE(m_doc->OnOpenDocument(Profile().string().c_str()));
    EXPECT_EQ(m_doc->m_nPoints, 42);
    EXPECT_EQ(m_doc->m_bPrintFocusFrame, 1);
    const auto copies = KeptCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(m_doc->GetKeptCopyPath(), pellix::FromUtf8(copies[0].string()));
    m_doc->SetPathName(Profile().string().c_str()); // as the document template does after an open
    EXPECT_TRUE(m_doc->SaveModified());
    EXPECT_EQ(ReadBytes(copies[0]), bytes);
    EXPECT_EQ(ReadBytes(Profile()), Golden(11));
}

TEST_F(ProfileTest, ASecondProfileStartsWithoutTheFirstLearnersMarks)
{
    WriteBytes(Profile(), Golden(11));
    ASSERT_TRUE(m_doc->OnOpenDocument(Profile().string().c_str()));
    Bytes other;
    std::string second = Golden(11);
    // The same file with another used node: only that one may be there afterwards.
    const std::string from = Bytes().Map({{"Knoten", 0}}).b;
    const std::string to = Bytes().Map({{"Andere", 0}}).b;
    // "Knoten" and "Andere" have the same length, so the file keeps its size. Loading the second
    // file must clear the map first rather than merge into it.
    second.replace(second.find(from), from.size(), to);
    const auto path = m_dir / "Zweit.pdt";
    WriteBytes(path, second);
    ASSERT_TRUE(m_doc->OnOpenDocument(path.string().c_str()));
    DWORD value = 0;
    EXPECT_FALSE(m_doc->m_mapUsedNodes.Lookup("Knoten", value));
    EXPECT_TRUE(m_doc->m_mapUsedNodes.Lookup("Andere", value));
}

TEST_F(ProfileTest, LoadingIntoAFullBinLeavesOnlyTheLoadedEntries)
{
    CTextContents chapter;
    chapter.m_Titel = "Alt";
    // Three entries made before loading; exactly two, the file's, must remain.
    for (int i = 0; i < 3; ++i)
        m_doc->m_TrashList.AddText(chapter, "o", "t");
    WriteBytes(Profile(), Golden(11));
    ASSERT_TRUE(m_doc->OnOpenDocument(Profile().string().c_str()));
    ASSERT_EQ(m_doc->m_TrashList.GetEntryCount(), 2);
    EXPECT_EQ(m_doc->m_TrashList.GetInfo(m_doc->m_TrashList.GetHeadPosition())->m_strName, "Kapitel 1");
}

// Every broken profile is kept byte for byte, told once, replaced by a default profile, and the
// copy survives the exit save.
TEST_F(ProfileTest, BrokenProfilesAreKeptAndReported)
{
    std::string wrongVersionText = TextPropBytes("Lesen A");
    const auto at = wrongVersionText.find("Properties V1.0");
    ASSERT_NE(at, std::string::npos);
    // Both version texts are 15 characters long, so the object's length stays the same.
    wrongVersionText.replace(at, 15, "Properties V9.9");
    auto with = [](auto change) {
        GoldenOptions o;
        change(o);
        return Golden(11, o);
    };
    std::string countPastEnd = Golden(11);
    // The 2-byte count of field 5 becomes FE FF, read little-endian as 65534 entries, far more
    // than the bytes left.
    countPastEnd.replace(countPastEnd.find(Bytes().Map({{"{book}", 0}}).b), 2, std::string("\xFE\xFF", 2));
    std::string version0 = Golden(11);
    version0[0] = 0;
    std::string foreignInSettings = Golden(11);
    const std::string settings =
        Bytes().Count(1).NewClass("CEinstellungenDialog", static_cast<uint16_t>(RUNTIME_CLASS(CEinstellungenDialog)->m_wSchema)).Add(SettingsBytes("Einstellung A")).b;
    // Field 2 starts at offset 4, right after the 4-byte version, so the replacements below land
    // on it.
    ASSERT_EQ(foreignInSettings.substr(4, settings.size()), settings);
    foreignInSettings.replace(4, settings.size(), Bytes().Count(1).NewClass("CDeletedObj", 1).Add(RecordBytes(2)).b);
    // The settings object a second time, as a back-reference: one object with two owners.
    std::string twice = Golden(11);
    twice.replace(4, settings.size(), settings + std::string("\x02\x00", 2));
    // Offset 4 is the low byte of the list count, which becomes 2 to cover the appended
    // back-reference.
    twice[4] = 2;

    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated", Golden(11).substr(0, Golden(11).size() / 2)},
        {"truncated in the last field", Golden(11).substr(0, Golden(11).size() - 1)},
        {"foreign class in the settings", foreignInSettings},
        {"one settings object twice", twice},
        {"foreign class in the reading settings", with([](GoldenOptions& o) { o.textPropClass = "CDeletedObj"; })},
        {"foreign class in the bin", with([](GoldenOptions& o) { o.binObjectClass = "CTextProp"; })},
        {"unknown class in the bin", with([](GoldenOptions& o) { o.binObjectClass = "CNirgends"; })},
        {"odd bin", with([](GoldenOptions& o) { o.binCount = 3; })},
        {"a reading setting in the settings", with([](GoldenOptions& o) { o.settingsClass = "CTextProp"; })},
        {"wrong version text", with([&](GoldenOptions& o) { o.textPropBytes = wrongVersionText; })},
        {"count past the end", countPastEnd},
        {"version 0", version0},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // A fresh folder and cleared messages on each pass, so the counts below refer to this case
        // only.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_messages.Clear();
        WriteBytes(Profile(), bytes);
        CPellixDoc doc;
        // Opening still succeeds with defaults (points 0) and keeps the profile as the path. There
        // is exactly one message, which names the single copy with "besch" in its name;
        // SaveModified then overwrites the profile but not the copy.
        EXPECT_TRUE(doc.OnOpenDocument(Profile().string().c_str()));
        ASSERT_EQ(m_messages.shown().size(), 1u);
        const auto copies = KeptCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_NE(copies[0].filename().string().find("besch"), std::string::npos);
        EXPECT_NE(m_messages.shown()[0].text.Find(pellix::FromUtf8(copies[0].string())), -1);
        EXPECT_EQ(doc.m_nPoints, 0);
        EXPECT_EQ(CString(doc.GetPathName()), CString(Profile().string().c_str()));
        EXPECT_TRUE(doc.SaveModified());
        EXPECT_NE(ReadBytes(Profile()), bytes);
        EXPECT_EQ(ReadBytes(copies[0]), bytes);
    }
}

TEST_F(ProfileTest, ABrokenProfileThatCannotBeCopiedIsNeverSavedOver)
{
    // A name so long that no copy's name (the name with what and when added) can exist.
    const auto path = m_dir / (std::string(240, 'p') + ".pdt");
    // These bytes are not a valid profile, so the open takes the broken-file path.
    WriteBytes(path, "kaputt");
    m_app->m_profile = CString(path.string().c_str());
    EXPECT_TRUE(m_doc->OnOpenDocument(path.string().c_str()));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    // No copy could be made, so the message must say the profile will not be saved, and
    // SaveModified must leave the original bytes untouched.
    EXPECT_TRUE(m_doc->GetKeptCopyPath().IsEmpty());
    EXPECT_NE(m_messages.shown()[0].text.Find("nicht gespeichert"), -1);
    EXPECT_TRUE(m_doc->SaveModified());
    EXPECT_EQ(ReadBytes(path), "kaputt");
}

TEST_F(ProfileTest, AMissingProfileIsANewLearnerWithoutAMessage)
{
    // A missing file is a new learner: open succeeds with no message and no copy, and the pass
    // count is the default 30.
    EXPECT_TRUE(m_doc->OnOpenDocument(Profile().string().c_str()));
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_TRUE(KeptCopies().empty());
    EXPECT_EQ(m_doc->m_nPasses, 30);
}

TEST_F(ProfileTest, ExitSavesOnlyWithALogonKindOtherThanGuest)
{
    // Logon kind 1 writes the profile on SaveModified and kind 0 does not; both report success and
    // show no message.
    for (auto [kind, saved] : {std::pair{1, true}, std::pair{0, false}}) {
        SCOPED_TRACE(kind);
        // Removed before each pass, so exists() reflects only this pass's save.
        std::filesystem::remove(Profile());
        m_app->m_nProfileMode = kind;
        CPellixDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        EXPECT_TRUE(doc.SaveModified());
        EXPECT_EQ(std::filesystem::exists(Profile()), saved);
        EXPECT_TRUE(m_messages.shown().empty());
    }
}
