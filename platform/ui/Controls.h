#pragma once
// Controls: windows over the matching Qt widgets. They send their parent the notifications the
// Windows controls send (WM_COMMAND with BN_/EN_/CBN_/LBN_ codes, WM_NOTIFY for the common
// controls, WM_HSCROLL/WM_VSCROLL for sliders) for user actions; setting a value from code
// sends nothing, except EN_CHANGE which the edit sends for any change of its text.
// Texts are Windows-1252 at the API. The edit control counts CR LF as two positions.
#include "platform/base/String.h"
#include "platform/ui/Wnd.h"

#include <functional>
#include <memory>
#include <vector>

class CImageList;

// --- Messages the controls answer through SendMessage
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SETRECT 0x00B3
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_SETMARGINS 0x00D3
#define EM_POSFROMCHAR 0x00D6
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define STM_SETIMAGE 0x0172
#define CB_GETCURSEL 0x0147
#define CB_SETCURSEL 0x014E
#define CB_GETCOUNT 0x0146
#define LB_GETCURSEL 0x0188
#define LB_SETCURSEL 0x0186
#define LB_GETCOUNT 0x018B
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
#define TBM_GETPOS WM_USER
#define TBM_SETPOS (WM_USER + 5)

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    using CWnd::Create; // the general forms stay callable beside this one
    BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCheck() const;
    void SetCheck(int nCheck);
    UINT GetState() const;
    void SetState(BOOL bHighlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HICON SetIcon(HICON hIcon);
    // Owner-drawn buttons (BS_OWNERDRAW) paint here unless the parent handles WM_DRAWITEM.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

protected:
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;
    void OnWidgetCreated() override;
    BOOL OnQtEvent(QEvent* event) override;

private:
    HBITMAP m_hBitmap = nullptr;
    HICON m_hIcon = nullptr;
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    using CWnd::Create; // the general forms stay callable beside this one
    BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const { return m_hBitmap; }
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const { return m_hIcon; }
    void SetWindowText(LPCSTR lpszString) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;
    BOOL OnQtEvent(QEvent* event) override;

private:
    HBITMAP m_hBitmap = nullptr;
    HICON m_hIcon = nullptr;
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    using CWnd::Create; // the general forms stay callable beside this one
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetWindowText(LPCSTR lpszString) override;
    void GetWindowText(CString& rString) const override;
    using CWnd::GetWindowText;
    // Positions count CR LF as two. nEndChar -1: to the end; nStartChar -1: no selection.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void GetSel(int& nStartChar, int& nEndChar) const;
    DWORD GetSel() const;
    void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE);
    void Copy();
    void Cut();
    void Paste();
    void Clear();
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    void SetLimitText(UINT nMax);
    void LimitText(int nChars = 0) { SetLimitText(static_cast<UINT>(nChars)); }
    UINT GetLimitText() const;
    void SetMargins(UINT nLeft, UINT nRight);
    void SetRect(LPCRECT lpRect);
    void GetRect(LPRECT lpRect) const;
    // Client position of a character's top-left corner (the end of the text: just after it).
    CPoint PosFromChar(UINT nChar) const;
    int GetLineCount() const;
    int GetFirstVisibleLine() const;
    int LineIndex(int nLine = -1) const;
    int LineLength(int nLine = -1) const;
    void LineScroll(int nLines, int nChars = 0);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;
    void OnWidgetCreated() override;

private:
    int ToQtPos(int apiPos) const;
    int ToApiPos(int qtPos) const;
    CRect m_rcFormat;
    BOOL m_bHasRect = FALSE;
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    using CWnd::Create; // the general forms stay callable beside this one
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int AddString(LPCSTR lpszString);
    int InsertString(int nIndex, LPCSTR lpszString);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetLBText(int nIndex, LPSTR lpszText) const;
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const;
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void* p) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(p)); }
    // Case-insensitive prefix search after nStartAfter (-1: from the start), wrapping around.
    int FindString(int nStartAfter, LPCSTR lpszString) const;
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const;
    int SelectString(int nStartAfter, LPCSTR lpszString);
    BOOL SetEditSel(int nStartChar, int nEndChar);
    BOOL LimitText(int nMaxChars);
    void ShowDropDown(BOOL bShowIt = TRUE);
    BOOL GetDroppedState() const;
    void SetWindowText(LPCSTR lpszString) override;
    void GetWindowText(CString& rString) const override;
    using CWnd::GetWindowText;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;
    void OnWidgetCreated() override;
};

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    using CWnd::Create; // the general forms stay callable beside this one
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int GetSel(int nIndex) const;
    int SetSel(int nIndex, BOOL bSelect = TRUE);
    int GetSelCount() const;
    // LB_ERR for a single-selection box.
    int GetSelItems(int nMaxItems, LPINT rgIndex) const;
    int AddString(LPCSTR lpszItem);
    int InsertString(int nIndex, LPCSTR lpszItem);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetText(int nIndex, LPSTR lpszBuffer) const;
    void GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const;
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void* p) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(p)); }
    int FindString(int nStartAfter, LPCSTR lpszItem) const;
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const;
    int SelectString(int nStartAfter, LPCSTR lpszItem);
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;
    void OnWidgetCreated() override;
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    using CWnd::Create; // the general forms stay callable beside this one
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    int GetPos() const;
    int SetPos(int nPos);
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    // Advances by the step; past the upper end it starts again at the lower end.
    int StepIt();
    COLORREF SetBarColor(COLORREF clrBar);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;

