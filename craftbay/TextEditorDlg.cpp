/*
 * Runs the chapter editor dialog: DoDataExchange binds the controls to CKapitelEditModel, and each
 * change of a field goes through ReadControls into the model before EnableOk greys or enables OK.
 * m_bUpdating is raised whenever the dialog itself fills or reads the controls, so the change
 * notifications this causes are not handled as typing. Characters the code page cannot hold are
 * counted per field (text, heading, description), and any count above zero blocks OK. A message
 * about such a character in the text posts WM_USER + 12 twice, so the edit has focus before the
 * character is selected. OK hands over to the model's RunOk, unless the server is lost, in which
 * case the typed work is offered for keeping.
 */
#include "craftbay/TextEditorDlg.h"
#include "craftbay/EditorDoc.h"
#include "craftbay/EditorIds.h"
#include "craftbay/FragenEditor.h"
#include "craftbay/Segmentdialog.h"
#include "craftbay/TextImport.h"
#include "craftbay/TitleRules.h"

#include "core/classes/app/TypedWork.h"
#include "core/classes/app/WinAppEx.h"
#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/FieldLimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <chrono>
#include <thread>

namespace I = craftbay::ids;

namespace {

// The edit's text as typed, before it is put into the code page.
std::u16string TypedText(const CWnd& edit)
{
    // Reads the Qt widget behind the edit, so characters the code page lacks are still there to be
    // counted; any other kind of widget gives an empty text, which counts as nothing unheld.
    if (auto* line = qobject_cast<QLineEdit*>(edit.GetWidget()))
        return line->text().toStdU16String();
    if (auto* text = qobject_cast<QPlainTextEdit*>(edit.GetWidget()))
        return text->toPlainText().toStdU16String();
    return {};
}

} // namespace

BEGIN_MESSAGE_MAP(CTextEditorDlg, CDialogEx)
    ON_BN_CLICKED(I::kHelpButton, OnHelp)
    ON_EN_CHANGE(I::kText, OnChangeKapitelText)
    ON_EN_CHANGE(I::kHeading, OnChangeKapitel)
    ON_EN_CHANGE(I::kDescription, OnChangeEdtrBeschreibung)
    ON_BN_CLICKED(I::kImportButton, OnLoadTextToKap)
    ON_BN_CLICKED(I::kResegmentButton, OnResegment)
    ON_BN_CLICKED(I::kQuestionsButton, OnEdtrSetFragen)
    ON_WM_CTLCOLOR()
    ON_MESSAGE(WM_USER + 12, OnMyWmNotify)
END_MESSAGE_MAP()

CTextEditorDlg::CTextEditorDlg(CEditorDoc* project, CStatusBar* statusBar, CWnd* parent)
    : CDialogEx(I::kTextEditorDialog, parent)
{
    m_pOwnerWnd = this;
    m_pStatusBar = statusBar;
    m_brushBack.CreateSolidBrush(RGB(255, 255, 255));
    m_model.Load(project);
}

void CTextEditorDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, I::kDescription, m_BeschreibungEdit);
    DDX_Control(pDX, I::kHeading, m_KapitelEdit);
    DDX_Control(pDX, I::kText, m_TextEdit);
    DDX_Text(pDX, I::kBookTitle, m_model.m_strBookTitle);
    DDX_Text(pDX, I::kHeading, m_model.m_strHeading);
    DDV_MaxChars(pDX, m_model.m_strHeading, CTitleRules::kHeadingChars);
    DDX_Text(pDX, I::kDescription, m_model.m_strDescription);
    CString text = m_model.m_strText;
    DDX_Text(pDX, I::kText, text);
    m_model.m_strText = text;
    DDX_Text(pDX, I::kQuestionCount, m_model.m_nFragen);
}

void CTextEditorDlg::ReadControls()
{
    // UpdateData can itself raise change notifications; with the flag set, ChangedKapitelText and
    // ChangedLine return at once instead of re-entering.
    m_bUpdating = true;
    UpdateData(TRUE);
    m_bUpdating = false;
}

void CTextEditorDlg::WriteText()
{
    m_bUpdating = true;
    int start = 0, end = 0;
    // The selection is saved and restored around SetWindowText so the caret stays where the user
    // left it, and the flag keeps the resulting change notification from being read as an edit.
    m_TextEdit.GetSel(start, end);
    m_TextEdit.SetWindowText(m_model.m_strText);
    m_TextEdit.SetSel(start, end);
    m_bUpdating = false;
}

