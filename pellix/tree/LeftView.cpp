/*
 * Fills a tree view with nodes for exercise settings, reading texts, own-text projects and their
 * books, homework, the print station and the trash. Each node's item data is the id of a record in
 * m_Nodes, and the handles of key nodes sit in the document's slot array. A selection change posts
 * WM_TREECOMMAND 12, which runs UpdateRightView: it gathers the current node's kind and homework
 * state, lets DecideSwitch pick the right-hand pane, and applies that choice to the splitter, the
 * frame's command flags and the status text. WM_TREECOMMAND codes, document update hints, device
 * notices and timers trigger rebuilds and homework searches, while TVN_DELETEITEM keeps records
 * and slots in step with the nodes that remain.
 */
#include "pellix/tree/LeftView.h"
#include "pellix/tree/LeftView_p.h"

#include "boxtree/BoxtreeDoc.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/text/TextProp.h"
#include "core/classes/values/StringEx.h"
#include "craftbay/EditorDoc.h"
#include "outside/diagnose/Einstellungen.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/PellixApp.h"
#include "pellix/app/Splitter.h"
#include "pellix/app/Messages.h"
#include "pellix/tree/TreeRules.h"
#include "pellix/tree/ViewSwitch.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/FileCommandIds.h"
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/WinApp.h"

#include <QTreeView>

#include <algorithm>
#include <vector>

using namespace pellix::tree;

// --- What the tree needs of the application and the main frame. Kept in one place, so that it
// follows their classes as they grow.

CWinAppEx* pellix::tree::detail::AppEx()
{
    // Null when the running application object is not a CWinAppEx; every caller checks for that.
    return dynamic_cast<CWinAppEx*>(AfxGetApp());
}

void pellix::tree::detail::SetStatusText(UINT id)
{
    // The main window decides the route: a CMainFrame gets the id in a frame message, any other
    // CFrameWnd gets the loaded string, and any other window gets nothing.
    CWnd* main = AfxGetMainWnd();
    if (dynamic_cast<CMainFrame*>(main))
        main->SendMessage(WM_FRAMECOMMAND, 100, id); // the frame's own status text
    else if (auto* frame = dynamic_cast<CFrameWnd*>(main))
        frame->SetMessageText(CStringEx(id));
}

namespace {

using pellix::tree::detail::AppEx;
using pellix::tree::detail::SetStatusText;
using pellix::tree::detail::kIdsHomework;
using pellix::tree::detail::kIdsReady;

// String resource ids, each turned into text with CStringEx at the point of use.
constexpr UINT kIdsExerciseRoot = 61206;
constexpr UINT kIdsOwnMaterialRoot = 61207;
constexpr UINT kIdsTrash = 61208;
constexpr UINT kIdsListEditor = 61209;
constexpr UINT kIdsReadingRoot = 61272;
constexpr UINT kIdsLoading = 61303;
constexpr UINT kIdsPrintStation = 61534;
constexpr UINT kIdsNoHomeworkFound = 61537;
constexpr UINT kIdsOwnTexts = 61538;

// The frame's Rename, Delete, Move up and Move down commands follow the shown pane.
void SetFrameCommandFlags(const SwitchDecision& d)
{
    // Without a CMainFrame the flags are not kept anywhere. UpdateRightView passes a default
    // decision before the switch and the real one after it.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        frame->m_bCanRename = d.canRename;
        frame->m_bCanDelete = d.canDelete;
        frame->m_bCanMoveUp = d.canMoveUp;
        frame->m_bCanMoveDown = d.canMoveDown;
    }
}

void CloseDescendants(CWnd* wnd)
{
    // Depth first: a window's own children get WM_CLOSE before the window itself does.
    for (CWnd* child = wnd->GetWindow(GW_CHILD); child;) {
        // The next sibling is read before the child is closed, because closing may destroy the
        // child and end its place in the sibling chain.
        CWnd* next = child->GetWindow(GW_HWNDNEXT);
        CloseDescendants(child);
        child->SendMessage(WM_CLOSE);
        child = next;
    }
}

} // namespace

IMPLEMENT_DYNCREATE(CLeftView, CTreeView)

