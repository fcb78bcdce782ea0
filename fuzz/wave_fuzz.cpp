// The first byte chooses the reader: 0 a recording, 1 a recording with time marks, 2 a kept
// audio file with marks, 3 a list of recordings, 4 a tagged-tree frame read as "WaveWithTags".
// Whatever reads must store, and what it stores must read back and store to the same bytes.
#include "boxtree/BoxtreeFrame.h"
#include "core/classes/recording/Wave.h"
#include "core/classes/recording/Wave2.h"
#include "core/classes/recording/WaveArry.h"
#include "core/classes/recording/WaveWithTags.h"
#include "core/tests/DocTestArchive.h"
#include "platform/base/Archive.h"
#include "platform/base/File.h"
#include "platform/base/Module.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using pellix::doctest::Bytes;
using pellix::doctest::Store;
using pellix::doctest::TryLoad;

template <class T>
void CheckStable(T& object)
{
    const Bytes first = Store(object);
    T again;
    if (!TryLoad(first, again))
        std::abort();
    if (Store(again) != first)
        std::abort();
}

} // namespace

// The recordings load the compression library by name and free it again; the fuzzer keeps it
// loaded for the whole run so that its coverage counters never go away under the fuzzer.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    LoadLibrary("cramwell.dll");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const Bytes input(data + 1, data + size);
    switch (data[0] % 5) {
    case 0: {
        CWave wave;
        if (TryLoad(input, wave))
            CheckStable(wave);
        break;
    }
    case 1: {
        CWaveWithTags wave;
        if (TryLoad(input, wave)) {
            CheckStable(wave);
            _STAT_DETAIL_DATA detail{};
            wave.GetStatDetailData(detail);
            for (POSITION p = wave.GetTagHeadPosition(); p; wave.GetNextTag(p))
                wave.GetCursorSprungRichtung(p);
            wave.GetTag(static_cast<ULONGLONG>(size), nullptr);
        }
        break;
    }
    case 2: {
        CWave2 wave;
        if (TryLoad(input, wave))
            CheckStable(wave);
        break;
    }
    case 3: {
        CWaveArry list;
        if (TryLoad(input, list))
            CheckStable(list);
        break;
    }
    default: {
        CBoxtreeFrame frame;
        if (TryLoad(input, frame)) {
            frame.m_strType = "WaveWithTags";
            CWaveWithTags wave;
            wave.GetFromFrame(frame);
            CBoxtreeFrame again;
            wave.SetToFrame(again);
        }
        break;
    }
    }
    return 0;
}
