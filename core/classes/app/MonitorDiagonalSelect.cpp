/*
 * A modal dialog for the monitor's diagonal in inches. It offers a combo box listing 14 to 21 that
 * also takes typed digits, a note shown when the size was detected, and OK and Cancel buttons. The
 * template is built in code and registered under IDD during static initialization. DoDataExchange
 * moves the combo text to and from m_strDiagonal with at most two characters, and
 * OnEditchangeMonitor rewrites each edit to its numeric form.
 */
#include "core/classes/app/MonitorDiagonalSelect.h"

#include "core/classes/values/StringEx.h"
#include "platform/base/Resources.h"
#include "platform/ui/Controls.h"

IMPLEMENT_DYNAMIC(CMonitorDiagonalSelect, CDialog)

BEGIN_MESSAGE_MAP(CMonitorDiagonalSelect, CDialog)
    ON_WM_CREATE()
    ON_CBN_EDITCHANGE(CMonitorDiagonalSelect::IDC_MONITOR, OnEditchangeMonitor)
    // The template's own buttons carry ids of their own: they end the dialog as OK and Cancel do.
    ON_BN_CLICKED(CMonitorDiagonalSelect::IDC_OK, OnOK)
    ON_BN_CLICKED(CMonitorDiagonalSelect::IDC_CANCEL, OnOwnCancel)
END_MESSAGE_MAP()

namespace {

pellix::ui::DialogTemplate MonitorTemplate()
{
    using pellix::ui::Text;
    using D = CMonitorDiagonalSelect;
    pellix::ui::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 186;
    t.cy = 78;
    t.caption = Text("Dialog");
    const DWORD child = WS_CHILD | WS_VISIBLE;
    std::vector<CString> sizes;
    // These are the eight entries "14" to "21", given as texts for the list.
    for (int inches = 14; inches <= 21; ++inches)
        sizes.push_back(CStringEx::ltoa(inches));
    t.items = {
        {"COMBOBOX", {}, D::IDC_MONITOR, 7, 7, 60, 90, child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 0, sizes},
        {"STATIC", Text("Die Monitorgröße wurde sicher erkannt und kann daher nicht manuell verändert werden"),
         D::IDC_DETECTED_NOTE, 7, 26, 172, 24, child},
        {"BUTTON", Text("OK"), D::IDC_OK, 75, 57, 50, 14, child | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", Text("Abbrechen"), D::IDC_CANCEL, 129, 57, 50, 14, child | WS_TABSTOP},
    };
    return t;
}

// Registers the template under CMonitorDiagonalSelect::IDD in the "core" resource module when this
// file's statics are initialized.
const bool g_registered = [] {
    pellix::ui::RegisterDialogTemplate(pellix::RegisterResourceModule("core"), CMonitorDiagonalSelect::IDD,
                                       MonitorTemplate());
    return true;
}();

} // namespace

// The typed text is kept only when it reads back unchanged as a number; "019", for example,
// becomes "19".
CString pellix::core::MonitorDiagonalText(const CString& typed)
{
    const CString number = CStringEx::ltoa(CStringEx(typed).atoi());
    // Compared as texts: "x" and "0" have the same length, yet "x" must become "0".
    return number == typed ? typed : number;
}

// A nonzero detected value locks the combo box and shows the note (see OnInitDialog).
CMonitorDiagonalSelect::CMonitorDiagonalSelect(int diagonal, int detected, CWnd* pParent)
    : CDialog(IDD, pParent), m_strDiagonal(CStringEx::ltoa(diagonal)), m_nDetected(detected)
{
    (void)g_registered;
}

// This constructor starts the dialog at 17 inches.
CMonitorDiagonalSelect::CMonitorDiagonalSelect(CWnd* pParent) : CDialog(IDD, pParent), m_strDiagonal("17")
{
    (void)g_registered;
}

void CMonitorDiagonalSelect::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBString(pDX, IDC_MONITOR, m_strDiagonal);
    // A third character fails validation when the dialog's data are saved.
    DDV_MaxChars(pDX, m_strDiagonal, 2);
}

BOOL CMonitorDiagonalSelect::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* box = GetDlgItem(IDC_MONITOR))
        box->EnableWindow(m_nDetected ? FALSE : TRUE);
    if (CWnd* note = GetDlgItem(IDC_DETECTED_NOTE))
        note->ShowWindow(m_nDetected ? SW_SHOW : SW_HIDE);
    // TRUE leaves the default focus to the dialog.
    return TRUE;
}

int CMonitorDiagonalSelect::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    return 0;
}

void CMonitorDiagonalSelect::OnEditchangeMonitor()
{
    CWnd* box = GetDlgItem(IDC_MONITOR);
    if (!box)
        return;
    CString typed;
    box->GetWindowText(typed);
    const CString kept = pellix::core::MonitorDiagonalText(typed);
    // Only a changed text is written back, so normal digits leave the box untouched.
    if (kept != typed)
        box->SetWindowText(kept);
}

void CMonitorDiagonalSelect::OnOK()
{
    CDialog::OnOK();
}

// The template's "Abbrechen" button carries IDC_CANCEL, which the message map routes here, and the
// dialog ends just as IDCANCEL would end it.
void CMonitorDiagonalSelect::OnOwnCancel()
{
    CDialog::OnCancel();
}
