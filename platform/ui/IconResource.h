#pragma once
// Icon resources with several sizes under one id, and the common controls' scaling loader.
// A plain icon resource is one QImage (ResourceKind::Icon); AddIconResource registers a set of
// sizes under the same kind and id, and LoadIcon takes either form.
#include "platform/ui/UiTypes.h"

#include <functional>
#include <vector>

#include <QImage>

#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#endif

namespace pellix::ui {
// The images of one icon resource (any order on registration).
struct IconImages {
    std::vector<QImage> sizes;
};
void AddIconResource(HINSTANCE module, UINT id, std::vector<QImage> sizes);
// The same, painted at the first lookup: icons a library draws itself are then drawn when a
// window shows them, not while the program's libraries load. `paint` may run on any thread.
void AddIconResource(HINSTANCE module, UINT id, std::function<std::vector<QImage>()> paint);
// The images of the icon `id` in that module (null: the first module of the chain that has it),
// smallest first; empty when there is none.
std::vector<QImage> FindIconImages(HINSTANCE module, UINT id);
} // namespace pellix::ui

// The icon `pszName` (a MAKEINTRESOURCEW id) of that module only, at cx x cy: the smallest image
// at least that large, else the largest, scaled smoothly. S_OK with *phico set, or an error with
// *phico null when the module has no such icon.
HRESULT LoadIconWithScaleDown(HINSTANCE hinst, LPCWSTR pszName, int cx, int cy, HICON* phico);
