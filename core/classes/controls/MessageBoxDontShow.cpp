/*
 * Shows one silenceable message and keeps its state in the user's registry. DoModal opens the key,
 * creating it if needed, and reads the switch (the key's default value) and the message's marker.
 * It shows the dialog only when neither of them suppresses the message, and after an OK with the
 * box checked it writes the marker. GetShowState, SetShowState and DeleteMarker work on the same
 * key.
 */
#include "core/classes/controls/MessageBoxDontShow.h"

#include "core/classes/app/CompanyKey.h"
#include "core/classes/app/ModalDialogGuard.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/Registry.h"
#include "platform/base/Resources.h"
#include "platform/ui/WinApp.h"

#include <string>

namespace {
// This value means every marker in DeleteMarker and the template's caption in OnInitDialog.
constexpr UINT kAllMarkers = 0xFFFFFFFF;
constexpr char kSubKey[] = "MessageBoxDontShow";

CString MarkerName(UINT messageId)
{
    // The marker's name is the decimal id: 27320 becomes "27320".
    return CString(std::to_string(messageId).c_str());
}
} // namespace

IMPLEMENT_DYNAMIC(CMessageBoxDontShow, CDialog)

CMessageBoxDontShow::CMessageBoxDontShow(UINT messageId, UINT captionId, CWnd* pParent, UINT offerCancel)
    : CDialog(IDD, pParent), m_strMessage(CStringEx(messageId)), m_bOfferCancel(offerCancel), m_nCaptionID(captionId),
      m_nMessageID(messageId)
{
}

CString CMessageBoxDontShow::KeyPath()
{
    return pellix::core::CompanyAppKeyPath() + "\\" + kSubKey;
}

INT_PTR CMessageBoxDontShow::DoModal()
{
    const CString path = KeyPath();
    CRegKey key;
    // A key created here gets the switch 0, so messages show unless marked.
    if (key.Open(HKEY_CURRENT_USER, path, KEY_READ | KEY_WRITE) != ERROR_SUCCESS &&
        key.Create(HKEY_CURRENT_USER, path, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE) == ERROR_SUCCESS)
        key.SetDWORDValue(nullptr, 0);

    DWORD suppressAll = 0;
    // When the key can neither be opened nor created, nothing is suppressed and nothing is stored.
    if (key.m_hKey)
        key.QueryDWORDValue(nullptr, suppressAll);
    INT_PTR result = IDOK;
    // A nonzero switch leaves the result at IDOK without showing the box.
    if (!suppressAll) {
        DWORD type = 0;
        DWORD data = 0;
        ULONG size = sizeof data;
        // Only a REG_DWORD value counts as a marker; its data is ignored.
        const bool marked = key.m_hKey && key.QueryValue(MarkerName(m_nMessageID), &type, &data, &size) == ERROR_SUCCESS &&
                            type == REG_DWORD;
        if (!marked) {
            pellix::core::ModalDialogGuard guard;
            result = CDialog::DoModal();
        }
    }
    // Without Cancel, every ending of the box answers IDOK.
    if (!m_bOfferCancel)
        result = IDOK;
    // Only OK reads the box back, so Cancel and Escape store nothing.
    if (m_bDontShow && key.m_hKey)
        key.SetDWORDValue(MarkerName(m_nMessageID), 0);
    key.Close();
    return result;
}

BOOL CMessageBoxDontShow::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWinAppEx* app = AfxGetAppEx()) {
        app->SetWndNoTranslation(nullptr);
        app->Translate(this);
    }
    if (!m_bOfferCancel)
        m_btnCancel.ShowWindow(SW_HIDE);
    // 0 takes the application's name, 0xFFFFFFFF keeps the template's caption, and any other value
    // is a string id.
    if (m_nCaptionID == 0) {
        const char* app = AfxGetAppName();
        SetWindowText(app ? app : "");
    } else if (m_nCaptionID != kAllMarkers) {
        SetWindowText(CStringEx(m_nCaptionID));
    }
    return TRUE;
}

void CMessageBoxDontShow::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDOK, m_btnOK);
    // Control 1229 shows the message; 1230 is the check box.
    DDX_Text(pDX, 1229, m_strMessage);
    DDX_Check(pDX, 1230, m_bDontShow);
}

void CMessageBoxDontShow::OnOK()
{
    CDialog::OnOK();
}

int CMessageBoxDontShow::GetShowState()
{
    CRegKey key;
    if (key.Open(HKEY_CURRENT_USER, KeyPath(), KEY_READ) != ERROR_SUCCESS)
        return 1;
    DWORD value = 0;
    if (key.QueryDWORDValue(nullptr, value) != ERROR_SUCCESS)
        return 1;
    // A nonzero switch gives 0 and a zero switch gives 2; a missing key or switch gives 1.
    return value ? 0 : 2;
}

void CMessageBoxDontShow::SetShowState(int state)
{
    if (state == 1) {
        // Deleting the whole subkey removes the switch along with the markers.
        DeleteMarker(kAllMarkers);
        return;
    }
    if (state != 0 && state != 2)
        return;
    CRegKey key;
    if (key.Create(HKEY_CURRENT_USER, KeyPath(), nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE) == ERROR_SUCCESS)
        key.SetDWORDValue(nullptr, state == 0 ? 1 : 0);
}

void CMessageBoxDontShow::DeleteMarker(UINT messageId)
{
    CRegKey key;
    if (messageId == kAllMarkers) {
        // Deleting from the parent key removes the subkey with all its values.
        if (key.Open(HKEY_CURRENT_USER, pellix::core::CompanyAppKeyPath(), KEY_READ | KEY_WRITE) == ERROR_SUCCESS)
            key.RecurseDeleteKey(kSubKey);
        return;
    }
    if (key.Open(HKEY_CURRENT_USER, KeyPath(), KEY_READ | KEY_WRITE) == ERROR_SUCCESS)
        key.DeleteValue(MarkerName(messageId));
}
