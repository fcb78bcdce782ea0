// The reading pane's resources: its template, the tab pictures and the texts of the pane and of
// one reading.
#include "core/DialogLayout.h"
#include "pellix/app/PellixModule.h"
#include "pellix/reading/LesenView.h"
#include "pellix/reading/ReadingSettings.h"
#include "platform/base/Resources.h"
#include "platform/ui/Dialog.h"

#include <QImage>
#include <QPainter>

namespace {

using pellix::core::Item;
using pellix::core::kCheck;
using pellix::core::kChild;
using pellix::core::kDropList;
using pellix::core::MakeDialogTemplate;
using pellix::ui::DialogTemplate;
namespace rd = pellix::reading;

// WS_CHILD with DS_CONTROL makes the form a child window whose controls join the parent's tab
// order instead of opening as a dialog of their own.
constexpr DWORD kFormStyle = WS_CHILD | DS_CONTROL;

// Every settings combo sits in the right half of the settings column (x 118, width 116) on its
// row; the height of 120 also covers the opened drop list, not just the closed box.
pellix::ui::DialogItem Combo(UINT id, int y, std::vector<CString> entries)
{
    return Item("COMBOBOX", nullptr, static_cast<int>(id), 118, y, 116, 120, kDropList, std::move(entries));
}

// The label is lowered by two units so its text lines up with the combo on the same row: row 50
// puts the label at y 52. It spans x 14 to 116, ending just left of the combos at 118.
pellix::ui::DialogItem Label(const char* text, UINT id, int y)
{
    return Item("STATIC", text, static_cast<int>(id), 14, y + 2, 102, 10, kChild | SS_LEFT);
}

// The settings rows are 18 units apart, from 50 to 158. The book tree and start button form a
// right column from x 240. The instruction edit spans both columns, so the two tabs' controls
// share the same area.
DialogTemplate ReadingTemplate()
{
    using V = CLesenView;
    // Used for the "Farben" and "Jetzt üben" buttons.
    constexpr DWORD kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;
    return MakeDialogTemplate(kFormStyle, 430, 300, nullptr, {
        Item("STATIC", "Titel", V::kTitle, 8, 2, 300, 26, kChild | SS_LEFT),
        Item("SysTabControl32", nullptr, V::kTab, 4, 28, 422, 268, kChild | WS_TABSTOP),
        Label("Segmentierung", V::kSegmentationLabel, 50),
        Combo(V::kSegmentation, 50, {}),
        Label("Lesegeschwindigkeit", V::kSpeedLabel, 68),
        Combo(V::kSpeed, 68, rd::SpeedEntries()),
        Label("Kontrast Text", V::kTextContrastLabel, 86),
        Combo(V::kTextContrast, 86, rd::TextContrastEntries()),
        Label("Kontrast Lesetextcursor", V::kCursorContrastLabel, 104),
        Combo(V::kCursorContrast, 104, rd::CursorContrastEntries()),
        Label("Verzögertes Aussprechen", V::kDelayLabel, 122),
        Combo(V::kDelay, 122, rd::DelayEntries()),
        Label("Satzzeichen anzeigen", V::kPunctuationLabel, 140),
        Combo(V::kPunctuation, 140, rd::PunctuationEntries()),
        Label("Fokusrahmen anzeigen", V::kFocusFrameLabel, 158),
        Combo(V::kFocusFrame, 158, rd::FocusFrameEntries()),
        Item("BUTTON", "Tastatur ", V::kKeyboard, 14, 178, 80, 12, kCheck),
        Item("BUTTON", "Farben", V::kColours, 118, 176, 50, 14, kPush),
        Item("BUTTON", nullptr, V::kPreview, 14, 198, 214, 30, kChild | BS_PUSHBUTTON | BS_OWNERDRAW),
        Item("STATIC", "Lesetexte", V::kTopRight, 240, 40, 178, 10, kChild | SS_LEFT),
        Item("SysTreeView32", nullptr, V::kBookTree, 240, 52, 178, 196,
             kChild | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS),
        // No action stands behind this button: it stays hidden.
        Item("BUTTON", "Lesetexte auswählen", V::kChooseTexts, 14, 236, 90, 14, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON),
        Item("BUTTON", "Jetzt üben", V::kStart, 240, 254, 178, 34, kPush),
        Item("RICHEDIT20A", nullptr, V::kInstruction, 10, 46, 410, 244,
             WS_CHILD | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL),
    });
}

// The tab pictures, 16 x 16 each on the red mask: an open book for practising, a sheet with
// lines for the task. The selected-tab strip draws them in stronger colours.
QImage TabImages(bool selected)
{
    // Both pictures share one 32 x 16 strip: the book uses x 0 to 15, the sheet x 16 to 31. Pixels
    // left unpainted keep the fill.
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    QPainter p(&image);
    const QColor ink = selected ? QColor(20, 60, 160) : QColor(90, 110, 150);
    const QColor paper = selected ? QColor(255, 255, 255) : QColor(235, 235, 235);
    p.setPen(ink);
    p.setBrush(paper);
    // The two pages of the open book sit side by side, from x 1 and x 8, with three text lines
    // each at y 6, 8 and 10.
    p.drawRect(1, 3, 6, 10);
    p.drawRect(8, 3, 6, 10);
    for (int y = 6; y <= 10; y += 2) {
        p.drawLine(2, y, 5, y);
        p.drawLine(10, y, 13, y);
    }
    // The sheet starts at x 19, inside the second picture's half, and gets four lines at y 4, 6, 8
    // and 10.
    p.drawRect(19, 1, 10, 13);
    for (int y = 4; y <= 11; y += 2)
        p.drawLine(21, y, 27, y);
    return image;
}

// The constructor runs during the program's static initialization. It registers, under the pane's
// module, the pane's messages, the form template under CLesenView::IDD, and the plain and selected
// tab strips under their two ids.
struct Registrar {
    Registrar()
    {
        HINSTANCE module = pellix::ProgramResources();
        pellix::AddStrings(module, {
            {61226, "Bitte wählen Sie zuerst ein Kapitel aus."},
            {61227, "Sie haben ein Buch ausgewählt.\nBitte wählen Sie eines seiner Kapitel aus."},
            {61228, "Bitte CD mit folgender Aufschrift einlegen:\n"},
            {61234, "Sie haben diesen Text schon zum Teil gelesen.\nMöchten Sie dort weiterlesen, wo Sie "
                    "aufgehört haben?"},
            {61288, "Kann Text nicht von Hausaufgabendiskette laden"},
            {61298, "Der Lesetext konnte nicht geladen werden."},
            {61539, "Jetzt üben"},
            {61540, "Aufgabenstellung"},
        });
        pellix::ui::RegisterDialogTemplate(module, CLesenView::IDD, ReadingTemplate());
        pellix::AddTypedResource<QImage>(module, pellix::ResourceKind::Bitmap, CLesenView::kTabImages,
                                         std::make_shared<const QImage>(TabImages(false)));
        pellix::AddTypedResource<QImage>(module, pellix::ResourceKind::Bitmap, CLesenView::kTabImagesSelected,
                                         std::make_shared<const QImage>(TabImages(true)));
    }
};
// The object is never used; it exists only so that its constructor runs.
const Registrar registrar;

} // namespace
