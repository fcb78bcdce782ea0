#pragma once
// The image combo box ("ComboBoxEx32"): items with a text, an image, a selected image (shown in
// the closed box for the chosen item), an indent and an lParam. Every item that goes (DeleteItem,
// ResetContent, the window's end) is reported with CBEN_DELETEITEM, so its lParam can be freed.
// Choosing an item sends CBN_SELCHANGE as a plain combo box does. Items live on the widget.
#include "platform/ui/Controls.h"

#define CBEIF_TEXT 0x0001u
#define CBEIF_IMAGE 0x0002u
#define CBEIF_SELECTEDIMAGE 0x0004u
#define CBEIF_OVERLAY 0x0008u
#define CBEIF_INDENT 0x0010u
#define CBEIF_LPARAM 0x0020u
#define CBEM_INSERTITEMA (WM_USER + 1)
#define CBEM_SETIMAGELIST (WM_USER + 2)
#define CBEM_GETIMAGELIST (WM_USER + 3)
#define CBEM_GETITEMA (WM_USER + 4)
#define CBEM_SETITEMA (WM_USER + 5)
#define CBEM_DELETEITEM 0x0144
#define CBEN_FIRST (0u - 800u)
#define CBEN_INSERTITEM (CBEN_FIRST - 1u)
#define CBEN_DELETEITEM (CBEN_FIRST - 2u)

struct COMBOBOXEXITEMA {
    UINT mask;
    INT_PTR iItem;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int iOverlay;
    int iIndent;
    LPARAM lParam;
};
typedef COMBOBOXEXITEMA COMBOBOXEXITEM;
typedef COMBOBOXEXITEMA* PCOMBOBOXEXITEM;
struct NMCOMBOBOXEXA {
    NMHDR hdr;
    COMBOBOXEXITEMA ceItem;
};
typedef NMCOMBOBOXEXA NMCOMBOBOXEX;
typedef NMCOMBOBOXEXA* PNMCOMBOBOXEX;

class CComboBoxEx : public CComboBox {
    DECLARE_DYNAMIC(CComboBoxEx)
public:
    using CWnd::Create; // the general forms stay callable beside this one
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // iItem -1 appends; returns the new item's index or -1.
    int InsertItem(const COMBOBOXEXITEM* pCBItem);
    // Returns the number of items left, or CB_ERR.
    int DeleteItem(int iIndex);
    void ResetContent();
    // Fills what pCBItem->mask asks for; the text up to cchTextMax bytes with its terminator.
    BOOL GetItem(COMBOBOXEXITEM* pCBItem) const;
    BOOL SetItem(const COMBOBOXEXITEM* pCBItem);
    // Borrowed; null shows no images. Returns the previous list.
    CImageList* SetImageList(CImageList* pImageList);
    CImageList* GetImageList() const;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;
    void OnWidgetCreated() override;
};
