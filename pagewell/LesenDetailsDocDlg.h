#pragma once
// The review's control panel beside the text: plays the recording (at a gain measured once
// with the recording graph when the statistic has none), moves through the recording's marks by
// word and sentence, shows and changes the judgement of the current segment, shows a summary
// and the details of the current word, deletes or exports the recording.
//
// Reports (WM_USER+12): 0 playback opened, 1 closed, 2 no data left, 3 show the mark at the
// position in lParam, 4 close, 5 show the volume slider, 100 measure the gain, 101 load the
// recording into the player. The player reports with WM_USER+100.
#include "core/classes/controls/ButtonWithIcon.h"
#include "core/classes/controls/ProSliderCtrl.h"
#include "core/classes/values/FileName.h"
#include "pagewell/LesenDetailsLogic.h"
#include "pagewell/WaveReader.h"
#include "platform/ui/ui.h"
#include "talkora/MultiMP3.h"
#include "talkora/Volume.h"

#include <map>
#include <memory>

class CLesenDetailsDlg;
class CStatistik;

class CLesenDetailsDocDlg : public CDialog {
    DECLARE_DYNAMIC(CLesenDetailsDocDlg)
public:
    enum { IDD = 6001 };
    static constexpr UINT kStart = 6010;
    static constexpr UINT kStop = 6011;
    static constexpr UINT kNextSentence = 6012;
    static constexpr UINT kPrevSentence = 6013;
    static constexpr UINT kNextWord = 6014;
    static constexpr UINT kPrevWord = 6015;
    static constexpr UINT kDelete = 6016;
    static constexpr UINT kPause = 6017;
    static constexpr UINT kDetails = 6018;
    static constexpr UINT kTabs = 6019;
    static constexpr UINT kVolume = 6020;
    static constexpr UINT kExport = 6022;
    static constexpr UINT kProgress = 6024;
    static constexpr UINT kShowGelesen = 6028;
    static constexpr UINT kShowFalsch = 6029;
    static constexpr UINT kShowZuFrueh = 6030;
    static constexpr UINT kStatus = 6033;
    static constexpr UINT kIconWrong = 6004;
    static constexpr UINT kIconRight = 6005;
    static constexpr UINT kIconCorrected = 6006;
    static constexpr UINT kIconNone = 6007;
    static constexpr UINT kNotify = WM_USER + 12;
    static constexpr UINT kPlayerEvent = WM_USER + 100;
    static constexpr UINT_PTR kTimerPlay = 1;
    static constexpr UINT_PTR kTimerGain = 2;

    enum class Buttons { Idle, Paused, Running };

    // Reads the three display switches from the registry; the review owns the panel.
    CLesenDetailsDocDlg(CStatistik* statistic, CLesenDetailsDlg* review);
    // Writes the three switches back.
    ~CLesenDetailsDocDlg() override;

    // --- Called by the review
    // The segment the tabs describe.
    void SetAktSegment(UINT word, UINT segment);
    void UpdateTabText();
    // Moves the review's cursor to the mark (when it is another than the current one) and shows
    // its status.
    void ShowTag(CWaveTag* tag);
    // The player's time to the mark's position (+1 ms).
    void SetPlayerPositionToTag(const CWaveTag* tag);
    void ShowStatusButton(CWaveTag* tag);
    int GetCloseAllowed() const { return m_bCloseAllowed; }
    int GetCloseRequested() const { return m_bCloseRequested; }
    int HasRecording() const { return !m_fnRecording.IsEmpty(); }
    Buttons GetButtons() const { return m_buttons; }
    int GetShownStatus() const { return m_nStatus; }
    CWaveTag* GetStatusTag() const { return m_pStatusTag; }
    CWaveTag* GetAktTag() const { return m_pAktTag; }
    int GetSampleRate() const { return m_nSampleRate; }
    double GetGain() const { return m_dGain; }
    CMultiMP3& GetPlayer() { return m_player; }

    // --- Exchanged values
    int m_bPause = 0;
    CString m_strDetails;
    int m_nVolume = 0;
    CLesenDetailsSwitches m_switches;

    // Segmentation difficulty -> name (not owned; may stay null).
    const std::map<UINT, CString>* m_pSegmentationNames = nullptr;
    CFileName m_fnRecording;

    CButtonWithIcon m_btnStatus;
    CButton m_chkZuFrueh;
    CButton m_chkGelesen;
    CButton m_chkFalsch;
    CButton m_btnExport;
    CProgressCtrl m_ctrlProgress;
    CProSliderCtrl m_ctrlVolume;
    CTabCtrl m_ctrlTab;
    CButton m_btnClose;
    CButton m_btnStart;
    CButton m_btnStop;
    CButton m_btnNextSentence;
    CButton m_btnPrevSentence;
    CButton m_btnNextWord;
    CButton m_btnPrevWord;
    CButton m_btnDelete;
    CButton m_btnPause;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void SetButtons(Buttons state);
    void DisableRecordingControls();
    void Navigate(ReviewStep step);
    // The player's state after an event: idle, paused or running.
    void FollowPlayerState();
    // Opens the recording for playback: a ".wav" is rewritten uncompressed in place; whether it
    // can be played.
    bool PrepareRecording();

    afx_msg void OnStart();
    afx_msg void OnStop();
    afx_msg void OnPause();
    afx_msg void OnNextSentence();
    afx_msg void OnPrevSentence();
    afx_msg void OnNextWord();
    afx_msg void OnPrevWord();
    afx_msg void OnDelete();
    afx_msg void OnExport();
    afx_msg void OnStatus();
    afx_msg void OnSwitch();
    afx_msg void OnTabChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnVolumeReleased(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg LRESULT OnMyNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlayerEvent(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void MeasureGain();
    void GainMeasured();
    void LoadIntoPlayer();

    CLesenDetailsDlg* m_pReview = nullptr;
    CStatistik* m_pStatistik = nullptr;
    CWaveReader m_waveReader;
    CWaveReader2 m_waveReader2;
    CMultiMP3 m_player;
    std::unique_ptr<CVolume> m_pVolume;
    CBrush m_brushWhite;
    UINT m_nAktWord = 0;
    UINT m_nAktSegment = 0;
    int m_nStatus = kSegmentNoTag;
    CWaveTag* m_pStatusTag = nullptr;
    CWaveTag* m_pAktTag = nullptr;
    POSITION m_posAktTag = nullptr;
    int m_nSampleRate = 0;
    __int64 m_nDuration = 0;
    double m_dGain = 0;
    int m_bCloseAllowed = 1;
    int m_bCloseRequested = 0;
    Buttons m_buttons = Buttons::Idle;
    // Whether the gain pass runs on the review's recording graph.
    bool m_bMeasuring = false;
};
