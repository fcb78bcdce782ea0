// The tree's window-free rules: a settings node's icon from the practice record, the order of
// the exercise root's children, a homework task's icon, a homework node's text, homework files
// of one name told apart by their media, and record ids.
#include "core/classes/text/TextMap.h"
#include "pellix/tree/TreeNodes.h"
#include "pellix/tree/TreeRules.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace pellix::tree;

TEST(TreeRules, RestyledKindFollowsThePracticeRecord)
{
    CTextMap used;
    used.SetAt("Silben", 1);
    used.SetAt("Woerter", 1);
    const struct {
        int kind;
        const char* text;
        BOOL markLast;
        int expected;
    } cases[] = {
        // Reading settings: not practised, practised, practised last (only when marked).
        {kReadDone, "Neu", TRUE, kReadNew},
        {kReadNew, "Silben", FALSE, kReadDone},
        {kReadNew, "Silben", TRUE, kReadLast},
        {kReadLast, "Silben", FALSE, kReadDone},
        {kReadLast, "Woerter", TRUE, kReadDone},
        // The record is searched by the exact text.
        {kReadNew, "silben", TRUE, kReadNew},
        // Word-list exercise settings by the same rule.
        {kDiagDone, "Neu", TRUE, kDiagNew},
        {kDiagNew, "Woerter", TRUE, kDiagDone},
        {kDiagNew, "Silben", TRUE, kDiagLast},
        // Every other kind stays.
        {kReadingRoot, "Silben", TRUE, kReadingRoot},
        {kHomeworkFile, "Silben", TRUE, kHomeworkFile},
        {kNoTask, "Silben", TRUE, kNoTask},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
        EXPECT_EQ(RestyledKind(c.kind, c.text, used, "Silben", c.markLast), c.expected);
    }
}

