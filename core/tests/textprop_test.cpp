/*
 * Covers CTextProp's saved forms and its values. These are the fixed 128-byte record, the archive
 * file (a header string, the record's length, the record, three strings and an optional tail), the
 * frame and XML key forms, copies and comparison, and the texts for display types. Put32,
 * PutDouble and PutArchiveString build expected byte images by hand. Store and Load run Serialize
 * over an in-memory archive, and Load turns any thrown CException into its message. The file tests
 * use real files in temporary directories, which they remove at the end. The dialog test runs only
 * when the platform UI is built in, and uses scripted dialog and message sinks.
 */
#include "core/classes/text/TextProp.h"

#include "boxtree/BoxtreeFrame.h"
#include "core/classes/values/CoreException.h"
#include "core/tests/TestDir.h"
#include "platform/base/Archive.h"
#include "platform/base/File.h"
#if defined(PELLIX_HAVE_PLATFORM_UI)
#include "platform/ui/QtSink.h"
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

// Little-endian pieces of an expected byte image.
void Put32(Bytes& b, uint32_t v)
{
    // Writes the lowest byte first; for example 128 is written as 80 00 00 00.
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutDouble(Bytes& b, double d)
{
    char raw[8];
    // Copies the double's 8 bytes exactly as they are in memory, which is the form the record
    // holds.
    std::memcpy(raw, &d, 8);
    b.append(raw, 8);
}
void PutArchiveString(Bytes& b, const std::string& s)
{
    b += static_cast<char>(s.size()); // short strings only
    b += s;
}

// The default record as laid out byte by byte.
Bytes DefaultRecordBytes()
{
    // The record adds up to 128 bytes: 4 + 36 + 12 + 12 + 4 + 4 + 4 (whole text) + 4 (the 200) + 8
    // + 8 + 8 + 24.
    Bytes b;
    Put32(b, 1); // difficulty
    for (int v : {1, 1, 1, 100, 50, 20, 100, 50, 20})
        Put32(b, static_cast<uint32_t>(v));
    for (int i = 0; i < 3; ++i)
        Put32(b, 0x00FFFFFF);
    for (int i = 0; i < 3; ++i)
        Put32(b, 0);
    Put32(b, 0x00FFFFFF);
    Put32(b, 0);
    Put32(b, 0); // whole text
    Put32(b, 200);
    PutDouble(b, 1.0);
    PutDouble(b, 1.0);
    // Eight bytes copied as they are; the embedded zeros survive only because the length is given.
    b += std::string("\x64\xFF\0\0\0\0\0\0", 8);
    for (int v : {0, 1, 1, 1, 0, 1})
        Put32(b, static_cast<uint32_t>(v));
    return b;
}

Bytes Store(CTextProp& prop)
{
    // Close runs inside the inner block so the archive writes out its buffer before the file's
    // data and length are read.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        prop.Serialize(ar);
        ar.Close();
    }
    return Bytes(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetLength()));
}

// Loads the bytes; the exception text when the load throws.
std::string Load(CTextProp& prop, Bytes bytes)
{
    // The buffer is the by-value copy `bytes`, which stays alive until the archive is done with
    // it.
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        prop.Serialize(ar);
    } catch (CException* e) {
        const std::string text(e->GetErrorMessage().View());
        e->Delete();
        // An exception with an empty message still returns non-empty text, so callers can treat
        // any non-empty result as a failed load.
        return text.empty() ? "exception" : text;
    }
    return {};
}

