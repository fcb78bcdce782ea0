#include "pellix/reading/TreeBookCtrl.h"

#include "pellix/reading/BookTreeRules.h"

IMPLEMENT_DYNAMIC(CTreeBookCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CTreeBookCtrl, CTreeCtrl)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CTreeBookCtrl::CTreeBookCtrl() : CAbstractExtendedClass(this) {}

CTreeBookCtrl::~CTreeBookCtrl() = default;

void CTreeBookCtrl::FillFromFolder(const CString&, HTREEITEM, BOOL) {}
void CTreeBookCtrl::FillFromHomework(CBoxtreeFrame* pTask, HTREEITEM, BOOL, CBoxtreeFrame* pHomeworkRoot)
{
    m_pTaskFrame = pTask;
    m_pHomeworkRoot = pHomeworkRoot;
}
BOOL CTreeBookCtrl::ClearTree()
{
    return DeleteAllItems();
}
HTREEITEM CTreeBookCtrl::InsertBook(HTREEITEM, CBook&) { return nullptr; }
HTREEITEM CTreeBookCtrl::InsertBookWithData(HTREEITEM, CBook&, DWORD_PTR) { return nullptr; }
HTREEITEM CTreeBookCtrl::InsertBookWithPath(HTREEITEM, CBook&, const CString&) { return nullptr; }
BOOL CTreeBookCtrl::SelectInitialItem() { return FALSE; }
void CTreeBookCtrl::SetImageLists() {}
CString CTreeBookCtrl::GetBookPath(HTREEITEM) const { return CString(); }
CString CTreeBookCtrl::GetTextFilePath(int) { return CString(); }
CString CTreeBookCtrl::GetOfferedSegmentations(HTREEITEM) { return CString(); }
int CTreeBookCtrl::GetItemIconIndex(HTREEITEM) const { return -1; }
int CTreeBookCtrl::GetItemIconId(HTREEITEM) const { return -1; }
CLeftView* CTreeBookCtrl::GetLeftView() const { return nullptr; }
BOOL CTreeBookCtrl::CheckTextProp(CTextProp*, CString&) { return FALSE; }
BOOL CTreeBookCtrl::IsHomeworkBook(HTREEITEM) const { return FALSE; }
CBoxtreeFrame* CTreeBookCtrl::GetBookFrame(HTREEITEM) const { return nullptr; }
BOOL CTreeBookCtrl::LoadBook(HTREEITEM, CBook&, BOOL, BOOL) const { return FALSE; }
CString CTreeBookCtrl::GetTextFolder(HTREEITEM) const { return CString(); }
void CTreeBookCtrl::MarkLastRead(HTREEITEM) {}
void CTreeBookCtrl::PreSubclassWindow() { CTreeCtrl::PreSubclassWindow(); }
BOOL CTreeBookCtrl::PreTranslateMessage(MSG* pMsg) { return CTreeCtrl::PreTranslateMessage(pMsg); }
void CTreeBookCtrl::OnSelChanged(NMHDR*, LRESULT* pResult) { *pResult = 0; }
void CTreeBookCtrl::OnLButtonDblClk(UINT, CPoint) {}
void CTreeBookCtrl::OnLButtonDown(UINT, CPoint) {}
void CTreeBookCtrl::OnRButtonDown(UINT, CPoint) {}
void CTreeBookCtrl::OnMouseMove(UINT, CPoint) {}
HTREEITEM CTreeBookCtrl::InsertNode(const CString&, int, HTREEITEM, HTREEITEM) { return nullptr; }
void CTreeBookCtrl::SetKind(HTREEITEM, int) {}
HTREEITEM CTreeBookCtrl::InsertHomeworkNode(HTREEITEM) { return nullptr; }
void CTreeBookCtrl::InsertNoTextsNode(const CString&, const CString&) {}
void CTreeBookCtrl::InsertFolder(const CString&, const CString&, HTREEITEM, BOOL) {}
void CTreeBookCtrl::ShowChapterInfo(HTREEITEM) {}
void CTreeBookCtrl::DeleteToolTip() {}
