/*
 * Lets the user pick a font face and, optionally, a size. The list holds TrueType and device fonts
 * whose names contain the filter text, ignoring case. A preview draws the selected name in its own
 * face, and a red warning appears when the face lacks a test character of the content language.
 * OnOK writes the choice back into the caller's LOGFONT. m_strFilter is shared between the filter
 * edit and the enumeration callback. The starting size comes from the caller's lfHeight.
 */
#include "core/classes/controls/MyFontDlg.h"

#include "core/classes/app/ModalDialogGuard.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/controls/FontCoverage.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/Codepage.h"
#include "platform/ui/DC.h"
#include "platform/ui/FontEnum.h"
#include "platform/ui/WinApp.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr int kFontList = 31097;
constexpr int kSizeList = 31098;
constexpr int kPreview = 31099;
constexpr int kSizeGroup = 31100;
constexpr int kFilter = 31101;
constexpr int kResetFilter = 31170;
constexpr int kWarning = 31187;
constexpr UINT kIdsTestCharacters = 31124;
constexpr UINT kIdsIncomplete = 31435;
constexpr UINT kIdsNote = 27144;
constexpr UINT kIdsNoFont = 31951;
constexpr int kPreviewPointsWithoutSize = 15;

CString FaceOf(const LOGFONTA& lf)
{
    // lfFaceName need not be terminated, so the length is capped at LF_FACESIZE.
    return CString(std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)).c_str());
}

// The list row of the caller's face; a face that is not installed ("Arial" on Linux) finds the
// family it is drawn with.
int RowOfFace(const CListBox& list, const CString& face)
{
    const int row = list.FindStringExact(-1, face);
    // An exact match, or an empty face, returns the first lookup's result unchanged.
    if (row != LB_ERR || face.IsEmpty())
        return row;
    const CString twin = pellix::ui::InstalledFaceName(face);
    return twin.IsEmpty() ? LB_ERR : list.FindStringExact(-1, twin);
}

bool ContainsNoCase(const CString& text, const CString& part)
{
    // Both strings are uppercased in Windows-1252, so "arial" matches "Arial Black".
    std::string t(text.View()), p(part.View());
    pellix::Cp1252MakeUpper(t);
    pellix::Cp1252MakeUpper(p);
    return t.find(p) != std::string::npos;
}
} // namespace

IMPLEMENT_DYNAMIC(CMyFontDlg, CDialog)

BEGIN_MESSAGE_MAP(CMyFontDlg, CDialog)
    ON_LBN_SELCHANGE(kFontList, OnSelchangeFontList)
    ON_CBN_SELCHANGE(kSizeList, OnSelchangeSize)
    ON_EN_CHANGE(kFilter, OnChangeFilter)
    ON_BN_CLICKED(kResetFilter, OnResetFilter)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CMyFontDlg::CMyFontDlg(LOGFONTA* pFont, int nMinSize, int nMaxSize, CWnd* pParent)
    : CDialog(IDD, pParent), m_pLogFont(pFont), m_nMinSize(nMinSize), m_nMaxSize(nMaxSize)
{
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    // lfHeight is a negative pixel height: -MulDiv(-20, 72, 96) gives 15 points at 96 dots per
    // inch.
    if (m_pLogFont)
        m_nPointSize = -MulDiv(m_pLogFont->lfHeight, 72, screen.GetDeviceCaps(LOGPIXELSY));
    // The white brush is handed out by OnCtlColor.
    m_brBackground.CreateSolidBrush(RGB(255, 255, 255));
}

INT_PTR CMyFontDlg::DoModal()
{
    pellix::core::ModalDialogGuard guard;
    return CDialog::DoModal();
}

void CMyFontDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kSizeGroup, m_ctlSizeGroup);
    DDX_Control(pDX, kSizeList, m_ctlSize);
    DDX_Control(pDX, kPreview, m_ctlPreview);
    DDX_Control(pDX, kFontList, m_ctlFontList);
    DDX_Text(pDX, kFilter, m_strFilter);
    DDX_Control(pDX, kWarning, m_ctlWarning);
}

// --- Coverage --------------------------------------------------------------------------------

CString CMyFontDlg::TestCharacters()
{
    // The German text, then the content language's table; the interface language stays.
    CStringEx::LockTranslate(TRUE);
    CString text = CStringEx(kIdsTestCharacters);
    CStringEx::LockTranslate(FALSE);
    if (CWinAppEx* app = AfxGetAppEx())
        app->TranslateWithLanguageTable(text, app->GetLanguageKontent());
    return text;
}

