// One reading, from the chapter selected in the book tree to the results in the profile.
#include "pellix/reading/TreeBookCtrl.h"

BOOL CTreeBookCtrl::StartReading(CTextProp* /*pProp*/)
{
    return FALSE;
}
