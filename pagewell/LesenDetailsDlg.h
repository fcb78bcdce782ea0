#pragma once
// The review of a recorded reading: the reading window showing the read text with the marks of
// the recording, and beside it the control panel (CLesenDetailsDocDlg) that plays the recording,
// moves through its marks and lets the reviewer judge every segment as read right, wrong or
// wrong with a correction.
//
// Order of use: construct; fill m_Statistik (with its recording's marks) and m_fnRecording;
// Load; DoModal; read m_Statistik (its wrong list follows the judgements); destroy.
//
// The review never records: its start of recording does nothing.
#include "pagewell/LesenDetailsLogic.h"
#include "pagewell/LesenReadOnly2.h"

#include <vector>

class CLesenDetailsDocDlg;

class CLesenDetailsDlg : public CLesenReadOnly2 {
    DECLARE_DYNAMIC(CLesenDetailsDlg)
public:
    CLesenDetailsDlg();
    ~CLesenDetailsDlg() override;
    CLesenDetailsDlg(const CLesenDetailsDlg&) = delete;
    CLesenDetailsDlg& operator=(const CLesenDetailsDlg&) = delete;

    // The text in the review display (style 2), no recording folder; the load result.
    int Load(const CString& file, const CTextProp* props);
    using CLesenReadOnly2::DoModal;
    INT_PTR DoModal(DWORD startWord);

    // Makes the segment current and has the cursor drawn there; 0 for a word beyond the text
    // or a segment beyond the word.
    int SetWort(UINT word, UINT segment);
    int GetRichtigFalschStatus(CWaveTag* tag);
    int SetRichtigFalschStatus(CWaveTag* tag, int status);
    void SetFlagWrongMark(CWaveTag* tag, BOOL wrong);
    void SetPhonemDrawFlags(BOOL redraw);
    // The marks on the segment of the first mark at that place, or null.
    const std::vector<CWaveTag*>* GetWaveTagList(DWORD word, DWORD segment);
    LOGFONTA* GetLogFont();
    int GetStartIndexFromPage(int page) const;
    int GetStopIndexFromPage(int page) const;
    CRect GetPhonemFrame(int word, int segment) const;
    CSize GetScreenSize() const;
    int GetScreenSize(RECT& rect) const;
    double GetScalingfactor() const;
    void Redraw();
    // Rebuilds the statistic's wrong list from the marks.
    void UpdateStatistikData();
    void CleanUpMapWaveTags();

    UINT GetAktPhonem() const { return GetCursor().m_nAktPhonem; }
    CLesenDetailsDocDlg* GetDocDlg() const { return m_pDocDlg; }
    // The sentence starts of the text in order (the panel's sentence steps).
    std::vector<UINT> GetSentenceStarts() const;
    // The word's segments as text; false for a word beyond the text.
    bool GetSegments(UINT word, std::vector<CString>& segments) const;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    CRect GetPosOfLesefenster() override;
    int HandleKeyDown(UINT key, UINT repeat, UINT flags) override;
    int TriggerHandler(WPARAM command, LPARAM source) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    int StartMultimedia() override;

    // Whether the panel still had a recording when the review ended.
    int m_bHasRecording = 0;
    int m_bNormalize = 1;
    // The text properties the reading used (the summary shows them).
    CTextProp m_TextPropDetails;
    CStatistik m_Statistik;
    CFileName m_fnRecording;

protected:
    int GetOpenLeisteAtStartup() override { return 0; }
    // The loading picture while the window opens.
    void PaintLoading();
    // Up (-1) or Down (+1) to the word nearest the remembered x; 1 when the cursor moved.
    int MoveVertical(int direction);
    // The panel follows the cursor's segment.
    void PanelFollows();
    // The segment map, made from the marks at its first use.
    CLesenDetailsTagMap& TagMap();
    DECLARE_MESSAGE_MAP()

    CLesenDetailsDocDlg* m_pDocDlg = nullptr;
    int m_bXRemembered = 0;
    CPoint m_ptRemembered;
    CLesenDetailsTagMap m_mapWaveTags;
};
