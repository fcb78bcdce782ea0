// What the word-list pane decides by the exercise type and around a run, without a window: the
// type table's rows (with the row of unknown types), the pages it names as shipped, the creator's
// build and the passes it leads to, the delayed-speaking value, the colour groups, the card-box
// path and the homework's modification-time check.
#include "outside/diagnose/DiagnoseStrings.h"
#include "outside/diagnose/Einstellungen.h"
#include "pellix/wordlists/ExerciseTypes.h"
#include "platform/base/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

using namespace pellix::wordlists;
namespace fs = std::filesystem;

namespace {

std::vector<unsigned> Modes(int type)
{
    const auto modes = ExerciseTypeOf(type).modes;
    return {modes.begin(), modes.end()};
}

} // namespace

TEST(ExerciseTypes, RowsDecideDialogModesPassesAndCardBox)
{
    using T = TaskDialog;
    struct Row {
        int type;
        TaskDialog dialog;
        const char* instruction;
        std::vector<unsigned> modes;
        bool doubled;
        unsigned cardBox;
    };
    const std::vector<unsigned> three = {2411, 2413, 2414}, two = {2411, 2412};
    const Row rows[] = {
        {0, T::T1T5, "TEST_1.rtf", three, false, 0},
        {1, T::T2T6, "TEST_DEFAULT.rtf", three, false, 0},
        {2, T::T3T7, "TEST_3.rtf", two, false, 2351},
        {3, T::T4, "TEST_4.rtf", two, true, 2415},
        {6, T::T3T7, "TEST_7.rtf", two, false, 2353},
        {8, T::T8, "TEST_8_GRUPPE.rtf", two, false, 2353},
        {9, T::T1T5, "TEST_9a_EINZEL.rtf", three, true, 0},
        {12, T::T1T5, "TEST_9b_EINZEL.rtf", three, true, 2415},
        {17, T::None, "TEST_1_5.rtf", three, false, 2415},
        {19, T::None, "TEST_9b.rtf", three, true, 2415},
        {20, T::None, "TEST_1.rtf", {}, false, 0},
        {21, T::None, "TEST_1.rtf", {}, false, 2415},
        {22, T::T1T5, "TEST_11.rtf", {2411}, false, 2415},
        // Types the table does not know: no dialog, every control, the default page and card box.
        {23, T::None, "TEST_DEFAULT.rtf", {}, false, 2415},
        {-1, T::None, "TEST_DEFAULT.rtf", {}, false, 2415},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        const ExerciseType& t = ExerciseTypeOf(r.type);
        EXPECT_EQ(t.dialog, r.dialog);
        EXPECT_STREQ(t.instructionFile, r.instruction);
        EXPECT_EQ(Modes(r.type), r.modes);
        EXPECT_EQ(t.doublePasses, r.doubled);
        EXPECT_EQ(t.cardBoxName, r.cardBox);
    }
}

