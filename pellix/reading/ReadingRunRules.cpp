#include "pellix/reading/ReadingRunRules.h"

namespace pellix::reading {

bool OfferResume(bool found, DWORD lastWord, DWORD words)
{
    // Widened, so that a number near the top of the range cannot wrap round into an offer.
    return found && lastWord > 20 && static_cast<unsigned long long>(lastWord) + 10 < words;
}

bool ReadToEnd(DWORD lastWordRead, DWORD words)
{
    // An empty text has no end to reach.
    return words > 0 && lastWordRead + 1 >= words;
}

RewardOutcome SettleReward(int points)
{
    if (points <= 6)
        return {false, points};
    const int left = points - 7;
    return {true, left > 7 ? 7 : left};
}

CString ReadingTitle(const CString& book, const CString& chapter)
{
    return book == chapter ? book : book + ": " + chapter;
}

CString SearchDrives(const std::function<CString()>& look, const std::function<void(DWORD)>& pause, int tries,
                     DWORD pauseMs)
{
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (attempt > 0)
            pause(pauseMs);
        CString found = look();
        if (!found.IsEmpty())
            return found;
    }
    return CString();
}

} // namespace pellix::reading
