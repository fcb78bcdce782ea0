#pragma once
// Archive bytes for the document-model tests and fuzz targets: objects stored into and read
// from memory, and the archive's plain forms written out independently of the classes tested.
#include "platform/base/Archive.h"
#include "platform/base/File.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

namespace pellix::doctest {

using Bytes = std::vector<BYTE>;

// What write puts into a fresh storing archive.
inline Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// Runs read on a loading archive over bytes; the platform's exceptions pass through.
inline void Load(Bytes bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    read(ar);
}

// As Load, but false (the exception deleted) when the bytes are refused.
inline bool TryLoad(Bytes bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        read(ar);
        return true;
    } catch (CException* e) {
        e->Delete();
        ar.Abort();
        return false;
    }
}

// The same for an object's own archive form.
inline Bytes Store(CObject& object)
{
    return Store([&](CArchive& ar) { object.Serialize(ar); });
}

inline void Load(Bytes bytes, CObject& object)
{
    Load(std::move(bytes), [&](CArchive& ar) { object.Serialize(ar); });
}

inline bool TryLoad(Bytes bytes, CObject& object)
{
    return TryLoad(std::move(bytes), [&](CArchive& ar) { object.Serialize(ar); });
}

// A short archive string: one length byte, then the characters.
inline Bytes Str(std::string_view s)
{
    Bytes out{static_cast<BYTE>(s.size())};
    out.insert(out.end(), s.begin(), s.end());
    return out;
}
inline Bytes I32(int v)
{
    Bytes out(4);
    std::memcpy(out.data(), &v, 4);
    return out;
}
inline Bytes W(WORD v) { return Bytes{static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)}; }
// A GUID's 16 bytes in memory order.
inline Bytes Raw(const GUID& g)
{
    Bytes out(16);
    std::memcpy(out.data(), &g, 16);
    return out;
}
inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
inline void WriteAll(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace pellix::doctest
