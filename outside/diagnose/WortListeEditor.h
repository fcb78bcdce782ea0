#pragma once
// The editor window of a word list: description, instruction and the words, one per line.
// A protected list is shown read-only and its OK leaves the list unchanged.
#include "platform/ui/Dialog.h"

class CWortListeDlg;

class CWortListeEditor : public CDialog {
public:
    enum { IDD = 2605 };
    enum : int { IDC_DESCRIPTION = 2606, IDC_INSTRUCTION = 2607, IDC_WORDS = 2608 };

    CWortListeEditor(CWnd* pParent, CWortListeDlg& list);

    // The words of an edited text: lines trimmed, empty lines dropped.
    static std::vector<CString> SplitWords(const CString& text);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool TypedChanges() const override;

private:
    CWortListeDlg& m_List;
};
