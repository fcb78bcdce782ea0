/*
 * Builds and drives the tree of books and chapters. FillFromFolder walks a folder recursively,
 * ranking sub-folders through InsertFolder, and FillFromHomework walks a homework task's frames;
 * both end in InsertBook, which adds a book node and one node per chapter with icons chosen from
 * the profile's read maps. A node's kind is its image's resource id, so GetItemIconId, the lookups
 * and the mouse handlers all decide by icon. Item data and three node-keyed maps (tool tips, info
 * texts, book paths) carry the rest. A folder book has a path in the map, while a homework book
 * has its frame pointer as item data, and LoadBook picks the source accordingly.
 */
#include "pellix/reading/TreeBookCtrl.h"

#include "boxtree/BoxtreeFrame.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/text/Book.h"
#include "core/classes/text/TextProp.h"
#include "core/classes/values/FileName.h"
#include "pagewell/LesenReadOnly2.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/Messages.h"
#include "pellix/app/PellixApp.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/reading/BookTreeRules.h"
#include "pellix/tree/LeftView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/ToolTipCtrl.h"

#include <algorithm>
#include <vector>

#ifndef TTS_ALWAYSTIP
// Defined only when the headers lack it. It is passed when the tool tip is created in OnMouseMove.
#define TTS_ALWAYSTIP 0x01u
#endif

using namespace pellix::literals;
using namespace pellix::reading;
namespace homework = pellix::homework;

namespace {

CString Text(UINT id)
{
    return pellix::panes::TranslatedText(id);
}

// The reading view's "Jetzt üben" button.
constexpr UINT kStartButton = 21137;

// Callers pass either null or TVI_ROOT for the top level, and both are treated alike.
bool IsRoot(HTREEITEM node)
{
    return !node || node == TVI_ROOT;
}

// Yields the named element only when it is itself a frame. A null frame or an element of another
// type gives null, so calls can be chained without checks, as in LoadBook.
CBoxtreeFrame* ChildFrame(CBoxtreeFrame* frame, const CString& name)
{
    if (!frame)
        return nullptr;
    CObject* element = frame->GetAt(name);
    return element && element->IsKindOf(RUNTIME_CLASS(CBoxtreeFrame)) ? static_cast<CBoxtreeFrame*>(element) : nullptr;
}

} // namespace

IMPLEMENT_DYNAMIC(CTreeBookCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CTreeBookCtrl, CTreeCtrl)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CTreeBookCtrl::CTreeBookCtrl() : CAbstractExtendedClass(this)
{
    // Holds one 20 x 20 image per kind in kBookTreeIcons, capped at 15. InsertNode and SetKind map
    // a kind to its image index, and GetItemIconId maps the index back.
    m_ImageList.Create(20, 20, ILC_COLOR32, 0, 15);
    m_ImageList.SetMaxImages(15);
    for (int kind : kBookTreeIcons)
        m_ImageList.AddIcon(kind, nullptr, 0);
}

CTreeBookCtrl::~CTreeBookCtrl()
{
    // The tree owns the reading window and the tool tip; both are null when absent.
    delete m_pReadingWindow;
    delete m_pToolTip;
}

void CTreeBookCtrl::PreSubclassWindow()
{
    // The neighbour only gives the margins here; the owning view lays the tree out.
    if (m_pLayoutNeighbour)
        GetRand(m_pLayoutNeighbour);
    SetImageLists();
    CTreeCtrl::PreSubclassWindow();
}

void CTreeBookCtrl::SetImageLists()
{
    SetImageList(&m_ImageList, TVSIL_NORMAL);
    // The same list serves as both the normal and the state image list.
    SetImageList(&m_ImageList, TVSIL_STATE);
}

BOOL CTreeBookCtrl::PreTranslateMessage(MSG* pMsg)
{
    // Each message is relayed so the tip sees mouse events. The window check matters because
    // OnMouseMove deletes and recreates the tip.
    if (m_pToolTip && m_pToolTip->GetSafeHwnd())
        m_pToolTip->RelayEvent(pMsg);
    return CTreeCtrl::PreTranslateMessage(pMsg);
}

