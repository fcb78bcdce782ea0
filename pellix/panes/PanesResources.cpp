// The panes' resources: the welcome, homework-lock and language-strip templates, their strings,
// the welcome picture and the language buttons' icons (our own drawings).
#include "core/DialogLayout.h"
#include "pellix/app/PellixModule.h"
#include "pellix/panes/Home.h"
#include "pellix/panes/LanguageStrip.h"
#include "pellix/panes/LockOnlyHAView.h"
#include "pellix/panes/SprachSelectorView.h"
#include "platform/ui/IconResource.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

using pellix::core::Item;
using pellix::core::kChild;
using pellix::core::MakeDialogTemplate;
using pellix::ui::DialogTemplate;

// Each template is a child window, and DS_CONTROL lets it sit inside its parent like a control.
constexpr DWORD kFormStyle = WS_CHILD | DS_CONTROL;

DialogTemplate HomeTemplate()
{
    using H = CHome;
    // All seven controls are centred on x = 200 of the 400-wide form, for example 150 + 100/2 and
    // 20 + 360/2. CHome::OnSize keeps that centre at any width.
    return MakeDialogTemplate(kFormStyle, 400, 290, nullptr, {
        Item("STATIC", nullptr, H::kPicture, 150, 10, 100, 75, kChild | SS_BITMAP | SS_CENTERIMAGE),
        Item("STATIC", "Willkommen beim Lesetraining!", H::kWelcome, 20, 92, 360, 20, kChild | SS_CENTER),
        Item("STATIC", "Wählen Sie mit der Maus das gewünschte Element in der linken Ansicht aus", H::kHint,
             20, 118, 360, 10, kChild | SS_CENTER),
        Item("BUTTON", "Programmbeschreibung\nzum Ausdrucken", H::kDescription, 140, 136, 120, 24,
             kChild | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE),
        Item("STATIC", "Pellix - Lesen lernen Schritt für Schritt", H::kTitle, 20, 180, 360, 20, kChild | SS_CENTER),
        Item("STATIC", "Lesetraining", H::kEdition, 20, 204, 360, 40, kChild | SS_CENTER),
        Item("STATIC", "Ein Übungsprogramm für Kinder und für das Training nach Hirnverletzungen", H::kMaker,
             20, 252, 360, 10, kChild | SS_CENTER),
    });
}

DialogTemplate LockTemplate()
{
    using L = CLockOnlyHAView;
    constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
    // Both buttons share left 290 and width 120. The room above y 190 is where the pane draws its
    // texts, and PlaceButtons moves the buttons down from these places only.
    return MakeDialogTemplate(kFormStyle, 420, 290, nullptr, {
        Item("BUTTON", "Hausaufgabe später erledigen", L::kLater, 290, 190, 120, 18, kButton),
        Item("BUTTON", "Hausaufgabe bearbeiten", L::kWorkOn, 290, 214, 120, 18, kButton),
    });
}

DialogTemplate StripTemplate()
{
    // Height 5 + 17 * 5 = 90. The buttons start at y 3, 20, 37, 54 and 71, so the last one ends at
    // 86 and leaves 4 below.
    DialogTemplate t = MakeDialogTemplate(kFormStyle, 120, 5 + 17 * static_cast<int>(pellix::panes::kStripButtons.size()), nullptr, {});
    int y = 3;
    for (const auto& button : pellix::panes::kStripButtons) {
        // These are owner-drawn buttons in kStripButtons' order with that table's ids, so the
        // template and the strip's rules always name the same buttons.
        t.items.push_back(Item("BUTTON", button.text, static_cast<int>(button.nId), 3, y, 114, 15,
                               kChild | WS_TABSTOP | BS_OWNERDRAW));
        y += 17;
    }
    return t;
}

