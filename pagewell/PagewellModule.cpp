// Registers pagewell's resources when the library is loaded and drops them when it is unloaded.
#include "platform/base/Resources.h"

namespace {

void AddPagewellStrings(HINSTANCE module)
{
    pellix::AddStrings(module, {
        {28713, "Kontrast"},
        {28714, "Ende des Kapitels"},
    });
}

struct PagewellModule {
    pellix::ResourceModuleRegistration registration{"pagewell"};
    PagewellModule() { AddPagewellStrings(registration.Handle()); }
};

const PagewellModule g_pagewellModule;

} // namespace
