#pragma once
// The flat tab control that follows its parent's size.
#include "core/classes/controls/AbstractExtendedClass.h"
#include "core/classes/controls/EnTabCtrl.h"

class CEnTabCtrlEx : public CEnTabCtrl, public CAbstractExtendedClass {
    DECLARE_DYNAMIC(CEnTabCtrlEx)
public:
    CEnTabCtrlEx();
    ~CEnTabCtrlEx() override;
    // Every tab at least as wide as the widest; nothing without tabs.
    void AdjustMinTabWidth();
    void PreSubclassWindow() override;

protected:
    DECLARE_MESSAGE_MAP()
};
