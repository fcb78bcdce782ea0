/*
 * Shows word lists in a tree: the learner's own lists at the root or in folders named by a folder
 * map on disk, plus a homework folder and a card-box folder that are made the first time a list
 * needs them. Each item's data is its own handle, and maps keyed by that handle hold its list
 * position, its tool-tip text (one map per kind) and its homework frame; ForgetItem must clear
 * these before any item is deleted. Every folder-map write goes through ChangeFolderMap. A drag
 * runs from OnBeginDrag through OnMouseMove and DragMoveTo to OnLButtonUp and DropAt, with OnTimer
 * scrolling in between. LoadFolders has to run before profile lists are inserted.
 */
#include "pellix/wordlists/TreeWortListCtrl.h"

#include "boxtree/BoxtreeFrame.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "outside/diagnose/ListDialogs.h"
#include "outside/diagnose/WortListe.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/Messages.h"
#include "pellix/app/PellixApp.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/tree/LeftView.h"
#include "pellix/wordlists/ListEditorView.h"
#include "pellix/wordlists/WordListRules.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/Capture.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/FieldLimit.h"

#include <cstring>
#include <vector>

using namespace pellix::wordlists;
namespace shared = pellix::shared;

namespace {

// String resource ids. Each is read through Text, so the learner sees the translated string.
constexpr UINT IDS_NO_ITEM = 61225;          // nothing chosen for the details
constexpr UINT IDS_NO_DETAILS = 61275;       // "Für diesen Element gibt es keine Detailinformationen"
constexpr UINT IDS_WRONG_DISK = 61254;       // "Dies ist die falsche Hausaufgabendiskette."
constexpr UINT IDS_HOMEWORK_FOLDER = 61252;  // "Hausaufgabe"
constexpr UINT IDS_CARD_BOX_FOLDER = 61286;  // "Zu wiederholende Buchstaben \ Wörter"
constexpr UINT IDS_NAME_EXISTS = 61279;      // "Dieser Name existiert bereits"
constexpr UINT IDS_FOLDER_NOT_RENAMED = 61278;
constexpr UINT IDS_ERROR = 27020;            // "Fehler"
constexpr UINT IDS_MAKERS_LIST = 61248;      // "Dies ist eine original Morvath Datei und kann nicht verändert werden"

CString Text(UINT id)
{
    return pellix::panes::TranslatedText(id);
}

// Whether the window's class or one of its bases is named so (the exercise view is not known
// to this file by its header).
bool IsWindowOfClass(const CWnd* wnd, const char* name)
{
    // Walks from the window's own runtime class up through every base class and compares names
    // exactly, case included. A null window gives false.
    for (const CRuntimeClass* c = wnd ? wnd->GetRuntimeClass() : nullptr; c; c = c->GetBaseClass())
        if (std::strcmp(c->m_lpszClassName, name) == 0)
            return true;
    return false;
}

// The placeholder's tip has no string id: it is translated through the table like a window text.
CString PlaceholderTip()
{
    // The literal is converted from UTF-8 so its umlauts survive. Without an application object,
    // the untranslated text is returned.
    CString text = pellix::FromUtf8("Diese Hausaufgabe enthält keine Wortlisten.\nWählen Sie bitte aus den unten "
                                    "angezeigten Wortlisten.");
    if (CWinAppEx* app = AfxGetAppEx())
        app->Translate(text);
    return text;
}

// Gives the Swiss flag of the details dialog. It is TRUE only when an application exists and its
// content language is Swiss German.
BOOL SwissContent()
{
    CWinAppEx* app = AfxGetAppEx();
    return app && app->GetLanguageKontent() == LANGUAGE_SWISS_GERMAN;
}

// Sort callback for SortChildrenCB. The first two parameters are item data, and InsertList,
// FindOrInsertFolder and both roots set that data to the item's own handle, so the casts give the
// items back. The tree itself arrives as the third parameter. Order is decided by CompareItems on
// icon and text.
int CompareTreeItems(LPARAM a, LPARAM b, LPARAM tree)
{
    auto* self = reinterpret_cast<CTreeWortListCtrl*>(tree);
    const auto ha = reinterpret_cast<HTREEITEM>(a);
    const auto hb = reinterpret_cast<HTREEITEM>(b);
    return CompareItems({self->GetItemIcon(ha), self->GetItemText(ha)}, {self->GetItemIcon(hb), self->GetItemText(hb)});
}

} // namespace

IMPLEMENT_DYNAMIC(CTreeWortListCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CTreeWortListCtrl, CTreeCtrl)
    ON_NOTIFY_REFLECT_EX(TVN_BEGINDRAG, OnBeginDrag)
    ON_NOTIFY_REFLECT_EX(TVN_ENDLABELEDIT, OnEndLabelEdit)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_RBUTTONDOWN()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CTreeWortListCtrl::CTreeWortListCtrl() : CAbstractExtendedClass(this) {}

// Only drops the owned objects. Window-side clean-up (drag state, the tip window) happens in
// OnDestroy while the window still exists.
CTreeWortListCtrl::~CTreeWortListCtrl()
{
    m_pTip.reset();
    m_pDragImage.reset();
}

void CTreeWortListCtrl::OnDestroy()
{
    // A drag still running when the window closes: the scroll timer is stopped and the image
    // list's global drag is ended, so no drag image stays on screen.
    if (m_hDragItem) {
        KillTimer(kScrollTimer);
        CImageList::DragLeave(nullptr);
        CImageList::EndDrag();
        m_hDragItem = nullptr;
    }
    if (m_pTip && m_pTip->GetSafeHwnd())
        m_pTip->DestroyWindow();
    m_pTip.reset();
    m_hTipItem = nullptr;
    CTreeCtrl::OnDestroy();
}

// ---------------------------------------------------------------------------------------------
// Set-up

void CTreeWortListCtrl::Attach(CImageListEx* pImages, CPellixDoc* pDoc, int bNoMarks)
{
    // Stores the image list, document and marks flag. The image list goes to the control only if
    // the window already exists; attached earlier, the control gets no images from here.
    m_pImages = pImages;
    m_pDoc = pDoc;
    m_bNoMarks = bNoMarks;
    if (GetSafeHwnd() && m_pImages) {
        SetImageList(m_pImages, TVSIL_NORMAL);
        SetImageList(m_pImages, TVSIL_STATE);
    }
}

// Turns an image resource id into an index in the image list. It gives -1 when no list is
// attached, and also for the last-list and practised icons when marks are off. Example: with
// m_bNoMarks set and icon kIconPractised, SetIcon gets -1 and leaves the item's image as it was.
int CTreeWortListCtrl::ImageOf(int icon) const
{
    if (!m_pImages)
        return -1;
    if (m_bNoMarks && (icon == kIconLastList || icon == kIconPractised))
        return -1;
    return m_pImages->GetNItemFromRessID(icon);
}

