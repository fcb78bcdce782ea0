// The main frame's resources: menu 128, tool bar 128 and its pictures, the frame's strings and
// command prompts, and the options dialog.
#include "core/DialogLayout.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/OptionDialog.h"
#include "pellix/app/PellixModule.h"
#include "platform/base/Resources.h"
#include "platform/ui/ContextHelp.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBar.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

using pellix::ui::MenuItemTemplate;
using pellix::ui::Text;

// Command ids of the menu's exit and About entries, written here as numbers rather than taken from
// a header.
constexpr UINT kIdAppAbout = 0xE140;
constexpr UINT kIdAppExit = 0xE141;

// Text converts the UTF-8 source text to the entry's string. A tab separates the label from the
// shortcut shown at the right, and '&' marks the mnemonic letter.
MenuItemTemplate Item(UINT id, const char* utf8)
{
    return {MF_STRING, id, Text(utf8)};
}

// A separator carries neither an id nor a text.
MenuItemTemplate Separator()
{
    return {MF_SEPARATOR, 0, CString()};
}

// A submenu has id 0. Its entries are nested as children and appear in the order given.
MenuItemTemplate Popup(const char* utf8, std::vector<MenuItemTemplate> items)
{
    return {MF_POPUP, 0, Text(utf8), std::move(items)};
}

void AddMenu(HINSTANCE module)
{
    // The popups appear on the menu bar in this order: Datei, Bearbeiten, Extras and the help
    // menu. The menu is registered under the same id as the tool bar and its picture strip.
    pellix::ui::RegisterMenuTemplate(
        module, IDR_MAINFRAME,
        {Popup("&Datei", {Item(ID_HAUSAUFGABE_OEFFNEN, "Hausaufgabe öffnen"), Item(ID_FILE_OPEN, "Ö&ffnen...\tStrg+O"),
                          Separator(), Item(ID_FILE_PRINT, "&Drucken...\tStrg+P"),
                          Item(ID_FILE_PRINT_PREVIEW, "Sei&tenansicht"),
                          Item(ID_FILE_PRINT_SETUP, "Dr&uckereinrichtung..."), Separator(),
                          Item(ID_FILE_NEW, "&Alles zurücksetzen"), Separator(), Item(kIdAppExit, "&Beenden")}),
         Popup("&Bearbeiten", {Item(ID_UMBENENNEN, "Umbenennen"), Item(ID_LOESCHEN, "Löschen"), Separator(),
                               Item(ID_NACH_OBEN, "Nach oben"), Item(ID_NACH_UNTEN, "Nach unten")}),
         Popup("&Extras", {Item(ID_OPTIONEN, "Optionen"), Item(ID_STANDARD_WIEDERHERSTELLEN, "Standard wiederherstellen"),
                           Separator(), Item(ID_UEBERSETZUNG_OEFFNEN, "Dialog für Übersetzung öffnen"),
                           Item(ID_HILFSTEXTE_SPEICHERN, "Hilfstexte Speichern")}),
         Popup("&?", {Item(ID_HELP_FINDER, "&Hilfethemen ..."), Item(ID_CONTEXT_HELP, "Direkthilfe\tShift+F1"),
                      Separator(), Item(kIdAppAbout, "Inf&o über Pellix...")})});
}

// The tool bar's buttons, in the order of their pictures.
const UINT kToolBarIds[] = {ID_HAUSAUFGABE_OEFFNEN, ID_FILE_PRINT, 0, ID_UMBENENNEN, ID_LOESCHEN, ID_NACH_OBEN,
                            ID_NACH_UNTEN, 0, ID_OPTIONEN, ID_HELP};

