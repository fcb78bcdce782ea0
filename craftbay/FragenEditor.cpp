/*
 * Edits a chapter's comprehension questions in three nested modal dialogs: CFragenEditor lists the
 * questions, CEditFrage edits one question's answers, and CEditAntwortText edits one answer. Each
 * level works on its own copy. The list holds a map of the chapter's questions keyed by GUID
 * string. The question dialog edits m_Frage and writes it into the caller's CTextFrage only on OK.
 * The list writes its map back into the book only in its own OnOK. TypedChanges and TypedWorkText
 * report unsaved work at each level by comparing the copy with what its owner still holds.
 */
#include "craftbay/FragenEditor.h"
#include "craftbay/EditorIds.h"
#include "craftbay/QuestionRules.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"

namespace I = craftbay::ids;

namespace {

void ShowPickFirst(CWnd* owner)
{
    ::MessageBox(owner->GetSafeHwnd(), CStringEx(22113), CStringEx(27020), MB_OK);
}

// Marks each listed window so it is not translated, then translates the rest of the dialog.
// Without an application object nothing is translated.
void TranslateExcept(CWnd* dialog, std::initializer_list<CWnd*> kept)
{
    CWinAppEx* app = AfxGetAppEx();
    if (!app)
        return;
    for (CWnd* wnd : kept)
        app->SetWndNoTranslation(wnd);
    app->Translate(dialog);
}

// Equal when the question text, the right answer and the answer list all match, in order; the
// GUIDs are not compared.
bool SameQuestion(const CTextFrage& a, const CTextFrage& b)
{
    if (a.m_strTextVorher != b.m_strTextVorher || a.m_strAntwortRichtig != b.m_strAntwortRichtig ||
        a.antworten.GetCount() != b.antworten.GetCount())
        return false;
    for (POSITION p = a.antworten.GetHeadPosition(), q = b.antworten.GetHeadPosition(); p && q;)
        if (a.antworten.GetNext(p) != b.antworten.GetNext(q))
            return false;
    return true;
}

// The question with its answers, the right one marked, as a kept file shows it.
CString QuestionText(const CString& typed, const CTextFrage& question)
{
    CString text = typed;
    for (POSITION p = question.antworten.GetHeadPosition(); p;) {
        const CString& answer = question.antworten.GetNext(p);
        // Example: answers "A" and "B" with "B" right give typed + "\r\n- A\r\n+ B". Every answer
        // whose text equals the right answer is marked "+".
        text += "\r\n" + CString(answer == question.m_strAntwortRichtig ? "+ " : "- ") + answer;
    }
    return text;
}

} // namespace

// --- The question list ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFragenEditor, CDialog)
    ON_BN_CLICKED(I::kNewQuestion, OnNewFrage)
    ON_BN_CLICKED(I::kEditQuestion, OnEditFrage)
    ON_LBN_DBLCLK(I::kQuestionList, OnEditFrage)
    ON_BN_CLICKED(I::kDeleteQuestion, OnDelFrage)
END_MESSAGE_MAP()

CFragenEditor::CFragenEditor(CBook* book, int chapter, CWnd* parent)
    : CDialog(I::kFragenEditorDialog, parent), m_pBook(book), m_nKapitel(chapter)
{
    // Takes the chapter's questions into m_Fragen. The book's map is written only in OnOK, so a
    // cancel leaves the book as it was.
    if (CTextFragenMap* questions = book ? book->GetFrage(INT_PTR{chapter}) : nullptr)
        m_Fragen = *questions;
}

void CFragenEditor::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, I::kQuestionList, m_FragenList);
}

BOOL CFragenEditor::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Rows come in the map's iteration order. Each row carries its key as item data, so the
    // handlers never rely on row order.
    for (POSITION p = m_Fragen.GetStartPosition(); p;) {
        CString key;
        CTextFrage question;
        m_Fragen.GetNextAssoc(p, key, question);
        AddRow(key, question.m_strTextVorher);
    }
    EnableControls();
    TranslateExcept(this, {&m_FragenList});
    return TRUE;
}