TEST(CTextPropRecord, DefaultBytesAndFieldOrder)
{
    const CTextProp prop;
    const Bytes expected = DefaultRecordBytes();
    // The 128 bytes expected here must cover the whole record compared below.
    ASSERT_EQ(expected.size(), 128u);
    // Compares the record's raw memory, padding included, with the expected image.
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(&prop.GetStruct()), 128), expected);
    EXPECT_EQ(prop.m_Filename, "noname.prp");
    EXPECT_EQ(prop.m_nVolume, 8);

    tagTextPropStruct record = prop.GetStruct();
    record.m_bUseSecondLoopForPresegments = 3;
    record.nFontPoints = 321;
    const CTextProp fromRecord(record);
    // The value 3 given in the record becomes 1 in the object, while other fields such as
    // nFontPoints are taken as given.
    EXPECT_EQ(fromRecord.m_bUseSecondLoopForPresegments, 1);
    EXPECT_EQ(fromRecord.nFontPoints, 321);
}

TEST(CTextPropFile, GoldenBytesWithAndWithoutOptionalBlocks)
{
    CTextProp prop;
    prop.m_Name = "Klasse 2";
    prop.m_Abstract = "kurz";
    prop.m_Discription = "";
    prop.m_HausaufgabeID.Data1 = 0x11223344; // not stored without the homework flag
    prop.m_nSpeed = 9;

    Bytes plain;
    PutArchiveString(plain, "Properties V1.0");
    Put32(plain, 128);
    plain += DefaultRecordBytes();
    PutArchiveString(plain, "Klasse 2");
    PutArchiveString(plain, "kurz");
    PutArchiveString(plain, "");
    // Without the homework, TTS or extra-data flags the file ends after the three strings: 1 + 15
    // header bytes, 4 length bytes, the 128-byte record, then each string with its length byte.
    EXPECT_EQ(Store(prop), plain);

    CTextProp back;
    EXPECT_EQ(Load(back, plain), "");
    EXPECT_EQ(back.m_Name, "Klasse 2");
    // Because the tail was not written, the loaded object keeps its default GUID and speed even
    // though `prop` had others.
    EXPECT_EQ(back.m_HausaufgabeID, CGUID());
    EXPECT_EQ(back.m_nSpeed, 0);

    prop.bIsHausaufgabe = 1;
    prop.bTTSData = 1;
    prop.bExtraData = 2;
    prop.m_nTTSMode = 1;
    prop.m_nTTSSylabMode = 2;
    prop.nExtraData[3] = -5;
    // With the flags set, a tail follows the plain image. It holds the 16-byte GUID and then seven
    // 32-bit words: 1, 2 and 9 match the TTS mode, syllable mode and speed set above, and -5
    // matches nExtraData[3].
    const Bytes full = Store(prop);
    Bytes tail;
    tail.append(reinterpret_cast<const char*>(static_cast<const GUID*>(&prop.m_HausaufgabeID)), 16);
    for (int v : {1, 2, 9, 0, 0, 0, -5})
        Put32(tail, static_cast<uint32_t>(v));
    ASSERT_EQ(full.size(), plain.size() + tail.size());
    EXPECT_EQ(full.substr(plain.size()), tail);
    // The offset counts 16 bytes of header string (length byte plus 15 characters), 4 bytes of
    // record length, then byte 98 of the record.
    EXPECT_EQ(static_cast<unsigned char>(full[16 + 4 + 98]), 1) << "homework flag inside the record";

    EXPECT_EQ(Load(back, full), "");
    EXPECT_EQ(back.m_HausaufgabeID, prop.m_HausaufgabeID);
    EXPECT_EQ(back.m_nSpeed, 9);
    EXPECT_EQ(back.nExtraData[3], -5);
}

