#include "pellix/reading/LesenView.h"

// Printing the reward picture a reading left comes with the print station's work.
BOOL CLesenView::OnPreparePrinting(CPrintInfo*)
{
    return FALSE;
}

void CLesenView::OnPrint(CDC*, CPrintInfo*)
{
}
