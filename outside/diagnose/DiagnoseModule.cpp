// Registers the library's strings when it is loaded and drops them when it is unloaded. Its
// serialisable classes register through their IMPLEMENT_SERIAL, its dialog templates beside
// their classes.
#include "platform/base/Resources.h"

namespace {

struct DiagnoseModule {
    pellix::ResourceModuleRegistration registration{"diagnose"};
    DiagnoseModule()
    {
        pellix::AddStrings(registration.Handle(), {
            {2100, ".wrdlst"},
            {2102, ".dgs"},
            {2351, "Karteikasten Einzelwörter"},
            {2353, "Karteikasten Wortgruppen"},
            {2405, "Wortlistenordner.map"},
            {2411, "Betreut"},
            {2412, "Selbständig"},
            {2413, "Selbständig (Auswahl)"},
            {2414, "Selbständig (Eingabe)"},
            {2415, "Karteikasten"},
            {2416, "Übung beendet: %d von %d Wörtern richtig."},
            {2417, "%1 = richtig, %2 = falsch"},
            {2418, "Diese Aufgabe wurde mit einer anderen Ausgabe des Programms erstellt und kann hier nicht durchgeführt werden."},
        });
    }
};

const DiagnoseModule g_diagnoseModule;

} // namespace

// The module's handle, for the templates registered beside their classes.
HINSTANCE DiagnoseModuleHandle()
{
    return pellix::RegisterResourceModule("diagnose");
}
