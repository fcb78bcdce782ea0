// The print station's form and strings.
#include "core/DialogLayout.h"
#include "pellix/app/PellixModule.h"
#include "pellix/print/DruckstationView.h"

namespace {

using pellix::core::Item;
using pellix::core::kCheck;
using pellix::core::kChild;
using pellix::core::MakeDialogTemplate;
using pellix::ui::DialogTemplate;

// The form is a child window with DS_CONTROL, so it sits inside its pane like a control instead of
// as a frame of its own.
constexpr DWORD kFormStyle = WS_CHILD | DS_CONTROL;

// All positions are in dialog units on a form kFormUnitsWide (510) by 290. The book tree fills the
// left column from x 10 to 180. The options, colour buttons, combos, preview box and print button
// share a right column starting at x 190. The sub-options for extra space and coloured arcs are
// indented to x 200 under the arcs checkbox.
DialogTemplate StationTemplate()
{
    using V = CDruckstationView;
    constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
    constexpr DWORD kTree = kChild | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                            TVS_SHOWSELALWAYS;
    return MakeDialogTemplate(kFormStyle, V::kFormUnitsWide, 290, nullptr, {
        Item("STATIC", "Kapitel drucken", V::kTitle, 10, 6, 300, 24, kChild | SS_LEFT),
        Item("SysTreeView32", nullptr, V::kBookTree, 10, 34, 170, 246, kTree),
        Item("STATIC", "Druckeinstellungen", V::kOptionsLabel, 190, 34, 310, 10, kChild | SS_LEFT),
        Item("BUTTON", "Lesebögen im Text drucken", V::kArcs, 190, 48, 310, 10, kCheck),
        Item("BUTTON", "Extra Platz zwischen den Wortsegmenten lassen", V::kExtraSpace, 200, 60, 300, 10, kCheck),
        Item("BUTTON", "Farbige Lesebögen verwenden", V::kColouredArcs, 200, 72, 300, 10, kCheck),
        Item("BUTTON", "Farbige Wortsegmente verwenden", V::kColouredSegments, 190, 84, 310, 10, kCheck),
        Item("BUTTON", "Fokusrahmen drucken", V::kFocusFrame, 190, 96, 310, 10, kCheck),
        Item("BUTTON", "Farbe 1", V::kColour1, 190, 110, 60, 26, kChild | WS_TABSTOP | BS_OWNERDRAW),
        Item("BUTTON", "Farbe 2", V::kColour2, 256, 110, 60, 26, kChild | WS_TABSTOP | BS_OWNERDRAW),
        Item("BUTTON", "Empfohlene Einstellung für Farb-Druck", V::kRecommendColour, 190, 140, 200, 13, kButton),
        Item("BUTTON", "Empfohlene Einstellung für Schwarz-Weiß-Druck", V::kRecommendBlackWhite, 190, 155, 200, 13,
             kButton),
        Item("STATIC", "Zeilenabstand", V::kSpacingLabel, 190, 176, 70, 10, kChild | SS_LEFT),
        Item("COMBOBOX", nullptr, V::kLineSpacing, 262, 174, 50, 60, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN,
             {"1.0", "1.5", "2.0"}),
        Item("STATIC", "Segmentierung", -1, 190, 192, 70, 10, kChild | SS_LEFT),
        Item("COMBOBOX", nullptr, V::kSegmentation, 262, 190, 120, 80,
             kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST),
        Item("BUTTON", "Druck-Vorschau", V::kPreview, 190, 208, 310, 50, kChild | BS_GROUPBOX),
        Item("BUTTON", "Druckvorschau && Drucken", V::kPrintButton, 190, 264, 120, 16, kButton),
    });
}

// Building in a constructor of a namespace-scope object puts the strings and the template in place
// during static initialisation, before any code creates a form from IDD.
struct PrintResources {
    PrintResources()
    {
        const HINSTANCE module = pellix::ProgramResources();
        pellix::AddStrings(module, {
            {27157, "Seite"},
            // The preview's sample: blanks between the words, "|" between a word's segments.
            {61535, "Der Ha|se springt ü|ber die Wie|se."},
            {61562, "Druck-Vorschau - Verkleinerte Darstellung"},
            {61563, "Druck-Vorschau"},
        });
        // Registered under CDruckstationView::IDD, the same number the view's form is created
        // from, so the two must stay equal.
        pellix::ui::RegisterDialogTemplate(module, CDruckstationView::IDD, StationTemplate());
    }
};

const PrintResources g_printResources;

} // namespace