// --- Nodes

HTREEITEM CTreeBookCtrl::InsertNode(const CString& text, int kind, HTREEITEM parent, HTREEITEM after)
{
    const int image = m_ImageList.GetNItemFromRessID(kind);
    // The normal and selected images are both the kind's image, so selecting a node never changes
    // the kind read back from it.
    return InsertItem(text, image, image, IsRoot(parent) ? TVI_ROOT : parent, after);
}

void CTreeBookCtrl::SetKind(HTREEITEM hItem, int kind)
{
    const int image = m_ImageList.GetNItemFromRessID(kind);
    SetItemImage(hItem, image, image);
}

int CTreeBookCtrl::GetItemIconIndex(HTREEITEM hItem) const
{
    int image = -1, selected = -1;
    // A null node or a failed read gives -1, which GetItemIconId passes on.
    if (!hItem || !GetItemImage(hItem, image, selected))
        return -1;
    return image;
}

int CTreeBookCtrl::GetItemIconId(HTREEITEM hItem) const
{
    const int image = GetItemIconIndex(hItem);
    if (image < 0)
        return -1;
    const int kind = m_ImageList.GetRessIDFromNItem(image);
    // A non-positive resource id becomes -1, so an unknown image matches no kind.
    return kind > 0 ? kind : -1;
}

CLeftView* CTreeBookCtrl::GetLeftView() const
{
    return pellix::panes::RunningLeftView();
}

// Every node is collected depth-first with an explicit stack and then deleted in reverse visit
// order. A node is visited before its children, so children go first: root A with child B is
// visited A, B and deleted B, A.
BOOL CTreeBookCtrl::ClearTree()
{
    BOOL ok = TRUE;
    // Children first, so that no node goes while a deletion still walks below it.
    std::vector<HTREEITEM> order;
    std::vector<HTREEITEM> pending;
    for (HTREEITEM top = GetRootItem(); top; top = GetNextSiblingItem(top))
        pending.push_back(top);
    while (!pending.empty()) {
        HTREEITEM node = pending.back();
        pending.pop_back();
        order.push_back(node);
        for (HTREEITEM child = GetChildItem(node); child; child = GetNextSiblingItem(child))
            pending.push_back(child);
    }
    // The tip and hover item are dropped before deleting nodes, because afterwards they would
    // refer to deleted nodes.
    DeleteToolTip();
    m_hHoverItem = nullptr;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (!DeleteItem(*it))
            ok = FALSE;
    m_mapToolTips.RemoveAll();
    m_mapBookInfo.RemoveAll();
    m_mapBookPath.RemoveAll();
    m_hHomeworkItem = nullptr;
    m_hSelectItem = nullptr;
    m_pTaskFrame = nullptr;
    m_pHomeworkRoot = nullptr;
    // The homework document is released after the frame pointers into it are cleared.
    m_pHomeworkDoc.reset();
    return ok;
}

HTREEITEM CTreeBookCtrl::InsertHomeworkNode(HTREEITEM parent)
{
    // The homework node always goes first among its siblings.
    m_hHomeworkItem = InsertNode(Text(61252), kHomework, parent, TVI_FIRST);
    return m_hHomeworkItem;
}

void CTreeBookCtrl::InsertNoTextsNode(const CString& text, const CString& toolTip)
{
    // The placeholder becomes the selection, so SelectInitialItem and "Jetzt üben" find it chosen.
    m_hSelectItem = InsertNode(text, kNoTexts, m_hHomeworkItem);
    if (m_hSelectItem && !toolTip.IsEmpty())
        m_mapToolTips.SetAt(m_hSelectItem, toolTip);
}

// --- Filling

