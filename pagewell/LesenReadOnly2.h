#pragma once
// The reading window: a modal dialog over the whole screen that shows one chapter in the
// reading-text control and moves the reading cursor through it (CLesenCursor), paced by keys or
// timers. It loads the text (a ".qby" file or a homework frame), numbers its sentences, keeps one
// measurement (CStatistik) per reading and per continuation with changed settings, and can record
// the learner through its recording base.
//
// Order of use: construct; Load or GetFromFrame; SetAutorenhinweis; m_strTextTitle;
// SetFontParams; DoModal; read the measurements; destroy.
//
// Private messages (all posted): WM_MYSETCURSORS (word, segment) places the control's cursor,
// WM_MYTRIGGER (command, source) moves it, WM_MYNOTIFY (code, value) for contrast, tool bar,
// end hint, closing and the new-measurement chain, WM_MYONSETDETECT (4, times by value) for a
// voice onset, WM_MYHELP (1 opened, 2 closed), WM_MYGRAPHEVENT for the recording graph.
#include "core/classes/recording/Statistik.h"
#include "core/classes/recording/Wave2.h"
#include "core/classes/text/Lesenbase.h"
#include "core/classes/text/TextProp.h"
#include "core/classes/values/FileName.h"
#include "hearlo/AbstractAudioinClass2.h"
#include "pagewell/PagewellCtrl2.h"
#include "pagewell/ReadingCursor.h"
#include "platform/base/CollList.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"

#include <atomic>
#include <memory>
#include <thread>

class CBoxtreeFrame;
class CGUID;
class CLesenLeiste;
class CRecogniser;

#define WM_MYSETCURSORS (WM_USER + 2)
#define WM_MYTRIGGER (WM_USER + 3)
#define WM_MYNOTIFY (WM_USER + 12)
#define WM_MYONSETDETECT (WM_USER + 22)
#define WM_MYHELP (WM_USER + 23)
#define WM_MYGRAPHEVENT (WM_USER + 101)
// A key the window handles as if pressed (posted keys do not pass the key pre-translation).
#define WM_MYREPLAYKEY (WM_USER + 24)

// What the onset filter hands over with WM_MYONSETDETECT: the onset and the step time in ms.
struct OnsetTimes {
    __int64 onset = 0;
    __int64 step = 0;
};

// The tone of the delayed beep without holding up the window: each tone plays on a worker of
// its own; a tone asked for while one plays is dropped (as the tone routine does itself).
class CAsyncBeeper : public CCursorBeeper {
public:
    CAsyncBeeper() = default;
    ~CAsyncBeeper() override;
    CAsyncBeeper(const CAsyncBeeper&) = delete;
    CAsyncBeeper& operator=(const CAsyncBeeper&) = delete;
    void Beep(DWORD frequency, DWORD durationMs) override;

private:
    std::thread m_worker;
    std::atomic<bool> m_playing{false};
};

class CLesenReadOnly2 : public CDialog, public CAbstractAudioinClass2, public CAbstractLastClick {
    DECLARE_DYNAMIC(CLesenReadOnly2)
public:
    enum { IDD = 6010 };
    // The reading-text control, the status line and the author's note.
    static constexpr UINT kIdText = 6025;
    static constexpr UINT kIdStatus = 31083;
    static constexpr UINT kIdNote = 31085;
    CLesenReadOnly2(CWnd* pParent, int bBuildCodecs);
    ~CLesenReadOnly2() override;

    // --- Loading
    // 0; -1 when the file cannot be opened, -2 when it is broken (both shown).
    int Load(const CString& file, const CTextProp* props, const CString& recordingFolder);
    // 1 when the homework carries the text, else 0 (nothing changed).
    int GetFromFrame(CBoxtreeFrame* bookFrame, CGUID& textId, CTextProp* props);
    void SetFontParams(LOGFONTA* font);
    void SetAutorenhinweis(const CString& note);
    int ConnectRecogniser(CRecogniser*, DWORD) { return 0; }
    using CDialog::DoModal;
    INT_PTR DoModal(DWORD startWord);

    // --- Measurements
    POSITION GetStatistikStartPosition() const { return m_listStatistik.GetHeadPosition(); }
    CStatistik* GetNextStatistik(POSITION& pos) const { return m_listStatistik.GetNext(pos); }
    INT_PTR GetStatistikCount() const { return m_listStatistik.GetCount(); }
    CStatistik* GetStatistikStart() const;
    CStatistik* GetStatistikStop() const;
    CStatistik* GetAktStatistik() const { return GetStatistikStop(); }
    COleDateTime GetStartZeit() const;
    COleDateTime GetStopZeit() const;
    COleDateTimeSpan GetDauerGelesen() const;
    double GetTextAnteilGelesen() const;