void CTreeWortListCtrl::SetIcon(HTREEITEM hItem, int icon)
{
    const int image = ImageOf(icon);
    if (hItem && image >= 0)
        SetItemImage(hItem, image, image);
}

// The reverse of ImageOf: the resource id behind the item's image. Item kinds (folder,
// placeholder, list) are told apart by this id throughout the file. No item, no image list, a
// failed query or a negative index all give 0.
int CTreeWortListCtrl::GetItemIcon(HTREEITEM hItem) const
{
    int image = -1, selected = -1;
    if (!hItem || !m_pImages || !GetItemImage(hItem, image, selected) || image < 0)
        return 0;
    const int icon = m_pImages->GetRessIDFromNItem(image);
    return icon < 0 ? 0 : icon;
}

namespace {

// The folder map on disk, and its stamp from before the read when asked; a missing or
// unreadable map is empty.
void ReadFolderMap(const CFileName& path, CWortListMap& map, shared::FileStamp* read = nullptr)
{
    // The stamp is taken before reading, so a later write can be checked against the file as it
    // was read.
    if (read)
        *read = shared::StampOf(path);
    map.RemoveAll();
    // A file that exists but fails to read leaves the map empty, not half filled.
    if (::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES && !map.OnOpenDocument(path, TRUE))
        map.RemoveAll();
}

} // namespace

// Keeps the list folder and test type, and reads the folder map into the in-memory copy that
// InsertList consults. The card-box folder is the user-data folder joined with the test type and
// the list extension; for type 3 that is "3" plus the extension. With no user-data folder it stays
// empty, and Refresh then adds no card-box lists.
void CTreeWortListCtrl::LoadFolders(const CFileName& listFolder, int nTestType)
{
    m_fileListFolder = listFolder;
    m_nTestType = nTestType;
    // A missing map is a fresh folder: every list sits at the root.
    ReadFolderMap(FolderMapPath(listFolder), m_mapListFolder);
    CString type;
    type.Format("%d", nTestType);
    const CFileName userData = GetUserDataFolder();
    m_fileCardBoxFolder = userData.IsEmpty() ? CFileName() : userData ^ (type + diagnose::Str(diagnose::kIdListExtension));
}

// A folder-map write under the shared word-list lock. It rereads the map from disk rather than
// using m_mapListFolder, so entries others wrote meanwhile are kept. It applies the change and
// writes against the stamp of that read. The in-memory map is replaced only after a successful
// write. It returns FALSE when no folder is loaded, the lock is not held, the change declines or
// the write fails.
BOOL CTreeWortListCtrl::ChangeFolderMap(const std::function<bool(CWortListMap&)>& change)
{
    if (m_fileListFolder.IsEmpty())
        return FALSE;
    const shared::SharedLock lock(GetSafeHwnd(), shared::Kind::WordLists);
    if (!lock.Held())
        return FALSE;
    const CFileName path = FolderMapPath(m_fileListFolder);
    CWortListMap map;
    shared::FileStamp read;
    ReadFolderMap(path, map, &read);
    // Short-circuit: a change that returns false writes nothing.
    if (!change(map) || !shared::WriteAsRead(GetSafeHwnd(), shared::Kind::WordLists, path, read,
                                             [&] { return map.OnSaveDocument(path, FALSE) != FALSE; }))
        return FALSE;
    m_mapListFolder = map;
    return TRUE;
}

BOOL CTreeWortListCtrl::ForgetFolderOf(const CString& name)
{
    // A name with no entry makes RemoveKey fail, so nothing is written and FALSE comes back.
    return ChangeFolderMap([&name](CWortListMap& map) { return map.RemoveKey(name) != FALSE; });
}

