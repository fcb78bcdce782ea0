#include "pellix/app/AboutDlg.h"

#include "pellix/app/PellixApp.h"
#include "platform/ui/ShellExecute.h"

namespace {
constexpr int kFitTexts = -1; // LVSCW_AUTOSIZE: the column as wide as its widest text
} // namespace

IMPLEMENT_DYNAMIC(CAboutDlg, CDialog)

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_NOTIFY(NM_DBLCLK, CAboutDlg::kIdList, OnDblclkList)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kIdList, m_List);
}

BOOL CAboutDlg::OnInitDialog()
{
    CWinAppEx* app = AfxGetAppEx();
    // The version and the free line are the program's own texts, never translated.
    if (app) {
        app->SetWndNoTranslation(GetDlgItem(kIdVersion));
        app->SetWndNoTranslation(GetDlgItem(kIdSecondLine));
    }
    CDialog::OnInitDialog();
    CPellixApp* pellixApp = PellixApp();
    SetDlgItemText(kIdVersion, pellixApp ? pellixApp->m_strVersionText : CString());
    SetDlgItemText(kIdSecondLine, "");
    if (app) {
        app->GetSystemInfo(m_List);
        const int row = m_List.InsertItem(m_List.GetItemCount(), "Build");
        m_List.SetItemText(row, 1, "214");
        app->Translate(this);
    }
    // Every label and value shows whole: the labels' column as wide as its widest text, the
    // values' column the rest of the list, or wider (with a scroll bar) where a value needs it.
    m_List.SetColumnWidth(0, kFitTexts);
    m_List.SetColumnWidth(1, kFitTexts);
    CRect client;
    m_List.GetClientRect(&client);
    const int inside = client.Width() - 2 * GetSystemMetrics(SM_CXEDGE); // within the list's frame
    if (const int rest = inside - m_List.GetColumnWidth(0); m_List.GetColumnWidth(1) < rest)
        m_List.SetColumnWidth(1, rest);
    return TRUE;
}

BOOL CAboutDlg::OpenRowFile(int row)
{
    if (row < 0 || row >= m_List.GetItemCount())
        return FALSE;
    const CFileName file(m_List.GetItemText(row, 1));
    if (file.IsEmpty() || !file.Exist() || file.IsDir())
        return FALSE;
    const HINSTANCE result = ShellExecute(GetSafeHwnd(), "open", file, nullptr, file.GetPath(), SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32 ? TRUE : FALSE;
}

void CAboutDlg::OnDblclkList(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* item = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    OpenRowFile(item ? item->iItem : -1);
    if (pResult)
        *pResult = 0;
}
