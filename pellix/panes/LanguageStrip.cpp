/*
 * Implements the strip rules as plain functions of their inputs. The marked button comes from a
 * search of kStripButtons, the look from the current, hover and enabled flags, and the tree row's
 * height from one subtraction.
 */
#include "pellix/panes/LanguageStrip.h"

namespace pellix::panes {

UINT MarkedButtonFor(LANGUAGES_TYPE contentLanguage)
{
    for (const StripButton& b : kStripButtons)
        if (b.language == contentLanguage)
            return b.nId;
    // kStripButtons[0] is the German entry, so the table's order decides the fallback.
    return kStripButtons[0].nId;
}

ButtonLook LookOf(bool current, bool hovered, bool enabled, COLORREF crDefaultFirst, COLORREF crDefaultSecond)
{
    ButtonLook look{crDefaultFirst, current ? kCurrentColour : crDefaultSecond, current ? 2258 : 158, 2261};
    if (hovered && enabled)
        look.crFirst = kHoverColour;
    return look;
}

bool ButtonEnabled(bool current, bool homeworkTaskSelected)
{
    return current || !homeworkTaskSelected;
}

std::optional<int> FitTreeRow(int nTreePaneHeight, int nStripPaneHeight, int nLowestChildBottom)
{
    // Example: tree pane 400, strip pane 120, lowest child bottom 100 gives 400 + 120 - 100 - 2 =
    // 418.
    const int height = nTreePaneHeight + nStripPaneHeight - nLowestChildBottom - 2;
    if (height <= 10)
        return std::nullopt;
    return height;
}

} // namespace pellix::panes
