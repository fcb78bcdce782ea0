#pragma once
// The colour dialog of the word-list exercises: the word's colour and the fixation mark's.
// "Standard" returns to the colours given by SetStandard.
#include "platform/ui/Dialog.h"

class CEinstellungenDialog;

class CDiagnoseFarbenDialog : public CDialog {
    DECLARE_DYNAMIC(CDiagnoseFarbenDialog)
public:
    enum { IDD = 2601 };
    enum : int { IDC_WORD = 2602, IDC_FIX = 2603, IDC_STANDARD = 2604 };

    explicit CDiagnoseFarbenDialog(CWnd* pParent = nullptr);
    // The colours "Standard" restores.
    void SetStandard(const CEinstellungenDialog& defaults);
    CDiagnoseFarbenDialog& operator=(const CEinstellungenDialog& settings);

    COLORREF m_nColour1 = 0x000000;
    COLORREF m_nColour2 = 0x0000C0;
    COLORREF m_nStandard1 = 0x000000;
    COLORREF m_nStandard2 = 0x0000C0;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnWordColour();
    afx_msg void OnFixColour();
    afx_msg void OnStandard();
    DECLARE_MESSAGE_MAP()
};