BEGIN_MESSAGE_MAP(CLeftView, CTreeView)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
    ON_NOTIFY_REFLECT(TVN_DELETEITEM, OnDeleteItem)
    ON_MESSAGE(WM_TREECOMMAND, OnTreeCommand)
    ON_MESSAGE(WM_TREEREFRESH, OnTreeRefresh)
    ON_COMMAND_EX(ID_FILE_PRINT, OnFilePrint)
    ON_COMMAND_EX(ID_FILE_PRINT_DIRECT, OnFilePrint)
    ON_COMMAND_EX(ID_FILE_PRINT_PREVIEW, OnFilePrint)
    ON_WM_DEVICECHANGE()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CLeftView::CLeftView()
{
    // 25 by 25 pixel 32-bit images, sized for every node icon and growing by 4. Each icon is
    // stored under its kind, so GetNItemFromRessID and GetRessIDFromNItem translate between kinds
    // and image indexes.
    m_ImageList.Create(25, 25, ILC_COLOR32, static_cast<int>(kNodeIcons.size()), 4);
    for (const NodeIcon& icon : kNodeIcons)
        m_ImageList.AddIcon(icon.kind, icon.key, 0);
}

CLeftView::~CLeftView()
{
    // The homework documents are closed before the view goes, so that no cached document outlives
    // the tree.
    CloseHomeworkDocuments();
}

CPellixDoc* CLeftView::GetDocument() const
{
    return dynamic_cast<CPellixDoc*>(CView::GetDocument());
}

BOOL CLeftView::PreCreateWindow(CREATESTRUCT& cs)
{
    // TVS_SHOWSELALWAYS keeps the current node highlighted while the focus is in the right-hand
    // pane.
    cs.style |= WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    return CTreeView::PreCreateWindow(cs);
}

// --- Records and slots

HTREEITEM CLeftView::Insert(const CString& text, int kind, HTREEITEM parent, NodeRecord record, HTREEITEM after)
{
    // The record always carries the kind the node is drawn with, so later code can test
    // record->kind instead of the image.
    record.kind = kind;
    const int image = m_ImageList.GetNItemFromRessID(kind);
    // The record is stored before the item exists. If the insertion fails, the record is removed
    // again, so no id is left without a node.
    const CTreeNodes::Id id = m_Nodes.Add(std::move(record));
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM node = tree.InsertItem(text, image, image, parent, after);
    if (!node) {
        m_Nodes.Remove(id);
        return nullptr;
    }
    tree.SetItemData(node, id);
    return node;
}

void CLeftView::SetKind(HTREEITEM node, int kind)
{
    // Image and record kind change together, keeping GetItemIconId and record->kind in agreement.
    const int image = m_ImageList.GetNItemFromRessID(kind);
    GetTreeCtrl().SetItemImage(node, image, image);
    // A node without a record still gets its new image.
    if (NodeRecord* record = m_Nodes.Find(GetTreeCtrl().GetItemData(node)))
        record->kind = kind;
}

HTREEITEM CLeftView::Slot(TreeSlot slot) const
{
    CPellixDoc* doc = GetDocument();
    if (!doc)
        return nullptr;
    // The slot array belongs to the document and holds untyped handles, so each one is cast back
    // here.
    auto node = static_cast<HTREEITEM>(doc->m_hTreeItems[slot]);
    // A handle kept in the profile may have gone with its node.
    return node && GetTreeCtrl().IsValidItem(node) ? node : nullptr;
}

void CLeftView::SetSlot(TreeSlot slot, HTREEITEM node)
{
    if (CPellixDoc* doc = GetDocument())
        doc->m_hTreeItems[slot] = node;
}

void CLeftView::DeleteChildren(HTREEITEM node)
{
    CTreeCtrl& tree = GetTreeCtrl();
    // Always the first child is taken, since each deletion moves the next one into first place;
    // the loop ends when none are left.
    while (HTREEITEM child = tree.GetChildItem(node))
        tree.DeleteItem(child);
}

const NodeRecord* CLeftView::GetNodeRecord(HTREEITEM node) const
{
    // An invalid handle yields null instead of reading item data from a stale node.
    if (!node || !GetTreeCtrl().IsValidItem(node))
        return nullptr;
    return m_Nodes.Find(GetTreeCtrl().GetItemData(node));
}

// --- Operations on nodes

CString CLeftView::GetItemName(HTREEITEM node) const
{
    CString name;
    LookupItemName(node, name);
    return name;
}

BOOL CLeftView::LookupItemName(HTREEITEM node, CString& name) const
{
    if (!node)
        node = GetTreeCtrl().GetSelectedItem();
    const NodeRecord* record = GetNodeRecord(node);
    // Only settings nodes (which carry a list position) and task nodes keep a name. Roots,
    // projects and books give FALSE and leave name as it was.
    if (!record || (!record->settings && !record->bTask))
        return FALSE;
    name = record->name;
    return TRUE;
}

