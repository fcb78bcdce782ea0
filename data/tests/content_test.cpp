// The content made at build time, read back by the program's own readers: a fresh profile takes
// its reading and exercise settings from "Vorlagen", the reward story is complete with its
// captions, and every picture loads.
#include "core/classes/app/WinAppEx.h"
#include "core/classes/imaging/EnBitmap.h"
#include "core/tests/TestDir.h"
#include "pellix/PellixDoc.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kContent = CONTENT_DIR;
const std::string kStory = "Die kleine Maus";

class ContentApp : public CWinAppEx {
public:
    CFileName m_base;
    CFileName m_profile;
    CFileName GetBaseDir() override { return m_base; }
    CFileName GetProfileName() override { return m_profile; }
};

CString Cp(const char* utf8) { return pellix::FromUtf8(utf8); }

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            m_qt = std::make_unique<QApplication>(m_argc, m_argv);
        }
        // Each test gets its own empty folder: remove_all first clears anything an earlier,
        // aborted run left behind, so the profile and the registry hives start from nothing.
        m_dir = UniqueTestDir("content");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Registry reads and writes go to hive files inside the test folder and not to the user's
        // store; TearDown sets the default store back to null before that folder is removed.
        pellix::registry::SetDefaultStore(
            std::make_unique<pellix::registry::RegistryStore>(pellix::registry::HiveFiles::InFolder(m_dir.string(), 1)));
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        m_app = std::make_unique<ContentApp>();
        m_app->m_pszAppName = "PellixContentTest";
        // The program looks for its configuration folder beside itself, as the build lays it out.
        m_app->m_base = pellix::FromNativePath(kContent.string());
        // The fresh document looks for its reading and exercise settings in this folder beside the
        // built content.
        m_app->m_PathConfigFiles = m_app->m_base ^ "Vorlagen";
        // The profile file lies in the per-test folder, so it is removed with that folder in
        // TearDown.
        m_app->m_profile = pellix::FromNativePath((m_dir / "Profil.pdt").string());
        // German content goes with the German names and the de_DE instruction pages that the tests
        // below expect.
        m_app->m_nLanguageKontent = LANGUAGE_GERMAN;
        m_doc = std::make_unique<CPellixDoc>();
        // A fatal failure in SetUp makes gtest skip the test body, so no test ever runs against a
        // half-built profile.
        ASSERT_TRUE(m_doc->OnNewDocument());
    }
    // Teardown runs in the reverse order of SetUp: the document goes first, then the app, then the
    // message sink, and the registry store is cleared last.
    void TearDown() override
    {
        m_doc.reset();
        m_app.reset();
        m_sink.reset();
        pellix::registry::SetDefaultStore(nullptr);
        fs::remove_all(m_dir);
    }

    // QApplication keeps references to argc and argv for as long as it lives, so both are members
    // rather than locals in SetUp; m_name has 14 bytes, which is the 13 characters of
    // "content_tests" plus the terminating NUL.
    int m_argc = 1;
    char m_name[14] = "content_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_qt;
    fs::path m_dir;
    // Declared before m_sink, so as a member it is destroyed after the sink that points at it.
    pellix::ScriptedSink m_messages;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    std::unique_ptr<ContentApp> m_app;
    std::unique_ptr<CPellixDoc> m_doc;
};

