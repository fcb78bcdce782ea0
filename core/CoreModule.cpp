// Registers core's resources when the library is loaded and drops them when it is unloaded.
#include "platform/base/MessageSink.h"
#include "platform/base/Resources.h"

namespace {

// Adds core's texts, as pairs of id and UTF-8 text, to the string table of the given module handle
// in three calls grouped by use.
void AddCoreStrings(HINSTANCE module)
{
    // Several entries are file-dialog filters in the "description|pattern||" form, and others are
    // file extensions or format names. Each message-box button's caption sits at
    // IDS_BOX_BUTTON_BASE plus that button's id, so IDCANCEL's caption is found at the base plus
    // IDCANCEL.
    pellix::AddStrings(module, {
        {27000, "_<>~"},
        {27003, "Ph01"},
        {27004, "Lesetext V1.0"},
        {27005, "Wd01"},
        {27006, "0,1,0,0"},
        {27007, "Ungültiges Dateiformat"},
        {27008, "Buchstabe"},
        {27009, "Hotspot"},
        {27010, "Wort"},
        {27011, "Phonem"},
        {27012, "Properties V1.0"},
        {27013, "Quenby Texteigenschaften (*.prp)|*.prp||"},
        {27018, "ASCII Textdateien (*.txt)|*.txt||"},
        {27020, "Fehler"},
        {27026, ".?!"},
        // Word separators; the dashes part words like the hyphen, so a dash between blanks is no word.
        {27027, " \r\n\t,;:\\\"'-(){}[]«»¡¿–—"},
        {27028, "|"},
        {27031, "Quenby Editor"},
        {27032, "Statistik V1.0"},
        {27033, "Warnung"},
        {27036, "Verzeichnis kann nicht erstellt werden"},
        {27037, "Zugriff verweigert"},
        {27038, "Datei exsistiert schon"},
        {27039, ".prp"},
        {27040, "Pat ID V1.0"},
        {27041, "patientident.id"},
        {27042, ".statx"},
        {27043, "Dieser Datenträger enthält keine Schülerdaten oder ist beschädigt."},
        {27044, "Ein/Ausgabe - Fehler. Ist der Datenträger richtig im Laufwerk?"},
        {27045, "Daten auf Datenträger sind beschädigt"},
        {27046, "kompletter Text"},
        {27047, "bis zum aktuellen Wort"},
        {27048, "bis zum aktuellen Wortsegment"},
        {27057, "Morvath Applications"},
        {27058, "ab dem aktuellen Wort"},
        {27076, "Buchbeschreibung V1.0"},
        {27077, ".book"},
        {27088, "ab dem aktuellen Wortsegment"},
        {27103, "<alles>"},
        {27113, "<keine>"},
        {27134, ".frg"},
        {27144, "Hinweis"},
        {27149, "Augenbewegungen"},
        {27150, "Lesegeschwindigkeit"},
        {27151, "Regressionen verhindern"},
        {27152, "Zu frühen Blicksprung verhindern"},
        {27153, "Halbseitenblindheit links"},
        {27154, "Halbseitenblindheit rechts"},
        {27155, "Neglect links"},
        {27156, "Neglect rechts"},
        {27208, "Verarbeite Daten"},
        {27212, "Wert"},
        {27213, "Bezeichnung"},
        {27217, "Vor"},
        {27218, "Zurück"},
        {27220, "Datei nicht gefunden"},
        {27460, "Diese Profileinstellung wird in diesem Netzwerk oder von diesem Client nicht unterstützt"},
        {27461, "Eintragung wirklich nicht speichern?"},
        {27462, "Übersetzung speichern verwerfen"},
        {27463, "Nix zu tun, Oberfläche auf Deutsch"},
        // Message box buttons.
        {pellix::IDS_BOX_BUTTON_BASE + IDOK, "OK"},
        {pellix::IDS_BOX_BUTTON_BASE + IDCANCEL, "Abbrechen"},
        {pellix::IDS_BOX_BUTTON_BASE + IDYES, "Ja"},
        {pellix::IDS_BOX_BUTTON_BASE + IDNO, "Nein"},
        {pellix::IDS_BOX_BUTTON_BASE + IDRETRY, "Wiederholen"},
        {pellix::IDS_BOX_BUTTON_BASE + IDABORT, "Abbrechen"},
        {pellix::IDS_BOX_BUTTON_BASE + IDIGNORE, "Ignorieren"},
        {pellix::IDS_BOX_BUTTON_BASE + IDTRYAGAIN, "Wiederholen"},
        {pellix::IDS_BOX_BUTTON_BASE + IDCONTINUE, "Weiter"},
        {27080, "Die Tonaufnahme konnte nicht gestartet werden. Das Lesen geht mit der Tastatur weiter."},
        {31098, "Sekunden"},
    });
    // The review of a recorded reading and its export.
    pellix::AddStrings(module, {
        {4037, "<ausgeschaltet>"},
        {31117, "%d.%m.%Y %H:%M"},
        {31118, "Ungültiger Dateiname"},
        {31119, "Die Datei:\r\n\r\n%s\r\n\r\nexistiert schon.\r\nSoll die Datei ersetzt werden?"},
        {31120, "Fertig"},
    });
    // Controls: the font dialog's test characters and messages, the reading window's failure.
    pellix::AddStrings(module, {
        {31124, "1234567890abcdefghijklmnopqrstuvwxyzüöäß"},
        {31435, "Die gewählte Schriftart <FONT> enthält nicht alle benötigten Zeichen für die gewählte Sprache "
                "<LANGUAGE>.\r\n\r\nTrotzdem verwenden?"},
        {31950, "Erstellung Lesefenster fehlgeschlagen"},
        {31951, "<Keinen Font mit diesem Namen gefunden>"},
    });
}

// Owns core's resource registration; constructing it registers the module under the name "core"
// and fills in its strings.
struct CoreModule {
    // A member with a default initialiser, so it is constructed before the constructor body asks
    // it for its handle.
    pellix::ResourceModuleRegistration registration{"core"};
    // The strings go to the handle of this same registration, so they belong to the "core" module
    // and to no other.
    CoreModule() { AddCoreStrings(registration.Handle()); }
};

// A namespace-scope object in an unnamed namespace, so the registration happens during the
// library's static initialisation without any call from other code. It lasts as long as the
// library's static objects do.
const CoreModule g_coreModule;

} // namespace