CString CLeftView::GetItemText(HTREEITEM node) const
{
    if (!node)
        node = GetTreeCtrl().GetSelectedItem();
    if (!node || !GetTreeCtrl().IsValidItem(node))
        return {};
    return GetTreeCtrl().GetItemText(node);
}

int CLeftView::GetItemIconId(HTREEITEM node) const
{
    if (!node)
        node = GetTreeCtrl().GetSelectedItem();
    int image = -1, selected = -1;
    // -1 covers four cases: no node, a stale handle, a failed image fetch, or a negative image
    // index.
    if (!node || !GetTreeCtrl().IsValidItem(node) || !GetTreeCtrl().GetItemImage(node, image, selected) || image < 0)
        return -1;
    return m_ImageList.GetRessIDFromNItem(image);
}

int CLeftView::GetCurrentIconId(HTREEITEM node) const
{
    // Unlike the other getters, a null node means the current slot, which can differ from the
    // selection while a switch is pending.
    if (!node)
        node = GetCurrentItem();
    return node ? GetItemIconId(node) : -1;
}

HTREEITEM CLeftView::GetCurrentItem() const
{
    return Slot(kSlotCurrent);
}

CFileName CLeftView::GetBsdPath(HTREEITEM node) const
{
    if (!node)
        node = GetTreeCtrl().GetSelectedItem();
    // A book is resolved to its parent project, a project stays itself, and any other kind gives
    // an empty path.
    const int kind = GetItemIconId(node);
    if (kind == kBook)
        node = GetTreeCtrl().GetParentItem(node);
    else if (kind != kOwnTextsProject)
        return {};
    const NodeRecord* record = GetNodeRecord(node);
    // The kind is checked again on the record, since a book's parent is only assumed to be a
    // project.
    return record && record->kind == kOwnTextsProject ? CFileName(record->path) : CFileName();
}

POSITION CLeftView::GetItemPosition(HTREEITEM node) const
{
    const NodeRecord* record = GetNodeRecord(node);
    return record ? record->settings : nullptr;
}

int CLeftView::GetBookIndex(HTREEITEM node) const
{
    const NodeRecord* record = GetNodeRecord(node);
    return record && record->kind == kBook ? record->bookIndex : -1;
}

CString CLeftView::GetItemPath(HTREEITEM node) const
{
    if (!node)
        node = GetTreeCtrl().GetSelectedItem();
    if (!node || !GetTreeCtrl().IsValidItem(node))
        return {};
    CString path = GetTreeCtrl().GetItemText(node);
    // Walks up to the top: a node "B" under "A" under the root gives "A\B".
    for (HTREEITEM parent = GetTreeCtrl().GetParentItem(node); parent; parent = GetTreeCtrl().GetParentItem(parent))
        path = GetTreeCtrl().GetItemText(parent) + "\\" + path;
    return path;
}

HTREEITEM CLeftView::FindItemByText(HTREEITEM start, const CString& text, BOOL bExact) const
{
    const CTreeCtrl& tree = GetTreeCtrl();
    if (!start || !tree.IsValidItem(start))
        return nullptr;
    // Only start is compared with bExact. With text "notes", a start "Notes" fails an exact check,
    // yet a child "NOTES" still matches because the recursion passes FALSE.
    const CString own = tree.GetItemText(start);
    if (bExact ? own == text : own.CompareNoCase(text) == 0)
        return start;
    // Children are searched in sibling order, each subtree whole before the next, and the first
    // hit ends the search.
    for (HTREEITEM child = tree.GetChildItem(start); child; child = tree.GetNextSiblingItem(child))
        if (HTREEITEM found = FindItemByText(child, text, FALSE))
            return found;
    return nullptr;
}

HTREEITEM CLeftView::GetTopLevelItem(HTREEITEM node) const
{
    if (!node)
        node = GetTreeCtrl().GetSelectedItem();
    if (!node || !GetTreeCtrl().IsValidItem(node))
        return nullptr;
    // A top-level node has no parent, so it is returned as it is.
    while (HTREEITEM parent = GetTreeCtrl().GetParentItem(node))
        node = parent;
    return node;
}

CWnd* CLeftView::GetRightPane() const
{
    // The tree sits in the inner splitter, which is pane (0,0) of the frame's splitter.
    CWnd* inner = GetParent();
    auto* outer = inner ? dynamic_cast<CSplitterWnd*>(inner->GetParent()) : nullptr;
    // Null when the view does not sit two levels inside a CSplitterWnd.
    return outer ? outer->GetPane(0, 1) : nullptr;
}

CWnd* CLeftView::GetMainFrame() const
{
    return AfxGetMainWnd();
}

