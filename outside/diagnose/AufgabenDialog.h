#pragma once
// What the program's views and dialogs share with this library: the run parameters and list
// check of the caller's exercise window (CAbstractAufgabenDialog), the task dialogs that show
// the exercise's instruction before a run, and the key-input dialog of the answer keys.
#include "Einstellungen.h"
#include "platform/ui/Dialog.h"

class CDiagnoseFenster;
class CFileName;

class CAbstractAufgabenDialog {
public:
    CAbstractAufgabenDialog() = default;
    virtual ~CAbstractAufgabenDialog();
    // The caller's exercise window (its settings decide), or null.
    virtual CDiagnoseFenster* GetExerciseWindow() { return nullptr; }

    // Stored in the exercise window's settings; nothing without a window.
    void SetRunParameters(int selection, int count);
    // The stored selection clamped to count - 1; 0 without a window.
    int GetRunParameters(int count);
    // The list opens and holds a word, two when the choice mode draws its distractors from it.
    // type -1: the type of the caller's exercise window (none: the list need only open).
    BOOL IsValidList(const CFileName& path, Test_enum_type type);
    static CString GetScanText(UINT scan);
};

// The answer modes a type offers, as string ids in the order of the mode combo.
std::vector<unsigned> DiagnoseModeStrings(int type);
// The answer mode of a mode-combo selection for a type: 0 supervised, 1 choice, 2 typing.
int DiagnoseRunMode(int type, int selection);

// The task dialog: the exercise's instruction, OK goes on, Cancel does not run.
class CAufgabeDialog : public CDialog {
    DECLARE_DYNAMIC(CAufgabeDialog)
public:
    enum { IDD = 2610 };
    enum : int { IDC_TEXT = 2611 };
    CAufgabeDialog(CWnd* pParent, CDiagnoseFenster* pWindow, const char* instructionUtf8);
    CString m_strText;

protected:
    BOOL OnInitDialog() override;
    CDiagnoseFenster* m_pWindow;
};

// One per family of exercise types; they differ in their instruction.
class CAufgabeDialogT1T5 : public CAufgabeDialog {
public:
    CAufgabeDialogT1T5(CWnd* pParent, CDiagnoseFenster* pWindow);
};
class CAufgabeDialogT2T6 : public CAufgabeDialog {
public:
    CAufgabeDialogT2T6(CWnd* pParent, CDiagnoseFenster* pWindow);
};
class CAufgabeDialogT3T7 : public CAufgabeDialog {
public:
    CAufgabeDialogT3T7(CWnd* pParent, CDiagnoseFenster* pWindow);
};
class CAufgabeDialogT4 : public CAufgabeDialog {
public:
    CAufgabeDialogT4(CWnd* pParent, CDiagnoseFenster* pWindow);
};
class CAufgabeDialogT8 : public CAufgabeDialog {
public:
    CAufgabeDialogT8(CWnd* pParent, CDiagnoseFenster* pWindow);
};

// Asks for one key. On OK m_nVirtualKey and m_nScanCode hold the key pressed last.
class CInputScancodeDialog : public CDialog {
    DECLARE_DYNAMIC(CInputScancodeDialog)
public:
    enum { IDD = 2612 };
    enum : int { IDC_KEY = 2613 };
    CInputScancodeDialog(CWnd* pParent, int scan);
    UINT m_nVirtualKey = 0;
    UINT m_nScanCode = 0;

    // Takes a key as the dialog does (tests and the key hook).
    void TakeKey(UINT virtualKey, UINT flags);

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
};
