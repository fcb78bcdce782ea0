// The reward-picture view's choices: story icons by state, which story is selected, the point
// icons, whether a story can be chosen for collecting, and the pictures that printing puts on
// its pages.
#include "core/classes/text/TextMap.h"
#include "pellix/reading/RewardRules.h"

#include <gtest/gtest.h>

using namespace pellix::reading;

namespace {

// Adds each pair to the map in the listed order, so a test can build a picture or state map in one
// line.
void Fill(CTextMap& map, std::initializer_list<std::pair<const char*, DWORD>> entries)
{
    for (const auto& [key, value] : entries)
        map.SetAt(key, value);
}

} // namespace

TEST(RewardRules, StoryIconsFollowTheStateAndTheMapOrder)
{
    CTextMap pictures, states;
    Fill(pictures, {{"Zoo", 5}, {"Wald", 3}, {"Meer", 4}, {"Burg", 2}, {"Mond", 6}});
    Fill(states, {{"Wald", 1}, {"Meer", 2}, {"Burg", 0}, {"Mond", 7}});
    // The entries follow the pictures map's order (Zoo, Wald, Meer, Burg, Mond); the states map
    // only picks each icon: 1 gives the current story, 2 gives complete, and 0, no entry or an
    // unknown value such as 7 give not begun.
    const std::vector<StoryEntry> entries = StoryEntries(pictures, states);
    const std::vector<std::pair<const char*, UINT>> expected = {
        {"Zoo", kIconStoryNotBegun}, // no state
        {"Wald", kIconCurrentStory},
        {"Meer", kIconStoryComplete},
        {"Burg", kIconStoryNotBegun},
        {"Mond", kIconStoryNotBegun}, // an unknown state
    };
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].story, CString(expected[i].first)) << i;
        EXPECT_EQ(entries[i].icon, expected[i].second) << expected[i].first;
        // Only the complete icon blocks collecting, so Meer is the one false case here.
        EXPECT_EQ(CanCollect(entries[i].icon), expected[i].second != kIconStoryComplete) << expected[i].first;
    }
}

TEST(RewardRules, SelectionFallsOnTheCurrentElseTheLastCompleteStory)
{
    struct Case {
        const char* what;
        std::initializer_list<std::pair<const char*, DWORD>> states;
        const char* current;
        int index;
    } const cases[] = {
        {"the current story", {{"A", 2}, {"B", 1}, {"C", 2}}, "B", 1},
        {"no current: the last complete one", {{"A", 2}, {"B", 0}, {"C", 2}}, "", 2},
        {"no current, none complete: the first", {{"B", 0}}, "", 0},
        {"named current but not in state 1", {{"A", 2}, {"B", 0}, {"C", 2}}, "B", 0},
        {"a state-1 story that is not the named one", {{"A", 1}, {"B", 2}}, "C", 0},
    };
    CTextMap pictures;
    Fill(pictures, {{"A", 3}, {"B", 3}, {"C", 3}, {"D", 3}});
    // The indexes count the entries built from all four pictures, D included. With an empty name
    // the last state-2 story wins (C, index 2). A named story counts only when its own state is 1;
    // otherwise the result is 0, even when A and C are complete.
    for (const Case& c : cases) {
        CTextMap states;
        Fill(states, c.states);
        EXPECT_EQ(ChooseStoryIndex(StoryEntries(pictures, states), states, c.current), c.index) << c.what;
    }
    CTextMap none;
    // An empty entry list still gives index 0.
    EXPECT_EQ(ChooseStoryIndex({}, none, ""), 0);
}

TEST(RewardRules, PointIcons)
{
    struct Case {
        int points;
        int visible;
    } const cases[] = {{0, 0}, {3, 3}, {7, 7}, {9, 7}, {-2, 0}};
    // The visible count is the points held between zero and seven: 9 shows 7, and -2 shows none.
    for (const Case& c : cases) {
        int shown = 0;
        for (int i = 0; i < kPointIcons; ++i) {
            shown += PointIconVisible(i, c.points) ? 1 : 0;
            // The shown icons are always the first ones.
            EXPECT_EQ(PointIconVisible(i, c.points), i < c.visible) << c.points << " " << i;
        }
        EXPECT_EQ(shown, c.visible) << c.points;
    }
}

TEST(RewardRules, PagesAreTheSelectedCollectedPicturesInListOrder)
{
    CTextMap collected;
    Fill(collected, {{"Zoo 3", 0}, {"Zoo 5", 0}, {"Wald 2", 0}, {"Zoo 10", 0}});
    struct Case {
        std::vector<int> rows;
        std::vector<int> pictures;
    } const cases[] = {
        {{1, 2, 4}, {3, 5}}, // pictures 2, 3, 5 selected, 3 and 5 collected
        {{1}, {}},
        {{}, {}},
        {{9, 0}, {10}}, // "Zoo 1" is not "Zoo 10"
        {{-1, 2}, {3}},
    };
    // Row r stands for picture r + 1. Row 9 gives "Zoo 10", which is collected, and row 0 gives
    // "Zoo 1", which is not, so the keys must match whole. Row -1 is skipped.
    for (const Case& c : cases)
        EXPECT_EQ(PrintedPictures(c.rows, "Zoo", collected), c.pictures) << c.rows.size();
    // The key is the story name, one space, then the number, which is how the collected map's keys
    // are written.
    EXPECT_EQ(PictureKey("Die Burg", 12), CString("Die Burg 12"));
}
