// The word-list editor's resources: its form, its strings, the word-list tree's icons (lists,
// marks, folders, the card box, the placeholder; our own drawings) and the program's no-drop cursor. The
// word-list exercise view uses the same icons and strings of the tree.
#include "core/DialogLayout.h"
#include "pellix/app/PellixModule.h"
#include "pellix/wordlists/ListEditorView.h"
#include "pellix/wordlists/TreeWortListCtrl.h"
#include "pellix/wordlists/WordListRules.h"
#include "platform/base/Resources.h"
#include "platform/ui/IconResource.h"
#include "platform/ui/ImageList.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <memory>

namespace {

using pellix::core::Item;
using pellix::core::kChild;
using pellix::core::MakeDialogTemplate;
using pellix::ui::DialogTemplate;
using namespace pellix::wordlists;

// Child window with DS_CONTROL so the form lives inside the view.
constexpr DWORD kFormStyle = WS_CHILD | DS_CONTROL;

// A 420 by 290 form. The button column is at x 10 with width 100, and the tree runs from 120 to
// 410, leaving a 10-unit margin on each side. The wider gaps before "Neuen Ordner" and
// "exportieren" set those buttons apart from the list buttons. The texts with id -1 are among
// those the view's colour handler paints white.
DialogTemplate EditorTemplate()
{
    using V = CListEditorView;
    constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
    constexpr DWORD kTreeStyle = kChild | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                 TVS_SHOWSELALWAYS;
    return MakeDialogTemplate(kFormStyle, 420, 290, nullptr, {
        Item("STATIC", "Wortlisten Editor", V::kHeading, 10, 6, 300, 23, kChild | SS_LEFT),
        Item("STATIC",
             "Hier können Sie neue Wortlisten erstellen oder vorhandene verändern.\nVerschieben Sie die Wortlisten "
             "mit der Maus in den gewünschten Ordner.",
             -1, 10, 30, 400, 18, kChild | SS_LEFT),
        Item("STATIC",
             "Leere Ordner werden beim Verlassen dieser Ansicht automatisch gelöscht.\nMorvath - Originaldateien "
             "können nicht verändert oder gelöscht werden.",
             -1, 10, 52, 400, 18, kChild | SS_LEFT),
        Item("BUTTON", "Liste bearbeiten", V::kEditButton, 10, 80, 100, 16, kButton),
        Item("BUTTON", "Neue Liste anlegen", V::kNewButton, 10, 100, 100, 16, kButton),
        Item("BUTTON", "Liste löschen", V::kDeleteButton, 10, 120, 100, 16, kButton),
        Item("BUTTON", "Neuen Ordner anlegen", V::kNewFolderButton, 10, 148, 100, 16, kButton),
        Item("BUTTON", "Wortlisten exportieren", V::kExportButton, 10, 176, 100, 16, kButton),
        Item("SysTreeView32", nullptr, V::kTree, 120, 80, 290, 200, kTreeStyle),
    });
}

// --- Icons, drawn on a 20-unit square.

void Sheet(QPainter& p, QColor paper, QColor lines)
{
    // A page whose top-right corner is cut from (12.5, 1.5) to (16, 5). Its four ruled lines, at y
    // 7, 10, 13 and 16, take the caller's colour, so plain and practised lists differ in the lines
    // alone.
    p.setPen(QPen(QColor(80, 90, 110), 1.1));
    p.setBrush(paper);
    QPainterPath page;
    page.moveTo(4, 1.5);
    page.lineTo(12.5, 1.5);
    page.lineTo(16, 5);
    page.lineTo(16, 18.5);
    page.lineTo(4, 18.5);
    page.closeSubpath();
    p.drawPath(page);
    p.setPen(QPen(lines, 1.2));
    for (double y : {7.0, 10.0, 13.0, 16.0})
        p.drawLine(QPointF(6.5, y), QPointF(13.5, y));
}

// The tab is drawn first and the body over it. The tab spans y 3.5 to 7.5 and the body starts at
// 5.5, so only its top 2 units show, in a shade darker than the body. The outline is darker still.
void Folder(QPainter& p, QColor body)
{
    p.setPen(QPen(body.darker(160), 1.1));
    p.setBrush(body.darker(115));
    p.drawRoundedRect(QRectF(1.5, 3.5, 8, 4), 1, 1);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 5.5, 17, 12), 1.2, 1.2);
}

void Tick(QPainter& p, QColor colour)
{
    // Round caps and joins keep the thick three-point tick smooth at every size.
    p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(9, 13), QPointF(12, 16.5), QPointF(18, 8.5)}));
}