// Items and all handle-keyed maps go together, because the map keys refer to items. The folder
// map, list folder and card-box folder are kept for the next fill.
void CTreeWortListCtrl::Clear()
{
    if (GetSafeHwnd())
        DeleteAllItems();
    m_mapFolderItems.RemoveAll();
    m_mapItemPositions.RemoveAll();
    m_mapTipsProfile.RemoveAll();
    m_mapTipsHomework.RemoveAll();
    m_mapTipsCardBox.RemoveAll();
    m_mapHomeworkFrames.RemoveAll();
    m_pHomeworkDoc.reset();
    m_hHomeworkRoot = m_hCardBoxRoot = m_hLastList = nullptr;
    m_hTipItem = nullptr;
    m_hDropTarget = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Items

HTREEITEM CTreeWortListCtrl::HomeworkRoot()
{
    // Made on first use and put first at the root. Its data is its own handle, like every item's.
    if (!m_hHomeworkRoot) {
        const int image = ImageOf(kIconHomeworkFolder);
        m_hHomeworkRoot = InsertItem(Text(IDS_HOMEWORK_FOLDER), image, image, TVI_ROOT, TVI_FIRST);
        SetItemData(m_hHomeworkRoot, reinterpret_cast<DWORD_PTR>(m_hHomeworkRoot));
    }
    return m_hHomeworkRoot;
}

HTREEITEM CTreeWortListCtrl::CardBoxRoot()
{
    // Placed after the homework root when that exists, otherwise first.
    if (!m_hCardBoxRoot) {
        const int image = ImageOf(kIconCardBoxFolder);
        m_hCardBoxRoot = InsertItem(Text(IDS_CARD_BOX_FOLDER), image, image, TVI_ROOT,
                                    m_hHomeworkRoot ? m_hHomeworkRoot : TVI_FIRST);
        SetItemData(m_hCardBoxRoot, reinterpret_cast<DWORD_PTR>(m_hCardBoxRoot));
    }
    return m_hCardBoxRoot;
}

// An empty name means no folder: the list goes to the root. A cached folder item is reused only
// while its handle is still valid; otherwise a new folder is appended at the root and the cache
// entry is overwritten. Nothing is sorted here.
HTREEITEM CTreeWortListCtrl::FindOrInsertFolder(const CString& name)
{
    if (name.IsEmpty())
        return TVI_ROOT;
    void* found = nullptr;
    if (m_mapFolderItems.Lookup(name, found) && IsValidItem(static_cast<HTREEITEM>(found)))
        return static_cast<HTREEITEM>(found);
    const int image = ImageOf(kIconFolder);
    HTREEITEM folder = InsertItem(name, image, image, TVI_ROOT, TVI_LAST);
    SetItemData(folder, reinterpret_cast<DWORD_PTR>(folder));
    m_mapFolderItems.SetAt(name, folder);
    return folder;
}

CString CTreeWortListCtrl::ListTip(HTREEITEM, const CWortListeDlg& list, bool cardBox) const
{
    return ListTipText(list.m_strBeschreibung, list.GetWortAnzahl(), cardBox);
}

// Chooses the parent and the file by kind. A profile list with no folder-map entry gets an empty
// folder name and so lands at the root. Unknown kinds and a missing window give null.
HTREEITEM CTreeWortListCtrl::InsertList(const CString& name, POSITION pos, int nKind, CBoxtreeFrame* pFrame)
{
    if (!GetSafeHwnd())
        return nullptr;
    HTREEITEM parent = TVI_ROOT;
    CFileName file;
    switch (nKind) {
    case kProfileList: {
        CString folder;
        m_mapListFolder.Lookup(name, folder);
        parent = FindOrInsertFolder(folder);
        file = ListFilePath(m_fileListFolder, name);
        break;
    }
    case kHomeworkFile:
        parent = HomeworkRoot();
        file = ListFilePath(GetHomeworkFolder(), name);
        break;
    case kCardBoxList:
        parent = CardBoxRoot();
        file = ListFilePath(m_fileCardBoxFolder, name);
        break;
    case kHomeworkFrame:
    case kPlaceholder:
        parent = HomeworkRoot();
        break;
    default:
        return nullptr;
    }

    // Marks: a list found in the document's used lists is practised, and also last when its name
    // equals m_strLastWordList. Example: "Tiere" is used and is the last list, so it gets
    // kIconLastList and becomes m_hLastList. Placeholders, marks off and no document all keep the
    // plain icon.
    int icon = nKind == kPlaceholder ? kIconPlaceholder : kIconList;
    bool last = false;
    if (nKind != kPlaceholder && !m_bNoMarks && m_pDoc) {
        DWORD used = 0;
        if (m_pDoc->m_mapUsedWordLists.Lookup(name, used)) {
            last = name == m_pDoc->m_strLastWordList;
            icon = last ? kIconLastList : kIconPractised;
        }
    }
    const int image = ImageOf(icon);
    // Appended last under its parent; callers sort afterwards.
    HTREEITEM item = InsertItem(name, image, image, parent, TVI_LAST);
    if (!item)
        return nullptr;
    SetItemData(item, reinterpret_cast<DWORD_PTR>(item));
    if (last)
        m_hLastList = item;
    // The position is stored even when null; card-box lists are inserted with no position.
    m_mapItemPositions.SetAt(item, pos);

    // The tip comes from reading the file, or the frame for homework frames. A failed read stores
    // no tip, so GetToolTipText gives empty text and no tip is shown. A frame is remembered even
    // when reading it fails.
    CWortListeDlg list;
    switch (nKind) {
    case kProfileList:
        if (list.OnOpenDocument(file, FALSE))
            m_mapTipsProfile.SetAt(item, ListTip(item, list, false));
        break;
    case kHomeworkFile:
        if (list.OnOpenDocument(file, FALSE))
            m_mapTipsHomework.SetAt(item, ListTip(item, list, false));
        break;
    case kCardBoxList:
        if (list.OnOpenDocument(file, FALSE))
            m_mapTipsCardBox.SetAt(item, ListTip(item, list, true));
        break;
    case kHomeworkFrame:
        if (pFrame) {
            m_mapHomeworkFrames.SetAt(item, pFrame);
            if (list.GetFromFrame(*pFrame))
                m_mapTipsHomework.SetAt(item, ListTip(item, list, false));
        }
        break;
    case kPlaceholder:
        m_mapTipsHomework.SetAt(item, PlaceholderTip());
        break;
    default:
        break;
    }
    return item;
}

void CTreeWortListCtrl::SortChildrenOf(HTREEITEM hParent)
{
    SortChildrenCB(hParent, CompareTreeItems, reinterpret_cast<LPARAM>(this));
}

// Sorts two levels: the root items and each root item's children. Folders exist only at the root,
// so this covers every list.
void CTreeWortListCtrl::Sort()
{
    if (!GetSafeHwnd())
        return;
    SortChildrenOf(TVI_ROOT);
    for (HTREEITEM item = GetRootItem(); item; item = GetNextSiblingItem(item))
        SortChildrenOf(item);
}

// Rebuilds the card-box folder from disk. RemoveFolder drops the old root with all its items and
// clears m_hCardBoxRoot. Each file matching the list extension is then inserted, and the first
// insert makes the root again. With no files, the root stays absent.
void CTreeWortListCtrl::Refresh()
{
    if (!GetSafeHwnd())
        return;
    if (m_hCardBoxRoot)
        RemoveFolder(m_hCardBoxRoot);
    if (m_fileCardBoxFolder.IsEmpty())
        return;
    bool hasLast = false;
    CFileFind find;
    BOOL more = find.FindFile(m_fileCardBoxFolder ^ ("*" + diagnose::Str(diagnose::kIdListExtension)));
    while (more) {
        more = find.FindNextFile();
        // Subfolders and the dot entries are not lists.
        if (find.IsDirectory() || find.IsDots())
            continue;
        HTREEITEM item = InsertList(find.GetFileTitle(), nullptr, kCardBoxList);
        // ForgetItem cleared m_hLastList when the old card-box item was the last list. InsertList
        // sets it again when a new file carries that name, and then the defaults are applied once
        // more to select it.
        hasLast = hasLast || (item && item == m_hLastList);
    }
    // The folder lists its files by name whatever order the disk gives them in.
    if (m_hCardBoxRoot)
        SortChildrenOf(m_hCardBoxRoot);
    if (hasLast)
        ApplyDefaults();
}

// Rereads one list's tip. A homework frame takes precedence over the file. The tip map is picked
// by parent, as GetToolTipText picks it, and a failed read removes the stale tip.
void CTreeWortListCtrl::RefreshItem(HTREEITEM hItem)
{
    if (!hItem || !IsListItem(hItem))
        return;
    const bool cardBox = GetParentItem(hItem) && GetParentItem(hItem) == m_hCardBoxRoot;
    CWortListeDlg list;
    bool read = false;
    CBoxtreeFrame* frame = GetHomeworkFrame(hItem);
    if (frame)
        read = list.GetFromFrame(*frame) != 0;
    else
        read = list.OnOpenDocument(GetListPath(hItem), FALSE) != FALSE;
    auto& tips = cardBox ? m_mapTipsCardBox
                         : (GetParentItem(hItem) && GetParentItem(hItem) == m_hHomeworkRoot ? m_mapTipsHomework
                                                                                             : m_mapTipsProfile);
    if (read)
        tips.SetAt(hItem, ListTip(hItem, list, cardBox));
    else
        tips.RemoveKey(hItem);
}

// Picks the start item in this order. (1) With a homework folder, that folder is expanded and its
// list is selected when it is the only child and a list; otherwise the folder itself is selected.
// (2) The last practised list is selected and scrolled into view. (3) The root item named by the
// <default> tag of Wortliste.ini, or the first root item, is expanded but not selected. Example:
// homework with two lists selects the homework folder.
void CTreeWortListCtrl::ApplyDefaults()
{
    if (!GetSafeHwnd())
        return;
    if (m_hHomeworkRoot) {
        // A task with a single list leaves nothing to choose: that list is ready to start.
        HTREEITEM only = GetChildItem(m_hHomeworkRoot);
        if (!only || !IsListItem(only) || GetNextSiblingItem(only))
            only = nullptr;
        Expand(m_hHomeworkRoot, TVE_EXPAND);
        SelectItem(only ? only : m_hHomeworkRoot);
        return;
    }
    if (m_hLastList) {
        SelectItem(m_hLastList);
        EnsureVisible(m_hLastList);
        return;
    }
    CStringEx ini;
    HTREEITEM chosen = nullptr;
    if (ini.ReadFromFile(m_fileListFolder ^ "Wortliste.ini", FALSE)) {
        CString name = ini.GetTagData("<default>", "");
        name.Trim();
        // Only root-level items are matched. An empty or missing tag skips the loop.
        for (HTREEITEM item = GetRootItem(); item && !name.IsEmpty(); item = GetNextSiblingItem(item))
            if (GetItemText(item) == name) {
                chosen = item;
                break;
            }
    }
    if (!chosen)
        chosen = GetRootItem();
    if (chosen)
        Expand(chosen, TVE_EXPAND);
}

void CTreeWortListCtrl::MarkLastList(HTREEITEM hItem)
{
    // The previous last list drops back to the practised icon and the new one gets the last-list
    // icon. With marks off, ImageOf gives -1, so both images stay as they are, but m_hLastList
    // still moves.
    if (m_hLastList && m_hLastList != hItem && IsValidItem(m_hLastList))
        SetIcon(m_hLastList, kIconPractised);
    if (hItem && IsValidItem(hItem)) {
        SetIcon(hItem, kIconLastList);
        m_hLastList = hItem;
    }
}

CFileName CTreeWortListCtrl::GetHomeworkFolder()
{
    // The homework folder comes from the running navigation tree; without one it is empty.
    CLeftView* tree = pellix::panes::RunningLeftView();
    return tree ? CFileName(tree->GetHomeworkFolder()) : CFileName();
}

CFileName CTreeWortListCtrl::GetUserDataFolder()
{
    CPellixApp* app = PellixApp();
    return app ? app->GetUserDataDir() : CFileName();
}

// The homework root and its direct children map to the homework folder, and the card-box root and
// its children to the card-box folder. Everything else maps to the learner's list folder,
// including folder items, lists inside folders and a null item.
CFileName CTreeWortListCtrl::GetItemFolder(HTREEITEM hItem)
{
    HTREEITEM parent = hItem ? GetParentItem(hItem) : nullptr;
    if (hItem && m_hHomeworkRoot && (hItem == m_hHomeworkRoot || parent == m_hHomeworkRoot))
        return GetHomeworkFolder();
    if (hItem && m_hCardBoxRoot && (hItem == m_hCardBoxRoot || parent == m_hCardBoxRoot))
        return m_fileCardBoxFolder;
    return m_fileListFolder;
}

CFileName CTreeWortListCtrl::GetListPath(HTREEITEM hItem)
{
    return ListFilePath(GetItemFolder(hItem), GetItemText(hItem));
}

// A folder or the homework folder gives its own text; any other item gives its parent's text. A
// root-level list, and the card-box root, give an empty name. DropAt reads an empty name as the
// root.
CString CTreeWortListCtrl::GetFolderName(HTREEITEM hItem) const
{
    if (!hItem)
        return CString();
    const int icon = GetItemIcon(hItem);
    if (icon == kIconFolder || icon == kIconHomeworkFolder)
        return GetItemText(hItem);
    HTREEITEM parent = GetParentItem(hItem);
    return parent ? GetItemText(parent) : CString();
}

BOOL CTreeWortListCtrl::IsFolderItem(HTREEITEM hItem) const
{
    return hItem && IsFolderIcon(GetItemIcon(hItem));
}

// Trims the name and reduces it as PlainListName does, then checks only the folders this tree
// shows, not the map on disk. An empty result counts as not taken.
BOOL CTreeWortListCtrl::HasFolder(const CString& typed) const
{
    CString trimmed = typed;
    trimmed.Trim();
    const CString name = PlainListName(trimmed);
    void* existing = nullptr;
    return !name.IsEmpty() && m_mapFolderItems.Lookup(name, existing);
}

BOOL CTreeWortListCtrl::IsListItem(HTREEITEM hItem) const
{
    // An item whose icon could not be read (0) still counts as a list.
    return hItem && !IsFolderItem(hItem) && GetItemIcon(hItem) != kIconPlaceholder;
}

HTREEITEM CTreeWortListCtrl::FindItem(HTREEITEM hParent, const CString& text) const
{
    // Depth-first search: the first item with that text at any depth under the parent wins. A null
    // parent or TVI_ROOT starts at the top.
    HTREEITEM child = (!hParent || hParent == TVI_ROOT) ? GetRootItem() : GetChildItem(hParent);
    for (; child; child = GetNextSiblingItem(child)) {
        if (GetItemText(child) == text)
            return child;
        if (HTREEITEM deeper = FindItem(child, text))
            return deeper;
    }
    return nullptr;
}

POSITION CTreeWortListCtrl::GetItemPosition(HTREEITEM hItem) const
{
    POSITION pos = nullptr;
    return hItem && m_mapItemPositions.Lookup(hItem, pos) ? pos : nullptr;
}

CBoxtreeFrame* CTreeWortListCtrl::GetHomeworkFrame(HTREEITEM hItem) const
{
    CBoxtreeFrame* frame = nullptr;
    return hItem && m_mapHomeworkFrames.Lookup(hItem, frame) ? frame : nullptr;
}

CString CTreeWortListCtrl::GetToolTipText(HTREEITEM hItem) const
{
    CString text;
    if (!hItem)
        return text;
    HTREEITEM parent = GetParentItem(hItem);
    // Children of the homework root use the homework tips and children of the card-box root the
    // card-box tips. Every other item, root items and folders included, is looked up in the
    // profile tips.
    if (parent && parent == m_hHomeworkRoot)
        m_mapTipsHomework.Lookup(hItem, text);
    else if (parent && parent == m_hCardBoxRoot)
        m_mapTipsCardBox.Lookup(hItem, text);
    else
        m_mapTipsProfile.Lookup(hItem, text);
    return text;
}

// Every item must pass here before DeleteItem. Otherwise a removed handle would keep its position,
// tip or frame, or stay as the last list, tip item or drop target.
void CTreeWortListCtrl::ForgetItem(HTREEITEM hItem)
{
    m_mapItemPositions.RemoveKey(hItem);
    m_mapTipsProfile.RemoveKey(hItem);
    m_mapTipsHomework.RemoveKey(hItem);
    m_mapTipsCardBox.RemoveKey(hItem);
    m_mapHomeworkFrames.RemoveKey(hItem);
    if (m_hLastList == hItem)
        m_hLastList = nullptr;
    if (m_hTipItem == hItem)
        m_hTipItem = nullptr;
    if (m_hDropTarget == hItem)
        m_hDropTarget = nullptr;
}

// Returns the position recorded at insertion, or null. Only the in-memory folder map loses the
// entry; the map on disk is untouched.
POSITION CTreeWortListCtrl::RemoveItem(HTREEITEM hItem)
{
    if (!hItem || !IsValidItem(hItem))
        return nullptr;
    const POSITION pos = GetItemPosition(hItem);
    HTREEITEM parent = GetParentItem(hItem);
    // Only a list of the learner's own has a folder entry; a homework or card-box list of the
    // same name must not take it away.
    if (!parent || (parent != m_hHomeworkRoot && parent != m_hCardBoxRoot))
        m_mapListFolder.RemoveKey(GetItemText(hItem));
    ForgetItem(hItem);
    DeleteItem(hItem);
    return pos;
}

void CTreeWortListCtrl::RemoveFolder(HTREEITEM hItem)
{
    if (!hItem || !IsValidItem(hItem))
        return;
    // Children go one at a time through RemoveItem, so each one's maps are cleaned. Lists of a
    // learner's folder also lose their in-memory folder entries.
    while (HTREEITEM child = GetChildItem(hItem))
        RemoveItem(child);
    void* found = nullptr;
    const CString name = GetItemText(hItem);
    // The folder cache entry is removed only when it still points at this item.
    if (m_mapFolderItems.Lookup(name, found) && found == hItem)
        m_mapFolderItems.RemoveKey(name);
    ForgetItem(hItem);
    DeleteItem(hItem);
    if (hItem == m_hCardBoxRoot)
        m_hCardBoxRoot = nullptr;
    if (hItem == m_hHomeworkRoot)
        m_hHomeworkRoot = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Renaming

BOOL CTreeWortListCtrl::RenameItem(HTREEITEM hItem, const CString& name)
{
    // The shared path for the label edit and the rename dialog. The name is trimmed and reduced by
    // PlainListName, and an empty result is refused without a message.
    if (!hItem || !IsValidItem(hItem))
        return FALSE;
    CString trimmed = name;
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return FALSE;
    const CString newName = PlainListName(trimmed);
    if (newName.IsEmpty())
        return FALSE;
    const CString oldName = GetItemText(hItem);
    const int icon = GetItemIcon(hItem);

    if (IsFolderIcon(icon)) {
        // The homework and card-box folders are named by the program.
        if (icon != kIconFolder)
            return FALSE;
        if (newName == oldName)
            return TRUE;
        // "Taken" is checked in the tree first and then, inside the change, against the map read
        // from disk. The lambda updates the same flag, so a clash found on disk also shows the
        // message below. The lists filed under the old name on disk and the lists shown under this
        // folder all get the new name. A clash makes the change return false, and nothing is
        // written.
        bool taken = HasFolder(newName) != FALSE;
        // The folder's lists as the stations have them now take the new name, those of another
        // station too; a folder of that name made there meanwhile counts as taken.
        const BOOL renamed = !taken && ChangeFolderMap([&](CWortListMap& map) {
            std::vector<CString> lists;
            CString list, folder;
            for (POSITION p = map.GetStartPosition(); p;) {
                map.GetNextAssoc(p, list, folder);
                taken = taken || folder == newName;
                if (folder == oldName)
                    lists.push_back(list);
            }
            for (HTREEITEM child = GetChildItem(hItem); child; child = GetNextSiblingItem(child))
                lists.push_back(GetItemText(child));
            for (const CString& entry : lists)
                map.SetAt(entry, newName);
            return !taken;
        });
        if (taken) {
            MessageBox(Text(IDS_NAME_EXISTS), Text(IDS_FOLDER_NOT_RENAMED), MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        if (!renamed)
            return FALSE;
        // The cache and the label change only after the map was written.
        m_mapFolderItems.RemoveKey(oldName);
        m_mapFolderItems.SetAt(newName, hItem);
        SetItemText(hItem, newName);
        return TRUE;
    }

    // Lists of the learner's own only: homework and card-box lists belong to their files.
    if (!IsListItem(hItem) || GetItemFolder(hItem) != m_fileListFolder)
        return FALSE;
    // Refused with the reason, never cut: the label edit takes names of any length.
    if (newName.GetLength() > diagnose::kListNameChars) {
        // The list-name limit is diagnose::kListNameChars; a longer name is refused with a
        // message.
        MessageBox(pellix::ui::MaxCharsMessage(diagnose::kListNameChars), Text(IDS_ERROR), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // The lock is held across the map read and RenameListFile. The map's stamp travels in the
    // rename record, and the profile's word lists are passed so their entries can follow the new
    // name. profileChanged tells whether that happened; the document is then marked modified. A
    // protected list gets a message; any other failure returns FALSE without one from here.
    const shared::SharedLock lock(GetSafeHwnd(), shared::Kind::WordLists);
    if (!lock.Held())
        return FALSE;
    ListRename rename{m_fileListFolder, oldName, newName};
    CWortListMap map;
    ReadFolderMap(FolderMapPath(m_fileListFolder), map, &rename.mapRead);
    bool profileChanged = false;
    const RenameOutcome outcome = RenameListFile(rename, map, m_pDoc ? &m_pDoc->m_WordLists : nullptr, profileChanged);
    if (outcome == RenameOutcome::Protected)
        MessageBox(Text(IDS_MAKERS_LIST), Text(IDS_ERROR), MB_OK | MB_ICONERROR);
    if (outcome != RenameOutcome::Renamed)
        return FALSE;
    // The map RenameListFile worked on becomes the in-memory copy.
    m_mapListFolder = map;
    if (profileChanged && m_pDoc)
        m_pDoc->SetModifiedFlag(TRUE);
    SetItemText(hItem, newName);
    return TRUE;
}

BOOL CTreeWortListCtrl::MayRename(HTREEITEM hItem)
{
    // Anything but the learner's own list is allowed here; RenameItem refuses those kinds itself
    // later. An own list is refused only when its file reads and carries the protected flag. An
    // unreadable file is allowed.
    if (!hItem || !IsValidItem(hItem) || !IsListItem(hItem) || GetItemFolder(hItem) != m_fileListFolder)
        return TRUE;
    CWortListeDlg list;
    if (!list.OnOpenDocument(ListFilePath(m_fileListFolder, GetItemText(hItem)), FALSE) || !list.m_bGeschuetzt)
        return TRUE;
    MessageBox(Text(IDS_MAKERS_LIST), Text(IDS_ERROR), MB_OK | MB_ICONERROR);
    return FALSE;
}

BOOL CTreeWortListCtrl::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    // A null text means the edit was cancelled, so the result stays FALSE. Returning TRUE from
    // this reflected handler keeps the notification from reaching the parent.
    auto* info = reinterpret_cast<NMTVDISPINFOA*>(pNMHDR);
    *pResult = FALSE;
    if (info->item.pszText)
        *pResult = RenameItem(info->item.hItem, CString(info->item.pszText));
    return TRUE;
}

void CTreeWortListCtrl::NewFolder()
{
    // The dialog gets the folder cache. The new folder is only a tree item: the folder map names
    // folders only through lists, so an empty folder is written nowhere until a list is dropped
    // into it.
    CNewListFolderDlg dialog(this, m_mapFolderItems);
    if (dialog.DoModal() != IDOK)
        return;
    const CString name = PlainListName(dialog.m_strName);
    if (name.IsEmpty())
        return;
    FindOrInsertFolder(name);
    Sort();
}

// ---------------------------------------------------------------------------------------------
// Details and export

void CTreeWortListCtrl::ShowDetails(HTREEITEM hItem, CPoint point)
{
    // A click on empty space and a click on a folder each get an information message. Placeholders
    // and other non-list items are ignored.
    if (!hItem) {
        MessageBox(Text(IDS_NO_ITEM), "", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (IsFolderItem(hItem)) {
        MessageBox(Text(IDS_NO_DETAILS), "", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!IsListItem(hItem))
        return;
    CString path = GetListPath(hItem);
    CBoxtreeFrame* frame = nullptr;
    HTREEITEM parent = GetParentItem(hItem);
    // A homework list whose file is not present is read from its frame instead. With no frame, the
    // wrong-disk message is shown and the navigation tree is asked by posted message to refresh.
    if (!pellix::panes::FileExists(path) && parent && parent == m_hHomeworkRoot) {
        path.Empty();
        frame = GetHomeworkFrame(hItem);
        if (!frame) {
            MessageBox(Text(IDS_WRONG_DISK), Text(IDS_ERROR), MB_OK | MB_ICONERROR);
            if (CLeftView* tree = pellix::panes::RunningLeftView(); tree && tree->GetSafeHwnd())
                tree->PostMessage(WM_TREEREFRESH, 0, 0);
        }
    }
    // The point is in screen coordinates, as OnRButtonDown passes it.
    CWortListDetailsDlg dialog(this, path, point, nullptr, nullptr, 31, CString());
    if (frame)
        dialog.GetFromFrame(*frame);
    dialog.m_bSchweiz = SwissContent();
    dialog.DoModal();
}

// Writes every list as text. Each root folder becomes an entry holding its list children, each
// root-level list becomes an entry of its own, and other items are skipped. A list is read from
// its file; when that fails, the words and instruction come from its homework frame if it has one.
// Otherwise the list stays as ReadExportList left it. WriteToFile's result is returned.
BOOL CTreeWortListCtrl::DumpLists(const CString& path)
{
    CWaitCursor wait;
    std::vector<ExportEntry> entries;
    auto read = [this](HTREEITEM item) {
        ExportList list;
        const CString name = GetItemText(item);
        if (!ReadExportList(GetListPath(item), name, list))
            if (CBoxtreeFrame* frame = GetHomeworkFrame(item)) {
                CWortListeDlg fromFrame;
                if (fromFrame.GetFromFrame(*frame)) {
                    list.instruction = fromFrame.m_strAnweisung;
                    for (const CWortObj& word : fromFrame.m_Woerter)
                        list.words.push_back(word.GetWort());
                }
            }
        return list;
    };
    // Without a window the loop does not run, and an empty export is still written.
    for (HTREEITEM item = GetSafeHwnd() ? GetRootItem() : nullptr; item; item = GetNextSiblingItem(item)) {
        ExportEntry entry;
        if (IsFolderItem(item)) {
            entry.folder = true;
            entry.name = GetItemText(item);
            for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
                if (IsListItem(child))
                    entry.lists.push_back(read(child));
        } else if (IsListItem(item)) {
            entry.lists.push_back(read(item));
        } else {
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return CStringEx(ExportText(entries)).WriteToFile(path, TRUE);
}

// ---------------------------------------------------------------------------------------------
// Mouse: clicks, tool tips, dragging

BOOL CTreeWortListCtrl::PreTranslateMessage(MSG* pMsg)
{
    // The tip control only sees mouse messages relayed to it from here.
    if (m_pTip && m_pTip->GetSafeHwnd())
        m_pTip->RelayEvent(pMsg);
    return CTreeCtrl::PreTranslateMessage(pMsg);
}

void CTreeWortListCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A click on empty space is swallowed: no default handling, so the selection stays.
    HTREEITEM item = HitTest(point);
    if (!item)
        return;
    // While a label is being edited, the click gets default handling so it reaches the edit.
    if (GetEditControl()) {
        CTreeCtrl::OnLButtonDown(nFlags, point);
        return;
    }
    // A folder opens and closes with one click and never starts a drag or a label edit.
    if (IsFolderItem(item)) {
        Expand(item, TVE_TOGGLE);
        SelectItem(item);
        return;
    }
    // A list is selected first; default handling may then start a drag (TVN_BEGINDRAG) or a label
    // edit.
    SelectItem(item);
    CTreeCtrl::OnLButtonDown(nFlags, point);
}

void CTreeWortListCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    (void)nFlags;
    CPoint screen = point;
    ClientToScreen(&screen);
    // The client point goes to screen coordinates for the dialog's position. A click on empty
    // space leads to the "nothing chosen" message.
    ShowDetails(HitTest(point), screen);
}

void CTreeWortListCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    // During a drag every move goes to DragMoveTo, and default handling is skipped.
    if (m_hDragItem) {
        CPoint screen = point;
        ClientToScreen(&screen);
        DragMoveTo(screen);
        return;
    }
    if (m_bShowTips) {
        HTREEITEM item = HitTest(point);
        // A new tip control is built each time the hovered item changes. Its one tool covers the
        // whole control, so it shows just that item's text, up to 500 pixels wide and after an
        // automatic delay of 100 ms.
        if (item != m_hTipItem) {
            if (m_pTip) {
                if (m_pTip->GetSafeHwnd()) {
                    m_pTip->Activate(FALSE);
                    m_pTip->DestroyWindow();
                }
                m_pTip.reset();
            }
            const CString text = item ? GetToolTipText(item) : CString();
            if (!text.IsEmpty()) {
                m_pTip = std::make_unique<CToolTipCtrl>();
                if (m_pTip->Create(this, TTS_ALWAYSTIP)) {
                    m_pTip->SetMaxTipWidth(500);
                    m_pTip->SetDelayTime(TTDT_AUTOMATIC, 100);
                    m_pTip->AddTool(this, text);
                    m_pTip->Activate(TRUE);
                    // This move already went past the relay: the new tip hears it here.
                    MSG msg{m_hWnd, WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y), 0, {0, 0}};
                    m_pTip->RelayEvent(&msg);
                } else {
                    m_pTip.reset();
                }
            }
            m_hTipItem = item;
        }
    }
    CTreeCtrl::OnMouseMove(nFlags, point);
}

// Refused quietly when a drag is already running, when MayStartDrag rejects the source, or when
// the document denies edit rights. The selection from before the drag is kept as the caret so
// DropAt can restore it. The window rectangle is kept for the scroll timer. Capture makes sure the
// button-up arrives even outside the window.
BOOL CTreeWortListCtrl::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    HTREEITEM item = nm->itemNew.hItem;
    if (!item || m_hDragItem)
        return TRUE;
    HTREEITEM parent = GetParentItem(item);
    DragSource source;
    source.icon = GetItemIcon(item);
    source.allowAll = m_bAllowAllDrags != 0;
    source.parentIsCardBox = parent && parent == m_hCardBoxRoot;
    source.isRoot = parent == nullptr;
    source.inExerciseView = IsWindowOfClass(GetParent(), "CDiagnoseView");
    if (!MayStartDrag(source))
        return TRUE;
    if (m_pDoc && !m_pDoc->CheckEditRights(GetParent(), TRUE))
        return TRUE;

    m_hDragCaret = GetSelectedItem();
    GetWindowRect(&m_rectDragTree);
    SetTimer(kScrollTimer, kScrollMs, nullptr);

    m_hDragItem = item;
    m_hDropTarget = nullptr;
    m_pDragImage.reset(CreateDragImage(item));
    CPoint screen = nm->ptDrag;
    ClientToScreen(&screen);
    m_ptCursor = screen;
    if (m_pDragImage) {
        // The drag image is drawn 8 pixels up and to the left of the cursor's hot spot.
        m_pDragImage->BeginDrag(0, CPoint(-8, -8));
        CImageList::DragEnter(nullptr, screen);
    }
    SetCapture();
    return TRUE;
}

namespace {
// The tree of a tree view at or below the window whose rectangle holds the screen point.
CTreeCtrl* TreeViewUnder(CWnd* wnd, CPoint screen)
{
    // Depth-first through child windows in z-order, skipping hidden children and children not
    // under the point. It returns the tree of the first CTreeView found.
    for (CWnd* child = wnd ? wnd->GetWindow(GW_CHILD) : nullptr; child; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        child->GetWindowRect(&r);
        if (!child->IsWindowVisible() || !r.PtInRect(screen))
            continue;
        if (auto* view = dynamic_cast<CTreeView*>(child))
            return &view->GetTreeCtrl();
        if (CTreeCtrl* deeper = TreeViewUnder(child, screen))
            return deeper;
    }
    return nullptr;
}
} // namespace

CTreeCtrl* CTreeWortListCtrl::NavigationTreeAt(CPoint screen, HTREEITEM& item) const
{
    item = nullptr;
    CTreeCtrl* tree = nullptr;
    // Climbs from the window under the point through its parents to the first CTreeView. For a
    // window MFC does not know as an object, FromHandle gives a plain CWnd and the cast fails.
    for (CWnd* w = CWnd::FromHandle(::WindowFromPoint(screen)); w && !tree; w = w->GetParent())
        if (auto* view = dynamic_cast<CTreeView*>(w))
            tree = &view->GetTreeCtrl();
    // Without a toolkit answer (offscreen runs) the tree views of this window's frame are asked.
    if (!tree)
        tree = TreeViewUnder(GetTopLevelParent(), screen);
    // This tree is never a navigation target, so drops on itself are left to DragMoveTo's
    // own-window branch. Otherwise the item under the point (or null) is handed back with the
    // tree.
    if (!tree || tree == this)
        return nullptr;
    CPoint client = screen;
    tree->ScreenToClient(&client);
    item = tree->HitTest(client);
    return tree;
}

namespace {
// The navigation tree's node kind: the resource id of its image.
int NavigationIcon(CTreeCtrl* tree, HTREEITEM item)
{
    // Needs that tree's normal image list to be a CImageListEx; any other gives 0, which is never
    // taken for the recycle bin.
    int image = -1, selected = -1;
    if (!tree || !item || !tree->GetItemImage(item, image, selected))
        return 0;
    auto* images = dynamic_cast<CImageListEx*>(tree->GetImageList(TVSIL_NORMAL));
    return images ? images->GetRessIDFromNItem(image) : 0;
}

// The arrow when the drop would be taken, otherwise the program's no-drop cursor.
void ShowDragCursor(bool takesDrop)
{
    ::SetCursor(takesDrop ? ::LoadCursor(nullptr, IDC_ARROW)
                          : ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(CTreeWortListCtrl::kNoDropCursor)));
}
} // namespace

void CTreeWortListCtrl::ClearNavigationHighlight()
{
    if (m_pNavigationTarget && m_pNavigationTarget->GetSafeHwnd())
        m_pNavigationTarget->SelectDropTarget(nullptr);
    m_pNavigationTarget = nullptr;
    m_hNavigationItem = nullptr;
}

// The cursor is saved for the scroll timer. Inside this window, the item under the cursor is
// highlighted and any highlight in another tree is cleared. Outside, this tree's highlight goes,
// and the item under the cursor in another tree view is highlighted; moving to a different tree
// clears the old tree's highlight. There only a recycle-bin node shows the drop cursor.
void CTreeWortListCtrl::DragMoveTo(CPoint screen)
{
    m_ptCursor = screen;
    CImageList::DragMove(screen);
    CRect own;
    GetWindowRect(&own);
    if (own.PtInRect(screen)) {
        ClearNavigationHighlight();
        CPoint client = screen;
        ScreenToClient(&client);
        m_hDropTarget = HitTest(client);
        SelectDropTarget(m_hDropTarget);
        ShowDragCursor(TakesDrop(m_hDropTarget != nullptr, GetItemIcon(m_hDropTarget)));
        return;
    }
    SelectDropTarget(nullptr);
    m_hDropTarget = nullptr;
    HTREEITEM item = nullptr;
    CTreeCtrl* nav = NavigationTreeAt(screen, item);
    if (nav != m_pNavigationTarget)
        ClearNavigationHighlight();
    if (nav) {
        m_pNavigationTarget = nav;
        m_hNavigationItem = item;
        nav->SelectDropTarget(item);
        ShowDragCursor(IsRecycleBinIcon(NavigationIcon(nav, item)));
        return;
    }
    ShowDragCursor(false);
}

void CTreeWortListCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_hDragItem) {
        CTreeCtrl::OnLButtonUp(nFlags, point);
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    DropAt(screen);
}

void CTreeWortListCtrl::DropAt(CPoint screen)
{
    // A last move at the drop point settles the targets. The drag state is then copied, because
    // EndDrag clears it.
    DragMoveTo(screen);
    HTREEITEM dragged = m_hDragItem;
    HTREEITEM caret = m_hDragCaret;
    const bool onBin = m_pNavigationTarget && m_hNavigationItem &&
                       IsRecycleBinIcon(NavigationIcon(m_pNavigationTarget, m_hNavigationItem));
    CRect own;
    GetWindowRect(&own);
    const bool inside = own.PtInRect(screen) != FALSE;
    HTREEITEM target = m_hDropTarget;
    EndDrag();

    // A drop inside moves a learner's list between folders: the folder map is written first, then
    // the list is inserted anew under the folder the map now names, and the old item goes.
    // Example: "Tiere" from folder "A" dropped on a list in folder "B" sets the entry to "B".
    // Dropped on empty space, the entry is removed and the list goes to the root. A drop within
    // the same folder changes nothing.
    if (inside && dragged && IsValidItem(dragged)) {
        const CString name = GetItemText(dragged);
        const CString from = GetFolderName(dragged);
        const CString to = target ? GetFolderName(target) : CString();
        HTREEITEM fromParent = GetParentItem(dragged);
        HTREEITEM toParent = target ? GetParentItem(target) : nullptr;
        // Homework and card-box lists belong to their own folders; none of the learner's lists
        // goes into them.
        const bool special = (fromParent && (fromParent == m_hHomeworkRoot || fromParent == m_hCardBoxRoot)) ||
                             (toParent && (toParent == m_hHomeworkRoot || toParent == m_hCardBoxRoot));
        const DropPlace place = PlaceOfDrop(target != nullptr, GetItemIcon(target));
        if (from != to && !special && place != DropPlace::Refused && ChangeFolderMap([&](CWortListMap& map) {
                if (to.IsEmpty())
                    map.RemoveKey(name);
                else
                    map.SetAt(name, to);
                return true;
            })) {
            // The new item takes the old item's position. Its icon and tip are rebuilt by
            // InsertList.
            const POSITION pos = GetItemPosition(dragged);
            const bool wasCaret = caret == dragged;
            HTREEITEM moved = InsertList(name, pos, kProfileList);
            ForgetItem(dragged);
            DeleteItem(dragged);
            HTREEITEM folder = moved ? GetParentItem(moved) : nullptr;
            SortChildrenOf(folder ? folder : TVI_ROOT);
            if (folder)
                Expand(folder, TVE_EXPAND);
            // The caret follows the list to its new handle, so the old selection can be restored
            // below.
            if (wasCaret)
                caret = moved;
        }
    } else if (onBin && dragged && IsValidItem(dragged)) {
        // A drop on the recycle bin selects the list and deletes it through the editor view when
        // the parent is one, or sends ID_LOESCHEN to any other parent.
        SelectItem(dragged);
        CWnd* parent = GetParent();
        if (auto* editor = dynamic_cast<CListEditorView*>(parent))
            editor->DeleteSelectedList();
        else if (parent)
            parent->OnCmdMsg(ID_LOESCHEN, CN_COMMAND, nullptr, nullptr);
    }
    if (GetSafeHwnd()) {
        if (caret && IsValidItem(caret))
            SelectItem(caret);
        Invalidate();
    }
}

void CTreeWortListCtrl::EndDrag()
{
    // Capture is released only when this tree holds it. The selection is not restored here; DropAt
    // does that.
    if (GetCapture() == this)
        ::ReleaseCapture();
    KillTimer(kScrollTimer);
    if (m_pDragImage) {
        CImageList::DragLeave(nullptr);
        CImageList::EndDrag();
        m_pDragImage.reset();
    }
    SelectDropTarget(nullptr);
    ClearNavigationHighlight();
    m_hDragItem = nullptr;
    m_hDropTarget = nullptr;
}

namespace {
// The next item in display order (children of expanded items count), or null.
HTREEITEM NextShown(const CTreeCtrl& tree, HTREEITEM item)
{
    // Display order: the first child of an expanded item, or else the next sibling of the item or
    // of its nearest ancestor that has one.
    if ((tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) && tree.GetChildItem(item))
        return tree.GetChildItem(item);
    for (HTREEITEM at = item; at; at = tree.GetParentItem(at))
        if (HTREEITEM next = tree.GetNextSiblingItem(at))
            return next;
    return nullptr;
}

// The previous sibling's last shown descendant through expanded items, or the parent when there is
// no previous sibling.
HTREEITEM PreviousShown(const CTreeCtrl& tree, HTREEITEM item)
{
    HTREEITEM prev = tree.GetPrevSiblingItem(item);
    if (!prev)
        return tree.GetParentItem(item);
    while ((tree.GetItemState(prev, TVIS_EXPANDED) & TVIS_EXPANDED) && tree.GetChildItem(prev)) {
        HTREEITEM last = tree.GetChildItem(prev);
        while (HTREEITEM next = tree.GetNextSiblingItem(last))
            last = next;
        prev = last;
    }
    return prev;
}
} // namespace

// Scrolls the tree while a list is dragged near its edge. The timer stops itself once the drag is
// over.
void CTreeWortListCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kScrollTimer) {
        CTreeCtrl::OnTimer(nIDEvent);
        return;
    }
    if (!m_hDragItem) {
        KillTimer(kScrollTimer);
        return;
    }
    // The cursor where the drag last saw it: it does not move while the tree scrolls under it.
    const int step = ScrollStep(m_rectDragTree, m_ptCursor);
    CRect client;
    GetClientRect(&client);
    // One item further: the item just past the edge is made visible.
    if (step > 0) {
        // Rows are probed 4 pixels from the left and 2 pixels inside the bottom or top edge. The
        // item next to the probed row in display order is made visible, which scrolls by one row.
        HTREEITEM last = HitTest(CPoint(client.left + 4, client.bottom - 2));
        if (HTREEITEM next = last ? NextShown(*this, last) : nullptr)
            EnsureVisible(next);
    } else if (step < 0) {
        HTREEITEM first = HitTest(CPoint(client.left + 4, client.top + 2));
        if (HTREEITEM prev = first ? PreviousShown(*this, first) : nullptr)
            EnsureVisible(prev);
    }
}
