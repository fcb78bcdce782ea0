/*
 * Copies, stores and restores one segmentation record in two forms: a binary archive that holds
 * the five counters and the folder in a fixed order, and a frame of type "SegmentProp" with named
 * fields. Neither form touches m_Name, so a record that is read back keeps the name it had before.
 */
#include "core/classes/text/SegmentProp.h"

#include "boxtree/BoxtreeFrame.h"
#include "core/classes/text/BookArchive_p.h"

IMPLEMENT_SERIAL(CSegmentProp, CObject, 1)

CSegmentProp::CSegmentProp(const CSegmentProp& other) : CObject() { *this = other; }

// Copies all seven members, m_Name included, although neither stored form keeps it.
CSegmentProp& CSegmentProp::operator=(const CSegmentProp& other)
{
    m_Schwierigkeit = other.m_Schwierigkeit;
    m_nSegmente = other.m_nSegmente;
    m_nDiffSegmente = other.m_nDiffSegmente;
    m_nWords = other.m_nWords;
    m_DiffrentWords = other.m_DiffrentWords;
    m_Subdir = other.m_Subdir;
    m_Name = other.m_Name;
    return *this;
}

CSegmentProp::~CSegmentProp() = default;

void CSegmentProp::Serialize(CArchive& ar)
{
    // The archive carries no field names, so reading must follow exactly this order; moving one
    // field on either side shifts every later value.
    if (ar.IsStoring()) {
        ar << m_Schwierigkeit << m_nSegmente << m_nDiffSegmente << m_nWords << m_DiffrentWords << m_Subdir;
    } else {
        ar >> m_Schwierigkeit >> m_nSegmente >> m_nDiffSegmente >> m_nWords >> m_DiffrentWords >> m_Subdir;
    }
}

int CSegmentProp::GetFromFrame(CBoxtreeFrame& frame)
{
    // A frame of any other type returns 0 before any member is touched.
    if (frame.m_strType != "SegmentProp")
        return 0;
    frame.GetData(m_Schwierigkeit, "m_Schwierigkeit");
    frame.GetData(m_nSegmente, "m_nSegmente");
    frame.GetData(m_nDiffSegmente, "m_nDiffSegmente");
    frame.GetData(m_nWords, "m_nWords");
    frame.GetData(m_DiffrentWords, "m_DiffrentWords");
    frame.GetData(m_Subdir, "m_Subdir");
    return 1;
}

int CSegmentProp::SetToFrame(CBoxtreeFrame& frame)
{
    // BeginFrame sets the type name that GetFromFrame checks for; the keys match the names
    // GetFromFrame reads by.
    pellix::core::books::BeginFrame(frame, "SegmentProp");
    frame.AddData(m_Schwierigkeit, "m_Schwierigkeit");
    frame.AddData(m_nSegmente, "m_nSegmente");
    frame.AddData(m_nDiffSegmente, "m_nDiffSegmente");
    frame.AddData(m_nWords, "m_nWords");
    frame.AddData(m_DiffrentWords, "m_DiffrentWords");
    frame.AddData(m_Subdir, "m_Subdir");
    return 1;
}