TEST(TreeRules, SettingsSortByTypeBeforeEverythingElse)
{
    const ExerciseSortKey other{}, type3{true, 3}, type7{true, 7}, type3b{true, 3};
    const struct {
        ExerciseSortKey a, b;
        int sign;
    } cases[] = {
        {type3, type7, -1}, {type7, type3, 1}, {type3, type3b, 0},
        {type7, other, -1}, {other, type3, 1}, {other, other, 0},
    };
    for (const auto& c : cases) {
        const int r = CompareExerciseKeys(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.settings << c.a.type << " vs " << c.b.settings << c.b.type;
    }
}

TEST(TreeRules, HomeworkTaskKinds)
{
    const struct {
        bool reading, diag, data;
        int kind;
    } cases[] = {
        {true, false, false, kReadNew},   {true, false, true, kReadDone}, {false, true, false, kDiagNew},
        {false, true, true, kDiagDone},   {true, true, false, kDiagNew},  {true, true, true, kDiagDone},
        // A frame that is no task: its own icon, which the switcher leaves alone (never image 0,
        // the recycle bin, whose pane would offer "Löschen").
        {false, false, false, kNoTask},   {false, false, true, kNoTask},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HomeworkTaskKind(c.reading, c.diag, c.data), c.kind) << c.reading << c.diag << c.data;
}

TEST(TreeRules, HomeworkNodeTextTakesADateAndANameOnlyWhereTheFileNameHasThem)
{
    const HomeworkHeadingTexts texts{"Hausaufgabe vom", "Hausaufgabe", "f\xFCr %1"};
    const struct {
        const char* title;
        const char* text;
    } cases[] = {
        {"Anna Muster 12.03.2023", "Hausaufgabe vom 12.03.2023"},
        {"12.03.2023", "Hausaufgabe vom 12.03.2023"},
        {"Anna 2023-03-12 ", "Hausaufgabe vom 2023-03-12"},
        {"Hausaufgabe f\xFCr Anna Muster", "Hausaufgabe f\xFCr Anna Muster"},
        {"Hausaufgabe 12.03.2023 F\xFCr Ben", "Hausaufgabe vom 12.03.2023 f\xFCr Ben"},
        // A file's own name is neither a date nor a learner: it follows the heading, so that
        // the files side by side differ.
        {"hausaufgabe2", "Hausaufgabe (hausaufgabe2)"},
        {"Lesen Woche 3", "Hausaufgabe (Lesen Woche 3)"},
        {"Woche 3 f\xFCr", "Hausaufgabe (Woche 3)"},
        {"Hausaufgabe f\xFCr ", "Hausaufgabe"},
        {"hausaufgabe", "Hausaufgabe"},
        {"", "Hausaufgabe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HomeworkNodeText(texts, c.title), CString(c.text)) << c.title;
}

TEST(TreeRules, HomeworkOfOneNameIsToldApartByItsMedium)
{
    const CString plain = "Hausaufgabe", dated = "Hausaufgabe vom 12.03.2023";
    const struct {
        const char* what;
        std::vector<HomeworkPlace> places;
        std::vector<std::pair<const char*, const char*>> labels; // node text, file line
    } cases[] = {
        {"nothing collides: the names stay",
         {{plain, "/media/lea/ROT/Hausaufgabe.hal", "ROT"}, {dated, "/media/lea/BLAU/Lea 12.03.2023.hal", "BLAU"}},
         {{"Hausaufgabe", "Hausaufgabe.hal"}, {"Hausaufgabe vom 12.03.2023", "Lea 12.03.2023.hal"}}},
        {"one name on two sticks, a third name beside",
         {{plain, "/media/lea/ROT/Hausaufgabe.hal", "ROT"},
          {plain, "/media/lea/BLAU/Hausaufgabe.hal", "BLAU"},
          {dated, "/media/lea/BLAU/Lea 12.03.2023.hal", "BLAU"}},
         {{"Hausaufgabe [ROT]", "ROT/Hausaufgabe.hal"},
          {"Hausaufgabe [BLAU]", "BLAU/Hausaufgabe.hal"},
          {"Hausaufgabe vom 12.03.2023", "Lea 12.03.2023.hal"}}},
        {"two sticks and a name that differs by case beside one of them",
         {{plain, "/media/lea/ROT/Hausaufgabe.hal", "ROT"},
          {plain, "/media/lea/BLAU/Hausaufgabe.hal", "BLAU"},
          {plain, "/media/lea/ROT/hausaufgabe.hal", "ROT"}},
         {{"Hausaufgabe [ROT/Hausaufgabe.hal]", "ROT/Hausaufgabe.hal"},
          {"Hausaufgabe [BLAU]", "BLAU/Hausaufgabe.hal"},
          {"Hausaufgabe [ROT/hausaufgabe.hal]", "ROT/hausaufgabe.hal"}}},
        {"two sticks of one label mounted in different places",
         {{plain, "/media/lea/STICK/Hausaufgabe.hal", "STICK"}, {plain, "/mnt/STICK/Hausaufgabe.hal", "STICK"}},
         {{"Hausaufgabe [/media/lea/STICK/Hausaufgabe.hal]", "/media/lea/STICK/Hausaufgabe.hal"},
          {"Hausaufgabe [/mnt/STICK/Hausaufgabe.hal]", "/mnt/STICK/Hausaufgabe.hal"}}},
        {"a file without a medium's name",
         {{plain, "/Hausaufgabe.hal", ""}, {plain, "/media/lea/ROT/Hausaufgabe.hal", "ROT"}},
         {{"Hausaufgabe [/Hausaufgabe.hal]", "/Hausaufgabe.hal"}, {"Hausaufgabe [ROT]", "ROT/Hausaufgabe.hal"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<HomeworkLabel> labels = TellHomeworkApart(c.places);
        ASSERT_EQ(labels.size(), c.labels.size());
        for (size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].text, CString(c.labels[i].first));
            EXPECT_EQ(labels[i].file, CString(c.labels[i].second));
        }
    }

    // The medium: the mount folder of the volume that holds the file, else the file's folder.
    const std::vector<CString> volumes = {"/media/lea/ROT/", "/run/media/lea/BLAU STICK/"};
    EXPECT_EQ(HomeworkMedium("/media/lea/ROT/Hausaufgabe.hal", volumes), CString("ROT"));
    EXPECT_EQ(HomeworkMedium("/run/media/lea/BLAU STICK/Hausaufgabe.hal", volumes), CString("BLAU STICK"));
    EXPECT_EQ(HomeworkMedium("/media/lea/ROTER/Hausaufgabe.hal", volumes), CString("ROTER")) << "no volume's prefix";
    EXPECT_EQ(HomeworkMedium("/home/lea/Post/Hausaufgabe.hal", volumes), CString("Post"));
    EXPECT_EQ(HomeworkMedium("C:\\Post\\Hausaufgabe.hal", volumes), CString("Post"));
}

TEST(TreeNodes, IdsAreNeverHandedOutTwice)
{
    CTreeNodes nodes;
    std::set<CTreeNodes::Id> seen;
    NodeRecord project;
    project.kind = kOwnTextsProject;
    project.path = "/b/Projekt.bsd";
    const CTreeNodes::Id first = nodes.Add(project);
    EXPECT_NE(first, 0u);
    seen.insert(first);
    ASSERT_NE(nodes.Find(first), nullptr);
    EXPECT_EQ(nodes.Find(first)->path, CString("/b/Projekt.bsd"));
    EXPECT_TRUE(nodes.Remove(first));
    EXPECT_FALSE(nodes.Remove(first));
    EXPECT_EQ(nodes.Find(first), nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(seen.insert(nodes.Add({})).second);
    nodes.Clear();
    // An id kept from before a rebuild finds nothing, not somebody else's record.
    EXPECT_TRUE(seen.insert(nodes.Add({})).second);
    EXPECT_EQ(nodes.GetCount(), 1u);
}
