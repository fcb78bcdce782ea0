/*
 * Window-free rules for the navigation tree: which icon kind a settings node or homework task
 * gets, how the exercise root's children sort, and how a homework file node is named. Naming runs
 * in steps: the file title gives a heading, the search folders holding the path give a medium, and
 * the labels of all places are then widened level by level until no two texts match. Paths split
 * on both '/' and '\\'.
 */
#include "pellix/tree/TreeRules.h"

#include "core/classes/text/TextMap.h"
#include "pellix/tree/TreeNodes.h"

#include <algorithm>
#include <cctype>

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
    // Only presence in usedNodes counts; the value found is unused.
    if (!usedNodes.Lookup(text, value))
        return fresh;
    // With markLast off, the last practised node shows as practised like the rest.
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
    // Word-list settings win when a frame holds both kinds.
    if (hasDiagSettings)
        return hasData ? kDiagDone : kDiagNew;
    if (hasReadingSettings)
        return hasData ? kReadDone : kReadNew;
    return kNoTask;
}

namespace {

// "12.03.2023", "2023-03-12", "12/3/23": digits joined by dots, dashes or slashes.
bool IsDateWord(const CString& word)
{
    const int n = word.GetLength();
    // At least three characters with a digit at each end: "1.2" passes, "12." does not.
    if (n < 3 || !isdigit(static_cast<unsigned char>(word[0])) || !isdigit(static_cast<unsigned char>(word[n - 1])))
        return false;
    bool separator = false;
    for (int i = 0; i < n; ++i) {
        const char c = word[i];
        if (c == '.' || c == '-' || c == '/')
            separator = true;
        else if (!isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return separator;
}

} // namespace

CString HomeworkNodeText(const HomeworkHeadingTexts& texts, const CString& fileTitle)
{
    CString title = fileTitle;
    title.Trim();
    // The learner's name follows the last " für "; the date is the last word before it.
    CString folded = title + " ";
    folded.MakeLower();
    const CString marker = " f\xFCr ";
    int forAt = -1;
    // forAt ends at the last match, since each search restarts one past the previous.
    for (int at = folded.Find(marker); at >= 0; at = folded.Find(marker, at + 1))
        forAt = at;
    CString name;
    if (forAt >= 0) {
        name = title.Mid(forAt + marker.GetLength());
        name.Trim();
        title = title.Left(forAt);
        title.TrimRight();
    }
    const int blank = title.ReverseFind(' ');
    const CString last = blank < 0 ? title : title.Mid(blank + 1);
    CString heading = texts.plain;
    // E.g. "Aufgabe 12.03.2023" gives dated + " 12.03.2023"; a date still shows when a learner is
    // named too.
    if (IsDateWord(last))
        heading = texts.dated + " " + last;
    else if (name.IsEmpty() && !title.IsEmpty() && title.CompareNoCase(texts.plain) != 0)
        // Neither a date nor a learner: the file's own name tells this homework from the others.
        heading += " (" + title + ")";
    if (!name.IsEmpty()) {
        CString forName = texts.forName;
        forName.Replace("%1", name.GetString());
        heading += " " + forName;
    }
    return heading;
}

namespace {

// The last component of a path; a '\\' of a Windows-made path separates too.
CString LastComponent(CString path)
{
    while (!path.IsEmpty() && (path[path.GetLength() - 1] == '/' || path[path.GetLength() - 1] == '\\'))
        path = path.Left(path.GetLength() - 1);
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

CString FolderOf(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash < 0 ? CString() : path.Left(slash);
}

} // namespace

std::vector<HomeworkLabel> TellHomeworkApart(const std::vector<HomeworkPlace>& places)
{
    const size_t n = places.size();
    std::vector<int> level(n, 0);
    auto label = [&](size_t i) -> HomeworkLabel {
        const HomeworkPlace& p = places[i];
        const CString name = LastComponent(p.path);
        // Without a medium's name only the path tells the file.
        const int at = p.medium.IsEmpty() && level[i] > 0 ? 3 : level[i];
        switch (at) {
        case 0:
            return {p.heading, name};
        case 1:
            return {p.heading + " [" + p.medium + "]", p.medium + "/" + name};
        case 2:
            return {p.heading + " [" + p.medium + "/" + name + "]", p.medium + "/" + name};
        default:
            return {p.heading + " [" + p.path + "]", p.path};
        }
    };
    std::vector<HomeworkLabel> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = label(i);
    // Each round says more of the places whose texts still collide; paths in the tree differ, so
    // the third round ends it.
    for (int round = 0; round < 3; ++round) {
        std::vector<bool> clash(n, false);
        bool any = false;
        // Every pair is compared, so each place of a colliding group moves up one level in the
        // same round, while places that never collide keep level 0.
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                if (out[i].text == out[j].text) {
                    clash[i] = clash[j] = true;
                    any = true;
                }
        if (!any)
            break;
        for (size_t i = 0; i < n; ++i)
            if (clash[i]) {
                ++level[i];
                out[i] = label(i);
            }
    }
    return out;
}

CString HomeworkMedium(const CString& path, const std::vector<CString>& volumes)
{
    // The first volume that is a proper prefix wins: "/media/STICK/" with "/media/STICK/ha/x.hal"
    // gives "STICK", LastComponent having dropped the trailing slash.
    for (const CString& volume : volumes)
        if (!volume.IsEmpty() && path.GetLength() > volume.GetLength() && path.Left(volume.GetLength()) == volume)
            return LastComponent(volume);
    // Outside every volume the file's own folder names it: "/home/u/docs/x.hal" gives "docs".
    return LastComponent(FolderOf(path));
}

} // namespace pellix::tree
