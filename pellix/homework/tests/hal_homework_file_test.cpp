// The homework file as this program touches it: a file it did not change saves to the same
// bytes; results go in while what the other edition wrote (items we do not know, the order,
// frame versions and type names, nested checksums, the instructions) stays; the root checksum
// is valid again on reopening; and the readers take their defaults for what is missing.
#include "boxtree/BoxtreeDoc.h"
#include "core/classes/recording/Statistik.h"
#include "core/classes/text/TextProp.h"
#include "core/tests/TestDir.h"
#include "pellix/homework/HomeworkFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace hw = pellix::homework;

namespace {

constexpr DWORD kForeignSum = 0x1234; // a nested checksum that is not the computed one

std::vector<std::string> Names(CBoxtreeFrame& frame)
{
    std::vector<std::string> names;
    for (POSITION pos = frame.GetHeadPosition(); pos;) {
        CObject* e = frame.CObList::GetNext(pos);
        if (auto* f = dynamic_cast<CBoxtreeFrame*>(e))
            names.emplace_back(f->m_strName.View());
        else if (auto* i = dynamic_cast<CBoxtreeObject*>(e))
            names.emplace_back(i->m_strName.View());
    }
    return names;
}

GUID Patient(unsigned char first)
{
    GUID id{};
    auto* bytes = reinterpret_cast<unsigned char*>(&id);
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(first + i);
    return id;
}

// A homework as the other edition writes it: one reading task with a frame we do not know.
void WriteHomework(const std::filesystem::path& path)
{
    CBoxtreeDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.OnNewDocument();
    CBoxtreeFrame& root = doc.m_RootFrame;
    root.m_dwVersion = 3;
    root.AddData(CString("2.7.69"), hw::kKeyVersionCorvane);
    root.AddData(5, "Unbekannt");
    root.AddData(Patient(1), hw::kKeyPatientId);
    CBoxtreeFrame task, settings, foreign;
    CTextProp().SetToFrame(settings);
    task.AddData(settings, hw::kKeyReadingSettings);
    foreign.m_dwVersion = 7;
    foreign.m_strType = "Fremd";
    foreign.AddData(2.5, "Wert");
    foreign.m_dwCheckSumme = kForeignSum;
    task.AddData(foreign, "Zusatz");
    task.AddData(CString("de_CH"), hw::kKeyLanguage);
    root.AddData(task, "Lesen 1");
    root.AddData(CString("lehrer@example.org"), hw::kKeyAnswerMail);
    doc.m_strInfo1 = "Bitte jeden Tag lesen.";
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str(), TRUE, FALSE));
}

class HomeworkFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("homework-file");
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_path = m_dir / "Anna 12.03.2023.hal";
        WriteHomework(m_path);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    CString Path() const { return CString(m_path.c_str()); }
    // Opens the file with the checksum test, as the tree does.
    void Open(CBoxtreeDoc& doc)
    {
        doc.m_bAutoDelete = FALSE;
        ASSERT_TRUE(doc.OnOpenDocument(Path(), TRUE));
    }

    std::filesystem::path m_dir, m_path;
};

} // namespace

TEST_F(HomeworkFileTest, AFileWeDidNotChangeSavesToTheSameBytes)
{
    const std::string before = ReadBytes(m_path);
    CBoxtreeDoc doc;
    Open(doc);
    EXPECT_EQ(hw::SaveHomework(doc, Path()), hw::SaveResult::Saved);
    EXPECT_EQ(ReadBytes(m_path), before);
}

