#pragma once
// The options: the learner's exercise and reading-font settings in the profile, a few switches
// the libraries keep in the registry (messages shown, the two tool bars open at start, the
// answer keys of the word-list exercises) and the interface and content languages. It works on
// copies and writes them back only on OK; the document's modified flag stays as it is (the
// profile is saved at the end of the run).
#include "core/classes/controls/DialogEx.h"
#include "outside/diagnose/AufgabenDialog.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"

class CPellixDoc;
class CDiagnoseFenster;

class COptionDialog : public CDialogEx, public CAbstractAufgabenDialog {
    DECLARE_DYNAMIC(COptionDialog)
public:
    enum { IDD = 247 };
    enum : int {
        IDC_PASSES = 1028,
        IDC_INPUT_PAUSE = 1029,
        IDC_FIXATION = 1030,
        IDC_FONT_TEXT = 1032,
        IDC_SHOW_AUTHOR_NOTE = 1033,
        IDC_BEEP_CHANNEL = 1053,
        IDC_BEEP_TEST = 1054,
        IDC_LANGUAGE_INTERFACE = 1074,
        IDC_LANGUAGE_CONTENT = 1075,
        IDC_SWISS_NOTE = 1081,
        IDC_SHOW_MESSAGES = 21231,
        IDC_OPEN_EXERCISE_BAR = 21255,
        IDC_OPEN_READING_BAR = 21256,
        IDC_POSITIVE_KEY = 21276,
        IDC_NEGATIVE_KEY = 21277,
        IDC_CHANGE_POSITIVE_KEY = 21278,
        IDC_CHANGE_NEGATIVE_KEY = 21279,
        IDC_CHANGE_FONT = 21280,
        IDC_KEEP_WORDS = 21337,
    };

    COptionDialog(CPellixDoc* pDoc, CWnd* pParent = nullptr);
    ~COptionDialog() override;

    // The options dialog runs no exercise.
    CDiagnoseFenster* GetExerciseWindow() override { return nullptr; }

    // Takes an answer key as the key dialog would give it (positive: 1, negative: 0): refused
    // keys show their message and leave the key as it was. TRUE when taken.
    BOOL TakeAnswerKey(int positive, UINT virtualKey, UINT scanCode);
    // Takes a reading font as the font dialog would give it.
    void TakeFont(const LOGFONTA& font);

    CPellixDoc* m_pDoc;
    CComboBox m_ctlPasses;
    CComboBox m_ctlInputPause;
    CComboBox m_ctlFixation;
    CComboBox m_ctlBeepChannel;
    CComboBox m_ctlLanguageInterface;
    CComboBox m_ctlLanguageContent;
    int m_bShowMessages = 0;
    CString m_strPositiveKey;
    CString m_strNegativeKey;
    int m_bOpenExerciseBar = 0;
    int m_nPassesIndex = -1;
    CString m_strFontText;
    int m_bShowAuthorNote = 0;
    int m_bKeepWordsToRepeat = 0;
    int m_nInputPauseIndex = -1;
    int m_nBeepChannel = 0;
    int m_nFixationIndex = -1;
    int m_bOpenReadingBar = 0;
    int m_nFontPoints = 0;
    LOGFONTA m_lfFont{};
    CString m_strFontLabel;
    UINT m_nPositiveScancode = 0;
    UINT m_nNegativeScancode = 0;
    CBrush m_brWhite;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnChangeFont();
    afx_msg void OnChangePositiveKey();
    afx_msg void OnChangeNegativeKey();
    afx_msg void OnBeepTest();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    void ChangeAnswerKey(int positive);
    void ShowFontText();
    int m_nFixationMs = 0;
};
