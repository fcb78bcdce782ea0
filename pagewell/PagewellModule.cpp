// Registers pagewell's resources when the library is loaded and drops them when it is unloaded.
#include "pagewell/ReadingDialogResources.h"
#include "platform/base/Resources.h"

namespace {

void AddPagewellStrings(HINSTANCE module)
{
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
}

struct PagewellModule {
    pellix::ResourceModuleRegistration registration{"pagewell"};
    PagewellModule()
    {
        AddPagewellStrings(registration.Handle());
        pagewell::AddReadingDialogResources(registration.Handle());
    }
};

const PagewellModule g_pagewellModule;

} // namespace
