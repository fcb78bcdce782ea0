/*
 * Computes the reward-picture view's choices from the profile's text maps, with no window
 * involved. Each story's icon comes from its entry in the state map. The combo's entries follow
 * the picture map's iteration order. The selected item, the visible point icons and the printed
 * pictures are all derived from those entries and maps.
 */
#include "pellix/reading/RewardRules.h"

#include "core/classes/text/TextMap.h"

namespace pellix::reading {

UINT StoryIconForState(const CTextMap& states, const CString& story)
{
    DWORD state = 0;
    // A story that is missing from the state map counts as not begun, the same as state 0.
    if (!states.Lookup(story, state))
        return kIconStoryNotBegun;
    switch (state) {
    case 1:
        return kIconCurrentStory;
    case 2:
        return kIconStoryComplete;
    default:
        return kIconStoryNotBegun;
    }
}

std::vector<StoryEntry> StoryEntries(const CTextMap& pictures, const CTextMap& states)
{
    std::vector<StoryEntry> entries;
    for (POSITION pos = pictures.GetStartPosition(); pos;) {
        CString story;
        DWORD count = 0;
        pictures.GetNextAssoc(pos, story, count);
        entries.push_back({story, StoryIconForState(states, story)});
    }
    return entries;
}

// Only stories present in the state map are considered. Later indexes overwrite earlier ones, so
// the last complete story wins. Example: A(2), B(2), C(1) gives 2 with current "C" and 1 with
// current empty. A current story whose state is not 1 falls back to 0.
int ChooseStoryIndex(const std::vector<StoryEntry>& entries, const CTextMap& states, const CString& current)
{
    int currentIndex = 0;
    int lastComplete = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        DWORD state = 0;
        if (!states.Lookup(entries[i].story, state))
            continue;
        if (state == 1 && entries[i].story == current)
            currentIndex = static_cast<int>(i);
        else if (state == 2)
            lastComplete = static_cast<int>(i);
    }
    return current.IsEmpty() ? lastComplete : currentIndex;
}

bool PointIconVisible(int index, int points)
{
    // The index must be in range and below the points. Example: 3 points shows icons 0..2, and 9
    // points shows all 7.
    return index >= 0 && index < kPointIcons && index < points;
}

bool CanCollect(UINT icon)
{
    return icon != kIconStoryComplete;
}

CString PictureKey(const CString& story, int number)
{
    CString key;
    key.Format("%s %d", story.GetString(), number);
    return key;
}

std::vector<int> PrintedPictures(const std::vector<int>& selectedRows, const CString& story, const CTextMap& collected)
{
    std::vector<int> pictures;
    for (int row : selectedRows) {
        DWORD unused = 0;
        // List rows count from 0 while picture numbers count from 1, so row 0 of story S looks up
        // "S 1". Negative rows are skipped.
        if (row >= 0 && collected.Lookup(PictureKey(story, row + 1), unused))
            pictures.push_back(row + 1);
    }
    return pictures;
}

} // namespace pellix::reading
