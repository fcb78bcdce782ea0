#include "pellix/reading/LesenView.h"

#include "pellix/reading/TreeBookCtrl.h"

// The reward picture a reading left for printing, one page.
BOOL CLesenView::OnPreparePrinting(CPrintInfo* pInfo)
{
    if (!pInfo)
        return FALSE;
    pInfo->SetMinPage(1);
    pInfo->SetMaxPage(1);
    return DoPreparePrinting(pInfo);
}

void CLesenView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    PrintPicture(pDC, pInfo, m_ctrlBookTree.m_strPrintPicture);
}
