/*
 * Drives the reading bar's three combo boxes over lists taken from the reading window's text
 * properties. OnInitDialog fills them translated, shields them from later translation and lets
 * Reset select the entries matching the values the bar opened with. Selections are read back
 * through the reading:: helpers by their leading numbers. A contrast change is posted to the
 * reading window at once, and speed and delay selections pull each other toward the top of their
 * lists while reading::DelayTooLong holds. Only OnStart writes contrast, delay and speed into the
 * shared CTextProp; every way out stores the open-at-startup check box.
 */
#include "pagewell/LesenLeiste.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "pagewell/LeisteSettings.h"
#include "pagewell/LesenReadOnly2.h"

#include <cstdlib>
#include <vector>

namespace {

// The texts in list order, so Reset can turn a match into a selection index.
std::vector<CString> Entries(const CComboBox& box)
{
    std::vector<CString> entries;
    for (int i = 0; i < box.GetCount(); ++i) {
        CString text;
        box.GetLBText(i, text);
        entries.push_back(text);
    }
    return entries;
}

// The lists hold the entries as the profile stores them (German); the boxes are kept out of the
// bar's translation, so each entry is shown translated here. The numbers the bar reads lead
// every entry in either language.
void Fill(CComboBox& box, const CStringList& list)
{
    box.ResetContent();
    CWinAppEx* app = AfxGetAppEx();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CString entry = list.GetNext(pos);
        if (app)
            app->Translate(entry);
        box.AddString(entry);
    }
}

CString Selected(const CComboBox& box)
{
    CString text;
    // With no selection GetCurSel gives CB_ERR (-1) and the text stays empty.
    if (box.GetCurSel() >= 0)
        box.GetLBText(box.GetCurSel(), text);
    return text;
}

} // namespace

IMPLEMENT_DYNAMIC(CLesenLeiste, CDialogEx)

BEGIN_MESSAGE_MAP(CLesenLeiste, CDialogEx)
    ON_BN_CLICKED(CLesenLeiste::kIdStart, OnStart)
    ON_BN_CLICKED(CLesenLeiste::kIdReset, OnReset)
    ON_BN_CLICKED(CLesenLeiste::kIdEnde, OnEnde)
    ON_CBN_SELCHANGE(CLesenLeiste::kIdKontrast, OnSelchangeKontrast)
    ON_CBN_SELCHANGE(CLesenLeiste::kIdGeschw, OnSelchangeGeschw)
    ON_CBN_SELCHANGE(CLesenLeiste::kIdDelay, OnSelchangeDelay)
    ON_MESSAGE(WM_MYNOTIFY, OnMyNotify)
END_MESSAGE_MAP()

CLesenLeiste::CLesenLeiste(CLesenReadOnly2* parent, CTextProp& props, int startedFromKey)
    : CDialogEx(IDD, parent), m_pReadingWnd(parent), m_pTextProp(&props), m_bStartedFromKey(startedFromKey),
      m_nInitKontrast(props.bKontrast), m_nInitDelay(props.bDelayedBeep),
      m_dInitSpeedFactor(props.nPhonemTimeoutFactor)
{
    // Read at construction so DDX_Check, run by the base OnInitDialog, shows the stored setting.
    m_bOpenAtStartup = GetOpenAtStartup();
}

CLesenLeiste::~CLesenLeiste() = default;

int CLesenLeiste::GetOpenAtStartup()
{
    return reading::GetOpenAtStartup();
}

void CLesenLeiste::SetOpenAtStartup(int open)
{
    reading::SetOpenAtStartup(open);
}

void CLesenLeiste::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, kIdGeschw, m_comboGeschw);
    DDX_Control(pDX, kIdDelay, m_comboDelay);
    DDX_Control(pDX, kIdKontrast, m_comboKontrast);
    DDX_Text(pDX, kIdTextName, m_strTextName);
    DDX_Check(pDX, kIdOpenAtStartup, m_bOpenAtStartup);
}

