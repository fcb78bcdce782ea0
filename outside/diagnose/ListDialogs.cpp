/*
 * Registers three dialog templates at static initialisation and implements the word-list tree's
 * small dialogs on them. On OK, both name dialogs read the edit field, trim it, and check it with
 * DiagnoseIsSafeName and a duplicate test. On failure they show a message and stay open; otherwise
 * they store m_strName and close. The details dialog shows a list taken either from a homework
 * frame through GetFromFrame before DoModal or from its path in OnInitDialog.
 */
#include "ListDialogs.h"

#include "DiagnoseStrings.h"
#include "Templates_p.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/FieldLimit.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

using namespace diagnose;

namespace {

const bool g_registered = [] {
    auto f = Template("Neuer Ordner", 200, 62);
    f.items = {Label("Name des Ordners", 7, 7, 186), Edit(CNewListFolderDlg::IDC_NAME, 7, 18, 186)};
    AddOkCancel(f, 41);
    pellix::ui::RegisterDialogTemplate(DiagnoseModuleHandle(), CNewListFolderDlg::IDD, std::move(f));
    auto l = Template("Neue Wortliste", 200, 74);
    l.items = {Label("Name der Wortliste", 7, 7, 186), Edit(CNewWortlisteDialog::IDC_NAME, 7, 18, 186),
               Label("", 7, 35, 186, 10, CNewWortlisteDialog::IDC_NOTE)};
    AddOkCancel(l, 53);
    pellix::ui::RegisterDialogTemplate(DiagnoseModuleHandle(), CNewWortlisteDialog::IDD, std::move(l));
    auto d = Template("Details zur Wortliste", 240, 200);
    d.items = {Label("Beschreibung", 7, 7, 226),
               {"STATIC", {}, CWortListDetailsDlg::IDC_DESCRIPTION, 7, 18, 226, 20, kChild},
               Label("Anweisung", 7, 40, 226),
               {"STATIC", {}, CWortListDetailsDlg::IDC_INSTRUCTION, 7, 51, 226, 20, kChild},
               {"STATIC", {}, CWortListDetailsDlg::IDC_COUNT, 7, 73, 226, 10, kChild},
               {"LISTBOX", {}, CWortListDetailsDlg::IDC_WORDS, 7, 85, 226, 88, kChild | WS_BORDER | WS_VSCROLL}};
    d.items.push_back(Button("OK", IDOK, 183, 179, 50, 14, BS_DEFPUSHBUTTON));
    pellix::ui::RegisterDialogTemplate(DiagnoseModuleHandle(), CWortListDetailsDlg::IDD, std::move(d));
    return true;
}();

} // namespace

// For example, ".hidden", "-x" and "a:b" are refused; a name of 100 characters passes and one of
// 101 does not.
bool DiagnoseIsSafeName(const CString& name)
{
    if (name.IsEmpty() || name.GetLength() > 100 || name == "." || name == ".." || name[0] == '-' || name[0] == '.')
        return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // The control-character test comes first, so a zero byte is refused there and never
        // reaches strchr, which would match the string's terminator.
        if (c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c))
            return false;
    }
    return true;
}

// ---- New folder

IMPLEMENT_DYNAMIC(CNewListFolderDlg, CDialog)

CNewListFolderDlg::CNewListFolderDlg(CWnd* pParent, const CMapStringToPtr& folders)
    : CDialog(IDD, pParent), m_Folders(folders)
{
    (void)g_registered;
}

BOOL CNewListFolderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    diagnose::TranslateWindow(this);
    return TRUE;
}

void CNewListFolderDlg::OnOK()
{
    CString name;
    GetDlgItemText(IDC_NAME, name);
    name.Trim();
    void* existing = nullptr;
    // A bad name and a name already in the caller's map get the same message, and the dialog stays
    // open.
    if (!DiagnoseIsSafeName(name) || m_Folders.Lookup(name, existing)) {
        Say(this, "Bitte geben Sie einen neuen Ordnernamen ein.", MB_ICONEXCLAMATION);
        return;
    }
    m_strName = name;
    CDialog::OnOK();
}