TEST(ExerciseTypes, HiddenControlsFollowTheWayTheWordIsShown)
{
    const int jump = 1235, pause = 21118, speak = 21364, word = 21116, mode = 21226;
    struct Row {
        int type;
        bool jump, pause, speak;
    };
    const Row rows[] = {
        {0, false, false, false}, // flashed at the fixation point
        {8, false, false, false},
        {9, true, true, false},   // moving word
        {19, true, true, false},
        {22, false, false, true}, // flashed and spoken
        {20, true, true, true},
        {23, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(IsControlUsed(r.type, jump), r.jump);
        EXPECT_EQ(IsControlUsed(r.type, 1236), r.jump);
        EXPECT_EQ(IsControlUsed(r.type, pause), r.pause);
        EXPECT_EQ(IsControlUsed(r.type, 21013), r.pause);
        EXPECT_EQ(IsControlUsed(r.type, speak), r.speak);
        EXPECT_EQ(IsControlUsed(r.type, 21363), r.speak);
        EXPECT_TRUE(IsControlUsed(r.type, word));
        EXPECT_TRUE(IsControlUsed(r.type, mode));
    }
}

// The pages beside the program as the build copies them: a misspelt name in the table would show
// "file not found" in place of the instructions.
TEST(ExerciseTypes, EveryTypesInstructionPageShipsInBothLanguages)
{
    const fs::path folder = fs::path(pellix::paths::ProgramDir()) / "Anweisungen";
    for (const char* language : {"de_DE", "en_US"})
        for (int type = -1; type <= 23; ++type)
            EXPECT_TRUE(fs::exists(folder / language / ExerciseTypeOf(type).instructionFile))
                << language << " " << type << " " << ExerciseTypeOf(type).instructionFile;
}

TEST(ExerciseTypes, CreatorBuildIsTheNumberAfterThreeTokens)
{
    const std::pair<const char*, int> cases[] = {
        {"", 0},
        {"1.2.3.69", 69},
        {"Corvane 2.0 70", 70},
        {"Corvane 2.0.71 beta", 71},
        {"1 2 3 70a", 70},
        {"..1. .2.3..72", 72}, // empty tokens do not count
        {"1.2.3", 0},
        {"1.2.3.x", 0},
        {"1.2.3.-5", 0},
        {"1.2.3.99999999999999999999", 1'000'000'000},
    };
    for (const auto& [version, build] : cases)
        EXPECT_EQ(CreatorBuild(version), build) << version;
}

TEST(ExerciseTypes, PassesComeFromTheProfileForOldHomeworkAndDoubleByType)
{
    struct Case {
        int type;
        const char* version;
        int passes; // settings 4, profile 30
    };
    const Case cases[] = {
        {0, "", 30},                // a profile exercise: the profile's
        {0, "Corvane 2.0.69", 30},  // made by an older edition
        {0, "Corvane 2.0.70", 4},   // the homework's own
        {3, "Corvane 2.0.70", 8},   // then doubled
        {3, "Corvane 2.0.69", 60},
        {12, "", 60},
        {22, "", 30},
        {23, "Corvane 2.0.80", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PassesForRun(c.type, 4, 30, c.version), c.passes) << c.type << " " << c.version;
}

TEST(ExerciseTypes, DelayedSpeakingOnlyForTheSpeakingType)
{
    struct Case {
        int type;
        BYTE chosen;
        int tenths;
    };
    const Case cases[] = {{22, 15, 15}, {22, 100, 100}, {22, 0, 0}, {0, 15, 0}, {9, 20, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SpeakDelayForRun(c.type, c.chosen), c.tenths) << c.type << " " << int(c.chosen);

    EXPECT_EQ(SpeakDelayText(15, "Sekunden"), CString("1.5 Sekunden"));
    EXPECT_EQ(SpeakDelayText(4, "Sekunden"), CString("0.4 Sekunden"));
    EXPECT_EQ(SpeakDelayText(100, "seconds"), CString("10.0 seconds"));
}

TEST(ExerciseTypes, ColoursReachEveryExerciseByItsGroup)
{
    struct Case {
        int type;
        COLORREF second; // after word 0x111111, fixation 0x222222 over a second colour of 0x999999
    };
    const Case cases[] = {
        {0, 0x111111}, {6, 0x111111}, {17, 0x111111}, {21, 0x111111}, // the mark takes the word's colour
        {7, 0x999999}, {16, 0x999999}, {19, 0x999999},                 // the moving word keeps its mark
        {22, 0x222222}, {23, 0x222222},
    };
    for (const Case& c : cases) {
        CEinstellungenDialog s;
        s.m_eTestType = static_cast<Test_enum_type>(c.type);
        s.m_nColour2 = 0x999999;
        ApplyColours(s, 0x111111, 0x222222);
        EXPECT_EQ(s.m_nColour1, 0x111111u) << c.type;
        EXPECT_EQ(s.m_nColour2, c.second) << c.type;
    }
}

TEST(ExerciseTypes, CardBoxPathByTypeAndProfileStorage)
{
    const CString ext = diagnose::Str(diagnose::kIdListExtension);
    ASSERT_FALSE(ext.IsEmpty());
    const CString single = diagnose::Str(diagnose::kIdCardBoxSingle), group = diagnose::Str(diagnose::kIdCardBoxGroup),
                  common = diagnose::Str(diagnose::kIdCardBoxDefault);
    struct Case {
        int profileMode;
        int type;
        CString path;
    };
    const Case cases[] = {
        {0, 3, ""}, // profiles not stored: no card box
        {1, 0, ""},
        {1, 10, ""},
        {1, 20, ""},
        {1, 2, "/u/2" + ext + "/" + single + " Anlaute" + ext},
        {1, 7, "/u/7" + ext + "/" + single + " Anlaute" + ext},
        {2, 8, "/u/8" + ext + "/" + group + " Anlaute" + ext},
        {1, 3, "/u/3" + ext + "/" + common + ext},
        {1, 23, "/u/23" + ext + "/" + common + ext},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardBoxPath(c.profileMode, "/u", c.type, "Anlaute"), c.path) << c.profileMode << " " << c.type;
}
