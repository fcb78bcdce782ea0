#include "boxtree/BoxtreeProgressDlg.h"

#include "boxtree/BoxtreeProgress_p.h"
#include "platform/base/Resources.h"

#include <QApplication>

IMPLEMENT_DYNAMIC(CBoxtreeProgressDlg, CDialog)

// Horizontal scrolling goes to the default handling, which is what an empty map gives.
BEGIN_MESSAGE_MAP(CBoxtreeProgressDlg, CDialog)
END_MESSAGE_MAP()

namespace {

pellix::ResourceModuleRegistration g_module("boxtree");

pellix::ui::DialogTemplate ProgressTemplate()
{
    pellix::ui::DialogTemplate t;
    t.style = WS_POPUP | DS_MODALFRAME | DS_CENTER;
    t.cx = 223;
    t.cy = 28;
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    t.items = {{"msctls_progress32", pellix::ui::Text("Progress1"), CBoxtreeProgressDlg::IDC_PROGRESS, 7, 7, 209, 14,
                WS_CHILD | WS_VISIBLE | WS_BORDER}};
    return t;
}

// The dialog for the length of one save.
class DialogProgress : public boxtree::SaveProgress {
public:
    DialogProgress()
    {
        // Without a widget application (a tool run headless) there is nothing to show.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
            m_created = m_dlg.CreateModeless(nullptr);
    }
    ~DialogProgress() override
    {
        if (m_created)
            m_dlg.DestroyWindow();
    }
    CProgressCtrl* Control() override { return m_created ? &m_dlg.m_Progress : nullptr; }
    void SetRange32(int nLower, int nUpper) override
    {
        if (m_created)
            m_dlg.m_Progress.SetRange32(nLower, nUpper);
    }

private:
    CBoxtreeProgressDlg m_dlg;
    BOOL m_created = FALSE;
};

const bool g_installed = [] {
    pellix::ui::RegisterDialogTemplate(g_module, CBoxtreeProgressDlg::IDD, ProgressTemplate());
    // The save runs on the user-interface thread without a message loop: paint each step now.
    boxtree::SetProgressStepper([](CProgressCtrl* p) {
        p->StepIt();
        p->UpdateWindow();
    });
    boxtree::SetSaveProgressFactory([]() -> std::unique_ptr<boxtree::SaveProgress> {
        return std::make_unique<DialogProgress>();
    });
    return true;
}();

} // namespace

CBoxtreeProgressDlg::CBoxtreeProgressDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CBoxtreeProgressDlg::CreateModeless(CWnd* pParentWnd)
{
    auto tmpl = pellix::FindTypedResource<pellix::ui::DialogTemplate>(g_module, pellix::ResourceKind::Dialog, IDD);
    if (!tmpl || !CreateIndirect(*tmpl, pParentWnd))
        return FALSE;
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return TRUE;
}

void CBoxtreeProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS, m_Progress);
}

BOOL CBoxtreeProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_Progress.SetStep(1);
    return TRUE;
}
