/*
 * Shows one picture scaled into its control above the caption, falling back to AllesGesammelt.bmp
 * in the program folder. The constructor resolves the path, reads the natural size and raises the
 * wait cursor, which OnInitDialog lowers after sizing the control and loading the fitted bitmap.
 */
#include "pellix/dialogs/ShowPictureDialog.h"

#include "core/classes/app/ModalDialogGuard.h"
#include "core/classes/app/WinAppEx.h"
#include "pellix/panes/PictureFit.h"
#include "pellix/panes/ShellAccess.h"

namespace {
constexpr UINT kCollectText = 61273;         // "Sammeln!"
constexpr UINT kPrintAndCollectText = 61301; // "Drucken und Sammeln!"
} // namespace

BEGIN_MESSAGE_MAP(CShowPictureDialog, CDialog)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CShowPictureDialog::CShowPictureDialog(CWnd* pParent, const CString& strPicture)
    : CDialog(static_cast<UINT>(IDD), pParent)
{
    // Lowered only at the end of OnInitDialog, so it spans construction through the fitted load.
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
    m_strPicture = pellix::panes::FileExists(strPicture) ? CFileName(strPicture)
                                                         : pellix::panes::BaseFolder() ^ "AllesGesammelt.bmp";
    CBitmapEx picture;
    if (picture.Load(m_strPicture)) {
        const CSize size = picture.GetBitmapSize();
        m_nWidth = size.cx;
        m_nHeight = size.cy;
    }
}

CShowPictureDialog::~CShowPictureDialog() = default;

INT_PTR CShowPictureDialog::DoModal()
{
    // Held for the whole modal loop, until the dialog closes.
    pellix::core::ModalDialogGuard noNetworkEnd;
    return CDialog::DoModal();
}

void CShowPictureDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, kPicture, m_picture);
    DDX_Text(pDX, kCaption, m_strCaption);
}

int CShowPictureDialog::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CDialog::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

BOOL CShowPictureDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strTitle);
    // Order matters: size the control, cut it above the caption, then fit the bitmap to the final
    // client rectangle.
    m_picture.AdaptSizeToView(1);
    KeepPictureAboveCaption();
    ReloadPicture();
    if (m_strCaption.IsEmpty()) {
        // The reward of a reading: collecting is the way out, printing collects as well.
        m_btnCancel.SetWindowText(pellix::panes::TranslatedText(kCollectText));
        m_btnOK.SetWindowText(pellix::panes::TranslatedText(kPrintAndCollectText));
    }
    if (CWinAppEx* app = AfxGetAppEx()) {
        // Excluded before Translate so the given caption text stays as set.
        app->SetWndNoTranslation(GetDlgItem(kCaption));
        app->Translate(this);
    }
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
    return TRUE;
}

// Fitted to the whole dialog the picture would run under the caption and the buttons, which
// would then be drawn over it: it ends a little above the caption.
void CShowPictureDialog::KeepPictureAboveCaption()
{
    CWnd* caption = GetDlgItem(kCaption);
    if (!m_picture.GetSafeHwnd() || !caption)
        return;
    CRect picture, below;
    m_picture.GetWindowRect(&picture);
    ScreenToClient(&picture);
    caption->GetWindowRect(&below);
    ScreenToClient(&below);
    // E.g. a caption top of 300 gives 296, so a picture from 10 to 320 becomes 286 high. A bottom
    // not below the top leaves it alone.
    const int bottom = below.top - 4;
    if (picture.bottom > bottom && bottom > picture.top)
        m_picture.MoveWindow(picture.left, picture.top, picture.Width(), bottom - picture.top);
}

void CShowPictureDialog::ReloadPicture()
{
    if (!m_picture.GetSafeHwnd())
        return;
    CRect control;
    m_picture.GetClientRect(&control);
    const CRect fit = pellix::panes::FitPicture(CSize(m_nWidth, m_nHeight), control);
    // An empty fit or a failed load leaves the current bitmap shown.
    if (fit.IsRectEmpty())
        return;
    auto bitmap = std::make_unique<CBitmapEx>();
    if (!bitmap->Load(m_strPicture, fit.Width(), fit.Height()))
        return;
    m_picture.SetBitmap(static_cast<HBITMAP>(bitmap->GetSafeHandle()));
    // Kept in the member so the handle stays valid while shown; the replaced bitmap is freed only
    // after SetBitmap.
    m_pBitmap = std::move(bitmap);
}

void CShowPictureDialog::OnOK()
{
    CDialog::OnOK();
}