// Everything is drawn on a 20-unit square scaled to the requested size. At 32 pixels the factor is
// 1.6, so the corner point (16, 5) lands on (25.6, 8). An id without a case gives a fully
// transparent image.
QImage PaintListIcon(int icon, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 20.0, size / 20.0);
    switch (icon) {
    // A pencil laid across the lower right of the page.
    case kIconEditor:
        Sheet(p, QColor(255, 255, 250), QColor(120, 140, 190));
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(240, 190, 40));
        p.drawPolygon(QPolygonF({QPointF(9, 17), QPointF(17, 7), QPointF(19, 9), QPointF(11, 19), QPointF(8.5, 19.5)}));
        break;
    case kIconList:
        Sheet(p, QColor(255, 255, 250), QColor(120, 140, 190));
        break;
    case kIconPractised:
        Sheet(p, QColor(255, 255, 250), QColor(170, 180, 200));
        Tick(p, QColor(40, 150, 60));
        break;
    // The last list differs from a practised one by its cream paper and orange tick.
    case kIconLastList:
        Sheet(p, QColor(255, 244, 205), QColor(170, 180, 200));
        Tick(p, QColor(230, 120, 20));
        break;
    case kIconFolder:
        Folder(p, QColor(245, 200, 80));
        break;
    case kIconHomeworkFolder: {
        // A blue folder with a white "H" drawn in strokes: resources are painted before the
        // toolkit has its fonts.
        Folder(p, QColor(120, 170, 230));
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 8.5), QPointF(7, 15));
        p.drawLine(QPointF(13, 8.5), QPointF(13, 15));
        p.drawLine(QPointF(7, 11.75), QPointF(13, 11.75));
        break;
    }
    case kIconCardBoxFolder: {
        // A green folder with a white arrow turning back on itself: the words to practise again.
        Folder(p, QColor(120, 190, 110));
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt angles are in sixteenths of a degree: the arc starts at 60° and runs 270°. The 90°
        // left open at the upper right is where the arrowhead triangle sits.
        p.drawArc(QRectF(6.5, 7.5, 7, 7), 60 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(12.2, 6.4), QPointF(15.2, 9.2), QPointF(11.3, 10.2)}));
        break;
    }
    // The page area of Sheet without the cut corner, dashed and grey, with one bar instead of
    // ruled lines.
    case kIconPlaceholder:
        p.setPen(QPen(QColor(150, 150, 150), 1.1, Qt::DashLine));
        p.setBrush(QColor(245, 245, 245));
        p.drawRect(QRectF(4, 1.5, 12, 17));
        p.setPen(QPen(QColor(150, 150, 150), 1.6));
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
        break;
    default:
        break;
    }
    return image;
}

// Constructed during static initialisation, so the strings, the form, the icons and the cursor are
// registered before a view asks for them.
const struct ListEditorResources {
    ListEditorResources()
    {
        const HINSTANCE module = pellix::ProgramResources();
        // The texts the editor view shows in its message boxes, stored in German under these ids.
        pellix::AddStrings(module, {
            {61225, "Es ist kein Element ausgewählt."},
            {61243, "Es ist keine Wortliste ausgewählt."},
            {61244, "Wollen Sie diese Wortliste wirklich löschen?"},
            {61247, "Bitte wählen Sie zuerst eine Wortliste aus."},
            {61248, "Dies ist eine original Morvath Datei und kann nicht verändert werden"},
            {61266, "Dies ist eine original Morvath Datei und kann nicht gelöscht werden"},
            {61275, "Für diesen Element gibt es keine Detailinformationen"},
            {61278, "Konnte Ordner nicht umbenennen."},
            {61279, "Dieser Name existiert bereits"},
            {61286, "Zu wiederholende Buchstaben \\ Wörter"},
            {61290, "Sie können einen Ordner nicht löschen. Wählen Sie eine Wortliste aus."},
        });
        pellix::ui::RegisterDialogTemplate(module, CListEditorView::IDD, EditorTemplate());
        // These are the ids the editor view loads into its image list, along with the marks the
        // tree uses. Each id gets a generator returning the same drawing at 20, 32 and 40 pixels.
        // The lambda captures icon by value because it outlives the loop variable.
        for (int icon : {kIconEditor, kIconList, kIconPractised, kIconLastList, kIconFolder, kIconHomeworkFolder,
                         kIconCardBoxFolder, kIconPlaceholder})
            pellix::ui::AddIconResource(module, static_cast<UINT>(icon), [icon] {
                return std::vector<QImage>{PaintListIcon(icon, 20), PaintListIcon(icon, 32), PaintListIcon(icon, 40)};
            });
        // The no-drop cursor image is kept as a shared constant image under the tree control's
        // cursor id.
        pellix::AddTypedResource<QImage>(module, pellix::ResourceKind::Cursor, CTreeWortListCtrl::kNoDropCursor,
                                         std::make_shared<const QImage>(pellix::ui::NoDropCursorImage()));
    }
} registrar;

} // namespace