// One 16 x 15 picture per button, side by side on the old light grey the bar makes transparent.
QImage ToolBarPictures()
{
    // There are eight pictures for the eight non-zero ids in kToolBarIds; the two zeros draw no
    // picture. Picture i therefore belongs to the i-th non-zero id, from the homework folder to
    // help.
    constexpr int kButtons = 8;
    // The strip has no alpha channel. The grey fill is the only colour the bar treats as
    // transparent, so anything drawn in exactly that grey also shows through.
    QImage strip(16 * kButtons, 15, QImage::Format_RGB32);
    strip.fill(QColor(192, 192, 192));
    QPainter p(&strip);
    // With antialiasing off, edges get no blended pixels. Each pixel is therefore either a drawing
    // colour or exactly the background grey.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(40, 40, 40);
    // at(i, x, y) shifts a point inside picture i by 16 * i. For example, at(3, 12, 3) is (60, 3).
    auto at = [](int i, int x, int y) { return QPoint(16 * i + x, y); };
    // 0: homework: an open folder with a sheet.
    p.setPen(ink);
    p.setBrush(QColor(240, 200, 80));
    p.drawPolygon(QPolygon({at(0, 1, 4), at(0, 6, 4), at(0, 7, 6), at(0, 14, 6), at(0, 14, 13), at(0, 1, 13)}));
    p.setBrush(Qt::white);
    p.drawRect(QRect(at(0, 5, 2), QSize(6, 6)));
    // 1: print: a printer with its paper.
    p.setBrush(Qt::white);
    p.drawRect(QRect(at(1, 4, 1), QSize(8, 5)));
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRect(at(1, 1, 6), QSize(14, 6)));
    p.setBrush(Qt::white);
    p.drawRect(QRect(at(1, 4, 10), QSize(8, 4)));
    // 2: rename: a pencil over a line.
    p.setPen(QPen(QColor(200, 120, 20), 2));
    p.drawLine(at(2, 3, 12), at(2, 12, 3));
    p.setPen(ink);
    p.drawLine(at(2, 1, 14), at(2, 14, 14));
    // 3: delete: a red cross.
    p.setPen(QPen(QColor(200, 30, 30), 2));
    p.drawLine(at(3, 3, 3), at(3, 12, 12));
    p.drawLine(at(3, 12, 3), at(3, 3, 12));
    // 4 and 5: up and down: green arrows.
    p.setPen(ink);
    p.setBrush(QColor(40, 150, 60));
    p.drawPolygon(QPolygon({at(4, 8, 2), at(4, 14, 9), at(4, 10, 9), at(4, 10, 13), at(4, 6, 13), at(4, 6, 9), at(4, 2, 9)}));
    p.drawPolygon(QPolygon({at(5, 8, 13), at(5, 14, 6), at(5, 10, 6), at(5, 10, 2), at(5, 6, 2), at(5, 6, 6), at(5, 2, 6)}));
    // 6: options: a cog wheel.
    p.setBrush(QColor(110, 110, 140));
    // Four bars, turned 0, 45, 90 and 135 degrees about the picture's centre (104, 7.5), give
    // eight teeth. save and restore keep each rotation from adding to the one before.
    for (int k = 0; k < 4; ++k) {
        p.save();
        p.translate(16 * 6 + 8, 7.5);
        p.rotate(45.0 * k);
        p.drawRect(QRectF(-1.5, -7, 3, 14));
        p.restore();
    }
    p.drawEllipse(QPointF(16 * 6 + 8, 7.5), 4.5, 4.5);
    // The hub is filled with the background grey, so it shows through as a hole in the cog.
    p.setBrush(QColor(192, 192, 192));
    p.drawEllipse(QPointF(16 * 6 + 8, 7.5), 1.5, 1.5);
    // 7: help: a blue question mark, drawn (no font exists before the application does).
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 60, 200), 2));
    QPainterPath hook;
    // The arc starts at the left point of the 8 x 7 ellipse and sweeps 270 degrees clockwise, over
    // the top, to the bottom point (120, 8). The stem then runs down to (120, 10), and the dot
    // sits at (120, 13).
    hook.arcMoveTo(QRectF(16 * 7 + 4, 1, 8, 7), 180);
    hook.arcTo(QRectF(16 * 7 + 4, 1, 8, 7), 180, -270);
    hook.lineTo(16 * 7 + 8, 10);
    p.drawPath(hook);
    p.drawPoint(16 * 7 + 8, 13);
    // Ends the painting before the strip is copied out.
    p.end();
    return strip;
}

