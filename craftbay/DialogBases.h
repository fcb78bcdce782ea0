#pragma once
// The control classes the editor's dialogs build on. While the dialog base with its tooltips,
// the prompt-text edit and the size-following mix-in are not yet part of core, the plain
// platform classes stand in for them with the same names and calls.
#include "platform/ui/ui.h"

#if __has_include("core/classes/controls/DialogEx.h")
#include "core/classes/controls/DialogEx.h"
#else
class CDialogEx : public CDialog {
public:
    explicit CDialogEx(UINT nIDTemplate, CWnd* pParent = nullptr) : CDialog(nIDTemplate, pParent) {}
};
#endif

#if __has_include("core/classes/controls/SymbolEdit.h")
#include "core/classes/controls/SymbolEdit.h"
#else
class CSymbolEdit : public CEdit {
public:
    void SetPromptText(LPCSTR, BOOL = TRUE) {}
    void SetPromptTextColor(COLORREF, BOOL = TRUE) {}
};
#endif

#if __has_include("core/classes/controls/AbstractExtendedClass.h")
#include "core/classes/controls/AbstractExtendedClass.h"
#else
class CAbstractExtendedClass {
public:
    explicit CAbstractExtendedClass(CWnd* pWnd) : m_pWnd(pWnd) {}
    virtual ~CAbstractExtendedClass() = default;
    virtual void AdaptSizeToView(BOOL) {}
    CWnd* m_pWnd = nullptr;
};
#endif
