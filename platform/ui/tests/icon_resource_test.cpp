// Icons with several sizes, the scaling icon loader and the group-icon lookup.
#include "platform/base/Resources.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/IconResource.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace {

QImage Square(int side, QRgb c)
{
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

QImage IconImage(HICON h, int cx, int cy)
{
    return pellix::ui::QtIconOf(h).pixmap(cx, cy).toImage();
}

// An icon registered with its painter is painted once, at the first lookup, and then found like
// any other: smallest first, null images left out, also through the scaling loader.
TEST(IconResource, PaintedIconIsPaintedOnceWhenFirstLookedUp)
{
    HINSTANCE module = pellix::RegisterResourceModule("icon_test_painted");
    int painted = 0;
    pellix::ui::AddIconResource(module, 40, [&painted] {
        ++painted;
        return std::vector<QImage>{Square(32, qRgb(255, 0, 0)), QImage(), Square(16, qRgb(0, 0, 255))};
    });
    EXPECT_EQ(painted, 0);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(40), RT_GROUP_ICON), module);
    for (int lookup = 0; lookup < 2; ++lookup) {
        const std::vector<QImage> sizes = pellix::ui::FindIconImages(nullptr, 40);
        ASSERT_EQ(sizes.size(), 2u);
        EXPECT_EQ(sizes[0].width(), 16);
        EXPECT_EQ(sizes[1].width(), 32);
    }
    HICON h = nullptr;
    ASSERT_EQ(LoadIconWithScaleDown(module, MAKEINTRESOURCEW(40), 20, 20, &h), S_OK);
    EXPECT_EQ(IconImage(h, 20, 20).pixel(10, 10) & 0xFFFFFFu, qRgb(255, 0, 0) & 0xFFFFFFu);
    EXPECT_EQ(painted, 1);
    pellix::UnregisterResourceModule(module);
}

TEST(IconResource, ScaleDownTakesTheSmallestLargeEnoughImageOfThatModuleOnly)
{
    HINSTANCE app = pellix::RegisterResourceModule("icon_test_app");
    HINSTANCE lib = pellix::RegisterResourceModule("icon_test_lib");
    pellix::ui::AddIconResource(app, 30, {Square(48, qRgb(255, 0, 0)), Square(16, qRgb(0, 0, 255)), Square(24, qRgb(0, 255, 0))});
    pellix::AddTypedResource<QImage>(lib, pellix::ResourceKind::Icon, 31, std::make_shared<const QImage>(Square(32, qRgb(9, 9, 9))));

    struct Case {
        int cx, cy;
        QRgb colour; // of the image chosen
    } cases[] = {
        {20, 20, qRgb(0, 255, 0)},  // 24 is the smallest at least 20
        {16, 16, qRgb(0, 0, 255)},
        {40, 30, qRgb(255, 0, 0)},
        {64, 64, qRgb(255, 0, 0)}, // none large enough: the largest
    };
    for (const auto& c : cases) {
        HICON h = nullptr;
        ASSERT_EQ(LoadIconWithScaleDown(app, MAKEINTRESOURCEW(30), c.cx, c.cy, &h), S_OK);
        const QImage img = IconImage(h, c.cx, c.cy);
        EXPECT_EQ(img.size(), QSize(c.cx, c.cy));
        EXPECT_EQ(img.pixel(c.cx / 2, c.cy / 2) & 0xFFFFFFu, c.colour & 0xFFFFFFu) << c.cx;
    }

    // The scaling loader looks in that module only; the plain loader and the group-icon lookup
    // walk the chain.
    HICON h = reinterpret_cast<HICON>(1);
    EXPECT_TRUE(FAILED(LoadIconWithScaleDown(app, MAKEINTRESOURCEW(31), 20, 20, &h)));
    EXPECT_EQ(h, nullptr);
    EXPECT_TRUE(FAILED(LoadIconWithScaleDown(nullptr, MAKEINTRESOURCEW(30), 20, 20, &h)));
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(31), RT_GROUP_ICON), lib);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(30), RT_GROUP_ICON), app);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(32), RT_GROUP_ICON), nullptr);
    HICON plain = LoadIcon(lib, MAKEINTRESOURCE(31));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(IconImage(plain, 32, 32).pixel(3, 3) & 0xFFFFFFu, qRgb(9, 9, 9) & 0xFFFFFFu);
    // A multi-size icon through the plain loader keeps its sizes.
    HICON multi = LoadIcon(app, MAKEINTRESOURCE(30));
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(IconImage(multi, 16, 16).pixel(8, 8) & 0xFFFFFFu, qRgb(0, 0, 255) & 0xFFFFFFu);

    pellix::UnregisterResourceModule(lib);
    pellix::UnregisterResourceModule(app);
}

} // namespace