void CTreeBookCtrl::FillFromFolder(const CString& folder, HTREEITEM parent, BOOL bHomework)
{
    // Sub-folders are filled by calling this again; links are never listed as folders, so the
    // walk cannot come back to a folder it is in.
    m_pTaskFrame = nullptr;
    m_pHomeworkRoot = nullptr;

    // The pattern is the folder joined with "*" followed by the loaded suffix text 27077.
    const CString pattern = CFileName(folder) ^ ("*" + pellix::LoadText(27077));
    CFileFind find;
    BOOL more = find.FindFile(pattern);
    // A top-level homework fill with at least one match creates the homework node and refills the
    // same folder under it. The inner call has a non-root parent, so it does not come back here.
    if (bHomework && IsRoot(parent)) {
        if (more) {
            HTREEITEM homework = InsertHomeworkNode(TVI_ROOT);
            find.Close();
            FillFromFolder(folder, homework, bHomework);
            return;
        }
    }
    while (more) {
        // FindNextFile must come before the entry is read. It returns FALSE on the last entry
        // while that entry is still valid, so the last file is handled too.
        more = find.FindNextFile();
        if (find.IsDots())
            continue;
        const CString path = find.GetFilePath();
        if (find.IsDirectory()) {
            InsertFolder(path, find.GetFileTitle(), parent, bHomework);
            continue;
        }
        // A book that does not open says so itself; the others are still listed.
        CBook book;
        if (!book.OnOpenDocument(path, TRUE, TRUE))
            continue;
        InsertBookWithPath(parent, book, path);
    }
    // When no homework node exists by the end (for example, no match at the top), a homework node
    // with a "<...>" placeholder and no tip is added.
    if (bHomework && !m_hHomeworkItem) {
        InsertHomeworkNode(parent);
        InsertNoTextsNode("<" + Text(61545) + ">", CString());
    }
}

void CTreeBookCtrl::InsertFolder(const CString& path, const CString& title, HTREEITEM parent, BOOL bHomework)
{
    // The rank comes from the title of the first ".rng" file found; without one, hasRank stays
    // false and the folder goes last.
    int rank = 0;
    bool hasRank = false;
    {
        CFileFind rankFile;
        if (rankFile.FindFile(CFileName(path) ^ "*.rng")) {
            rankFile.FindNextFile();
            rank = RankFromTitle(rankFile.GetFileTitle());
            hasRank = true;
        }
    }
    std::vector<HTREEITEM> siblings;
    std::vector<int> ranks;
    // Sibling ranks are read from item data. Books filled from a folder keep data 0, so they rank
    // as 0 here.
    for (HTREEITEM child = GetChildItem(IsRoot(parent) ? TVI_ROOT : parent); child; child = GetNextSiblingItem(child)) {
        siblings.push_back(child);
        ranks.push_back(static_cast<int>(GetItemData(child)));
    }
    const int after = RankInsertAfter(ranks, rank, hasRank);
    // A negative result from RankInsertAfter puts the folder first; otherwise it goes after that
    // sibling.
    HTREEITEM insertAfter = hasRank ? (after < 0 ? TVI_FIRST : siblings[static_cast<size_t>(after)]) : TVI_LAST;

    CString text = title;
    if (text.CompareNoCase("Eigene Lesetexte") == 0)
        text = Text(61538);
    HTREEITEM node = InsertNode(text, kFolder, parent, insertAfter);
    if (!node)
        return;
    // The rank is stored so that folders inserted later can be ordered against this one.
    SetItemData(node, static_cast<DWORD_PTR>(static_cast<unsigned>(rank)));
    // The folder is filled after its node exists, so its books and sub-folders land under it.
    FillFromFolder(path, node, bHomework);
}

