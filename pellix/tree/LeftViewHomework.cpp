// The tree's homework: the search over the removable volumes, the homework file nodes and their
// task nodes, the check that picks the homework pane, and the documents the views work on.
//
// Search folders are the mount points of the removable volumes, each with a trailing '/', joined
// by ';'. File names on a volume match without case ("*.hal", "patientident.id"), as the file
// search does; a path that names a homework (cache key, node) is taken exactly, since two
// names that differ by case are two files here.
#include "pellix/tree/LeftView.h"

#include "core/classes/app/ModalDialogGuard.h"

#include "boxtree/BoxtreeDoc.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/Messages.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/tree/LeftView_p.h"
#include "pellix/tree/TreeRules.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/WinApp.h"

#include <algorithm>
#include <vector>

using namespace pellix::tree;
using namespace pellix::tree::detail;
namespace hw = pellix::homework;

namespace {

constexpr UINT kIdsSearching = 21242;     // "Suche Hausaufgaben ..."
constexpr UINT kIdsFormatDropped = 21243; // the old homework media
constexpr UINT kIdsError = 27020;
constexpr UINT kIdsPrpExtension = 27039;
constexpr UINT kIdsHomeworkFilter = 27214;
constexpr UINT kIdsHomeworkOf = 61568;    // "Hausaufgabe vom"
constexpr LANGUAGES_TYPE kGerman = static_cast<LANGUAGES_TYPE>(7);

// The search folders as a list; empty tokens are no folders.
std::vector<CString> SplitFolders(const CString& folders)
{
    std::vector<CString> out;
    int start = 0;
    while (start < folders.GetLength()) {
        int end = folders.Find(';', start);
        if (end < 0)
            end = folders.GetLength();
        if (end > start)
            out.push_back(folders.Mid(start, end - start));
        start = end + 1;
    }
    return out;
}

// The files (no folders) that match pattern, without case.
std::vector<CString> MatchingFiles(const CString& pattern)
{
    std::vector<CString> out;
    CFileFind find;
    for (BOOL more = find.FindFile(pattern); more;) {
        more = find.FindNextFile();
        if (!find.IsDirectory())
            out.push_back(find.GetFilePath());
    }
    return out;
}

// The heading of a homework file node from its file's title, before TellHomeworkApart.
CString HomeworkHeading(const CFileName& file)
{
    return HomeworkNodeText({CStringEx(kIdsHomeworkOf), CStringEx(kIdsHomework),
                             pellix::Translated(pellix::ui::Text("für %1"))},
                            file.GetFileTitle());
}

} // namespace

// --- Paths and documents

CFileName CLeftView::GetHomeworkPath(HTREEITEM node) const
{
    if (!node)
        node = GetCurrentItem();
    const int kind = GetItemIconId(node);
    if (IsReadingSettingsKind(kind) || IsDiagSettingsKind(kind))
        node = GetTreeCtrl().GetParentItem(node);
    else if (kind != kHomeworkFile)
        return {};
    const NodeRecord* record = GetNodeRecord(node);
    return record && record->kind == kHomeworkFile ? CFileName(record->path) : CFileName();
}

CString CLeftView::GetHomeworkFileLabel(HTREEITEM node) const
{
    if (!node)
        node = GetCurrentItem();
    if (const NodeRecord* record = GetNodeRecord(node); record && record->bTask)
        node = GetTreeCtrl().GetParentItem(node);
    const NodeRecord* record = GetNodeRecord(node);
    if (!record || record->kind != kHomeworkFile || record->path.IsEmpty())
        return {};
    return record->fileLabel.IsEmpty() ? CFileName(record->path).GetFileName() : record->fileLabel;
}

CString CLeftView::GetHomeworkFolder() const
{
    const CString path = GetHomeworkPath();
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash < 0 ? CString() : path.Left(slash);
}

BOOL CLeftView::OpenHomeworkDocument(const CString& path, std::weak_ptr<CBoxtreeDoc>& doc)
{
    return m_HomeworkDocs.Open(path, doc);
}

BOOL CLeftView::GetHomeworkDocument(std::weak_ptr<CBoxtreeDoc>& doc)
{
    doc.reset();
    const CFileName path = GetHomeworkPath();
    if (path.IsEmpty() || !OpenHomeworkDocument(path, doc))
        return FALSE;
    if (auto open = doc.lock())
        hw::StampVersion(open->m_RootFrame, hw::ProgramVersion());
    return TRUE;
}