BOOL CTextEditorDlg::OnInitDialog()
{
    // Filling the controls reports each change: reading them back before the last one is filled
    // would empty the chapter's description and text.
    m_bUpdating = true;
    CDialogEx::OnInitDialog();
    m_bUpdating = false;
    LoadAPI();
    CWinAppEx* app = AfxGetAppEx();
    CEditorDoc* project = m_model.m_pProject;
    // The segmentations from the texts and templates folders are loaded only once per project; the
    // flag on the project stops a second dialog from loading them again.
    if (project && !project->m_bSegmentierungenImported && app) {
        LoadSegmentierungenFromTexts(project, app->GetPathTexte(LANGUAGE_ALL), app->GetPathVorlagen(LANGUAGE_ALL));
        project->m_bSegmentierungenImported = 1;
    }
    m_KapitelEdit.SetPromptText(CStringEx(22124));
    m_BeschreibungEdit.SetPromptText(CStringEx(22127));
    m_TextEdit.SetPromptText(CStringEx(22125));
    m_TextEdit.DragAcceptFiles();
    // Runs the checks once on the loaded chapter, so the unheld counts, OK's state and the heading
    // note match it before anything is typed.
    ChangedKapitelText(0);
    OnChangeKapitel();
    EnableToolTips(TRUE);
    if (CWnd* resegment = GetDlgItem(I::kResegmentButton))
        resegment->ShowWindow(m_bShowResegment ? SW_SHOW : SW_HIDE);
    // Only a chapter that exists can be segmented again: the editor then edits it.
    if (m_bShowResegment)
        SetWindowText("Lesetext bearbeiten");
    if (app) {
        // The fields holding the user's own text are excluded before Translate runs over the whole
        // dialog.
        for (int id : {I::kText, I::kBookTitle, I::kHeading, I::kDescription, I::kQuestionCount})
            app->SetWndNoTranslation(GetDlgItem(id));
        app->Translate(this);
    }
    InitializeHyphoraAsynchron(ContentLanguage());
    return TRUE;
}

int CTextEditorDlg::ChangedKapitelText(int quiet)
{
    if (m_bUpdating)
        return 1;
    // previous lets the model compare against the text before this change; typed shows whether the
    // model cleaned what was read.
    const CString previous = m_model.m_strText;
    ReadControls();
    const CString typed = m_model.m_strText;
    const CKapitelEditModel::TextCheck check = m_model.ChangedText(previous, quiet);
    // Writing the cleaned text back would put '?' where the edit shows a character the code page
    // cannot hold: it stays as typed until that character is gone.
    const int unheldBefore = m_nUnheldText;
    m_nUnheldText = CKapitelEditModel::FindUnheld(TypedText(m_TextEdit), true).count;
    // The cleaned text goes back into the edit only when the model changed it and nothing unheld
    // remains, for example after a replacement in text that holds only characters of the code
    // page.
    if (m_model.m_strText != typed && m_nUnheldText == 0)
        WriteText();
    if (check.showMessage) {
        ::MessageBox(GetSafeHwnd(), CString(CStringEx(22016)) + " " + CString(std::string_view(&check.character, 1)),
                     AfxGetAppEx() ? AfxGetAppEx()->GetAppName() : CString(), MB_OK);
        PostMessage(WM_USER + 12, 0, check.position);
    } else {
        // m_nUnheldText was already updated above, so CheckHeld gets a copy of the count from the
        // previous call: 0 before and 1 now gives a message, while 1 before and 1 now stays
        // silent.
        int before = unheldBefore;
        CheckHeld(m_TextEdit, before, quiet);
    }
    EnableOk();
    // Returns 1 only when the model's check passed and no unheld character is left; OnOK relies on
    // this.
    return check.ok && m_nUnheldText == 0;
}

