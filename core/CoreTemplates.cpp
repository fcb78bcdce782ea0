// core's dialog templates, menus and cursor: the message box, the font dialog, the reading
// window's base and the text-properties dialog, with the menus of the last two.
#include "core/DialogLayout.h"
#include "platform/base/Resources.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"

#include <QImage>

namespace {

using pellix::core::Item;
using pellix::core::kButton;
using pellix::core::kCheck;
using pellix::core::kChild;
using pellix::core::kDefButton;
using pellix::core::kDropList;
using pellix::core::kEdit;
using pellix::core::kGroup;
using pellix::core::kLabel;
using pellix::core::kModalDialogStyle;
using pellix::core::MakeDialogTemplate;
using pellix::ui::DialogItem;
using pellix::ui::DialogTemplate;
using pellix::ui::MenuItemTemplate;
using pellix::ui::Text;

// Converts each UTF-8 literal with Text, keeping the order; used for the entries of list and combo
// boxes.
std::vector<CString> Texts(std::initializer_list<const char*> utf8)
{
    std::vector<CString> out;
    for (const char* s : utf8)
        out.push_back(Text(s));
    return out;
}

// The message-box dialog: two buttons, a label with no text of its own and a check box.
DialogTemplate MessageBoxTemplate()
{
    // DS_SETFOREGROUND is added to the shared modal style for this dialog only.
    return MakeDialogTemplate(kModalDialogStyle | DS_SETFOREGROUND, 306, 105, "Meldung", {
        Item("BUTTON", "OK", IDOK, 249, 84, 50, 14, kDefButton),
        Item("BUTTON", "Abbrechen", IDCANCEL, 194, 84, 50, 14, kButton),
        Item("STATIC", nullptr, 1229, 7, 5, 292, 79, kLabel),
        Item("BUTTON", "Diese Meldung nicht mehr anzeigen", 1230, 7, 84, 132, 14, kCheck),
    });
}

DialogTemplate FontDialogTemplate()
{
    // Every control with a real id sits beside labels and group boxes that all use -1.
    return MakeDialogTemplate(kModalDialogStyle, 271, 261, "Schriftart auswählen", {
        Item("BUTTON", "OK", IDOK, 137, 240, 50, 14, kDefButton),
        Item("BUTTON", "Abbrechen", IDCANCEL, 213, 240, 50, 14, kButton),
        Item("LISTBOX", nullptr, 31097, 7, 19, 141, 139, kChild | WS_TABSTOP | LBS_STANDARD),
        Item("COMBOBOX", nullptr, 31098, 162, 135, 95, 110, kDropList),
        Item("STATIC", "Schriftart", -1, 7, 5, 37, 8, kLabel),
        Item("EDIT", nullptr, 31099, 12, 170, 245, 35, WS_CHILD | WS_BORDER),
        Item("BUTTON", "Beispiel", -1, 7, 161, 256, 50, kGroup),
        Item("EDIT", nullptr, 31101, 162, 62, 95, 14, kEdit),
        Item("STATIC", "Geben Sie hier den (Teil-) Namen der Schrift ein, die Sie suchen.", -1, 162, 29, 95, 28, kLabel),
        Item("BUTTON", "Schrift suchen", -1, 157, 16, 106, 91, kGroup),
        Item("BUTTON", "Filter zurücksetzen", 31170, 162, 83, 95, 14, kButton),
        Item("BUTTON", "Schriftgröße in Punkten", 31100, 157, 119, 106, 41, kGroup),
        Item("STATIC", "Diese Schrift enthält NICHT alle Zeichen, die benötigt werden", 31187, 12, 226, 242, 8, kLabel),
    });
}

DialogTemplate ReadingWindowTemplate()
{
    // A visible, bordered, centred popup with no title, built without the shared modal style.
    return MakeDialogTemplate(WS_POPUP | WS_VISIBLE | WS_BORDER | DS_CENTER, 337, 136, nullptr, {
        Item("STATIC", "Drücken Sie nochmals die PAUSE-Taste, um die Zeitsteuerung wieder zu aktivieren", 31083, 7, 7,
             264, 18, kLabel),
        Item("STATIC", "Autorenhinweis", 31085, 7, 121, 323, 8, WS_CHILD | SS_LEFT),
    });
}

// One cursor's column of the text-properties dialog.
void AddCursorGroup(DialogTemplate& t, int x, const char* title, int active, int width, int height, int colour,
                    const char* colourText, int text)
{
    // The same four width choices go into every column; CBS_SORT sorts them, and they are already
    // listed in alphabetical order.
    const std::vector<CString> widths = Texts({"Buchstabe", "Hotspot", "Phonem", "Wort"});
    // Every item's x is offset from x, so one call lays out one column, and the ids passed by the
    // caller keep the three columns apart.
    t.items.push_back(Item("BUTTON", title, -1, x, 7, 126, 110, kGroup));
    t.items.push_back(Item("BUTTON", "aktivieren", active, x + 7, 20, 80, 10, kCheck));
    t.items.push_back(Item("STATIC", "Breite", -1, x + 7, 38, 34, 8, kLabel));
    // CBS_DROPDOWN lets a width be typed in as well as picked from the list.
    t.items.push_back(Item("COMBOBOX", nullptr, width, x + 45, 36, 74, 70, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT,
                           widths));
    t.items.push_back(Item("STATIC", "Höhe", -1, x + 7, 56, 34, 8, kLabel));
    // ES_NUMBER limits the height field to digits.
    t.items.push_back(Item("EDIT", nullptr, height, x + 45, 54, 40, 12, kEdit | ES_NUMBER));
    t.items.push_back(Item("BUTTON", colourText, colour, x + 7, 74, 112, 14, kButton));
    t.items.push_back(Item("BUTTON", "Farbe Text", text, x + 7, 94, 112, 14, kButton));
}

DialogTemplate TextPropTemplate()
{
    // Starts with no items; the cursor groups and then the rest are appended in order.
    DialogTemplate t = MakeDialogTemplate(kModalDialogStyle, 420, 332, "Dialog", {});
    // Columns at x 7, 147 and 287, 140 apart, each adding eight items.
    AddCursorGroup(t, 7, "Fokus Cursor", 31010, 31035, 31018, 31027, "Farbe Cursor", 31030);
    AddCursorGroup(t, 147, "Innerer Cursor", 31009, 31036, 31016, 31028, "Farbe Cursor", 31031);
    AddCursorGroup(t, 287, "Äußeren Cursor", 31008, 31037, 31017, 31029, "Farbe Cursor", 31032);
    // The rest of the dialog, placed after the 24 cursor-group items.
    const std::vector<DialogItem> rest = {
        Item("BUTTON", "Hauptfenster", -1, 7, 122, 196, 66, kGroup),
        Item("BUTTON", "Hintergrund", 31033, 14, 136, 88, 14, kButton),
        Item("BUTTON", "Farbe Text", 31034, 108, 136, 88, 14, kButton),
        Item("STATIC", "Textgröße in Punkten", -1, 14, 156, 90, 8, kLabel),
        Item("EDIT", nullptr, 31042, 108, 154, 40, 12, kEdit),
        Item("STATIC", "Kontrast [%]", -1, 14, 172, 90, 8, kLabel),
        Item("EDIT", nullptr, 31076, 108, 170, 40, 12, kEdit),
        Item("BUTTON", "Faktoren für Basistimeouts", -1, 210, 122, 203, 66, kGroup),
        Item("STATIC", "Wörter", -1, 217, 138, 50, 8, kLabel),
        Item("EDIT", nullptr, 31043, 270, 136, 50, 12, kEdit),
        Item("STATIC", "Phoneme", -1, 217, 156, 50, 8, kLabel),
        Item("EDIT", nullptr, 31045, 270, 154, 50, 12, kEdit),
        Item("BUTTON", "Recogniser aktivieren", 31050, 14, 196, 110, 10, kCheck),
        Item("BUTTON", "Timer aktivieren", 31051, 14, 210, 110, 10, kCheck),
        Item("BUTTON", "Keyboard aktivieren", 31052, 14, 224, 110, 10, kCheck),
        Item("STATIC", "Lesetyp", -1, 140, 196, 55, 8, kLabel),
        Item("COMBOBOX", nullptr, 31079, 198, 194, 130, 100, kDropList,
             Texts({"01 Augenbewegungen", "02 Lesegeschwindigkeit", "03 Regression verhindern", "04 Zu früher Blickspung verh.",
                    "05 Halbseitenblind links", "06 Halbseitenblind rechts", "07 Neglekt links", "08 Neglekt rechts"})),
        Item("STATIC", "Hotspot", -1, 140, 212, 55, 8, kLabel),
        Item("COMBOBOX", nullptr, 31074, 198, 210, 130, 80, kDropList,
             Texts({"Auto", "1. v. Links", "2. v. Links", "1. v. Rechts", "2. v. Rechts"})),
        Item("STATIC", "Textdarstellung", -1, 140, 228, 55, 8, kLabel),
        Item("COMBOBOX", nullptr, 31038, 198, 226, 130, 80, kDropList,
             Texts({"kompletter Text", "bis zum aktuellen Wort", "bis zu aktuellen Wortsegment", "ab dem aktuellen Wort",
                    "ab dem aktuellen Wortsegment"})),
        Item("COMBOBOX", nullptr, 31049, 198, 242, 130, 60, kDropList, Texts({"wortweise", "wortsegmentweise"})),
        Item("STATIC", "Schwierigkeit 10 leicht, 100 schwer", -1, 338, 196, 75, 16, kLabel),
        Item("EDIT", nullptr, 31025, 338, 214, 40, 12, kEdit | ES_NUMBER),
        Item("STATIC", "Abstract", -1, 14, 262, 44, 8, kLabel),
        Item("EDIT", nullptr, 31072, 60, 260, 353, 12, kEdit),
        Item("STATIC", "Beschreibung", -1, 14, 278, 46, 8, kLabel),
        Item("EDIT", nullptr, 31073, 60, 276, 353, 30, kChild | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL),
        Item("BUTTON", "OK", IDOK, 309, 312, 50, 14, kDefButton),
        Item("BUTTON", "Abbrechen", IDCANCEL, 363, 312, 50, 14, kButton),
    };
    // Appended at the end, so the cursor groups stay first in the item list.
    t.items.insert(t.items.end(), rest.begin(), rest.end());
    return t;
}

// Each pair becomes an MF_STRING item with its command id; the popup itself has id 0 and holds
// those items as its children.
MenuItemTemplate Popup(const char* utf8, std::initializer_list<std::pair<UINT, const char*>> items)
{
    std::vector<MenuItemTemplate> entries;
    for (const auto& [id, text] : items)
        entries.emplace_back(MF_STRING, id, Text(text));
    return MenuItemTemplate(MF_POPUP, 0, Text(utf8), std::move(entries));
}

std::vector<MenuItemTemplate> EditorMenu()
{
    // Four popups in menu-bar order; Speichern unter ... appears here and in the text-properties
    // popup under different ids.
    return {Popup("Datei", {{4005, "neu"}, {4009, "Laden"}, {4002, "Speichern"}, {4004, "Speichern unter ..."},
                            {4034, "Wortliste speichern"}, {4007, "Ende"}}),
            Popup("Erweitert", {{4021, "Text testen"}, {4029, "Text feineinstellen"}, {4000, "Datenbank Update"},
                                {4028, "Alle Wörter bearbeiten"}, {4031, "Neue Wörter bearbeiten"}, {4022, "Tools"},
                                {4036, "Mehrere Dateien compilieren"}, {4035, "CD erstellen"}}),
            Popup("Texteigenschaften", {{4020, "Editieren"}, {4023, "Speichern unter ..."}, {4024, "Laden"}}),
            Popup("Einstellungen", {{4001, "Compiler"}, {4030, "Datenbank"}, {4037, "Datenbankmanager"}})};
}

std::vector<MenuItemTemplate> TextPropMenu()
{
    // A single popup holding the three file commands 4025 to 4027.
    return {Popup("Datei", {{4025, "Laden"}, {4026, "Speichern"}, {4027, "Speichern unter ..."}})};
}

// The reading cursor: a slim dark-blue upward arrow with a white rim, hot spot at its tip.
std::shared_ptr<const QImage> ReadingCursor()
{
    // 32 x 32 ARGB, cleared to transparent so only the drawn arrow shows.
    auto image = std::make_shared<QImage>(32, 32, QImage::Format_ARGB32);
    image->fill(Qt::transparent);
    const QRgb fill = qRgb(0x1E, 0x3A, 0x8A);
    const QRgb rim = qRgb(255, 255, 255);
    for (int y = 0; y < 24; ++y) {
        // A head widening over the first 10 rows, then a shaft 4 pixels wide.
        const int half = y < 10 ? y : 2;
        // Each row spans the half-width plus one rim pixel on each side: row 0 covers x 15 to 17,
        // with only x 16 filled.
        for (int x = 16 - half - 1; x <= 16 + half + 1; ++x) {
            // Row 9, the head's widest row at x 6 to 26, is rim except for x 14 to 18, where the
            // shaft continues. Row 23 closes the shaft, and rows 24 to 31 stay transparent.
            const bool edge = x == 16 - half - 1 || x == 16 + half + 1 || y == 23 || (y == 9 && (x < 14 || x > 18));
            image->setPixel(x, y, edge ? rim : fill);
        }
    }
    // The hot spot is stored as image text keys, at the arrow's tip: column 16, row 0.
    image->setText("hotX", "16");
    image->setText("hotY", "0");
    return image;
}

// Registers every template, both menus and the cursor under the "core" resource module when it is
// constructed.
struct CoreTemplates {
    CoreTemplates()
    {
        // The numbers passed below are the ids under which each template, menu and the cursor is
        // registered in this module.
        const HINSTANCE module = pellix::RegisterResourceModule("core");
        pellix::ui::RegisterDialogTemplate(module, 27320, MessageBoxTemplate());
        pellix::ui::RegisterDialogTemplate(module, 31600, FontDialogTemplate());
        pellix::ui::RegisterDialogTemplate(module, 30102, ReadingWindowTemplate());
        pellix::ui::RegisterDialogTemplate(module, 27200, TextPropTemplate());
        pellix::ui::RegisterMenuTemplate(module, 30131, EditorMenu());
        pellix::ui::RegisterMenuTemplate(module, 30140, TextPropMenu());
        // The cursor goes in as a shared QImage under the cursor resource kind.
        pellix::AddTypedResource<QImage>(module, pellix::ResourceKind::Cursor, 31404, ReadingCursor());
    }
};

// Constructed at static initialisation, so the templates are registered once the library is
// loaded, without any call from other code.
const CoreTemplates g_coreTemplates;

} // namespace
