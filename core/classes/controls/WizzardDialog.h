#pragma once
// Wizards: a page is a modal dialog that ends with "next" (IDOK), "cancel" or "back" (IDOK with
// the back flag: DoModal gives 4); a list runs its pages one after another, passes them one
// shared data object and draws a strip of their pictures with arrows between them, the current
// page framed in red. A list added to a list runs its own pages in its place.
#include "core/classes/controls/DialogEx.h"
#include "core/classes/imaging/EnBitmap.h"
#include "core/classes/values/FileName.h"
#include "platform/base/Collections.h"

#include <memory>

class CWizzardDlgList;

class CWizzardDialog : public CDialogEx {
    DECLARE_DYNAMIC(CWizzardDialog)
public:
    explicit CWizzardDialog(UINT nIDTemplate, CWnd* pParent = nullptr);
    explicit CWizzardDialog(LPCSTR lpszTemplateName, CWnd* pParent = nullptr);
    ~CWizzardDialog() override;

    INT_PTR DoModal() override;

    CObject* m_pWizzardData = nullptr;
    std::unique_ptr<CEnBitmap> m_pBitmap;
    int m_bBack = 0;
    int m_bFinish = 0;
    CWizzardDlgList* m_pList = nullptr;

protected:
    void DrawPictures(CDC* pDC, CRect& rect);
    DECLARE_MESSAGE_MAP()
};

class CWizzardDlgList : public CObList {
public:
    CWizzardDlgList();
    ~CWizzardDlgList() override;
    CWizzardDlgList(const CWizzardDlgList&) = delete;
    CWizzardDlgList& operator=(const CWizzardDlgList&) = delete;

    // The list owns what is added.
    POSITION AddTail(CWizzardDialog* pPage, CFileName strPicture = CFileName());
    POSITION AddTail(CWizzardDlgList* pList);
    void SetWizzardData(CObject* pData);
    BOOL SetPfeilBild(CString strFile);
    // Negative counts are taken as 0.
    void SetEmpyPictures(int nBefore, int nAfter);
    void SetRand(int nTop, int nBottom);
    // 1 finished, 2 cancelled.
    int Start();
    void DrawPictures(CDC* pDC, CRect& rect);
    CWizzardDialog* OpenFirst() { return nullptr; }
    CWizzardDialog* OpenLast() { return nullptr; }
    CWizzardDialog* OpenNext() { return nullptr; }
    CWizzardDialog* OpenPrev() { return nullptr; }
    CWizzardDlgList* GetParentList() const { return m_pParent; }
    BOOL HasArrows() const { return m_pPfeil && m_pPfeilGrau; }

private:
    int CurrentIndex() const;

    int m_nEmptyBefore = 0;
    int m_nEmptyAfter = 0;
    int m_nRandTop = 0;
    int m_nRandBottom = 0;
    CObject* m_pWizzardData = nullptr;
    std::unique_ptr<CEnBitmap> m_pPfeil;
    std::unique_ptr<CEnBitmap> m_pPfeilGrau;
    POSITION m_pos = nullptr;
    CWizzardDlgList* m_pParent = nullptr;
};
