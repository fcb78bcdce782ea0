// The editor module's dialog templates and icons (our own layouts and drawings).
#include "core/DialogLayout.h"
#include "craftbay/EditorIds.h"

#include "platform/base/Resources.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/IconResource.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

using pellix::core::Combo;
using pellix::core::Edit;
using pellix::core::kChild;
using pellix::core::kModalDialogStyle;
using pellix::core::MakeDialogTemplate;
using pellix::core::ReadOnlyEdit;
using pellix::ui::DialogItem;
using pellix::ui::DialogTemplate;
using pellix::ui::Text;
namespace I = craftbay::ids;

// Child windows the Tab key reaches.
constexpr DWORD kTab = kChild | WS_TABSTOP;
// Multiline edits with a border and vertical scrolling. ES_WANTRETURN makes Enter insert a line
// break instead of pressing the default button.
constexpr DWORD kMultiEdit = kTab | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;

// This editor's labels are 8 units high and its buttons 14.
DialogItem Label(const char* text, int x, int y, int cx, int cy = 8, int id = -1)
{
    // A label that code never addresses keeps id -1.
    return pellix::core::Label(text, x, y, cx, cy, id);
}
DialogItem Button(const char* text, int id, int x, int y, int cx, DWORD extra = 0)
{
    // extra adds styles such as BS_DEFPUSHBUTTON or WS_DISABLED to the fixed 14-unit height.
    return pellix::core::Button(text, id, x, y, cx, 14, extra);
}

DialogTemplate TextEditorTemplate()
{
    // OK starts disabled. The question count is a read-only edit without WS_TABSTOP, so Tab skips
    // it.
    return MakeDialogTemplate(kModalDialogStyle, 330, 258, "Lesetext erstellen", {
        Label("Buch:", 7, 9, 50),
        ReadOnlyEdit(I::kBookTitle, 60, 7, 263, 12),
        Label("Überschrift:", 7, 25, 50),
        Edit(I::kHeading, 60, 23, 168, 12),
        // The heading field stops at its limit: the note says where, or that the heading is taken.
        Label("(höchstens 40 Zeichen)", 232, 21, 91, 18, I::kHeadingNote),
        Label("Beschreibung:", 7, 41, 50),
        Edit(I::kDescription, 60, 39, 263, 12),
        Label("Text des Kapitels:", 7, 57, 100),
        {"EDIT", {}, I::kText, 7, 67, 316, 142, kMultiEdit},
        Label("Fragen:", 7, 218, 36),
        {"EDIT", {}, I::kQuestionCount, 44, 216, 16, 12, kChild | WS_BORDER | ES_READONLY},
        Button("Fragen zum Text", I::kQuestionsButton, 63, 215, 88),
        Button("Textdatei importieren", I::kImportButton, 155, 215, 78),
        Button("Neu segmentieren", I::kResegmentButton, 235, 215, 88),
        {"BUTTON", Text("Hilfe"), I::kHelpButton, 7, 237, 50, 14, WS_CHILD | WS_TABSTOP},
        Button("OK", IDOK, 189, 237, 65, BS_DEFPUSHBUTTON | WS_DISABLED),
        Button("Abbrechen", IDCANCEL, 258, 237, 65),
    });
}

DialogTemplate SegmentTemplate()
{
    // The only one of these dialogs with WS_THICKFRAME, so it can be resized. With
    // LVS_SHAREIMAGELISTS the list view does not destroy its image lists when the list is
    // destroyed.
    return MakeDialogTemplate(kModalDialogStyle | WS_THICKFRAME, 300, 254, "Silbenweise Segmentieren", {
        Label("%s % der Wörter wurden automatisch segmentiert. Bearbeiten Sie hier die ausgewählten Wörter wie folgt "
              "nach:",
              7, 5, 286, 18, I::kShareText),
        {"SysListView32", {}, I::kWordList, 7, 26, 200, 176,
         kTab | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS},
        Label("Rot markierte Wörter kennt die Wortdatenbank nicht. Lassen Sie sich Vorschläge machen oder trennen "
              "Sie die Wörter unten selbst.",
              213, 26, 80, 66, I::kHintText),
        Button("Vorschläge Erstellen", I::kProposalsButton, 213, 96, 80),
        Button("Rückgängig", I::kUndoButton, 213, 114, 80),
        Label("Unbearbeitet übernehmen bis zur Länge:", 213, 136, 80, 26, I::kTakeOverLabel),
        Combo(I::kTakeOverCombo, 213, 164, 80, 100),
        Label("Segmentierung (Trennzeichen '-'):", 7, 207, 200),
        Edit(I::kSegmentEdit, 7, 217, 146, 12),
        Button("Übernehmen", I::kAcceptButton, 157, 216, 50),
        Button("Hilfe", I::kHelpButton, 7, 235, 45),
        Button("OK", IDOK, 168, 235, 60, BS_DEFPUSHBUTTON),
        Button("Abbrechen", IDCANCEL, 233, 235, 60),
    });
}