void CTreeBookCtrl::FillFromHomework(CBoxtreeFrame* pTask, HTREEITEM parent, BOOL bHomework, CBoxtreeFrame* pHomeworkRoot,
                                     std::shared_ptr<CBoxtreeDoc> document)
{
    // The document is kept even when pTask is null, because the frame pointers stored below lie in
    // it.
    m_pHomeworkDoc = std::move(document);
    m_pTaskFrame = pTask;
    m_pHomeworkRoot = pHomeworkRoot;
    if (!pTask)
        return;
    // The task is to read the homework's texts: its first chapter (or the last one read of
    // them) is preselected, whatever of the library was filled before.
    const HTREEITEM libraryChoice = m_hSelectItem;
    m_hSelectItem = nullptr;
    // "<Sprache>.Lesetexte", or "Lesetexte" for a task without a language.
    CBoxtreeFrame* list = homework::GetTexts(*pTask);
    // Only frames named kKeyBookComplete are books; any other element is skipped.
    for (POSITION pos = list ? list->GetHeadPosition() : nullptr; pos;) {
        CObject* element = list->GetNext(pos);
        if (!element || !element->IsKindOf(RUNTIME_CLASS(CBoxtreeFrame)))
            continue;
        auto* complete = static_cast<CBoxtreeFrame*>(element);
        if (complete->m_strName != homework::kKeyBookComplete)
            continue;
        // The homework node is created lazily, on the first book entry.
        if (bHomework && IsRoot(parent) && !m_hHomeworkItem)
            InsertHomeworkNode(TVI_ROOT);
        CBoxtreeFrame* bookFrame = ChildFrame(complete, homework::kKeyBook);
        // An entry holding neither a book nor chapter texts ends the walk. One with chapter texts
        // but no book, or a book frame that does not load, is only skipped.
        if (!bookFrame && !ChildFrame(complete, homework::kKeyChapterTexts))
            break;
        CBook book;
        if (!bookFrame || !book.GetFromFrame(*bookFrame))
            continue;
        // The complete frame goes into item data; GetBookFrame reads it back later.
        InsertBookWithData(m_hHomeworkItem ? m_hHomeworkItem : parent, book, reinterpret_cast<DWORD_PTR>(complete));
    }
    if (!m_hSelectItem)
        m_hSelectItem = libraryChoice;
    // A homework whose books hold no chapter has no text either: its node says so, as one
    // without books does, and "Jetzt üben" finds that node chosen.
    if (bHomework && (!m_hHomeworkItem || !GetChildItem(m_hHomeworkItem))) {
        if (!m_hHomeworkItem)
            InsertHomeworkNode(parent);
        InsertNoTextsNode("<" + Text(61545) + ">",
                          pellix::Translated("Diese Hausaufgabe enthält keine Lesetexte.\nBitte wählen Sie unter den unten aufgeführten Texten."_cp1252));
    }
}