private:
    int m_nStep = 10;
    COLORREF m_clrBar = CLR_DEFAULT;
};

class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    using CWnd::Create; // the general forms stay callable beside this one
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
    void GetRange(int& nMin, int& nMax) const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    int GetPos() const;
    void SetPos(int nPos);
    int SetPageSize(int nSize);
    int GetPageSize() const;
    int SetLineSize(int nSize);
    void SetTicFreq(int nFreq);
    void GetThumbRect(LPRECT lprc) const;
    void GetChannelRect(LPRECT lprc) const;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;
    void OnWidgetCreated() override;
    // Painting asks the parent (and through reflection the control) with NM_CUSTOMDRAW: the
    // erase and paint stages, then per part (TBCD_TICS, TBCD_CHANNEL, TBCD_THUMB) when the
    // pre-paint answer asks for items; CDRF_SKIPDEFAULT leaves out that part's own painting.
    BOOL OnQtEvent(QEvent* event) override;
};

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
};

// --- Tree view

#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD)))
#define TVIF_TEXT 0x0001u
#define TVIF_IMAGE 0x0002u
#define TVIF_PARAM 0x0004u
#define TVIF_STATE 0x0008u
#define TVIF_HANDLE 0x0010u
#define TVIF_SELECTEDIMAGE 0x0020u
#define TVIF_CHILDREN 0x0040u
#define TVIS_SELECTED 0x0002u
#define TVIS_BOLD 0x0010u
#define TVIS_DROPHILITED 0x0008u
#define TVIS_EXPANDED 0x0020u
#define TVE_COLLAPSE 0x0001u
#define TVE_EXPAND 0x0002u
#define TVE_TOGGLE 0x0003u
#define TVGN_ROOT 0x0
#define TVGN_NEXT 0x1
#define TVGN_PREVIOUS 0x2
#define TVGN_PARENT 0x3
#define TVGN_CHILD 0x4
#define TVGN_CARET 0x9
#define TVGN_DROPHILITE 0x8
#define TVC_UNKNOWN 0x0
#define TVC_BYMOUSE 0x1

struct TVITEMA {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};
typedef TVITEMA TVITEM;
struct TVINSERTSTRUCTA {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEMA item;
};
typedef TVINSERTSTRUCTA TVINSERTSTRUCT;
struct NMTREEVIEWA {
    NMHDR hdr;
    UINT action;
    TVITEMA itemOld;
    TVITEMA itemNew;
    POINT ptDrag;
};
typedef NMTREEVIEWA NMTREEVIEW;
typedef NMTREEVIEWA* LPNMTREEVIEW;
// Pressing an item and moving it past the drag distance with the button held sends
// TVN_BEGINDRAG (TVN_BEGINRDRAG for the right button) with the item and the press point; the
// parent runs the drag from there (SetCapture, CImageList::BeginDrag, SelectDropTarget).
#ifndef TVN_BEGINRDRAG
#define TVN_BEGINRDRAG (TVN_FIRST - 8u)
#endif
struct NMTVDISPINFOA {
    NMHDR hdr;
    TVITEMA item;
};
typedef NMTVDISPINFOA TV_DISPINFO;

