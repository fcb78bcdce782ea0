/*
 * Keeps icon resources either as a fixed set of sizes or as a set painted on the first lookup.
 * FindIconImages returns a module's icon images smallest first, whichever of three stored forms
 * the icon has. LoadIconWithScaleDown picks from that list, scales the pick to the exact size
 * asked for, and passes it to SharedIcon. The key it uses is built from the module, the id and the
 * size.
 */
#include "platform/ui/IconResource.h"

#include "platform/base/Resources.h"
#include "platform/ui/Cursor.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace pellix::ui {

namespace {

void DropNullImages(std::vector<QImage>& sizes)
{
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(), [](const QImage& i) { return i.isNull(); }), sizes.end());
}

// An icon set painted once, by whichever lookup comes first.
class PaintedIcon {
public:
    explicit PaintedIcon(std::function<std::vector<QImage>()> paint) : m_paint(std::move(paint)) {}

    const std::vector<QImage>& Sizes() const
    {
        // call_once runs the paint at most once, even when several threads look the icon up
        // together; later callers wait for it, then read the stored result. A null paint function
        // leaves the set empty.
        std::call_once(m_once, [this] {
            if (m_paint)
                m_sizes = m_paint();
            DropNullImages(m_sizes);
        });
        return m_sizes;
    }

private:
    std::function<std::vector<QImage>()> m_paint;
    mutable std::once_flag m_once;
    mutable std::vector<QImage> m_sizes;
};

} // namespace

void AddIconResource(HINSTANCE module, UINT id, std::vector<QImage> sizes)
{
    DropNullImages(sizes);
    AddTypedResource<IconImages>(module, ResourceKind::Icon, id, std::make_shared<const IconImages>(IconImages{std::move(sizes)}));
}

void AddIconResource(HINSTANCE module, UINT id, std::function<std::vector<QImage>()> paint)
{
    AddTypedResource<PaintedIcon>(module, ResourceKind::Icon, id, std::make_shared<const PaintedIcon>(std::move(paint)));
}

std::vector<QImage> FindIconImages(HINSTANCE module, UINT id)
{
    // A null module searches the chain for the first module that has this icon id; if none has it,
    // the result is empty.
    if (!module)
        module = FindResourceModuleFor(ResourceKind::Icon, id);
    if (!module)
        return {};
    std::vector<QImage> out;
    // The forms are tried in order: a set of sizes, a painted set, then one plain image, which
    // counts only if it is not null.
    if (auto set = FindTypedResource<IconImages>(module, ResourceKind::Icon, id))
        out = set->sizes;
    else if (auto painted = FindTypedResource<PaintedIcon>(module, ResourceKind::Icon, id))
        out = painted->Sizes();
    else if (auto one = FindTypedResource<QImage>(module, ResourceKind::Icon, id); one && !one->isNull())
        out.push_back(*one);
    // The sort is by pixel area, in 64 bits so large images cannot overflow. Being stable, it
    // keeps registration order among equal areas.
    std::stable_sort(out.begin(), out.end(), [](const QImage& a, const QImage& b) {
        return qint64(a.width()) * a.height() < qint64(b.width()) * b.height();
    });
    return out;
}

} // namespace pellix::ui

HRESULT LoadIconWithScaleDown(HINSTANCE hinst, LPCWSTR pszName, int cx, int cy, HICON* phico)
{
    if (!phico)
        return E_INVALIDARG;
    *phico = nullptr;
    const auto id = reinterpret_cast<uintptr_t>(pszName);
    // An id above 0xFFFF is a string pointer rather than a MAKEINTRESOURCEW id, and is refused.
    if (!hinst || id > 0xFFFF || cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return E_INVALIDARG;
    const std::vector<QImage> images = pellix::ui::FindIconImages(hinst, static_cast<UINT>(id));
    if (images.empty())
        return E_FAIL;
    // Take sizes 16, 32 and 48 square. A 24x24 request picks 32 and scales it down; a 64x64
    // request finds none, so 48 is scaled up.
    auto fits = std::find_if(images.begin(), images.end(), [&](const QImage& i) { return i.width() >= cx && i.height() >= cy; });
    const QImage& source = fits != images.end() ? *fits : images.back();
    QImage scaled = source.size() == QSize(cx, cy)
                        ? source
                        : source.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const std::string key = "scaled:" + std::to_string(reinterpret_cast<uintptr_t>(hinst)) + ":" + std::to_string(id) +
                            ":" + std::to_string(cx) + "x" + std::to_string(cy);
    *phico = pellix::ui::SharedIcon(key, {scaled});
    return *phico ? S_OK : E_FAIL;
}