LANGUAGES_TYPE CLeftView::GetHomeworkLanguage(CBoxtreeFrame* task)
{
    std::weak_ptr<CBoxtreeDoc> weak;
    std::shared_ptr<CBoxtreeDoc> doc; // holds the document while its task frame is read
    if (!task) {
        if (!GetHomeworkDocument(weak) || !(doc = weak.lock()))
            return kGerman;
        task = hw::GetTask(doc->m_RootFrame, GetItemName(GetCurrentItem()));
        if (!task)
            return kGerman;
    }
    const CString code = hw::GetLanguageCode(*task);
    if (code.IsEmpty())
        return kGerman;
    CWinAppEx* app = AppEx();
    return app ? app->GetLanguageID(code) : pellix::core::LanguageFromText(code);
}

// --- Locks and the check

BOOL CLeftView::IsLockedByHomework() const
{
    HTREEITEM current = GetCurrentItem();
    if (!current)
        return FALSE;
    HTREEITEM parent = GetTreeCtrl().GetParentItem(current);
    if (IsHomeworkKind(GetItemIconId(parent ? parent : current)))
        return FALSE;
    POSITION pos = m_mapHomeworkFlags.GetStartPosition();
    while (pos) {
        HTREEITEM node;
        int flag;
        m_mapHomeworkFlags.GetNextAssoc(pos, node, flag);
        if (flag)
            return TRUE;
    }
    return FALSE;
}

int CLeftView::CheckHomework()
{
    HTREEITEM selected = GetTreeCtrl().GetSelectedItem();
    const NodeRecord* record = GetNodeRecord(selected);
    if (record && record->kind == kHomeworkFile && !record->path.IsEmpty()) {
        const CFileName path(record->path);
        if (!path.Exist())
            return -4;
        return path.GetExtension().CompareNoCase(hw::kExtension) == 0 ? 2 : -2;
    }
    RefreshSearchFolders();
    for (const CString& folder : SplitFolders(m_strSearchFolders)) {
        if (!MatchingFiles(folder + "*" + hw::kExtension).empty())
            return -5;
        if (!MatchingFiles(folder + "*" + pellix::LoadText(kIdsPrpExtension)).empty()
            || !MatchingFiles(folder + "*" + diagnose::Str(diagnose::kIdSettingsExtension)).empty()) {
            using namespace pellix::literals;
            CString text = "Dieses Hausaufgaben-Format wird nicht mehr unterstützt."_cp1252;
            if (CWinAppEx* app = AppEx())
                app->Translate(text);
            MessageBox(text, CStringEx(kIdsHomework), MB_OK | MB_ICONERROR);
            return -6;
        }
    }
    return -6;
}

// --- Nodes

BOOL CLeftView::AddHomeworkNode(const CString& path, HTREEITEM& last)
{
    const CFileName file(path);
    if (file.GetExtension().CompareNoCase(hw::kExtension) != 0)
        return FALSE;
    std::weak_ptr<CBoxtreeDoc> weak;
    if (!OpenHomeworkDocument(path, weak))
        return FALSE;
    std::shared_ptr<CBoxtreeDoc> doc = weak.lock();
    if (!doc)
        return FALSE;
    const CString text = HomeworkHeading(file);

    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM node = nullptr;
    HTREEITEM root = Slot(kSlotHomeworkRoot);
    if (last || !root) {
        NodeRecord record;
        record.path = path;
        node = Insert(text, kHomeworkFile, TVI_ROOT, std::move(record), last ? last : TVI_LAST);
        if (!node)
            return FALSE;
        if (!root)
            SetSlot(kSlotHomeworkRoot, node);
    } else {
        node = root;
        tree.SetItemText(node, text);
        SetKind(node, kHomeworkFile);
        if (NodeRecord* record = m_Nodes.Find(tree.GetItemData(node)))
            record->path = path;
    }
    last = node;
    m_mapHomeworkFlags.SetAt(node, hw::GetGlobalFlag(doc->m_RootFrame, hw::kKeyShowOnlyHomework));
    AddHomeworkTasks(node, &doc->m_RootFrame);
    return TRUE;
}