// The welcome picture: an open book with a few lines of letters and a pencil on white.
QImage WelcomePicture()
{
    // The white fill matches the pane's white, so no frame shows around the picture in its centred
    // control.
    QImage image(150, 112, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 70, 140), 2));
    p.setBrush(QColor(235, 242, 255));
    QPainterPath left, right;
    // The two pages mirror each other about x = 75, and their shared spine runs from (75,28) to
    // (75,98).
    left.moveTo(75, 28);
    left.cubicTo(55, 18, 30, 18, 12, 26);
    left.lineTo(12, 96);
    left.cubicTo(30, 88, 55, 88, 75, 98);
    left.closeSubpath();
    right.moveTo(75, 28);
    right.cubicTo(95, 18, 120, 18, 138, 26);
    right.lineTo(138, 96);
    right.cubicTo(120, 88, 95, 88, 75, 98);
    right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(QPen(QColor(120, 140, 180), 2));
    // Five rows of letters at y 38, 49, 60, 71 and 82 are drawn on each page.
    for (int row = 0; row < 5; ++row) {
        const int y = 38 + row * 11;
        p.drawLine(22, y, 66, y);
        p.drawLine(84, y, 128, y);
    }
    // The thick orange line is the pencil's body, and the short dark line at its lower end is the
    // tip.
    p.setPen(QPen(QColor(200, 110, 20), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(108, 104), QPointF(140, 72));
    p.setPen(QPen(QColor(60, 60, 60), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(104, 108), QPointF(108, 104));
    return image;
}

// The language buttons' icons: a speech bubble, blue on the normal buttons, orange with a tick on
// the current one, grey on disabled ones.
QImage Bubble(int size, QColor fill, bool tick)
{
    // Starting fully transparent lets only the bubble show on the button's own background.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The bubble is drawn in a 32-unit space and scaled, so the same paths give the 32 and 16
    // pixel images (factor 0.5 for 16).
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(fill.darker(150), 2));
    p.setBrush(fill);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(3, 4, 26, 18), 6, 6);
    QPainterPath tail;
    tail.moveTo(9, 20);
    tail.lineTo(7, 29);
    tail.lineTo(16, 21);
    tail.closeSubpath();
    // Uniting the tail with the bubble leaves one outline with no seam where they overlap.
    p.drawPath(bubble.united(tail));
    if (tick) {
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath t;
        t.moveTo(9, 13);
        t.lineTo(14, 18);
        t.lineTo(23, 8);
        p.drawPath(t);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QRectF(9 + 6 * i, 11.5, 3.5, 3.5));
    }
    return image;
}

// All these resources are registered once, when this file's static object is initialised, into the
// program's resource module.
const struct PanesResources {
    PanesResources()
    {
        const HINSTANCE module = pellix::ProgramResources();
        // Ids 61557 and 61558 are the kLoadedText and kChoiceText that LockOnlyHAView translates
        // and draws.
        pellix::AddStrings(module, {
            {61303, "Lade Daten ..."},
            {61557, "Eine Hausaufgabe ist geladen."},
            {61558, "Es kann momentan nur diese\r\nHausaufgabe bearbeitet werden.\r\n\r\nBitte wählen Sie eine der\r\nfolgenden Möglichkeiten:"},
        });
        // Each template is registered under its view's IDD, the id its CFormView constructor
        // passes.
        pellix::ui::RegisterDialogTemplate(module, CHome::IDD, HomeTemplate());
        pellix::ui::RegisterDialogTemplate(module, CLockOnlyHAView::IDD, LockTemplate());
        pellix::ui::RegisterDialogTemplate(module, CSprachSelectorView::IDD, StripTemplate());
        // The picture is registered under kPictureBitmap, the id that CHome::ShowPicture loads
        // with LoadBitmap.
        pellix::AddTypedResource<QImage>(module, pellix::ResourceKind::Bitmap, CHome::kPictureBitmap,
                                         std::make_shared<const QImage>(WelcomePicture()));
        const QColor blue(70, 120, 200), orange(240, 140, 40), grey(170, 170, 170);
        // Each icon carries a 32 and a 16 pixel image of the same drawing.
        pellix::ui::AddIconResource(module, CSprachSelectorView::kIconNormal, {Bubble(32, blue, false), Bubble(16, blue, false)});
        pellix::ui::AddIconResource(module, CSprachSelectorView::kIconCurrent, {Bubble(32, orange, true), Bubble(16, orange, true)});
        pellix::ui::AddIconResource(module, CSprachSelectorView::kIconDisabled, {Bubble(32, grey, false), Bubble(16, grey, false)});
    }
} registrar;

} // namespace
