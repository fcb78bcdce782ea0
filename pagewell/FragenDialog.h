#pragma once
// One comprehension question after a reading: the question and up to five answers in random
// order on colour buttons. The first click decides: the button turns green for the right
// answer and red for a wrong one, and the dialog ends with IDOK a second later.
#include "core/classes/controls/ButtonColour.h"
#include "core/classes/text/TextFrage.h"
#include "platform/ui/ui.h"

#include <vector>

class CFragenDialog : public CDialog {
    DECLARE_DYNAMIC(CFragenDialog)
public:
    enum { IDD = 6000 };
    static constexpr UINT kFirstAnswer = 6000;
    static constexpr int kAnswerButtons = 5;
    static constexpr UINT kQuestionText = 6005;
    static constexpr COLORREF kRight = 0x00FF00;
    static constexpr COLORREF kWrong = 0x0000FF;

    CFragenDialog(CTextFrage* pFrage, CWnd* pParent, int number, int count);
    ~CFragenDialog() override;

    // "ß" shown as "ss" in Swiss mode.
    CString SetTextMode(CString text);
    // The answer (index into the question's answers) on each shown button, in button order.
    const std::vector<int>& GetShownAnswers() const { return m_shown; }

    CString m_strFontFace;
    int m_bSwissMode = 0;
    int m_bKorrekt = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter does nothing: only an answer ends the dialog.
    void OnOK() override {}
    afx_msg void OnAntwort(int button);
    afx_msg void OnAntwort0() { OnAntwort(0); }
    afx_msg void OnAntwort1() { OnAntwort(1); }
    afx_msg void OnAntwort2() { OnAntwort(2); }
    afx_msg void OnAntwort3() { OnAntwort(3); }
    afx_msg void OnAntwort4() { OnAntwort(4); }
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    CTextFrage* m_pFrage;
    int m_nFrage;
    int m_nFragen;
    CButtonColour m_btnAntwort[kAnswerButtons];
    CBrush m_brushWhite;
    CFont m_font;
    int m_bAnswered = 0;
    std::vector<CString> m_answers;
    std::vector<int> m_shown;
};