TEST_F(ContentTest, AFreshProfileHasOneReadingSettingPerTypeInTypeOrder)
{
    struct Expected {
        const char* name;
        int textDisplay; // the hidden side: 4 the text read, 2 the text ahead
        int hotSpot;     // 1 first, 2 second, 3 last, 4 last but one letter
    };
    const Expected expected[] = {
        {"Augenbewegungen", 0, 0},
        {"Lesegeschwindigkeit", 0, 0},
        {"Regressionen verhindern", 4, 0},
        {"Zu frühen Blicksprung verhindern", 2, 0},
        {"Halbseitenblindheit links", 0, 2},
        {"Halbseitenblindheit rechts", 0, 4},
        {"Neglect links", 0, 1},
        {"Neglect rechts", 0, 3},
    };
    // The count is checked first with ASSERT, so expected[type] can never index past the eight
    // entries.
    ASSERT_EQ(m_doc->m_TextProps.GetCount(), static_cast<INT_PTR>(std::size(expected)));
    int type = 0;
    // type counts the positions in the list, and each prop's bType must equal its position, so the
    // list order is the type order.
    for (POSITION p = m_doc->m_TextProps.GetHeadPosition(); p; ++type) {
        const CTextProp& prop = *m_doc->m_TextProps.Element(m_doc->m_TextProps.GetNext(p));
        const Expected& e = expected[type];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(prop.m_Name, Cp(e.name));
        EXPECT_EQ(prop.bType, type);
        // The reading view finds the type's instruction page by the type's own name.
        EXPECT_EQ(prop.GetTextDarstellungText(), prop.m_Name);
        EXPECT_TRUE(fs::exists(fs::path(INSTRUCTIONS_DIR) / "de_DE" / (std::string(e.name) + ".rtf")));
        EXPECT_EQ(prop.nTextdarstellung, e.textDisplay);
        EXPECT_EQ(prop.nHotSpot, e.hotSpot);
        // Settings the reading view can show: a segmentation the demo library has, a speed of its
        // list ("100 %" or "80 %"), and a way to move the cursor.
        EXPECT_EQ(prop.nSchwierigkeit, 80u);
        // Both values are exact in binary floating point, so the == comparison is exact; 1.25 sits
        // beside "80 %" because 1 / 1.25 = 0.8.
        EXPECT_TRUE(prop.nPhonemTimeoutFactor == 1.0 || prop.nPhonemTimeoutFactor == 1.25);
        EXPECT_TRUE(prop.bEnableTimer && prop.bEnableKeyBoard);
        EXPECT_FALSE(prop.m_Abstract.IsEmpty());
        EXPECT_FALSE(prop.m_Discription.IsEmpty());
    }
    // The lookup by name also has to find a name containing an umlaut.
    EXPECT_NE(m_doc->FindTextProp(Cp("Zu frühen Blicksprung verhindern")), nullptr);
}

TEST_F(ContentTest, AFreshProfileHasTheWordListExercises)
{
    // Keys are m_eTestType values; numbers missing here, such as 1 or 13 to 16, must not occur in
    // a fresh profile.
    const std::map<int, std::string> expected = {
        {0, "Wörter blitzartig lesen"},
        {2, "Einzelwörter abschreiben"},
        {3, "Wörter wiederholt lesen"},
        {4, "Wörter erkennen"},
        {5, "Wörter schnell erfassen"},
        {6, "Wortgruppen abschreiben"},
        {7, "Einzelwörter eingeben"},
        {8, "Wortgruppen eingeben"},
        {9, "Blicksprung zu Wörtern"},
        {10, "Blicksprung zu Wörtern, große Sprünge"},
        {11, "Blicksprung mit Karteikasten"},
        {12, "Großer Blicksprung mit Karteikasten"},
        {17, "Wörter blitzartig erkennen"},
        {22, "Wörter lesen und hören"},
    };
    std::map<int, std::string> found;
    for (POSITION p = m_doc->m_DiagSettings.GetHeadPosition(); p;) {
        const CEinstellungenDialog& settings = *m_doc->m_DiagSettings.Element(m_doc->m_DiagSettings.GetNext(p));
        const int type = static_cast<int>(settings.m_eTestType);
        // emplace returns false in .second when a type is already present, so each type may appear
        // only once; the streamed type names the type that failed.
        EXPECT_TRUE(found.emplace(type, pellix::ToUtf8(settings.m_strName)).second) << type;
        EXPECT_EQ(settings.m_strFilePath, settings.m_strName + ".dgs");
        // The jump types show the word beside the centre, the others at it.
        EXPECT_EQ(settings.m_nJumpWidthPx > 0, type >= 9 && type <= 12) << type;
        EXPECT_EQ(settings.m_bySpeakDelay > 0, type == 22) << type;
    }
    // Map equality catches missing types, extra types and wrong names all at once.
    EXPECT_EQ(found, expected);
}

