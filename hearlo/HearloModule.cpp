// Registers hearlo's resources when the library is loaded and drops them when it is unloaded.
#include "platform/base/Resources.h"

namespace {

void AddHearloStrings(HINSTANCE module)
{
    pellix::AddStrings(module, {
        {24001, "Keine Tonaufnahme möglich: es ist kein Aufnahmegerät verfügbar."},
    });
}

struct HearloModule {
    pellix::ResourceModuleRegistration registration{"hearlo"};
    HearloModule() { AddHearloStrings(registration.Handle()); }
};

const HearloModule g_hearloModule;

} // namespace
