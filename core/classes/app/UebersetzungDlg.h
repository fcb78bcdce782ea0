#pragma once
// The translator's dialog: shows a German text of the interface and takes its translation, a
// keep-German mark or a silent entry into the application's translation maps; searches the
// translations entered so far and picks texts from any window of the program (left click: the
// next press anywhere; right click: with the mouse captured after "Maus fangen").
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

#include <memory>

class QObject;

class CUebersetzungDlg : public CDialog {
    DECLARE_DYNAMIC(CUebersetzungDlg)
public:
    enum { IDD = 31426 };
    // Control ids of template 31426.
    enum : int {
        IDC_GERMAN = 31171,
        IDC_TRANSLATION = 31172,
        IDC_KEEP_GERMAN = 31173,
        IDC_CATCH_MOUSE = 31174,
        IDC_OPEN_AUTOMATICALLY = 31175,
        IDC_ENTRY_COUNT = 31176,
        IDC_COPY_GERMAN = 31177,
        IDC_SHOW_SILENT = 31178,
        IDC_SEARCH = 31183,
        IDC_PICK = 31184,
        IDC_EDIT_AGAIN = 31185,
        IDC_HITS = 31186,
        IDC_SILENT_ENTRY = 3,
    };
    // The core library's pick cursor.
    static constexpr UINT IDC_PICK_CURSOR = 31405;

    explicit CUebersetzungDlg(CWnd* pParent = nullptr);
    ~CUebersetzungDlg() override;

    CString m_strGerman;
    CString m_strTranslation;
    CString m_strHits;
    int m_bKeepGerman = 0;
    int m_bOpenAutomatically = 0;
    int m_bShowSilent = 0;
    int m_nEntries = 0;
    CComboBox m_comboSearch;
    CEdit m_editGerman;

    INT_PTR DoModal() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The left-click pick, keeping what the search list holds.
    void StartWindowPick();
    // Sets the translation; keep-German is ticked exactly for "[#]".
    void SetTranslationText(CString text);
    BOOL IsPicking() const { return m_bPickMode; }
    BOOL HasUnsavedChange() const { return m_bChanged; }
    // Entries made and not saved are the typed work here; the fields follow the chosen entry.
    bool TypedChanges() const override { return m_bChanged != 0; }
    CString TypedWorkQuestion() const override;
    CString TypedWorkCaption() const override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnSilentEntry();
    afx_msg void OnKeepGerman();
    afx_msg void OnOpenAutomatically();
    afx_msg void OnShowSilent();
    afx_msg void OnTranslationChanged();
    afx_msg void OnCopyGerman();
    afx_msg void OnEditAgain();
    afx_msg void OnSearchChanged();
    afx_msg void OnPick();
    afx_msg void OnCatchMouse();
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg LRESULT OnSelectFirstHit(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void BeginPick(bool emptyList);
    void PickAt(CPoint screen);
    // Fills the controls from the members without taking the refill for an edit.
    void FillControls();
    // Puts the German text and its translation into the table (and saves the table when asked),
    // then shows the new count and ends a modal dialog.
    void EnterTranslation(bool save);

    int m_bModal = 0;
    int m_bChanged = 0;
    int m_bPickMode = 0;
    bool m_bFilling = false;
    HCURSOR m_hCursorBeforePick = nullptr;
    std::unique_ptr<QObject> m_pPressFilter;
};