TEST_F(HomeworkFileTest, ResultsGoInAndWhatTheOtherEditionWroteStays)
{
    auto practise = [&](int fontPoints, int starts, const CTime& when) {
        CBoxtreeDoc doc;
        Open(doc);
        CBoxtreeFrame* task = hw::GetTask(doc.m_RootFrame, "Lesen 1");
        ASSERT_NE(task, nullptr);
        CTextProp props;
        props.nFontPoints = fontPoints;
        hw::SetCurrentReadingSettings(*task, props);
        for (int i = 0; i < starts; ++i) {
            CStatistik stat;
            hw::AddReadingResult(*task, stat);
        }
        hw::StampLastEdit(doc.m_RootFrame, when);
        hw::StampVersion(doc.m_RootFrame, "9.8.7.6");
        ASSERT_EQ(hw::SaveHomework(doc, Path()), hw::SaveResult::Saved);
    };
    const std::vector<std::string> rootOrder = {"VERSION_CORVANE", "Unbekannt", "PatientID", "Lesen 1",
                                                "AntwortMail", "Letzte Bearbeitung", "VERSION_PELLIX"};
    const std::vector<std::string> taskOrder = {"LeseEinstellungen", "Zusatz", "Sprache", "LeseEinstellungenAktuell",
                                                "Daten"};
    // Twice: the second reading replaces our own items in their places and adds its starts.
    const struct {
        int fontPoints, starts;
        CTime when;
        const char* stamp;
        size_t results;
    } runs[] = {{31, 2, CTime(2023, 3, 12, 9, 5, 0), "12.03.2023 09:05", 2},
                {44, 1, CTime(2024, 11, 1, 17, 45, 0), "01.11.2024 17:45", 3}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.stamp);
        practise(run.fontPoints, run.starts, run.when);
        CBoxtreeDoc doc;
        Open(doc); // the root checksum holds again
        CBoxtreeFrame& root = doc.m_RootFrame;
        EXPECT_EQ(Names(root), rootOrder);
        EXPECT_EQ(root.m_dwVersion, 3u);
        EXPECT_EQ(doc.m_strInfo1, CString("Bitte jeden Tag lesen."));
        EXPECT_EQ(hw::GetText(root, hw::kKeyLastEdit), CString(run.stamp));
        EXPECT_EQ(hw::GetText(root, hw::kKeyVersionPellix), CString("9.8.7.6"));
        EXPECT_EQ(hw::GetText(root, hw::kKeyVersionCorvane), CString("2.7.69"));
        EXPECT_EQ(hw::GetGlobalFlag(root, "Unbekannt"), 5);

        CBoxtreeFrame* task = hw::GetTask(root, "Lesen 1");
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(Names(*task), taskOrder);
        auto* foreign = dynamic_cast<CBoxtreeFrame*>(task->GetAt(CString("Zusatz")));
        ASSERT_NE(foreign, nullptr);
        EXPECT_EQ(foreign->m_dwVersion, 7u);
        EXPECT_EQ(foreign->m_strType, CString("Fremd"));
        EXPECT_EQ(foreign->m_dwCheckSumme, kForeignSum);

        // The last reading's settings are read in preference to the task's own.
        CBoxtreeFrame* settings = hw::GetReadingSettings(*task);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->m_strName, CString("LeseEinstellungenAktuell"));
        CTextProp read;
        ASSERT_TRUE(read.GetFromFrame(*settings));
        EXPECT_EQ(read.nFontPoints, run.fontPoints);

        CBoxtreeFrame& results = hw::GetResults(*task);
        EXPECT_EQ(Names(results), std::vector<std::string>(run.results, "frDatenLesen"));
        for (POSITION pos = results.GetHeadPosition(); pos;)
            EXPECT_EQ(static_cast<CBoxtreeFrame*>(results.CObList::GetNext(pos))->m_strType, CString("Statistik"));
    }
}

