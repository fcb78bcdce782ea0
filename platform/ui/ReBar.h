#pragma once
// The rebar: a strip of bands along the frame's top, each holding one bar (the tool bar) behind
// a gripper. A band is shown while its bar is; with every band hidden the rebar takes no room.
// The rebar takes its bars over as children; their commands still go to the docking frame.
#include "platform/ui/ControlBar.h"

#define RBS_BANDBORDERS 0x0400u
#define RBBS_BREAK 0x0001u
#define RBBS_FIXEDBMP 0x0020u
#define RBBS_GRIPPERALWAYS 0x0080u
#define RBBS_NOGRIPPER 0x0100u

class CBitmap;

class CReBar : public CControlBar {
    DECLARE_DYNAMIC(CReBar)
public:
    using CWnd::Create; // the general forms stay callable beside this one
    BOOL Create(CWnd* pParentWnd, DWORD dwCtrlStyle = RBS_BANDBORDERS,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                UINT nID = AFX_IDW_REBAR);
    // pBar becomes the next band; pszText is shown beside the gripper, pbmp is not drawn.
    BOOL AddBar(CWnd* pBar, LPCSTR pszText = nullptr, CBitmap* pbmp = nullptr,
                DWORD dwStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    UINT GetBandCount() const { return static_cast<UINT>(m_bands.size()); }

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    // As high as its highest shown band; 0 with none shown.
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

protected:
    QWidget* CreateWidget(LPCSTR lpszClassName, DWORD dwStyle, QWidget* parent) override;

private:
    struct Band {
        CWnd* bar; // borrowed: the frame owns its bars
        QWidget* row;
    };
    std::vector<Band> m_bands;
};
