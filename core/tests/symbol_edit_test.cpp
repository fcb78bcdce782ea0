// The edit with a grey prompt and a symbol icon.
#include "core/classes/controls/SymbolEdit.h"
#include "core/tests/WindowTestFixture.h"
#include "platform/base/Resources.h"
#include "platform/ui/Cursor.h"

#include <QImage>
#include <QLineEdit>

namespace {

// Pixels of the prompt's grey (antialiased edges aside).
int GreyPixels(QWidget* w)
{
    // Grabs the painted widget, so the count reflects what is actually on screen.
    const QImage image = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A pixel counts when each channel lies within 11 of 127.
            if (qAbs(qRed(p) - 127) < 12 && qAbs(qGreen(p) - 127) < 12 && qAbs(qBlue(p) - 127) < 12)
                ++n;
        }
    return n;
}

class SymbolEditFixture : public WindowFixture {};

TEST_F(SymbolEditFixture, ThePromptShowsOnlyWhileEmptyAndUnfocused)
{
    CWnd owner;
    // A visible popup owner, so the edit can be painted and focused.
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 60), nullptr, 0));
    CSymbolEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 290, 40), &owner, 1));
    CEdit other;
    // A second edit that exists only to take the focus away.
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 45, 100, 58), &owner, 2));
    edit.SetPromptText("Suchen");
    EXPECT_TRUE(edit.IsPromptShown());
    // Empty and unfocused: the prompt is painted.
    EXPECT_GT(GreyPixels(edit.GetWidget()), 10);

    // The owner is made active and events are pumped, so the focus change has reached the edit
    // before the checks.
    QApplication::setActiveWindow(owner.GetWidget());
    edit.SetFocus();
    pellix::ui::PumpMessages();
    EXPECT_FALSE(edit.IsPromptShown());
    EXPECT_EQ(GreyPixels(edit.GetWidget()), 0);

    // Moving the focus away while the text is still empty brings the prompt back.
    other.SetFocus();
    pellix::ui::PumpMessages();
    EXPECT_TRUE(edit.IsPromptShown());
    // Text hides the prompt even without the focus.
    edit.SetWindowText("Hund");
    EXPECT_FALSE(edit.IsPromptShown());
    owner.DestroyWindow();
}

TEST_F(SymbolEditFixture, AnIconByIdBelongsToTheControlAGivenOneDoesNot)
{
    const HINSTANCE module = pellix::RegisterResourceModule("core-test-icons");
    auto image = std::make_shared<QImage>(32, 32, QImage::Format_ARGB32);
    image->fill(Qt::red);
    // A red 32 by 32 image registered as icon 900 in a test module.
    pellix::AddTypedResource<QImage>(module, pellix::ResourceKind::Icon, 900, image);
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "host", WS_POPUP, CRect(0, 0, 300, 60), nullptr, 0));
    CSymbolEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 200, 24), &owner, 1));
    // An icon loaded by ID is owned by the control.
    edit.SetSymbolIcon(900u);
    ASSERT_NE(edit.GetSymbolIcon(), nullptr);
    EXPECT_TRUE(edit.IsIconOwned());
    // Room for the small icon at the right edge.
    auto* line = qobject_cast<QLineEdit*>(edit.GetWidget());
    ASSERT_NE(line, nullptr);
    // The right text margin leaves room for the small icon width plus 6 pixels.
    EXPECT_EQ(line->textMargins().right(), GetSystemMetrics(SM_CXSMICON) + 6);

    const HICON given = LoadIcon(module, MAKEINTRESOURCE(900));
    // A handle passed in is used as is and is not owned.
    edit.SetSymbolIcon(given);
    EXPECT_EQ(edit.GetSymbolIcon(), given);
    EXPECT_FALSE(edit.IsIconOwned());
    edit.DestroyIcon();
    EXPECT_EQ(edit.GetSymbolIcon(), given); // not the control's to free
    owner.DestroyWindow();
    pellix::UnregisterResourceModule(module);
}

} // namespace
