#pragma once
// The exercise window. Constructing it makes no window: the program builds temporary ones to
// ask for the run parameters and whether a list suits the settings. DoModal prepares the run
// (CDiagnoseAblauf), shows it with how far it has come, says at its end how many words were
// right, and afterwards updates the card box and, in a homework, appends the results to the task
// frame's "Daten".
#include "Ablauf.h"
#include "Einstellungen.h"
#include "WortListe.h"
#include "platform/ui/Dialog.h"

#include <memory>

class CBoxtreeFrame;

class CAbstractDiagnoseFenster : public CDialog {
    DECLARE_DYNAMIC(CAbstractDiagnoseFenster)
public:
    CAbstractDiagnoseFenster(UINT nIDTemplate, CWnd* pParent);
    ~CAbstractDiagnoseFenster() override;
    // The settings of the run (read and changed by the caller and the settings bar).
    virtual CEinstellungenDialog& GetDlgSet() { return m_Settings; }

    // The list comes from a homework frame instead of its file; 0 for a frame not ours.
    int GetWortlistFromFrame(CBoxtreeFrame& frame);

protected:
    CEinstellungenDialog m_Settings;
    CWortListeDlg m_Liste;
    bool m_bListFromFrame = false;
};

// The settings bar: display time, pause and font size during a run.
class CDiagLeiste {
public:
    static BOOL GetOpenAtStartup();
    static void SetOpenAtStartup(BOOL open);
    // Takes the bar's values into the settings, each kept in the range the program allows
    // (50-1000 ms, 0-1000 ms, 5-500 px); false when a value was out of range (not taken).
    static bool Apply(CEinstellungenDialog& settings, int wordMs, int pauseMs, int fontPx);
};

class CDiagnoseFenster : public CAbstractDiagnoseFenster {
    DECLARE_DYNAMIC(CDiagnoseFenster)
public:
    enum { IDD = 2620 };
    enum : int {
        IDC_CHOICE0 = 2621, // to 2624
        IDC_INPUT = 2625,
        IDC_BAR_WORD = 2626,
        IDC_BAR_PAUSE = 2627,
        IDC_BAR_FONT = 2628,
        IDC_BAR_APPLY = 2629,
        IDC_BAR_TOGGLE = 2630,
        IDC_PROGRESS = 2631, // "12 / 30": the word shown of the words of the run
        IDC_BAR_WORD_LABEL = 2632,
        IDC_BAR_PAUSE_LABEL = 2633,
        IDC_BAR_FONT_LABEL = 2634,
        IDC_KEYS = 2635, // which keys judge a word, in a supervised run
    };
    static constexpr UINT_PTR kTimerId = 1;

    CDiagnoseFenster(CWnd* pParent, const char* title, const char* listPath, const char* a, const char* b,
                     const char* c, int swiss, int flags);
    ~CDiagnoseFenster() override;

    void SetFont(const LOGFONTA* font);
    using CWnd::SetFont;
    // The card box of the run: missed words are added, right ones removed after the run.
    void OpenZettelKastenFile(const CString& path);
    INT_PTR DoModal() override;
    // The results of the last run; null before a run was prepared.
    CDiagnoseStatistik* GetStatistic();

    // Answer keys (scan codes) in the user's registry: 1 positive, 0 negative.
    static UINT GetScancode(int positive);
    static void SetScancode(int positive, UINT scan);

    // The run without the window: prepared by DoModal, or by tests that drive it and finish it.
    bool PrepareRun(uint32_t seed = 0);
    CDiagnoseAblauf* GetAblauf() { return m_pAblauf.get(); }
    void FinishRun();

    CString m_strTitel;
    CBoxtreeFrame* m_pTaskFrame = nullptr; // not owned
    int m_bStarted = 0;
    int m_nRunContext = 2; // 2 profile, 3 homework
    int m_nViewMode = 0;
    int m_bHausaufgabe = 0;

    // A run's answers are counted by its end, not kept as typed work: Escape ends it unasked.
    bool TypedChanges() const override { return false; }

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnChoice0();
    afx_msg void OnChoice1();
    afx_msg void OnChoice2();
    afx_msg void OnChoice3();
    afx_msg void OnBarApply();
    afx_msg void OnBarToggle();
    DECLARE_MESSAGE_MAP()

private:
    void Refresh();
    void ShowBar(bool show);
    std::vector<CString> OtherListWords() const;

    CString m_strListPath;
    bool m_bSwiss = false;
    LOGFONTA m_Font{};
    bool m_bHasFont = false;
    CString m_strCardBox;
    std::unique_ptr<CDiagnoseAblauf> m_pAblauf;
    bool m_bBarOpen = false;
    bool m_bFinished = false;
    UINT m_nPositive = 0, m_nNegative = 0;
};
