/*
 * Gathers the diagnosis module's dialog helpers: run parameters passed through to the exercise
 * window's settings, the check of a word list, key names, the mapping from test type to offered
 * answer modes, and the instruction and key-capture dialogs. Both dialog templates are registered
 * during static initialisation by g_taskRegistered, and the dialog constructors refer to it.
 * DiagnoseModeStrings lists the mode string ids a type offers, and DiagnoseRunMode turns a
 * position in that list into the mode number used by CDiagnoseAblauf.
 */
#include "AufgabenDialog.h"

#include "DiagnoseFenster.h"
#include "DiagnoseStrings.h"
#include "ScanCodes.h"
#include "Templates_p.h"
#include "WortListe.h"
#include "core/classes/values/FileName.h"
#include "platform/base/MessageSink.h"

using namespace diagnose;

CAbstractAufgabenDialog::~CAbstractAufgabenDialog() = default;

// Without an exercise window, setting does nothing and getting returns 0.
void CAbstractAufgabenDialog::SetRunParameters(int selection, int count)
{
    if (CDiagnoseFenster* window = GetExerciseWindow())
        window->GetDlgSet().SetRunParameters(selection, count);
}

int CAbstractAufgabenDialog::GetRunParameters(int count)
{
    CDiagnoseFenster* window = GetExerciseWindow();
    return window ? window->GetDlgSet().GetRunParameters(count) : 0;
}

// A list that cannot be opened or has no words is rejected. Without a window any non-empty list
// passes; a negative type means the type currently set.
BOOL CAbstractAufgabenDialog::IsValidList(const CFileName& path, Test_enum_type type)
{
    CWortListeDlg list;
    if (!list.OnOpenDocument(path, FALSE) || list.GetWortAnzahl() < 1)
        return FALSE;
    CDiagnoseFenster* window = GetExerciseWindow();
    if (!window)
        return TRUE;
    const CEinstellungenDialog& settings = window->GetDlgSet();
    const int t = type < 0 ? settings.m_eTestType : type;
    const int entries = static_cast<int>(DiagnoseModeStrings(t).size());
    // Run mode 1 is choice, and distractor choice 0 takes the distractors from this same list, so
    // such a run needs at least two words.
    const bool choiceFromList = DiagnoseRunMode(t, settings.GetRunParameters(entries)) == 1 &&
                                settings.m_nDistractorIndex == 0;
    return !choiceFromList || list.GetWortAnzahl() >= 2;
}

// A key's name as shown: "Leertaste" is "Space" in the English interface.
CString CAbstractAufgabenDialog::GetScanText(UINT scan)
{
    return pellix::Translated(ScanText(scan));
}

std::vector<unsigned> DiagnoseModeStrings(int type)
{
    // Types 2, 3, 6, 7 and 8 offer supervised and alone; 20 and 21 offer no mode; 22 offers
    // supervised only; every other type from 0 to 22 offers supervised, choice and typing; types
    // outside 0..22 offer none.
    switch (type) {
    case 2: case 3: case 6: case 7: case 8: return {kIdModeSupervised, kIdModeAlone};
    case 20: case 21: return {};
    case 22: return {kIdModeSupervised};
    default: return type > 22 || type < 0 ? std::vector<unsigned>{}
                                          : std::vector<unsigned>{kIdModeSupervised, kIdModeChoice, kIdModeTyping};
    }
}

// Example: type 2 with selection 1 is the alone mode, giving 2, the same number as typing; type 5
// with selection 1 is choice, giving 1. A selection outside the list gives 0, even for types that
// offer no mode.
int DiagnoseRunMode(int type, int selection)
{
    const std::vector<unsigned> ids = DiagnoseModeStrings(type);
    if (selection < 0 || selection >= static_cast<int>(ids.size()))
        return 0;
    switch (ids[static_cast<size_t>(selection)]) {
    case kIdModeChoice: return 1;
    case kIdModeAlone:
    case kIdModeTyping: return 2;
    default: return 0;
    }
}

// ---- Task dialogs

IMPLEMENT_DYNAMIC(CAufgabeDialog, CDialog)

