/*
 * Holds the word-list rules that do not need a window: how tree items rank and sort, which drags
 * and drops are allowed, and the bands that scroll the tree during a drag. It also builds list
 * paths, tool-tip text and recycle-bin paths, and keeps a profile index in step with the list
 * files on disk. Renames and deletes check that the list is readable and unprotected, then change
 * files through the shared-write rule, so that nothing is written over a file another station
 * changed meanwhile. The export functions turn read lists into one tagged text.
 */
#include "pellix/wordlists/WordListRules.h"

#include "core/classes/values/StringEx.h"
#include "craftbay/AbstractTextCreator.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "outside/diagnose/WortListMap.h"
#include "outside/diagnose/WortListe.h"
#include "pellix/ProfileLists.h"
#include "pellix/books/TrashRules.h"
#include "pellix/panes/SharedWrite.h"
#include "platform/base/FileSystem.h"

#include <cstring>
#include <set>

namespace pellix::wordlists {

namespace {

constexpr UINT IDS_WORDS = 61216; // "Wörter"
constexpr UINT IDS_WORD = 27010;  // "Wort"

// Folders first (homework, card box, the learner's own), lists after them.
int Rank(int icon)
{
    // Every icon that is not a folder gets rank 3, so all lists tie here and sort by their text
    // alone.
    switch (icon) {
    case kIconHomeworkFolder:
        return 0;
    case kIconCardBoxFolder:
        return 1;
    case kIconFolder:
        return 2;
    default:
        return 3;
    }
}

// A text of the string table in the interface language.
CString Text(UINT id)
{
    return CStringEx(id);
}

} // namespace

bool IsFolderIcon(int icon)
{
    return icon == kIconCardBoxFolder || icon == kIconFolder || icon == kIconHomeworkFolder;
}

bool IsListIcon(int icon)
{
    return icon == kIconList || icon == kIconPractised || icon == kIconLastList;
}

bool IsRecycleBinIcon(int icon)
{
    return icon == kIconTrashEmpty || icon == kIconTrashFull;
}

// Rank decides first, so a folder "Z" still comes before a list "A". Within a rank, strcmp
// compares bytes and is case-sensitive. Its result is narrowed to -1, 0 or 1.
int CompareItems(const SortKey& a, const SortKey& b)
{
    const int ra = Rank(a.icon), rb = Rank(b.icon);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    const int c = std::strcmp(a.text.GetString(), b.text.GetString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The checks run in order: without allowAll only children of the card-box folder may move, root
// items never move in the exercise view, and after that only list icons pass, so folders are never
// dragged.
bool MayStartDrag(const DragSource& source)
{
    if (!source.allowAll && !source.parentIsCardBox)
        return false;
    if (source.isRoot && source.inExerciseView)
        return false;
    return IsListIcon(source.icon);
}

// Having no target, or a plain list as target, drops beside the target. Only the learner's own
// folders take the list inside. Every other icon is refused, including the homework folder, the
// card-box folder and the practised or last-list icons.
DropPlace PlaceOfDrop(bool hasTarget, int targetIcon)
{
    if (!hasTarget || targetIcon == kIconList)
        return DropPlace::IntoTargetsParent;
    if (targetIcon == kIconFolder)
        return DropPlace::IntoTarget;
    return DropPlace::Refused;
}

// The band reaches 10 px above the tree and 20 px into it. For a top of 100 it covers y 90 to 119,
// because PtInRect leaves out the bottom edge.
CRect UpperScrollBand(const CRect& tree)
{
    return CRect(tree.left, tree.top - 10, tree.right, tree.top + 20);
}

CRect LowerScrollBand(const CRect& tree)
{
    return CRect(tree.left, tree.bottom - 20, tree.right, tree.bottom + 10);
}

// The lower band is tested first. In a tree under 30 px high the two bands overlap, and there
// scrolling down wins.
int ScrollStep(const CRect& tree, CPoint cursor)
{
    if (LowerScrollBand(tree).PtInRect(cursor))
        return 1;
    if (UpperScrollBand(tree).PtInRect(cursor))
        return -1;
    return 0;
}

CString PlainListName(const CString& typed)
{
    CString name = typed;
    name.Trim();
    if (!CAbstractTextCreator::IsPlainComponent(name))
        return CString();
    return name;
}

CFileName ListFilePath(const CFileName& folder, const CString& name)
{
    return folder ^ (name + diagnose::Str(diagnose::kIdListExtension));
}

CFileName FolderMapPath(const CFileName& folder)
{
    return folder ^ diagnose::Str(diagnose::kIdFolderMapFile);
}

// Only files the index does not already name by file title are added. Directories and files that
// fail to open are skipped, and an empty folder adds nothing.
void AddListsOnDisk(const CFileName& folder, CWrdListList& index)
{
    if (folder.IsEmpty())
        return;
    std::set<CString> named;
    for (POSITION p = index.GetHeadPosition(); p;)
        if (const CWordListItem* item = index.Element(index.GetNext(p)))
            named.insert(item->m_strName);
    const CString wildcard = folder ^ ("*" + diagnose::Str(diagnose::kIdListExtension));
    std::vector<pellix::FoundFile> found;
    pellix::FindMatchingFiles(std::string_view(wildcard.GetString(), wildcard.GetLength()), found);
    for (const pellix::FoundFile& f : found) {
        const CFileName path = folder ^ CString(f.name.c_str());
        if ((f.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || named.count(path.GetFileTitle()))
            continue;
        CWortListeDlg list;
        if (!list.OnOpenDocument(path, FALSE))
            continue;
        list.m_strPfad = path;
        index.AddFromWordList(list);
    }
}

// GetNext has already moved p on before RemoveAtAndDelete frees the saved position, so the loop
// goes on safely. The result says whether anything was dropped.
bool DropListsGone(const CFileName& folder, CWrdListList& index)
{
    if (folder.IsEmpty())
        return false;
    bool dropped = false;
    for (POSITION p = index.GetHeadPosition(); p;) {
        const POSITION at = p;
        const CWordListItem* item = index.Element(index.GetNext(p));
        if (item && ::GetFileAttributes(ListFilePath(folder, item->m_strName)) == INVALID_FILE_ATTRIBUTES) {
            index.RemoveAtAndDelete(at);
            dropped = true;
        }
    }
    return dropped;
}

// The description, when there is one, comes on its own line above the count. The singular text is
// used only for a card-box list of exactly one word; every other list gets the plural.
CString ListTipText(const CString& description, int wordCount, bool cardBox)
{
    CString tip;
    if (!description.IsEmpty())
        tip = description + "\n";
    CString count;
    count.Format("%d ", wordCount);
    tip += count + Text(cardBox && wordCount == 1 ? IDS_WORD : IDS_WORDS);
    return tip;
}

// The steps run in this order: readable, unprotected, no file at the new name, move, then write
// the map. If the map cannot be saved, both the map and the file are put back. The profile index
// takes the new name only after the map was saved, so profileChanged stays false on every failure.
RenameOutcome RenameListFile(const ListRename& rename, CWortListMap& map, CWrdListList* profile, bool& profileChanged)
{
    profileChanged = false;
    const CFileName oldPath = ListFilePath(rename.folder, rename.oldName);
    const CFileName newPath = ListFilePath(rename.folder, rename.newName);
    CWortListeDlg list;
    if (!list.OnOpenDocument(oldPath, FALSE))
        return RenameOutcome::Unreadable;
    if (list.m_bGeschuetzt)
        return RenameOutcome::Protected;
    if (::GetFileAttributesA(newPath) != INVALID_FILE_ATTRIBUTES)
        return RenameOutcome::Clash;
    // The move never replaces a file that appeared meanwhile.
    if (!::MoveFile(oldPath, newPath))
        return ::GetLastError() == ERROR_ALREADY_EXISTS ? RenameOutcome::Clash : RenameOutcome::MoveFailed;

    // This is the copy the map returns to when the map write fails.
    const CWortListMap before(map);
    // The list stays in the folder the map on disk has it in: another station may have moved it
    // since this pane showed it.
    CString folder;
    if (map.Lookup(rename.oldName, folder)) {
        map.RemoveKey(rename.oldName);
        map.SetAt(rename.newName, folder);
    }
    const CFileName mapPath = FolderMapPath(rename.folder);
    if (!shared::WriteAsRead(nullptr, shared::Kind::WordLists, mapPath, rename.mapRead,
                             [&] { return map.OnSaveDocument(mapPath, FALSE) != FALSE; })) {
        map = before;
        ::MoveFile(newPath, oldPath);
        return RenameOutcome::MapNotSaved;
    }
    if (profile) {
        if (POSITION pos = profile->FindByName(rename.oldName, TRUE)) {
            profile->GetItem(pos)->m_strName = rename.newName;
            profileChanged = true;
        }
    }
    return RenameOutcome::Renamed;
}

// For example, navigation "A\B" with folder "Verbs" gives "A\B\Verbs". An empty folder gives the
// navigation path alone.
CString ListBinPath(const CString& navigationPath, const CString& folder)
{
    return folder.IsEmpty() ? navigationPath : navigationPath + "\\" + folder;
}

// Everything after the second backslash is the folder: "A\B\C\D" gives "C\D". A path with fewer
// than two backslashes gives an empty name.
CString ListFolderOfBinPath(const CString& treePath)
{
    // "<own material>\<list editor>\<folder>": the folder name itself may hold a backslash.
    const int first = treePath.Find('\\');
    const int second = first < 0 ? -1 : treePath.Find('\\', first + 1);
    return second < 0 ? CString() : treePath.Mid(second + 1);
}

DeleteOutcome DeleteListIntoBin(const ListDelete& what, CTrashList& bin, CWortListeDlg* deleted)
{
    CWortListeDlg list;
    // The stamp is taken before the read, so a change made after it makes WriteAsRead refuse the
    // delete.
    const shared::FileStamp read = shared::StampOf(what.path);
    if (!list.OnOpenDocument(what.path, what.report ? TRUE : FALSE))
        return DeleteOutcome::Unreadable;
    if (list.m_bGeschuetzt)
        return DeleteOutcome::Protected;
    books::BinDelete del;
    del.addEntry = [&] { return bin.AddWordList(list, what.origin, ListBinPath(what.treePath, what.folder), what.name); };
    del.storeBin = what.storeBin;
    // The bin holds the list as read: a list changed meanwhile is not deleted.
    del.letGo = [&] {
        return shared::WriteAsRead(nullptr, shared::Kind::WordLists, what.path, read,
                                   [&what] { return ::DeleteFile(what.path) != FALSE; });
    };
    // The caller's copy is filled only after the list really left the disk.
    if (books::DeleteIntoBin(&bin, del) != books::BinDeleteOutcome::Deleted)
        return DeleteOutcome::NotDeleted;
    if (deleted)
        *deleted = list;
    return DeleteOutcome::Deleted;
}

CString ExportText(const std::vector<ExportEntry>& entries)
{
    CString text;
    auto block = [&text](const ExportList& list) {
        // Each list block opens with its name tag, then the instruction line and one line per
        // word, and is closed by its end tag.
        text += "<Wortliste>" + list.name + ">\r\n";
        text += "<Anweisung>" + list.instruction + "\r\n";
        for (const CString& word : list.words)
            text += word + "\r\n";
        text += "</Wortliste>\r\n";
    };
    for (const ExportEntry& entry : entries) {
        if (entry.folder) {
            text += "<Ordner>" + entry.name + ">\r\n";
            for (const ExportList& list : entry.lists)
                block(list);
            text += "</Ordner>\r\n";
        } else {
            // An entry that is not a folder writes its lists at the top level, with no folder tags
            // around them.
            for (const ExportList& list : entry.lists)
                block(list);
        }
    }
    return text;
}

BOOL ReadExportList(const CFileName& path, const CString& name, ExportList& out)
{
    // The output is reset first, so a file that fails to open leaves only the name, with an empty
    // instruction and no words.
    out = ExportList{};
    out.name = name;
    CWortListeDlg list;
    if (!list.OnOpenDocument(path, FALSE))
        return FALSE;
    out.instruction = list.m_strAnweisung;
    for (const CWortObj& word : list.m_Woerter)
        out.words.push_back(word.GetWort());
    return TRUE;
}

} // namespace pellix::wordlists
