// The reward-picture view's resources: its template, strings and the story and point icons (our
// own drawings).
#include "core/DialogLayout.h"
#include "pellix/app/PellixModule.h"
#include "pellix/reading/LesenRootView.h"
#include "pellix/reading/RewardRules.h"
#include "platform/ui/ComboBoxEx.h"
#include "platform/ui/IconResource.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

using pellix::core::Item;
using pellix::core::kChild;
using pellix::core::MakeDialogTemplate;
using pellix::ui::DialogTemplate;
using V = CLesenRootView;

// A child form built to sit inside its parent as a control.
constexpr DWORD kFormStyle = WS_CHILD | DS_CONTROL;

// Coordinates are in dialog units: story group with combo, collect button and title on the left,
// the points group on the right, then slogan, explanation and the picture list below.
DialogTemplate RootTemplate()
{
    std::vector<pellix::ui::DialogItem> items{
        Item("BUTTON", "Sammelgeschichte", -1, 8, 6, 300, 48, kChild | BS_GROUPBOX),
        Item("ComboBoxEx32", nullptr, V::kStoryCombo, 16, 19, 170, 120, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST),
        Item("BUTTON", "Zum Sammeln auswählen", V::kCollect, 194, 18, 106, 15, kChild | WS_TABSTOP | BS_PUSHBUTTON),
        Item("STATIC", nullptr, V::kStoryTitle, 16, 38, 284, 12, kChild | SS_LEFT),
        Item("BUTTON", "Punkte", -1, 316, 6, 112, 48, kChild | BS_GROUPBOX),
        Item("STATIC", "Lesen macht Spaß und lohnt sich!", V::kSlogan, 8, 59, 420, 20, kChild | SS_CENTER),
        Item("STATIC",
             "Für sieben Punkte gibt es ein neues Bild der Sammelgeschichte. Ein Doppelklick auf ein gesammeltes Bild "
             "zeigt es groß. Markierte gesammelte Bilder lassen sich drucken.",
             V::kExplanation, 8, 80, 420, 18, kChild | SS_LEFT),
        Item("SysListView32", nullptr, V::kPictures, 8, 102, 420, 186,
             kChild | WS_BORDER | WS_TABSTOP | LVS_ICON | LVS_SHOWSELALWAYS),
    };
    // Point statics start at x 322 inside the points group and sit 15 units apart, each 14 wide,
    // so there is one unit of gap between them.
    for (int i = 0; i < pellix::reading::kPointIcons; ++i)
        items.push_back(Item("STATIC", nullptr, static_cast<int>(V::kPointStatics[i]), 322 + i * 15, 24, 14, 14,
                             kChild | SS_BITMAP | SS_CENTERIMAGE));
    return MakeDialogTemplate(kFormStyle, 436, 296, nullptr, std::move(items));
}

// Transparent premultiplied ARGB, so that the corners around the drawings show through.
QImage Canvas(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Ten vertices, 36 degrees apart from straight up (-π/2), alternate between the outer and inner
// radius to form a five-pointed star.
QPainterPath Star(double cx, double cy, double outer, double inner)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? inner : outer;
        const QPointF p(cx + r * std::cos(angle), cy + r * std::sin(angle));
        if (i == 0)
            star.moveTo(p);
        else
            star.lineTo(p);
    }
    star.closeSubpath();
    return star;
}

// A point: a golden star.
QImage PointIcon(int size)
{
    QImage image = Canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawings use a 32 by 32 grid; scaling lets the same coordinates render at every icon
    // size.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(QColor(170, 110, 0), 1.5));
    p.setBrush(QColor(255, 200, 30));
    p.drawPath(Star(16, 17, 15, 6.5));
    return image;
}

// A story's picture frame: blue and with a bookmark while it is collected, green with a tick when
// complete, grey and empty when not begun.
QImage StoryIcon(int size, UINT icon)
{
    QImage image = Canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    // Grey is the default for any icon id other than the two coloured states.
    QColor frame(150, 150, 150), fill(235, 235, 235);
    if (icon == pellix::reading::kIconCurrentStory) {
        frame = QColor(40, 90, 180);
        fill = QColor(200, 225, 255);
    } else if (icon == pellix::reading::kIconStoryComplete) {
        frame = QColor(30, 130, 50);
        fill = QColor(205, 245, 210);
    }
    p.setPen(QPen(frame, 2.5));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(3, 5, 26, 22), 3, 3);
    if (icon == pellix::reading::kIconCurrentStory) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 60, 40));
        QPainterPath mark;
        // A ribbon hanging from the frame's top edge, with a V notch cut into its lower end.
        mark.moveTo(19, 2);
        mark.lineTo(26, 2);
        mark.lineTo(26, 17);
        mark.lineTo(22.5, 13);
        mark.lineTo(19, 17);
        mark.closeSubpath();
        p.drawPath(mark);
    } else if (icon == pellix::reading::kIconStoryComplete) {
        p.setPen(QPen(QColor(30, 130, 50), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(9, 16);
        tick.lineTo(14, 21);
        tick.lineTo(24, 10);
        p.drawPath(tick);
    }
    return image;
}

// A static object whose constructor runs during static initialisation and registers the strings,
// the dialog template and the icons with the program's resources.
const struct RewardResources {
    RewardResources()
    {
        const HINSTANCE module = pellix::ProgramResources();
        pellix::AddStrings(module, {
            {61299, "Wählen Sie bitte zuerst ein gesammeltes Bild aus, das gedruckt werden soll."},
            {61300, "Drucken"},
        });
        pellix::ui::RegisterDialogTemplate(module, CLesenRootView::IDD, RootTemplate());
        using namespace pellix::reading;
        // 2255, the story not begun, is the one "nothing yet" picture the word-list tree brings.
        for (UINT icon : {kIconCurrentStory, kIconStoryComplete})
            pellix::ui::AddIconResource(module, icon, [icon] {
                // icon is captured by value, so each registration draws its own story state; every
                // icon gets images at 32, 20 and 16 pixels.
                return std::vector<QImage>{StoryIcon(32, icon), StoryIcon(20, icon), StoryIcon(16, icon)};
            });
        pellix::ui::AddIconResource(module, kIconPoint,
                                    [] { return std::vector<QImage>{PointIcon(32), PointIcon(24), PointIcon(16)}; });
    }
} registrar;

} // namespace
