// Registers the editor module's resources when the library is loaded and drops them when it is
// unloaded.
#include "platform/base/Resources.h"

namespace {

// Adds the German texts to the resource module whose handle is given, each under the numeric id
// that callers pass to CStringEx. For example, 22016 and 22017 are shown by the chapter edit
// control, and 22019 to 22023 by the project's compile check, which also fills in their "%name".
void AddCraftbayStrings(HINSTANCE module)
{
    // The ids need not be contiguous. Many equal control ids in EditorIds.h (22100 to 22109, 21310
    // to 21312, 1526), so each of those controls has a text under its own number.
    pellix::AddStrings(module, {
        {1526, "Länge der Wörter in Buchstaben, die unbearbeitet in die Datenbank übernommen werden"},
        {21310, "Text für dieses Kapitel aus Datei laden"},
        {21311, "Markieren Sie die Wörter im Text, die Sie neu segmenieren möchten und klicken Sie hier"},
        {21312, "Geben Sie hier den Text des Kapitels ein"},
        {22001, "Diese Datei existiert nicht. Soll das Kapitel trotzdem erstellt werden?"},
        {22006, "Datenbankzugriff ... "},
        {22008, "Einige Wörter Ihres eigenen Textes sind der Datenbank nicht bekannt.\nBitte folgen Sie den "
                "weiteren Anweisungen, um diese Wörter zu bearbeiten."},
        {22009, "lokal installiert"},
        {22010, "Daten werden vorbereitet ..."},
        {22011, "Schreibe Lesetexte ..."},
        {22014, "<Es müssen keine Wörter segmentiert werden>"},
        {22015, "Segmentiert"},
        {22016, "Dieses Zeichen darf nicht verwendet werden:"},
        {22017, "Dieser Text enhält nicht erlaubte Zeichen.\nSollen diese Zeichen aus dem Text entfent werden?\n\n"
                "Hinweis: Es sind folgende Zeichen in einem Lesetext nicht erlaubt:"},
        {22019, "Der folgende Titel für ein Buch ist mehrfach vergeben worden:\n%name\nHinweis: Innerhalb eines "
                "Projekts müssen der Buchtitel eindeutig sein."},
        {22020, "Der folgende Titel für ein Kapitel ist mehrfach vergeben worden:\n%name\nHinweis: Innerhalb eines "
                "Buches müssen die Kapiteltitel eindeutig sein."},
        {22021, "Das Projekt enthält noch keine Bücher.\nHinweis: Fügen Sie Bücher im Menü unter:\n\tTexte\\Kapitel "
                "hinzufügen\nhinzu."},
        {22022, "Das Buch\n\t %name\nenthält noch keine Kapitel.\nHinweis: Fügen Sie Kapitel im Menü unter:\n\t"
                "Texte\\Kapitel hinzufügen\nhinzu."},
        {22023, "Der Titel eines Kapitels im Buch\n%name\nist nicht eingetragen. Bitte tragen Sie einen "
                "eindeutigen Titel ein."},
        {22024, "\\/:*?\"<>|_~"},
        {22026, "Lesetext(e) erfolgreich auf diesem Computer zur Benutzung zur Verfügung gestellt"},
        {22100, "Titel dieses Buches"},
        {22101, "Beschreibung für dieses Buch, z.B Autor etc."},
        {22102, "Überschrift für das Kapitel"},
        {22105, "Beschreibung des Kapitels"},
        {22106, "Datei mit dem Text dieses Kapitels"},
        {22107, "Segmentieren Sie hier das ausgewählte Wort, Trennzeichen ist der Bindestrich '-'"},
        {22108, "Angezeigte Segmentierung für das ausgewählte Wort akzeptieren"},
        {22109, "Liste aller zu bearbeitenden Wörter"},
        {22110, "Aktualisiere Daten ..."},
        {22111, "<Tragen Sie hier Ihre Frage zum Text ein>"},
        {22112, "<Tragen Sie hier eine Antwort ein>"},
        {22113, "Wählen Sie zuerst ein Element der Liste aus"},
        {22114, "Sie müssen noch eine richtige und eine falsche Antwort hinzufügen. Klicken Sie auf "
                "\"hinzufügen\"."},
        {22115, "Sie müssen noch eine richtige Antwort hinzufügen."},
        {22116, "Sie müssen noch mindestens eine falsche Antwort hinzufügen."},
        {22117, "Sie können noch %s Antworten hinzufügen."},
        {22119, "Wortdatenbank"},
        {22123, "Lade Hyphora"},
        {22124, "Kapitelname hier einfügen"},
        {22125, "Geben Sie hier Ihren Lesetext ein.\r\nSie können auch Text aus der Zwischenablage mit CTRL-V "
                "einfügen."},
        {22127, "Geben Sie hier eine Beschreibung ein (optional)"},
        {22128, "Bitte geben Sie einen Titel für dieses Kapitel ein."},
        {22129, "Diese Kapitelüberschrift ist in diesem Buch schon vergeben.\nBitte wählen Sie eine andere "
                "Überschrift."},
        {22130, "Hier Buchtitel eintragen"},
        {22131, "Buchbeschreibung (optional)"},
    });
}

// Owning the registration ties the strings' lifetime to this object. The member is built before
// the constructor body runs, so Handle() already names the registered module when the strings are
// added to it.
struct CraftbayModule {
    // Registered under the name "craftbay", the same name EditorResources.cpp passes to
    // RegisterResourceModule for the dialogs and icons.
    pellix::ResourceModuleRegistration registration{"craftbay"};
    CraftbayModule() { AddCraftbayStrings(registration.Handle()); }
};

// A namespace-scope constant, so it is constructed while the library's static objects are
// initialised at load. It is destroyed, together with its registration, when they are torn down at
// unload; nothing refers to it by name.
const CraftbayModule g_craftbayModule;

} // namespace