// The mouse over a tree's (and a list's) items reaches the control's own messages (WM_MOUSEMOVE,
// WM_LBUTTONDOWN ...) in its client coordinates, every move included; their default handling
// is the control's own (selecting, expanding, beginning a drag).
class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    using CWnd::Create; // the general forms stay callable beside this one
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    HTREEITEM InsertItem(const TVINSERTSTRUCT* lpInsertStruct);
    HTREEITEM InsertItem(LPCSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(LPCSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();
    UINT GetCount() const;
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
    BOOL GetItem(TVITEM* pItem) const;
    BOOL SetItem(TVITEM* pItem);
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetParentItem(HTREEITEM hItem) const;
    HTREEITEM GetChildItem(HTREEITEM hItem) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
    HTREEITEM GetSelectedItem() const;
    HTREEITEM GetDropHilightItem() const;
    BOOL SelectItem(HTREEITEM hItem);
    BOOL SelectDropTarget(HTREEITEM hItem);
    BOOL Expand(HTREEITEM hItem, UINT nCode);
    BOOL EnsureVisible(HTREEITEM hItem);
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    BOOL SortChildren(HTREEITEM hItem);
    // Sorts the children of an item by a comparison of their item data.
    BOOL SortChildrenCB(HTREEITEM hParent, int (*pfnCompare)(LPARAM, LPARAM, LPARAM), LPARAM lParamSort);
    // Starts editing the label (TVN_BEGINLABELEDIT / TVN_ENDLABELEDIT to the parent; Esc or
    // leaving without a commit ends it with a null text).
    BOOL EditLabel(HTREEITEM hItem);
    // The edit control of the label being edited, null when none is.
    CEdit* GetEditControl() const;
    // A one-image list of the item's picture and text, to drag (the caller deletes it).
    CImageList* CreateDragImage(HTREEITEM hItem);
    // Whether a handle names a live item of this tree.
    BOOL IsValidItem(HTREEITEM hItem) const;
    // Items show the image of their image index (borrowed list; null removes the images).
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(UINT nImageList) const;

protected:
    // The items and their handles live on the widget: they go with the window to whichever
    // object takes it over (DDX_Control, SubclassDlgItem) and back.
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;
    void OnWidgetCreated() override;
};

// --- List view

#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVIF_TEXT 0x0001u
#define LVIF_IMAGE 0x0002u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u
#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u
#define LVFI_PARAM 0x0001u
#define LVFI_STRING 0x0002u
#define LVFI_PARTIAL 0x0008u
#define LVSIL_NORMAL 0
#define LVM_FIRST 0x1000u
#define LVM_ARRANGE (LVM_FIRST + 22u)
#define LVA_DEFAULT 0x0000u
#define LVA_ALIGNLEFT 0x0001u
#define LVA_ALIGNTOP 0x0002u
#define LVA_SNAPTOGRID 0x0005u
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVHT_NOWHERE 0x0001u
#define LVHT_ONITEMICON 0x0002u
#define LVHT_ONITEMLABEL 0x0004u
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL)
#define TVSIL_NORMAL 0
#define TVSIL_STATE 2
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

struct LVFINDINFOA {
    UINT flags;
    LPCSTR psz;
    LPARAM lParam;
    POINT pt;
    UINT vkDirection;
};
typedef LVFINDINFOA LVFINDINFO;
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
typedef NMLISTVIEW* LPNMLISTVIEW;
struct LVITEMA {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
typedef LVITEMA LVITEM;
// LVN_BEGINLABELEDIT / LVN_ENDLABELEDIT; an ended edit that was cancelled has a null pszText.
struct NMLVDISPINFOA {
    NMHDR hdr;
    LVITEMA item;
};
typedef NMLVDISPINFOA NMLVDISPINFO;
typedef NMLVDISPINFOA LV_DISPINFO;
struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};
typedef NMLVKEYDOWN* LPNMLVKEYDOWN;
typedef int (*PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    int GetItemCount() const;
    void SetOwnerList(class CListCtrl* pList) { m_pList = pList; }

private:
    class CListCtrl* m_pList = nullptr;
};

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    using CWnd::Create; // the general forms stay callable beside this one
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
    BOOL DeleteColumn(int nCol);
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int nCol, int cx);
    int InsertItem(int nItem, LPCSTR lpszItem);
    int InsertItem(int nItem, LPCSTR lpszItem, int nImage);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    UINT GetItemState(int nItem, UINT nMask) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    int GetNextItem(int nItem, int nFlags) const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    UINT GetSelectedCount() const;
    int GetSelectionMark() const;
    int SetSelectionMark(int iIndex);
    int FindItem(LVFINDINFO* pFindInfo, int nStart = -1) const;
    // Sorts the rows by a comparison of their item data (stable).
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    int GetTopIndex() const;
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    DWORD GetExtendedStyle() const;
    CHeaderCtrl* GetHeaderCtrl();
    int GetColumnCount() const;
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(int nImageListType) const;
    BOOL SetItemImage(int nItem, int nImage);
    int GetItemImage(int nItem) const;
    // LVS_ICON lists (large pictures of LVSIL_NORMAL): positions are the item's top-left corner
    // in client coordinates; Arrange puts every item back on the grid in row order.
    BOOL Arrange(UINT nCode);
    BOOL GetItemPosition(int nItem, LPPOINT lpPoint) const;
    BOOL SetItemPosition(int nItem, POINT pt);
    // The row under a client point, or -1.
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Starts editing a row's label: LVN_BEGINLABELEDIT (nonzero refuses), then the edit control
    // over the label; Enter or leaving it ends the edit with LVN_ENDLABELEDIT (a nonzero answer
    // takes the new text), Esc ends it with a null text. With LVS_EDITLABELS a click on the
    // selected row starts it too. Null when refused.
    CEdit* EditLabel(int nItem);
    // The edit control of the label edit under way, else null.
    CEdit* GetEditControl() const;

