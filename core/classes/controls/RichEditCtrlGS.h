#pragma once
// The system's rich-edit control: RTF pages from files, strings, bytes and resources; automatic
// links between the pages of one folder, a page history with a "Vor"/"Zurück" header; character
// and paragraph formatting of the selection; printing (a direct job with a page title, and the
// page-by-page protocol of a view).
//
// Beside the pages, in the current file's folder: "Header_Vor_Zurueck.rtf" (put at the top of a
// page loaded with links) and "BlockingList.txt" (word, tabs, phrases separated by ";": the word
// is not linked where one of its phrases begins).
//
// Links toggle nothing at load: a page's link words are set linked, so a word found by two
// titles ("Text" and "Texte") stays linked. SetLink and the Set* formatting calls toggle.
#include "core/classes/controls/AbstractExtendedClass.h"
#include "core/classes/values/FileName.h"
#include "platform/base/Collections.h"
#include "platform/ui/RichEdit.h"

#include <functional>

class CDC;
struct CPrintInfo;

// Follows the size of a reference window through its mix-in (AdaptSizeToWnd and its sisters).
class CRichEditCtrlGS : public CRichEditCtrl, public CAbstractExtendedClass {
    DECLARE_DYNAMIC(CRichEditCtrlGS)
public:
    CRichEditCtrlGS();
    ~CRichEditCtrlGS() override;

    // --- Loading and saving (rtf: RTF, else plain text)
    void LoadRTF(CFileName file, int withLinks, int addToHistory);
    void SetRTF(CString text);
    void SetRTF(const CByteArray& bytes);
    void SetRTF(UINT resourceId);
    void GetRTF(CString& out, bool rtf);
    void GetRTF(CByteArray& out, bool rtf);
    // Written to a temporary file beside the target, then renamed over it: a failed write
    // leaves the old file as it was. FALSE (after the failed-to-save message) on failure.
    BOOL WriteRTF(CString path, bool rtf);

    // --- Links and history
    int LoadHyperlinks(CFileName pattern, CString currentTitle);
    void AddVorZurueckHeader(CFileName headerFile);
    int LoadNextRTF();
    int LoadPreviusRTF();
    void ResetHistory();
    void SetLink(const CString& target);
    virtual void OnLinkRichedit(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnMyWmNotify(WPARAM wParam, LPARAM lParam);
    CFileName GetLinkFileName(CString linkText);

    // --- Formatting of the selection: the Is* queries answer -1 when the selection is mixed
    int IsBold();
    int IsItalic();
    int IsUnderlined();
    int IsStrikeout();
    int IsProtected();
    int IsLinked();
    void SetBold();
    void SetItalic();
    void SetUnderlined();
    void SetStrikeout();
    void SetProtected();
    int IsBulleted();
    int IsLeft();
    int IsRight();
    int IsCentered();
    int IsJustified();
    void SetLeft();
    void SetRight();
    void SetCenter();
    void SetJustify();
    void SetBullet();
    CString GetFontName();
    void SetFontName(CString name);
    int GetFontSize();
    void SetFontSize(int points);
    void SetColour(COLORREF text);
    void SetColour(COLORREF text, COLORREF back);
    void SetBackColour(COLORREF back);
    void GetSelectionCharFormat2(CHARFORMAT2& cf);
    void SetSelectionCharFormat2(CHARFORMAT2& cf);
    void SetMargins(UINT left, UINT right);
    void SetWordWrap(bool wrap, int lineWidth);

    // --- Printing
    int PrintTheContents();
    static void SetPageTitle(const CString& title);
    static const CString& GetPageTitle();
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo);
    int OnPrint(CDC* pDC, CPrintInfo* pInfo);
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    int PaginateTo(CDC* pDC, CPrintInfo* pInfo);
    long PrintPage(CDC* pDC, long start, long stop);
    long PrintInsideRect(CDC* pDC, RECT& rect, long start, long stop, BOOL render);
    int GetNSeiten(CDC* pDC, CPrintInfo* pInfo);

    // What the history holds, oldest first, and the entry shown (-1: none).
    const CStringList& GetHistory() const { return m_History; }
    int GetHistoryIndex() const;

    // Pages loaded with links get the "Vor"/"Zurück" header at their top; a window that offers
    // the steps through the history itself turns it off.
    bool m_bHistoryHeader = true;
    // Told after every page LoadRTF shows (a link followed, a step through the history).
    std::function<void()> m_fnPageShown;
    const CMapStringToString& GetLinkTargets() const { return m_mapLinks; }
    const CFileName& GetCurrentFile() const { return m_CurrentFile; }
    const CDWordArray& GetPageStarts() const { return m_aPageStart; }

protected:
    CRect GetPageRect(CDC& dc);
    CRect GetPrintRect(CDC& dc);
    void DrawTitle(HDC hdc, int page);
    void StreamInBytes(const char* data, size_t size, int format);
    std::string StreamOutBytes(bool rtf);
    afx_msg LRESULT OnMyWmNotifyMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CDWordArray m_aPageStart;
    CRect m_rcPrintMargins{0, 0, 0, 0};
    CMapStringToString m_mapLinks{10};
    CFileName m_CurrentFile;
    CStringList m_History{10};
    POSITION m_posHistory = nullptr;

private:
    static CString& GetPageTitleStorage();
    int CharEffect(DWORD mask, DWORD effect);
    void ToggleEffect(DWORD mask, DWORD effect);
    void SetLinkEffect(bool linked);
    int AlignmentIs(WORD alignment);
    void SetAlignment(WORD alignment);
    void ShowHistoryEntry(POSITION pos);
    // One step through the history, forward (toward its tail) or back; 0 at its end.
    int StepHistory(bool forward);
};