void CTextEditorDlg::CheckHeld(CEdit& edit, int& before, int quiet)
{
    // The text edit is counted with its own rule and selected through the posted message, while a
    // heading or description edit is selected directly.
    const bool text = &edit == &m_TextEdit;
    const CKapitelEditModel::Unheld unheld = CKapitelEditModel::FindUnheld(TypedText(edit), text);
    // before is updated even when quiet or when the count fell, so a drop from 3 to 2 followed by
    // a rise to 3 reports again.
    const bool more = unheld.count > before;
    before = unheld.count;
    if (!more || quiet)
        return;
    ::MessageBox(GetSafeHwnd(), CKapitelEditModel::UnheldMessage(unheld.character),
                 AfxGetAppEx() ? AfxGetAppEx()->GetAppName() : CString(), MB_OK);
    if (text) {
        PostMessage(WM_USER + 12, 0, unheld.position);
    } else {
        edit.SetFocus();
        edit.SetSel(unheld.position, unheld.position + 1);
    }
}

void CTextEditorDlg::EnableOk()
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_model.OkEnabled() && !m_nUnheldText && !m_nUnheldHeading && !m_nUnheldDescription);
    // A heading another chapter has greys OK: the note beside the field says why.
    CString heading = m_model.m_strHeading;
    // Trim works on a copy of the heading, so blanks alone never count as a name and the model's
    // heading is left as typed.
    const CString note = !heading.Trim().IsEmpty() && !m_model.m_bHeadingValid
                             ? pellix::Translated("Dieser Name existiert bereits")
                             : pellix::ui::MaxCharsNote(CTitleRules::kHeadingChars);
    CString shown;
    if (GetDlgItem(I::kHeadingNote))
        GetDlgItemText(I::kHeadingNote, shown);
    // The note is written only when it differs from what is already shown.
    if (GetDlgItem(I::kHeadingNote) && shown != note)
        SetDlgItemText(I::kHeadingNote, note);
}

