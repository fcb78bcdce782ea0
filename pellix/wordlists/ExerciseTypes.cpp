/*
 * Holds one constant row per exercise type 0 to 22 plus a fallback row, and derives a run's
 * choices from them. ExerciseTypeOf is the single lookup: IsControlUsed reads a row's hidden
 * controls, PassesForRun its doubling flag and CardBoxPath its card-box name. ColourGroupOf
 * decides by fixed type ranges instead of the table, and ApplyColours uses it to adjust a settings
 * object. CreatorBuild parses a homework's version text so PassesForRun can choose between the
 * profile's and the settings' passes. No function keeps state; all tables are constant.
 */
#include "pellix/wordlists/ExerciseTypes.h"

#include "core/classes/values/StringEx.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "outside/diagnose/Einstellungen.h"
#include "platform/base/File.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pellix::wordlists {

namespace {

using namespace ids;
using diagnose::kIdCardBoxDefault;
using diagnose::kIdCardBoxGroup;
using diagnose::kIdCardBoxSingle;
using diagnose::kIdModeAlone;
using diagnose::kIdModeChoice;
using diagnose::kIdModeSupervised;
using diagnose::kIdModeTyping;

// The flashed types need neither pause nor jump nor delayed speaking; the moving-word types have
// no delayed speaking; type 22 speaks but shows no moving word.
constexpr int kHideFlash[] = {kJumpEdit, kJumpLabel, kPauseLabel, kPauseEdit, kSpeakLabel, kSpeakCombo};
// For the moving-word types only the delayed-speaking label and combo go.
constexpr int kHideSpeak[] = {kSpeakLabel, kSpeakCombo};
// For type 22: jump and pause controls go, speaking stays.
constexpr int kHideMoving[] = {kJumpEdit, kJumpLabel, kPauseLabel, kPauseEdit};

// String ids of the mode combo's entries; the array order is the combo's order.
constexpr unsigned kThreeModes[] = {kIdModeSupervised, kIdModeChoice, kIdModeTyping};
constexpr unsigned kTwoModes[] = {kIdModeSupervised, kIdModeAlone};
constexpr unsigned kSupervisedOnly[] = {kIdModeSupervised};

using T = TaskDialog;
// Row i is type i, with fields in order: task dialog, hidden controls, instruction file, modes,
// doubled passes and card-box name. Rows 20 and 21 hide nothing and offer no modes. The fixed size
// of 23 turns an extra row into a compile error.
const std::array<ExerciseType, 23> kTypes{{
    /* 0 */ {T::T1T5, kHideFlash, "TEST_1.rtf", kThreeModes, false, 0},
    /* 1 */ {T::T2T6, kHideFlash, "TEST_DEFAULT.rtf", kThreeModes, false, 0},
    /* 2 */ {T::T3T7, kHideFlash, "TEST_3.rtf", kTwoModes, false, kIdCardBoxSingle},
    /* 3 */ {T::T4, kHideFlash, "TEST_4.rtf", kTwoModes, true, kIdCardBoxDefault},
    /* 4 */ {T::T1T5, kHideFlash, "TEST_5.rtf", kThreeModes, false, kIdCardBoxDefault},
    /* 5 */ {T::T2T6, kHideFlash, "TEST_6.rtf", kThreeModes, false, kIdCardBoxDefault},
    /* 6 */ {T::T3T7, kHideFlash, "TEST_7.rtf", kTwoModes, false, kIdCardBoxGroup},
    /* 7 */ {T::T8, kHideFlash, "TEST_8_EINZEL.rtf", kTwoModes, false, kIdCardBoxSingle},
    /* 8 */ {T::T8, kHideFlash, "TEST_8_GRUPPE.rtf", kTwoModes, false, kIdCardBoxGroup},
    /* 9 */ {T::T1T5, kHideSpeak, "TEST_9a_EINZEL.rtf", kThreeModes, true, 0},
    /* 10 */ {T::T1T5, kHideSpeak, "TEST_9b_EINZEL.rtf", kThreeModes, true, 0},
    /* 11 */ {T::T1T5, kHideSpeak, "TEST_9a_EINZEL.rtf", kThreeModes, true, kIdCardBoxDefault},
    /* 12 */ {T::T1T5, kHideSpeak, "TEST_9b_EINZEL.rtf", kThreeModes, true, kIdCardBoxDefault},
    /* 13 */ {T::T1T5, kHideSpeak, "TEST_DEFAULT.rtf", kThreeModes, true, 0},
    /* 14 */ {T::T1T5, kHideSpeak, "TEST_DEFAULT.rtf", kThreeModes, true, 0},
    /* 15 */ {T::T1T5, kHideSpeak, "TEST_DEFAULT.rtf", kThreeModes, true, kIdCardBoxDefault},
    /* 16 */ {T::T1T5, kHideSpeak, "TEST_DEFAULT.rtf", kThreeModes, true, kIdCardBoxDefault},
    /* 17 */ {T::None, kHideFlash, "TEST_1_5.rtf", kThreeModes, false, kIdCardBoxDefault},
    /* 18 */ {T::None, kHideSpeak, "TEST_9a.rtf", kThreeModes, true, kIdCardBoxDefault},
    /* 19 */ {T::None, kHideSpeak, "TEST_9b.rtf", kThreeModes, true, kIdCardBoxDefault},
    /* 20 */ {T::None, {}, "TEST_1.rtf", {}, false, 0},
    /* 21 */ {T::None, {}, "TEST_1.rtf", {}, false, kIdCardBoxDefault},
    /* 22 */ {T::T1T5, kHideMoving, "TEST_11.rtf", kSupervisedOnly, false, kIdCardBoxDefault},
}};
// Returned for every index outside 0 to 22, negative ones included.
const ExerciseType kTypesAbove{T::None, {}, "TEST_DEFAULT.rtf", {}, false, kIdCardBoxDefault};

bool IsSeparator(char c) { return c == '.' || c == ' '; }


} // namespace

