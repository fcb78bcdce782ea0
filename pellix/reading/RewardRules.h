#pragma once
// The reward-picture view's choices without a window: the icon a story shows by its state,
// which story the combo selects, how many point icons show, and which collected pictures the
// printed pages carry. Stories and pictures are the profile's maps (Parts of CPellixDoc).
#include "platform/base/Collections.h"
#include "platform/base/String.h"

#include <vector>

class CTextMap;

namespace pellix::reading {

// Story icons (20 x 20 in the combo): current, not begun, complete; the point icon.
inline constexpr UINT kIconCurrentStory = 136;
inline constexpr UINT kIconStoryNotBegun = 2255;
inline constexpr UINT kIconStoryComplete = 138;
inline constexpr UINT kIconPoint = 2228;
inline constexpr int kPointIcons = 7;

// 1 current, 2 complete, anything else (0, missing) not begun.
UINT StoryIconForState(const CTextMap& states, const CString& story);

struct StoryEntry {
    CString story;
    UINT icon;
};
// The combo's items: the stories of the picture map in its order with their icons.
std::vector<StoryEntry> StoryEntries(const CTextMap& pictures, const CTextMap& states);
// The item to select: the current story's (state 1 and named current) when current is not empty,
// else the last complete story's, else 0.
int ChooseStoryIndex(const std::vector<StoryEntry>& entries, const CTextMap& states, const CString& current);
// Whether point icon i (0..6) shows for that many points.
bool PointIconVisible(int index, int points);
// Whether the story of a combo item with this icon can be chosen for collecting.
bool CanCollect(UINT icon);

// "<story> <number>"
CString PictureKey(const CString& story, int number);
// The picture numbers (from 1) the pages print, in list order: the selected list rows (0-based)
// whose picture is collected.
std::vector<int> PrintedPictures(const std::vector<int>& selectedRows, const CString& story,
                                 const CTextMap& collected);

} // namespace pellix::reading