BOOL CMyFontDlg::TestFontComplete(CFont* pFont, CDC* pDC)
{
    return pellix::core::GetFontCoverage().Covers(pFont, pDC, TestCharacters());
}

BOOL CMyFontDlg::TestFontComplete(LOGFONTA* pFont, CDC* pDC)
{
    CFont font;
    // A missing description, or a font that cannot be made, counts as complete.
    if (!pFont || !font.CreatePointFontIndirect(pFont, pDC))
        return TRUE;
    return TestFontComplete(&font, pDC);
}

BOOL CMyFontDlg::TestFontComplete(CString faceName)
{
    CDC* dc = GetDC();
    CFont font;
    // The font is made at 10 points only to look up its glyphs.
    font.CreatePointFont(100, faceName, dc);
    const BOOL complete = TestFontComplete(&font, dc);
    // GetDC may return null; Covers then answers covered.
    if (dc)
        ReleaseDC(dc);
    return complete;
}

// --- Fonts -----------------------------------------------------------------------------------

int CMyFontDlg::AddFont(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM param)
{
    auto* self = reinterpret_cast<CMyFontDlg*>(param);
    // Raster fonts are skipped; returning 1 keeps the enumeration going.
    if (!(type & (TRUETYPE_FONTTYPE | DEVICE_FONTTYPE)))
        return 1;
    // The enumeration hands over an ENUMLOGFONTEX, and the list shows its full name, bounded by
    // LF_FULLFACESIZE.
    const auto* elf = reinterpret_cast<const ENUMLOGFONTEXA*>(lf);
    const CString name(std::string(reinterpret_cast<const char*>(elf->elfFullName),
                                   strnlen(reinterpret_cast<const char*>(elf->elfFullName), LF_FULLFACESIZE))
                           .c_str());
    // The same font can arrive once per character set, but it is listed only once.
    if ((self->m_strFilter.IsEmpty() || ContainsNoCase(name, self->m_strFilter)) &&
        self->m_ctlFontList.FindStringExact(-1, name) == LB_ERR)
        self->m_ctlFontList.AddString(name);
    return 1;
}

void CMyFontDlg::LoadFontData()
{
    CWaitCursor wait;
    LOGFONTA lf{};
    // DEFAULT_CHARSET with an empty face enumerates every face in every character set.
    lf.lfCharSet = DEFAULT_CHARSET;
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    EnumFontFamiliesEx(memory.m_hDC, &lf, &CMyFontDlg::AddFont, reinterpret_cast<LPARAM>(this), 0);
}

CString CMyFontDlg::SelectedName() const
{
    CString name;
    const int sel = m_ctlFontList.GetCurSel();
    if (sel != LB_ERR)
        m_ctlFontList.GetText(sel, name);
    return name;
}

void CMyFontDlg::Redraw()
{
    // The window is repainted at once, so the preview follows the new choice immediately.
    RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

BOOL CMyFontDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadFontData();
    const CString face = m_pLogFont ? FaceOf(*m_pLogFont) : CString();
    // When the face is not found, no row is selected, and OnSelchangeFontList returns at once.
    m_ctlFontList.SetCurSel(RowOfFace(m_ctlFontList, face));
    OnSelchangeFontList();

    // Minimum and maximum both -1 hide the size choice.
    if (m_nMinSize == -1 && m_nMaxSize == -1) {
        m_ctlSizeGroup.ShowWindow(SW_HIDE);
        m_ctlSize.ShowWindow(SW_HIDE);
    } else {
        for (int size = m_nMinSize; size <= m_nMaxSize; ++size)
            m_ctlSize.AddString(std::to_string(size).c_str());
        // The current size is selected only if it lies in the range; otherwise nothing is, and the
        // preview uses 15 points.
        m_ctlSize.SetCurSel(m_ctlSize.FindStringExact(-1, std::to_string(m_nPointSize).c_str()));
    }

    if (CWinAppEx* app = AfxGetAppEx()) {
        app->SetWndNoTranslation(nullptr);
        app->SetWndNoTranslation(&m_ctlSize);
        // Font names, sizes and the preview are left untranslated.
        app->SetWndNoTranslation(&m_ctlPreview);
        app->SetWndNoTranslation(&m_ctlFontList);
        app->Translate(this);
    }
    m_ctlFontList.SetFocus();
    // FALSE because focus was set to the list here.
    return FALSE;
}

void CMyFontDlg::OnSelchangeFontList()
{
    if (m_ctlFontList.GetCurSel() == LB_ERR)
        return;
    m_ctlWarning.ShowWindow(TestFontComplete(SelectedName()) ? SW_HIDE : SW_SHOW);
    Redraw();
}

