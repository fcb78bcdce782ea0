#pragma once
// The word-list tree's rules without a window: what an icon makes of an item, the order of the
// items, what may be dragged where, the drag's scroll bands, the tool-tip text, the export text,
// and the file effects of renaming and deleting a list (list file, folder map, profile index and
// recycle bin change together or not at all).
//
// An item's kind is the resource id of its icon, as in the navigation tree. Names the learner
// types become file names: a name is taken only as one plain component (no separator, not "."
// or ".."), never as a path.
#include "core/classes/values/FileName.h"
#include "pellix/panes/SharedWrite.h"
#include "platform/base/String.h"
#include "platform/ui/UiTypes.h"

#include <functional>
#include <vector>

class CTrashList;
class CWortListMap;
class CWortListeDlg;
class CWrdListList;

namespace pellix::wordlists {

// Item icons (= kinds).
inline constexpr int kIconFolder = 254;
inline constexpr int kIconHomeworkFolder = 2231;
inline constexpr int kIconList = 255;
inline constexpr int kIconCardBoxFolder = 145;
inline constexpr int kIconLastList = 2230;
inline constexpr int kIconPractised = 2229;
inline constexpr int kIconPlaceholder = 2255;
// The editor's first image (the lists' book).
inline constexpr int kIconEditor = 164;
// The navigation tree's recycle-bin node, empty and full.
inline constexpr int kIconTrashEmpty = 271;
inline constexpr int kIconTrashFull = 272;

bool IsFolderIcon(int icon);     // 145, 254, 2231
bool IsListIcon(int icon);       // 255, 2229, 2230: the icons a drag starts from
bool IsRecycleBinIcon(int icon); // 271, 272

// --- Order: folders before lists; among folders the homework folder first, then the card-box
// folder, then the others; within a rank the texts compare exactly (byte order, case counts).
struct SortKey {
    int icon = 0;
    CString text;
};
int CompareItems(const SortKey& a, const SortKey& b);

// --- Dragging
// Whether an item may be dragged at all (the learner's rights are asked elsewhere): lists
// only; in the exercise view (allowAll false) only the card box's lists, and never a root item.
struct DragSource {
    int icon = 0;
    bool allowAll = false;        // the editor
    bool parentIsCardBox = false; // its parent is the card-box folder
    bool isRoot = false;          // a root item
    bool inExerciseView = false;  // the tree sits in the word-list exercise view
};
bool MayStartDrag(const DragSource& source);

// Where a list dropped on an item of the same tree goes: onto a plain folder it goes into that
// folder, onto a plain list (or onto no item) into the folder that holds the target (the root
// for none); anything else (homework and card-box folders and lists, marked lists, the
// placeholder) takes no drop.
enum class DropPlace { Refused, IntoTarget, IntoTargetsParent };
DropPlace PlaceOfDrop(bool hasTarget, int targetIcon);
// The drag cursor shows over exactly the targets that take a drop.
inline bool TakesDrop(bool hasTarget, int targetIcon) { return PlaceOfDrop(hasTarget, targetIcon) != DropPlace::Refused; }

// The bands that scroll the tree during a drag (screen coordinates): 30 pixels from 10 above
// to 20 below the top edge, and from 20 above to 10 below the bottom edge. -1 scrolls one item
// up, 1 one item down, 0 nothing.
CRect UpperScrollBand(const CRect& treeOnScreen);
CRect LowerScrollBand(const CRect& treeOnScreen);
int ScrollStep(const CRect& treeOnScreen, CPoint cursorOnScreen);

// --- Names and files
// The name trimmed; empty when it is not one plain file-name component.
CString PlainListName(const CString& typed);
// folder/<name><list extension>.
CFileName ListFilePath(const CFileName& folder, const CString& name);
// folder/<folder-map file>.
CFileName FolderMapPath(const CFileName& folder);

// The lists of the folder that the profile's index does not name yet (made by another station
// since the index was read) join it; the entries it has keep their places.
void AddListsOnDisk(const CFileName& folder, CWrdListList& index);

// The entries of the profile's index whose list is no longer in the folder (renamed or deleted
// at another station) leave it. Whether any left.
bool DropListsGone(const CFileName& folder, CWrdListList& index);

// A list's tool tip: the description and a line break (when there is one), then the word count
// with "Wörter" ("Wort" for a card-box list of exactly one word).
CString ListTipText(const CString& description, int wordCount, bool cardBox);

// --- Renaming a list: the file moves (never over another), the folder map's entry moves and
// is written, the profile's entry takes the new name; a failing step undoes the ones before.
// The caller holds the word-lists lock and read map from disk under it.
struct ListRename {
    CFileName folder;     // the word-list folder (the map lives there too)
    CString oldName;
    CString newName;      // already trimmed and checked
    // The folder map file's stamp from before the map was read: the map is written only over the
    // file as it was then (the shared-write rule; unknown: there was none).
    shared::FileStamp mapRead{};
};
enum class RenameOutcome {
    Renamed,
    Unreadable,  // the old list does not read as a list
    Protected,   // one of the maker's own lists: it keeps its name as it keeps its words
    Clash,       // a file of the new name exists
    MoveFailed,  // the file system refused the move
    MapNotSaved, // the folder map could not be written; the file was moved back
};
// profile may be null; when an entry of the old name is renamed, profileChanged is set.
RenameOutcome RenameListFile(const ListRename& rename, CWortListMap& map, CWrdListList* profile, bool& profileChanged);

// --- Deleting a list into the recycle bin: the list must read (one that does not is kept on
// disk: deleting it would lose it, the bin would only hold an empty list) and must not be one of
// the maker's own. The bin takes it and is stored (storeBin: the profile saved) before the file
// goes; when either fails the bin gives it back and the file stays.
enum class DeleteOutcome { Deleted, Unreadable, Protected, NotDeleted };
struct ListDelete {
    CFileName path;
    CString origin;   // the folder the bin restores it to
    CString treePath; // the navigation node it was deleted from
    CString name;
    CString folder{}; // the editor's folder the list was shown in; empty: the root
    bool report = false; // a list that does not read is reported (the file base's message)
    std::function<bool()> storeBin{}; // null: the bin is not stored (it lives in memory only)
};
// The bin's tree path of a list: the navigation node's path, and the editor's folder after it
// when there is one ("Eigenes Material\Wortlisten\Tiere"), so that a restore puts the list back
// into its folder (ListFolderOfBinPath).
CString ListBinPath(const CString& navigationPath, const CString& folder);
// The folder of a list's bin tree path: what follows the list editor's node (the second part);
// empty for a list at the root, and for entries made without it.
CString ListFolderOfBinPath(const CString& treePath);
DeleteOutcome DeleteListIntoBin(const ListDelete& what, CTrashList& bin, CWortListeDlg* deleted = nullptr);

// --- Export: "<Ordner>name>" blocks around their lists, root lists on their own; each list
// "<Wortliste>name>", "<Anweisung>" + instruction, one word a line, "</Wortliste>". Lines end
// in CR LF; the text is the program's Windows-1252.
struct ExportList {
    CString name;
    CString instruction;
    std::vector<CString> words;
};
struct ExportEntry {
    bool folder = false;
    CString name;                   // folder name (folders only)
    std::vector<ExportList> lists;  // a root list: exactly one
};
CString ExportText(const std::vector<ExportEntry>& entries);
// The list's block data from its file; FALSE (and nothing but the name) when it does not read.
BOOL ReadExportList(const CFileName& path, const CString& name, ExportList& out);

} // namespace pellix::wordlists
