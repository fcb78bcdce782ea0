#pragma once
// Dialogs built from templates, and dialog data exchange.
//
// A template keeps the positions and sizes of the dialog and its controls in dialog units, as
// they are written down; they become pixels through the base units of the template's font
// (x * baseX / 4, y * baseY / 8). Libraries register templates by id in their resource module:
//
//   pellix::ui::DialogTemplate t;
//   t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
//   t.cx = 186; t.cy = 95; t.caption = pellix::ui::Text("Einstellungen");
//   t.items = {{"BUTTON", pellix::ui::Text("OK"), IDOK, 129, 7, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
//              {"EDIT", {}, 1000, 7, 7, 100, 14, WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL}};
//   pellix::ui::RegisterDialogTemplate(module, 9000, std::move(t));
//
// A dialog class names its template id, overrides OnInitDialog / DoDataExchange / OnOK, and
// runs with DoModal() (a nested loop that keeps delivering posted messages and timers to every
// window) or Create() (modeless).
#include "platform/base/String.h"
#include "platform/ui/TypedWork.h"
#include "platform/ui/Wnd.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CFont;

namespace pellix::ui {

struct DialogItem {
    DialogItem() = default;
    DialogItem(std::string cls, CString txt, int id_, int x_, int y_, int cx_, int cy_, DWORD style_, DWORD exStyle_ = 0,
               std::vector<CString> init = {})
        : windowClass(std::move(cls)), text(std::move(txt)), id(id_), x(x_), y(y_), cx(cx_), cy(cy_), style(style_),
          exStyle(exStyle_), initData(std::move(init))
    {
    }
    std::string windowClass; // "BUTTON", "EDIT", "STATIC", "COMBOBOX", "LISTBOX", "msctls_progress32", ...
    CString text; // Windows-1252
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    DWORD style = 0;
    DWORD exStyle = 0;
    std::vector<CString> initData; // initial entries of combo and list boxes
};

struct DialogTemplate {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    CString caption;
    std::string fontFace = "MS Sans Serif";
    int pointSize = 8;
    std::vector<DialogItem> items;
};

// UTF-8 source text as the Windows-1252 text templates hold.
CString Text(const char* utf8);

void RegisterDialogTemplate(HINSTANCE module, UINT id, DialogTemplate tmpl);
// Walks the resource chain (application first).
std::shared_ptr<const DialogTemplate> FindDialogTemplate(UINT id);

// A template's font (face and point size) at 96 dpi.
LOGFONTA TemplateLogFont(const std::string& face, int pointSize);
// Base units of a template font at 96 dpi: average character width and character height.
CSize DialogBaseUnits(const std::string& face, int pointSize);
// Dialog units to pixels with the given base units, each edge on its own (MapDialogRect).
CRect DialogUnitsToPixels(const RECT& dlu, CSize baseUnits);
// Where a template places a window: position and size converted each on its own, so a control
// is as wide as its width in dialog units gives, wherever it stands.
CRect DialogItemToPixels(int x, int y, int cx, int cy, CSize baseUnits);

// Thrown by CDataExchange::Fail; UpdateData catches it and returns FALSE.
struct DataExchangeFailure {};

// Tooltips: the text a window with tooltips enabled gives for one of its controls
// (TTN_NEEDTEXTA; a string id answer is loaded from the resources).
void EnableToolTipsFor(CWnd* pWnd, BOOL bEnable);
CString ToolTipTextFor(CWnd* pControl);

// Creates a template's controls as children of owner (a dialog or a form view), in the owner's
// font; returns the id of the default push button (0: none).
UINT CreateTemplateItems(CWnd* owner, const DialogTemplate& t, CSize baseUnits);

// The window object a template control gets, by class name (CButton for "BUTTON", ...).
std::unique_ptr<CWnd> NewControlObject(const std::string& windowClass);

} // namespace pellix::ui

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;

    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus on the last prepared control and ends the exchange (UpdateData -> FALSE).
    [[noreturn]] void Fail();
};

// Exchange (load: value -> control; save: control -> value; bad input shows the platform's
// message, then Fail()).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);

// Validation (checked only when saving).
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, LONG value, LONG minVal, LONG maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);

// Typed work: Esc, "Abbrechen" and the close box (all three IDCANCEL) ask before they throw away
// what TypedChanges() says was typed, before the dialog's own OnCancel runs; at the program's
// end they ask nothing, the end having kept it (pellix::ui::KeepAllTypedWork).
class CDialog : public CWnd, public pellix::ui::TypedWorkHolder {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Runs the dialog modally; returns the EndDialog value, or -1 when it cannot be created.
    virtual INT_PTR DoModal();
    // Modeless. Shown when the template says WS_VISIBLE.
    using CWnd::Create; // the general forms stay callable beside this one
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const pellix::ui::DialogTemplate& tmpl, CWnd* pParentWnd = nullptr);
    // For DoModal with a template given directly.
    void SetTemplate(std::shared_ptr<const pellix::ui::DialogTemplate> tmpl) { m_pTemplate = std::move(tmpl); }
    // Ends a modal run with nResult (the loop returns after the current handler); a modeless
    // dialog is hidden.
    void EndDialog(int nResult);
    BOOL IsModal() const { return m_bModal; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // By default the texts of the dialog's edit controls (not read-only ones, nor passwords) and
    // editable combo boxes (not an entry of their list), and the entries of its list boxes,
    // compared with what they held once OnInitDialog had run. A dialog with a model of its own
    // compares that with what is saved.
    bool TypedChanges() const override;
    // By default the caption, then each of those controls' text under the label before it.
    CString TypedWorkText() const override;
    // The question asked before typed work goes and its caption (German; empty: the general
    // question, the program's name).
    virtual CString TypedWorkQuestion() const { return {}; }
    virtual CString TypedWorkCaption() const { return {}; }
    // True while the Cancel the user confirmed runs.
    bool DiscardConfirmed() const { return m_bDiscardConfirmed; }

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    CSize GetBaseUnits() const { return m_baseUnits; }
    void MapDialogRect(LPRECT lpRect) const;

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    LPCSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateFromTemplate(const pellix::ui::DialogTemplate& tmpl, CWnd* pParentWnd, bool modal);
    std::shared_ptr<const pellix::ui::DialogTemplate> ResolveTemplate() const;
    // The typed fields by control id, with their texts.
    std::vector<std::pair<int, CString>> TypedFields() const;

    std::shared_ptr<const pellix::ui::DialogTemplate> m_pTemplate;
    std::unique_ptr<CFont> m_pDialogFont;
    CSize m_baseUnits{6, 13};
    BOOL m_bModal = FALSE;
    BOOL m_bEnded = FALSE;
    int m_nModalResult = -1;
    UINT m_nDefID = IDOK;
    std::vector<std::pair<int, CString>> m_openedWith;
    bool m_bDiscardConfirmed = false;
};

// The application's modal-dialog flag (set while any DoModal runs, counted).
BOOL AfxIsModalRunning();