TEST(CTextPropFile, RecordLengthsAndBrokenFiles)
{
    CTextProp prop;
    prop.m_Name = "n";
    const Bytes good = Store(prop);
    const std::string badFormat = std::string(pellix::FromUtf8("Ungültiges Dateiformat").View());

    // The header must match exactly: a lowercase first letter, another version number, a shortened
    // text and a trailing space are all refused.
    for (const char* version : {"properties V1.0", "Properties V1.1", "Properties V1.", "Properties V1.0 "}) {
        Bytes bytes = good;
        // Replaces the 16-byte header (length byte plus "Properties V1.0") with the variant, again
        // prefixed by its length.
        bytes.replace(0, 16, std::string(1, static_cast<char>(std::strlen(version))) + version);
        CTextProp target;
        target.nFontPoints = 99;
        EXPECT_EQ(Load(target, bytes), badFormat) << version;
        EXPECT_EQ(target.nFontPoints, 0) << "the record was cleared first";
    }

    // A shorter record leaves the rest zero; a longer one gives its first 128 bytes.
    Bytes shorter;
    PutArchiveString(shorter, "Properties V1.0");
    // A record length of 8 covers only two words: 47 for the difficulty and one more. nFontPoints
    // is 0 afterwards, not the default 200, which shows the record is zeroed before the shorter
    // one is read.
    Put32(shorter, 8);
    Put32(shorter, 47);
    Put32(shorter, 1);
    PutArchiveString(shorter, "a");
    PutArchiveString(shorter, "b");
    PutArchiveString(shorter, "c");
    CTextProp target;
    EXPECT_EQ(Load(target, shorter), "");
    EXPECT_EQ(target.nSchwierigkeit, 47u);
    EXPECT_EQ(target.nFontPoints, 0);
    EXPECT_EQ(target.m_Discription, "c");

    Bytes longer = good;
    // 0x84 = 132 is declared, and 4 extra bytes are inserted after the 128 record bytes at offset
    // 20 + 128 = 148. The loader takes 128 bytes, skips the rest, and then reads the strings
    // correctly.
    longer.replace(16, 4, std::string("\x84\0\0\0", 4));
    longer.insert(20 + 128, "XXXX");
    EXPECT_EQ(Load(target, longer), "");
    EXPECT_EQ(target.m_Name, "n");
    EXPECT_EQ(target.nFontPoints, 200);

    Bytes huge = good;
    // A declared length of 0x7FFFFFFF cannot be met by the data that follows and must fail. So
    // must a file cut at 0, 10, 100 or one byte short of its end.
    huge.replace(16, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    EXPECT_NE(Load(target, huge), "");
    for (size_t cut : {size_t(0), size_t(10), size_t(100), good.size() - 1})
        EXPECT_NE(Load(target, good.substr(0, cut)), "") << cut;
}

TEST(CTextPropFile, FixtureFileLoadsAndSavesUnchanged)
{
    const auto fixture = std::filesystem::path(CORE_TEST_DATA) / "words" / "klasse2.prp";
    CTextProp prop;
    ASSERT_TRUE(prop.OnOpenDocument(CString(fixture.string()), FALSE));
    EXPECT_EQ(prop.m_Name, "Klasse 2");
    EXPECT_EQ(prop.m_Abstract, "kurz");
    EXPECT_TRUE(prop.GetStruct().nFontPoints == 200 && prop.bType == 255);

    const auto dir = UniqueTestDir("textprop-fixture");
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(prop.OnSaveDocument(CString((dir / "copy.prp").string()), FALSE));
    std::ifstream a(fixture, std::ios::binary), b(dir / "copy.prp", std::ios::binary);
    // Loading the stored file and saving it again gives the same bytes, byte for byte.
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(a), {}), Bytes(std::istreambuf_iterator<char>(b), {}));
    std::filesystem::remove_all(dir);
}

