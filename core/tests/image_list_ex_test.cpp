// The bookkeeping image list: icons of the application's module scaled to the list's size, icons
// of the resource chain through the plain loader, and the five maps kept in step with the list.
#include "core/classes/imaging/ImageListEx.h"
#include "core/tests/QtAppFixture.h"
#include "platform/base/Resources.h"
#include "platform/ui/IconResource.h"
#include "platform/ui/WinApp.h"

#include <QImage>

namespace {

QImage Square(int side, QRgb c)
{
    // A solid square of one colour, so any pixel of the scaled result shows which source image was
    // used.
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

class ImageListExTest : public QtAppTest {
protected:
    void SetUp() override
    {
        QtAppTest::SetUp();
        app = std::make_unique<CWinApp>("imagelist_test");
        appModule = pellix::RegisterResourceModule("imagelist_test_app");
        libModule = pellix::RegisterResourceModule("imagelist_test_lib");
        // The app's instance is the module holding icons 10 to 13, which makes them the
        // application's own icons. Id 20 exists only in the second module.
        app->m_hInstance = appModule;
        // Icon 10 carries a red 48-pixel image and a blue 16-pixel one. The list is 20 pixels, and
        // the centre turns out red, so the 48-pixel image is scaled down.
        pellix::ui::AddIconResource(appModule, 10, {Square(48, qRgb(255, 0, 0)), Square(16, qRgb(0, 0, 255))});
        pellix::ui::AddIconResource(appModule, 11, {Square(32, qRgb(0, 255, 0))});
        pellix::ui::AddIconResource(appModule, 12, {Square(32, qRgb(0, 0, 0))});
        pellix::ui::AddIconResource(appModule, 13, {Square(32, qRgb(9, 9, 9))});
        // Only in a library of the chain.
        pellix::AddTypedResource<QImage>(libModule, pellix::ResourceKind::Icon, 20,
                                         std::make_shared<const QImage>(Square(32, qRgb(255, 255, 0))));
        // Creates a list of 20 by 20 pixel, 32-bit colour images with initial size 4 and growth 4.
        ASSERT_TRUE(list.Create(20, 20, ILC_COLOR32, 4, 4));
    }
    void TearDown() override
    {
        list.DeleteImageList();
        pellix::UnregisterResourceModule(libModule);
        pellix::UnregisterResourceModule(appModule);
        app.reset();
        QtAppTest::TearDown();
    }
    // The pixel at (10, 10) is the middle of a 20-pixel image. Masking with 0xFFFFFF drops alpha
    // so only the colour is compared.
    QRgb Centre(int item) const { return list.Image(item).pixel(10, 10) & 0xFFFFFFu; }

    std::unique_ptr<CWinApp> app;
    HINSTANCE appModule = nullptr, libModule = nullptr;
    CImageListEx list;
};

TEST_F(ImageListExTest, AddsIconsAndFindsThemByEveryKey)
{
    EXPECT_EQ(list.GetImageSize(), CSize(20, 20));
    // Each icon is recorded with four keys: resource id, item index, file extension and a data
    // value. AddOrGetIcon with a known id returns its item without adding an image or replacing
    // the first extension.
    EXPECT_EQ(list.AddOrGetIcon(10, "txt", 5), 0);
    EXPECT_EQ(list.AddOrGetIcon(10, "other", 6), 0) << "the same resource id gives its item";
    EXPECT_EQ(list.GetImageCount(), 1);
    EXPECT_EQ(list.AddIcon(20, "lib", 7), 1) << "found through the chain";
    EXPECT_EQ(Centre(0), qRgb(255, 0, 0) & 0xFFFFFFu) << "scaled down from the 48-pixel image";
    EXPECT_EQ(Centre(1), qRgb(255, 255, 0) & 0xFFFFFFu);

    EXPECT_EQ(list.GetNItemFromRessID(20), 1);
    EXPECT_EQ(list.GetRessIDFromNItem(0), 10);
    EXPECT_EQ(list.GetRessIDFromExtension("txt"), 10);
    // Extensions are compared case-sensitively, so "TXT" does not find "txt".
    EXPECT_EQ(list.GetRessIDFromExtension("TXT"), -1) << "extensions are compared case-sensitively";
    EXPECT_EQ(list.GetNItemFileExtension(20), CString("lib"));
    EXPECT_EQ(list.GetDataFromRessID(10), 5);

    // Unknown keys.
    EXPECT_EQ(list.GetNItemFromRessID(99), -1);
    EXPECT_EQ(list.GetRessIDFromNItem(7), -1);
    EXPECT_EQ(list.GetRessIDFromExtension("zip"), -1);
    EXPECT_EQ(list.GetNItemFileExtension(99), CString());
    // An unknown key gives -1 for ids and items, an empty string for extensions and 0 for data.
    EXPECT_EQ(list.GetDataFromRessID(99), 0);
}

TEST_F(ImageListExTest, AnIconThatDoesNotLoadRecordsNothing)
{
    EXPECT_EQ(list.AddIcon(10, "a", 1), 0);
    // A resource that does not load returns -1 and leaves all maps and the image count unchanged.
    // AddBitmap with a missing bitmap behaves the same way.
    EXPECT_EQ(list.AddIcon(404, "missing", 2), -1);
    list.AddBitmap(405, "nobitmap", 3);
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetImageCount(), 1);
    EXPECT_EQ(list.GetNItemFromRessID(404), -1);
    EXPECT_EQ(list.GetRessIDFromExtension("missing"), -1);
    // The next image keeps its true place.
    EXPECT_EQ(list.AddIcon(11, "b", 4), 1);
    EXPECT_EQ(Centre(1), qRgb(0, 255, 0) & 0xFFFFFFu);
}

TEST_F(ImageListExTest, RemovingAnItemRenumbersTheLaterOnes)
{
    ASSERT_EQ(list.AddIcon(10, "a", 1), 0);
    ASSERT_EQ(list.AddIcon(11, "b", 2), 1);
    ASSERT_EQ(list.AddIcon(12, "c", 3), 2);
    ASSERT_EQ(list.AddIcon(13, "d", 4), 3);

    // Removing id 11 at index 1 moves every later item down by one: 12 goes from 2 to 1 and 13
    // from 3 to 2. The maps and the images stay in step, and an unknown id changes nothing.
    list.RemoveItem(11);
    list.RemoveItem(999); // no entry: nothing happens
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetImageCount(), 3);
    EXPECT_EQ(list.GetNItemFromRessID(11), -1);
    EXPECT_EQ(list.GetRessIDFromExtension("b"), -1);
    EXPECT_EQ(list.GetDataFromRessID(11), 0);
    struct Expect {
        int id, item;
        QRgb colour;
    } rows[] = {{10, 0, qRgb(255, 0, 0)}, {12, 1, qRgb(0, 0, 0)}, {13, 2, qRgb(9, 9, 9)}};
    for (const auto& r : rows) {
        EXPECT_EQ(list.GetNItemFromRessID(r.id), r.item) << r.id;
        EXPECT_EQ(list.GetRessIDFromNItem(r.item), r.id) << r.id;
        EXPECT_EQ(Centre(r.item), r.colour & 0xFFFFFFu) << r.id;
    }
    EXPECT_EQ(list.GetRessIDFromNItem(3), -1);
    // The next image takes the freed place at the end.
    EXPECT_EQ(list.AddIcon(11, "b", 2), 3);
}

} // namespace
