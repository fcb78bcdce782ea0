/*
 * Runs the options dialog on copies of the settings. The constructor copies the profile's values
 * from the document, and OnInitDialog reads the switches and answer keys the library classes keep,
 * fills the lists and language boxes, shows everything in one data exchange and then translates
 * the dialog. The font, answer-key and beep buttons work on those copies and read the controls
 * first, so nothing typed is lost. OnOK writes the switches, the profile values and the languages
 * back, then empties each text property's lists and has the document rebuild them.
 */
#include "pellix/app/OptionDialog.h"

#include "core/CoreFunctions.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/controls/MessageBoxDontShow.h"
#include "core/classes/controls/MyFontDlg.h"
#include "core/classes/text/TextProp.h"
#include "core/classes/values/StringEx.h"
#include "outside/diagnose/DiagnoseFenster.h"
#include "pagewell/LesenLeiste.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/OptionRules.h"
#include "platform/ui/DC.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// String resource ids, loaded through CStringEx: the unit after the font size, the two answer-key
// messages and their box title.
constexpr UINT kIdsPoints = 61564;
constexpr UINT kIdsKeyRefused = 21309;
constexpr UINT kIdsKeyUsed = 21400;
constexpr UINT kIdsError = 27020;
// The interface language under which the Swiss note is kept out of translation (see OnInitDialog).
constexpr LANGUAGES_TYPE kSwissGerman = static_cast<LANGUAGES_TYPE>(23);

// Copies a combo box's texts in list order, so an index into the result is the same index in the
// box.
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

// Empty when nothing is chosen; the parse helpers refuse that, so OnOK then keeps the stored
// value.
CString SelectedText(const CComboBox& box)
{
    CString text;
    if (box.GetCurSel() >= 0)
        box.GetLBText(box.GetCurSel(), text);
    return text;
}

// Fills a language box from a ";"-separated list of names, each entry carrying its number, by
// which the current language is selected.
void FillLanguages(CWinAppEx& app, CComboBox& box, const CString& names, LANGUAGES_TYPE current)
{
    box.ResetContent();
    // A neutral German setting is matched as plain German when the entries are compared by number.
    if (current == LANGUAGE_GERMAN_NEUTRAL)
        current = LANGUAGE_GERMAN;
    CStringEx rest = names;
    // Stays CB_ERR when no entry's number matches, and SetCurSel(CB_ERR) then leaves the box
    // without a choice, which OnOK takes as keeping the language. When two entries carry the same
    // number, the first one added wins.
    int selected = CB_ERR;
    while (!rest.IsEmpty()) {
        const CString name = rest.GetToken(";");
        if (name.IsEmpty())
            continue;
        const LANGUAGES_TYPE language = app.GetLanguageID(name);
        const int index = box.AddString(name);
        // The entry carries its language number, so OnOK reads the choice from item data and not
        // from the text.
        box.SetItemData(index, static_cast<DWORD_PTR>(language));
        if (language == current && selected == CB_ERR)
            selected = index;
    }
    box.SetCurSel(selected);
}

int ScreenDpi()
{
    // A DC for the whole screen; LOGPIXELSY gives the vertical dots per inch used to turn font
    // heights into points.
    CClientDC screen(nullptr);
    return screen.GetDeviceCaps(LOGPIXELSY);
}

} // namespace

IMPLEMENT_DYNAMIC(COptionDialog, CDialogEx)

BEGIN_MESSAGE_MAP(COptionDialog, CDialogEx)
    ON_BN_CLICKED(IDC_CHANGE_FONT, OnChangeFont)
    ON_BN_CLICKED(IDC_CHANGE_POSITIVE_KEY, OnChangePositiveKey)
    ON_BN_CLICKED(IDC_CHANGE_NEGATIVE_KEY, OnChangeNegativeKey)
    ON_BN_CLICKED(IDC_BEEP_TEST, OnBeepTest)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

COptionDialog::COptionDialog(CPellixDoc* pDoc, CWnd* pParent) : CDialogEx(IDD, pParent), m_pDoc(pDoc)
{
    // The brush OnCtlColor returns for white controls; it lives as long as the dialog.
    m_brWhite.CreateSolidBrush(RGB(255, 255, 255));
    // Without a document only the brush is made and the members keep their defaults; OnInitDialog
    // and OnOK skip the profile parts as well.
    if (!m_pDoc)
        return;
    m_bShowAuthorNote = m_pDoc->m_bShowAuthorNote;
    m_bKeepWordsToRepeat = m_pDoc->m_bKeepWordsToRepeat;
    m_nBeepChannel = m_pDoc->m_nBeepChannel;
    m_nFixationMs = m_pDoc->m_nFixationMs;
    m_lfFont = m_pDoc->m_lfReadingFont;
    m_strFontLabel = m_pDoc->m_strFontLabel;
    // The document stores a font size while the dialog works in points; OnOK converts back with
    // FontSizeFromPoints.
    m_nFontPoints = pellix::FontPointsFromSize(m_pDoc->m_nFontSize);
    m_nInputPauseIndex = -1;
    // Builds the font text now, so the first exchange already shows it.
    ShowFontText();
}