TEST(CTextPropFile, OpenAndSaveThroughFiles)
{
    const auto dir = UniqueTestDir("textprop");
    std::filesystem::create_directories(dir);
    CTextProp prop;
    prop.m_Filename = CString((dir / "Klasse.prp").string());
    prop.nFontPoints = 260;
    EXPECT_EQ(prop.SelectAndSave(0), 1);
    CTextProp back;
    back.m_Filename = prop.m_Filename;
    EXPECT_EQ(back.SelectAndLoad(0), 1);
    EXPECT_EQ(back.nFontPoints, 260);

    // The leading byte gives the string's length (15); the header names version 2.0, which
    // OnOpenDocument refuses with the invalid-format text.
    std::ofstream(dir / "bad.prp", std::ios::binary) << "\x0FProperties V2.0";
    back.m_Filename = CString((dir / "bad.prp").string());
    EXPECT_FALSE(back.OnOpenDocument(back.m_Filename, FALSE));
    EXPECT_EQ(back.GetLastErrorText(), pellix::FromUtf8("Ungültiges Dateiformat"));
    std::filesystem::remove_all(dir);
}

#if defined(PELLIX_HAVE_PLATFORM_UI)
TEST(CTextPropFile, FileDialogsChooseTheFile)
{
    const auto dir = UniqueTestDir("textprop-dialog");
    std::filesystem::create_directories(dir);
    const CString path((dir / "Lesen leicht.prp").string());
    pellix::ui::ScriptedDialogSink dialogs;
    pellix::ui::SetDialogSink(&dialogs);
    pellix::ScriptedSink boxes;
    pellix::ScopedMessageSink scope(&boxes);

    CTextProp prop;
    prop.nFontPoints = 280;
    // An empty answer stands for a cancelled file dialog; SelectAndSave then returns 0 and does
    // not save.
    dialogs.fileAnswers.push_back(std::nullopt);
    EXPECT_EQ(prop.SelectAndSave(1), 0) << "cancelled";
    dialogs.fileAnswers.push_back(path);
    EXPECT_EQ(prop.SelectAndSave(1), 1);
    EXPECT_EQ(prop.m_Filename, path);
    // After a chosen save, m_Filename is the full path and m_Name is the file name without its
    // ".prp" extension.
    EXPECT_EQ(prop.m_Name, "Lesen leicht");
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_FALSE(dialogs.fileRequests[1].open);
    // The flag values and filter text are the ones the save request must carry; the load request
    // below must differ only in its flags and open direction.
    EXPECT_EQ(dialogs.fileRequests[1].flags, 0x00A80806u);
    EXPECT_EQ(dialogs.fileRequests[1].defaultExt, "prp");
    EXPECT_EQ(dialogs.fileRequests[1].filter, "Quenby Texteigenschaften (*.prp)|*.prp||");

    CTextProp back;
    dialogs.fileAnswers.push_back(path);
    EXPECT_EQ(back.SelectAndLoad(1), 1);
    EXPECT_EQ(back.nFontPoints, 280);
    EXPECT_TRUE(dialogs.fileRequests.back().open);
    EXPECT_EQ(dialogs.fileRequests.back().flags, 0x00A81006u);

    // A failed load is shown as an error box without caption.
    back.m_Filename = CString((dir / "missing.prp").string());
    // With 0, no file dialog is asked for; the missing file fails to load, and the failure is
    // shown as one error box with an empty caption.
    EXPECT_EQ(back.SelectAndLoad(0), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].caption.IsEmpty());
    EXPECT_EQ(boxes.shown()[0].type & MB_ICONMASK, MB_ICONERROR);
    pellix::ui::SetDialogSink(nullptr);
    std::filesystem::remove_all(dir);
}
#endif

TEST(CTextPropFile, ListsOfSettingsAsArchiveObjects)
{
    CTextProp a, b;
    a.m_Name = "erste";
    b.m_Name = "zweite";
    b.nJumpMode = 1;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Written through CObject pointers, each object is stored with its class, so the load
        // below creates the objects itself.
        ar << static_cast<CObject*>(&a) << static_cast<CObject*>(&b);
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CTextProp* first = nullptr;
    CTextProp* second = nullptr;
    // The objects created by the load belong to the caller, which is why they are deleted below.
    ar >> first >> second;
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->m_Name, "erste");
    EXPECT_EQ(second->nJumpMode, 1);
    delete first;
    delete second;
}

