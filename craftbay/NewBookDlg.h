#pragma once
// The small dialogs for a new book (title and description) and a new chapter (heading,
// description, optional text file). The title rules are CTitleRules'.
#include "craftbay/DialogBases.h"
#include "craftbay/TitleRules.h"

#include <functional>

class CEditorDoc;

class CNewBookDlg : public CDialogEx {
public:
    CNewBookDlg(CEditorDoc* project, CWnd* parent);
    // Preset for changing a book's title: the title is also the book's own.
    void SetTitel(const CString& title, const CString& description);
    CString GetTitel() const { return m_strTitel; }
    CString GetBeschreibung() const { return m_strBeschreibung; }
    // Stores the book when OK is pressed, with the title and description as typed. False (a
    // refused save, a title another station took meanwhile) keeps the dialog open with them;
    // the store has said why and offered to keep them. Unset: OK only ends the dialog.
    std::function<bool(CNewBookDlg&)> m_store;

    CSymbolEdit m_BeschreibungEdit;
    CSymbolEdit m_TitelEdit;
    CString m_strBeschreibung;
    CString m_strTitel;
    CTitleRules m_rules;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void TestDataValid();

    afx_msg void OnChangeBuchtitel();
    afx_msg void OnChangeEdtrBuchbeschreibung();
    DECLARE_MESSAGE_MAP()

private:
    CEditorDoc* m_pProject = nullptr;
    CString m_strOwn;
};

class CNewKapitelDlg : public CDialogEx {
public:
    CNewKapitelDlg(CEditorDoc* project, CWnd* parent);

    CString m_strBeschreibung;
    CString m_strTextFile;
    CString m_strUeberschrift;
    CTitleRules m_rules;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnBrowseTextfile();
    afx_msg void OnChangeUeberschrift();
    DECLARE_MESSAGE_MAP()
};
