#pragma once
// Runs a graph without a clock (as fast as its filters take the samples) until it ends; for
// tests and benchmarks. Gives the first event's code (EC_COMPLETE when all went well), or -1
// when none came within the time-out.
#include "platform/media/DShow.h"

namespace pellix::media::testing {

inline LONG RunUnpaced(IGraphBuilder* graph, LONG timeoutMs)
{
    IMediaFilter* filter = nullptr;
    graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter));
    filter->SetSyncSource(nullptr);
    IMediaControl* control = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    IMediaEventEx* events = nullptr;
    graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
    LONG code = -1;
    if (SUCCEEDED(control->Run())) {
        LONG_PTR p1 = 0, p2 = 0;
        if (events->GetEvent(&code, &p1, &p2, timeoutMs) != S_OK)
            code = -1;
    }
    control->Stop();
    events->Release();
    control->Release();
    filter->Release();
    return code;
}

} // namespace pellix::media::testing