const ExerciseType& ExerciseTypeOf(int type)
{
    // For example, -1 and 23 both fail this test and get kTypesAbove.
    if (type < 0 || type >= static_cast<int>(kTypes.size()))
        return kTypesAbove;
    return kTypes[static_cast<size_t>(type)];
}

bool IsControlUsed(int type, int controlId)
{
    // A span over one of the constant arrays; an empty span finds nothing, so every control counts
    // as used.
    const auto hidden = ExerciseTypeOf(type).hidden;
    return std::find(hidden.begin(), hidden.end(), controlId) == hidden.end();
}

// Trace for "1.2.3 70": tokens "1", "2" and "3" are skipped, the blank before "70" is skipped, and
// 70 results. For "1..2.3.45x", runs of separators count as one, so the result is 45 and the
// digits stop at "x". With fewer than four tokens, or a fourth that starts with a non-digit, the
// result is 0.
int CreatorBuild(const CString& creatorVersion)
{
    const std::string_view text = creatorVersion.View();
    size_t at = 0;
    for (int token = 0; token < 4; ++token) {
        while (at < text.size() && IsSeparator(text[at]))
            ++at;
        if (at == text.size())
            return 0;
        if (token == 3)
            break;
        while (at < text.size() && !IsSeparator(text[at]))
            ++at;
    }
    // Digits only: a build number is never negative and never longer than an int holds.
    long long build = 0;
    // Reading into a long long keeps the step before the check from overflowing: at most 1e9 × 10
    // + 9.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        build = build * 10 + (text[at] - '0');
        // For example, "12345678901" reaches 1234567890 after ten digits and returns the cap of
        // 1'000'000'000.
        if (build > 1'000'000'000)
            return 1'000'000'000;
    }
    return static_cast<int>(build);
}