TEST_F(ContentTest, TheStoryHasSevenPicturesToCollectAndItsCaptions)
{
    DWORD count = 0;
    ASSERT_TRUE(m_doc->m_mapStoryPictures.Lookup(CString(kStory.c_str()), count));
    EXPECT_EQ(count, 7u);
    // The map holds just this one story, and the story list is empty.
    EXPECT_EQ(m_doc->m_mapStoryPictures.GetCount(), 1);
    EXPECT_EQ(m_doc->m_mapListStories.GetCount(), 0);

    // A learner collects all seven, each once, then the story is complete.
    std::set<std::string> collected;
    // Seven calls, then a set of size 7, show that no picture is handed out twice; the eighth call
    // below must return an empty string.
    for (int i = 0; i < 7; ++i) {
        const CString picture = m_doc->GetNextRewardPicture();
        EXPECT_TRUE(fs::is_regular_file(pellix::ToNativePath(picture))) << pellix::ToUtf8(picture);
        collected.insert(pellix::ToUtf8(picture));
    }
    EXPECT_EQ(collected.size(), 7u);
    EXPECT_TRUE(m_doc->GetNextRewardPicture().IsEmpty());

    // Captions as the picture list reads them: lines at "\r\n", the number before the first
    // blank, -1 the title; Windows-1252 text.
    for (const char* language : {"de_DE", "en_US"}) {
        SCOPED_TRACE(language);
        // ReadBytes keeps the raw bytes, so the Windows-1252 encoding of the captions is left
        // undecoded.
        const std::string text = ReadBytes(kContent / "Bilder" / language / (kStory + ".txt"));
        std::map<int, std::string> captions;
        size_t start = 0;
        // Each pass cuts one line ending in "\r\n" and moves start two characters past it; for
        // example "-1 Abc\r\n" gives blank = 2, atoi("-1") = -1 and the caption "Abc".
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            const std::string line = text.substr(start, end - start);
            const size_t blank = line.find(' ');
            ASSERT_NE(blank, std::string::npos) << line;
            captions[std::atoi(line.substr(0, blank).c_str())] = line.substr(blank + 1);
        }
        // If the file does not end in "\r\n", its last piece of text is never consumed and start
        // stays short of the size.
        EXPECT_EQ(start, text.size()) << "text after the last line end";
        std::set<int> numbers;
        for (const auto& [n, caption] : captions) {
            numbers.insert(n);
            EXPECT_FALSE(caption.empty()) << n;
        }
        // The title (-1) plus one caption for each of the seven pictures.
        EXPECT_EQ(numbers, (std::set<int>{-1, 1, 2, 3, 4, 5, 6, 7}));
    }
    const std::string german = ReadBytes(kContent / "Bilder/de_DE" / (kStory + ".txt"));
    // Cp's bytes are searched for in the raw file bytes, so the umlaut must be encoded exactly as
    // the caption file encodes it.
    EXPECT_NE(german.find(Cp("2 Sie wandert über die bunte Wiese.\r\n").GetString()), std::string::npos);
}

TEST_F(ContentTest, EveryPictureLoadsWithItsSize)
{
    struct Picture {
        std::string file;
        int side;
        bool storyList; // shown in the reward view's image list, which masks pure black
    };
    std::vector<Picture> pictures = {
        {"EmptyPicture.bmp", 480, true},
        {"AllesGesammelt.bmp", 480, false},
        {"LoadData.jpg", 300, false},
        {"Hausaufgabe.jpg", 300, false},
    };
    // The story pictures are named "Bilder/<story> <n>.bmp" for n from 1 to 7, matching the count
    // of seven checked above.
    for (int n = 1; n <= 7; ++n)
        pictures.push_back({"Bilder/" + kStory + " " + std::to_string(n) + ".bmp", 480, true});
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.file);
        CEnBitmap bitmap;
        // An ASSERT here ends the whole test, so the pictures after a failing one go unchecked.
        ASSERT_TRUE(bitmap.LoadImageA(pellix::FromNativePath((kContent / picture.file).string())));
        ASSERT_EQ(bitmap.GetBitmapSize(), CSize(picture.side, picture.side));
        const std::unique_ptr<RGBX[]> pixels = bitmap.GetDIBits32();
        ASSERT_TRUE(pixels);
        std::set<COLORREF> colours;
        int black = 0;
        // The loop reads side * side pixels, which relies on the size checked just above.
        for (int i = 0; i < picture.side * picture.side; ++i) {
            const RGBX& px = pixels[i];
            colours.insert(RGB(px.btRed, px.btGreen, px.btBlue));
            black += px.btRed == 0 && px.btGreen == 0 && px.btBlue == 0;
        }
        // A drawing, not an empty canvas.
        EXPECT_GT(colours.size(), 50u);
        if (picture.storyList) {
            // Any pure-black pixel would be masked out of the story image list.
            EXPECT_EQ(black, 0);
        }
    }
}

} // namespace
