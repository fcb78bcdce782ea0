#pragma once
// The decisions of one reading that need no window: whether to offer resuming, what the
// reading earns, the reward picture's points, the reading window's title and the CD search's
// rhythm.
#include "platform/base/String.h"

#include <functional>

namespace pellix::reading {

// Resuming is offered when the chapter was read before (found), past word 20 and more than
// ten words before the end: 21 of 32 is offered, 22 of 32 and 20 are not.
bool OfferResume(bool found, DWORD lastWord, DWORD words);

// A reading to the last word earns a point; a text without words earns none.
bool ReadToEnd(DWORD lastWordRead, DWORD words);

// Points beyond six buy a picture: seven go, and what is left is at most seven.
struct RewardOutcome {
    bool bPicture;
    int nPoints;
};
RewardOutcome SettleReward(int points);

// The book's title when the chapter has the same one, else "book: chapter".
CString ReadingTitle(const CString& book, const CString& chapter);

// The CD search: up to `tries` looks, `pauseMs` apart through `pause`; the first path `look`
// finds is the result, empty when none. The caller asks the learner whether to look again.
struct CdSearch {
    static constexpr int kTries = 12;
    static constexpr DWORD kPauseMs = 200;
};
CString SearchDrives(const std::function<CString()>& look, const std::function<void(DWORD)>& pause,
                     int tries = CdSearch::kTries, DWORD pauseMs = CdSearch::kPauseMs);

} // namespace pellix::reading