BOOL CLesenLeiste::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // Texts of the library's string table (registered with the library, not before).
    SetDlgItemText(kIdHint, CStringEx(kIdHint));
    SetDlgItemText(kIdOpenAtStartup, CStringEx(kIdOpenAtStartup));
    SetDlgItemText(kIdStart, CStringEx(28711));
    // Lays the bar over the bottom of the reading window: same left edge and width, own height
    // kept, bottom edges aligned. Example: a window spanning y 0..1080 and a 60-pixel bar put the
    // bar's top at 1020.
    if (m_pReadingWnd && m_pReadingWnd->m_hWnd) {
        CRect reading, bar;
        m_pReadingWnd->GetWindowRect(&reading);
        GetWindowRect(&bar);
        MoveWindow(reading.left, reading.bottom - bar.Height(), reading.Width(), bar.Height());
    }
    EnableToolTips(TRUE);
    Fill(m_comboKontrast, m_pTextProp->m_KontrastListe);
    Fill(m_comboGeschw, m_pTextProp->m_GeschwindigkeitListe);
    Fill(m_comboDelay, m_pTextProp->m_VerzoegerungListe);
    // Reset needs the filled boxes; it also posts the opening contrast to the reading window and
    // focuses the contrast box.
    Reset();
    // Shielding comes before the whole dialog is translated, so the entries Fill already
    // translated and the text name are left alone.
    if (CWinAppEx* app = AfxGetAppEx()) {
        for (CWnd* wnd : {static_cast<CWnd*>(&m_comboGeschw), static_cast<CWnd*>(&m_comboDelay),
                          static_cast<CWnd*>(&m_comboKontrast), GetDlgItem(kIdTextName)})
            app->SetWndNoTranslation(wnd);
    }
    // With locked settings all three boxes are disabled; Start and Ende stay usable.
    if (m_pTextProp->m_bEinstellungenGesperrt)
        for (CComboBox* box : {&m_comboGeschw, &m_comboDelay, &m_comboKontrast})
            box->EnableWindow(FALSE);
    if (CWinAppEx* app = AfxGetAppEx())
        app->Translate(this);
    if (m_pReadingWnd)
        m_nIDHelp = m_pReadingWnd->m_nIDHelp;
    // FALSE because Reset has already set the focus to the contrast box.
    return FALSE;
}

int CLesenLeiste::SelectedKontrast() const
{
    return std::atoi(reading::LeadingNumber(Selected(m_comboKontrast)).GetString());
}

double CLesenLeiste::SelectedSpeedFactor() const
{
    // 0 when no speed is selected; OnStart turns a factor of 0 into a disabled timer.
    return m_comboGeschw.GetCurSel() >= 0 ? reading::SpeedFactor(Selected(m_comboGeschw)) : 0;
}

double CLesenLeiste::SelectedDelaySeconds() const
{
    return m_comboDelay.GetCurSel() >= 0 ? reading::DelaySeconds(Selected(m_comboDelay)) : 0;
}

void CLesenLeiste::Reset()
{
    // The contrast entry whose leading number is the one the bar opened with ("10" is not "100").
    int kontrast = 0;
    const std::vector<CString> kontraste = Entries(m_comboKontrast);
    for (size_t i = 0; i < kontraste.size(); ++i)
        if (reading::LeadingNumber(kontraste[i]) == reading::FormatNumber(m_nInitKontrast)) {
            kontrast = static_cast<int>(i);
            break;
        }
    // Index 0 when no entry matches, e.g. when the bar opened with a contrast the list does not
    // hold.
    m_comboKontrast.SetCurSel(kontrast);
    // The delay entry by its leading number, as Start reads it: the entries are shown translated,
    // and a list kept in the profile may hold entries the table does not translate.
    int delay = 0;
    const std::vector<CString> delays = Entries(m_comboDelay);
    for (size_t i = 0; i < delays.size(); ++i)
        if (reading::DelayTenths(delays[i]) == m_nInitDelay) {
            delay = static_cast<int>(i);
            break;
        }
    m_comboDelay.SetCurSel(delay);
    // Kept in m_nGeschwIndex, which the selection handlers also update.
    m_nGeschwIndex = reading::SpeedIndex(Entries(m_comboGeschw), m_dInitSpeedFactor);
    m_comboGeschw.SetCurSel(m_nGeschwIndex);
    // Posting the opening contrast here is how Reset (and Esc during the reading) takes back a
    // contrast tried in the bar.
    OnSelchangeKontrast();
    m_comboKontrast.SetFocus();
}

void CLesenLeiste::ApplyKontrast()
{
    if (m_comboKontrast.GetCount() > 0 && m_pReadingWnd)
        m_pReadingWnd->PostMessage(WM_MYNOTIFY, 1, SelectedKontrast());
}

void CLesenLeiste::UpdateResetButton()
{
    // Speed is not compared. Delay is compared as BYTE because OnStart stores it as BYTE: an entry
    // of 300 tenths is stored as 44 and must equal an opening value of 44.
    const bool changed = SelectedKontrast() != m_nInitKontrast
        || static_cast<BYTE>(reading::DelayTenths(Selected(m_comboDelay))) != static_cast<BYTE>(m_nInitDelay);
    if (CWnd* reset = GetDlgItem(kIdReset))
        reset->EnableWindow(changed);
    // String 28712 only when the bar was opened from a key and nothing differs, 28711 otherwise.
    if (CWnd* start = GetDlgItem(kIdStart))
        start->SetWindowText(CStringEx(m_bStartedFromKey && !changed ? 28712 : 28711));
}