TEST(CTextPropFrame, KeysDifficultySplitAndMissingKeys)
{
    CTextProp prop;
    CBoxtreeFrame frame;
    EXPECT_EQ(prop.SetToFrame(frame), 1);
    EXPECT_EQ(frame.m_strType, "TextProp");
    // A default object gives a frame of type "TextProp" with 47 keys.
    EXPECT_EQ(frame.GetCount(), 47);
    UINT tens = 9, units = 9;
    ASSERT_TRUE(frame.GetData(tens, "n_Schwierigkeit"));
    ASSERT_TRUE(frame.GetData(units, "schwierigkeitSub"));
    // The difficulty is split between two keys, tens and units. The default 1 gives 0 and 1, and
    // 47 gives 40 and 7; GetFromFrame joins them back into 47.
    EXPECT_EQ(tens, 0u);
    EXPECT_EQ(units, 1u);
    // Stored order: the first keys and the last one.
    auto* first = dynamic_cast<CBoxtreeObject*>(frame.GetHead());
    auto* last = dynamic_cast<CBoxtreeObject*>(frame.GetTail());
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->m_strName, "n_Schwierigkeit");
    EXPECT_EQ(last->m_strName, "m_bUseSecondLoopForPresegments");

    prop.nSchwierigkeit = 47;
    prop.nPhonemTimeoutFactor = 1.5;
    prop.nHintergrundfarbe[2] = 0x00ABCDEF;
    prop.nRecogniserMode = 0x80000210;
    prop.bType = 3;
    prop.m_Name = "Satz";
    prop.m_HausaufgabeID.CoCreateGuid();
    prop.m_LoadSwissMode = 1;
    prop.m_bUseSecondLoopForPresegments = 2;
    prop.SetToFrame(frame);
    ASSERT_TRUE(frame.GetData(tens, "n_Schwierigkeit"));
    EXPECT_EQ(tens, 40u);
    CTextProp back;
    EXPECT_EQ(back.GetFromFrame(frame), 1);
    // The frame keeps every value set above, including the fraction in 1.5 and the full GUID, so
    // the object read back compares equal.
    EXPECT_TRUE(back == prop);
    EXPECT_EQ(back.nSchwierigkeit, 47u);

    frame.RemoveAt(CString("m_bUseSecondLoopForPresegments"));
    CTextProp noLoop;
    noLoop.GetFromFrame(frame);
    // A key missing from the frame gives 0 for that field, not the default of 1.
    EXPECT_EQ(noLoop.m_bUseSecondLoopForPresegments, 0);

    CBoxtreeFrame other;
    other.m_strType = "Book";
    CTextProp unchanged;
    // A frame of another type is refused with 0, and the object is left at its defaults.
    EXPECT_EQ(unchanged.GetFromFrame(other), 0);
    EXPECT_TRUE(unchanged == CTextProp());
}

