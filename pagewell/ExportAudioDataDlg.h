#pragma once
// "Audioprotokoll exportieren": copies a reading's recording to a file the user names, either
// unchanged or run through the recording graph twice, once to measure its level and once to
// write it with that gain. Every way of writing goes to a file beside the target that replaces
// it only when the export completed.
#include "hearlo/AbstractAudioinClass2.h"
#include "core/classes/values/FileName.h"
#include "pagewell/LesenDetailsLogic.h"
#include "platform/ui/ui.h"

#include <memory>

class CExportAudioDataDlg : public CDialog, public CAbstractAudioinClass2 {
    DECLARE_DYNAMIC(CExportAudioDataDlg)
public:
    enum { IDD = 355 };
    static constexpr UINT kStatus = 6021;
    static constexpr UINT kOptimize = 6022;
    static constexpr UINT kProgress = 6023;
    static constexpr UINT kTarget = 21430;
    static constexpr UINT kBrowse = 21431;

    // Which graph run is under way.
    enum class Pass { None, Measuring, Writing };

    explicit CExportAudioDataDlg(CWnd* pParent = nullptr);
    ~CExportAudioDataDlg() override;

    Pass GetPass() const { return m_pass; }
    // The progress shown for a graph position: the position modulo the expected duration, 0
    // when the duration is 0.
    static int ProgressFor(__int64 positionMs, __int64 expected);

    CProgressCtrl m_ctrlProgress;
    CFileName m_strTarget;
    CString m_strStatus;
    int m_bOptimize = 1;
    CFileName m_strSource;
    double m_dGain = 0;
    __int64 m_nExpectedDuration = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnBrowse();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnGraphEvent(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void EnableInputs(BOOL enable);
    // Builds the graph into the temporary file and runs it; FALSE after the error box.
    BOOL RunPass(Pass pass, UINT timerMs);
    void StopGraph();
    void EndWait();
    BOOL SavePlain();

    Pass m_pass = Pass::None;
    bool m_bWaiting = false;
    std::unique_ptr<CExportTargetFile> m_pOutput;
};
