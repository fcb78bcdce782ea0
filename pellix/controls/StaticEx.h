#pragma once
// A static control that can follow its parent's size; its owner asks it to (AdaptSizeToView).
#include "core/classes/controls/AbstractExtendedClass.h"
#include "platform/ui/ui.h"

class CStaticEx : public CStatic, public CAbstractExtendedClass {
    DECLARE_DYNAMIC(CStaticEx)
public:
    CStaticEx();
    ~CStaticEx() override;
};
