// Shared by the fuzz targets that read archived objects: whatever reads must store, and what it
// stores must read back and store to the same bytes.
#pragma once

#include "core/tests/DocTestArchive.h"

#include <cstdlib>

namespace pellix::fuzz {

using pellix::doctest::Bytes;

// Stores the object, reads that back into a fresh one and stores again; aborts on any difference.
template <class T>
void CheckStable(T& object)
{
    using namespace pellix::doctest;
    const Bytes first = Store([&](CArchive& ar) { object.Serialize(ar); });
    T again;
    if (!TryLoad(first, [&](CArchive& ar) { again.Serialize(ar); }))
        std::abort();
    if (Store([&](CArchive& ar) { again.Serialize(ar); }) != first)
        std::abort();
}

// Reads the input into the object and, when it reads, checks that it stores stably.
template <class T>
bool LoadAndCheck(T& object, const Bytes& input)
{
    if (!pellix::doctest::TryLoad(input, [&](CArchive& ar) { object.Serialize(ar); }))
        return false;
    CheckStable(object);
    return true;
}

// The same for a fresh object of type T.
template <class T>
void LoadAndCheck(const Bytes& input)
{
    T object;
    LoadAndCheck(object, input);
}

} // namespace pellix::fuzz
