#pragma once
// Helpers shared by the archive, collection and string tests: archives over memory and the
// exception a piece of code ends in.
#include "platform/base/Archive.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"

#include <functional>
#include <vector>

namespace basetest {

using Bytes = std::vector<BYTE>;

// The bytes that `write` stores through an archive.
inline Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    const auto len = static_cast<size_t>(file.GetLength());
    return Bytes(file.GetData(), file.GetData() + len);
}

// Loads from a copy of the bytes; the callback reads.
inline void Load(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    Bytes copy(bytes);
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    read(ar);
}

// The cause of the CArchiveException that reading ends in; -1 when it ends without one, -2
// when it ends in another platform exception.
inline int ArchiveCause(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    try {
        Load(bytes, read);
    } catch (CArchiveException* e) {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    } catch (CException* e) {
        e->Delete();
        return -2;
    }
    return -1;
}

inline bool ThrowsInvalidArg(const std::function<void()>& f)
{
    try {
        f();
    } catch (CInvalidArgException* e) {
        e->Delete();
        return true;
    }
    return false;
}

} // namespace basetest
