/*
 * Builds the saving notice; once the base dialog has initialised, its window texts are translated.
 */
#include "pellix/dialogs/SavingDlg.h"

#include "pellix/panes/ShellAccess.h"

CSavingDlg::CSavingDlg(CWnd* pParent) : CDialog(static_cast<UINT>(IDD), pParent) {}

CSavingDlg::~CSavingDlg() = default;

BOOL CSavingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    pellix::panes::TranslateWindow(this);
    return TRUE;
}
