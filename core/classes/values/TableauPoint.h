#pragma once
// One pen point on the drawing tableau: position, pressure and time.
#include "platform/base/base.h"

class CBoxtreeFrame;

class CTableauPoint : public CObject {
    DECLARE_SERIAL(CTableauPoint)
public:
    CTableauPoint();
    CTableauPoint(const CTableauPoint& other);
    CTableauPoint& operator=(const CTableauPoint& other);
    ~CTableauPoint() override;

    bool operator==(const CTableauPoint& other) const;
    bool operator!=(const CTableauPoint& other) const { return !(*this == other); }
    CPoint GetPoint() const;

    // m_x, m_y, m_Pressure, m_Time as 32-bit values.
    void Serialize(CArchive& ar) override;
    // Frame "TableauPoint".
    int GetFromFrame(CBoxtreeFrame& frame);
    int SetToFrame(CBoxtreeFrame& frame);

    UINT m_x = 0;
    UINT m_y = 0;
    UINT m_Pressure = 0;
    int m_Time = 0;
};
