#include "pellix/dialogs/RenameObjectDialog.h"

#include "core/classes/app/WinAppEx.h"
#include "craftbay/TitleRules.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "pellix/PellixDoc.h"
#include "pellix/books/BookRules.h"
#include "pellix/dialogs/RenameRule.h"
#include "pellix/dialogs/RenameTarget.h"
#include "pellix/panes/ShellAccess.h"
#include "platform/ui/FieldLimit.h"

namespace {
constexpr UINT kNothingSelected = 61262; // "Es ist kein Objekt markiert, ..."
constexpr UINT kReallyRename = 61263;    // "Wollen Sie dieses Objekt wirklich umbenennen?"
constexpr UINT kErrorCaption = 27020;    // "Fehler"
constexpr UINT kNameTaken = 61279;       // "Dieser Name existiert bereits"
} // namespace

BEGIN_MESSAGE_MAP(CRenameObjectDialog, CDialog)
    ON_EN_CHANGE(CRenameObjectDialog::kNewName, OnChangeNewName)
END_MESSAGE_MAP()

CRenameObjectDialog::CRenameObjectDialog(CWnd* pParent)
    : CDialog(static_cast<UINT>(IDD), pParent), m_pParentView(pParent), m_pDoc(pellix::panes::TreeDocument())
{
}

CRenameObjectDialog::~CRenameObjectDialog() = default;

void CRenameObjectDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Text(pDX, kOldName, m_strOldName);
    DDX_Text(pDX, kNewName, m_strNewName);
    if (m_nMaxChars > 0)
        DDV_MaxChars(pDX, m_strNewName, m_nMaxChars);
}

CRenameTarget* CRenameObjectDialog::FindTarget()
{
    if (m_pTarget)
        return m_pTarget;
    return dynamic_cast<CRenameTarget*>(pellix::panes::RightPane());
}

BOOL CRenameObjectDialog::InitFromParent()
{
    m_bQuiet = !m_strOldName.IsEmpty() || !m_strNewName.IsEmpty();
    CRenameTarget* target = FindTarget();
    if (CTreeCtrl* tree = target ? target->GetRenameTree() : nullptr) {
        m_pWortListTree = tree;
        if (HTREEITEM node = tree->GetSelectedItem()) {
            if (!target->MayRenameTreeItem(node)) {
                if (!m_bQuiet && GetSafeHwnd())
                    EndDialog(IDCANCEL);
                return FALSE;
            }
            m_strOldName = m_strNewName = tree->GetItemText(node);
            m_bFolder = target->IsRenameFolder(node) != FALSE;
            if (m_bFolder)
                m_nMaxChars = 0;
            return TRUE;
        }
    } else if (CListCtrl* list = target ? target->GetRenameList() : nullptr) {
        m_pBookList = list;
        m_nMaxChars = CTitleRules::kBookTitleChars;
        const int row = list->GetNextItem(-1, LVNI_SELECTED);
        if (row >= 0) {
            m_nSelectedRow = row;
            if (!m_bQuiet) {
                m_strOldName = list->GetItemText(row, 0);
                m_strNewName = m_strOldName;
            }
            return TRUE;
        }
    }
    CString caption = pellix::panes::TranslatedText(kErrorCaption);
    ::MessageBox(GetSafeHwnd(), pellix::panes::TranslatedText(kNothingSelected), caption, MB_OK | MB_ICONERROR);
    if (!m_bQuiet && GetSafeHwnd())
        EndDialog(IDCANCEL);
    return FALSE;
}

CString CRenameObjectDialog::GetNewFilePath()
{
    // Word lists live in the word-list folder of the content language; a name is taken when a
    // list of it is there.
    CWinAppEx* app = AfxGetAppEx();
    if (!app)
        return CString();
    const LANGUAGES_TYPE language = app->GetLanguageKontent();
    const CFileName folder = app->GetPathWortlisten(language) ^ app->GetLanguageKontentDIC(language, FALSE);
    return pellix::dialogs::NewListPath(folder, m_strNewName, diagnose::Str(diagnose::kIdListExtension));
}