void CLeftView::AddHomeworkTasks(HTREEITEM node, CBoxtreeFrame* root)
{
    if (!node)
        return;
    DeleteChildren(node);
    if (!root)
        return;
    for (POSITION pos = root->GetHeadPosition(); pos;) {
        auto* task = dynamic_cast<CBoxtreeFrame*>(root->CObList::GetNext(pos));
        if (!task)
            continue;
        const hw::TaskKind kind = hw::GetTaskKind(*task);
        NodeRecord record;
        record.name = task->m_strName;
        record.bTask = true;
        Insert(task->m_strName,
               HomeworkTaskKind(kind == hw::TaskKind::Reading, kind == hw::TaskKind::WordList, hw::HasResults(*task)),
               node, std::move(record));
    }
}

void CLeftView::RestyleHomeworkTasks(HTREEITEM node)
{
    // Only a homework open already can have been practised since the tree was built: a refresh
    // opens no file.
    const NodeRecord* file = GetNodeRecord(node);
    const std::shared_ptr<CBoxtreeDoc> doc = file && !file->path.IsEmpty() ? m_HomeworkDocs.Find(file->path).lock() : nullptr;
    if (!doc)
        return;
    CTreeCtrl& tree = GetTreeCtrl();
    for (HTREEITEM child = tree.GetChildItem(node); child; child = tree.GetNextSiblingItem(child)) {
        const NodeRecord* record = GetNodeRecord(child);
        CBoxtreeFrame* task = record && record->bTask ? hw::GetTask(doc->m_RootFrame, record->name) : nullptr;
        if (!task)
            continue;
        const hw::TaskKind kind = hw::GetTaskKind(*task);
        SetKind(child, HomeworkTaskKind(kind == hw::TaskKind::Reading, kind == hw::TaskKind::WordList,
                                        hw::HasResults(*task)));
    }
}

void CLeftView::RemoveHomeworkNodes()
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM root = Slot(kSlotHomeworkRoot);
    std::vector<HTREEITEM> withPath;
    bool placeholder = false;
    for (HTREEITEM node = root; node && GetItemIconId(node) == kHomeworkFile; node = tree.GetNextSiblingItem(node)) {
        const NodeRecord* record = GetNodeRecord(node);
        if (record && !record->path.IsEmpty())
            withPath.push_back(node);
        else
            placeholder = true;
    }
    for (HTREEITEM node : withPath)
        m_mapHomeworkFlags.RemoveKey(node);
    if (!placeholder) {
        // The homework root keeps its place, as a removed homework, until the next file comes.
        for (HTREEITEM node : withPath) {
            if (node == root)
                continue;
            tree.DeleteItem(node);
        }
        if (root) {
            DeleteChildren(root);
            if (NodeRecord* record = m_Nodes.Find(tree.GetItemData(root)))
                record->path.Empty();
            SetKind(root, kHomeworkRemoved);
            tree.SetItemText(root, CStringEx(kIdsHomework));
        }
    } else {
        // The placeholder of the start-up stays and becomes the homework root.
        HTREEITEM keep = nullptr;
        for (HTREEITEM node = root; node && GetItemIconId(node) == kHomeworkFile; node = tree.GetNextSiblingItem(node))
            if (std::find(withPath.begin(), withPath.end(), node) == withPath.end())
                keep = node;
        for (HTREEITEM node : withPath)
            tree.DeleteItem(node);
        SetSlot(kSlotHomeworkRoot, keep);
    }
    CloseHomeworkDocuments();
}

void CLeftView::CloseHomeworkDocuments()
{
    m_HomeworkDocs.Clear();
}

BOOL CLeftView::IsHomeworkInTree(const CString& path) const
{
    return FindHomeworkNode(path) != nullptr;
}

HTREEITEM CLeftView::FindHomeworkNode(const CString& path) const
{
    const CTreeCtrl& tree = GetTreeCtrl();
    for (HTREEITEM node = tree.GetRootItem(); node; node = tree.GetNextSiblingItem(node)) {
        const NodeRecord* record = GetNodeRecord(node);
        if (record && record->kind == kHomeworkFile && !record->path.IsEmpty() && record->path == path)
            return node;
    }
    return nullptr;
}

void CLeftView::OpenHomework(const CString& path)
{
    m_strChosenHomework = path;
    m_bShowChosenHomework = 1;
    PostMessage(WM_TREECOMMAND, 0, 0);
}

// --- The search

