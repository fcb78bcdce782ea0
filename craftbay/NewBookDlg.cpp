/*
 * Runs the new-book and new-chapter dialogs. Each change to the title or heading is passed through
 * CTitleRules::Filter against the last accepted text, the kept text is written back to the edit,
 * and OK is enabled only while the rules accept it. The book dialog also shows a notice beside the
 * field when the title is taken, and on OK it hands itself to the optional store callback, which
 * decides whether the dialog may close. The chapter dialog lets the user browse for a text file
 * and asks before dropping a path that does not exist.
 */
#include "craftbay/NewBookDlg.h"
#include "craftbay/EditorIds.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/MessageSink.h"
#include "platform/base/FileSystem.h"

#include <filesystem>
#include <system_error>

namespace I = craftbay::ids;

BEGIN_MESSAGE_MAP(CNewBookDlg, CDialogEx)
    ON_EN_CHANGE(I::kBookTitle, OnChangeBuchtitel)
    ON_EN_CHANGE(I::kBookDescription, OnChangeEdtrBuchbeschreibung)
END_MESSAGE_MAP()

CNewBookDlg::CNewBookDlg(CEditorDoc* project, CWnd* parent)
    : CDialogEx(I::kNewBookDialog, parent), m_pProject(project)
{
    // Gives the rules the project's books before the first check runs from OnInitDialog.
    m_rules.LoadBooks(project);
}

void CNewBookDlg::SetTitel(const CString& title, const CString& description)
{
    m_strTitel = title;
    m_strBeschreibung = description;
    m_strOwn = title;
    // Reloads the rules with the preset title, so it is checked as this book's own title and not
    // as another book's.
    m_rules.LoadBooks(m_pProject, title);
}

void CNewBookDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, I::kBookDescription, m_BeschreibungEdit);
    DDX_Control(pDX, I::kBookTitle, m_TitelEdit);
    DDX_Text(pDX, I::kBookDescription, m_strBeschreibung);
    DDV_MaxChars(pDX, m_strBeschreibung, 150);
    DDX_Text(pDX, I::kBookTitle, m_strTitel);
    DDV_MaxChars(pDX, m_strTitel, CTitleRules::kBookTitleChars);
}

BOOL CNewBookDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_TitelEdit.SetFocus();
    m_TitelEdit.SetPromptText(CStringEx(22130));
    m_BeschreibungEdit.SetPromptText(CStringEx(22131));
    if (CWinAppEx* app = AfxGetAppEx()) {
        app->SetWndNoTranslation(&m_TitelEdit);
        app->SetWndNoTranslation(&m_BeschreibungEdit);
        app->Translate(this);
    }
    EnableToolTips(TRUE);
    TestDataValid();
    // FALSE because focus was set to the title edit explicitly; TRUE would let the dialog move it
    // to its first control.
    return FALSE;
}

void CNewBookDlg::TestDataValid()
{
    CString typed;
    m_TitelEdit.GetWindowText(typed);
    // When Filter drops something, the edit is reset to the kept text and the caret goes one place
    // back, to where the refused character was typed.
    const CString kept = CTitleRules::Filter(m_strTitel, typed);
    if (kept != typed) {
        int start = 0, end = 0;
        m_TitelEdit.GetSel(start, end);
        m_TitelEdit.SetWindowText(kept);
        m_TitelEdit.SetSel(start > 0 ? start - 1 : 0, start > 0 ? start - 1 : 0);
    }
    m_strTitel = kept;
    m_BeschreibungEdit.GetWindowText(m_strBeschreibung);
    // OK follows the rules on every change to either edit.
    GetDlgItem(IDOK)->EnableWindow(m_rules.BookTitleOk(m_strTitel));
    const CString taken = m_rules.BookTitleTaken(m_strTitel) ? pellix::Translated("Dieser Name existiert bereits") : CString();
    CString shown;
    GetDlgItemText(I::kBookTitleTaken, shown);
    // The notice is only rewritten when its text differs from what is shown.
    if (shown != taken)
        SetDlgItemText(I::kBookTitleTaken, taken);
}

void CNewBookDlg::OnChangeBuchtitel() { TestDataValid(); }

