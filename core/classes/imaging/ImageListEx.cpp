/*
 * Pairs an image list with five maps that link each resource id to its item number, its extension
 * and one data value, and link back from item and extension. AddIcon and AddBitmap append an image
 * first; only when that succeeds does Record write the entries under the current item count, which
 * is then raised. RemoveItem deletes the entries, removes the image and renumbers the entries of
 * every later item, so that item numbers keep matching the list's positions.
 */
#include "core/classes/imaging/ImageListEx.h"

#include "platform/base/Resources.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/IconResource.h"
#include "platform/ui/WinApp.h"

#include <vector>

CImageListEx::CImageListEx() : m_sizeImage(0, 0)
{
    // The bucket count is set before any entry is added, which the map needs.
    m_mapExtensionByRessID.InitHashTable(17);
    m_mapRessIDByExtension.InitHashTable(17);
    m_mapNItemByRessID.InitHashTable(17);
    m_mapRessIDByNItem.InitHashTable(17);
    m_mapDataByRessID.InitHashTable(17);
}

CImageListEx::~CImageListEx() = default;

BOOL CImageListEx::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    // Kept so that AddIcon can load icons at the list's own size.
    m_sizeImage = CSize(cx, cy);
    return CImageList::Create(cx, cy, nFlags, nInitial, nGrow);
}

void CImageListEx::Record(int nRessID, const char* szExtension, int nData)
{
    // A null extension is stored as an empty string. A repeated extension or id overwrites the
    // earlier entry, so an extension finds the id recorded last.
    const CString ext(szExtension ? szExtension : "");
    m_mapExtensionByRessID.SetAt(nRessID, ext);
    m_mapRessIDByExtension.SetAt(ext, nRessID);
    m_mapNItemByRessID.SetAt(nRessID, m_nItemCount);
    m_mapRessIDByNItem.SetAt(m_nItemCount, nRessID);
    m_mapDataByRessID.SetAt(nRessID, nData);
}

int CImageListEx::AddIcon(int nRessID, const char* szExtension, int nData)
{
    HICON hIcon = nullptr;
    // On failure, falls back to loading the icon from the module that holds the resource.
    if (FAILED(LoadIconWithScaleDown(AfxGetInstanceHandle(), MAKEINTRESOURCEW(nRessID), m_sizeImage.cx,
                                     m_sizeImage.cy, &hIcon)))
        hIcon = nullptr;
    if (!hIcon) {
        // An icon of a library of the resource chain.
        if (HINSTANCE hModule = AfxFindResourceHandle(MAKEINTRESOURCE(nRessID), RT_GROUP_ICON))
            hIcon = LoadIcon(hModule, MAKEINTRESOURCE(nRessID));
    }
    // An icon that does not load leaves no entry: the later images would be shown one place off.
    if (!hIcon || Replace(-1, hIcon) < 0)
        return -1;
    Record(nRessID, szExtension, nData);
    // Returns the number the icon was recorded under, and only then raises the count.
    return m_nItemCount++;
}

int CImageListEx::AddOrGetIcon(int nRessID, const char* szExtension, int nData)
{
    const int nItem = GetNItemFromRessID(nRessID);
    return nItem >= 0 ? nItem : AddIcon(nRessID, szExtension, nData);
}

void CImageListEx::AddBitmap(int nRessID, const char* szExtension, int nData)
{
    CBitmap bitmap;
    // The bitmap is loaded only when some module of the resource chain holds it.
    if (!AfxFindResourceHandle(MAKEINTRESOURCE(nRessID), RT_BITMAP) || !bitmap.LoadBitmap(static_cast<UINT>(nRessID)))
        return;
    // Black is the mask colour, so black pixels become transparent.
    if (Add(&bitmap, RGB(0, 0, 0)) < 0)
        return;
    Record(nRessID, szExtension, nData);
    ++m_nItemCount;
}

int CImageListEx::GetNItemFromRessID(int nRessID) const
{
    int nItem;
    return m_mapNItemByRessID.Lookup(nRessID, nItem) ? nItem : -1;
}

int CImageListEx::GetRessIDFromNItem(int nItem) const
{
    int nRessID;
    return m_mapRessIDByNItem.Lookup(nItem, nRessID) ? nRessID : -1;
}

int CImageListEx::GetRessIDFromExtension(CString strExtension) const
{
    int nRessID;
    return m_mapRessIDByExtension.Lookup(strExtension, nRessID) ? nRessID : -1;
}

CString CImageListEx::GetNItemFileExtension(int nRessID) const
{
    CString ext;
    return m_mapExtensionByRessID.Lookup(nRessID, ext) ? ext : CString();
}

int CImageListEx::GetDataFromRessID(int nRessID) const
{
    int nData;
    // 0 stands both for a missing id and for recorded data that is 0.
    return m_mapDataByRessID.Lookup(nRessID, nData) ? nData : 0;
}

void CImageListEx::RemoveItem(int nRessID)
{
    int nItem;
    if (!m_mapNItemByRessID.Lookup(nRessID, nItem))
        return;
    CString ext;
    if (m_mapExtensionByRessID.Lookup(nRessID, ext)) {
        // The extension may have been taken over by a later image; then it stays with that one.
        int owner;
        if (m_mapRessIDByExtension.Lookup(ext, owner) && owner == nRessID)
            m_mapRessIDByExtension.RemoveKey(ext);
    }
    m_mapExtensionByRessID.RemoveKey(nRessID);
    m_mapNItemByRessID.RemoveKey(nRessID);
    m_mapRessIDByNItem.RemoveKey(nItem);
    m_mapDataByRessID.RemoveKey(nRessID);
    // The image itself goes last, after every map entry that names it has been removed.
    Remove(nItem);
    --m_nItemCount;

    // The image list moved the later images up one place: their entries follow.
    std::vector<std::pair<int, int>> later; // item, resource id
    // The later items are collected first, so that the map is not changed while its positions are
    // walked.
    POSITION pos = m_mapRessIDByNItem.GetStartPosition();
    while (pos) {
        int item, id;
        m_mapRessIDByNItem.GetNextAssoc(pos, item, id);
        if (item > nItem)
            later.emplace_back(item, id);
    }
    // All old keys are removed before any are reinserted. Example: removing item 1 of items 0..3
    // gives later = {2, 3}; both are removed, then 1 and 2 are set.
    for (const auto& [item, id] : later)
        m_mapRessIDByNItem.RemoveKey(item);
    for (const auto& [item, id] : later) {
        m_mapRessIDByNItem.SetAt(item - 1, id);
        int current;
        // Only moves the id's item number when it still points at this item, so an id recorded
        // again elsewhere keeps its own number.
        if (m_mapNItemByRessID.Lookup(id, current) && current == item)
            m_mapNItemByRessID.SetAt(id, item - 1);
    }
}
