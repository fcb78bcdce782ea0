#pragma once
// The help window: a modeless dialog showing one help page (an RTF file) with links between the
// pages, "Zurück" and "Vor" buttons above the page that step through the pages shown, a print
// and a close button. Topics are numbers; the index files
// "Anweisungen/*.hm" under the installation folder map them to page names, and the pages lie in
// the instructions folder of the interface language. The application object (WinHelpA,
// CloseWinHelp) owns the one window.
//
// The caller and notify windows are kept as window handles and used only while those windows
// still exist.
#include "core/classes/controls/RichEditCtrlGS.h"
#include "platform/base/Collections.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

class CMyHelpDlg : public CDialog {
    DECLARE_DYNAMIC(CMyHelpDlg)
public:
    enum { IDD = 31433 };
    enum : int { IDC_PRINT = 31168, IDC_PAGE = 1023, IDC_BACK = 31169, IDC_FORWARD = 31170 };
    using TopicMap = CMap<UINT_PTR, UINT_PTR, CString, LPCSTR>;

    explicit CMyHelpDlg(CWnd* pParent = nullptr);
    ~CMyHelpDlg() override;

    BOOL ShowTopic(int topic, UINT command);
    BOOL ShowPage(CString page);

    // The window told by WM_MYHELP; the window activated again when help closes.
    void SetNotifyWindow(CWnd* wnd);
    CWnd* GetNotifyWindow() const;
    void SetCallerWindow(CWnd* wnd);
    CWnd* GetCallerWindow() const;

    // Reads every "Anweisungen/*.hm" under baseDir (by name) into map; see the file's head.
    static void LoadTopicMap(const CFileName& baseDir, TopicMap& map);
    // One index file's text into map.
    static void ParseTopicLines(const CString& text, TopicMap& map);

    CButton m_btnPrint;
    CButton m_btnClose;
    CButton m_btnBack;
    CButton m_btnForward;
    CRichEditCtrlGS m_Page;
    TopicMap m_mapTopics{10};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnPrint();
    afx_msg void OnBack();
    afx_msg void OnForward();
    DECLARE_MESSAGE_MAP()

private:
    // "Zurück" and "Vor" enabled where the history has a page to go to.
    void UpdateHistoryButtons();
    // Steps shared by ShowTopic and ShowPage: TRUE when the page exists.
    BOOL LoadPage(const CString& page);
    HWND m_hNotifyWnd = nullptr;
    HWND m_hCallerWnd = nullptr;
};
