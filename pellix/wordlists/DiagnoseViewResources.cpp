// The word-list exercise pane's resources: its template, its strings and the two strips of tab
// images (our own drawings). The list tree's icons come with the tree.
#include "core/DialogLayout.h"
#include "pellix/app/PellixModule.h"
#include "pellix/wordlists/DiagnoseView.h"
#include "pellix/wordlists/ExerciseTypes.h"

#include <QImage>
#include <QPainter>

namespace {

using pellix::core::Button;
using pellix::core::Combo;
using pellix::core::Edit;
using pellix::core::Group;
using pellix::core::Item;
using pellix::core::kChild;
using pellix::core::Label;
using pellix::core::MakeDialogTemplate;
using pellix::ui::DialogTemplate;
using V = CDiagnoseView;

// Child window with DS_CONTROL: the form sits inside the pane as a child control rather than as a
// dialog of its own.
constexpr DWORD kFormStyle = WS_CHILD | DS_CONTROL;

// Sizes are dialog units on a 440 by 300 form. The instruction box, the tree frame with its tree,
// and the settings group all lie below the tab strip and share the same area.
DialogTemplate DiagnoseTemplate()
{
    // The order of each list is the combo's index order. The distractor texts follow the same
    // order as kDistractorTexts, so index i means the same entry in the combo, in the settings and
    // in DistractorForFolder.
    const std::vector<CString> modes = {pellix::ui::Text("Betreut"), pellix::ui::Text("Selbständig (Auswahl)"),
                                        pellix::ui::Text("Selbständig (Eingabe)")};
    const std::vector<CString> distractors = {pellix::ui::Text("Gewählte Liste"), pellix::ui::Text("Pseudowörter"),
                                              pellix::ui::Text("natürliche Wörter")};
    // One entry per kSpeakDelays value in the same order, so combo index i stands for
    // kSpeakDelays[i]. For example, 15 tenths becomes 1.5 with one decimal, then a blank and the
    // unit.
    std::vector<CString> delays;
    for (BYTE tenths : pellix::wordlists::kSpeakDelays)
        delays.push_back(pellix::wordlists::SpeakDelayText(tenths, "Sekunden"));
    // Labels run from x 216 to 318 and fields start at 320. The widest field ends at 424, inside
    // the settings group, which spans 210 to 430.
    constexpr int kLabelX = 216, kLabelW = 102, kFieldX = 320, kFieldW = 104;
    return MakeDialogTemplate(kFormStyle, 440, 300, nullptr, {
        Item("STATIC", "Titel", V::IDC_TITLE, 8, 4, 424, 22, kChild | SS_LEFT),
        Item("SysTabControl32", nullptr, V::IDC_TAB, 4, 30, 432, 266, kChild | WS_TABSTOP),
        Item("RICHEDIT20A", nullptr, V::IDC_INSTRUCTION, 10, 50, 420, 240,
             kChild | WS_VSCROLL | WS_BORDER | ES_MULTILINE | ES_READONLY),
        Item("BUTTON", "Wortliste auswählen", V::IDC_TREE_FRAME, 10, 48, 194, 242, kChild | BS_GROUPBOX),
        Item("SysTreeView32", nullptr, V::IDC_TREE, 16, 60, 182, 224,
             kChild | WS_TABSTOP | WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS),
        Group("Einstellungen", 210, 48, 220, 162),
        Label("Übungsmodus", kLabelX, 62, kLabelW, 10, V::IDC_MODE_LABEL),
        Item("COMBOBOX", nullptr, V::IDC_MODE, kFieldX, 60, kFieldW, 80,
             kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, modes),
        Label("Störwörter", kLabelX, 80, kLabelW, 10, V::IDC_DISTRACTOR_LABEL),
        Item("COMBOBOX", nullptr, V::IDC_DISTRACTOR, kFieldX, 78, kFieldW, 80,
             kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, distractors),
        Label("Verz. Aussprechen", kLabelX, 98, kLabelW, 10, V::IDC_SPEAK_LABEL),
        Item("COMBOBOX", nullptr, V::IDC_SPEAK, kFieldX, 96, kFieldW, 120,
             kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, delays),
        Label("Dauer der Wortanzeige (ms)", kLabelX, 118, kLabelW, 10, V::IDC_WORD_MS_LABEL),
        Edit(V::IDC_WORD_MS, kFieldX, 116, 50),
        Label("Dauer der Pause (ms)", kLabelX, 136, kLabelW, 10, V::IDC_PAUSE_MS_LABEL),
        Edit(V::IDC_PAUSE_MS, kFieldX, 134, 50),
        Label("Schriftgröße (Pixel)", kLabelX, 154, kLabelW, 10, V::IDC_FONT_PX_LABEL),
        Edit(V::IDC_FONT_PX, kFieldX, 152, 50),
        Label("Sprungweite (Pixel)", kLabelX, 172, kLabelW, 10, V::IDC_JUMP_PX_LABEL),
        Edit(V::IDC_JUMP_PX, kFieldX, 170, 50),
        Button("Farben", V::IDC_COLOURS, kFieldX, 190, 60, 14),
        Button("Details zur Wortliste", V::IDC_DETAILS, 210, 216, 220, 14),
        Item("BUTTON", "Jetzt üben", V::IDC_START, 210, 240, 220, 32, kChild | WS_TABSTOP | BS_PUSHBUTTON),
    });
}

// A namespace-scope object: its constructor runs during static initialisation, so the string and
// the template are registered before any pane asks for them.
const struct DiagnoseViewResources {
    DiagnoseViewResources()
    {
        const HINSTANCE module = pellix::ProgramResources();
        // 61224 is the prompt shown when no word list is chosen; the text is German and is
        // translated elsewhere.
        pellix::AddStrings(module, {
            {61224, "Bitte wählen Sie eine Wortliste aus, mit der Sie üben möchten."},
        });
        // Stored under the view's IDD, which is the id the view is created with.
        pellix::ui::RegisterDialogTemplate(module, CDiagnoseView::IDD, DiagnoseTemplate());
        // The tab pictures 354/355, "Jetzt üben" and "Aufgabenstellung" are the reading view's,
        // the old-homework notice 21243 the tree's: one drawing, one text each.
    }
} registrar;

} // namespace