CString CLeftView::BuildSearchFolders(BOOL bIncludeAll)
{
    CString folders;
    for (const std::string& volume : pellix::paths::RemovableVolumes(m_MountSources)) {
        CString folder = pellix::FromNativePath(volume);
        // A ';' in a mount point would split it in two; such a volume cannot be listed.
        if (folder.IsEmpty() || folder.Find(';') >= 0)
            continue;
        if (folder[folder.GetLength() - 1] != '/')
            folder += '/';
        if (bIncludeAll || !MatchingFiles(folder + "*" + hw::kExtension).empty())
            folders += folder + ";";
    }
    return folders;
}

BOOL CLeftView::RefreshSearchFolders()
{
    const CString folders = BuildSearchFolders(FALSE);
    const BOOL changed = folders != m_strSearchFolders;
    m_strSearchFolders = folders;
    return changed;
}

BOOL CLeftView::SearchHomework(BOOL& bFound)
{
    // What asked for the search (a homework handed over, a volume that came) is answered once the
    // exercise or the dialog is over.
    if (SearchMustWait()) {
        if (!m_bSearchOwed) {
            m_bSearchOwed = 1;
            SetTimer(kOwedSearchTimer, kOwedSearchCheckMs, nullptr);
        }
        return FALSE;
    }
    if (m_bSearchOwed) {
        m_bSearchOwed = 0;
        KillTimer(kOwedSearchTimer);
    }

    // The search's boxes (a damaged homework, an old format) run modal loops: a lost server's end
    // waits until the search is done, instead of closing the tree under it.
    pellix::core::ModalDialogGuard noNetworkEnd;
    CWaitCursor wait;
    LockWindowUpdate();
    SetStatusText(kIdsSearching);
    // The nodes go and come anew: the homework the pane shows is looked for among the new ones.
    const ShownHomework shown = GetShownHomework();
    ForgetGoneHomework();
    RemoveHomeworkNodes();

    BOOL found = FALSE;
    BOOL result = TRUE;
    bool anyGood = false;
    HTREEITEM last = nullptr;
    const std::vector<CString> folders = SplitFolders(m_strSearchFolders);
    for (const CString& folder : folders) {
        if (!MatchingFiles(folder + hw::kLegacyMarkerFile).empty())
            MessageBox(CStringEx(kIdsFormatDropped), CStringEx(kIdsError), MB_OK);
        const std::vector<CString> files = MatchingFiles(folder + "*" + hw::kExtension);
        bool added = false;
        for (const CString& file : files)
            if (!IsHomeworkInTree(file) && AddHomeworkNode(file, last))
                added = true;
        if (!files.empty())
            found = TRUE;
        if (files.empty() || added)
            anyGood = true;
    }

    bool done = false;
    if (folders.empty() && m_strChosenHomework.IsEmpty()) {
        found = FALSE;
        result = FALSE;
        done = true;
    } else if (!m_strChosenHomework.IsEmpty() && !IsHomeworkInTree(m_strChosenHomework)) {
        if (AddHomeworkNode(m_strChosenHomework, last)) {
            found = TRUE;
            done = true;
        } else {
            m_strChosenHomework.Empty();
        }
    }
    NameHomeworkNodes();
    UnlockWindowUpdate();
    FitFrameColumn();
    // Every file there was failed to open: the damaged-homework pane tells the learner.
    if (!done && !anyGood)
        m_nHomeworkOverride = 1;

    // A homework the learner opened is the one shown, even where a volume's homework took the
    // homework root or the pane showed a task of a homework that has just gone.
    bool chosenShown = false;
    if (m_bShowChosenHomework) {
        m_bShowChosenHomework = 0;
        if (HTREEITEM node = FindHomeworkNode(m_strChosenHomework)) {
            SelectForSearch(node);
            chosenShown = true;
        }
    }
    CString went;
    if (!chosenShown && !shown.path.IsEmpty())
        went = ShowHomeworkAgain(shown);

    bFound = found;
    SetStatusText(kIdsReady);
    PostMessage(WM_TREECOMMAND, 12, 0);
    // The pane goes on to the homework the tree now selects (two sticks may hold homework of one
    // name): the learner is told which one went, by the path that names its medium.
    if (!went.IsEmpty())
        MessageBox(pellix::TranslatedWithName(pellix::ui::Text("%1 wurde nicht gefunden oder der Pfad ist ungültig."), went),
                   CStringEx(kIdsHomework), MB_OK | MB_ICONWARNING);
    return result;
}

