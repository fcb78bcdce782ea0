// Registers pagewell's resources when the library is loaded and drops them when it is unloaded.
#include "pagewell/ReadingDialogResources.h"
#include "platform/base/Resources.h"

namespace {

// Adds pagewell's texts by id to the registered module, in three groups.
void AddPagewellStrings(HINSTANCE module)
{
    // 28713 and 28714 are the contrast and end-of-chapter hints that CPagewellCtrl2 loads for its
    // hint band.
    pellix::AddStrings(module, {
        {28702, "Diese Leiste öffnet sich während des Lesens mit der Strg-Taste."},
        {28708, "Strg: Einstellungen   Pause: anhalten   Esc: beenden"},
        {28711, "Start"},
        {28712, "Fortsetzen"},
        {28713, "Kontrast"},
        {28714, "Ende des Kapitels"},
        {28715, "Diese Leiste zu Beginn automatisch öffnen"},
        {28716, "Angehalten: weiter mit der Pause-Taste"},
    });
    // The colour settings and the dialogs after a reading.
    pellix::AddStrings(module, {
        {28705, "Ihr Bildschirm zeigt nur %s Farben. Text- und Hintergrundfarbe lassen sich erst mit mehr Farben einstellen."},
        {28709, "Lesen macht Freude"},
    });
    // The review of a recorded reading and the export of its recording.
    pellix::AddStrings(module, {
        {28717, "Aktuelles Segment RICHTIG gelesen"},
        {28718, "Aktuelles Segment FALSCH gelesen"},
        {28719, "Zusammenfassung"},
        {28720, "Details für akt. Wort"},
        {28721, "Benutzte Einstellungen"},
        {28722, "<Tastatursteuerung>"},
        {28723, "Segmentierung"},
        {28724, "Kontrast Text"},
        {28725, "Kontrast Lesetextcursor"},
        {28726, "Verzögertes Aussprechen"},
        {28727, "Schrift"},
        {28728, "Dauer"},
        {28729, "Falsch gelesen"},
        {28730, "Gelesene Wörter"},
        {28731, "Gelesene Segmente"},
        {28732, "Seg. zu früh gesprochen"},
        {28733, "Nicht gelesen"},
        {28734, "Es liegen keine Detaildaten vor"},
        {28735, "Reaktionszeit [ms]"},
        {28736, "unbekannt"},
        {28738, "Lade Daten ..."},
        {28739, "Aktelles Segment FALSCH gelesen\r\nmit Korrektur"},
        {28740, "MP3 Audio-Dateien (*.mp3)|*.mp3|WAV Audio-Dateien (*.wav)|*.wav|"},
        {28741, "Das Audioprotokoll konnte nicht exportiert werden"},
        {28742, "Datenexport mit Verstärkung %s ..."},
        {28743, "Möchten Sie das Audioprotokoll wirklich löschen?"},
        {28744, "Kein Gerät für die Tonwiedergabe angeschlossen."},
    });
}

// The registration member is built before the constructor body runs, so Handle() already refers to
// the registered module when the strings and dialog resources are added.
struct PagewellModule {
    pellix::ResourceModuleRegistration registration{"pagewell"};
    PagewellModule()
    {
        AddPagewellStrings(registration.Handle());
        pagewell::AddReadingDialogResources(registration.Handle());
    }
};

// A namespace-scope object, so construction happens when the library is loaded and destruction
// when it is unloaded.
const PagewellModule g_pagewellModule;

} // namespace