bool CRenameObjectDialog::NameTaken(const CString& name)
{
    // Each kind against its own: a book against the other books' titles, a folder against the
    // tree's folders, a word list against the lists' files.
    if (m_pBookList) {
        std::vector<CString> titles;
        for (int row = 0; row < m_pBookList->GetItemCount(); ++row)
            titles.push_back(m_pBookList->GetItemText(row, 0));
        CString trimmed = name;
        trimmed.Trim();
        return pellix::books::TitleOfAnotherRow(trimmed, m_nSelectedRow, titles);
    }
    if (m_bFolder) {
        CRenameTarget* target = FindTarget();
        return target && target->IsRenameFolderTaken(name);
    }
    const CString kept = m_strNewName;
    m_strNewName = name;
    const bool exists = pellix::panes::FileExists(GetNewFilePath());
    m_strNewName = kept;
    return exists;
}

BOOL CRenameObjectDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!InitFromParent())
        return TRUE;
    UpdateData(FALSE);
    // The field stops at the limit of what is renamed, known only now: a folder's name has none.
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(kNewName)))
        edit->SetLimitText(m_nMaxChars > 0 ? static_cast<UINT>(m_nMaxChars) : 0);
    if (CWinAppEx* app = AfxGetAppEx()) {
        app->SetWndNoTranslation(GetDlgItem(kOldName));
        app->SetWndNoTranslation(GetDlgItem(kNewName));
        app->SetWndNoTranslation(GetDlgItem(kNote));
        app->Translate(this);
    }
    OnChangeNewName();
    return TRUE;
}

void CRenameObjectDialog::OnChangeNewName()
{
    CString name;
    GetDlgItemText(kNewName, name);
    const bool exists = NameTaken(name);
    const bool acceptable = pellix::dialogs::NewNameAcceptable(m_strOldName, name, exists);
    if (m_btnOK.GetSafeHwnd())
        m_btnOK.EnableWindow(acceptable);
    // A grey OK says why: the name is taken; else the limit is said beside the field.
    CString note;
    if (exists && !acceptable)
        note = pellix::panes::TranslatedText(kNameTaken);
    else if (m_nMaxChars > 0)
        note = pellix::ui::MaxCharsNote(m_nMaxChars);
    if (GetDlgItem(kNote))
        SetDlgItemText(kNote, note);
}

BOOL CRenameObjectDialog::Rename()
{
    m_strNewName.Trim();
    // Refused with the reason, never cut: the in-place edit brings names of any length.
    if (!pellix::dialogs::WithinLimit(m_strNewName, m_nMaxChars)) {
        ::MessageBox(GetSafeHwnd(), pellix::ui::MaxCharsMessage(m_nMaxChars),
                     pellix::panes::TranslatedText(kErrorCaption), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    CRenameTarget* target = FindTarget();
    // A name the book cannot take is refused before the question, not after a yes.
    if (target && m_pBookList && m_nSelectedRow >= 0 && !target->MayRenameBook(m_nSelectedRow, m_strNewName))
        return FALSE;
    if (m_bQuiet && ::MessageBox(GetSafeHwnd(), pellix::panes::TranslatedText(kReallyRename), m_strOldName,
                                 MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    if (!target)
        return TRUE;
    if (m_pWortListTree) {
        if (HTREEITEM node = m_pWortListTree->GetSelectedItem(); node && !target->RenameTreeItem(node, m_strNewName))
            return FALSE;
    } else if (m_pBookList && m_nSelectedRow >= 0) {
        // A refused rename keeps the dialog with the name typed.
        if (!target->RenameBook(m_nSelectedRow, m_strNewName))
            return FALSE;
        if (m_pDoc) {
            m_pDoc->SetModifiedFlag(TRUE);
            m_pDoc->UpdateViews(nullptr, 0);
        }
    }
    return TRUE;
}

void CRenameObjectDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (!Rename())
        return;
    EndDialog(IDOK);
}

BOOL CRenameObjectDialog::DoRename()
{
    return Rename();
}
