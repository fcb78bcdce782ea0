// The start-up's and the About box's resources: the document strings and the program icon
// (id 128), the About box (dialog 100), the folder and profile names and the start-up messages.
#include "core/DialogLayout.h"
#include "pellix/app/AboutDlg.h"
#include "pellix/app/PellixModule.h"
#include "platform/ui/Controls.h"
#include "platform/ui/IconResource.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

using pellix::core::Item;
using pellix::core::kChild;
using pellix::core::kDefButton;
using pellix::core::kModalDialogStyle;
using pellix::core::Label;
using pellix::core::MakeDialogTemplate;

pellix::ui::DialogTemplate AboutTemplate()
{
    using A = CAboutDlg;
    return MakeDialogTemplate(kModalDialogStyle, 300, 190, "Info über Pellix", {
        Item("STATIC", nullptr, 2001, 8, 8, 21, 20, kChild | SS_ICON),
        Label("Talvoro Pellix - Lesetraining", 36, 8, 200, 10),
        Item("STATIC", nullptr, A::kIdVersion, 36, 20, 200, 10, kChild | SS_LEFT),
        Item("STATIC", nullptr, A::kIdSecondLine, 36, 32, 200, 10, kChild | SS_LEFT),
        Item("SysListView32", nullptr, A::kIdList, 8, 46, 284, 118,
             kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL),
        Item("BUTTON", "OK", IDOK, 242, 170, 50, 14, kDefButton),
    });
}

// The program icon: an open book with a reading line, drawn for this program.
QImage ProgramIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(QColor(30, 60, 120), 1.5));
    p.setBrush(QColor(250, 250, 240));
    QPainterPath left;
    left.moveTo(16, 9);
    left.quadTo(9, 5, 3, 7);
    left.lineTo(3, 26);
    left.quadTo(9, 24, 16, 28);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(16, 9);
    right.quadTo(23, 5, 29, 7);
    right.lineTo(29, 26);
    right.quadTo(23, 24, 16, 28);
    right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(QPen(QColor(220, 70, 40), 2.0));
    p.drawLine(QPointF(6, 15), QPointF(13, 16));
    p.setPen(QPen(QColor(120, 120, 120), 1.0));
    p.drawLine(QPointF(6, 19), QPointF(13, 20));
    p.drawLine(QPointF(19, 16), QPointF(26, 15));
    p.drawLine(QPointF(19, 20), QPointF(26, 19));
    return image;
}

struct AppResources {
    AppResources()
    {
        const HINSTANCE module = pellix::ProgramResources();
        pellix::AddStrings(module, {
            // The document strings of the one template: title, document name, new-file name,
            // filter name, extension.
            {128, "Pellix\nLastData\nLastData\nPellix-Profil (*.pdt)\n.pdt"},
            // The program's title, which core's placeholder of the same id stands in for: the
            // name measurements and the editor's boxes carry.
            {15000, "Pellix"},
            {21401, "Die verwendete Bildschirm - Farbtiefe dieses Computers ist sehr gering!\nSie beträgt nur %s "
                    "Farben, es werden jedoch mindestens 65536 Farben empfohlen, um eine optimale Funktion des "
                    "Programms zu ermöglichen.\nHinweis: Sie können diese Einstellung in der "
                    "Systemsteuerung\\Anzeige vornehmen."},
            {27078, "Texte"},
            {27082, "Vorlagen"},
            {61204, "LastData.pdt"},
            {61235, "Lesetexte.book"},
            {61236, "2 Buchstaben"},
            {61237, "3 Buchstaben"},
            {61238, "4 Buchstaben"},
            {61239, "6 Buchstaben"},
            {61240, "Silbenweise"},
            {61241, "Wörter ohne Limit"},
            {61271, "Informationen über gelesene Texte, aktuelle Einstellungen und Standardparameter auf "
                    "Anfangswerte zurücksetzen?"},
            {61274, "Silbenweise (Silbenkern)"},
            {61277, "Das Hauptfenster des Programms konnte nicht erstellt werden.\nDas Lernerprofil wurde nicht "
                    "verändert. Starten Sie das Programm erneut."},
            {61536, "Talvoro Pellix Hilfesystem - Seite %s"},
        });
        pellix::ui::RegisterDialogTemplate(module, CAboutDlg::IDD, AboutTemplate());
        pellix::ui::AddIconResource(module, 128, {ProgramIcon(32), ProgramIcon(16), ProgramIcon(48)});
    }
};

const AppResources g_appResources;

} // namespace
