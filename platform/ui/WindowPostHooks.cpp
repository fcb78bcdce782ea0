// Lets the layers below the windows (sound, outside filters) post to windows: installed when this
// library loads.
#include "platform/base/WindowPost.h"
#include "platform/ui/Wnd.h"

namespace {

BOOL PostBytes(HWND hWnd, UINT message, WPARAM wParam, std::unique_ptr<pellix::PostedBytes> payload)
{
    void* raw = payload->bytes.data();
    return pellix::ui::PostMessageOwnedImpl(
        hWnd, message, wParam,
        std::make_unique<pellix::ui::PayloadOf<pellix::PostedBytes>>(std::move(payload)), raw);
}

[[maybe_unused]] const bool g_installed = [] {
    pellix::SetWindowPostHooks({&::PostMessage, &PostBytes});
    return true;
}();

} // namespace