HTREEITEM CTreeBookCtrl::InsertBook(HTREEITEM parent, CBook& book)
{
    // A book without chapters gets no node, and callers see null.
    if (book.m_nText <= 0 || !book.m_pTexte)
        return nullptr;
    CTextMap* booksRead = m_pDoc ? &m_pDoc->m_mapBooksRead : nullptr;
    CTextMap* textsRead = m_pDoc ? &m_pDoc->m_mapTextsRead : nullptr;
    DWORD value = 0;
    // Only the presence of the book's id string matters; the stored value is ignored.
    const bool inBooksRead = booksRead && booksRead->Lookup(book.m_ID.ConvertIDToString(), value);
    const bool lastBook = m_pDoc && book.m_ID == m_pDoc->m_guidLastBook;
    HTREEITEM node = InsertNode(book.m_Titel, BookIcon(inBooksRead, lastBook), parent);
    if (!node)
        return nullptr;

    int withQuestions = 0;
    for (int i = 0; i < book.m_nText; ++i) {
        CTextContents& chapter = book.m_pTexte[i];
        if (CTextFragenMap* questions = book.GetFrage(i); questions && questions->GetCount() > 0)
            ++withQuestions;
        ChapterProgress progress;
        // Lookup fills nWordsRead only when the chapter is found.
        progress.bRead = textsRead && textsRead->Lookup(chapter.m_IDText.ConvertIDToString(), progress.nWordsRead);
        progress.nSegmentations = chapter.m_nSegmentierungen;
        // The word count is taken from the first segmentation, or 0 when there is none.
        progress.nWords = chapter.m_nSegmentierungen > 0 && chapter.listSeg ? chapter.listSeg[0].m_nWords : 0;
        progress.bLast = m_pDoc && chapter.m_IDText == m_pDoc->m_guidLastText;
        const int kind = ChapterIcon(progress);
        HTREEITEM chapterNode = InsertNode(chapter.m_Titel, kind, node);
        if (!chapterNode)
            continue;
        // The chapter's index in its book is stored as item data. GetOfferedSegmentations,
        // GetTextFilePath and ShowChapterInfo check it against the chapter count.
        SetItemData(chapterNode, static_cast<DWORD_PTR>(i));
        if (progress.nSegmentations > 0 && chapter.listSeg)
            m_mapToolTips.SetAt(chapterNode, ChapterToolTip(progress.nWords));
        // The first chapter, unless the last one read is in the tree: that one wins.
        const int selectedKind = GetItemIconId(m_hSelectItem);
        const bool lastSelected = selectedKind == kChapterLast || selectedKind == kChapterLastShort;
        if (!m_hSelectItem || (progress.bLast && !lastSelected))
            m_hSelectItem = chapterNode;
    }
    // The tool tip counts chapters that have questions against all chapters of the book.
    m_mapToolTips.SetAt(node, BookToolTip(book.m_Beschreibung, withQuestions, book.m_nText));
    m_mapBookInfo.SetAt(node, BookInfoText(book.m_Titel, book.m_Beschreibung));
    return node;
}

HTREEITEM CTreeBookCtrl::InsertBookWithData(HTREEITEM parent, CBook& book, DWORD_PTR data)
{
    HTREEITEM node = InsertBook(parent, book);
    if (node)
        SetItemData(node, data);
    return node;
}

HTREEITEM CTreeBookCtrl::InsertBookWithPath(HTREEITEM parent, CBook& book, const CString& path)
{
    HTREEITEM node = InsertBook(parent, book);
    if (node)
        m_mapBookPath.SetAt(node, path);
    return node;
}

BOOL CTreeBookCtrl::SelectInitialItem()
{
    // m_hSelectItemAlt is used only when no fill chose a node.
    HTREEITEM node = m_hSelectItem ? m_hSelectItem : m_hSelectItemAlt;
    if (!node)
        return FALSE;
    return SelectItem(node);
}

// --- Lookup

CString CTreeBookCtrl::GetBookPath(HTREEITEM hBook) const
{
    // A null node means the selected node's parent, that is, the selected chapter's book.
    if (!hBook) {
        HTREEITEM selected = GetSelectedItem();
        hBook = selected ? GetParentItem(selected) : nullptr;
    }
    CString path;
    if (hBook)
        m_mapBookPath.Lookup(hBook, path);
    return path;
}

BOOL CTreeBookCtrl::IsHomeworkBook(HTREEITEM hBook) const
{
    // Only direct children of the homework node count as homework books.
    return hBook && m_hHomeworkItem && GetParentItem(hBook) == m_hHomeworkItem;
}

CBoxtreeFrame* CTreeBookCtrl::GetBookFrame(HTREEITEM hBook) const
{
    // A pointer is returned only when the item data can hold a frame: a book-kind node under the
    // homework node with no stored path. A chapter holds an index and a folder book 0.
    if (!IsHomeworkBook(hBook) || !IsBookKind(GetItemIconId(hBook)) || !GetBookPath(hBook).IsEmpty())
        return nullptr;
    return reinterpret_cast<CBoxtreeFrame*>(GetItemData(hBook));
}

BOOL CTreeBookCtrl::LoadBook(HTREEITEM hBook, CBook& book, BOOL bReport, BOOL bQuestions) const
{
    const CString path = GetBookPath(hBook);
    // A stored path wins, so folder books in the homework node load from file.
    if (!path.IsEmpty())
        return book.OnOpenDocument(path, bReport, bQuestions) ? TRUE : FALSE;
    CBoxtreeFrame* bookFrame = ChildFrame(GetBookFrame(hBook), homework::kKeyBook);
    return bookFrame && book.GetFromFrame(*bookFrame) ? TRUE : FALSE;
}

