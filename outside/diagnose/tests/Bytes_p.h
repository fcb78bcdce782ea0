#pragma once
// Archive bytes written out by hand, independently of the classes tested, and helpers that
// store an object into memory and read it back.
#include "platform/base/Archive.h"
#include "platform/base/File.h"

#include <cstring>
#include <string>
#include <vector>

namespace diagtest {

using Bytes = std::vector<BYTE>;

struct Builder {
    Bytes b;
    Builder& str(const std::string& s)
    {
        b.push_back(static_cast<BYTE>(s.size())); // short strings only
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Builder& i32(int v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<BYTE>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    Builder& u8(int v)
    {
        b.push_back(static_cast<BYTE>(v));
        return *this;
    }
    Builder& count(int n)
    {
        b.push_back(static_cast<BYTE>(n & 0xFF));
        b.push_back(static_cast<BYTE>(n >> 8));
        return *this;
    }
    Builder& raw(const Bytes& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

template <typename T>
Bytes Store(T& object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
        ar.Close();
    }
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// False when the bytes are refused (the platform's exception deleted).
template <typename T>
bool Load(T& object, Bytes bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        object.Serialize(ar);
        return true;
    } catch (CException* e) {
        e->Delete();
        ar.Abort();
        return false;
    }
}

} // namespace diagtest
