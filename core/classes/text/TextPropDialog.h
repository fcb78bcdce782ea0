#pragma once
// The modal dialog that edits every display and cursor setting of a CTextProp. Opened with a
// menu it can also load and save ".prp" files itself. It keeps the colour picker's sixteen
// custom colours in "colors.ini" (64 bytes, 16 little-endian COLORREF) in the user's config
// folder: read at construction, written through a temporary file at destruction.
#include "core/classes/text/TextProp.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"

#include <memory>

class CTextPropDialog : public CDialog {
    DECLARE_DYNAMIC(CTextPropDialog)
public:
    enum { IDD = 27200, IDR_MENU = 30140 };
    explicit CTextPropDialog(int withMenu = 0, CWnd* pParent = nullptr);
    ~CTextPropDialog() override;

    // Takes every field the dialog shows from the properties, which are also the starting point
    // of GetSelectedProperties. 0.
    int SetProperties(CTextProp& props);
    // The properties last given with the dialog's fields set from the dialog values (defaults
    // when none were given).
    CTextProp GetSelectedProperties();
    // Runs with the application's modal flag cleared.
    INT_PTR DoModal() override;
    // The custom colours: 64 bytes.
    void Serialize(CArchive& ar) override;

    // Width values as the combos show them and back.
    static CString WidthToText(int width);
    static int TextToWidth(const CString& text);
    // What a width combo's text becomes while the user types.
    static CString NormaliseWidthText(const CString& text);
    // <config folder>/colors.ini
    static CString ColorsFilePath();

    // Fields saved to a properties file are no typed work any more, until they change again.
    bool TypedChanges() const override
    {
        return m_strSaved.IsEmpty() ? CDialog::TypedChanges() : CDialog::TypedWorkText() != m_strSaved;
    }

    COLORREF* GetCustomColors() { return m_pCustomColors.get(); }
    CMenu* GetDialogMenu() { return m_pMenu.get(); }

    // The dialog values; arrays are indexed as the properties' cursors (0 outer, 1 inner,
    // 2 focus).
    int m_bCursorActive[3] = {0, 0, 0};
    UINT m_nSchwierigkeit = 0;
    UINT m_nCursorHoch[3] = {0, 0, 0};
    CString m_strCursorBreit[3];
    COLORREF m_colCursor[3] = {0, 0, 0};
    COLORREF m_colCursorText[3] = {0, 0, 0};
    COLORREF m_colHintergrund = 0;
    COLORREF m_colText = 0;
    int m_nTextdarstellung = -1;
    double m_dFontPoints = 0;
    double m_dWortFactor = 0;
    double m_dPhonemFactor = 0;
    int m_bRecogniser = 0;
    int m_bTimer = 0;
    int m_bKeyboard = 0;
    CString m_strAbstract;
    CString m_strDiscription;
    int m_nJumpMode = 0;
    int m_nHotSpot = 0;
    int m_nKontrast = 0;
    int m_nLesetyp = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnWidthChanged(UINT id);
    afx_msg void OnColourButton(UINT id);
    afx_msg void OnMenuLoad();
    afx_msg void OnMenuSave();
    afx_msg void OnMenuSaveAs();
    DECLARE_MESSAGE_MAP()

private:
    void ReadCustomColors();
    void WriteCustomColors();
    void SaveSelected(int ask);
    COLORREF* ColourOfButton(UINT id);

    std::unique_ptr<CMenu> m_pMenu;
    std::unique_ptr<COLORREF[]> m_pCustomColors;
    CTextProp m_Given;
    CString m_strSaved; // the fields as last saved; empty: never saved
};
