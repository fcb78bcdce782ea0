#pragma once
// The tool bar: a row of buttons with command ids and separators, from a tool bar resource (the
// button ids and size, ResourceKind::Toolbar) and the bitmap of the same id (the buttons'
// images side by side, one per button that is not a separator; light grey 192,192,192 is the
// background). A click sends WM_COMMAND to the docking frame, as a menu item does; buttons
// follow their update handlers when the program is idle (OnUpdateCmdUI). Tool tips are the
// part after '\n' of the string with the button's id (CBRS_TOOLTIPS).
#include "platform/ui/ControlBar.h"

#include <QImage>

#include <vector>

#define TBSTYLE_FLAT 0x0800u
#define TBSTYLE_TRANSPARENT 0x8000u

namespace pellix::ui {
struct ToolBarTemplate {
    int cx = 16; // one button image
    int cy = 15;
    std::vector<UINT> ids; // ID_SEPARATOR (0) for a gap
};
void RegisterToolBarTemplate(HINSTANCE module, UINT id, ToolBarTemplate tmpl);
} // namespace pellix::ui

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;

    using CWnd::Create; // the general forms stay callable beside these
    using CWnd::CreateEx;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_TOOLBAR);
    // Buttons and images from the resources of that id; FALSE when either is missing.
    BOOL LoadToolBar(UINT nIDResource);
    // Buttons without images (or with the images loaded before).
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

    int GetCount() const;
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    BOOL IsButtonEnabled(UINT nID) const;
    BOOL IsButtonChecked(UINT nID) const;

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;

private:
    void Rebuild();
    std::vector<UINT> m_ids;
    std::vector<QImage> m_images; // per button that is not a separator
};
