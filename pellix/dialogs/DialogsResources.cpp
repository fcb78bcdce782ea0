// The rename, saving-notice and picture dialogs' templates and strings.
#include "core/DialogLayout.h"
#include "pellix/app/PellixModule.h"
#include "pellix/dialogs/RenameObjectDialog.h"
#include "pellix/dialogs/SavingDlg.h"
#include "pellix/dialogs/ShowPictureDialog.h"

namespace {

using pellix::core::Button;
using pellix::core::Edit;
using pellix::core::Item;
using pellix::core::kChild;
using pellix::core::kModalDialogStyle;
using pellix::core::Label;
using pellix::core::MakeDialogTemplate;
using pellix::core::ReadOnlyEdit;
using pellix::ui::DialogTemplate;

DialogTemplate RenameTemplate()
{
    using R = CRenameObjectDialog;
    // The rename dialog has a read-only old name, an editable new name, a note label below it and
    // OK as the default button. Its control ids come from the dialog class.
    return MakeDialogTemplate(kModalDialogStyle, 236, 84, "Objekt umbenennen", {
        Label("Alter Name:", 7, 9, 50),
        ReadOnlyEdit(R::kOldName, 60, 7, 169, 13),
        Label("Neuer Name:", 7, 30, 50),
        Edit(R::kNewName, 60, 28, 169, 13),
        Label("", 60, 44, 169, 10, R::kNote),
        Button("OK", IDOK, 115, 60, 55, 14, BS_DEFPUSHBUTTON),
        Button("Abbrechen", IDCANCEL, 174, 60, 55, 14),
    });
}

DialogTemplate SavingTemplate()
{
    // The saving notice is a borderless popup with no title and no buttons, centred on screen and
    // showing only its text.
    return MakeDialogTemplate(WS_POPUP | WS_BORDER | DS_MODALFRAME | DS_CENTER, 160, 40, nullptr, {
        Item("STATIC", "Daten werden gepeichert.\r\nBitte warten...", -1, 10, 8, 140, 24, kChild | SS_CENTER),
    });
}

DialogTemplate PictureTemplate()
{
    using P = CShowPictureDialog;
    return MakeDialogTemplate(kModalDialogStyle, 320, 262, nullptr, {
        Item("STATIC", nullptr, P::kPicture, 7, 7, 306, 210, kChild | SS_BITMAP | SS_CENTERIMAGE),
        Item("STATIC", "Titel", P::kCaption, 7, 222, 306, 12, kChild | SS_CENTER),
        Button("Drucken", IDOK, 154, 241, 100, 14, BS_DEFPUSHBUTTON), // wide enough for "Drucken und Sammeln!"
        Button("Schließen", IDCANCEL, 258, 241, 55, 14),
    });
}

// The object is constructed with the program's static objects, so the strings and templates are
// registered before any of these dialogs is created.
const struct DialogsResources {
    DialogsResources()
    {
        const HINSTANCE module = pellix::ProgramResources();
        // These ids are the values the dialogs look up, such as the rename dialog's "nothing
        // selected" and "really rename" texts.
        pellix::AddStrings(module, {
            {61262, "Es ist kein Objekt markiert, das umbenannt werden kann"},
            {61263, "Wollen Sie dieses Objekt wirklich umbenennen?"},
            {61273, "Sammeln!"},
            {61301, "Drucken und Sammeln!"},
        });
        pellix::ui::RegisterDialogTemplate(module, CRenameObjectDialog::IDD, RenameTemplate());
        pellix::ui::RegisterDialogTemplate(module, CSavingDlg::IDD, SavingTemplate());
        // Each template is registered under its dialog class's IDD, which is the id the dialog
        // constructor passes in.
        pellix::ui::RegisterDialogTemplate(module, CShowPictureDialog::IDD, PictureTemplate());
    }
} registrar;

} // namespace