TEST_F(HomeworkFileTest, ReadersTakeDefaultsForWhatIsMissing)
{
    const struct {
        const char* what;
        std::function<void(CBoxtreeFrame&)> fill;
        int showOnly;
        BOOL patient;
    } roots[] = {
        {"empty", [](CBoxtreeFrame&) {}, 0, FALSE},
        {"flag and learner", [](CBoxtreeFrame& r) { r.AddData(1, hw::kKeyShowOnlyHomework); r.AddData(Patient(9), hw::kKeyPatientId); }, 1, TRUE},
        {"flag as text", [](CBoxtreeFrame& r) { r.AddData(CString("1"), hw::kKeyShowOnlyHomework); }, 0, FALSE},
        {"null learner", [](CBoxtreeFrame& r) { r.AddData(GUID{}, hw::kKeyPatientId); }, 0, FALSE},
        {"short learner", [](CBoxtreeFrame& r) { r.AddData("0123456789abcde", 15, hw::kKeyPatientId); }, 0, FALSE},
    };
    for (const auto& c : roots) {
        CBoxtreeFrame root;
        c.fill(root);
        EXPECT_EQ(hw::GetGlobalFlag(root, hw::kKeyShowOnlyHomework), c.showOnly) << c.what;
        EXPECT_EQ(hw::HasPatient(root), c.patient) << c.what;
    }

    // Tasks: the kind, the settings read first, and where the texts and lists are.
    CBoxtreeFrame settings, current, texts, lists, swissTexts, swiss;
    current.m_strType = "aktuell";
    swissTexts.AddData(texts, hw::kKeyTexts);
    swiss.AddData(texts, hw::kKeyTexts);
    swiss.AddData(lists, hw::kKeyWordLists);
    const struct {
        const char* what;
        std::function<void(CBoxtreeFrame&)> fill;
        hw::TaskKind kind;
        const char* settingsType; // null: none
        const char* textsAt;      // the path of the texts frame, null: none
        const char* listsAt;
    } tasks[] = {
        {"reading", [&](CBoxtreeFrame& t) { t.AddData(settings, hw::kKeyReadingSettings); t.AddData(texts, hw::kKeyTexts); },
         hw::TaskKind::Reading, "", "Lesetexte", nullptr},
        {"reading read last",
         [&](CBoxtreeFrame& t) {
             t.AddData(settings, hw::kKeyReadingSettings);
             t.AddData(current, hw::kKeyReadingSettingsCurrent);
         },
         hw::TaskKind::Reading, "aktuell", nullptr, nullptr},
        {"word list", [&](CBoxtreeFrame& t) { t.AddData(settings, hw::kKeyDiagSettings); t.AddData(lists, hw::kKeyWordLists); },
         hw::TaskKind::WordList, nullptr, nullptr, "Wortlisten"},
        {"both: the word list wins",
         [&](CBoxtreeFrame& t) {
             t.AddData(settings, hw::kKeyReadingSettings);
             t.AddData(settings, hw::kKeyDiagSettings);
         },
         hw::TaskKind::WordList, "", nullptr, nullptr},
        {"Swiss texts",
         [&](CBoxtreeFrame& t) {
             t.AddData(CString("de_CH"), hw::kKeyLanguage);
             t.AddData(texts, hw::kKeyTexts); // not the language's: never read
             t.AddData(swiss, "de_CH");
         },
         hw::TaskKind::None, nullptr, "de_CH.Lesetexte", "de_CH.Wortlisten"},
        {"language without its frame",
         [&](CBoxtreeFrame& t) {
             t.AddData(CString("en_US"), hw::kKeyLanguage);
             t.AddData(texts, hw::kKeyTexts);
         },
         hw::TaskKind::None, nullptr, nullptr, nullptr},
    };
    for (const auto& c : tasks) {
        SCOPED_TRACE(c.what);
        CBoxtreeFrame task;
        c.fill(task);
        EXPECT_EQ(hw::GetTaskKind(task), c.kind);
        CBoxtreeFrame* read = hw::GetReadingSettings(task);
        EXPECT_EQ(read ? read->m_strType.View() : "<none>", c.settingsType ? c.settingsType : "<none>");
        auto at = [&](const char* path) { return path ? dynamic_cast<CBoxtreeFrame*>(task.GetAtEx(CString(path))) : nullptr; };
        EXPECT_EQ(hw::GetTexts(task), at(c.textsAt));
        EXPECT_EQ(hw::GetWordLists(task), at(c.listsAt));
        if (c.textsAt) {
            EXPECT_NE(hw::GetTexts(task), nullptr);
        }
    }
}

TEST_F(HomeworkFileTest, RestoringDefaultsDropsTheLastSettingsOfEveryTask)
{
    CBoxtreeFrame root, settings, task;
    task.AddData(settings, hw::kKeyReadingSettings);
    task.AddData(settings, hw::kKeyReadingSettingsCurrent);
    task.AddData(settings, hw::kKeyDiagSettingsCurrent);
    task.AddData(settings, hw::kKeyReadingSettingsCurrent); // a file may hold one twice
    root.AddData(task, "Eins");
    root.AddData(task, "Zwei");
    root.AddData(CString("de_DE"), "Aktuell"); // no task
    hw::RemoveCurrentSettings(root);
    for (const char* name : {"Eins", "Zwei"})
        EXPECT_EQ(Names(*hw::GetTask(root, name)), std::vector<std::string>{"LeseEinstellungen"}) << name;
}

TEST_F(HomeworkFileTest, AGoneFileIsNeitherSavedNorMade)
{
    CBoxtreeDoc doc;
    Open(doc);
    hw::FileStamp stamp;
    ASSERT_TRUE(hw::GetFileStamp(Path(), stamp));
    std::filesystem::remove(m_path);
    EXPECT_EQ(hw::SaveHomework(doc, Path()), hw::SaveResult::Gone);
    EXPECT_FALSE(std::filesystem::exists(m_path));
    EXPECT_FALSE(hw::GetFileStamp(Path(), stamp));
}

