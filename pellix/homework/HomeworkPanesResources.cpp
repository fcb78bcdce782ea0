// The homework panes' resources: their four templates and strings.
#include "core/DialogLayout.h"
#include "pellix/app/PellixModule.h"
#include "pellix/homework/HaHomeView.h"
#include "pellix/homework/HausaufgabeDammagedView.h"
#include "pellix/homework/HausaufgabeView.h"
#include "pellix/homework/InvalidHausaufgabe.h"

namespace {

using pellix::core::Item;
using pellix::core::kChild;
using pellix::core::MakeDialogTemplate;
using pellix::ui::DialogTemplate;

// Every pane is a child form: DS_CONTROL lets a dialog template act as a control inside another
// window, so tab navigation passes through it. kPush adds tab stops to the standard push buttons.
constexpr DWORD kFormStyle = WS_CHILD | DS_CONTROL;
constexpr DWORD kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;

// The home pane. In each Item the id follows the text and the four numbers after it give position
// and size. Statics with no text are filled in by the view through their V:: ids.
DialogTemplate HomeTemplate()
{
    using V = CHaHomeView;
    return MakeDialogTemplate(kFormStyle, 420, 290, nullptr, {
        Item("STATIC", nullptr, V::kTitle, 10, 8, 290, 14, kChild | SS_LEFT),
        // The homework's file: files whose names say little are told apart here.
        Item("STATIC", nullptr, V::kFile, 10, 22, 290, 8, kChild | SS_LEFT),
        Item("BUTTON", "Hausaufgabe schließen", V::kClose, 308, 8, 104, 16, kPush),
        Item("BUTTON", "Hausaufgabe zurückschicken", V::kSendBack, 308, 28, 104, 16, kPush),
        Item("STATIC", "Allgemeine Hinweise:", V::kTaskLabel, 10, 30, 200, 10, kChild | SS_LEFT),
        Item("EDIT", nullptr, V::kInstructions, 10, 42, 290, 48,
             kChild | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL),
        Item("STATIC", nullptr, V::kFontLine, 10, 96, 290, 20, kChild | SS_LEFT),
        Item("STATIC", nullptr, V::kPrompt, 10, 122, 400, 20, kChild | SS_LEFT),
        Item("SysListView32", nullptr, V::kTasks, 10, 146, 400, 136,
             kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS),
        // The tagged-tree viewer stays hidden: nothing fills it.
        Item("SysTreeView32", nullptr, V::kViewer, 310, 50, 100, 40, WS_CHILD | WS_BORDER),
    });
}

// The search pane holds only the owner-drawn button, so the view paints it itself.
DialogTemplate SearchTemplate()
{
    return MakeDialogTemplate(kFormStyle, 400, 340, nullptr, {
        Item("BUTTON", "Hausaufgaben suchen", CHausaufgabeView::kSearch, 150, 300, 130, 28,
             kChild | WS_TABSTOP | BS_OWNERDRAW),
    });
}

// Id -1 marks statics that no code addresses.
DialogTemplate DamagedTemplate()
{
    return MakeDialogTemplate(kFormStyle, 400, 60, nullptr, {
        Item("STATIC", "Diese Hausaufgabe ist beschädigt und kann nicht bearbeitet werden.", -1, 20, 20, 360, 12,
             kChild | SS_LEFT),
    });
}

// Only kType gets text at run time and kReload is the one control the view handles. The last
// static has WS_CHILD alone, as the hidden viewer on the home pane does.
DialogTemplate InvalidTemplate()
{
    using V = CInvalidHausaufgabe;
    return MakeDialogTemplate(kFormStyle, 400, 230, nullptr, {
        Item("STATIC", "Nicht verwendbare Hausaufgabe", -1, 20, 14, 360, 14, kChild | SS_LEFT),
        Item("STATIC", "Die ausgewählte Hausaufgabe enthält eine Aufgabe folgenden Typs:", -1, 20, 40, 360, 10,
             kChild | SS_LEFT),
        Item("STATIC", nullptr, V::kType, 40, 56, 340, 12, kChild | SS_LEFT),
        Item("STATIC",
             "Für diesen Aufgabentyp sind auf Ihrem Computer keinen verwendbaren Wortlisten verfügbar.\nDa in der "
             "Aufgabe selbst ebenfalls keine Wortlisten enthalten sind, können Sie diese Aufgabe nicht durchführen.",
             -1, 20, 78, 360, 30, kChild | SS_LEFT),
        Item("STATIC", "Hinweis:\nIhr Therapeut muss für diese Aufgabe Wortlisten in der Aufgabe übertragen", -1, 20,
             116, 360, 22, kChild | SS_LEFT),
        Item("STATIC", "Verwenden Sie bitte eine andere Hausaufgabe.", -1, 20, 146, 360, 10, WS_CHILD | SS_LEFT),
        Item("BUTTON", "Neu Laden", V::kReload, 20, 170, 80, 16, kPush),
    });
}

// A const object at namespace scope: its constructor runs once, during the static initialisation
// of this file, so the strings and templates are registered without any caller.
const struct HomeworkPanesResources {
    HomeworkPanesResources()
    {
        const HINSTANCE module = pellix::ProgramResources();
        // These numbers are the kIds constants of HomeworkPaneRules.h. 27219 is the placeholder
        // that InstructionsText compares against. The texts under 61541 and 61553 must keep their
        // "%s", because PromptText and TaskProgressText substitute it by Replace.
        pellix::AddStrings(module, {
            {61530, "Aufgabe"},
            {61531, "Inhalt"},
            {61532, "Diese Hausaufgabe wurde direkt aus einer E-Mail geöffnet.\nDamit Ihre Ergebnisse erhalten "
                    "bleiben, speichern Sie die Hausaufgabe bitte zuerst mit Ihrem E-Mail-Programm oder kopieren Sie "
                    "sie auf die Festplatte, und öffnen Sie sie dann von dort."},
            {61533, "Stand der Bearbeitung"},
            {61541, "Die %s enthält folgende Aufgaben:\nWählen Sie eine Aufgabe per Doppelklick aus."},
            {61542, "aus Hausaufgabe"},
            {61543, "eingebettet"},
            {61544, "Diese Hausaufgabe verwendet die Schrift:"},
            {61545, "keine Lesetexte enthalten"},
            {61546, "1 Lesetext enthalten"},
            {61547, "Lesetexte enthalten"},
            {61548, "keine Wortlisten enthalten"},
            {61549, "1 Wortliste enthalten"},
            {61550, "Wortlisten enthalten"},
            {61551, "Noch nicht bearbeitet"},
            {61552, "Einmal bearbeitet"},
            {61553, "%s mal bearbeitet"},
            {61554, "Bearbeitete Hausaufgabe erfolgreich an das E-Mail-System übertragen."},
            {61555, "Bearbeitete Hausaufgabe als Anhang angefügt."},
            {61556, "Morvath - Hausaufgabe vom"},
            {61559, "Hausaufgaben werden mit der Ausgabe Morvath Corvane erstellt.\nMit dieser Ausgabe von Pellix "
                    "lassen sie sich bearbeiten."},
            {61560, "Hausaufgaben lassen sich durch einen Doppelklick auf die Hausaufgabendatei öffnen."},
            {61561, "Oder legen Sie einen Datenträger mit Hausaufgaben ein (zum Beispiel einen USB-Stick) und "
                    "klicken Sie auf Hausaufgaben suchen."},
            {27219, "<Tragen Sie hier allgemeine Hinweise ein>"},
        });
        // Each template goes under the IDD of the view that loads it. Its item ids are that view's
        // own constants, so a renumbering in a view has to be matched here.
        pellix::ui::RegisterDialogTemplate(module, CHaHomeView::IDD, HomeTemplate());
        pellix::ui::RegisterDialogTemplate(module, CHausaufgabeView::IDD, SearchTemplate());
        pellix::ui::RegisterDialogTemplate(module, CHausaufgabeDammagedView::IDD, DamagedTemplate());
        pellix::ui::RegisterDialogTemplate(module, CInvalidHausaufgabe::IDD, InvalidTemplate());
    }
} registrar;

} // namespace