    // --- Text and cursor
    UINT GetAktWord() const { return m_cursor.m_nAktWort; }
    int GetAktPage() const;
    const CWort& GetWort(int index) const { return m_Text.m_pWort[index]; }
    UINT GetNWort() const { return m_Text.m_nWort; }
    int GetNSaetze() const;
    int GetSatznummer(DWORD word) const;
    int GetStartindexFromSatz(DWORD sentence) const;
    CString GetLeaderSatzzeichen() const { return m_Text.m_LeaderSatzzeichen; }
    double GetLesbarkeitsIndex();
    DWORD GetMinTimeout() const { return m_nMinTimeout; }
    CRect GetCursorClientRect(int word, int phoneme) const;
    int SetTTSAktWord(DWORD word, DWORD phoneme);
    const CLesenCursor& GetCursor() const { return m_cursor; }
    const CTextProp& GetTextProp() const { return m_TextProp; }
    const CTextProp& GetTextPropEdit() const { return m_TextPropEdit; }
    CPagewellCtrl2& GetTextCtrl() { return m_ctrlText; }
    int GetKontrastHinweis() const { return m_bKontrastHinweis; }
    // The tone of the delayed beep (borrowed; null: the window's own).
    void SetBeeper(CCursorBeeper* beeper);

    // --- Virtual members the review window overrides
    virtual CRect GetPosOfLesefenster();
    virtual int HandleKeyDown(UINT key, UINT repeat, UINT flags);
    virtual int TriggerHandler(WPARAM command, LPARAM source);
    afx_msg virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg virtual BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    afx_msg virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    virtual int StartMultimedia();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strTextTitle;
    CTextProp m_TextProp;
    CTextProp m_TextPropEdit;

protected:
    int LeseLeisteAnzeigen(int startedFromKey);
    int SendUserActivityData();
    void SetForegroundWindowInternal();
    void EnableMouseCursor(int show);
    void SetStartWord(DWORD startWord);
    int UpdateText(int mode, int page);
    void SetPrintLineInfo();
    int GetCursorIndex(int word, int segment, int cursor, int& start, int& end);

    void StartNewStatistik();
    void CloseAktStatistik();
    int EnableODSAudioRecorder(DWORD mode, CString file);
    int StopMultimedia();
    int SetTag(int word, int phoneme);
    int SetTagDelay(int ms);
    int SetTagFlag(DWORD flag);
    // Enters a last sentence that ends without an end mark into the sentence map.
    void CloseLastSentence();
    void CountSegments();
    // The monitor's own diagonal in inches; 0 (the reference monitor) when it does not say.
    static UINT MonitorDiagonal();
    // The cursor itself, for windows that place it without a trigger.
    CLesenCursor& MutableCursor() { return m_cursor; }
    // Full screen on the main window's monitor (x = screen width when created on its right half).
    void PlaceOnScreen();
    // Whether the tool bar opens by itself at the start.
    virtual int GetOpenLeisteAtStartup();
    // Runs the tool bar modally; its DoModal result.
    virtual INT_PTR RunLeiste(int startedFromKey);

    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnPaint();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg LRESULT OnMySetCursors(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMyTriggerMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMyNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMyOnsetDetectMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMyHelp(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMyGraphMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMyReplayKey(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CPagewellCtrl2 m_ctrlText;
    CList<CStatistik*, CStatistik*> m_listStatistik;
    int m_nSegmente = 0;
    CFileName m_fnText;
    CString m_strSatzzeichen;
    CString m_strAutorenhinweis;
    CFileName m_fnRecordingFolder;
    DWORD m_nMinTimeout = 0;
    int m_bKontrastHinweis = 0;
    int m_bMultimedia = 1;
    CWave2 m_waveRecording;
    CBrush m_brushGrey;
    CBrush m_brushWhite;
    CRect m_rectFrame;
    DWORD m_nRecorderMode = 0;
    int m_bMouseCursor = 1;
    CLesenLeiste* m_pLeiste = nullptr;
    // The open tool bar's window (the wheel goes there) and whether it runs.
    CWnd* m_pLeisteWnd = nullptr;
    int m_bLeisteOpen = 0;
    CWnd* m_pStatusLine = nullptr;
    int m_nRandHorizontal = 0;
    int m_nRandVertikal = 0;
    // The words, their sentence map and identities (one reader for files and frames).
    CLesenbase m_Text;
    LOGFONTA m_lfFont{};
    int m_bFontCreated = 0;
    CFont m_font;
    int m_nFontSize = 200;
    int m_bFirstPlacement = 1;

private:
    struct Ports;
    void KontrastStep(int direction);
    void RestartPacing();

    std::unique_ptr<Ports> m_pPorts;
    CLesenCursor m_cursor;
    CAsyncBeeper m_ownBeeper;
    CCursorBeeper* m_pBeeper = &m_ownBeeper;
    // A start trigger that came while the tool bar was open waits for it to close.
    int m_bStartPending = 0;
    int m_bClosed = 0;
    int m_bRecordingFailed = 0;
};
