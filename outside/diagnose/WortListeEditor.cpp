/*
 * Registers a dialog template during static initialisation, with labelled description, instruction
 * and word fields plus OK and Cancel. The editor class fills those fields from a word list it
 * holds by reference. Words are shown one per line ending in "\r\n", and SplitWords turns the text
 * back into trimmed, non-empty words when OK is pressed. A protected list gets read-only fields,
 * and its OK ends the dialog with IDCANCEL without writing anything. TypedChanges also counts the
 * list's mark for a refused save.
 */
#include "WortListeEditor.h"

#include "DiagnoseStrings.h"
#include "Templates_p.h"
#include "WortListe.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/Controls.h"

using namespace diagnose;

namespace {

// The lambda runs once, while the namespace's statics are initialised, and registers the template
// under the editor's IDD.
const bool g_registered = [] {
    using D = CWortListeEditor;
    auto t = Template("Wortliste bearbeiten", 260, 230);
    t.items = {Label("Beschreibung", 7, 7, 246),
               Edit(D::IDC_DESCRIPTION, 7, 18, 246),
               Label("Anweisung", 7, 37, 246),
               Edit(D::IDC_INSTRUCTION, 7, 48, 246, 28, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL),
               Label("Wörter (eines je Zeile)", 7, 81, 246),
               Edit(D::IDC_WORDS, 7, 92, 246, 112, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL)};
    AddOkCancel(t, 209);
    pellix::ui::RegisterDialogTemplate(DiagnoseModuleHandle(), D::IDD, std::move(t));
    return true;
}();

} // namespace

CWortListeEditor::CWortListeEditor(CWnd* pParent, CWortListeDlg& list) : CDialog(IDD, pParent), m_List(list)
{
    (void)g_registered;
}

// Both '\r' and '\n' end a segment, so "\r\n" yields one empty segment, which is dropped. For
// example, "Hase\r\n  Igel \r\n\r\nFuchs" gives Hase, Igel and Fuchs.
std::vector<CString> CWortListeEditor::SplitWords(const CString& text)
{
    std::vector<CString> words;
    int start = 0;
    const int n = text.GetLength();
    // i runs up to n itself, so a last line without a trailing break is still taken.
    for (int i = 0; i <= n; ++i) {
        if (i == n || text[i] == '\n' || text[i] == '\r') {
            CString word = text.Mid(start, i - start);
            word.Trim();
            if (!word.IsEmpty())
                words.push_back(word);
            start = i + 1;
        }
    }
    return words;
}

BOOL CWortListeEditor::OnInitDialog()
{
    CDialog::OnInitDialog();
    diagnose::TranslateWindow(this);
    if (!m_List.m_strTitel.IsEmpty())
        SetWindowText(pellix::Translated(m_List.m_strTitel));
    SetDlgItemText(IDC_DESCRIPTION, m_List.m_strBeschreibung);
    SetDlgItemText(IDC_INSTRUCTION, m_List.m_strAnweisung);
    CString words;
    for (const CWortObj& w : m_List.m_Woerter)
        words += w.GetWort() + "\r\n";
    SetDlgItemText(IDC_WORDS, words);
    if (m_List.m_bGeschuetzt) {
        for (int id : {IDC_DESCRIPTION, IDC_INSTRUCTION, IDC_WORDS})
            static_cast<CEdit*>(GetDlgItem(id))->SetReadOnly(TRUE);
    }
    return TRUE;
}

bool CWortListeEditor::TypedChanges() const
{
    // A list whose save was refused counts as typed even in an untouched editor, so cancel asks
    // before those words go.
    return m_List.m_bUnsaved || CDialog::TypedChanges();
}

void CWortListeEditor::OnOK()
{
    if (m_List.m_bGeschuetzt) {
        EndDialog(IDCANCEL);
        return;
    }
    CString text;
    // Description and instruction are written into the list directly, before the words are split.
    GetDlgItemText(IDC_DESCRIPTION, m_List.m_strBeschreibung);
    GetDlgItemText(IDC_INSTRUCTION, m_List.m_strAnweisung);
    GetDlgItemText(IDC_WORDS, text);
    // Clearing first makes the edited words replace the list rather than add to it.
    m_List.m_Woerter.clear();
    for (const CString& w : SplitWords(text))
        m_List.AddWort(w);
    // The list has already been written by this point; the base call then ends the dialog, which
    // DoModal maps to 1.
    CDialog::OnOK();
}