void CLeftView::SelectHomeworkRoot()
{
    if (HTREEITEM root = Slot(kSlotHomeworkRoot))
        GetTreeCtrl().SelectItem(root);
}

// --- Building the tree

void CLeftView::OnInitialUpdate()
{
    CTreeView::OnInitialUpdate();
    // A name the column cannot hold is cut in its middle: its end stays in sight, such as the
    // label that tells two sticks' homework of one name apart ("[STICK2]").
    if (auto* view = qobject_cast<QTreeView*>(GetTreeCtrl().GetWidget()))
        view->setTextElideMode(Qt::ElideMiddle);
    // The tree is built only once the view is attached to its document, because BuildTree reads
    // the profile lists and slots from it.
    BuildTree();
}

void CLeftView::BuildTree()
{
    CPellixDoc* doc = GetDocument();
    CTreeCtrl& tree = GetTreeCtrl();
    // Deleting all items sends TVN_DELETEITEM for each one, and the handler clears matching
    // records and slots. The clears that follow make sure nothing is left over.
    tree.DeleteAllItems();
    m_Nodes.Clear();
    tree.SetImageList(&m_ImageList, TVSIL_NORMAL);
    tree.SetImageList(&m_ImageList, TVSIL_STATE);
    if (!doc)
        return;
    // Every slot starts empty, so a slot whose node is not rebuilt stays null.
    for (void*& slot : doc->m_hTreeItems)
        slot = nullptr;
    CWinAppEx* app = AppEx();
    // The text is taken by value and translated in place; without an application it is shown
    // untranslated.
    auto translated = [app](CString text) {
        if (app)
            app->Translate(text);
        return text;
    };

    // One node per settings object of a profile list, in list order, under its untranslated name.
    auto insertSettings = [&](auto& list, auto nameOf, int kind, HTREEITEM parent) {
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            // The position is saved before GetNext moves pos on to the next element.
            const POSITION at = pos;
            NodeRecord record;
            record.settings = at;
            record.name = nameOf(*list.Element(list.GetNext(pos)));
            // The name is copied out first because record is moved into Insert in the same call.
            // Reading record.name among the arguments could otherwise see an already moved-from
            // record.
            const CString name = record.name;
            Insert(translated(name), kind, parent, std::move(record));
        }
    };

    // The exercise root is also the first current node, so a fresh tree selects and expands it
    // below.
    HTREEITEM exercise = Insert(CStringEx(kIdsExerciseRoot), kExerciseRoot, TVI_ROOT);
    SetSlot(kSlotExerciseRoot, exercise);
    SetSlot(kSlotCurrent, exercise);
    insertSettings(doc->m_DiagSettings, [](const CEinstellungenDialog& e) { return e.m_strName; }, kDiagNew, exercise);
    HTREEITEM reading = Insert(CStringEx(kIdsReadingRoot), kReadingRoot, exercise);
    SetSlot(kSlotReadingRoot, reading);
    insertSettings(doc->m_TextProps, [](const CTextProp& p) { return p.m_Name; }, kReadNew, reading);
    HTREEITEM own = Insert(CStringEx(kIdsOwnMaterialRoot), kOwnMaterialRoot, TVI_ROOT);
    SetSlot(kSlotOwnMaterialRoot, own);
    Insert(CStringEx(kIdsListEditor), kListEditor, own);
    BuildOwnTextNodes();
    // Homework starts as a bare root; SearchHomework at the end adds the homework file nodes.
    SetSlot(kSlotHomeworkRoot, Insert(CStringEx(kIdsHomework), kHomeworkFile, TVI_ROOT));
    SetSlot(kSlotPrintStation, Insert(CStringEx(kIdsPrintStation), kPrintStation, TVI_ROOT));
    // The trash shows as full or empty according to whether the profile's trash list has any
    // entries.
    SetSlot(kSlotTrash, Insert(CStringEx(kIdsTrash), doc->m_TrashList.GetEntryCount() > 0 ? kTrashFull : kTrashEmpty,
                               TVI_ROOT));
    // Settings nodes are restyled after every node exists and before sorting, using the profile's
    // used-node map and last node.
    RestyleChildren(exercise, TRUE);
    SetWindowContextHelpId(kHelpId);
    // The view travels in lParamSort so the static callback can reach m_Nodes and the document.
    tree.SortChildrenCB(exercise, &CLeftView::CompareExerciseNodes, reinterpret_cast<LPARAM>(this));
    HTREEITEM current = Slot(kSlotCurrent);
    tree.SelectItem(current);
    tree.Expand(current, TVE_EXPAND);
    tree.Expand(reading, TVE_EXPAND);
    // The search folders are refreshed first, so the homework search reads the current volumes.
    RefreshSearchFolders();
    BOOL found = FALSE;
    SearchHomework(found);
    // The column is fitted last, once every name, homework names included, is in the tree.
    FitFrameColumn();
}

