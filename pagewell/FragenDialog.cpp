/*
 * Shows one question with its answers on up to five buttons. OnInitDialog copies the answers from
 * the question, shuffles their indexes and keeps at most five, always including the first right
 * one. m_shown maps each button to an answer index, and OnAntwort judges a click through that map.
 * The first click sets m_bAnswered so that later clicks do nothing, colours the button, and starts
 * a one-second timer whose tick ends the dialog with IDOK. If the timer cannot be set, the dialog
 * ends at once.
 */
#include "pagewell/FragenDialog.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/RandomizedList.h"

#include <QPlainTextEdit>

namespace {
constexpr UINT_PTR kEndTimer = 1;
constexpr UINT kEndDelayMs = 1000;
} // namespace

IMPLEMENT_DYNAMIC(CFragenDialog, CDialog)

BEGIN_MESSAGE_MAP(CFragenDialog, CDialog)
    ON_BN_CLICKED(CFragenDialog::kFirstAnswer, OnAntwort0)
    ON_BN_CLICKED(CFragenDialog::kFirstAnswer + 1, OnAntwort1)
    ON_BN_CLICKED(CFragenDialog::kFirstAnswer + 2, OnAntwort2)
    ON_BN_CLICKED(CFragenDialog::kFirstAnswer + 3, OnAntwort3)
    ON_BN_CLICKED(CFragenDialog::kFirstAnswer + 4, OnAntwort4)
    ON_WM_TIMER()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CFragenDialog::CFragenDialog(CTextFrage* pFrage, CWnd* pParent, int number, int count)
    : CDialog(IDD, pParent), m_pFrage(pFrage), m_nFrage(number), m_nFragen(count)
{
    m_brushWhite.CreateSolidBrush(RGB(255, 255, 255));
}

CFragenDialog::~CFragenDialog() = default;

CString CFragenDialog::SetTextMode(CString text)
{
    // Every '\xDF' is replaced; for example "Straße" becomes "Strasse".
    if (m_bSwissMode)
        text.Replace(CString('\xDF'), "ss");
    return text;
}

void CFragenDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < kAnswerButtons; ++i)
        DDX_Control(pDX, static_cast<int>(kFirstAnswer) + i, m_btnAntwort[i]);
}

BOOL CFragenDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The template's texts (the caption, "Abbrechen"); the question and the answers are the
    // book's and are set after this.
    if (CWinAppEx* app = AfxGetAppEx()) {
        app->SetWndNoTranslation(nullptr);
        app->Translate(this);
    }
    CWnd* question = GetDlgItem(kQuestionText);
    // The book's font is used only when a face is given and the font can be made; 120 means 12
    // points, since CreatePointFont takes tenths. Otherwise the controls keep the template's font.
    if (!m_strFontFace.IsEmpty() && m_font.CreatePointFont(120, m_strFontFace)) {
        if (question)
            question->SetFont(&m_font);
        for (CButtonColour& button : m_btnAntwort)
            button.SetFont(&m_font);
    }
    CString caption;
    GetWindowText(caption);
    // The caption is translated as text and the counter appended after it, giving for example
    // "<caption> - 2 / 5".
    if (CWinAppEx* app = AfxGetAppEx())
        app->Translate(caption);
    CString counter;
    counter.Format(" - %d / %d", m_nFrage, m_nFragen);
    SetWindowText(caption + counter);

    m_answers.clear();
    m_shown.clear();
    if (m_pFrage) {
        for (POSITION pos = m_pFrage->antworten.GetHeadPosition(); pos;)
            m_answers.push_back(m_pFrage->antworten.GetNext(pos));
        if (question)
            question->SetWindowText(SetTextMode(m_pFrage->m_strTextVorher));
    }
    // The random order, cut to the five buttons; a right answer is always among those shown.
    CRandomizedListWithPosInt order(static_cast<int>(m_answers.size()), FALSE, TRUE);
    order.GetFirst();
    bool anyRight = false;
    // Checks whether any answer equals the right one; with none, all five slots are open to wrong
    // answers.
    for (const CString& answer : m_answers)
        anyRight = anyRight || (m_pFrage && answer == m_pFrage->m_strAntwortRichtig);
    // One slot is kept back for the right answer. For example, seven answers with one right one
    // give four wrong answers plus the right one, even when the right one comes last in the random
    // order.
    int wrongSlots = anyRight ? kAnswerButtons - 1 : kAnswerButtons;
    bool rightShown = false;
    for (int index : order.GetList()) {
        // Indexes outside the answers are skipped.
        if (index < 0 || index >= static_cast<int>(m_answers.size()))
            continue;
        // m_answers is filled only from m_pFrage, so a non-empty list means m_pFrage is set.
        const bool right = m_answers[static_cast<size_t>(index)] == m_pFrage->m_strAntwortRichtig;
        // Only the first right answer takes the reserved slot; a duplicate right answer competes
        // for the wrong slots.
        if (right && !rightShown) {
            rightShown = true;
        } else if (wrongSlots > 0) {
            --wrongSlots;
        } else {
            continue;
        }
        m_shown.push_back(index);
    }
    // Buttons follow the random order of m_shown; buttons without an answer are hidden.
    for (int i = 0; i < kAnswerButtons; ++i) {
        if (i < static_cast<int>(m_shown.size())) {
            m_btnAntwort[i].SetWindowText(SetTextMode(m_answers[static_cast<size_t>(m_shown[static_cast<size_t>(i)])]));
            m_btnAntwort[i].ShowWindow(SW_SHOW);
        } else {
            m_btnAntwort[i].ShowWindow(SW_HIDE);
        }
    }
    if (question) {
        // The question is read, not edited: it has the focus (for the keys that scroll it) but
        // no caret.
        question->SetFocus();
        // The caret is hidden only when the control's widget is a QPlainTextEdit.
        if (auto* text = qobject_cast<QPlainTextEdit*>(question->GetWidget()))
            text->setCursorWidth(0);
    }
    // Returns FALSE because the focus has been set above.
    return FALSE;
}

void CFragenDialog::OnAntwort(int button)
{
    // Ignores every click after the first and any button index without a shown answer.
    if (m_bAnswered || button < 0 || button >= static_cast<int>(m_shown.size()))
        return;
    m_bAnswered = 1;
    // The answer behind the button decides, not its caption: in Swiss mode the caption shows
    // "ss" where the answer has "ß".
    const CString& answer = m_answers[static_cast<size_t>(m_shown[static_cast<size_t>(button)])];
    m_bKorrekt = m_pFrage && answer == m_pFrage->m_strAntwortRichtig ? 1 : 0;
    CButtonColour& field = m_btnAntwort[button];
    // The caption is cleared and the button made owner-drawn, so it shows only its colour.
    field.SetWindowText("");
    field.ModifyStyle(0, BS_OWNERDRAW);
    field.SetBackGroundColour(m_bKorrekt ? kRight : kWrong);
    if (!SetTimer(kEndTimer, kEndDelayMs, nullptr))
        EndDialog(IDOK);
}

void CFragenDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kEndTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // The timer is killed before EndDialog, so it ends the dialog only once.
    KillTimer(kEndTimer);
    EndDialog(IDOK);
}

HBRUSH CFragenDialog::OnCtlColor(CDC* pDC, CWnd*, UINT)
{
    pDC->SetBkColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(m_brushWhite.GetSafeHandle());
}
