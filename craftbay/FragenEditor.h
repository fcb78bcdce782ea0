#pragma once
// The question editor: the list of a chapter's comprehension questions, one question with its
// answers, and one answer. The rules of a question are CQuestionRules'.
#include "craftbay/DialogBases.h"

#include "core/classes/imaging/ImageListEx.h"
#include "core/classes/text/Book.h"
#include "core/classes/text/TextFrage.h"
#include "core/classes/text/TextFragenMap.h"

#include <memory>
#include <vector>

class CFragenEditor : public CDialog {
public:
    CFragenEditor(CBook* book, int chapter, CWnd* parent);

    CListBox m_FragenList;
    CBook* m_pBook = nullptr;
    int m_nKapitel = 0;
    CTextFragenMap m_Fragen;

    bool TypedChanges() const override;
    CString TypedWorkText() const override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void EnableControls();

    afx_msg void OnNewFrage();
    afx_msg void OnEditFrage();
    afx_msg void OnDelFrage();
    DECLARE_MESSAGE_MAP()

private:
    // Appends a row showing the question's text, its item data pointing to the key.
    void AddRow(const CString& key, const CString& text);
    // The key of each row (the list's item data points into it).
    std::vector<std::unique_ptr<CString>> m_keys;
};

class CEditFrage : public CDialog {
public:
    CEditFrage(CTextFrage* question, CWnd* parent);

    CImageListEx m_Images;
    CSymbolEdit m_FrageEdit;
    CButton m_Add;
    CTreeCtrl m_Antworten;
    CButton m_Ok;
    CString m_strFrage;
    CString m_strAnweisung;
    CTextFrage* m_pFrage = nullptr;
    CTextFrage m_Frage;

    bool TypedChanges() const override;
    CString TypedWorkText() const override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void UpdateState();

    afx_msg void OnAdd();
    afx_msg void OnEdit();
    afx_msg void OnDelete();
    afx_msg void OnDblclkTree(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    // The selected answer's place in the question; null, after asking the user to pick one, when
    // none is selected.
    POSITION PickedAnswer();
};

class CEditAntwortText : public CDialog {
public:
    explicit CEditAntwortText(CWnd* parent);

    CSymbolEdit m_AntwortEdit;
    CString m_strAntwort;
    int m_bRichtig = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