void CLeftView::FitFrameColumn()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame()))
        frame->FitTreeColumn();
}

void CLeftView::RestyleChildren(HTREEITEM parent, BOOL bMarkLast)
{
    CPellixDoc* doc = GetDocument();
    if (!doc || !parent)
        return;
    CTreeCtrl& tree = GetTreeCtrl();
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child)) {
        const int kind = GetItemIconId(child);
        if (kind == kReadingRoot) {
            // The reading root is the exercise root's last child.
            RestyleChildren(child, bMarkLast);
            break;
        }
        // The runs keep the untranslated name, whatever language the tree shows.
        CString name;
        // Nodes without a stored name are skipped, because restyling works on the untranslated
        // name.
        if (!LookupItemName(child, name))
            continue;
        const int restyled = RestyledKind(kind, name, doc->m_mapUsedNodes, doc->m_strLastNode, bMarkLast);
        if (restyled != kind)
            SetKind(child, restyled);
    }
}

int CLeftView::CompareExerciseNodes(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    // A null view or document gives every node the default key.
    auto* view = reinterpret_cast<CLeftView*>(lParamSort);
    CPellixDoc* doc = view ? view->GetDocument() : nullptr;
    auto key = [&](LPARAM data) {
        ExerciseSortKey k;
        const NodeRecord* record = view ? view->m_Nodes.Find(static_cast<CTreeNodes::Id>(data)) : nullptr;
        // Only a settings position still valid in the profile list yields a test type. Other
        // nodes, and stale positions, keep the default key, which CompareExerciseKeys orders on
        // its own.
        if (doc && record && doc->m_DiagSettings.IsValidPosition(record->settings)) {
            k.settings = true;
            k.type = static_cast<int>(doc->m_DiagSettings.GetItem(record->settings)->m_eTestType);
        }
        return k;
    };
    return CompareExerciseKeys(key(lParam1), key(lParam2));
}

CFileName CLeftView::GetOwnBooksFolder() const
{
    // The Pellix application's shared templates path wins. Otherwise the template path of the
    // content language is used, and otherwise an empty name, which BuildOwnTextNodes takes as no
    // projects.
    if (CPellixApp* app = PellixApp())
        return app->GetSharedTemplatesPath();
    CWinAppEx* app = AppEx();
    return app ? app->GetPathVorlagen(app->GetLanguageKontent()) : CFileName();
}

CRuntimeClass* CLeftView::FindPaneClass(const char* name) const
{
    return CRuntimeClass::FromName(name);
}

BOOL CLeftView::InsertBooks(HTREEITEM project, const CString& bsdPath)
{
    CEditorDoc editor;
    // The document lives on the stack here, so it must not delete itself when it is closed.
    editor.m_bAutoDelete = FALSE;
    if (!editor.OnOpenDocument(bsdPath))
        return FALSE;
    int index = 0;
    // Indexes count from 0 in list order; a second book gets index 1, which GetBookIndex reports
    // back.
    for (POSITION pos = editor.m_Books.GetHeadPosition(); pos; ++index) {
        const CBook* book = editor.m_Books.GetNext(pos);
        NodeRecord record;
        record.bookIndex = index;
        Insert(book->m_Titel, kBook, project, std::move(record));
    }
    return TRUE;
}

