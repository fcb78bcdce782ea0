#pragma once
// Image lists: equally sized images by index, drawn onto a DC or shown in tree and list views.
#include "platform/ui/Gdi.h"
#include "platform/ui/UiTypes.h"

#include <memory>
#include <vector>

class CDC;
class CWnd;
class QRect;

#define ILC_MASK 0x0001u
#define ILC_COLOR 0x0000u
#define ILC_COLOR24 0x0018u
#define ILC_COLOR32 0x0020u
#define ILD_NORMAL 0x0000u
#define ILD_TRANSPARENT 0x0001u

struct IMAGEINFO {
    HBITMAP hbmImage;
    HBITMAP hbmMask;
    int Unused1;
    int Unused2;
    RECT rcImage;
};

class CImageList : public CObject {
    DECLARE_DYNAMIC(CImageList)
public:
    CImageList();
    ~CImageList() override;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    HIMAGELIST m_hImageList = nullptr;
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    static CImageList* FromHandle(HIMAGELIST h);

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // From a bitmap resource cut into cx-wide images; crMask becomes transparent.
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL DeleteImageList();
    int GetImageCount() const;
    CSize GetIconSize() const;
    // Adds the bitmap cut into images of the list's width; crMask (not CLR_NONE) becomes transparent.
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int Add(CBitmap* pbmImage, CBitmap* pbmMask);
    int Add(HICON hIcon);
    // nImage -1 appends.
    int Replace(int nImage, HICON hIcon);
    BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
    BOOL Remove(int nImage);
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
    BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const;
    // The image (ARGB, transparent where masked); null image when out of range.
    QImage Image(int nImage) const;
    // Appends an image made at run time, fitted to the list's size; its index or -1.
    int Add(const QImage& image);

    // --- Dragging: one drag image for the whole program, shown half-transparent above every
    // window. BeginDrag takes image nImage with its hot spot (image coordinates); DragEnter
    // shows it at `point` of pWndLock (relative to its window rectangle's top-left corner; null
    // is the screen), DragMove moves it there, DragLeave hides it, EndDrag ends the drag.
    BOOL BeginDrag(int nImage, CPoint ptHotSpot);
    static BOOL DragEnter(CWnd* pWndLock, CPoint point);
    static BOOL DragMove(CPoint pt);
    static BOOL DragLeave(CWnd* pWndLock);
    static void EndDrag();
    static BOOL DragShowNolock(BOOL bShow);
    // The image being dragged (a list the drag owns) with its position and hot spot; null when
    // no drag runs.
    static CImageList* GetDragImage(LPPOINT lpPoint, LPPOINT lpPointHotSpot);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

namespace pellix::ui {
// Whether the drag image shows now, and where (screen coordinates).
bool DragImageShown(QRect* screenRect = nullptr);
// The program's no-drop cursor (resource 106 of the program's module): an arrow with a red
// no-entry sign, hot spot at the arrow's tip, drawn here as its picture is not ours to copy.
QImage NoDropCursorImage();
} // namespace pellix::ui