DialogTemplate NewBookTemplate()
{
    // OK starts disabled, and the empty label under the title gets its text from the dialog's
    // code.
    return MakeDialogTemplate(kModalDialogStyle, 230, 136, "Buch einfügen", {
        Label("Titel des Buches:", 7, 7, 110),
        // The title field stops at its limit: the note says where.
        Label("(höchstens 35 Zeichen)", 120, 7, 103),
        Edit(I::kBookTitle, 7, 17, 216, 12),
        // Empty until the title typed is another book's: a grey OK says why.
        Label("", 7, 31, 216, 10, I::kBookTitleTaken),
        Label("Beschreibung:", 7, 47, 150),
        {"EDIT", {}, I::kBookDescription, 7, 57, 216, 52, kMultiEdit},
        Button("OK", IDOK, 104, 115, 58, BS_DEFPUSHBUTTON | WS_DISABLED),
        Button("Abbrechen", IDCANCEL, 165, 115, 58),
    });
}

DialogTemplate NewKapitelTemplate()
{
    // OK starts disabled here too.
    return MakeDialogTemplate(kModalDialogStyle, 250, 118, "Kapitel hinzufügen", {
        Label("Überschrift:", 7, 9, 55),
        Edit(I::kHeading, 65, 7, 178, 12),
        Label("Beschreibung:", 7, 27, 55),
        Edit(I::kDescription, 65, 25, 178, 12),
        Label("Textdatei:", 7, 45, 55),
        Edit(I::kTextFile, 65, 43, 124, 12),
        Button("Durchsuchen", I::kBrowse, 193, 42, 50),
        Button("OK", IDOK, 124, 97, 58, BS_DEFPUSHBUTTON | WS_DISABLED),
        Button("Abbrechen", IDCANCEL, 185, 97, 58),
    });
}

DialogTemplate FragenEditorTemplate()
{
    // LBS_NOTIFY makes the list box send selection and double-click notifications to the dialog.
    return MakeDialogTemplate(kModalDialogStyle, 280, 160, "Verständnisfragen zum Text", {
        Label("Fragen zu diesem Kapitel:", 7, 7, 180),
        {"LISTBOX", {}, I::kQuestionList, 7, 17, 190, 118, kTab | WS_BORDER | WS_VSCROLL | LBS_NOTIFY},
        Button("Neue Frage erstellen", I::kNewQuestion, 201, 17, 76),
        Button("Frage bearbeiten", I::kEditQuestion, 201, 35, 76),
        Button("Frage löschen", I::kDeleteQuestion, 201, 53, 76),
        Button("OK", IDOK, 150, 141, 60, BS_DEFPUSHBUTTON),
        Button("Abbrechen", IDCANCEL, 213, 141, 60),
    });
}

DialogTemplate EditFrageTemplate()
{
    // TVS_SHOWSELALWAYS keeps the selected answer highlighted while the buttons have the focus.
    // The empty instruction label gets its text from the dialog's code.
    return MakeDialogTemplate(kModalDialogStyle, 280, 196, "Verständnisfrage zum Text", {
        Label("Frage:", 7, 7, 100),
        {"EDIT", {}, I::kQuestionEdit, 7, 17, 266, 26, kMultiEdit},
        Label("Antworten:", 7, 49, 100),
        {"SysTreeView32", {}, I::kAnswerTree, 7, 59, 190, 96, kTab | WS_BORDER | TVS_SHOWSELALWAYS},
        Button("hinzufügen", I::kAddAnswer, 203, 59, 70),
        Button("bearbeiten", I::kEditAnswer, 203, 77, 70),
        Button("löschen", I::kDeleteAnswer, 203, 95, 70),
        Label("", 7, 160, 266, 16, I::kInstruction),
        Button("OK", IDOK, 150, 177, 60, BS_DEFPUSHBUTTON),
        Button("Abbrechen", IDCANCEL, 213, 177, 60),
    });
}

DialogTemplate AntwortTemplate()
{
    // The check box is built with the core Button at 10 units high, not this editor's 14-unit
    // helper. BS_AUTOCHECKBOX toggles it on each click.
    return MakeDialogTemplate(kModalDialogStyle, 240, 92, "Antworttext bearbeiten", {
        Label("Antwort:", 7, 7, 100),
        {"EDIT", {}, I::kAnswerEdit, 7, 17, 226, 26, kMultiEdit},
        pellix::core::Button("Dies ist die richtige Antwort", I::kRightAnswerCheck, 7, 50, 200, 10, BS_AUTOCHECKBOX),
        Button("OK", IDOK, 110, 71, 60, BS_DEFPUSHBUTTON),
        Button("Abbrechen", IDCANCEL, 173, 71, 60),
    });
}