void CLeftView::NameHomeworkNodes()
{
    CTreeCtrl& tree = GetTreeCtrl();
    const std::vector<CString> volumes = SplitFolders(m_strSearchFolders);
    std::vector<HTREEITEM> nodes;
    std::vector<HomeworkPlace> places;
    for (HTREEITEM node = tree.GetRootItem(); node; node = tree.GetNextSiblingItem(node)) {
        const NodeRecord* record = GetNodeRecord(node);
        if (!record || record->kind != kHomeworkFile || record->path.IsEmpty())
            continue;
        nodes.push_back(node);
        places.push_back({HomeworkHeading(CFileName(record->path)), record->path, HomeworkMedium(record->path, volumes)});
    }
    const std::vector<HomeworkLabel> labels = TellHomeworkApart(places);
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (tree.GetItemText(nodes[i]) != labels[i].text)
            tree.SetItemText(nodes[i], labels[i].text);
        if (NodeRecord* record = m_Nodes.Find(tree.GetItemData(nodes[i])))
            record->fileLabel = labels[i].file;
    }
}

CLeftView::ShownHomework CLeftView::GetShownHomework() const
{
    ShownHomework shown;
    const HTREEITEM current = GetCurrentItem();
    const NodeRecord* record = GetNodeRecord(current);
    if (record && record->bTask) {
        const NodeRecord* file = GetNodeRecord(GetTreeCtrl().GetParentItem(current));
        if (file && file->kind == kHomeworkFile && !file->path.IsEmpty()) {
            shown.path = file->path;
            shown.task = record->name;
        }
    } else if (record && record->kind == kHomeworkFile && !record->path.IsEmpty()) {
        shown.path = record->path;
    }
    return shown;
}

CString CLeftView::ShowHomeworkAgain(const ShownHomework& shown)
{
    CString went;
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM node = FindHomeworkNode(shown.path);
    if (node && !shown.task.IsEmpty()) {
        // A newer homework without that task shows its overview.
        for (HTREEITEM child = tree.GetChildItem(node); child; child = tree.GetNextSiblingItem(child))
            if (const NodeRecord* record = GetNodeRecord(child); record && record->bTask && record->name == shown.task) {
                node = child;
                break;
            }
    }
    if (!node) {
        // The homework root is selected instead; when the file went with its medium, the pane
        // says what became of it (a file still there left the tree for another reason: another
        // homework was chosen, or it no longer opens, which the learner was told).
        node = Slot(kSlotHomeworkRoot);
        if (!node)
            return went;
        if (!CFileName(shown.path).Exist()) {
            // Another homework in the root's place is shown as the tree selects it; the box after
            // the search says which one went.
            if (const NodeRecord* root = GetNodeRecord(node); root && root->kind == kHomeworkFile && !root->path.IsEmpty()) {
                went = shown.path;
            } else {
                m_strGoneHomework = shown.path;
                m_hGoneHomeworkNode = node;
            }
        }
    }
    SelectForSearch(node);
    return went;
}

void CLeftView::SelectForSearch(HTREEITEM node)
{
    // The search switches the pane once, after it; the selection's own switch would show it twice
    // (and ask twice what the pane asks, such as the mail hint).
    m_bSearchSelects = true;
    GetTreeCtrl().SelectItem(node);
    m_bSearchSelects = false;
    SetSlot(kSlotCurrent, node);
}

CString CLeftView::GetGoneHomework() const
{
    return m_hGoneHomeworkNode && m_hGoneHomeworkNode == GetCurrentItem() ? m_strGoneHomework : CString();
}

void CLeftView::ForgetGoneHomework()
{
    m_strGoneHomework.Empty();
    m_hGoneHomeworkNode = nullptr;
}

bool CLeftView::SearchMustWait() const
{
    const CPellixDoc* profile = GetDocument();
    return (profile && profile->m_bExerciseRunning) || AfxIsModalRunning();
}

void CLeftView::ChooseHomeworkFile()
{
    // A lost server's end delivered by the dialog's (or the search's boxes') modal loop would
    // close the frame, this tree with it, under the call; it waits until the search is done.
    pellix::core::ModalDialogGuard noNetworkEnd;
    const CString filter = CStringEx(kIdsHomeworkFilter) + "|";
    CFileDialog dialog(TRUE, "*.hal", "*.hal", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, this);
    if (dialog.DoModal() != IDOK)
        return;
    m_strChosenHomework = dialog.GetPathName();
    m_bShowChosenHomework = 1;
    BOOL found = FALSE;
    SearchHomework(found);
}