int PassesForRun(int type, int settingsPasses, int profilePasses, const CString& creatorVersion)
{
    int passes = settingsPasses;
    // For example, build 69 with settings 3 and profile 5 gives 5; for type 9, which doubles, that
    // becomes 10.
    if (creatorVersion.IsEmpty() || CreatorBuild(creatorVersion) < kBuildKeepsPasses)
        passes = profilePasses;
    if (ExerciseTypeOf(type).doublePasses)
        passes *= 2;
    return passes;
}

BYTE SpeakDelayForRun(int type, BYTE chosenTenths)
{
    // Only type 22 keeps the chosen delay; every other type, in range or not, runs with 0.
    return type == 22 ? chosenTenths : 0;
}

CString SpeakDelayText(BYTE tenths, const CString& unit)
{
    // 25 tenths gives 2.5, shown with one decimal.
    return CStringEx::dtoa(tenths / 10.0, 1) + " " + unit;
}

ColourGroup ColourGroupOf(int type)
{
    // Types 0 to 6, 17, 20 and 21 fall here; 7 to 16, 18 and 19 keep the old second colour; 22 and
    // every type outside 0 to 22 take both colours.
    if ((type >= 0 && type <= 6) || type == 17 || type == 20 || type == 21)
        return ColourGroup::SecondFromFirst;
    if ((type >= 7 && type <= 16) || type == 18 || type == 19)
        return ColourGroup::KeepSecond;
    return ColourGroup::TakeBoth;
}

void ApplyColours(CEinstellungenDialog& settings, COLORREF word, COLORREF fixation)
{
    // Read before the assignments below overwrite it, because KeepSecond has to put the old
    // fixation colour back.
    const COLORREF before = settings.m_nColour2;
    settings.m_nColour1 = word;
    settings.m_nColour2 = fixation;
    switch (ColourGroupOf(static_cast<int>(settings.m_eTestType))) {
    case ColourGroup::SecondFromFirst: settings.m_nColour2 = settings.m_nColour1; break;
    case ColourGroup::KeepSecond: settings.m_nColour2 = before; break;
    case ColourGroup::TakeBoth: break;
    }
}

// Returns empty when profileMode is 0 or the row's card-box name is 0 (types 0, 1, 9, 10, 13, 14
// and 20). Types outside 0 to 22 get the common card box. For type 4 the result is
// <dir>/4<ext>/<name><ext>.
CString CardBoxPath(int profileMode, const CString& userDataDir, int type, const CString& cardBoxText)
{
    if (profileMode == 0)
        return {};
    const unsigned name = ExerciseTypeOf(type).cardBoxName;
    if (name == 0)
        return {};
    const CString extension = diagnose::Str(diagnose::kIdListExtension);
    CString folder;
    folder.Format("%s/%d%s/", userDataDir.GetString(), type, extension.GetString());
    // Only the single and group names carry a blank and the caller's card-box text before the
    // extension.
    if (name == kIdCardBoxSingle || name == kIdCardBoxGroup)
        return folder + diagnose::Str(name) + " " + cardBoxText + extension;
    return folder + diagnose::Str(name) + extension;
}

int DistractorForFolder(const CString& folder, std::span<const CString> shown)
{
    // Both sides are lowered, so the match ignores case; an empty folder name matches nothing.
    CString name = folder;
    name.MakeLower();
    if (name.IsEmpty())
        return -1;
    const int entries = static_cast<int>(shown.size());
    // Indices are checked from 0 upward and the first that matches wins.
    for (int i = 0; i < entries; ++i) {
        // Shown entries beyond the three German texts get an empty German text, which is skipped,
        // so only their shown text can match.
        CString german = i < static_cast<int>(std::size(kDistractorTexts)) ? pellix::FromUtf8(kDistractorTexts[i]) : CString();
        CString own = shown[static_cast<size_t>(i)];
        german.MakeLower();
        own.MakeLower();
        if ((!german.IsEmpty() && name.Find(german) >= 0) || (!own.IsEmpty() && name.Find(own) >= 0))
            return i;
    }
    return -1;
}

} // namespace pellix::wordlists
