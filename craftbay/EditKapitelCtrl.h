#pragma once
// An edit control for chapter texts that loads ".txt" files, also dropped on it. Inside a view,
// a dropped file becomes the active chapter's text of the view's project.
#include "craftbay/DialogBases.h"

class CEditKapitelCtrl : public CSymbolEdit, public CAbstractExtendedClass {
public:
    CEditKapitelCtrl() : CAbstractExtendedClass(this) {}

    // Reads the file (UTF-8 or Windows-1252); forbidden characters are removed when the user
    // agrees. 1 with the text in the control; 0 when refused or unreadable.
    int LoadFile(const CString& path);
    // The longest dropped path taken; a longer one is refused rather than cut.
    static constexpr UINT kMaxDropPath = 300;

protected:
    afx_msg void OnDropFiles(HDROP hDropInfo);
    DECLARE_MESSAGE_MAP()
};
