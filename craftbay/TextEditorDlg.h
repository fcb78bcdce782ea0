#pragma once
// The text editor: heading, description and text of one chapter of an own book, its questions,
// dividing marked words by hand, and OK that compiles the changed books and saves the project.
// The rules are CKapitelEditModel's; the dialog shows them.
#include "craftbay/AbstractTextCreator.h"
#include "craftbay/DialogBases.h"
#include "craftbay/EditKapitelCtrl.h"
#include "craftbay/KapitelEditModel.h"

class CEditorDoc;

class CTextEditorDlg : public CDialogEx, public CAbstractTextCreator {
public:
    CTextEditorDlg(CEditorDoc* project, CStatusBar* statusBar, CWnd* parent);

    CSymbolEdit m_BeschreibungEdit;
    CSymbolEdit m_KapitelEdit;
    CEditKapitelCtrl m_TextEdit;
    int m_bShowResegment = 1;
    CBrush m_brushBack;
    CKapitelEditModel m_model;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // What a cancel would lose: fields that differ from the chapter as saved, or questions
    // changed in their editor. The dialog base asks before Esc, "Abbrechen" or the close box
    // throws it away, and keeps it at the program's end.
    bool TypedChanges() const override;
    CString TypedWorkText() const override { return TypedWork(); }
    CString TypedWorkQuestion() const override;

    // 1 when the text holds no forbidden character and nothing the code page cannot hold.
    int ChangedKapitelText(int quiet);
    void EnableOk();

    afx_msg void OnHelp();
    afx_msg void OnChangeKapitelText();
    afx_msg void OnChangeKapitel();
    afx_msg void OnChangeEdtrBeschreibung();
    afx_msg void OnLoadTextToKap();
    afx_msg void OnResegment();
    afx_msg void OnEdtrSetFragen();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg LRESULT OnMyWmNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void ReadControls();
    void WriteText();
    // Counts what the code page cannot hold in the edit (before: the last count); when there is
    // more of it than before and not quiet, says so and marks the first such character.
    void CheckHeld(CEdit& edit, int& before, int quiet);
    // The heading or description changed: checked, read, and OK enabled or not.
    void ChangedLine(CEdit& edit, int& unheld);
    // Heading, description and text as the user typed them, one after the other.
    CString TypedWork() const;
    // The server is lost (reason): the typed work is saved as a text file where the user says,
    // or copied to the clipboard; the dialog stays.
    void KeepTypedWork(const CString& reason);
    bool m_bUpdating = false;
    // The questions editor was left with OK: its changes are lost with a cancel.
    bool m_bQuestionsChanged = false;
    int m_nUnheldText = 0;
    int m_nUnheldHeading = 0;
    int m_nUnheldDescription = 0;
};
