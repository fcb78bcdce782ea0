/*
 * Keeps the two posting hooks in atomics so that any thread may install or use them. Each post
 * loads its hook once, and returns FALSE while that hook is unset or the window handle is null.
 */
#include "platform/base/WindowPost.h"

#include <atomic>
#include <cstring>

namespace pellix {
namespace {
std::atomic<decltype(WindowPostHooks::pfnPost)> g_post{nullptr};
std::atomic<decltype(WindowPostHooks::pfnPostBytes)> g_postBytes{nullptr};
} // namespace

void SetWindowPostHooks(const WindowPostHooks& hooks)
{
    g_post = hooks.pfnPost;
    // Each hook is stored on its own, so a post that races with this call may see one new hook and
    // one old.
    g_postBytes = hooks.pfnPostBytes;
}

BOOL PostToWindow(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto post = g_post.load();
    return post && hWnd ? post(hWnd, message, wParam, lParam) : FALSE;
}

BOOL PostBytesToWindow(HWND hWnd, UINT message, WPARAM wParam, const void* data, size_t size)
{
    auto post = g_postBytes.load();
    if (!post || !hWnd)
        return FALSE;
    auto payload = std::make_unique<PostedBytes>();
    payload->bytes.resize(size);
    // The copy is skipped for a size of zero, so data may then be null.
    if (size)
        std::memcpy(payload->bytes.data(), data, size);
    return post(hWnd, message, wParam, std::move(payload));
}

} // namespace pellix
