// CWnd: window text, dialog item values, fonts, data exchange and message boxes.
#include "platform/base/Codepage.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Gdi_p.h"
#include "platform/ui/Timers_p.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndPrivate_p.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace pellix::ui;

// --- Text

void pellix::ui::SetTitleOf(QWidget* w, const CString& text)
{
    // An empty title falls back to the application name.
    w->setWindowTitle(ToQt(text.IsEmpty() ? CString(AfxGetAppName()) : text));
}

void CWnd::SetWindowText(LPCSTR lpszString)
{
    // The text is stored even when there is no widget yet; null becomes empty.
    m_strText = lpszString ? lpszString : "";
    QWidget* w = GetWidget();
    if (!w)
        return;
    if (w->isWindow())
        SetTitleOf(w, m_strText);
    // Buttons and group boxes also display it; other widget kinds keep it only in m_strText.
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(ToQt(m_strText));
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(ToQt(m_strText));
}

void CWnd::GetWindowText(CString& rString) const
{
    // This is the stored copy, not text read back from the widget.
    rString = m_strText;
}

int CWnd::GetWindowText(LPSTR buf, int nMaxCount) const
{
    if (!buf || nMaxCount <= 0)
        return 0;
    CString s;
    GetWindowText(s);
    // Copies at most nMaxCount - 1 bytes and always terminates: "Hello" with nMaxCount 4 gives
    // "Hel" and returns 3.
    int n = std::min(s.GetLength(), nMaxCount - 1);
    std::memcpy(buf, s.GetString(), static_cast<size_t>(n));
    buf[n] = '\0';
    return n;
}

int CWnd::GetWindowTextLength() const
{
    CString s;
    GetWindowText(s);
    return s.GetLength();
}

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString)
{
    if (CWnd* c = GetDlgItem(nID))
        c->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // Cleared first, so a missing item yields an empty string and 0.
    rString.Empty();
    if (CWnd* c = GetDlgItem(nID))
        c->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    char buf[32];
    // A signed value prints from its bit pattern, so 4294967295 shows as "-1".
    if (bSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(nValue));
    else
        std::snprintf(buf, sizeof buf, "%u", nValue);
    SetDlgItemText(nID, buf);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    CString s;
    GetDlgItemText(nID, s);
    const char* p = s.GetString();
    // Only spaces are skipped, before and after the number. With bSigned false, a leading '-' is
    // not consumed and the text fails.
    while (*p == ' ')
        ++p;
    bool neg = false;
    if (bSigned && *p == '-') {
        neg = true;
        ++p;
    }
    long long v = 0;
    bool any = false;
    // Accumulation stops once v passes 0xFFFFFFFF, so the long long cannot overflow and the range
    // check below rejects the value.
    while (*p >= '0' && *p <= '9' && v <= 0xFFFFFFFFLL) {
        v = v * 10 + (*p - '0');
        ++p;
        any = true;
    }
    while (*p == ' ')
        ++p;
    // Signed accepts -2147483648 to 2147483647. For example, "  -12 " gives v 12, the result
    // (UINT)-12 and lpTrans TRUE; "12a" or an empty string gives 0 and FALSE.
    bool ok = any && *p == '\0' && (bSigned ? v <= (neg ? 2147483648LL : 2147483647LL) : v <= 0xFFFFFFFFLL);
    if (lpTrans)
        *lpTrans = ok;
    if (!ok)
        return 0;
    return neg ? static_cast<UINT>(-v) : static_cast<UINT>(v);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    if (CWnd* c = GetDlgItem(nIDButton))
        if (auto* b = qobject_cast<QAbstractButton*>(c->GetWidget()))
            b->setChecked(nCheck == BST_CHECKED);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    if (CWnd* c = GetDlgItem(nIDButton))
        if (auto* b = qobject_cast<QAbstractButton*>(c->GetWidget()))
            return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    // Only the caller's pointer is kept, even when null or when there is no widget; the Qt font is
    // applied only when a widget and a font handle exist.
    m_pFont = pFont;
    if (QWidget* w = GetWidget(); w && pFont && pFont->m_hObject) {
        w->setFont(pellix::ui::QtFontOf(pFont));
        if (bRedraw)
            w->update();
    }
}

CFont* CWnd::GetFont() const
{
    return m_pFont;
}

// --- Data, boxes

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        // A DataExchangeFailure from the exchange routines turns into FALSE; any other exception
        // propagates to the caller.
        DoDataExchange(&dx);
    } catch (const pellix::ui::DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    return ::MessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

BOOL CWnd::EnableToolTips(BOOL bEnable)
{
    pellix::ui::EnableToolTipsFor(this, bEnable);
    // Always returns TRUE.
    return TRUE;
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    if (QWidget* w = GetWidget())
        w->setAcceptDrops(bAccept != FALSE);
}