void CMyFontDlg::OnSelchangeSize()
{
    const int sel = m_ctlSize.GetCurSel();
    if (sel == CB_ERR)
        return;
    CString text;
    m_ctlSize.GetLBText(sel, text);
    // The size rows are decimal numbers.
    m_nPointSize = std::atoi(text);
    Redraw();
}

void CMyFontDlg::OnChangeFilter()
{
    GetDlgItemText(kFilter, m_strFilter);
    // The list is locked while it is emptied and refilled, so it does not flicker.
    m_ctlFontList.LockWindowUpdate();
    const CString selected = SelectedName();
    m_ctlFontList.ResetContent();
    LoadFontData();
    CWnd* ok = GetDlgItem(IDOK);
    if (m_ctlFontList.GetCount() > 0) {
        m_ctlFontList.EnableWindow(TRUE);
        if (ok)
            ok->EnableWindow(TRUE);
        if (!selected.IsEmpty()) {
            const int again = m_ctlFontList.FindStringExact(-1, selected);
            // The previous choice is kept when it is still listed; otherwise the first row is
            // selected.
            m_ctlFontList.SetCurSel(again != LB_ERR ? again : 0);
            OnSelchangeFontList();
        }
    } else {
        m_ctlFontList.EnableWindow(FALSE);
        if (ok)
            ok->EnableWindow(FALSE);
        // With no match, a single notice row replaces the fonts, and both the list and OK are
        // disabled.
        m_ctlFontList.AddString(CStringEx(kIdsNoFont));
    }
    m_ctlFontList.UnlockWindowUpdate();
}

void CMyFontDlg::OnResetFilter()
{
    m_strFilter.Empty();
    SetDlgItemText(kFilter, m_strFilter);
    OnChangeFilter();
    // After the reset, the caller's face is selected again.
    m_ctlFontList.SetCurSel(RowOfFace(m_ctlFontList, m_pLogFont ? FaceOf(*m_pLogFont) : CString()));
    OnSelchangeFontList();
}

void CMyFontDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect rect;
    m_ctlPreview.GetWindowRect(&rect);
    ScreenToClient(&rect);
    const CString name = SelectedName();
    // An empty name or one starting with '<' gets a grey preview instead of a font.
    if (name.IsEmpty() || name[0] == '<') {
        dc.FillSolidRect(&rect, RGB(192, 192, 192));
        return;
    }
    // Without a size choice the caller's size; with one, 15 points until a size is chosen.
    const bool sizesShown = !(m_nMinSize == -1 && m_nMaxSize == -1);
    // With sizes shown and none chosen, 15 points; otherwise m_nPointSize, for example 12 gives
    // 120 tenths below.
    const int points = sizesShown && m_ctlSize.GetCurSel() == CB_ERR ? kPreviewPointsWithoutSize : m_nPointSize;
    CFont font;
    font.CreatePointFont(points * 10, name, &dc);
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(name, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS);
    dc.SelectObject(old);
}

HBRUSH CMyFontDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT)
{
    pDC->SetBkColor(RGB(255, 255, 255));
    // Only the warning gets red text; every control gets the white background.
    if (pWnd && pWnd->GetSafeHwnd() == m_ctlWarning.GetSafeHwnd())
        pDC->SetTextColor(RGB(255, 0, 0));
    return static_cast<HBRUSH>(m_brBackground.GetSafeHandle());
}

void CMyFontDlg::OnOK()
{
    const CString name = SelectedName();
    // With nothing selected, the dialog ends as cancelled.
    if (name.IsEmpty()) {
        EndDialog(IDCANCEL);
        return;
    }
    if (!TestFontComplete(name)) {
        CString text = CStringEx(kIdsIncomplete);
        text.Replace("<FONT>", name);
        CWinAppEx* app = AfxGetAppEx();
        // The placeholders take the font's name and the content language's name.
        text.Replace("<LANGUAGE>", app ? app->GetLanguageName(app->GetLanguageKontent()) : CString());
        // Any answer but Yes cancels the whole dialog.
        if (MessageBox(text, CStringEx(kIdsNote), MB_ICONWARNING | MB_YESNO) != IDYES) {
            EndDialog(IDCANCEL);
            return;
        }
    }
    m_strFaceName = name;
    CFont font;
    // The font is built at the chosen size and then read back whole into the caller's LOGFONT.
    font.CreatePointFont(m_nPointSize * 10, name);
    if (m_pLogFont)
        font.GetLogFont(m_pLogFont);
    EndDialog(IDOK);
}
