#pragma once
// Archive and frame helpers shared by the book, chapter and question classes.
#include "boxtree/BoxtreeFrame.h"
#include "platform/base/base.h"

namespace pellix::core::books {

// GUIDs go into book and question records as their 16 bytes in memory order.
inline void WriteGuid(CArchive& ar, const GUID& guid) { ar.Write(&guid, sizeof(GUID)); }
inline GUID ReadGuid(CArchive& ar)
{
    GUID guid{};
    ar.EnsureRead(&guid, sizeof(GUID));
    return guid;
}

// A 32-bit count of a record that must fit into what is left of the file: negative counts and
// counts of more records than the remaining bytes could hold are a broken file.
inline int ReadRecordCount(CArchive& ar, ULONGLONG minBytesEach)
{
    int n = 0;
    ar >> n;
    if (n < 0)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    ar.CheckCount(static_cast<ULONGLONG>(n), minBytesEach);
    return n;
}

// Empties a frame and gives it its type and version 1, as every frame writer starts.
inline void BeginFrame(CBoxtreeFrame& frame, LPCSTR type)
{
    frame.RemoveAll();
    frame.m_strType = type;
    frame.m_dwVersion = 1;
}

// Appends an empty sub-frame named key and returns it, so that it can be filled in place.
inline CBoxtreeFrame& AddChildFrame(CBoxtreeFrame& parent, const CString& key)
{
    const POSITION pos = parent.AddData(CBoxtreeFrame(), key);
    return *static_cast<CBoxtreeFrame*>(parent.GetAt(pos));
}

// The sub-frame named key, or null when there is none (or the element is not a frame).
inline CBoxtreeFrame* FindChildFrame(CBoxtreeFrame& parent, const CString& key)
{
    return DYNAMIC_DOWNCAST(CBoxtreeFrame, parent.GetAt(key));
}

// Calls f(CBoxtreeFrame&) for every element of parent that is a frame, in order.
template <class F>
void ForEachChildFrame(CBoxtreeFrame& parent, F&& f)
{
    for (POSITION pos = parent.GetHeadPosition(); pos;) {
        if (auto* child = DYNAMIC_DOWNCAST(CBoxtreeFrame, parent.GetNext(pos)))
            f(*child);
    }
}

} // namespace pellix::core::books
