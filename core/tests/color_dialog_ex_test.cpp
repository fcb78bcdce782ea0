// The colour dialog with a title: the title reaches the dialog sink, the modal-dialog flag is
// cleared while it runs and put back afterwards.
#include "core/classes/app/WinAppEx.h"
#include "core/classes/controls/ColorDialogEx.h"
#include "core/tests/WindowTestFixture.h"

namespace {

// Records what the colour dialog was shown with, then answers as scripted.
class TitleSink : public pellix::ui::ScriptedDialogSink {
public:
    std::vector<CString> titles;
    std::vector<int> flagWhileOpen;
    std::optional<COLORREF> ColorDialog(HWND hOwner, COLORREF initial, const CString& title, COLORREF* custom) override
    {
        titles.push_back(title);
        flagWhileOpen.push_back(AfxGetAppEx() ? AfxGetAppEx()->m_bNoModalDialog : -1);
        return ScriptedDialogSink::ColorDialog(hOwner, initial, title, custom);
    }
};

class ColorDialogExTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        pellix::ui::SetDialogSink(&sink);
    }
    TitleSink sink;
};

TEST_F(ColorDialogExTest, TitleAndModalFlag)
{
    CWinAppEx* app = AfxGetAppEx();
    ASSERT_TRUE(app);
    ASSERT_EQ(app->m_bNoModalDialog, 1);
    sink.colorAnswers.push_back(RGB(10, 20, 30));
    CColorDialogEx dialog(RGB(1, 2, 3), CC_RGBINIT);
    dialog.m_strTitle = "Hintergrundfarbe";
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(app->m_bNoModalDialog, 1);
    // Cancelled, without a title: the platform's own title.
    CColorDialogEx plain;
    EXPECT_EQ(plain.DoModal(), IDCANCEL);
    ASSERT_EQ(sink.titles.size(), 2u);
    EXPECT_EQ(sink.titles[0], "Hintergrundfarbe");
    EXPECT_TRUE(sink.titles[1].IsEmpty());
    EXPECT_EQ(sink.flagWhileOpen, (std::vector<int>{0, 0}));
}

} // namespace