protected:
    // The rows' state (selection last reported, selection mark, image lists, extended style)
    // lives on the widget and goes with the window to whichever object takes it over.
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;
    void OnWidgetCreated() override;

private:
    CHeaderCtrl m_header;
};

// --- Tabs

#define TCIF_TEXT 0x0001u
#define TCIF_IMAGE 0x0002u
#define TCIF_PARAM 0x0008u
struct TCITEMA {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
typedef TCITEMA TCITEM;

#define TCM_FIRST 0x1300u
#define TCM_SETMINTABWIDTH (TCM_FIRST + 49u)

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    using CWnd::Create; // the general forms stay callable beside this one
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    LONG InsertItem(int nItem, LPCSTR lpszItem);
    LONG InsertItem(int nItem, TCITEM* pTabCtrlItem);
    BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const;
    BOOL SetItem(int nItem, TCITEM* pTabCtrlItem);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const;
    int SetCurSel(int nItem);
    BOOL GetItemRect(int nItem, LPRECT lpRect) const;
    int GetRowCount() const { return 1; }
    // bLarger FALSE: the display area inside a window rectangle; TRUE: the reverse.
    void AdjustRect(BOOL bLarger, LPRECT lpRect);
    // Tabs show the image of their image index (borrowed list; null removes the images).
    CImageList* SetImageList(CImageList* pImageList);
    CImageList* GetImageList() const { return m_pImageList; }
    // With TCS_OWNERDRAWFIXED each tab is painted here (ODT_TAB), unless the parent handles
    // WM_DRAWITEM itself.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // TCM_SETMINTABWIDTH (TabCtrlMinWidth.cpp): every tab at least cx pixels wide, -1 the
    // default; returns the previous minimum (0 for the default).
    int SetMinTabWidth(int cx);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;
    void OnWidgetCreated() override;
    // A user's change of tab first asks the parent with TCN_SELCHANGING (nonzero keeps the old
    // tab); owner-drawn tabs paint through DrawItem.
    BOOL OnQtEvent(QEvent* event) override;
    // TRUE: the whole control is painted by this class's WM_ERASEBKGND and WM_PAINT handlers
    // instead of Qt's tab bar (the tab bar still answers the mouse and the item geometry).
    void SetPaintedByClass(BOOL bByClass);

private:
    CImageList* m_pImageList = nullptr;
    void ShowImages();
    friend struct TabImages;
};

// --- Status bar

#define SBT_NOBORDERS 0x0100
#define ID_SEPARATOR 0

class CStatusBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CStatusBarCtrl)
public:
    using CWnd::Create; // the general forms stay callable beside this one
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL SetParts(int nParts, const int* pWidths);
    int GetParts(int nParts, int* pParts) const;
    BOOL SetText(LPCSTR lpszText, int nPane, int nType);
    CString GetText(int nPane, int* pType = nullptr) const;

protected:
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;

private:
    void EnsurePanes(int n);
};

class CStatusBar : public CStatusBarCtrl {
    DECLARE_DYNAMIC(CStatusBar)
public:
    using CStatusBarCtrl::Create; // the general forms stay callable beside this one
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE, UINT nID = 0xE801);
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    void GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    CStatusBarCtrl& GetStatusBarCtrl() { return *this; }

private:
    std::vector<UINT> m_ids;
};