void CNewBookDlg::OnChangeEdtrBuchbeschreibung() { TestDataValid(); }

void CNewBookDlg::OnOK()
{
    // UpdateData fails when a DDV limit is exceeded, for example a description over 150
    // characters; the title is checked again because DDX accepts what the rules may not.
    if (!UpdateData(TRUE) || !m_rules.BookTitleOk(m_strTitel))
        return;
    // Trimmed after the check, so the store callback and GetTitel see the title without
    // surrounding spaces.
    m_strTitel.Trim();
    if (m_store) {
        // The dialog belongs to the caller of DoModal, below this on the stack: only its window
        // may have gone while the store's boxes ran.
        const bool stored = m_store(*this);
        if (!GetSafeHwnd())
            return;
        if (!stored) {
            TestDataValid(); // a title taken meanwhile says so beside the field
            return;
        }
    }
    EndDialog(IDOK);
}

// --- A new chapter ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CNewKapitelDlg, CDialogEx)
    ON_BN_CLICKED(I::kBrowse, OnBrowseTextfile)
    ON_EN_CHANGE(I::kHeading, OnChangeUeberschrift)
END_MESSAGE_MAP()

CNewKapitelDlg::CNewKapitelDlg(CEditorDoc* project, CWnd* parent) : CDialogEx(I::kNewKapitelDialog, parent)
{
    // The other chapters' headings are loaded for HeadingOk.
    m_rules.LoadHeadings(project);
}

void CNewKapitelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Text(pDX, I::kDescription, m_strBeschreibung);
    DDV_MaxChars(pDX, m_strBeschreibung, 100);
    DDX_Text(pDX, I::kTextFile, m_strTextFile);
    DDX_Text(pDX, I::kHeading, m_strUeberschrift);
    DDV_MaxChars(pDX, m_strUeberschrift, CTitleRules::kHeadingChars);
}

BOOL CNewKapitelDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    EnableToolTips(TRUE);
    GetDlgItem(I::kHeading)->SetFocus();
    // Runs the filter once so OK starts enabled or disabled according to the initial heading.
    OnChangeUeberschrift();
    return FALSE;
}

void CNewKapitelDlg::OnChangeUeberschrift()
{
    CString typed;
    GetDlgItemText(I::kHeading, typed);
    const CString kept = CTitleRules::Filter(m_strUeberschrift, typed);
    if (kept != typed)
        SetDlgItemText(I::kHeading, kept);
    m_strUeberschrift = kept;
    GetDlgItem(IDOK)->EnableWindow(m_rules.HeadingOk(m_strUeberschrift));
}

void CNewKapitelDlg::OnBrowseTextfile()
{
    // Reads the edits first so the file dialog starts from the typed path; UpdateData(FALSE)
    // afterwards writes the chosen path back together with the other fields.
    UpdateData(TRUE);
    CFileDialog dialog(TRUE, "txt", m_strTextFile.IsEmpty() ? "*.txt" : m_strTextFile.GetString(),
                       OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, CStringEx(27018), this);
    if (dialog.DoModal() == IDOK) {
        m_strTextFile = dialog.GetPathName();
        UpdateData(FALSE);
    }
    if (CWinAppEx* app = AfxGetAppEx()) {
        // The three fields hold typed text, so they are excluded before the dialog is translated.
        for (int id : {I::kHeading, I::kDescription, I::kTextFile})
            app->SetWndNoTranslation(GetDlgItem(id));
        app->Translate(this);
    }
}

void CNewKapitelDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_strTextFile.Trim();
    m_strUeberschrift.Trim();
    std::error_code error;
    // An empty path means no text file. With the error_code overload, exists returns false instead
    // of throwing when the check fails, so an unreadable path also leads to the question: Yes
    // clears the path and closes, No keeps the dialog open.
    if (!m_strTextFile.IsEmpty() && !std::filesystem::exists(pellix::ToNativePath(m_strTextFile), error)) {
        if (::MessageBox(GetSafeHwnd(), m_strTextFile + "\r\n" + CString(CStringEx(22001)), CStringEx(27020),
                         MB_YESNO) != IDYES)
            return;
        m_strTextFile.Empty();
    }
    EndDialog(IDOK);
}
