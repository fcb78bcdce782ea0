// Registers pagewell's resources when the library is loaded and drops them when it is unloaded.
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
}

struct PagewellModule {
    pellix::ResourceModuleRegistration registration{"pagewell"};
    PagewellModule() { AddPagewellStrings(registration.Handle()); }
};

const PagewellModule g_pagewellModule;

} // namespace