CString CTreeBookCtrl::GetTextFolder(HTREEITEM hBook) const
{
    if (IsHomeworkBook(hBook)) {
        CLeftView* tree = GetLeftView();
        // A backslash is appended so that the result joins like a folder path.
        return tree ? tree->GetHomeworkFolder() + "\\" : CString();
    }
    CWinAppEx* app = AfxGetAppEx();
    return app ? CString(app->GetPathTexte(LANGUAGE_ALL)) : CString();
}

CString CTreeBookCtrl::GetOfferedSegmentations(HTREEITEM hChapter)
{
    if (!hChapter)
        hChapter = GetSelectedItem();
    if (!hChapter)
        return CString();
    HTREEITEM bookNode = GetParentItem(hChapter);
    CBook book;
    if (!bookNode || !LoadBook(bookNode, book, FALSE, FALSE))
        return CString();
    const DWORD_PTR index = GetItemData(hChapter);
    // A negative chapter count is clamped to 0, so any index fails. Stale or foreign item data
    // gives an empty result instead of an out-of-range read.
    if (index >= static_cast<DWORD_PTR>(std::max(book.m_nText, 0)) || !book.m_pTexte)
        return CString();
    CWinAppEx* app = AfxGetAppEx();
    const CString tag = app ? ReadSegmentationsTag(app->GetPathTexte(LANGUAGE_ALL)) : CString();
    const CTextContents& chapter = book.m_pTexte[index];
    std::vector<int> difficulties;
    for (int i = 0; chapter.listSeg && i < chapter.m_nSegmentierungen; ++i)
        difficulties.push_back(chapter.listSeg[i].m_Schwierigkeit);
    // An empty name map stands in when no app object is running.
    static const CMap<int, int, CString, const CString&> kNoNames;
    CPellixApp* pellixApp = PellixApp();
    return OfferedSegmentations(difficulties, tag, pellixApp ? pellixApp->m_mapSegmentationNames : kNoNames);
}

CString CTreeBookCtrl::GetTextFilePath(int nDifficulty)
{
    HTREEITEM chapterNode = GetSelectedItem();
    HTREEITEM bookNode = chapterNode ? GetParentItem(chapterNode) : nullptr;
    CBook book;
    if (!bookNode || !LoadBook(bookNode, book, FALSE, FALSE))
        return CString();
    const DWORD_PTR index = GetItemData(chapterNode);
    if (index >= static_cast<DWORD_PTR>(std::max(book.m_nText, 0)) || !book.m_pTexte)
        return CString();
    const int segmentation = book.GetSegmentierung(static_cast<INT_PTR>(index), SegmentationKey(nDifficulty));
    // A negative index means the chapter lacks this difficulty; the box lists what it offers.
    if (segmentation < 0) {
        MessageBox(Text(61229) + "\r\n" + GetOfferedSegmentations(chapterNode), Text(27144), MB_OK);
        return CString();
    }
    const CTextContents& chapter = book.m_pTexte[index];
    // The path joins the text folder, the book's CD directory, the segmentation's sub-folder and
    // the chapter's file name.
    return CFileName(GetTextFolder(bookNode)) ^ book.m_CdDir ^ chapter.listSeg[segmentation].m_Subdir ^
           chapter.m_Dateiname;
}

BOOL CTreeBookCtrl::CheckTextProp(CTextProp* pProp, CString& message)
{
    if (!pProp)
        return FALSE;
    // At least one of keyboard or timer must be enabled.
    if (!pProp->bEnableKeyBoard && !pProp->bEnableTimer) {
        message = Text(61230);
        return FALSE;
    }
    if (pProp->bKontrast == 100 && pProp->GetCursorKontrast() == 0) {
        message = Text(61280);
        return FALSE;
    }
    return TRUE;
}

