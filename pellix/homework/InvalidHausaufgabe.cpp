/*
 * Shows the type of a homework task that cannot be done here, next to a reload button. On each
 * view update, FindTaskType reads the name from the first settings file on the removable volumes.
 * If there is no such file, or it fails to open, the bracketed translated error text is used
 * instead. DDX then copies the result into the kType control, and the window is translated. Every
 * area except the reload button is painted white, and the button asks the tree to refresh.
 */
#include "pellix/homework/InvalidHausaufgabe.h"

#include "core/classes/app/WinAppEx.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "outside/diagnose/Einstellungen.h"
#include "pellix/app/Messages.h"
#include "pellix/homework/HomeworkPaneRules.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/tree/LeftView.h"
#include "platform/base/Paths.h"

using namespace pellix::homework;

IMPLEMENT_DYNCREATE(CInvalidHausaufgabe, CFormView)

BEGIN_MESSAGE_MAP(CInvalidHausaufgabe, CFormView)
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(CInvalidHausaufgabe::kReload, OnReload)
END_MESSAGE_MAP()

CInvalidHausaufgabe::CInvalidHausaufgabe()
    : CFormView(static_cast<UINT>(IDD)), m_brushWhite(RGB(255, 255, 255))
{
}

CInvalidHausaufgabe::~CInvalidHausaufgabe() = default;

void CInvalidHausaufgabe::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Text(pDX, kType, m_strType);
}

CString CInvalidHausaufgabe::FindTaskType()
{
    // The error text stays as the result unless a file is found and opens; only the first file
    // found is tried.
    CString type = "<" + pellix::panes::TranslatedText(kIdsError) + ">";
    // Removable media take the place of the floppy drive: the first settings file on them names
    // the task's type.
    const CString file = FindSettingsFile(pellix::paths::RemovableVolumes(), diagnose::Str(diagnose::kIdSettingsExtension));
    if (!file.IsEmpty()) {
        CEinstellungenDialog settings(nullptr, "");
        if (settings.OnOpenDocument(file, FALSE))
            type = settings.m_strName;
    }
    return type;
}

void CInvalidHausaufgabe::OnUpdate(CView*, LPARAM, CObject*)
{
    m_strType = FindTaskType();
    // FALSE copies m_strType into the control, so it must follow the lookup.
    UpdateData(FALSE);
    pellix::panes::TranslateWindow(this);
}

void CInvalidHausaufgabe::OnReload()
{
    // Does nothing while the tree is absent or has no window. Posting returns before the tree
    // refreshes.
    if (CLeftView* tree = GetLeftView(); tree && tree->GetSafeHwnd())
        tree->PostMessage(WM_TREEREFRESH, 0, 0);
}

HBRUSH CInvalidHausaufgabe::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The reload button keeps the framework's colours; every other control and the view itself get
    // white.
    if (pWnd && pWnd != this && pWnd->GetDlgCtrlID() == static_cast<int>(kReload))
        return CFormView::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkColor(RGB(255, 255, 255));
    return m_brushWhite;
}

BOOL CInvalidHausaufgabe::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillRect(&client, &m_brushWhite);
    // TRUE tells the framework the background is already erased.
    return TRUE;
}