// Teachers name their tasks freely: a task frame may carry the name of one of the root's own
// items, and a task may hold a "Daten" item of its own. Stamps, flags and results go to the
// element of their kind and leave the other one alone.
TEST_F(HomeworkFileTest, ItemsAndTasksOfTheSameNameStayApart)
{
    CBoxtreeDoc doc;
    doc.m_bAutoDelete = FALSE;
    CBoxtreeFrame& root = doc.m_RootFrame;
    CBoxtreeFrame task, settings;
    CTextProp().SetToFrame(settings);
    task.AddData(settings, hw::kKeyReadingSettings);
    task.AddData(7, hw::kKeyResults); // not ours: stays
    for (const char* name : {hw::kKeyLastEdit, hw::kKeyVersionPellix, hw::kKeyLockContent, hw::kKeyPatientId,
                             hw::kKeyAnswerMail})
        root.AddData(task, name);
    root.AddData(1, hw::kKeyLockContent);
    root.AddData(Patient(3), hw::kKeyPatientId);
    root.AddData(CString("lehrer@example.org"), hw::kKeyAnswerMail);

    // Twice: the second time the stamps replace our own items.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        hw::StampLastEdit(root, CTime(2024, 5, round, 8, 0, 0));
        hw::StampVersion(root, "1.2.3");
        EXPECT_EQ(Names(root), (std::vector<std::string>{"Letzte Bearbeitung", "VERSION_PELLIX", "GLOBAL_LOCK_CONTENT",
                                                         "PatientID", "AntwortMail", "GLOBAL_LOCK_CONTENT", "PatientID",
                                                         "AntwortMail", "Letzte Bearbeitung", "VERSION_PELLIX"}));
        for (const char* name : {hw::kKeyLastEdit, hw::kKeyVersionPellix, hw::kKeyLockContent, hw::kKeyPatientId,
                                 hw::kKeyAnswerMail}) {
            CBoxtreeFrame* named = hw::GetTask(root, name);
            ASSERT_NE(named, nullptr) << name << ": the task is still there";
            EXPECT_EQ(hw::GetTaskKind(*named), hw::TaskKind::Reading) << name;
        }
        EXPECT_EQ(hw::GetText(root, hw::kKeyLastEdit), CString(round == 1 ? "01.05.2024 08:00" : "02.05.2024 08:00"));
        EXPECT_EQ(hw::GetText(root, hw::kKeyVersionPellix), CString("1.2.3"));
        EXPECT_EQ(hw::GetText(root, hw::kKeyAnswerMail), CString("lehrer@example.org"));
        EXPECT_EQ(hw::GetGlobalFlag(root, hw::kKeyLockContent), 1);
        GUID id{};
        ASSERT_TRUE(hw::GetPatientId(root, id));
        EXPECT_EQ(id, Patient(3));

        // Every reading's results land in one frame beside the foreign item.
        CBoxtreeFrame& practised = *hw::GetTask(root, hw::kKeyAnswerMail);
        CStatistik stat;
        hw::AddReadingResult(practised, stat);
        EXPECT_EQ(Names(practised), (std::vector<std::string>{"LeseEinstellungen", "Daten", "Daten"}));
        EXPECT_EQ(hw::GetResults(practised).GetCount(), round);
        EXPECT_TRUE(hw::HasResults(*hw::GetTask(root, hw::kKeyLastEdit))) << "the foreign item says practised";
    }
}

// A homework copied over the old one in place keeps its creation time; size and modification
// time tell the two apart. The same file untouched gives the same stamp.
TEST_F(HomeworkFileTest, AStampTellsACopyInPlaceFromTheFileItReplaced)
{
    hw::FileStamp before, again, after;
    ASSERT_TRUE(hw::GetFileStamp(Path(), before));
    ASSERT_TRUE(hw::GetFileStamp(Path(), again));
    EXPECT_EQ(before, again);
    const std::string bytes = ReadBytes(m_path);
    for (const std::string& newer : {bytes + "x", bytes}) {
        // Written through the same file (no rename): the creation time stays. The copy is a later
        // one; the clock's coarse ticks could give two quick writes one time.
        const auto earlier = std::filesystem::last_write_time(m_path);
        WriteBytes(m_path, newer);
        std::filesystem::last_write_time(m_path, earlier + std::chrono::seconds(1));
        ASSERT_TRUE(hw::GetFileStamp(Path(), after));
        EXPECT_EQ(after.created, before.created);
        EXPECT_NE(after, before) << newer.size() << " bytes";
        before = after;
    }
}