// --- After a reading

void CTreeBookCtrl::MarkLastRead(HTREEITEM parent)
{
    // Every call re-marks the children. Only a call from the top level also marks the selection as
    // the last read.
    MarkChildren(parent);
    if (!IsRoot(parent))
        return;
    HTREEITEM selected = GetSelectedItem();
    // Only a readable chapter is marked; a selected book or placeholder leaves the icons as
    // MarkChildren set them.
    if (!selected || !IsReadableChapter(GetItemIconId(selected)))
        return;
    SetKind(selected, kChapterLast);
    if (HTREEITEM book = GetParentItem(selected))
        SetKind(book, kBookLast);
}

bool CTreeBookCtrl::MarkChildren(HTREEITEM parent)
{
    for (HTREEITEM child = GetChildItem(IsRoot(parent) ? TVI_ROOT : parent); child; child = GetNextSiblingItem(child)) {
        // Each child's step follows from its current icon. A stop ends the whole walk, since false
        // propagates up through every recursive call.
        const MarkStep step = MarkLastReadStep(GetItemIconId(child));
        if (step.bStop)
            return false;
        SetKind(child, step.nNewIcon);
        if (step.bDescend && !MarkChildren(child))
            return false;
    }
    return true;
}

// --- Mouse

void CTreeBookCtrl::OnSelChanged(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    *pResult = 0;
}

void CTreeBookCtrl::OnLButtonDblClk(UINT /*nFlags*/, CPoint point)
{
    HTREEITEM node = HitTest(point);
    const int kind = GetItemIconId(node);
    if (IsReadableChapter(kind)) {
        StartPracticeOfParent();
        // Default lets the control run its own double-click handling after the practice starts.
        Default();
        return;
    }
    if (kind == kBookNoTexts)
        return;
    if (node)
        Expand(node, TVE_TOGGLE);
}

void CTreeBookCtrl::StartPracticeOfParent()
{
    // The reading view starts through its "Jetzt üben" command, so that the tree needs no more of
    // the view than its class name.
    CWnd* parent = GetParent();
    // The view is found by class name at run time, so this class does not include it.
    CRuntimeClass* readingView = CRuntimeClass::FromName("CLesenView");
    if (!parent || !readingView || !parent->IsKindOf(readingView))
        return;
    CWnd* button = parent->GetDlgItem(kStartButton);
    // Sends the same WM_COMMAND a button click would, with a null handle if the button is absent.
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(kStartButton, BN_CLICKED),
                        reinterpret_cast<LPARAM>(button ? button->GetSafeHwnd() : nullptr));
}

void CTreeBookCtrl::OnLButtonDown(UINT /*nFlags*/, CPoint point)
{
    HTREEITEM node = HitTest(point);
    if (!node)
        return;
    // Default is not called here, so the tree's own click handling does not run; the toggle and
    // selection happen here.
    if (TogglesOnClick(GetItemIconId(node)))
        Expand(node, TVE_TOGGLE);
    SelectItem(node);
}

void CTreeBookCtrl::OnRButtonDown(UINT /*nFlags*/, CPoint point)
{
    HTREEITEM node = HitTest(point);
    if (!node)
        return;
    SelectItem(node);
    const int kind = GetItemIconId(node);
    if (kind == kBookRead || kind == kBookLast || kind == kBookNew || kind == kBookNoTexts) {
        CString info;
        // The info text stored by InsertBook is shown only when one was stored.
        if (m_mapBookInfo.Lookup(node, info))
            MessageBox(info, "", MB_OK);
    } else if (IsReadableChapter(kind)) {
        ShowChapterInfo(node);
    } else if (kind == kHomework) {
        MessageBox(pellix::Translated("Hier sind die in dieser Hausaufgabe enthaltenen Texte aufgeführt."_cp1252), Text(27144), MB_OK);
    } else if (kind == kNoTexts) {
        MessageBox(pellix::Translated("Diese Hausaufgabe enthält keine Lesetexte.\nBitte wählen Sie aus den unten angezeigten Texten."_cp1252),
                   Text(27144), MB_OK);
    }
}

