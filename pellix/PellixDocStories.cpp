// Reward-picture stories: a story is a name; its pictures are "Bilder/<story> <n>.bmp" in the
// base folder and a picture's key is "<story> <n>". States: 0 known, 1 current, 2 complete.
#include "pellix/PellixDoc.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/RandomizedList.h"

namespace {

constexpr DWORD kStateKnown = 0;
constexpr DWORD kStateCurrent = 1;
constexpr DWORD kStateComplete = 2;

CString PictureKey(const CString& story, int n)
{
    CString key;
    key.Format("%s %d", story.GetString(), n);
    return key;
}

} // namespace

CString CPellixDoc::GetCurrentStory(CString& out, BOOL check)
{
    DWORD state = 0;
    const bool hasState = m_mapStoryState.Lookup(m_strCurrentStory, state) != FALSE;
    bool choose = !hasState || state == kStateComplete;
    if (hasState && state == kStateCurrent) {
        if (!check) {
            out = m_strCurrentStory;
            return out;
        }
        DWORD count = 0;
        if (!m_mapStoryPictures.Lookup(m_strCurrentStory, count)) {
            out.Empty();
            return out;
        }
        for (DWORD n = 1; n <= count; ++n) {
            DWORD unused = 0;
            if (!m_mapCollectedPictures.Lookup(PictureKey(m_strCurrentStory, static_cast<int>(n)), unused)) {
                out = m_strCurrentStory;
                return out;
            }
        }
        m_mapStoryState.SetAt(m_strCurrentStory, kStateComplete);
        choose = true;
    }
    if (!choose) {
        out = m_strCurrentStory;
        return out;
    }
    // The map's own (insertion) order decides, so the choice is the same in every run.
    m_strCurrentStory.Empty();
    for (POSITION p = m_mapStoryPictures.GetStartPosition(); p;) {
        CString story;
        DWORD count = 0;
        m_mapStoryPictures.GetNextAssoc(p, story, count);
        // A picture title without a blank makes a story without a name, which yields no
        // picture: chosen, it would stop the pictures for good.
        if (story.IsEmpty())
            continue;
        DWORD s = 0;
        DWORD listed = 0;
        const bool known = m_mapStoryState.Lookup(story, s) != FALSE;
        if ((known && s != kStateComplete) || (!known && !m_mapListStories.Lookup(story, listed))) {
            m_strCurrentStory = story;
            break;
        }
    }
    out = m_strCurrentStory;
    return out;
}

BOOL CPellixDoc::SetCurrentStory(const CString& story)
{
    DWORD state = 0;
    if (m_mapStoryState.Lookup(story, state) && state != kStateKnown && state != kStateCurrent)
        return FALSE;
    for (POSITION p = m_mapStoryState.GetStartPosition(); p;) {
        CString name;
        DWORD s = 0;
        m_mapStoryState.GetNextAssoc(p, name, s);
        if (s == kStateCurrent)
            m_mapStoryState.SetAt(name, kStateKnown);
    }
    m_strCurrentStory = story;
    m_mapStoryState.SetAt(story, kStateCurrent);
    return TRUE;
}

CString CPellixDoc::GetNextRewardPicture()
{
    CString story;
    GetCurrentStory(story, TRUE);
    if (story.IsEmpty())
        return CString();
    DWORD state = 0;
    // A story the chooser took in state 0 is made current like one without state: else no
    // picture would ever come again while every run still took its points.
    if (!m_mapStoryState.Lookup(story, state) || state == kStateKnown) {
        state = kStateCurrent;
        m_mapStoryState.SetAt(story, state);
    }
    if (state != kStateCurrent)
        return CString();
    DWORD count = 0;
    if (!m_mapStoryPictures.Lookup(story, count) || count < 1 || count > static_cast<DWORD>(kMaxStoryPictures))
        return CString();
    CRandomizedListWithPosInt order(static_cast<int>(count), FALSE, TRUE);
    CString key;
    for (DWORD i = 0; i < count; ++i) {
        key = PictureKey(story, order.GetNext() + 1);
        DWORD unused = 0;
        if (!m_mapCollectedPictures.Lookup(key, unused))
            break;
    }
    m_mapCollectedPictures.SetAt(key, 0);
    return AfxGetAppEx()->GetBaseDir() ^ "Bilder" ^ (key + ".bmp");
}