void CLeftView::BuildOwnTextNodes()
{
    HTREEITEM own = Slot(kSlotOwnMaterialRoot);
    if (!own)
        return;
    CTreeCtrl& tree = GetTreeCtrl();
    for (HTREEITEM child = tree.GetChildItem(own); child;) {
        HTREEITEM next = tree.GetNextSiblingItem(child);
        // Only project nodes are removed; the list editor node and any other children stay. The
        // next sibling is read before the deletion.
        if (GetItemIconId(child) == kOwnTextsProject)
            tree.DeleteItem(child);
        child = next;
    }
    const CFileName folder = GetOwnBooksFolder();
    if (folder.IsEmpty())
        return;
    std::vector<pellix::FoundFile> files;
    pellix::FindMatchingFiles((folder ^ "*.bsd").View(), files);
    // Directory entries that match "*.bsd" do not count as projects.
    const bool anyProject = std::any_of(files.begin(), files.end(), [](const pellix::FoundFile& file) {
        return !(file.attributes & FILE_ATTRIBUTE_DIRECTORY);
    });
    // A content language without a project of its own (no demo library came with it) gets an
    // empty one, so that the first book can be written there; not by a guest in the folders the
    // stations share.
    const CWinAppEx* app = AfxGetAppEx();
    // The folder is listed again only when a new project was actually made, so that the new file
    // gets its node.
    if (!anyProject && (!app || app->MayChangeShared()) && MakeOwnTextsProject(folder)) {
        files.clear();
        pellix::FindMatchingFiles((folder ^ "*.bsd").View(), files);
    }
    for (const pellix::FoundFile& file : files) {
        if (file.attributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // The full path goes into the record; each project node shows the same translated label,
        // not its file name.
        const CString path = folder ^ CString(file.name.c_str());
        NodeRecord record;
        record.path = path;
        // A failed insertion gives null, and that file's books are skipped.
        HTREEITEM project = Insert(CStringEx(kIdsOwnTexts), kOwnTextsProject, own, std::move(record));
        // A project that does not open shows without books; the projects after it still show.
        if (project)
            InsertBooks(project, path);
    }
}

void CLeftView::RebuildBookNodes(BOOL bCloseCheck)
{
    HTREEITEM own = Slot(kSlotOwnMaterialRoot);
    if (!own)
        return;
    CTreeCtrl& tree = GetTreeCtrl();
    for (HTREEITEM project = tree.GetChildItem(own); project; project = tree.GetNextSiblingItem(project)) {
        if (GetItemIconId(project) != kOwnTextsProject)
            continue;
        // The current node is read before the books are deleted, because OnDeleteItem would then
        // clear the current slot.
        const HTREEITEM current = GetCurrentItem();
        bool currentGoes = false;
        for (HTREEITEM book = tree.GetChildItem(project); book; book = tree.GetNextSiblingItem(book))
            currentGoes = currentGoes || book == current;
        // All children of the project go, and new book nodes follow from the file, so book indexes
        // match the file again.
        DeleteChildren(project);
        if (bCloseCheck && currentGoes) {
            // The book pane shows a book whose node is gone: close what it has open.
            if (CWnd* pane = GetRightPane())
                CloseDescendants(pane);
            // After closing the pane's windows, code 3 comes back through OnTreeCommand and
            // rebuilds the books without this check.
            PostMessage(WM_TREECOMMAND, 3, 0);
        }
        const NodeRecord* record = GetNodeRecord(project);
        // A project whose file no longer opens keeps its node, now without books.
        if (record)
            InsertBooks(project, record->path);
    }
}

// --- Document updates

void CLeftView::UpdateTrashIcon()
{
    CPellixDoc* doc = GetDocument();
    if (HTREEITEM trash = Slot(kSlotTrash); trash && doc)
        SetKind(trash, doc->m_TrashList.GetEntryCount() > 0 ? kTrashFull : kTrashEmpty);
}

void CLeftView::OnUpdate(CView* /*pSender*/, LPARAM lHint, CObject* /*pHint*/)
{
    switch (lHint) {
    case 2: {
        // Window updates are held back during restyling so the tree repaints once at the end, not
        // once per node.
        LockWindowUpdate();
        RestyleChildren(Slot(kSlotExerciseRoot), TRUE);
        if (HTREEITEM homework = Slot(kSlotHomeworkRoot)) {
            RestyleHomeworkTasks(homework);
            // The homework root's tasks are restyled first, then those of each later top-level
            // homework file node.
            for (HTREEITEM node = GetTreeCtrl().GetNextSiblingItem(homework); node;
                 node = GetTreeCtrl().GetNextSiblingItem(node))
                if (GetItemIconId(node) == kHomeworkFile)
                    RestyleHomeworkTasks(node);
        }
        UnlockWindowUpdate();
        break;
    }
    case 3:
        LockWindowUpdate();
        UpdateTrashIcon();
        UnlockWindowUpdate();
        break;
    // Hints 4 and 5 rebuild the whole tree, so every record and slot is made anew; unknown hints
    // change nothing.
    case 4:
    case 5:
        LockWindowUpdate();
        BuildTree();
        UnlockWindowUpdate();
        break;
    default:
        break;
    }
}

// --- Messages

void CLeftView::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    // Only a live new node is acted on; a deselection to nothing leaves the slot and pane as they
    // were.
    const auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    CTreeCtrl& tree = GetTreeCtrl();
    if (HTREEITEM node = nm->itemNew.hItem; node && tree.IsValidItem(node)) {
        HTREEITEM old = nm->itemOld.hItem;
        SetSlot(kSlotCurrent, node);
        // The gone-homework state lasts only while its own node stays selected.
        if (node != m_hGoneHomeworkNode)
            ForgetGoneHomework();
        tree.Expand(node, TVE_EXPAND);
        // Bold marks the current node; the previous one loses it unless it is the same node or
        // already gone.
        if (old && old != node && tree.IsValidItem(old))
            tree.SetItemState(old, 0, TVIS_BOLD);
        tree.SetItemState(node, TVIS_BOLD, TVIS_BOLD);
        // The pane follows once this message comes round, after the tree has settled (a search
        // that selects posts it itself).
        if (!m_bSearchSelects)
            PostMessage(WM_TREECOMMAND, 12, 0);
    }
    *pResult = 0;
}