void AddToolBar(HINSTANCE module)
{
    pellix::ui::ToolBarTemplate bar;
    // The ids, zeros included, go to the bar in array order, and that order must match the order
    // of the pictures in the strip.
    bar.ids.assign(std::begin(kToolBarIds), std::end(kToolBarIds));
    pellix::ui::RegisterToolBarTemplate(module, IDR_MAINFRAME, bar);
    // The strip is stored as the bitmap resource under the bar's own id, IDR_MAINFRAME.
    pellix::AddTypedResource<QImage>(module, pellix::ResourceKind::Bitmap, IDR_MAINFRAME,
                                     std::make_shared<const QImage>(ToolBarPictures()));
}

void AddFrameStrings(HINSTANCE module)
{
    // Command strings are keyed by the command ids themselves. The last four entries are plain
    // messages under fixed numbers.
    pellix::AddStrings(module, {
        // Prompts in the status line and tool tips of the commands (prompt, then tip).
        {ID_OPTIONEN, "Ändert die Einstellungen des Programms\nOptionen"},
        {ID_UMBENENNEN, "Benennt das gewählte Objekt um\nUmbenennen"},
        {ID_LOESCHEN, "Löscht das gewählte Objekt\nLöschen"},
        {ID_STANDARD_WIEDERHERSTELLEN, "Setzt die Einstellungen auf die Standardwerte zurück\nStandard wiederherstellen"},
        {ID_HAUSAUFGABE_OEFFNEN, "Öffnet eine Hausaufgabe aus einer Datei\nHausaufgabe öffnen"},
        {ID_UEBERSETZUNG_OEFFNEN, "Öffnet den Dialog für die Übersetzung\nÜbersetzung"},
        {ID_HILFSTEXTE_SPEICHERN, "Speichert die Hilfstexte als ZIP-Archiv\nHilfstexte speichern"},
        {ID_NACH_OBEN, "Schiebt das gewählte Kapitel nach oben\nNach oben"},
        {ID_NACH_UNTEN, "Schiebt das gewählte Kapitel nach unten\nNach unten"},
        {ID_HELP, "Zeigt die Hilfe\nHilfe"},
        {61270, "Wollen Sie alle Einstellungen auf die Standardwerte zurücksetzen?"},
        {61564, "Punkte"},
        {21309, "Dies Taste kann nicht verwendet werden"},
        {21400, "Diese Taste wird schon verwendet"},
    });
}