void CFragenEditor::AddRow(const CString& key, const CString& text)
{
    // Each key lives in its own heap CString owned by m_keys. A pointer to it therefore stays
    // valid when the vector grows and reallocates.
    const int row = m_FragenList.AddString(text);
    m_keys.push_back(std::make_unique<CString>(key));
    m_FragenList.SetItemDataPtr(row, m_keys.back().get());
}

void CFragenEditor::EnableControls()
{
    const BOOL rows = m_FragenList.GetCount() > 0;
    GetDlgItem(I::kEditQuestion)->EnableWindow(rows);
    GetDlgItem(I::kDeleteQuestion)->EnableWindow(rows);
}

void CFragenEditor::OnNewFrage()
{
    CTextFrage question;
    // A fresh GUID is the new question's map key, so a new question never replaces an existing
    // one.
    question.m_ID.CoCreateGuid();
    CEditFrage editor(&question, this);
    // Only OK stores the question and adds its row; a cancel discards the local CTextFrage.
    if (editor.DoModal() == IDOK) {
        const CString key = question.m_ID.ConvertIDToString();
        m_Fragen.SetAt(key, question);
        AddRow(key, question.m_strTextVorher);
    }
    EnableControls();
}

void CFragenEditor::OnEditFrage()
{
    const int row = m_FragenList.GetCurSel();
    CTextFrage* question = nullptr;
    // Lookup yields a pointer to the entry inside m_Fragen, so the question editor's OK writes
    // straight into this list's map.
    if (row < 0 || !m_Fragen.Lookup(*static_cast<CString*>(m_FragenList.GetItemDataPtr(row)), question)) {
        ShowPickFirst(this);
        return;
    }
    CEditFrage editor(question, this);
    if (editor.DoModal() == IDOK) {
        // DeleteString drops the item data. The key pointer is saved first and set on the
        // reinserted row, which shows the edited text at the same position.
        void* key = m_FragenList.GetItemDataPtr(row);
        m_FragenList.DeleteString(static_cast<UINT>(row));
        m_FragenList.InsertString(row, question->m_strTextVorher);
        m_FragenList.SetItemDataPtr(row, key);
    }
}

void CFragenEditor::OnDelFrage()
{
    const int row = m_FragenList.GetCurSel();
    if (row < 0) {
        ShowPickFirst(this);
        return;
    }
    // Removes the question by the row's key and then removes the row. Its key string stays in
    // m_keys unused.
    m_Fragen.RemoveKey(*static_cast<CString*>(m_FragenList.GetItemDataPtr(row)));
    m_FragenList.DeleteString(static_cast<UINT>(row));
    EnableControls();
}

bool CFragenEditor::TypedChanges() const
{
    // Compared with what the book holds: a question finished in its own editor is work of this
    // list until OK hands the list to the book.
    const CTextFragenMap* saved = m_pBook ? m_pBook->GetFrage(INT_PTR{m_nKapitel}) : nullptr;
    // Differing counts already mean a question was added or deleted. With no map in the book the
    // count is 0, and the loop below only runs when m_Fragen is non-empty.
    const INT_PTR count = saved ? saved->GetCount() : 0;
    if (m_Fragen.GetCount() != count)
        return true;
    for (POSITION p = m_Fragen.GetStartPosition(); p;) {
        CString key;
        CTextFrage question;
        m_Fragen.GetNextAssoc(p, key, question);
        CTextFrage* kept = nullptr;
        // A key missing from the book is a new question; a key present but different is an edited
        // one.
        if (!saved->Lookup(key, kept) || !SameQuestion(question, *kept))
            return true;
    }
    return false;
}

CString CFragenEditor::TypedWorkText() const
{
    CString text;
    // Starts with the dialog's window title, then appends each question block after a blank line.
    GetWindowText(text);
    for (POSITION p = m_Fragen.GetStartPosition(); p;) {
        CString key;
        CTextFrage question;
        m_Fragen.GetNextAssoc(p, key, question);
        text += "\r\n\r\n" + QuestionText(question.m_strTextVorher, question);
    }
    return text;
}

