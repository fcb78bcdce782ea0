// The panes' window-free rules: fitting a picture, the language strip's marking, looks and
// enabling, and the tree row's height.
#include <utility>

#include "pellix/panes/LanguageStrip.h"
#include "pellix/panes/PictureFit.h"

#include <gtest/gtest.h>

using namespace pellix::panes;

TEST(PictureFit, FillsTheLimitingSideAndCentres)
{
    struct Case {
        CSize picture;
        CRect area;
        CRect expected;
    } cases[] = {
        // Wider than the area: the width fills, centred vertically.
        {{200, 100}, {0, 0, 100, 100}, {0, 25, 100, 75}},
        // Taller: the height fills, centred horizontally.
        {{100, 200}, {0, 0, 100, 100}, {25, 0, 75, 100}},
        // Same proportions: fills exactly.
        {{50, 30}, {10, 20, 110, 80}, {10, 20, 110, 80}},
        // Smaller pictures grow to fit; the area's offset is kept.
        {{10, 10}, {100, 100, 300, 200}, {150, 100, 250, 200}},
        // A page: portrait picture on a landscape rectangle.
        {{600, 800}, {0, 0, 4000, 3000}, {875, 0, 3125, 3000}},
        // Nothing to fit or nowhere to put it.
        {{0, 10}, {0, 0, 100, 100}, {}},
        {{10, 10}, {0, 0, 0, 100}, {}},
        {{-5, 10}, {0, 0, 100, 100}, {}},
    };
    for (const Case& c : cases) {
        const CRect r = FitPicture(c.picture, c.area);
        EXPECT_EQ(r, c.expected) << c.picture.cx << "x" << c.picture.cy;
    }
}

TEST(PictureFit, LargePicturesDoNotOverflow)
{
    const CRect r = FitPicture(CSize(60000, 50000), CRect(0, 0, 50000, 50000));
    EXPECT_EQ(r, CRect(0, 4167, 50000, 45833));
}

TEST(LanguageStrip, MarksTheButtonOfTheContentLanguage)
{
    const std::pair<LANGUAGES_TYPE, UINT> cases[] = {
        {LANGUAGE_GERMAN, 21423},     {LANGUAGE_SWISS_GERMAN, 21426}, {LANGUAGE_ENGLISH, 21425},
        {LANGUAGE_SPANISH, 21424},    {LANGUAGE_PORTUGUESE, 21427},
        // Languages without a button of their own mark German.
        {LANGUAGE_ITALIAN, 21423},    {LANGUAGE_GERMAN_NEUTRAL, 21423}, {LANGUAGE_ALL, 21423},
    };
    for (auto [language, button] : cases)
        EXPECT_EQ(MarkedButtonFor(language), button) << language;
}

TEST(LanguageStrip, LooksAndEnabling)
{
    constexpr COLORREF first = 0xFFFFFF, second = 0xFDC7BB;
    struct Case {
        bool current, hovered, enabled;
        ButtonLook look;
    } cases[] = {
        {false, false, true, {first, second, 158, 2261}},
        {true, false, true, {first, kCurrentColour, 2258, 2261}},
        {false, true, true, {kHoverColour, second, 158, 2261}},
        {true, true, true, {kHoverColour, kCurrentColour, 2258, 2261}},
        // A disabled button does not light up under the cursor.
        {false, true, false, {first, second, 158, 2261}},
    };
    for (const Case& c : cases) {
        const ButtonLook look = LookOf(c.current, c.hovered, c.enabled, first, second);
        EXPECT_EQ(look.crFirst, c.look.crFirst);
        EXPECT_EQ(look.crSecond, c.look.crSecond);
        EXPECT_EQ(look.nIcon, c.look.nIcon);
        EXPECT_EQ(look.nDisabledIcon, c.look.nDisabledIcon);
    }
    // While a homework task is selected only the current language's button stays on.
    EXPECT_TRUE(ButtonEnabled(true, true));
    EXPECT_FALSE(ButtonEnabled(false, true));
    EXPECT_TRUE(ButtonEnabled(false, false));
}

TEST(LanguageStrip, FitTreeRow)
{
    struct Case {
        int tree, strip, lowest;
        std::optional<int> height;
    } cases[] = {
        {400, 150, 100, 448},
        {300, 100, 100, 298},
        // The strip's children need more than there is: the tree keeps its row.
        {10, 10, 8, std::nullopt},   // 10 would be left
        {12, 10, 9, 11},             // 11 is enough
        {50, 20, 100, std::nullopt}, // negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitTreeRow(c.tree, c.strip, c.lowest), c.height) << c.tree << " " << c.strip << " " << c.lowest;
}
