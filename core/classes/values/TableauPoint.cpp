/*
 * Holds one tableau point and moves it through two persistence paths: binary archive
 * serialization, and named fields of a box-tree frame of type "TableauPoint".
 */
#include "core/classes/values/TableauPoint.h"

#include "boxtree/BoxtreeFrame.h"
#include "core/classes/text/BookArchive_p.h"

IMPLEMENT_SERIAL(CTableauPoint, CObject, 1)

CTableauPoint::CTableauPoint() = default;
CTableauPoint::CTableauPoint(const CTableauPoint& other) = default;
CTableauPoint& CTableauPoint::operator=(const CTableauPoint& other) = default;
CTableauPoint::~CTableauPoint() = default;

bool CTableauPoint::operator==(const CTableauPoint& other) const
{
    // All four fields take part, so points at the same position but with a different time or
    // pressure are unequal.
    return m_x == other.m_x && m_y == other.m_y && m_Pressure == other.m_Pressure && m_Time == other.m_Time;
}

CPoint CTableauPoint::GetPoint() const { return CPoint(static_cast<int>(m_x), static_cast<int>(m_y)); }

void CTableauPoint::Serialize(CArchive& ar)
{
    // Loading must read the fields in the same order that storing writes them.
    if (ar.IsStoring())
        ar << m_x << m_y << m_Pressure << m_Time;
    else
        ar >> m_x >> m_y >> m_Pressure >> m_Time;
}

int CTableauPoint::GetFromFrame(CBoxtreeFrame& frame)
{
    // A frame of another type leaves the point unchanged and returns 0.
    if (frame.m_strType != "TableauPoint")
        return 0;
    frame.GetData(m_x, "m_x");
    frame.GetData(m_y, "m_y");
    frame.GetData(m_Pressure, "m_Pressure");
    frame.GetData(m_Time, "m_Time");
    return 1;
}

int CTableauPoint::SetToFrame(CBoxtreeFrame& frame)
{
    pellix::core::books::BeginFrame(frame, "TableauPoint");
    // These field names must match the ones GetFromFrame reads.
    frame.AddData(m_x, "m_x");
    frame.AddData(m_y, "m_y");
    frame.AddData(m_Pressure, "m_Pressure");
    frame.AddData(m_Time, "m_Time");
    return 1;
}