void CFragenEditor::OnOK()
{
    if (m_pBook) {
        // A chapter without questions yet gets a map from NewFrage before the list is assigned.
        CTextFragenMap* questions = m_pBook->GetFrage(INT_PTR{m_nKapitel});
        if (!questions)
            questions = m_pBook->NewFrage(m_nKapitel);
        *questions = m_Fragen;
    }
    CDialog::OnOK();
}

// --- One question ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditFrage, CDialog)
    ON_BN_CLICKED(I::kAddAnswer, OnAdd)
    ON_BN_CLICKED(I::kEditAnswer, OnEdit)
    ON_BN_CLICKED(I::kDeleteAnswer, OnDelete)
    ON_NOTIFY(NM_DBLCLK, I::kAnswerTree, OnDblclkTree)
END_MESSAGE_MAP()

CEditFrage::CEditFrage(CTextFrage* question, CWnd* parent)
    : CDialog(I::kEditFrageDialog, parent), m_pFrage(question), m_Frage(*question)
{
    // The question works on the copy m_Frage; the caller's m_pFrage is changed only in OnOK.
    m_strFrage = question->m_strTextVorher;
}

void CEditFrage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, I::kQuestionEdit, m_FrageEdit);
    DDX_Control(pDX, I::kAddAnswer, m_Add);
    DDX_Control(pDX, IDOK, m_Ok);
    DDX_Text(pDX, I::kQuestionEdit, m_strFrage);
    // The question text is limited to 160 characters and each answer to 130 (see
    // CEditAntwortText).
    DDV_MaxChars(pDX, m_strFrage, 160);
    DDX_Text(pDX, I::kInstruction, m_strAnweisung);
}

BOOL CEditFrage::OnInitDialog()
{
    CDialog::OnInitDialog();
    craftbay::CreateInPlace(this, I::kAnswerTree, m_Antworten);
    m_Images.Create(25, 25, ILC_COLOR32, 2, 0);
    // Icon 0 marks a right answer and icon 1 a wrong one; UpdateState picks images by these
    // indices.
    m_Images.AddIcon(I::kRightAnswerIcon, "", 0);
    m_Images.AddIcon(I::kWrongAnswerIcon, "", 0);
    m_Antworten.SetImageList(&m_Images, TVSIL_NORMAL);
    m_FrageEdit.SetPromptText(CStringEx(22111));
    UpdateState();
    // When the text still equals the prompt string, it is selected and focused. The return value
    // is then FALSE, so the dialog keeps that focus.
    if (m_strFrage == CString(CStringEx(22111))) {
        m_FrageEdit.SetSel(0, -1);
        m_FrageEdit.SetFocus();
    }
    // The typed question, the answers and the instruction are user or rule text and are left
    // untranslated.
    TranslateExcept(this, {&m_FrageEdit, &m_Antworten, GetDlgItem(I::kInstruction)});
    return m_strFrage != CString(CStringEx(22111));
}

void CEditFrage::UpdateState()
{
    // Rebuilds the whole tree from m_Frage after every change. Each item stores its index in the
    // answer list, so a tree item maps back to the list without pointers.
    const CQuestionRules rules(m_Frage);
    m_Antworten.DeleteAllItems();
    int index = 0;
    for (POSITION p = m_Frage.antworten.GetHeadPosition(); p; ++index) {
        const CString& answer = m_Frage.antworten.GetNext(p);
        const int image = rules.IsRight(index) ? 0 : 1;
        HTREEITEM item = m_Antworten.InsertItem(answer, image, image);
        m_Antworten.SetItemData(item, static_cast<DWORD_PTR>(index));
    }
    // OK, Add, Edit and Delete, and the instruction text, all follow CQuestionRules for the
    // current answers.
    m_Ok.EnableWindow(rules.OkEnabled());
    m_Add.EnableWindow(rules.AddEnabled());
    GetDlgItem(I::kEditAnswer)->EnableWindow(rules.EditEnabled());
    GetDlgItem(I::kDeleteAnswer)->EnableWindow(rules.EditEnabled());
    m_strAnweisung = rules.Instruction();
    SetDlgItemText(I::kInstruction, m_strAnweisung);
}