COptionDialog::~COptionDialog() = default;

void COptionDialog::ShowFontText()
{
    m_strFontText = pellix::FontText(m_lfFont.lfFaceName, m_nFontPoints, CStringEx(kIdsPoints));
}

void COptionDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    // Controls are bound first, so OnInitDialog can fill and read the boxes directly.
    DDX_Control(pDX, IDC_PASSES, m_ctlPasses);
    DDX_Control(pDX, IDC_INPUT_PAUSE, m_ctlInputPause);
    DDX_Control(pDX, IDC_FIXATION, m_ctlFixation);
    DDX_Control(pDX, IDC_BEEP_CHANNEL, m_ctlBeepChannel);
    DDX_Control(pDX, IDC_LANGUAGE_INTERFACE, m_ctlLanguageInterface);
    DDX_Control(pDX, IDC_LANGUAGE_CONTENT, m_ctlLanguageContent);
    DDX_Check(pDX, IDC_SHOW_MESSAGES, m_bShowMessages);
    DDX_Check(pDX, IDC_OPEN_EXERCISE_BAR, m_bOpenExerciseBar);
    DDX_Check(pDX, IDC_OPEN_READING_BAR, m_bOpenReadingBar);
    DDX_Check(pDX, IDC_SHOW_AUTHOR_NOTE, m_bShowAuthorNote);
    DDX_Check(pDX, IDC_KEEP_WORDS, m_bKeepWordsToRepeat);
    DDX_Text(pDX, IDC_POSITIVE_KEY, m_strPositiveKey);
    DDX_Text(pDX, IDC_NEGATIVE_KEY, m_strNegativeKey);
    DDX_Text(pDX, IDC_FONT_TEXT, m_strFontText);
    // For these index exchanges, -1 leaves a box without a choice.
    DDX_CBIndex(pDX, IDC_PASSES, m_nPassesIndex);
    DDX_CBIndex(pDX, IDC_INPUT_PAUSE, m_nInputPauseIndex);
    DDX_CBIndex(pDX, IDC_FIXATION, m_nFixationIndex);
    // The beep channel is exchanged as the box's index, so the list's order is the channel number.
    DDX_CBIndex(pDX, IDC_BEEP_CHANNEL, m_nBeepChannel);
}

BOOL COptionDialog::OnInitDialog()
{
    // The controls exist only after the base's first exchange; the members are filled before
    // the exchange that shows them.
    CDialogEx::OnInitDialog();
    // These switches and both scan codes come from the library classes, not the document, and are
    // read again each time the dialog opens.
    m_bShowMessages = CMessageBoxDontShow::GetShowState();
    m_bOpenExerciseBar = CDiagLeiste::GetOpenAtStartup();
    m_bOpenReadingBar = CLesenLeiste::GetOpenAtStartup();
    m_nPositiveScancode = CDiagnoseFenster::GetScancode(1);
    m_nNegativeScancode = CDiagnoseFenster::GetScancode(0);
    m_strPositiveKey = GetScanText(m_nPositiveScancode);
    m_strNegativeKey = GetScanText(m_nNegativeScancode);

    if (m_pDoc) {
        // A stored number of passes that matches no entry is added as an entry of its own, so the
        // box can still show it; AddString returns its index wherever the box puts it.
        m_nPassesIndex = pellix::FindPassesEntry(Entries(m_ctlPasses), m_pDoc->m_nPasses);
        if (m_nPassesIndex < 0) {
            CString number;
            number.Format("%d", m_pDoc->m_nPasses);
            m_nPassesIndex = m_ctlPasses.AddString(number);
        }
        m_nInputPauseIndex = pellix::FindSecondsEntry(Entries(m_ctlInputPause), m_pDoc->m_nInputPauseMs);
        m_nFixationIndex = pellix::FindSecondsEntry(Entries(m_ctlFixation), m_nFixationMs);
    }

    CWinAppEx* app = AfxGetAppEx();
    if (app) {
        // Content box first, then interface box; each lists the installed languages of its kind
        // and selects the current one.
        FillLanguages(*app, m_ctlLanguageContent, app->GetInstalledLanguages(TRUE), app->GetOwnLanguageKontent());
        FillLanguages(*app, m_ctlLanguageInterface, app->GetInstalledLanguages(FALSE), app->GetLanguageInterface());
    }
    // One exchange puts all prepared members into the controls.
    UpdateData(FALSE);
    if (app) {
        // Language names, numbers and key names stay as they are in every language.
        app->SetWndNoTranslation(nullptr);
        // These controls are marked before Translate(this) is called, so the translation leaves
        // them as they are.
        for (int id : {IDC_LANGUAGE_INTERFACE, IDC_LANGUAGE_CONTENT, IDC_FONT_TEXT, IDC_POSITIVE_KEY, IDC_NEGATIVE_KEY,
                       IDC_INPUT_PAUSE, IDC_PASSES})
            app->SetWndNoTranslation(GetDlgItem(id));
        // Under the Swiss German interface the note also keeps its own text.
        if (app->GetLanguageInterface() == kSwissGerman)
            app->SetWndNoTranslation(GetDlgItem(IDC_SWISS_NOTE));
        app->Translate(this);
    }
    EnableToolTips(TRUE);
    return TRUE;
}

