// Registers the profile library's strings when it is loaded and drops them when it is unloaded.
#include "platform/base/Resources.h"

namespace {

void AddProfileStrings(HINSTANCE module)
{
    pellix::AddStrings(module, {
        {61304, "Diese Funktion ist deaktiviert."},
        {61960, "Sie müssen sich lokal am Server anmelden,\r\num diese Funktion nutzen zu können"},
        {61961, "Sie benötigen Administrator-Rechte,\r\num diese Funktion nutzen zu können"},
        {61962, "Hinweis:\r\nDie Einstellungen für die Nutzung der Editor-Funktionen können am Server in der "
                "Systemsteuerung der Netzwerkbibliothek geändert werden."},
    });
}

struct ProfileModule {
    pellix::ResourceModuleRegistration registration{"pellix_doc"};
    ProfileModule() { AddProfileStrings(registration.Handle()); }
};

const ProfileModule g_profileModule;

} // namespace