// A round badge in the colour with a white mark drawn by `mark`, at every size the lists use.
template <typename Mark>
std::vector<QImage> Badge(QColor colour, Mark mark)
{
    std::vector<QImage> sizes;
    // One image per size, each drawn in full: 16, 25 and 32 pixels.
    for (int size : {16, 25, 32}) {
        QImage image(size, size, QImage::Format_ARGB32);
        // Transparent fill keeps the corners outside the circle see-through.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Inset by half a pixel and one pixel smaller, so the antialiased edge stays inside the
        // image.
        p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
        p.setPen(QPen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The mark functions draw in a 16 by 16 space; the scale maps it onto each size, for
        // example by 2 at 32 and by 1.5625 at 25.
        p.scale(size / 16.0, size / 16.0);
        mark(p);
        sizes.push_back(image);
    }
    return sizes;
}

// A tick through three points, with round joins from the pen.
void Tick(QPainter& p) { p.drawPolyline(QPolygonF({{4, 8.5}, {7, 11.5}, {12, 5}})); }
void Cross(QPainter& p)
{
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
}
void Dash(QPainter& p) { p.drawLine(QPointF(4, 8), QPointF(12, 8)); }
void Pencil(QPainter& p)
{
    p.drawLine(QPointF(4.5, 11.5), QPointF(11, 5));
    p.drawPoint(QPointF(4, 12));
}
// With no brush the bar is only outlined.
void Bar(QPainter& p) { p.drawRect(QRectF(4, 6, 8, 4)); }
void Question(QPainter& p)
{
    // Two curves form the hook of a question mark, and the point below it is its dot.
    QPainterPath path;
    path.moveTo(5.5, 6);
    path.cubicTo(5.5, 3, 10.5, 3, 10.5, 6);
    path.cubicTo(10.5, 8, 8, 8, 8, 10);
    p.drawPath(path);
    p.drawPoint(QPointF(8, 12.5));
}

// Runs once while the library's static objects are initialised; the bool exists only so that the
// lambda runs.
const bool g_registered = [] {
    // The same module name, "craftbay", that CraftbayModule.cpp registers its strings under.
    const HINSTANCE module = pellix::RegisterResourceModule("craftbay");
    // Each template is registered under its dialog id from EditorIds.h.
    pellix::ui::RegisterDialogTemplate(module, I::kTextEditorDialog, TextEditorTemplate());
    pellix::ui::RegisterDialogTemplate(module, I::kSegmentDialog, SegmentTemplate());
    pellix::ui::RegisterDialogTemplate(module, I::kNewBookDialog, NewBookTemplate());
    pellix::ui::RegisterDialogTemplate(module, I::kNewKapitelDialog, NewKapitelTemplate());
    pellix::ui::RegisterDialogTemplate(module, I::kFragenEditorDialog, FragenEditorTemplate());
    pellix::ui::RegisterDialogTemplate(module, I::kEditFrageDialog, EditFrageTemplate());
    pellix::ui::RegisterDialogTemplate(module, I::kAntwortDialog, AntwortTemplate());
    // The raw ids here are those in kSegmentIcons, in the same order: eight badges, three of them
    // grey.
    pellix::ui::AddIconResource(module, 662, [] { return Badge(QColor(120, 120, 120), Dash); });
    pellix::ui::AddIconResource(module, 656, [] { return Badge(QColor(120, 120, 120), Bar); });
    pellix::ui::AddIconResource(module, 633, [] { return Badge(QColor(210, 40, 40), Cross); });
    pellix::ui::AddIconResource(module, 667, [] { return Badge(QColor(40, 150, 60), Pencil); });
    pellix::ui::AddIconResource(module, 665, [] { return Badge(QColor(150, 150, 150), Tick); });
    pellix::ui::AddIconResource(module, 666, [] { return Badge(QColor(40, 110, 200), Pencil); });
    pellix::ui::AddIconResource(module, 1505, [] { return Badge(QColor(220, 160, 20), Bar); });
    pellix::ui::AddIconResource(module, 1506, [] { return Badge(QColor(90, 170, 230), Question); });
    // The answer badges reuse the looks of the tick and the red cross, under their own ids.
    pellix::ui::AddIconResource(module, I::kRightAnswerIcon, [] { return Badge(QColor(40, 150, 60), Tick); });
    pellix::ui::AddIconResource(module, I::kWrongAnswerIcon, [] { return Badge(QColor(210, 40, 40), Cross); });
    return true;
}();

} // namespace