void COptionDialog::TakeFont(const LOGFONTA& font)
{
    m_lfFont = font;
    // The font dialog's face and height become the current font; the points are derived at the
    // screen's dpi.
    m_nFontPoints = pellix::PointsFromFontHeight(font.lfHeight, ScreenDpi());
    ShowFontText();
}

void COptionDialog::OnChangeFont()
{
    // Reads the controls first: the UpdateData(FALSE) after the font dialog writes every member
    // back, and without this read the learner's unsaved edits in other controls would be
    // overwritten.
    UpdateData(TRUE);
    LOGFONTA font = m_lfFont;
    // The font dialog works on a copy, so cancelling it leaves the current font untouched.
    CMyFontDlg dialog(&font, 6, 42, this);
    if (dialog.DoModal() != IDOK)
        return;
    TakeFont(font);
    UpdateData(FALSE);
}

BOOL COptionDialog::TakeAnswerKey(int positive, UINT virtualKey, UINT scanCode)
{
    // Only the other answer key counts as taken, so choosing the key this side already has is
    // accepted.
    const UINT other = positive ? m_nNegativeScancode : m_nPositiveScancode;
    switch (pellix::CheckAnswerKey(virtualKey, scanCode, other)) {
    case pellix::AnswerKeyCheck::Refused:
        // On a refusal the stored key and its text stay as they were, and FALSE tells the caller
        // not to refresh the controls.
        MessageBox(CStringEx(kIdsKeyRefused), CStringEx(kIdsError), MB_OK | MB_ICONERROR);
        return FALSE;
    case pellix::AnswerKeyCheck::AlreadyUsed:
        MessageBox(CStringEx(kIdsKeyUsed), CStringEx(kIdsError), MB_OK | MB_ICONERROR);
        return FALSE;
    case pellix::AnswerKeyCheck::Accepted:
        break;
    }
    if (positive) {
        m_nPositiveScancode = scanCode;
        m_strPositiveKey = GetScanText(scanCode);
    } else {
        m_nNegativeScancode = scanCode;
        m_strNegativeKey = GetScanText(scanCode);
    }
    return TRUE;
}

void COptionDialog::ChangeAnswerKey(int positive)
{
    // As in OnChangeFont, the controls are read before the key dialog so that the refresh
    // afterwards keeps the other edits.
    UpdateData(TRUE);
    // The key dialog starts from the current scan code of the side being changed.
    CInputScancodeDialog dialog(this, static_cast<int>(positive ? m_nPositiveScancode : m_nNegativeScancode));
    if (dialog.DoModal() != IDOK)
        return;
    if (TakeAnswerKey(positive, dialog.m_nVirtualKey, dialog.m_nScanCode))
        UpdateData(FALSE);
}

void COptionDialog::OnChangePositiveKey()
{
    ChangeAnswerKey(1);
}

void COptionDialog::OnChangeNegativeKey()
{
    ChangeAnswerKey(0);
}

void COptionDialog::OnBeepTest()
{
    // Reads the channel box so the test sounds on the channel chosen now, even before OK.
    UpdateData(TRUE);
    SetBeepMode(m_nBeepChannel);
    BeepEx(400, 200);
}

