/*
 * The colour dialog's template is registered with the module at static initialisation, and each
 * button edits the public colour fields directly. The two pick buttons open the system colour
 * chooser on one colour each, and Standard copies back the colours SetStandard took. The caller
 * fills the dialog from settings with operator= and reads m_nColour1 and m_nColour2 after DoModal.
 */
#include "FarbenDialog.h"

#include "DiagnoseStrings.h"
#include "Einstellungen.h"
#include "Templates_p.h"
#include "platform/ui/QtSink.h"

using namespace diagnose;

IMPLEMENT_DYNAMIC(CDiagnoseFarbenDialog, CDialog)

BEGIN_MESSAGE_MAP(CDiagnoseFarbenDialog, CDialog)
    ON_BN_CLICKED(CDiagnoseFarbenDialog::IDC_WORD, OnWordColour)
    ON_BN_CLICKED(CDiagnoseFarbenDialog::IDC_FIX, OnFixColour)
    ON_BN_CLICKED(CDiagnoseFarbenDialog::IDC_STANDARD, OnStandard)
END_MESSAGE_MAP()

namespace {

// The lambda runs once at static initialisation; the constructor names g_registered so that the
// registration is referenced wherever the dialog is built.
const bool g_registered = [] {
    using D = CDiagnoseFarbenDialog;
    auto t = Template("Farben", 170, 80);
    t.items = {Button("Farbe des Wortes ...", D::IDC_WORD, 7, 7, 156),
               Button("Farbe der Fixationsmarke ...", D::IDC_FIX, 7, 25, 156),
               Button("Standard", D::IDC_STANDARD, 7, 59)};
    AddOkCancel(t, 59);
    pellix::ui::RegisterDialogTemplate(DiagnoseModuleHandle(), D::IDD, std::move(t));
    return true;
}();

// The colour dialog; the colour stays when it is cancelled.
void PickColour(CWnd* parent, COLORREF& colour)
{
    CColorDialog dlg(colour, 0, parent);
    if (dlg.DoModal() == IDOK)
        colour = dlg.GetColor() & 0xFFFFFF;
}

} // namespace

// IDD must match the id the template was registered under.
CDiagnoseFarbenDialog::CDiagnoseFarbenDialog(CWnd* pParent) : CDialog(IDD, pParent)
{
    (void)g_registered;
}

void CDiagnoseFarbenDialog::SetStandard(const CEinstellungenDialog& defaults)
{
    m_nStandard1 = defaults.m_nColour1;
    m_nStandard2 = defaults.m_nColour2;
}

CDiagnoseFarbenDialog& CDiagnoseFarbenDialog::operator=(const CEinstellungenDialog& settings)
{
    m_nColour1 = settings.m_nColour1;
    m_nColour2 = settings.m_nColour2;
    return *this;
}

BOOL CDiagnoseFarbenDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    diagnose::TranslateWindow(this);
    return TRUE;
}

void CDiagnoseFarbenDialog::OnWordColour() { PickColour(this, m_nColour1); }
void CDiagnoseFarbenDialog::OnFixColour() { PickColour(this, m_nColour2); }

void CDiagnoseFarbenDialog::OnStandard()
{
    // Only the fields change; the template has no control that shows a colour, so there is nothing
    // to update on screen.
    m_nColour1 = m_nStandard1;
    m_nColour2 = m_nStandard2;
}
