#pragma once
// A message sink for fuzz targets: every box takes its default answer, unseen and at once.
#include "platform/base/MessageSink.h"

class SilentSink : public pellix::MessageSink {
public:
    int MessageBox(HWND, const CString&, const CString&, UINT nType) override { return pellix::DefaultButton(nType); }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};
