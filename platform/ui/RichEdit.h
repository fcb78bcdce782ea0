#pragma once
// The rich-edit control on a QTextEdit. Positions are document positions: a paragraph break is
// one position. Text crosses the API in Windows-1252; RTF goes in and out through the reader and
// writer of Rtf.h. Links are a character attribute (CFE_LINK) without a target, shown underlined
// in the link colour; the underline and colour queries read what the text has beneath the link.
// A left click on a link sends EN_LINK (when ENM_LINK is in the event mask) and is not handed on.
#include "platform/ui/Controls.h"
#include "platform/ui/Wnd.h"

class CDC;

struct CHARRANGE {
    LONG cpMin;
    LONG cpMax;
};

struct CHARFORMATA {
    UINT cbSize;
    DWORD dwMask;
    DWORD dwEffects;
    LONG yHeight; // twips
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    char szFaceName[LF_FACESIZE];
};
struct CHARFORMAT2A : CHARFORMATA {
    WORD wWeight;
    SHORT sSpacing;
    COLORREF crBackColor;
    DWORD lcid;
    DWORD dwReserved;
    SHORT sStyle;
    WORD wKerning;
    BYTE bUnderlineType;
    BYTE bAnimation;
    BYTE bRevAuthor;
    BYTE bReserved1;
};
using CHARFORMAT = CHARFORMATA;
using CHARFORMAT2 = CHARFORMAT2A;

#define CFM_BOLD 0x00000001u
#define CFM_ITALIC 0x00000002u
#define CFM_UNDERLINE 0x00000004u
#define CFM_STRIKEOUT 0x00000008u
#define CFM_PROTECTED 0x00000010u
#define CFM_LINK 0x00000020u
#define CFM_BACKCOLOR 0x04000000u
#define CFM_FACE 0x20000000u
#define CFM_COLOR 0x40000000u
#define CFM_SIZE 0x80000000u
#define CFE_BOLD 0x0001u
#define CFE_ITALIC 0x0002u
#define CFE_UNDERLINE 0x0004u
#define CFE_STRIKEOUT 0x0008u
#define CFE_PROTECTED 0x0010u
#define CFE_LINK 0x0020u
#define CFE_AUTOBACKCOLOR CFM_BACKCOLOR
#define CFE_AUTOCOLOR CFM_COLOR
#define SCF_DEFAULT 0x0000u
#define SCF_SELECTION 0x0001u
#define SCF_ALL 0x0004u

#define MAX_TAB_STOPS 32
struct PARAFORMAT {
    UINT cbSize;
    DWORD dwMask;
    WORD wNumbering;
    WORD wReserved;
    LONG dxStartIndent; // twips: the first line's indent
    LONG dxRightIndent;
    LONG dxOffset; // the other lines' indent relative to the first
    WORD wAlignment;
    SHORT cTabCount;
    LONG rgxTabs[MAX_TAB_STOPS];
};
#define PFM_STARTINDENT 0x00000001u
#define PFM_RIGHTINDENT 0x00000002u
#define PFM_OFFSET 0x00000004u
#define PFM_ALIGNMENT 0x00000008u
#define PFM_NUMBERING 0x00000020u
#define PFN_BULLET 1
#define PFA_LEFT 1
#define PFA_RIGHT 2
#define PFA_CENTER 3
#define PFA_JUSTIFY 4

struct FINDTEXTEXA {
    CHARRANGE chrg;
    LPCSTR lpstrText;
    CHARRANGE chrgText;
};
using FINDTEXTEX = FINDTEXTEXA;
#define FR_DOWN 0x00000001u
#define FR_WHOLEWORD 0x00000002u
#define FR_MATCHCASE 0x00000004u

typedef DWORD (*EDITSTREAMCALLBACK)(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb);
struct EDITSTREAM {
    DWORD_PTR dwCookie;
    DWORD dwError;
    EDITSTREAMCALLBACK pfnCallback;
};
#define SF_TEXT 0x0001
#define SF_RTF 0x0002
#define SFF_SELECTION 0x8000

struct FORMATRANGE {
    HDC hdc;
    HDC hdcTarget;
    RECT rc;     // twips, where the text goes
    RECT rcPage; // twips, the whole page
    CHARRANGE chrg;
};

struct ENLINK {
    NMHDR nmhdr;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    CHARRANGE chrg;
};

#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXSETSEL (WM_USER + 55)
#define EM_FORMATRANGE (WM_USER + 57)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_SETTARGETDEVICE (WM_USER + 72)
#define EM_STREAMIN (WM_USER + 73)
#define EM_STREAMOUT (WM_USER + 74)
#define EM_FINDTEXTEX (WM_USER + 79)
#define ENM_LINK 0x04000000u
#define EN_LINK 0x070B

namespace pellix::ui {
class RichTextWidget;
}

class CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    CRichEditCtrl();
    ~CRichEditCtrl() override;

    using CWnd::Create; // the general forms stay callable beside this one
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // --- Text. SetWindowText takes plain text: CR LF, CR or LF is one break.
    void SetWindowText(LPCSTR lpszString) override;
    void GetWindowText(CString& rString) const override;
    using CWnd::GetWindowText;
    long GetTextLength() const;
    // nEndChar -1: to the end; nStartChar -1: no selection (caret at the end).
    void SetSel(long nStartChar, long nEndChar);
    void SetSel(CHARRANGE& cr) { SetSel(cr.cpMin, cr.cpMax); }
    void GetSel(long& nStartChar, long& nEndChar) const;
    void GetSel(CHARRANGE& cr) const
    {
        long s = 0, e = 0;
        GetSel(s, e);
        cr = {static_cast<LONG>(s), static_cast<LONG>(e)};
    }
    CString GetSelText() const;
    long GetTextRange(int nFirst, int nLast, CString& refString) const;
    void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    void HideCaret();
    void ShowCaret();

    // --- Streams (SF_RTF or SF_TEXT, with SFF_SELECTION to replace only the selection)
    long StreamIn(int nFormat, EDITSTREAM& es);
    long StreamOut(int nFormat, EDITSTREAM& es);

    // --- Search: case is ignored by the Windows-1252 tables unless FR_MATCHCASE; matches may lie
    // inside words unless FR_WHOLEWORD. Returns the match start or -1.
    long FindText(DWORD dwFlags, FINDTEXTEXA* pFindText) const;

    // --- Formats: the Get forms return the mask of the attributes uniform over the selection.
    DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
    DWORD GetSelectionCharFormat(CHARFORMAT2& cf) const;
    BOOL SetSelectionCharFormat(CHARFORMAT& cf);
    BOOL SetSelectionCharFormat(CHARFORMAT2& cf);
    DWORD GetParaFormat(PARAFORMAT& pf) const;
    BOOL SetParaFormat(PARAFORMAT& pf);

    // --- Layout. Line width 0: wrap at the window; 1: no wrapping; else twips.
    BOOL SetTargetDevice(HDC hDC, long lLineWidth);
    void SetMargins(UINT nLeft, UINT nRight);
    DWORD GetEventMask() const;
    DWORD SetEventMask(DWORD dwEventMask);

    // --- Printing: formats chrg into rc (twips) on hdc; returns the index of the first character
    // that did not fit. A null range releases the format cache.
    long FormatRange(FORMATRANGE* pfr, BOOL bDisplay = TRUE);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;
    pellix::ui::RichTextWidget* Edit() const;
};