LRESULT CTextEditorDlg::OnMyWmNotify(WPARAM wParam, LPARAM lParam)
{
    // Stage 0 sets focus and posts stage 1; stage 1 selects the one character at the position
    // carried in lParam.
    if (wParam == 0) {
        m_TextEdit.SetFocus();
        PostMessage(WM_USER + 12, 1, lParam);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else {
        m_TextEdit.SetSel(static_cast<int>(lParam), static_cast<int>(lParam) + 1);
    }
    return 0;
}

void CTextEditorDlg::OnChangeKapitelText() { ChangedKapitelText(0); }

void CTextEditorDlg::ChangedLine(CEdit& edit, int& unheld)
{
    // Checks the typed widget text before ReadControls moves the field into the model, then
    // updates OK.
    if (m_bUpdating)
        return;
    CheckHeld(edit, unheld, 0);
    ReadControls();
    EnableOk();
}

void CTextEditorDlg::OnChangeKapitel() { ChangedLine(m_KapitelEdit, m_nUnheldHeading); }

void CTextEditorDlg::OnChangeEdtrBeschreibung() { ChangedLine(m_BeschreibungEdit, m_nUnheldDescription); }

void CTextEditorDlg::OnLoadTextToKap()
{
    CFileDialog dialog(TRUE, "txt", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, CStringEx(27018), this);
    if (dialog.DoModal() != IDOK)
        return;
    if (!m_TextEdit.LoadFile(dialog.GetPathName()))
        return;
    ChangedKapitelText(0);
}

void CTextEditorDlg::OnResegment()
{
    // The model's text is read and its punctuation replaced before the edit's selection offsets
    // are applied to it; an empty selection sends the whole text, and a selection is widened by
    // the model first.
    ReadControls();
    CKapitelEditModel::ReplaceSatzzeichen(m_model.m_strText);
    int start = 0, end = 0;
    m_TextEdit.GetSel(start, end);
    CString piece = m_model.m_strText;
    if (start != end) {
        const auto [from, to] = CKapitelEditModel::WidenSelection(m_model.m_strText, start, end);
        piece = m_model.m_strText.Mid(from, to - from);
    }
    CSegmentdialog dialog(piece, m_pStatusBar, m_pUserSegmentMap, this);
    // Only an OK in the segment dialog marks the model for a compile; the selection is restored
    // whether the dialog was left with OK or not.
    if (dialog.DoModal() == IDOK)
        m_model.m_bForceCompile = 1;
    m_TextEdit.SetSel(start, end);
    EnableOk();
}

void CTextEditorDlg::OnEdtrSetFragen()
{
    ReadControls();
    CEditorDoc* project = m_model.m_pProject;
    CBook* book = project ? project->GetActiveBook() : nullptr;
    if (!book)
        return;
    // The active chapter's index is used both for the questions editor and for reading the count
    // back afterwards.
    const int chapter = static_cast<int>(project->GetActiveKapitelIndex());
    CFragenEditor editor(book, chapter, this);
    if (editor.DoModal() == IDOK)
        m_bQuestionsChanged = true;
    // The count is read back even after a cancel, and any negative value from the book is clamped
    // to 0; m_bQuestionsChanged is set only when the editor is left with OK.
    m_model.m_nFragen = std::max(0, book->GetNFragen(INT_PTR{chapter}));
    SetDlgItemInt(I::kQuestionCount, static_cast<UINT>(m_model.m_nFragen));
    m_model.m_bForceCompile = 1;
    EnableOk();
}

HBRUSH CTextEditorDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Dialog and static backgrounds are painted white with the brush created in the constructor;
    // every other control keeps the base colours.
    if (nCtlColor == CTLCOLOR_DLG || nCtlColor == CTLCOLOR_STATIC) {
        pDC->SetBkColor(RGB(255, 255, 255));
        return static_cast<HBRUSH>(m_brushBack.GetSafeHandle());
    }
    return CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CTextEditorDlg::OnHelp()
{
    if (CWinAppEx* app = AfxGetAppEx())
        app->WinHelpA(131400, 1);
}

void CTextEditorDlg::OnOK()
{
    // Rechecks the text, which may show a message, and refuses while the heading or description
    // still hold unheld characters.
    if (!ChangedKapitelText(0) || m_nUnheldHeading || m_nUnheldDescription)
        return;
    // Without the server nothing can be saved in the shared texts: said as it is, and what was
    // typed is kept where the user wants it, not refused as a change of another computer.
    if (CString reason; CEditorDoc::s_pfnServerLost && CEditorDoc::s_pfnServerLost(reason)) {
        ReadControls();
        KeepTypedWork(reason);
        return;
    }
    AfxBeginWaitCursor();
    ReadControls();
    const CKapitelEditModel::OkResult result = m_model.RunOk(*this);
    AfxEndWaitCursor();
    // Refused keeps the dialog as it is; StayOpen writes the model's text back into the edit,
    // since RunOk may have changed it.
    switch (result) {
    case CKapitelEditModel::OkResult::Refused: break;
    case CKapitelEditModel::OkResult::Cancelled: EndDialog(IDCANCEL); break;
    case CKapitelEditModel::OkResult::Done: EndDialog(IDOK); break;
    case CKapitelEditModel::OkResult::StayOpen:
        WriteText();
        EnableOk();
        break;
    }
}

bool CTextEditorDlg::TypedChanges() const
{
    // The model follows every change of the fields, as OK's state does; questions changed in
    // their editor go with the chapter too.
    return m_model.TypedChanges() || m_bQuestionsChanged;
}

CString CTextEditorDlg::TypedWorkQuestion() const
{
    return pellix::FromUtf8("Der Lesetext wurde geändert. Beim Abbrechen gehen Ihre Eingaben verloren.\n\n"
                            "Möchten Sie Ihre Eingaben verwerfen?");
}

CString CTextEditorDlg::TypedWork() const
{
    // Heading "A", empty description and text "T" give "A\r\n\r\nT"; a description adds its own
    // block between them.
    CString work = m_model.m_strHeading;
    if (!m_model.m_strDescription.IsEmpty())
        work += "\r\n\r\n" + m_model.m_strDescription;
    return work + "\r\n\r\n" + CString(m_model.m_strText);
}

void CTextEditorDlg::KeepTypedWork(const CString& reason)
{
    using namespace pellix::literals;
    pellix::core::TypedWork work;
    work.reason = reason.IsEmpty() ? pellix::Translated("Die Verbindung zum Server ist abgebrochen.") : reason;
    work.question = "Der Lesetext kann nicht mehr gespeichert werden. Möchten Sie ihn als Textdatei an einem anderen "
                    "Ort sichern?\n\nMit „Nein“ wird er in die Zwischenablage kopiert."_cp1252;
    work.saved = "Der Lesetext wurde gespeichert.";
    work.copied = "Der Lesetext wurde in die Zwischenablage kopiert.";
    work.fileName = m_model.m_strHeading;
    // Trim changes fileName in place, so surrounding blanks are dropped from the name, and an
    // empty result becomes "Lesetext".
    if (work.fileName.Trim().IsEmpty())
        work.fileName = "Lesetext";
    work.text = TypedWork();
    pellix::core::OfferToKeepTypedWork(this, work);
}