void CTreeBookCtrl::ShowChapterInfo(HTREEITEM hChapter)
{
    HTREEITEM bookNode = GetParentItem(hChapter);
    if (!bookNode)
        return;
    CBook book;
    const CString path = GetBookPath(bookNode);
    // A homework book without a path loads from its frame, with questions. Any other book needs
    // its file.
    if (path.IsEmpty() && GetBookFrame(bookNode)) {
        if (!LoadBook(bookNode, book, FALSE, TRUE))
            return;
    } else {
        CLeftView* tree = GetLeftView();
        if (!pellix::panes::FileExists(path)) {
            // The box appears only in homework modes 1 and 2. A refresh is posted to the
            // navigation tree in either case.
            if (m_nMode == 1 || m_nMode == 2)
                MessageBox(Text(61254), Text(27020), MB_OK);
            if (tree)
                tree->PostMessage(WM_TREEREFRESH);
            return;
        }
        if (!book.OnOpenDocument(path, FALSE, TRUE)) {
            if (tree)
                tree->PostMessage(WM_TREEREFRESH);
            return;
        }
    }
    const DWORD_PTR index = GetItemData(hChapter);
    if (index >= static_cast<DWORD_PTR>(std::max(book.m_nText, 0)) || !book.m_pTexte)
        return;
    CTextContents& chapter = book.m_pTexte[index];
    ChapterInfo info;
    info.strBookTitle = book.m_Titel;
    info.strChapterTitle = chapter.m_Titel;
    info.strDescription = chapter.m_Beschreibung;
    if (m_pDoc)
        info.progress.bRead = m_pDoc->m_mapTextsRead.Lookup(chapter.m_IDText.ConvertIDToString(), info.progress.nWordsRead);
    info.progress.nSegmentations = chapter.m_nSegmentierungen;
    info.progress.nWords = chapter.m_nSegmentierungen > 0 && chapter.listSeg ? chapter.listSeg[0].m_nWords : 0;
    if (CTextFragenMap* questions = book.GetFrage(static_cast<INT_PTR>(index)))
        info.nQuestions = static_cast<int>(questions->GetCount());
    MessageBox(ChapterInfoText(info), Text(61258), MB_OK);
}

void CTreeBookCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    HTREEITEM node = HitTest(point);
    // The tip is rebuilt only when the hovered node changes. A node with no text leaves no tip.
    if (node != m_hHoverItem) {
        DeleteToolTip();
        CString text;
        if (node && m_mapToolTips.Lookup(node, text)) {
            m_pToolTip = new CToolTipCtrl;
            if (m_pToolTip->Create(this, TTS_ALWAYSTIP)) {
                m_pToolTip->AddTool(this, text);
                m_pToolTip->SetMaxTipWidth(500);
                m_pToolTip->SetDelayTime(TTDT_AUTOMATIC, 100);
                m_pToolTip->Activate(TRUE);
                // This move went past the relay before the tip existed: a mouse that rests on the
                // node after one move would never start the tip's delay.
                MSG msg{m_hWnd, WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y), 0, {0, 0}};
                // Example: a single move onto a node creates the tip here; without this relay the
                // tip would never see that move.
                m_pToolTip->RelayEvent(&msg);
            }
        }
        m_hHoverItem = node;
    }
    // Default lets the tree control still process the move.
    Default();
}

void CTreeBookCtrl::DeleteToolTip()
{
    if (!m_pToolTip)
        return;
    // The tip is deactivated only if its window exists, then deleted; the pointer is reset so a
    // repeat call does nothing.
    if (m_pToolTip->GetSafeHwnd())
        m_pToolTip->Activate(FALSE);
    delete m_pToolTip;
    m_pToolTip = nullptr;
}
