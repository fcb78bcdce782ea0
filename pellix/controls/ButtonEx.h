#pragma once
// A button that follows its parent's size.
#include "core/classes/controls/AbstractExtendedClass.h"
#include "platform/ui/ui.h"

class CButtonEx : public CButton, public CAbstractExtendedClass {
    DECLARE_DYNAMIC(CButtonEx)
public:
    CButtonEx();
    ~CButtonEx() override;
    void PreSubclassWindow() override;

protected:
    DECLARE_MESSAGE_MAP()
};