// ---- New list

IMPLEMENT_DYNAMIC(CNewWortlisteDialog, CDialog)

CNewWortlisteDialog::CNewWortlisteDialog(CWnd* pParent) : CDialog(IDD, pParent)
{
    (void)g_registered;
}

// The folder and the proposal are set before the base DoModal so that OnInitDialog and OnOK can
// use them; a null proposal gives an empty field.
INT_PTR CNewWortlisteDialog::DoModal(const CString& folder, const char* proposal)
{
    m_strFolder = folder;
    m_strName = proposal ? proposal : "";
    return CDialog::DoModal();
}

BOOL CNewWortlisteDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    diagnose::TranslateWindow(this);
    SetDlgItemText(IDC_NAME, m_strName);
    // The field stops at the limit and says it; a longer proposal is refused by OK.
    static_cast<CEdit*>(GetDlgItem(IDC_NAME))->SetLimitText(kListNameChars);
    SetDlgItemText(IDC_NOTE, pellix::ui::MaxCharsNote(kListNameChars));
    return TRUE;
}

void CNewWortlisteDialog::OnOK()
{
    CString name;
    GetDlgItemText(IDC_NAME, name);
    name.Trim();
    bool exists = false;
    // The file test runs only for a safe name and a known folder; with an empty folder, any safe
    // name passes. The error_code overload of exists returns false on error instead of throwing.
    if (DiagnoseIsSafeName(name) && !m_strFolder.IsEmpty()) {
        std::error_code ec;
        // The path is the folder, a slash, the name and the list extension string, converted to
        // the native form.
        exists = std::filesystem::exists(pellix::ToNativePath(m_strFolder + "/" + name + Str(kIdListExtension)), ec);
    }
    if (!DiagnoseIsSafeName(name) || exists) {
        Say(this, "Bitte geben Sie einen neuen Namen für die Wortliste ein.", MB_ICONEXCLAMATION);
        return;
    }
    // Length is checked after the safe-name test, so an unsafe name of 26 characters gets the name
    // message; a safe one gets the length message.
    if (name.GetLength() > kListNameChars) {
        MessageBox(pellix::ui::MaxCharsMessage(kListNameChars), nullptr, MB_ICONEXCLAMATION);
        return;
    }
    m_strName = name;
    CDialog::OnOK();
}

// ---- Details

IMPLEMENT_DYNAMIC(CWortListDetailsDlg, CDialog)

CWortListDetailsDlg::CWortListDetailsDlg(CWnd* pParent, const CString& path, CPoint, CView*, HTREEITEM, DWORD,
                                         const CString&)
    : CDialog(IDD, pParent), m_strPath(path)
{
    (void)g_registered;
}

// On success, the list is marked as coming from the frame so that OnInitDialog does not open the
// path over it.
int CWortListDetailsDlg::GetFromFrame(CBoxtreeFrame& frame)
{
    if (!m_Liste.GetFromFrame(frame))
        return 0;
    m_bFromFrame = true;
    return 1;
}

BOOL CWortListDetailsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    diagnose::TranslateWindow(this);
    if (!m_bFromFrame && !m_strPath.IsEmpty())
        m_Liste.OnOpenDocument(m_strPath, FALSE); // a missing list shows empty details
    SetDlgItemText(IDC_DESCRIPTION, m_Liste.m_strBeschreibung);
    SetDlgItemText(IDC_INSTRUCTION, m_Liste.m_strAnweisung);
    // 64 bytes hold any int in decimal plus the trailing space.
    char count[64];
    std::snprintf(count, sizeof count, "%d ", m_Liste.GetWortAnzahl());
    SetDlgItemText(IDC_COUNT, CString(count) + pellix::Translated(pellix::ui::Text("Wörter")));
    auto* words = static_cast<CListBox*>(GetDlgItem(IDC_WORDS));
    for (const CWortObj& w : m_Liste.m_Woerter) {
        CString word = w.GetWort();
        if (m_bSchweiz)
            word.Replace("\xDF", "ss");
        words->AddString(word);
    }
    return TRUE;
}