POSITION CEditFrage::PickedAnswer()
{
    HTREEITEM item = m_Antworten.GetSelectedItem();
    // No selection gives -1, for which FindIndex returns null, so the user is asked to pick an
    // answer.
    const INT_PTR index = item ? static_cast<INT_PTR>(m_Antworten.GetItemData(item)) : -1;
    const POSITION p = m_Frage.antworten.FindIndex(index);
    if (!p)
        ShowPickFirst(this);
    return p;
}

void CEditFrage::OnAdd()
{
    // Pulls the typed question text into m_strFrage before the answer dialog opens.
    UpdateData(TRUE);
    CEditAntwortText answer(this);
    if (answer.DoModal() != IDOK)
        return;
    m_Frage.antworten.AddTail(answer.m_strAntwort);
    // A checked answer becomes the right one by its text.
    if (answer.m_bRichtig)
        m_Frage.m_strAntwortRichtig = answer.m_strAntwort;
    UpdateState();
}

void CEditFrage::OnEdit()
{
    const POSITION p = PickedAnswer();
    if (!p)
        return;
    CEditAntwortText answer(this);
    answer.m_strAntwort = m_Frage.antworten.GetAt(p);
    // The box starts checked when this answer's text is the current right answer.
    answer.m_bRichtig = answer.m_strAntwort == m_Frage.m_strAntwortRichtig;
    if (answer.DoModal() != IDOK)
        return;
    // Replaces the text at the same list position, so the answer keeps its index and tree order.
    m_Frage.antworten.SetAt(p, answer.m_strAntwort);
    if (answer.m_bRichtig)
        m_Frage.m_strAntwortRichtig = answer.m_strAntwort;
    UpdateState();
}

void CEditFrage::OnDelete()
{
    const POSITION p = PickedAnswer();
    if (!p)
        return;
    m_Frage.antworten.RemoveAt(p);
    UpdateState();
}

void CEditFrage::OnDblclkTree(NMHDR*, LRESULT* pResult)
{
    // A double click acts like the Edit button.
    OnEdit();
    *pResult = 0;
}

void CEditFrage::OnOK()
{
    // m_Frage's own question text is not kept up to date by this dialog, so the typed text from
    // m_strFrage overwrites it after the copy.
    UpdateData(TRUE);
    *m_pFrage = m_Frage;
    m_pFrage->m_strTextVorher = m_strFrage;
    EndDialog(IDOK);
}

bool CEditFrage::TypedChanges() const
{
    // The question as typed and the answers added, changed or deleted are typed work.
    if (!GetSafeHwnd())
        return false;
    // Reads the edit control directly rather than m_strFrage, which is filled only by UpdateData.
    // Without a window nothing counts as typed.
    CString typed;
    m_FrageEdit.GetWindowText(typed);
    return typed != m_pFrage->m_strTextVorher || !SameQuestion(m_Frage, *m_pFrage);
}

CString CEditFrage::TypedWorkText() const
{
    CString typed;
    m_FrageEdit.GetWindowText(typed);
    return QuestionText(typed, m_Frage);
}

// --- One answer -----------------------------------------------------------------------------

CEditAntwortText::CEditAntwortText(CWnd* parent) : CDialog(I::kAntwortDialog, parent) {}

void CEditAntwortText::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, I::kAnswerEdit, m_AntwortEdit);
    DDX_Text(pDX, I::kAnswerEdit, m_strAntwort);
    DDV_MaxChars(pDX, m_strAntwort, 130);
    DDX_Check(pDX, I::kRightAnswerCheck, m_bRichtig);
}

BOOL CEditAntwortText::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_AntwortEdit.SetFocus();
    // An answer still equal to the prompt string is selected whole, so typing replaces it.
    if (m_strAntwort == CString(CStringEx(22112)))
        m_AntwortEdit.SetSel(0, -1);
    m_AntwortEdit.SetPromptText(CStringEx(22112));
    TranslateExcept(this, {&m_AntwortEdit});
    // Focus was set to the answer field by hand; FALSE keeps the dialog from moving it.
    return FALSE;
}
