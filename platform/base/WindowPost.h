#pragma once
// How layers without windows (sound, outside filters) post to a window: through hooks the window
// layer installs when it loads. Without a window layer every post fails (FALSE) and nothing is
// kept. Callable from any thread.
#include "platform/base/WinTypes.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace pellix {

// A posted message whose lParam points at bytes the queue owns for as long as the message lives.
struct PostedBytes {
    std::vector<unsigned char> bytes;
};

struct WindowPostHooks {
    BOOL (*pfnPost)(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
    // lParam of the delivered message points at payload->bytes.data().
    BOOL (*pfnPostBytes)(HWND hWnd, UINT message, WPARAM wParam, std::unique_ptr<PostedBytes> payload) = nullptr;
};
void SetWindowPostHooks(const WindowPostHooks& hooks);

BOOL PostToWindow(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Posts a copy of size bytes; lParam of the delivered message points at the copy.
BOOL PostBytesToWindow(HWND hWnd, UINT message, WPARAM wParam, const void* data, size_t size);

} // namespace pellix
