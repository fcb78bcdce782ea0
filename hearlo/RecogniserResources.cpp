// The set-up dialogs' templates and the facade's texts.
#include "core/DialogLayout.h"
#include "platform/base/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

using pellix::core::Bar;
using pellix::core::Button;
using pellix::core::Combo;
using pellix::core::Group;
using pellix::core::kChild;
using pellix::core::kModalDialogStyle;
using pellix::core::Label;
using pellix::core::MakeDialogTemplate;
using pellix::core::ReadOnlyEdit;
using pellix::core::Slider;
using pellix::ui::DialogTemplate;

namespace {

// Dialog 8001 for CSetMicLevelDlg: bars 8005 and 8007, vertical slider 8008 and the read-only
// edits 8011 and 8012 match its DDX ids. Positions and sizes are in dialog units.
DialogTemplate Recognition()
{
    return MakeDialogTemplate(kModalDialogStyle, 260, 190, "Sprecherkennung einstellen", {
        Group("Signal-Rauschabstand", 7, 7, 86, 120),
        Label("besser", 15, 18, 50),
        Bar(8005, 32, 30, 12, 80, PBS_SMOOTH),
        Label("schlechter", 15, 112, 55),
        Group("Mikrophon-Empfindlichkeit", 96, 7, 100, 120),
        Label("mehr", 104, 18, 40),
        Bar(8007, 112, 30, 12, 80, PBS_SMOOTH),
        Slider(8008, 142, 30, 20, 80, TBS_VERT),
        Label("weniger", 104, 112, 50),
        Label("Mit folgenden Wörtern können Sie die Spracherkennung testen:", 7, 132, 246),
        Label("Haus, Peter, Auto, Motorrad, Reise", 7, 142, 246, 10, 8009),
        Label("Zuletzt erkanntes Wort", 7, 156, 82),
        ReadOnlyEdit(8011, 90, 154, 94, 12),
        Label("Zuletzt gemeldeter Fehler", 7, 172, 82, 16),
        ReadOnlyEdit(8012, 90, 170, 94, 12),
        Button("OK", IDOK, 203, 7, 50, 14, BS_DEFPUSHBUTTON),
        Button("Abbrechen", IDCANCEL, 203, 25, 50, 14),
    });
}

// Dialog 8002 for CSetOnSetMicLevel. The six labels from 0 dB to -50 dB sit 16 units apart beside
// bar 8013, whose range in code is 0 to 50 with bar = dB + 50. The owner-drawn button 8017 is the
// colour field. IDOK is the button that uses the last setting, 8022 is the Weiter button and 8033
// is the check box that is saved on OK.
DialogTemplate Sensitivity()
{
    return MakeDialogTemplate(kModalDialogStyle, 330, 250, "Mikrofonempfindlichkeit einstellen", {
        Group("Verwendetes Mikrofon ist angeschlossen an das Gerät:", 7, 7, 316, 48),
        Combo(8038, 15, 20, 300),
        Combo(8039, 15, 36, 200),
        Button("Erweiterte Einstellungen", 8042, 220, 35, 95, 14),
        Group("Mikrofon - Empfindlichkeit", 7, 60, 316, 120, 8023),
        Slider(8018, 15, 72, 24, 100, TBS_VERT),
        Label("0 dB", 45, 74, 30, 10, 8031),
        Label("-10 dB", 45, 90, 30, 10, 8030),
        Label("-20 dB", 45, 106, 30, 10, 8029),
        Label("-30 dB", 45, 122, 30, 10, 8028),
        Label("-40 dB", 45, 138, 30, 10, 8026),
        Label("-50 dB", 45, 154, 30, 10, 8027),
        Bar(8013, 78, 74, 14, 90, PBS_SMOOTH),
        Label("Wenn in das Mikrofon gesprochen wird, so sollte der Balken bis ca. zur -10dB - Marke "
              "ausschlagen.\n\nAchten Sie auf die Farbe des Balkens!",
              100, 72, 215, 50, 8032),
        Group("Anzeige", 100, 124, 215, 52),
        {"BUTTON", {}, 8017, 108, 136, 30, 30, kChild | BS_OWNERDRAW},
        Label("Feld leuchtet Grün auf, wenn der Trigger ausgelöst wird.", 145, 134, 165, 16, 8024),
        Label("Der Tigger soll durch ein normal ausgesprochenes Wort, jedoch nicht durch Atemgeräusche etc. "
              "ausgelöst werden.",
              145, 150, 165, 24, 8025),
        Button("Immer gepeicherte letzte Einstellungen verwenden", 8033, 7, 186, 220, 12, BS_AUTOCHECKBOX),
        Button("Letzte Einstellung verwenden", IDOK, 7, 229, 110, 14, BS_DEFPUSHBUTTON),
        Button("    Weiter >>", 8022, 160, 229, 70, 14),
        Button("Abbrechen", IDCANCEL, 253, 229, 70, 14),
    });
}

// A centred popup without a caption, holding progress bar 8048, a multi-line read-only edit 8050
// and a close button that sends IDCANCEL.
DialogTemplate MultimediaCheck()
{
    return MakeDialogTemplate(WS_POPUP | DS_MODALFRAME | DS_CENTER | WS_BORDER, 200, 110, nullptr, {
        Label("Multimedia-Unterstützung wird getestet ...", 7, 7, 186),
        Bar(8048, 7, 20, 186, 10),
        ReadOnlyEdit(8050, 7, 35, 186, 50, ES_MULTILINE | ES_WANTRETURN),
        Button("Schließen", IDCANCEL, 75, 90, 50, 14),
    });
}

} // namespace

// Registers in module the text 28503, which IsRecogmodeAvaible leaves when mode 1 is refused, and
// the three templates under 8001, 8002 and 8005. The first two ids must match the IDD values of
// the dialog classes.
void AddRecogniserResources(HINSTANCE module)
{
    pellix::AddStrings(module, {
        {28503, "Spracherkennung nicht installiert"},
    });
    pellix::ui::RegisterDialogTemplate(module, 8001, Recognition());
    pellix::ui::RegisterDialogTemplate(module, 8002, Sensitivity());
    pellix::ui::RegisterDialogTemplate(module, 8005, MultimediaCheck());
}
