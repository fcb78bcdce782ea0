// Registers talkora's resources when the library is loaded and drops them when it is unloaded.
#include "platform/base/Resources.h"

namespace {

void AddTalkoraStrings(HINSTANCE module)
{
    pellix::AddStrings(module, {
        {33000, "Wiedergabe fehlgeschlagen"},
        {33001, "Sprachausgabe nicht installiert"},
        {33002, "Sprachausgabe kann nicht gestartet werden"},
        {33003, "Keine Sprachausgabe verfügbar"},
        {33004, "Audiodaten nicht gefunden"},
    });
}

struct TalkoraModule {
    pellix::ResourceModuleRegistration registration{"talkora"};
    TalkoraModule() { AddTalkoraStrings(registration.Handle()); }
};

const TalkoraModule g_talkoraModule;

} // namespace
