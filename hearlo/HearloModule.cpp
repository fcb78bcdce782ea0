// Registers hearlo's resources when the library is loaded and drops them when it is unloaded.
#include "platform/base/Resources.h"

namespace {

void AddHearloStrings(HINSTANCE module)
{
    // Pairs of number and text registered under this module's handle; AudioinCodecs and
    // OnsetDetect pass several of these numbers to LoadText.
    pellix::AddStrings(module, {
        {24001, "Keine Tonaufnahme möglich: es ist kein Aufnahmegerät verfügbar."},
        {28505, "Kein Fehler"},
        {28507, "<Keine Komprimierung>"},
        {28510, "<Standard-Eingabegerät>"},
        {28511, "<Kein Mikrofon verfügbar>"},
        {28512, "Kein Eingabegerät ausgewählt."},
        {28513, "Es kann nicht in die Systemregistratur geschrieben werden."},
        {28514, "Codec-Auswahl konnte nicht gespeichert werden."},
        {28515, "Kein Codec ausgewählt."},
        {28516, "Kein Eingabegerät verfügbar"},
        {28517, "Lautstärke kann nicht eingestellt werden"},
        {28518, "Eingabegerät kann nicht geöffnet werden"},
        {28519, "DirectX Interface konnte nicht korrekt initialisiert werden"},
        {28520, "Mikrofonanschluß konnte nicht gefunden werden"},
        {28521, "Eingabegerät %s konnte nicht initialisiert werden."},
    });
}

} // namespace

// The recogniser's dialogs and texts (RecogniserResources.cpp).
void AddRecogniserResources(HINSTANCE module);

namespace {

struct HearloModule {
    // Initialised before the constructor body runs, so Handle() is ready for both registration
    // calls.
    pellix::ResourceModuleRegistration registration{"hearlo"};
    HearloModule()
    {
        AddHearloStrings(registration.Handle());
        AddRecogniserResources(registration.Handle());
    }
};

// A namespace-scope constant, so its constructor runs during static initialisation when the
// library is loaded, and its registration member is destroyed when it is unloaded.
const HearloModule g_hearloModule;

} // namespace