TEST(CTextPropXml, ElementsInOrderAndBack)
{
    CTextProp prop;
    prop.nSchwierigkeit = 47;
    prop.nPhonemTimeoutFactor = 1.5;
    prop.nWortTimeOutFactor = 2.0;
    prop.nRecogniserMode = 0x80000210;
    prop.m_strVoice = "Anna";
    prop.m_HausaufgabeID.CoCreateGuid();
    CStringEx text("vorher");
    EXPECT_EQ(prop.SetToXML(text), 1);
    // SetToXML appends to the text it is given, so "vorher" stays in front. The difficulty 47 is
    // written as the two elements 40 and 7, and array fields carry their index in the element
    // name.
    EXPECT_EQ(text.Find("vorher<TextProp><n_Schwierigkeit>40</n_Schwierigkeit><schwierigkeitSub>7</schwierigkeitSub>"
                        "<bCursorActive[0]>1</bCursorActive[0]>"),
              0);
    // The factor 1.5 is written as the whole number 1, so reading it back gives 1.0; 2.0 survives
    // as 2.
    EXPECT_GT(text.Find("<nPhonemTimeoutFactor>1</nPhonemTimeoutFactor>"), 0);
    // The mode is written as an unsigned decimal: 0x80000210 = 2147483648 + 528 = 2147484176.
    EXPECT_GT(text.Find("<nRecogniserMode>2147484176</nRecogniserMode>"), 0);
    EXPECT_GT(text.Find(CString("<m_HausaufgabeID>") + prop.m_HausaufgabeID.ConvertIDToString()), 0);
    EXPECT_TRUE(text.View().ends_with(
        "<bShowSatzzeichen>0</bShowSatzzeichen><m_bUseSecondLoopForPresegments>1</m_bUseSecondLoopForPresegments>"
        "</TextProp>"));

    CTextProp back;
    EXPECT_EQ(back.GetFromXML(text), 1);
    EXPECT_EQ(back.nSchwierigkeit, 47u);
    EXPECT_EQ(back.nPhonemTimeoutFactor, 1.0);
    EXPECT_EQ(back.nWortTimeOutFactor, 2.0);
    EXPECT_EQ(back.nRecogniserMode, 0x80000210u);
    EXPECT_EQ(back.m_strVoice, "Anna");
    EXPECT_EQ(back.m_HausaufgabeID, prop.m_HausaufgabeID);

    CStringEx none("<Other>1</Other>");
    // Text without a TextProp element gives 0, and every field keeps its earlier value.
    EXPECT_EQ(back.GetFromXML(none), 0);
    EXPECT_EQ(back.m_strVoice, "Anna");
}

TEST(CTextPropValues, CopyCompareAndTexts)
{
    CTextProp a;
    a.m_KontrastListe.AddTail("100 %");
    a.m_Name = "A";
    a.m_nPhonemTimeoutBasis = 300;
    // Copying and assigning both copy the contrast list, but == and != ignore it. A second list
    // entry still compares equal, while a different name or bKontrast does not.
    CTextProp b(a);
    EXPECT_EQ(b.m_KontrastListe.GetCount(), 1);
    EXPECT_TRUE(a == b);
    b.m_KontrastListe.AddTail("50 %");
    EXPECT_FALSE(a != b) << "the lists are not compared";
    b.m_Name = "a";
    EXPECT_TRUE(a != b);
    b = a;
    EXPECT_EQ(b.m_KontrastListe.GetCount(), 1);
    b.bKontrast = 50;
    EXPECT_TRUE(a != b);

    a.SetCursorKontrast(30);
    // The cursor contrast is stored as 100 minus the value given: setting 30 stores 70, and the
    // getter gives 30 again.
    EXPECT_EQ(a.bKontrastCursor, 70);
    EXPECT_EQ(a.GetCursorKontrast(), 30);

    struct Case {
        int type;
        const char* name;
    };
    // Display types 0 to 7 have their own texts; 8 and 255 give "Fehler".
    const Case types[] = {{0, "Augenbewegungen"}, {3, "Zu frühen Blicksprung verhindern"}, {7, "Neglect rechts"},
                          {8, "Fehler"}, {255, "Fehler"}};
    for (const auto& c : types) {
        a.bType = static_cast<BYTE>(c.type);
        EXPECT_EQ(a.GetTextDarstellungText(), pellix::FromUtf8(c.name)) << c.type;
    }
    // Values 0 to 4 have descriptions; 5 and -1 both give "Fehler".
    const Case shows[] = {{0, "kompletter Text"}, {4, "ab dem aktuellen Wortsegment"}, {5, "Fehler"}, {-1, "Fehler"}};
    for (const auto& c : shows) {
        a.nTextdarstellung = c.type;
        EXPECT_EQ(a.GetTextDarstellungDiskriptionText(), pellix::FromUtf8(c.name)) << c.type;
    }
}

} // namespace
