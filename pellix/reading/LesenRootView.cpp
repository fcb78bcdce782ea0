/*
 * Shows the learner's reward stories and the pictures of the chosen one. OnUpdate builds the story
 * combo from the document's story maps, and each item holds a heap copy of the untranslated story
 * name, which OnDeleteStoryItem frees. FillPictureList and BuildPictureImages then rebuild the
 * picture list for the selected name and show or hide the point statics. Changing the story
 * refreshes the collect button and the pictures. Collecting makes the story the document's current
 * one and updates all views. Printing fixes the story and its selected collected pictures in
 * OnPreparePrinting, and OnPrint puts one picture on each page.
 */
#include "pellix/reading/LesenRootView.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/imaging/EnBitmap.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/Messages.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/reading/RewardRules.h"
#include "pellix/tree/LeftView.h"
#include "platform/ui/FileCommandIds.h"
#include "platform/ui/IconResource.h"

#include <QPainter>

#include <algorithm>

using namespace pellix::reading;

namespace {
constexpr UINT kIdsSelectCollected = 61299; // a collected picture must be selected first
constexpr UINT kIdsPrint = 61300;           // "Drucken"

// The picture file at exactly size x size, or a null image when it does not load.
QImage LoadPicture(const CString& file, int size)
{
    CEnBitmap bitmap;
    // Both a failed load and a null image give a null QImage, and callers test for that with
    // isNull to fall back.
    if (!bitmap.LoadImageA(file))
        return QImage();
    const QImage* image = bitmap.Image();
    if (!image || image->isNull())
        return QImage();
    // The aspect ratio is ignored, so every image-list entry has exactly the list's size; a
    // 300x200 file becomes 180x180 at the default size.
    return image->scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

IMPLEMENT_DYNCREATE(CLesenRootView, CFormViewEx)

BEGIN_MESSAGE_MAP(CLesenRootView, CFormViewEx)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
    ON_CBN_SELCHANGE(CLesenRootView::kStoryCombo, OnStoryChanged)
    ON_BN_CLICKED(CLesenRootView::kCollect, OnCollectStory)
    ON_NOTIFY(CBEN_DELETEITEM, CLesenRootView::kStoryCombo, OnDeleteStoryItem)
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
    ON_MESSAGE(WM_PRINTREQUEST, OnPrintRequest)
END_MESSAGE_MAP()

CLesenRootView::CLesenRootView() : CFormViewEx(static_cast<UINT>(IDD)), m_brushWhite(RGB(255, 255, 255))
{
    // CreatePointFont takes tenths of a point, so 200 gives the 20-point slogan font that OnUpdate
    // applies.
    m_fontSlogan.CreatePointFont(200, "Arial");
    // Image positions in this list are never hard-coded: OnUpdate and OnStoryChangedButton find
    // them by resource id through GetNItemFromRessID.
    m_imagesStory.Create(20, 20, ILC_COLOR32, 3, 0);
    for (UINT icon : {kIconCurrentStory, kIconStoryNotBegun, kIconStoryComplete})
        m_imagesStory.AddIcon(static_cast<int>(icon), "", 0);
    // The point icon's 24-pixel image (or the nearest) on the view's white.
    const std::vector<QImage> sizes = pellix::ui::FindIconImages(nullptr, kIconPoint);
    if (!sizes.empty()) {
        // Takes the first image in the returned order that is at least 24 pixels wide, and
        // otherwise the last image.
        const auto it = std::find_if(sizes.begin(), sizes.end(), [](const QImage& i) { return i.width() >= 24; });
        const QImage& icon = it == sizes.end() ? sizes.back() : *it;
        // Drawing onto an opaque white canvas turns the transparent parts white, which matches the
        // white that OnEraseBkgnd paints. When no image is found, m_bmpPoint stays without a
        // handle and DoDataExchange sets no picture.
        QImage point(icon.size(), QImage::Format_RGB32);
        point.fill(Qt::white);
        QPainter(&point).drawImage(0, 0, icon);
        m_bmpPoint.CreateFromImage(point);
    }
}

CLesenRootView::~CLesenRootView() = default;

CPellixDoc* CLesenRootView::GetDocument() const
{
    // Gives null when the document is not a CPellixDoc, and every caller checks for that.
    return dynamic_cast<CPellixDoc*>(m_pDocument);
}

void CLesenRootView::DoDataExchange(CDataExchange* pDX)
{
    CFormViewEx::DoDataExchange(pDX);
    DDX_Control(pDX, kStoryCombo, m_comboStory);
    DDX_Control(pDX, kCollect, m_btnCollect);
    DDX_Control(pDX, kPictures, m_listPictures);
    DDX_Text(pDX, kStoryTitle, m_strStoryTitle);
    for (int i = 0; i < kPointIcons; ++i) {
        // UpdateData runs this on every OnUpdate, so skipping statics that are already attached
        // means each one is subclassed, and gets its picture, only once.
        if (m_staticPoints[i].GetSafeHwnd())
            continue;
        DDX_Control(pDX, static_cast<int>(kPointStatics[i]), m_staticPoints[i]);
        // The platform's static shows no icon, so the point icon goes in as a picture.
        if (m_bmpPoint.GetSafeHandle())
            m_staticPoints[i].SetBitmap(m_bmpPoint);
    }
}

void CLesenRootView::OnUpdate(CView*, LPARAM, CObject*)
{
    ShowLoading(TRUE);
    if (CWnd* slogan = GetDlgItem(kSlogan))
        slogan->SetFont(&m_fontSlogan);
    UpdateData(FALSE);
    CPellixDoc* doc = GetDocument();
    // The picture list gets the combo and the document on every update, before FillPictureList and
    // LoadCaptions use it.
    m_listPictures.m_pStoryCombo = &m_comboStory;
    m_listPictures.m_pDoc = doc;
    CWinAppEx* app = AfxGetAppEx();
    if (app) {
        app->SetWndNoTranslation(&m_comboStory);
        app->SetWndNoTranslation(&m_listPictures);
        app->SetWndNoTranslation(GetDlgItem(kStoryTitle));
    }

    // With no stories in the document the combo is disabled but is still cleared and refilled
    // below.
    m_comboStory.EnableWindow(doc && !doc->m_mapStoryPictures.IsEmpty());
    m_comboStory.ResetContent();
    m_comboStory.SetImageList(&m_imagesStory);
    if (doc) {
        const std::vector<StoryEntry> entries = StoryEntries(doc->m_mapStoryPictures, doc->m_mapStoryState);
        for (const StoryEntry& entry : entries) {
            // The shown text is translated, while lParam keeps the untranslated name, because the
            // document's maps are looked up by that name.
            CString text = entry.story;
            if (app)
                app->Translate(text);
            COMBOBOXEXITEM item{};
            item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
            item.iItem = -1;
            item.pszText = const_cast<LPSTR>(text.GetString());
            item.iImage = item.iSelectedImage = m_imagesStory.GetNItemFromRessID(static_cast<int>(entry.icon));
            // Freed with the item (CBEN_DELETEITEM).
            item.lParam = reinterpret_cast<LPARAM>(new CString(entry.story));
            // When the insert fails the item never exists, so its name string is freed here at
            // once.
            if (m_comboStory.InsertItem(&item) < 0)
                delete reinterpret_cast<CString*>(item.lParam);
        }
        CString current;
        // ChooseStoryIndex chooses the selection from the entries, their states and this current
        // story. SetCurSel is skipped for an empty list.
        doc->GetCurrentStory(current, FALSE);
        if (!entries.empty())
            m_comboStory.SetCurSel(ChooseStoryIndex(entries, doc->m_mapStoryState, current));
    }
    EnableToolTips(TRUE);
    // The selection must already be set here, because FillPictureList and OnStoryChangedButton
    // both read it.
    FillPictureList();
    OnStoryChangedButton();
    pellix::panes::TranslateWindow(this);
    ShowLoading(FALSE);
}

CString CLesenRootView::GetSelectedStory() const
{
    const int selected = m_comboStory.GetCurSel();
    // With no selection the name is empty, and FillPictureList then lists no pictures.
    if (selected < 0)
        return CString();
    COMBOBOXEXITEM item{};
    item.mask = CBEIF_LPARAM;
    item.iItem = selected;
    if (!m_comboStory.GetItem(&item) || !item.lParam)
        return CString();
    return *reinterpret_cast<const CString*>(item.lParam);
}

void CLesenRootView::FillPictureList()
{
    CWaitCursor wait;
    // The old items always go. With no story, or a story missing from the map, the list stays
    // empty, but the point icons below are still updated.
    m_listPictures.DeleteAllItems();
    CPellixDoc* doc = GetDocument();
    const CString story = GetSelectedStory();
    DWORD count = 0;
    if (doc && !story.IsEmpty() && doc->m_mapStoryPictures.Lookup(story, count)) {
        // The image lists are detached before BuildPictureImages replaces m_pImagesPictures, which
        // destroys the old list, so the control never points at a freed list.
        for (int type : {LVSIL_NORMAL, LVSIL_SMALL, LVSIL_STATE})
            m_listPictures.SetImageList(nullptr, type);
        BuildPictureImages(m_nPictureSize);
        if (m_pImagesPictures)
            for (int type : {LVSIL_NORMAL, LVSIL_SMALL, LVSIL_STATE})
                m_listPictures.SetImageList(m_pImagesPictures.get(), type);
        // The count is capped at kMaxStoryPictures. Item i shows image i, and BuildPictureImages
        // added that image as picture i + 1.
        const int n = static_cast<int>(std::min<DWORD>(count, CPellixDoc::kMaxStoryPictures));
        for (int i = 0; i < n; ++i)
            m_listPictures.InsertItem(i, m_listPictures.GetPictureCaption(i), i);
    }
    // The points are the learner's, whatever story is chosen.
    const int points = doc ? doc->m_nPoints : 0;
    for (int i = 0; i < kPointIcons; ++i)
        if (m_staticPoints[i].GetSafeHwnd())
            m_staticPoints[i].ShowWindow(PointIconVisible(i, points) ? SW_SHOW : SW_HIDE);
    SetWindowContextHelpId(kHelpId);
}

void CLesenRootView::BuildPictureImages(int nSize)
{
    m_pImagesPictures = std::make_unique<CImageListEx>();
    CPellixDoc* doc = GetDocument();
    const CString story = GetSelectedStory();
    DWORD count = 0;
    if (!doc || !doc->m_mapStoryPictures.Lookup(story, count))
        return;
    const int n = static_cast<int>(std::min<DWORD>(count, CPellixDoc::kMaxStoryPictures));
    m_listPictures.LoadCaptions(story);
    // The list is sized for n square images of nSize pixels.
    m_pImagesPictures->Create(nSize, nSize, ILC_COLOR32, n, 0);
    const CFileName base = pellix::panes::BaseFolder();
    QImage empty = LoadPicture(base ^ "EmptyPicture.bmp", nSize);
    if (empty.isNull()) {
        // Without the empty picture an uncollected place is still a place: a white square.
        empty = QImage(nSize, nSize, QImage::Format_RGB32);
        empty.fill(Qt::white);
    }
    m_strStoryTitle = m_listPictures.GetStoryTitle();
    SetDlgItemText(kStoryTitle, m_strStoryTitle);
    // Every number from 1 to n adds exactly one image, so list indices stay aligned. A picture
    // shows only when it is in the collected map, its file exists and it loads; otherwise the
    // empty frame is added.
    for (int k = 1; k <= n; ++k) {
        const CString file = base ^ "Bilder" ^ (PictureKey(story, k) + ".bmp");
        DWORD unused = 0;
        QImage picture;
        if (doc->m_mapCollectedPictures.Lookup(PictureKey(story, k), unused) && pellix::panes::FileExists(file))
            picture = LoadPicture(file, nSize);
        CBitmap bitmap;
        bitmap.CreateFromImage(picture.isNull() ? empty : picture);
        m_pImagesPictures->Add(&bitmap, RGB(0, 0, 0));
    }
}

void CLesenRootView::OnStoryChangedButton()
{
    COMBOBOXEXITEM item{};
    item.mask = CBEIF_IMAGE;
    item.iItem = m_comboStory.GetCurSel();
    // The button is disabled only when the selected item carries the complete-story icon; when
    // nothing is selected it stays enabled.
    const bool complete = item.iItem >= 0 && m_comboStory.GetItem(&item) &&
                          item.iImage == m_imagesStory.GetNItemFromRessID(static_cast<int>(kIconStoryComplete));
    m_btnCollect.EnableWindow(!complete);
}

void CLesenRootView::OnStoryChanged()
{
    OnStoryChangedButton();
    FillPictureList();
    pellix::panes::TranslateWindow(this);
}

void CLesenRootView::OnCollectStory()
{
    CPellixDoc* doc = GetDocument();
    if (!doc)
        return;
    // The name may be empty when nothing is selected, and it is passed on as it is.
    doc->SetCurrentStory(GetSelectedStory());
    // The tree as sender, so that this view is refreshed as well.
    doc->UpdateViews(GetLeftView(), 0, nullptr);
}

std::vector<int> CLesenRootView::GetPrintedPictures()
{
    std::vector<int> rows;
    POSITION pos = m_listPictures.GetFirstSelectedItemPosition();
    while (pos)
        rows.push_back(m_listPictures.GetNextSelectedItem(pos));
    // Rows are sorted so that the pages follow the list order. PrintedPictures turns them into
    // picture numbers, using the document's collected pictures.
    std::sort(rows.begin(), rows.end());
    CPellixDoc* doc = GetDocument();
    if (!doc)
        return {};
    return PrintedPictures(rows, GetSelectedStory(), doc->m_mapCollectedPictures);
}

BOOL CLesenRootView::OnPreparePrinting(CPrintInfo* pInfo)
{
    // The pages are fixed here: a selection changed while the preview is open prints nothing else.
    m_printStory = GetSelectedStory();
    m_printPictures = GetPrintedPictures();
    // When nothing printable is selected, the message shows and returning FALSE cancels both
    // printing and the preview.
    if (m_printPictures.empty()) {
        MessageBox(pellix::panes::TranslatedText(kIdsSelectCollected), pellix::panes::TranslatedText(kIdsPrint),
                   MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    pInfo->SetMinPage(1);
    // One page per picture: three selected collected pictures give pages 1 to 3.
    pInfo->SetMaxPage(static_cast<UINT>(m_printPictures.size()));
    return DoPreparePrinting(pInfo);
}

void CLesenRootView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    const UINT page = pInfo->m_nCurPage;
    // Page numbers start at 1, so page p prints m_printPictures[p - 1]. Pages outside that range
    // print nothing.
    if (page < 1 || page > m_printPictures.size())
        return;
    const CString key = PictureKey(m_printStory, m_printPictures[page - 1]);
    PrintPicture(pDC, pInfo, pellix::panes::BaseFolder() ^ "Bilder" ^ (key + ".bmp"));
}

void CLesenRootView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CFormViewEx::OnEndPrinting(pDC, pInfo);
}

LRESULT CLesenRootView::OnPrintRequest(WPARAM wParam, LPARAM)
{
    // WM_PRINTREQUEST carries the command id in wParam, and any other id is ignored.
    if (wParam == ID_FILE_PRINT)
        OnFilePrint();
    else if (wParam == ID_FILE_PRINT_PREVIEW)
        OnFilePrintPreview();
    return 0;
}

void CLesenRootView::OnDeleteStoryItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMCOMBOBOXEX*>(pNMHDR);
    // Frees the name string that OnUpdate allocated for the item.
    delete reinterpret_cast<CString*>(nm->ceItem.lParam);
    *pResult = 0;
}

void CLesenRootView::AdaptList(BOOL bArrange)
{
    if (!m_listPictures.GetSafeHwnd())
        return;
    m_listPictures.AdaptSizeToView(TRUE);
    // Items are rearranged only on resize; scrolling only adapts the list's size and keeps item
    // positions.
    if (bArrange)
        m_listPictures.Arrange(LVA_DEFAULT);
}

void CLesenRootView::OnSize(UINT nType, int cx, int cy)
{
    CFormViewEx::OnSize(nType, cx, cy);
    AdaptList(TRUE);
}

void CLesenRootView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormViewEx::OnHScroll(nSBCode, nPos, pScrollBar);
    AdaptList(FALSE);
}

void CLesenRootView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormViewEx::OnVScroll(nSBCode, nPos, pScrollBar);
    AdaptList(FALSE);
}

HBRUSH CLesenRootView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The view itself and a null window count as id 0. Ids 1016 to 1023 cover the point statics
    // and the story title.
    const int id = pWnd && pWnd != this ? pWnd->GetDlgCtrlID() : 0;
    const bool white = id == 0 || id == -1 || id == 0xFFFF || (id >= 1016 && id <= 1023) ||
                       id == static_cast<int>(kExplanation) || id == static_cast<int>(kSlogan);
    if (!white)
        return CFormViewEx::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkColor(RGB(255, 255, 255));
    return m_brushWhite;
}

BOOL CLesenRootView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    // Fills the whole client area white and returns TRUE, so no other erase follows.
    pDC->FillRect(&client, &m_brushWhite);
    return TRUE;
}