// The dialog is 376 x 250 units in two columns. Exercise settings and answer keys are on the left
// (x 7 to 217), and reading, font and language settings are on the right (x 224 to 369). OK and
// Cancel sit at the bottom right.
pellix::ui::DialogTemplate OptionsTemplate()
{
    using D = COptionDialog;
    using pellix::core::Button;
    using pellix::core::Combo;
    using pellix::core::Group;
    using pellix::core::Item;
    using pellix::core::kCheck;
    using pellix::core::kDefButton;
    using pellix::core::kModalDialogStyle;
    using pellix::core::Label;
    using pellix::core::ReadOnlyEdit;
    constexpr DWORD kDropList = pellix::core::kDropList;
    // Check boxes are always 10 units high; only the text, id, position and width vary.
    auto check = [](const char* utf8, int id, int x, int y, int cx) { return Item("BUTTON", utf8, id, x, y, cx, 10, kCheck); };
    // The height of 90 is the height of the opened drop-down list, not of the closed box. The
    // entries fill the list in the order given, and the two language boxes start empty.
    auto combo = [&](int id, int x, int y, int cx, std::vector<CString> entries) {
        return Item("COMBOBOX", nullptr, id, x, y, cx, 90, kDropList, std::move(entries));
    };
    return pellix::core::MakeDialogTemplate(kModalDialogStyle, 376, 250, "Optionen", {
        check("Meldungen und Warnungen anzeigen", D::IDC_SHOW_MESSAGES, 7, 7, 200),

        Group("Wortlisten-Übungen", 7, 22, 210, 132),
        Label("Zahl der Durchgänge", 14, 36, 110, 9),
        combo(D::IDC_PASSES, 128, 34, 82, {"10", "20", "30", "40", "50", "60"}),
        Label("Pause bis zur Darstellung des Eingabefensters.", 14, 52, 110, 18),
        combo(D::IDC_INPUT_PAUSE, 128, 52, 82, {"0 s", "0.5 s", "1 s", "1.5 s", "2 s", "3 s"}),
        Label("Darstellungsdauer der Fixationsmarke", 14, 74, 110, 18),
        combo(D::IDC_FIXATION, 128, 74, 82, {"0.25 s", "0.5 s", "1 s", "1.5 s", "2 s"}),
        Label("Audio-Kanal für Tonsignale", 14, 96, 110, 9),
        combo(D::IDC_BEEP_CHANNEL, 128, 94, 82, {Text("PC-Lautsprecher"), Text("Soundkarte")}),
        Button("Test", D::IDC_BEEP_TEST, 128, 110, 82, 14),
        check("Einstellungsleiste bei Beginn öffnen", D::IDC_OPEN_EXERCISE_BAR, 14, 128, 196),
        check("Noch zu wiederholende Wörter speichern", D::IDC_KEEP_WORDS, 14, 140, 196),

        Group("Tastenbelegung für positive Antwort", 7, 158, 210, 30),
        ReadOnlyEdit(D::IDC_POSITIVE_KEY, 14, 170, 140, 13),
        Button("Ändern", D::IDC_CHANGE_POSITIVE_KEY, 160, 169, 50, 14),
        Group("Tastenbelegung für negative Antwort", 7, 192, 210, 30),
        ReadOnlyEdit(D::IDC_NEGATIVE_KEY, 14, 204, 140, 13),
        Button("Ändern", D::IDC_CHANGE_NEGATIVE_KEY, 160, 203, 50, 14),

        Group("Leseübungen", 224, 22, 145, 40),
        check("Einstellungsleiste bei Beginn öffnen", D::IDC_OPEN_READING_BAR, 231, 34, 134),
        check("Autorennachweis anzeigen", D::IDC_SHOW_AUTHOR_NOTE, 231, 46, 134),
        Group("Schriftart (Font)", 224, 66, 145, 48),
        ReadOnlyEdit(D::IDC_FONT_TEXT, 231, 78, 131, 13),
        Button("Ändern", D::IDC_CHANGE_FONT, 312, 95, 50, 14),
        Group("Sprache", 224, 118, 145, 106), // the note's last line clear of the frame
        Label("Benutzeroberfläche", 231, 130, 131, 9),
        combo(D::IDC_LANGUAGE_INTERFACE, 231, 140, 131, {}),
        Label("Inhalte (Texte, Wortlisten)", 231, 156, 131, 9),
        combo(D::IDC_LANGUAGE_CONTENT, 231, 166, 131, {}),
        Label("In der Sprachauswahl  Deutsch (CH)  werden alle ß durch ss ersetzt, um Inhalte bzw. "
              "Benutzeroberfläche an die Schweizer Rechtschreibung anzupassen.",
              231, 182, 131, 39, D::IDC_SWISS_NOTE),

        Item("BUTTON", "OK", IDOK, 260, 229, 50, 14, kDefButton),
        Button("Abbrechen", IDCANCEL, 319, 229, 50, 14),
    });
}

struct FrameResources {
    FrameResources()
    {
        // All four kinds of resource are registered with the one module handle that
        // ProgramResources returns.
        HINSTANCE module = pellix::ProgramResources();
        AddMenu(module);
        AddToolBar(module);
        AddFrameStrings(module);
        pellix::ui::RegisterDialogTemplate(module, COptionDialog::IDD, OptionsTemplate());
    }
};

// Constructing this object is what registers the frame's resources; nothing else refers to it.
const FrameResources g_frameResources;

} // namespace
