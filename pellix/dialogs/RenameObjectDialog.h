#pragma once
// Renames the word list or folder selected in the word-list editor, or the book selected in the
// own-books pane, whichever the main window's right pane shows.
#include "outside/diagnose/ListDialogs.h"
#include "platform/ui/ui.h"

class CPellixDoc;
class CRenameTarget;

class CRenameObjectDialog : public CDialog {
public:
    enum { IDD = 31314 };
    static constexpr UINT kOldName = 21229, kNewName = 21228;
    // Beside the new name: its limit, or that the name is taken.
    static constexpr UINT kNote = 21230;

    explicit CRenameObjectDialog(CWnd* pParent);
    ~CRenameObjectDialog() override;

    // Takes the names from the right pane; FALSE (after the message) when nothing is selected.
    BOOL InitFromParent();
    // The file a word list of the new name would be.
    CString GetNewFilePath();
    // Whether another object of the renamed kind has the name already.
    bool NameTaken(const CString& name);
    // The rename without the dialog; FALSE when the name is refused or the question is answered
    // No.
    BOOL DoRename();

    CButton m_btnOK;
    CString m_strOldName;
    CString m_strNewName;
    int m_nSelectedRow = -1;
    CTreeCtrl* m_pWortListTree = nullptr;
    // The tree node renamed is a folder: taken means another folder has the name.
    bool m_bFolder = false;
    CListCtrl* m_pBookList = nullptr;
    int m_bQuiet = 0;
    CWnd* m_pParentView = nullptr;
    CPellixDoc* m_pDoc = nullptr;
    // A word list's limit; a book takes its title's, a folder has none (0).
    int m_nMaxChars = diagnose::kListNameChars;

    // The pane that offers the rename, or null. Tests point it at their own pane.
    CRenameTarget* m_pTarget = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnChangeNewName();
    DECLARE_MESSAGE_MAP()

private:
    CRenameTarget* FindTarget();
    // The steps of OnOK after the names are in; FALSE when the name is refused or the question
    // says No (the dialog stays).
    BOOL Rename();
};