HBRUSH COptionDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Controls that get the white background, in addition to the dialog itself.
    static const int kWhiteIds[] = {IDC_SHOW_MESSAGES, IDC_OPEN_EXERCISE_BAR, IDC_OPEN_READING_BAR, IDC_KEEP_WORDS,
                                    IDC_SHOW_AUTHOR_NOTE, 1071, 1072, 1073, IDC_SWISS_NOTE, 1045, IDC_BEEP_CHANNEL};
    bool white = nCtlColor == CTLCOLOR_DLG;
    if (pWnd && !white) {
        const int id = pWnd->GetDlgCtrlID();
        // Static controls without an id of their own (0, -1 or 0xFFFF) are painted white too, so
        // plain labels match the dialog.
        white = (nCtlColor == CTLCOLOR_STATIC && (id == -1 || id == 0xFFFF || id == 0))
                || std::find(std::begin(kWhiteIds), std::end(kWhiteIds), id) != std::end(kWhiteIds);
    }
    if (!white)
        return CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
    // Text background and returned brush are both white, so a control's text and its area agree.
    pDC->SetBkColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(m_brWhite);
}

void COptionDialog::OnOK()
{
    // When validation fails the dialog stays open and nothing has been written.
    if (!UpdateData(TRUE))
        return;
    // The library-kept switches and keys are written first; they take effect even without a
    // document.
    CMessageBoxDontShow::SetShowState(m_bShowMessages);
    CDiagLeiste::SetOpenAtStartup(m_bOpenExerciseBar);
    CLesenLeiste::SetOpenAtStartup(m_bOpenReadingBar);
    CDiagnoseFenster::SetScancode(1, m_nPositiveScancode);
    CDiagnoseFenster::SetScancode(0, m_nNegativeScancode);

    if (m_pDoc) {
        int value = 0;
        // Each value is written only when its entry parses, so an empty or unreadable choice keeps
        // the document's value; for example "1,5" in the pause box gives 1500 ms.
        if (pellix::ParseLeadingNumber(SelectedText(m_ctlPasses), value))
            m_pDoc->m_nPasses = value;
        if (pellix::ParseSecondsAsMs(SelectedText(m_ctlInputPause), value))
            m_pDoc->m_nInputPauseMs = value;
        if (pellix::ParseSecondsAsMs(SelectedText(m_ctlFixation), value))
            m_pDoc->m_nFixationMs = value;
        // Points go back into the document's size unit.
        m_pDoc->m_nFontSize = pellix::FontSizeFromPoints(m_nFontPoints);
        m_pDoc->m_lfReadingFont = m_lfFont;
        m_pDoc->m_strFontLabel = m_strFontLabel;
        m_pDoc->m_bShowAuthorNote = m_bShowAuthorNote;
        m_pDoc->m_bKeepWordsToRepeat = m_bKeepWordsToRepeat;
        m_pDoc->m_nBeepChannel = m_nBeepChannel;
    }

    // A box without a choice (its language not listed) keeps that language as it is.
    if (CWinAppEx* app = AfxGetAppEx()) {
        // A chosen entry's item data holds its language number.
        const int ui = m_ctlLanguageInterface.GetCurSel();
        const int content = m_ctlLanguageContent.GetCurSel();
        const LANGUAGES_TYPE uiLang =
            ui >= 0 ? static_cast<LANGUAGES_TYPE>(m_ctlLanguageInterface.GetItemData(ui)) : app->GetLanguageInterface();
        const LANGUAGES_TYPE contentLang = content >= 0 ? static_cast<LANGUAGES_TYPE>(m_ctlLanguageContent.GetItemData(content))
                                                        : app->GetOwnLanguageKontent();
        // The box shows the learner's own language: left as it is, a homework task's language
        // stays in force for its task and is never stored as the learner's.
        if (app->m_bTaskLanguageKontent && contentLang == app->GetOwnLanguageKontent())
            app->SetLanguageInterface(uiLang);
        else
            app->SetLanguage(uiLang, contentLang);
    }

    if (m_pDoc) {
        // Each text property's contrast, speed and delay lists are emptied before the document
        // rebuilds its lists; a null element is skipped.
        for (POSITION pos = m_pDoc->m_TextProps.GetHeadPosition(); pos;) {
            CTextProp* prop = m_pDoc->m_TextProps.Element(m_pDoc->m_TextProps.GetNext(pos));
            if (!prop)
                continue;
            prop->m_KontrastListe.RemoveAll();
            prop->m_GeschwindigkeitListe.RemoveAll();
            prop->m_VerzoegerungListe.RemoveAll();
        }
        m_pDoc->RebuildLists();
    }
    CDialogEx::OnOK();
}
