#pragma once
// The rules of the content-language strip below the navigation tree, without a window: which
// button stands for which language, which one is marked, how the buttons are coloured and
// enabled, and how high the tree's row becomes so that the strip fits below it.
#include "core/classes/app/Languages.h"
#include "platform/base/WinTypes.h"

#include <array>
#include <optional>

namespace pellix::panes {

struct StripButton {
    UINT nId;
    LANGUAGES_TYPE language;
    const char* text; // the template's text
};

inline constexpr std::array<StripButton, 5> kStripButtons{{
    {21423, LANGUAGE_GERMAN, "Deutsch"},
    {21426, LANGUAGE_SWISS_GERMAN, "Deutsch (CH)"},
    {21425, LANGUAGE_ENGLISH, "Englisch"},
    {21424, LANGUAGE_SPANISH, "Spanisch"},
    {21427, LANGUAGE_PORTUGUESE, "Portugiesisch"},
}};

inline constexpr COLORREF kCurrentColour = 0xFC6849;
inline constexpr COLORREF kHoverColour = 0xFF3CD2;

// The button marked for a content language: German for every language without its own button.
UINT MarkedButtonFor(LANGUAGES_TYPE contentLanguage);

struct ButtonLook {
    COLORREF crFirst;
    COLORREF crSecond;
    int nIcon;
    int nDisabledIcon;
};
// The colours and icons of a button; the default colours are those of a fresh button.
ButtonLook LookOf(bool current, bool hovered, bool enabled, COLORREF crDefaultFirst, COLORREF crDefaultSecond);
// Other buttons are off while a homework task is selected, so its language stays.
bool ButtonEnabled(bool current, bool homeworkTaskSelected);

// The tree row's new height from the heights of the tree's and the strip's panes and the
// lowest bottom edge of the strip's children; none when it would be 10 pixels or less.
std::optional<int> FitTreeRow(int nTreePaneHeight, int nStripPaneHeight, int nLowestChildBottom);

} // namespace pellix::panes
