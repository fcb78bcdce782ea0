#pragma once
// The small dialogs for a new book (title and description) and a new chapter (heading,
// description, optional text file). The title rules are CTitleRules'.
#include "craftbay/DialogBases.h"
#include "craftbay/TitleRules.h"

class CEditorDoc;

class CNewBookDlg : public CDialogEx {
public:
    CNewBookDlg(CEditorDoc* project, CWnd* parent);
    // Preset for changing a book's title: the title is also the book's own.
    void SetTitel(const CString& title, const CString& description);
    CString GetTitel() const { return m_strTitel; }
    CString GetBeschreibung() const { return m_strBeschreibung; }

    CSymbolEdit m_BeschreibungEdit;
    CSymbolEdit m_TitelEdit;
    CString m_strBeschreibung;
    CString m_strTitel;
    CTitleRules m_rules;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void TestDataValid();

    afx_msg void OnChangeBuchtitel();
    afx_msg void OnChangeEdtrBuchbeschreibung();
    DECLARE_MESSAGE_MAP()

private:
    CEditorDoc* m_pProject = nullptr;
    CString m_strOwn;
    // What the dialog opened with: anything else in the fields is typed work.
    CString m_strShownTitel;
    CString m_strShownBeschreibung;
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