void CLesenLeiste::OnSelchangeKontrast()
{
    ApplyKontrast();
    UpdateResetButton();
}

void CLesenLeiste::OnSelchangeDelay()
{
    const int base = m_pTextProp->m_nPhonemTimeoutBasis;
    if (m_comboGeschw.GetCount() > 0 && m_comboDelay.GetCount() > 0) {
        // A delay that DelayTooLong rejects at the current speed moves the speed box one entry
        // toward the top at a time until it is accepted or the first entry is reached; the delay
        // itself is kept.
        while (m_comboGeschw.GetCurSel() > 0
               && reading::DelayTooLong(SelectedDelaySeconds(), SelectedSpeedFactor(), base))
            m_comboGeschw.SetCurSel(m_comboGeschw.GetCurSel() - 1);
    }
    m_nGeschwIndex = m_comboGeschw.GetCurSel();
    UpdateResetButton();
}

void CLesenLeiste::OnSelchangeGeschw()
{
    const int base = m_pTextProp->m_nPhonemTimeoutBasis;
    m_nGeschwIndex = m_comboGeschw.GetCurSel();
    if (m_comboGeschw.GetCount() > 0 && m_comboDelay.GetCount() > 0) {
        // Mirror of OnSelchangeDelay: a new speed keeps its place and the delay box steps toward
        // its first entry instead.
        while (m_comboDelay.GetCurSel() > 0
               && reading::DelayTooLong(SelectedDelaySeconds(), SelectedSpeedFactor(), base))
            m_comboDelay.SetCurSel(m_comboDelay.GetCurSel() - 1);
    }
}

void CLesenLeiste::OnStart()
{
    UpdateData(TRUE);
    // Everything is read while the controls still answer; EndDialog only ends the modal loop, so
    // the writes after it still reach the reading window's properties before DoModal returns.
    const int kontrast = SelectedKontrast();
    // No delay selected gives 0.
    const int delay = m_comboDelay.GetCurSel() >= 0 ? reading::DelayTenths(Selected(m_comboDelay)) : 0;
    const double factor = SelectedSpeedFactor();
    EndDialog(IDOK);
    m_pTextProp->bKontrast = static_cast<BYTE>(kontrast);
    m_pTextProp->bDelayedBeep = static_cast<BYTE>(delay);
    m_pTextProp->nPhonemTimeoutFactor = factor;
    // The timer runs only for a non-zero factor.
    m_pTextProp->bEnableTimer = factor != 0 ? 1 : 0;
    SetOpenAtStartup(m_bOpenAtStartup);
}

void CLesenLeiste::OnOK()
{
    // Enter counts as Start.
    OnStart();
}

void CLesenLeiste::OnEnde()
{
    UpdateData(TRUE);
    EndDialog(IDCANCEL);
    SetOpenAtStartup(m_bOpenAtStartup);
}

void CLesenLeiste::OnCancel()
{
    // Before the reading has begun, Esc ends it as the reading window's header says ("Esc:
    // beenden"); during the reading it goes back to the reading as it was.
    if (!m_bStartedFromKey) {
        OnEnde();
        return;
    }
    UpdateData(TRUE);
    // The properties are not written, so speed and delay stay as before the bar, and Reset posts
    // the opening contrast back; IDOK lets the reading go on.
    Reset();
    EndDialog(IDOK);
    SetOpenAtStartup(m_bOpenAtStartup);
}

void CLesenLeiste::OnReset()
{
    Reset();
}

LRESULT CLesenLeiste::OnMyNotify(WPARAM wParam, LPARAM lParam)
{
    // Code 1 comes from the reading window's wheel with the wheel delta in lParam. A negative
    // delta moves one entry down the list, a positive one moves one up, and both stop at the
    // list's ends.
    if (wParam == 1) {
        m_comboKontrast.SetFocus();
        const int sel = m_comboKontrast.GetCurSel();
        if (lParam < 0) {
            if (sel + 1 < m_comboKontrast.GetCount())
                m_comboKontrast.SetCurSel(sel + 1);
        } else if (sel > 0) {
            m_comboKontrast.SetCurSel(sel - 1);
        }
        // The new selection is applied through code 2, posted to the bar itself, the same way a
        // user's selection would be.
        PostMessage(WM_MYNOTIFY, 2, 0);
    } else if (wParam == 2) {
        OnSelchangeKontrast();
    }
    return 0;
}