void CLeftView::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    HTREEITEM node = nm->itemOld.hItem;
    // Per-node homework flags and the gone-homework state must not outlive the handle, which the
    // control may hand out again.
    m_mapHomeworkFlags.RemoveKey(node);
    if (node == m_hGoneHomeworkNode)
        ForgetGoneHomework();
    // lParam is the record id that Insert stored as item data.
    m_Nodes.Remove(static_cast<CTreeNodes::Id>(nm->itemOld.lParam));
    // No slot of the profile may name a node that is gone.
    if (CPellixDoc* doc = GetDocument())
        for (void*& slot : doc->m_hTreeItems)
            if (slot == node)
                slot = nullptr;
    *pResult = 0;
}

LRESULT CLeftView::OnTreeCommand(WPARAM wParam, LPARAM /*lParam*/)
{
    BOOL found = FALSE;
    switch (wParam) {
    // Code 0 searches quietly; code 1 also offers the file chooser when nothing was found and the
    // learner answers yes.
    case 0:
        RefreshSearchFolders();
        SearchHomework(found);
        break;
    // Codes 2 and 3 rebuild the books of every project, 2 also closing the pane's windows when the
    // current book went.
    case 1:
        RefreshSearchFolders();
        SearchHomework(found);
        if (!found && MessageBox(CStringEx(kIdsNoHomeworkFound), CStringEx(kIdsHomework), MB_YESNO | MB_ICONQUESTION) == IDYES)
            ChooseHomeworkFile();
        break;
    case 2:
        RebuildBookNodes(TRUE);
        break;
    case 3:
        RebuildBookNodes(FALSE);
        break;
    // Code 11 removes the homework nodes and switches the pane at once.
    case 11:
        RemoveHomeworkNodes();
        UpdateRightView();
        break;
    case 12:
        UpdateRightView();
        break;
    case 13:
        if (CWinApp* app = AfxGetApp())
            app->OnFileNew();
        break;
    // Code 14 defers the switch: the posted code 15 arrives after the removal has settled.
    case 14:
        RemoveHomeworkNodes();
        PostMessage(WM_TREECOMMAND, 15, 0);
        break;
    case 15:
        // The override holds for one switch only, since UpdateRightView sets it back to 0 at its
        // end.
        m_nHomeworkOverride = 2;
        UpdateRightView();
        break;
    case 20:
        BuildOwnTextNodes();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CLeftView::OnTreeRefresh(WPARAM wParam, LPARAM /*lParam*/)
{
    // A handle from elsewhere counts only while its node lives.
    if (auto node = reinterpret_cast<HTREEITEM>(wParam); node && GetTreeCtrl().IsValidItem(node))
        SetSlot(kSlotCurrent, node);
    UpdateRightView();
    return 0;
}

BOOL CLeftView::ForwardPrint(UINT command)
{
    // The reward pictures and the print station print on request. Any other pane: the command
    // goes on along the route (the frame hands the reading view its own print command).
    CWnd* pane = GetRightPane();
    if (!pane)
        return FALSE;
    for (const char* name : {"CLesenRootView", "CDruckstationView"}) {
        // Pane classes that no loaded part registers are skipped. The request is posted, so
        // printing runs after this command returns.
        if (CRuntimeClass* cls = FindPaneClass(name); cls && pane->IsKindOf(cls)) {
            pane->PostMessage(WM_PRINTREQUEST, command, 0);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CLeftView::OnFilePrint(UINT nID)
{
    // Direct print is forwarded as ID_FILE_PRINT; only preview keeps its own id.
    return ForwardPrint(nID == ID_FILE_PRINT_PREVIEW ? ID_FILE_PRINT_PREVIEW : ID_FILE_PRINT);
}

BOOL CLeftView::OnDeviceChange(UINT /*nEventType*/, DWORD_PTR /*dwData*/)
{
    // Each notice restarts the timer: a burst of them gives one search after the last.
    SetTimer(kDeviceTimer, kDeviceDelayMs, nullptr);
    // The pending flag stays set until the timer fires.
    m_bDevicePending = 1;
    return TRUE;
}

void CLeftView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kDeviceTimer) {
        // The timer is killed so that it fires once per burst.
        KillTimer(kDeviceTimer);
        m_bDevicePending = 0;
        // The search runs only when the set of volumes holding homework changed.
        if (RefreshSearchFolders()) {
            BOOL found = FALSE;
            SearchHomework(found);
        }
    } else if (nIDEvent == kOwedSearchTimer) {
        // While SearchMustWait holds, this tick does nothing and a later tick tries again.
        if (!SearchMustWait()) {
            RefreshSearchFolders();
            BOOL found = FALSE;
            SearchHomework(found);
        }
    }
    CTreeView::OnTimer(nIDEvent);
}

// --- The switch

BOOL CLeftView::ReplaceRightPane(CRuntimeClass* pViewClass, const CString& title, BOOL bForce)
{
    CWnd* inner = GetParent();
    // The application's own CSplitter type is required here, because ReplacePane belongs to it.
    auto* outer = inner ? dynamic_cast<CSplitter*>(inner->GetParent()) : nullptr;
    if (!outer || !pViewClass)
        return FALSE;
    // Pane (0,1) of the outer splitter is the right-hand side; bForce is handed on to ReplacePane.
    return outer->ReplacePane(0, 1, pViewClass, CSize(10, 10), title, bForce);
}

void CLeftView::UpdateRightView()
{
    // The wait cursor lasts for the whole switch and goes when this object leaves scope.
    CWaitCursor wait;
    CWinAppEx* app = AppEx();
    if (app)
        app->SetWndNoTranslation(nullptr);
    SetStatusText(kIdsLoading);
    // The frame commands are disabled while the pane changes, and the decision enables them again
    // below.
    SetFrameCommandFlags({});
    const CString title = PellixApp() ? PellixApp()->GetTitleText() : PellixTitleText();

    HTREEITEM current = GetCurrentItem();
    HTREEITEM parent = current ? GetTreeCtrl().GetParentItem(current) : nullptr;
    SwitchInput in;
    in.kind = GetCurrentIconId();
    in.homeworkOverride = m_nHomeworkOverride;
    // The node a search selected for a homework that went goes on saying so until another is.
    if (in.homeworkOverride == 0 && !GetGoneHomework().IsEmpty())
        in.homeworkOverride = 3;
    in.recreateDiagView = m_bRecreateDiagView;
    in.parentIsHomeworkFile = parent && GetItemIconId(parent) == kHomeworkFile;
    // A homework task's language held for the task only: any other pane has the learner's.
    if (!in.parentIsHomeworkFile && app)
        app->EndTaskLanguageKontent();
    // CheckHomework and IsLockedByHomework are passed as callables, so DecideSwitch decides
    // whether to run them.
    in.checkHomework = [this] { return CheckHomework(); };
    in.lockedByHomework = [this] { return IsLockedByHomework() != FALSE; };
    const SwitchDecision d = DecideSwitch(in);

    // The decision is applied in order: flag cleared, children deleted, search posted (code 0),
    // then possibly the early end.
    if (d.clearRecreateDiagView)
        m_bRecreateDiagView = 0;
    if (d.deleteChildren && current)
        DeleteChildren(current);
    if (d.postSearch)
        PostMessage(WM_TREECOMMAND, 0, 0);
    // Ending here skips every later step, the reset of m_nHomeworkOverride included.
    if (d.endNow)
        return;
    if (d.paneClass) {
        // A pane whose class a later part of the program brings shows the welcome pane meanwhile.
        CRuntimeClass* cls = FindPaneClass(d.paneClass);
        // An unknown pane class falls back to "CHome". If that is missing too, the pane stays,
        // though the view mode is still recorded.
        if (!cls)
            cls = FindPaneClass("CHome");
        if (cls)
            ReplaceRightPane(cls, title, d.force);
        // The new pane reads this mode when it is made, so it is set right after the replacement.
        m_nRightViewMode = d.viewMode;
    }
    SetFrameCommandFlags(d);

    if (app)
        app->SetUserActivity("<ANSICHT>" + GetItemText() + "</ANSICHT>");
    if (CPellixDoc* doc = GetDocument())
        doc->UpdateViews(this, 0, nullptr);
    SetStatusText(kIdsReady);
    // The override is cleared so that the next switch starts without it.
    m_nHomeworkOverride = 0;
}
