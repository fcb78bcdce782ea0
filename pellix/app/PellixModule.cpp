#include "pellix/app/PellixModule.h"

namespace pellix {

HINSTANCE ProgramResources()
{
    // A function-local object: the areas register their resources from static objects of their
    // own files, whose order of construction is not known.
    static const ResourceModuleRegistration registration{"pellix"};
    return registration.Handle();
}

} // namespace pellix
