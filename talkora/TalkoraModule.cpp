// Registers talkora's resources when the library is loaded and drops them when it is unloaded.
#include "platform/base/Resources.h"

namespace {

void AddTalkoraStrings(HINSTANCE module)
{
    pellix::AddStrings(module, {
        {33000, "Wiedergabe fehlgeschlagen"},
    });
}

struct TalkoraModule {
    pellix::ResourceModuleRegistration registration{"talkora"};
    TalkoraModule() { AddTalkoraStrings(registration.Handle()); }
};

const TalkoraModule g_talkoraModule;

} // namespace
