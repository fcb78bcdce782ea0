#include "pellix/tree/TreeRules.h"

#include "core/classes/text/TextMap.h"
#include "pellix/tree/TreeNodes.h"

namespace pellix::tree {

int RestyledKind(int kind, const CString& text, const CTextMap& usedNodes, const CString& lastNode, BOOL markLast)
{
    int fresh, done, last;
    if (IsReadingSettingsKind(kind)) {
        fresh = kReadNew, done = kReadDone, last = kReadLast;
    } else if (IsDiagSettingsKind(kind)) {
        fresh = kDiagNew, done = kDiagDone, last = kDiagLast;
    } else {
        return kind;
    }
    DWORD value;
    if (!usedNodes.Lookup(text, value))
        return fresh;
    return markLast && text == lastNode ? last : done;
}

int CompareExerciseKeys(const ExerciseSortKey& a, const ExerciseSortKey& b)
{
    if (a.settings && b.settings)
        return a.type < b.type ? -1 : a.type > b.type ? 1 : 0;
    if (a.settings != b.settings)
        return a.settings ? -1 : 1;
    return 0;
}

int HomeworkTaskKind(bool hasReadingSettings, bool hasDiagSettings, bool hasData)
{
    if (hasDiagSettings)
        return hasData ? kDiagDone : kDiagNew;
    if (hasReadingSettings)
        return hasData ? kReadDone : kReadNew;
    return kNoTask;
}

CString HomeworkNodeText(const CString& prefix, const CString& fileTitle)
{
    const int blank = fileTitle.ReverseFind(' ');
    CString date = blank < 0 ? fileTitle : fileTitle.Mid(blank);
    date.Trim();
    return prefix + " " + date;
}

} // namespace pellix::tree
