#pragma once
// An image list that ties every image to the resource id it was loaded from, to a file extension
// and to one integer of data, so that tree and list controls find an image by any of these and
// back. Icons are loaded at the list's own size with the scaling icon loader.
#include "platform/base/Collections.h"
#include "platform/base/String.h"
#include "platform/ui/ImageList.h"

class CImageListEx : public CImageList {
public:
    CImageListEx();
    ~CImageListEx() override;

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // Appends the icon and records it under the next item number, which it returns; -1 (and
    // nothing recorded) when the icon does not load.
    int AddIcon(int nRessID, const char* szExtension, int nData);
    // The item of that resource id when there is one, else AddIcon.
    int AddOrGetIcon(int nRessID, const char* szExtension, int nData);
    // Appends the bitmap resource (black transparent) like AddIcon; nothing when it does not load.
    void AddBitmap(int nRessID, const char* szExtension, int nData);

    int GetNItemFromRessID(int nRessID) const;
    int GetRessIDFromNItem(int nItem) const;
    int GetRessIDFromExtension(CString strExtension) const;
    CString GetNItemFileExtension(int nRessID) const;
    int GetDataFromRessID(int nRessID) const;
    CSize GetImageSize() const { return m_sizeImage; }
    void SetMaxImages(UINT nMaxImages) { m_nMaxImages = nMaxImages; }
    // Removes the image of that resource id and its entries; the later images move up one
    // place, and their entries with them.
    void RemoveItem(int nRessID);

    int GetItemCount() const { return m_nItemCount; }

protected:
    CSize m_sizeImage;
    int m_nItemCount = 0;
    UINT m_nMaxImages = 0;
    CMap<int, int, CString, LPCSTR> m_mapExtensionByRessID;
    CMap<CString, LPCSTR, int, int> m_mapRessIDByExtension;
    CMap<int, int, int, int> m_mapNItemByRessID;
    CMap<int, int, int, int> m_mapRessIDByNItem;
    CMap<int, int, int, int> m_mapDataByRessID;

private:
    void Record(int nRessID, const char* szExtension, int nData);
};
