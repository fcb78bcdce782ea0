#pragma once
// Shared helpers of the tree store's tests: archive records in memory and caught exceptions.
#include "boxtree/BoxtreeFrame.h"

#include <functional>
#include <string>
#include <vector>

namespace boxtree_test {

using Bytes = std::vector<BYTE>;

// Runs f with a storing archive over memory and returns what it wrote.
inline Bytes Store(const std::function<void(CArchive&)>& f)
{
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        f(ar);
        ar.Close();
    }
    const BYTE* p = mem.GetData();
    return Bytes(p, p + mem.GetLength());
}

// Runs f with a loading archive over a copy of bytes.
inline void Load(const Bytes& bytes, const std::function<void(CArchive&)>& f)
{
    Bytes copy = bytes;
    CMemFile mem(copy.empty() ? nullptr : copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&mem, CArchive::load);
    f(ar);
    ar.Close();
}

inline Bytes StoreFrame(CBoxtreeFrame& frame)
{
    return Store([&](CArchive& ar) { frame.Serialize(ar); });
}

// -1 when f throws nothing; the archive exception's cause; -2 for another platform exception.
inline int ArchiveCause(const std::function<void()>& f)
{
    try {
        f();
    } catch (CException* e) {
        int cause = -2;
        if (e->IsKindOf(RUNTIME_CLASS(CArchiveException)))
            cause = static_cast<CArchiveException*>(e)->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

template <typename Exc>
bool Throws(const std::function<void()>& f)
{
    try {
        f();
    } catch (CException* e) {
        const bool match = e->IsKindOf(RUNTIME_CLASS(Exc));
        e->Delete();
        return match;
    }
    return false;
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Names of a frame's elements in list order ("<null>" for a null element).
inline std::vector<std::string> Names(CBoxtreeFrame& f)
{
    std::vector<std::string> out;
    for (POSITION pos = f.GetHeadPosition(); pos != nullptr;) {
        CObject* e = f.CObList::GetNext(pos);
        if (e == nullptr)
            out.push_back("<null>");
        else if (e->IsKindOf(RUNTIME_CLASS(CBoxtreeFrame)))
            out.push_back(static_cast<CBoxtreeFrame*>(e)->m_strName.GetString());
        else
            out.push_back(static_cast<CBoxtreeObject*>(e)->m_strName.GetString());
    }
    return out;
}

} // namespace boxtree_test
