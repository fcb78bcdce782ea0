/*
 * Turns a homework's tagged tree into the words the homework panes show, without any window: the
 * task list's content and progress cells, the instructions, the prompt, the font line and the mail
 * subject, each built from string-table ids passed through the interface translation. Two helpers
 * decide things from paths instead: whether the attachment hint shows, and which settings file on
 * the removable roots is used. The functions share no state and read only what they are given, so
 * they can be called in any order.
 */
#include "pellix/homework/HomeworkPaneRules.h"

#include "boxtree/BoxtreeDoc.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/panes/ShellAccess.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"

#include <filesystem>

namespace pellix::homework {

namespace {

// GetAt finds the element by key and the downcast gives null both when it is missing and when it
// is an item, not a frame, so callers handle both cases the same way.
CBoxtreeFrame* FrameAt(CBoxtreeFrame& frame, const char* key)
{
    return DYNAMIC_DOWNCAST(CBoxtreeFrame, frame.GetAt(CString(key)));
}

// One text for 0, one for 1, and "<n> <text>" for more.
CString CountText(INT_PTR n, UINT none, UINT one, UINT many)
{
    // Negative counts get the "none" text too. For example, n = 3 with kIdsTexts gives "3
    // Lesetexte enthalten".
    if (n <= 0)
        return pellix::panes::TranslatedText(none);
    if (n == 1)
        return pellix::panes::TranslatedText(one);
    CString text;
    text.Format("%d %s", static_cast<int>(n), pellix::panes::TranslatedText(many).GetString());
    return text;
}

// Whether the native path lies inside the folder (not the folder itself).
bool IsInside(const std::filesystem::path& path, const std::string& folder)
{
    // An empty folder stands for an unknown one and matches no path.
    if (folder.empty())
        return false;
    const auto base = std::filesystem::path(folder).lexically_normal();
    const auto rel = path.lexically_relative(base);
    // With folder "/tmp", "/tmp/a/x.hal" gives rel "a/x.hal" and is inside. "/tmp" itself gives
    // "." and is not. "/home/x.hal" gives "../home/x.hal" and is not. An empty rel, as
    // lexically_relative returns when the roots differ, also counts as outside.
    return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

} // namespace

BOOL GetAnswerMail(CBoxtreeFrame& root, CString& address)
{
    // Only a text item counts: a frame of that name gives FALSE and leaves address untouched.
    const auto* item = DYNAMIC_DOWNCAST(CBoxtreeText, root.GetAt(CString(kKeyAnswerMail)));
    if (!item)
        return FALSE;
    address = item->m_strValue;
    return TRUE;
}

CString TaskContentText(CBoxtreeFrame& task)
{
    CString text;
    if (CBoxtreeFrame* readings = GetTexts(task)) {
        INT_PTR sum = 0;
        // Each element of the texts frame is taken as a book. Non-frames are skipped and a book
        // without "Texte" adds nothing, so books with 3 and 2 chapters give 5.
        for (POSITION pos = readings->GetHeadPosition(); pos;) {
            auto* book = DYNAMIC_DOWNCAST(CBoxtreeFrame, readings->GetNext(pos));
            if (!book)
                continue;
            if (CBoxtreeFrame* texts = FrameAt(*book, kKeyChapterTexts))
                sum += texts->GetCount();
        }
        // A texts frame that holds no chapters still gives the "none" text. Only a missing frame
        // leaves the cell empty.
        text = CountText(sum, kIdsNoTexts, kIdsOneText, kIdsTexts);
    }
    // Word lists win: a task holds either, and the lists are what it practises.
    if (CBoxtreeFrame* lists = GetWordLists(task))
        text = CountText(lists->GetCount(), kIdsNoLists, kIdsOneList, kIdsLists);
    return text;
}

CString TaskProgressText(CBoxtreeFrame& task)
{
    // A task without "Daten" shows an empty cell, while an empty "Daten" shows the not-worked
    // text.
    CBoxtreeFrame* data = FrameAt(task, kKeyResults);
    if (!data)
        return CString();
    const INT_PTR n = data->GetCount();
    if (n <= 0)
        return pellix::panes::TranslatedText(kIdsNotWorked);
    if (n == 1)
        return pellix::panes::TranslatedText(kIdsWorkedOnce);
    CString count;
    count.Format("%d", static_cast<int>(n));
    CString text = pellix::panes::TranslatedText(kIdsWorkedTimes);
    // Every "%s" in the translated text takes the count, so 4 gives "4 mal bearbeitet".
    text.Replace("%s", count);
    return text;
}

CString InstructionsText(const CBoxtreeDoc& homework)
{
    // The comparison uses LoadText, not the translated text, so only the exact placeholder string
    // registered under this id is blanked.
    if (homework.m_strInfo1 == LoadText(kIdsPlaceholder))
        return CString();
    return homework.m_strInfo1;
}

CString PromptText(const CString& nodeText)
{
    CString text = pellix::panes::TranslatedText(kIdsPrompt);
    text.Replace("%s", nodeText);
    return text;
}

CString FontLineText(BOOL bHomeworkFont, const CString& face, BOOL bEmbedded, const CString& profileLabel)
{
    CString font = profileLabel;
    if (bHomeworkFont) {
        font = face + " " + pellix::panes::TranslatedText(kIdsFromHomework);
        if (bEmbedded)
            font += " (" + pellix::panes::TranslatedText(kIdsEmbedded) + ")";
    }
    return pellix::panes::TranslatedText(kIdsFontIntro) + "\n" + font;
}

CString MailSubject(const COleDateTime& today)
{
    CString date = today.Format(VAR_DATEVALUEONLY);
    // An empty formatting result is replaced by this fixed text, so the subject never ends in a
    // bare space.
    if (date.IsEmpty())
        date = "Invalid DateTime";
    return pellix::panes::TranslatedText(kIdsMailSubject) + " " + date;
}

bool ShowsMailHint(const CString& path, const std::string& tempDir, const std::string& cacheDir)
{
    // A plain, case-sensitive substring test on the program path, made before any conversion.
    if (path.Find("Temporary Internet Files") >= 0)
        return true;
    // The normalisation is lexical only: ".." segments are folded, links are not followed.
    const auto native = std::filesystem::path(pellix::ToNativePath(path)).lexically_normal();
    return IsInside(native, tempDir) || IsInside(native, cacheDir);
}

bool ShowsMailHint(const CString& path)
{
    return ShowsMailHint(path, pellix::paths::TempDir(), pellix::paths::XdgCacheHome());
}

CString FindSettingsFile(const std::vector<std::string>& roots, const CString& suffix)
{
    // An empty suffix would make the pattern match every file, so it gives no result instead.
    if (suffix.IsEmpty())
        return CString();
    for (const std::string& root : roots) {
        const CString folder = pellix::FromNativePath(root);
        std::vector<pellix::FoundFile> found;
        // A root whose search fails is skipped and the next root is tried.
        if (pellix::FindMatchingFiles((folder + "/*" + suffix).View(), found) != 0)
            continue;
        for (const pellix::FoundFile& file : found)
            if (!(file.attributes & FILE_ATTRIBUTE_DIRECTORY))
                return pellix::FromNativePath(file.nativePath);
    }
    return CString();
}

} // namespace pellix::homework
