// Dialog templates written as one expression: frame style, size, caption and controls.
#pragma once

#include "platform/ui/Dialog.h"

#include <utility>
#include <vector>

namespace pellix::core {

// The usual modal dialog frame: caption and system menu, centred on its owner.
constexpr DWORD kModalDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;

// A dialog template of cx x cy dialog units; the caption is UTF-8 source text (none when null).
inline pellix::ui::DialogTemplate MakeDialogTemplate(DWORD style, int cx, int cy, const char* caption,
                                                     std::vector<pellix::ui::DialogItem> items)
{
    pellix::ui::DialogTemplate t;
    t.style = style;
    t.cx = cx;
    t.cy = cy;
    if (caption)
        t.caption = pellix::ui::Text(caption);
    t.items = std::move(items);
    return t;
}

} // namespace pellix::core
