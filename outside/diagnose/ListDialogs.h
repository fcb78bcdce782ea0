#pragma once
// The small dialogs of the word-list tree: a new folder, a new list's name, a list's details.
#include "WortListe.h"
#include "platform/base/Collections.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

class CBoxtreeFrame;
class CView;

namespace diagnose {
// How long a word list's name may be, wherever it is given (new list, rename).
inline constexpr int kListNameChars = 25;
} // namespace diagnose

// A name that may become a file or folder name: not empty, no path separators, no control
// characters, not "." or "..", no leading "-" or ".", at most 100 characters.
bool DiagnoseIsSafeName(const CString& name);

// Asks for a folder name that is not yet a folder.
class CNewListFolderDlg : public CDialog {
    DECLARE_DYNAMIC(CNewListFolderDlg)
public:
    enum { IDD = 2640 };
    enum : int { IDC_NAME = 2641 };
    CNewListFolderDlg(CWnd* pParent, const CMapStringToPtr& folders);
    CString m_strName;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    const CMapStringToPtr& m_Folders;
};

// Asks for the name of a new list: a safe name with no list of that name in the folder.
class CNewWortlisteDialog : public CDialog {
    DECLARE_DYNAMIC(CNewWortlisteDialog)
public:
    enum { IDD = 2642 };
    enum : int { IDC_NAME = 2643, IDC_NOTE = 2649 };
    explicit CNewWortlisteDialog(CWnd* pParent);
    using CDialog::DoModal;
    INT_PTR DoModal(const CString& folder, const char* proposal);
    CString m_strName;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    CString m_strFolder;
};

// A list's description, instruction and words, read-only.
class CWortListDetailsDlg : public CDialog {
    DECLARE_DYNAMIC(CWortListDetailsDlg)
public:
    enum { IDD = 2644 };
    enum : int { IDC_DESCRIPTION = 2645, IDC_INSTRUCTION = 2646, IDC_WORDS = 2647, IDC_COUNT = 2648 };
    CWortListDetailsDlg(CWnd* pParent, const CString& path, CPoint where, CView* pView, HTREEITEM hItem, DWORD flags,
                        const CString& text);
    // The list from a homework frame; 0 for a frame not ours.
    int GetFromFrame(CBoxtreeFrame& frame);
    CWortListeDlg m_Liste;
    int m_bSchweiz = 0;

protected:
    BOOL OnInitDialog() override;
    CString m_strPath;
    bool m_bFromFrame = false;
};
