#pragma once
// Checks shared by the readers of this library's forms.
#include "DiagnoseStrings.h"
#include "boxtree/BoxtreeFrame.h"
#include "platform/base/Archive.h"

namespace diagnose {

// The value when it lies in [lo, hi]; else the stream is broken.
template <typename T>
T InRange(CArchive& ar, T value, T lo, T hi)
{
    if (value < lo || value > hi)
        ThrowBadFormat(ar.m_strFileName);
    return value;
}

// Reads the version text and refuses any other.
inline void ExpectVersion(CArchive& ar, const char* version)
{
    CString text;
    ar >> text;
    if (text != version)
        ThrowBadFormat(ar.m_strFileName);
}

// A frame this library wrote: its type name and the version text item it carries.
inline bool IsOurFrame(CBoxtreeFrame& frame, const char* type, const char* version)
{
    CString text;
    return frame.m_strType == type && frame.GetData(text, "Version") && text == version;
}

// Frame ints read only when present and in range; false leaves the value alone.
inline bool FrameInt(CBoxtreeFrame& frame, const char* key, int& out, int lo, int hi)
{
    int v = 0;
    if (!frame.GetData(v, key) || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

} // namespace diagnose
