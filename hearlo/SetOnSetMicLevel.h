#pragma once
// Dialog 8002: the microphone, its input pin and the sensitivity for voice onsets, with a live
// level bar and a field that lights up when the onset trigger fires.
#include "core/classes/controls/ButtonColour.h"
#include "core/classes/controls/ProSliderCtrl.h"
#include "hearlo/AbstractAudioinClass2.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

class CSetOnSetMicLevel : public CDialog, public CAbstractAudioinClass2 {
public:
    enum { IDD = 8002 };
    explicit CSetOnSetMicLevel(CWnd* pParent = nullptr);
    ~CSetOnSetMicLevel() override;

    CButton m_ctrlExtended;  // 8042
    CComboBox m_ctrlPins;    // 8039
    CComboBox m_ctrlMic;     // 8038
    CButton m_ctrlUseLast;   // 8033
    CButton m_ctrlOK;        // 1
    CButton m_ctrlNext;      // 8022
    CProSliderCtrl m_ctrlSlider;   // 8018
    CButtonColour m_ctrlIndicator; // 8017
    CProgressCtrl m_ctrlLevel;     // 8013
    int m_nSliderPos = 0;
    int m_nUseLast = 0;
    CDialog* m_pExtraDlg = nullptr;
    COLORREF m_crSaved = 0;
    CString m_strMicrophone;
    CString m_strPin;
    int m_bMicChanged = 0;

    // The bar position and colour of a level message (lParam of code 7).
    static void LevelBar(LPARAM level, int& bar, COLORREF& colour);

protected:
    static int ConvertToDB(float level);
    BOOL ReloadGraph();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void FillPins();
    void StoreNames();
    void UpdateSliderFromLevel();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnReleasedCaptureSlider(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnWeiter();
    afx_msg void OnSelchangeMicUsedCombo();
    afx_msg void OnSelchangeMicPinUsedCombo();
    afx_msg void OnExtraSettings();
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg LRESULT OnMyOnsetDetectMessage(WPARAM code, LPARAM value);
    DECLARE_MESSAGE_MAP()
};