namespace {

// Runs once during static initialisation and registers the instruction dialog and the key dialog
// under their IDD values with the module handle.
const bool g_taskRegistered = [] {
    auto t = Template("Aufgabe", 240, 110);
    t.items = {{"STATIC", {}, CAufgabeDialog::IDC_TEXT, 7, 7, 226, 72, kChild}};
    AddOkCancel(t, 89);
    pellix::ui::RegisterDialogTemplate(DiagnoseModuleHandle(), CAufgabeDialog::IDD, std::move(t));
    auto k = Template("Taste wählen", 200, 70);
    k.items = {Label("Drücken Sie die gewünschte Taste.", 7, 7, 186),
               {"STATIC", {}, CInputScancodeDialog::IDC_KEY, 7, 24, 186, 14, kChild | WS_BORDER}};
    AddOkCancel(k, 49);
    pellix::ui::RegisterDialogTemplate(DiagnoseModuleHandle(), CInputScancodeDialog::IDD, std::move(k));
    return true;
}();

} // namespace

// The instruction is converted from UTF-8 here and translated only when the dialog opens.
CAufgabeDialog::CAufgabeDialog(CWnd* pParent, CDiagnoseFenster* pWindow, const char* instructionUtf8)
    : CDialog(IDD, pParent), m_strText(pellix::ui::Text(instructionUtf8)), m_pWindow(pWindow)
{
    (void)g_taskRegistered;
}

BOOL CAufgabeDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    diagnose::TranslateWindow(this);
    // Set after TranslateWindow, so the text is translated on its own.
    SetDlgItemText(IDC_TEXT, pellix::Translated(m_strText));
    return TRUE;
}

CAufgabeDialogT1T5::CAufgabeDialogT1T5(CWnd* p, CDiagnoseFenster* w)
    : CAufgabeDialog(p, w, "Gleich erscheint ein Wort nur ganz kurz. Schauen Sie auf die Marke in der Mitte "
                           "und lesen Sie das Wort, sobald es erscheint.")
{
}
CAufgabeDialogT2T6::CAufgabeDialogT2T6(CWnd* p, CDiagnoseFenster* w)
    : CAufgabeDialog(p, w, "Gleich erscheinen Wörter nacheinander. Lesen Sie jedes Wort so schnell und so "
                           "genau wie möglich.")
{
}
CAufgabeDialogT3T7::CAufgabeDialogT3T7(CWnd* p, CDiagnoseFenster* w)
    : CAufgabeDialog(p, w, "Gleich erscheint ein Wort kurz. Lesen Sie es und schreiben Sie es danach auf. "
                           "Falsch gelesene Wörter kommen in den Karteikasten.")
{
}
CAufgabeDialogT4::CAufgabeDialogT4(CWnd* p, CDiagnoseFenster* w)
    : CAufgabeDialog(p, w, "Gleich erscheinen die Wörter der Liste zweimal so oft wie sonst. Lesen Sie jedes "
                           "Wort und geben Sie Ihre Antwort.")
{
}
CAufgabeDialogT8::CAufgabeDialogT8(CWnd* p, CDiagnoseFenster* w)
    : CAufgabeDialog(p, w, "Gleich erscheint ein Wort kurz. Lesen Sie es und geben Sie es danach ein. Wörter, "
                           "die noch nicht sitzen, kommen in den Karteikasten.")
{
}

// ---- Key input

IMPLEMENT_DYNAMIC(CInputScancodeDialog, CDialog)

CInputScancodeDialog::CInputScancodeDialog(CWnd* pParent, int scan)
    : CDialog(IDD, pParent), m_nScanCode(scan > 0 ? static_cast<UINT>(scan) : 0)
{
    (void)g_taskRegistered;
}

BOOL CInputScancodeDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    diagnose::TranslateWindow(this);
    if (m_nScanCode)
        SetDlgItemText(IDC_KEY, CAbstractAufgabenDialog::GetScanText(m_nScanCode));
    return TRUE;
}

void CInputScancodeDialog::TakeKey(UINT virtualKey, UINT flags)
{
    m_nVirtualKey = virtualKey;
    // The scan code is derived from the virtual key and the key flags from lParam's high word; the
    // label is updated only once the window exists, so TakeKey also works before the dialog is
    // shown.
    m_nScanCode = ScanCodeOf(virtualKey, flags);
    if (m_hWnd)
        SetDlgItemText(IDC_KEY, CAbstractAufgabenDialog::GetScanText(m_nScanCode));
}

BOOL CInputScancodeDialog::PreTranslateMessage(MSG* pMsg)
{
    // Every key but Escape is the answer, not a dialog command (Return included).
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam != VK_ESCAPE) {
        // Returning TRUE keeps the key from the dialog's own handling, so Return is taken as a key
        // instead of confirming; Escape goes on to the dialog and can still cancel it.
        TakeKey(static_cast<UINT>(pMsg->wParam), HIWORD(pMsg->lParam));
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
