#include "pagewell/ReadingDialogResources.h"

#include "core/DialogLayout.h"
#include "pagewell/ExportAudioDataDlg.h"
#include "pagewell/FragenDialog.h"
#include "pagewell/LesenBelohnung.h"
#include "pagewell/LesenFarben.h"
#include "platform/base/Resources.h"
#include "platform/ui/Dialog.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace pagewell {

namespace {

using pellix::ui::DialogItem;
using pellix::ui::DialogTemplate;
using pellix::core::kModalDialogStyle;
using pellix::core::MakeDialogTemplate;
using pellix::ui::Text;

constexpr DWORD kVisible = WS_CHILD | WS_VISIBLE;
constexpr DWORD kColourButton = kVisible | WS_TABSTOP | BS_OWNERDRAW;

DialogTemplate ColoursTemplate()
{
    return MakeDialogTemplate(kModalDialogStyle, 280, 128, "Farbeinstellungen Lesetext", {
        // The preview's edits are laid over this hidden button's place.
        {"BUTTON", {}, static_cast<int>(CLesenFarben::kPreviewArea), 7, 7, 266, 32, WS_CHILD | BS_PUSHBUTTON},
        {"BUTTON", Text("Textmarkierung einstellen"), static_cast<int>(CLesenFarben::kCursorButton), 7, 46, 131, 24, kColourButton},
        {"BUTTON", Text("Fixationsmarke einstellen"), static_cast<int>(CLesenFarben::kFixationButton), 142, 46, 131, 24, kColourButton},
        {"BUTTON", Text("Textfarbe einstellen"), static_cast<int>(CLesenFarben::kTextButton), 7, 76, 131, 24, kColourButton},
        {"BUTTON", Text("Hintergrund einstellen"), static_cast<int>(CLesenFarben::kBackgroundButton), 142, 76, 131, 24, kColourButton},
        {"BUTTON", Text("Standard"), static_cast<int>(CLesenFarben::kStandardButton), 7, 107, 60, 14, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON},
        {"BUTTON", Text("OK"), IDOK, 159, 107, 55, 14, kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", Text("Abbrechen"), IDCANCEL, 218, 107, 55, 14, kVisible | WS_TABSTOP | BS_PUSHBUTTON},
    });
}

DialogTemplate QuestionTemplate()
{
    DialogTemplate t = MakeDialogTemplate(kModalDialogStyle, 300, 196, "Verständnisfrage zum Text", {});
    t.items.push_back({"EDIT", {}, static_cast<int>(CFragenDialog::kQuestionText), 7, 7, 286, 48,
                       kVisible | WS_TABSTOP | ES_MULTILINE | ES_READONLY});
    for (int i = 0; i < CFragenDialog::kAnswerButtons; ++i)
        t.items.push_back({"BUTTON", {}, static_cast<int>(CFragenDialog::kFirstAnswer) + i, 7, 60 + 22 * i, 286, 18,
                           kVisible | WS_TABSTOP | BS_PUSHBUTTON});
    t.items.push_back({"BUTTON", Text("Abbrechen"), IDCANCEL, 238, 175, 55, 14, kVisible | WS_TABSTOP | BS_PUSHBUTTON});
    return t;
}

DialogTemplate RewardTemplate()
{
    return MakeDialogTemplate(WS_POPUP | WS_BORDER | DS_MODALFRAME | DS_CENTER, 220, 86, nullptr, {
        {"STATIC", {}, static_cast<int>(CLesenBelohnung::kRightPicture), 7, 7, 22, 22, kVisible | SS_BITMAP},
        {"msctls_progress32", {}, static_cast<int>(CLesenBelohnung::kRightBar), 34, 12, 140, 12, kVisible | WS_BORDER},
        {"STATIC", {}, static_cast<int>(CLesenBelohnung::kRightCount), 180, 13, 33, 10, kVisible | SS_LEFT},
        {"STATIC", {}, static_cast<int>(CLesenBelohnung::kWrongPicture), 7, 34, 22, 22, kVisible | SS_BITMAP},
        {"msctls_progress32", {}, static_cast<int>(CLesenBelohnung::kWrongBar), 34, 39, 140, 12, kVisible | WS_BORDER},
        {"STATIC", {}, static_cast<int>(CLesenBelohnung::kWrongCount), 180, 40, 33, 10, kVisible | SS_LEFT},
        {"BUTTON", Text("Schließen"), IDCANCEL, 158, 65, 55, 14, kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON},
    });
}

DialogTemplate ExportTemplate()
{
    using D = CExportAudioDataDlg;
    return MakeDialogTemplate(kModalDialogStyle, 300, 112, "Audioprotokoll exportieren", {
        {"STATIC", Text("Zieldatei:"), -1, 7, 9, 50, 10, kVisible | SS_LEFT},
        {"EDIT", {}, static_cast<int>(D::kTarget), 7, 20, 226, 13, kVisible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
        {"BUTTON", Text("Durchsuchen"), static_cast<int>(D::kBrowse), 238, 19, 55, 14, kVisible | WS_TABSTOP | BS_PUSHBUTTON},
        {"BUTTON", Text("Audioqualität optimieren und Datei komprimieren"), static_cast<int>(D::kOptimize), 7, 40, 286, 12,
         kVisible | WS_TABSTOP | BS_AUTOCHECKBOX},
        {"STATIC", {}, static_cast<int>(D::kStatus), 7, 58, 286, 10, kVisible | SS_LEFT},
        {"msctls_progress32", {}, static_cast<int>(D::kProgress), 7, 70, 286, 10, kVisible | WS_BORDER},
        {"BUTTON", Text("Start"), IDOK, 179, 91, 55, 14, kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", Text("Abbrechen"), IDCANCEL, 238, 91, 55, 14, kVisible | WS_TABSTOP | BS_PUSHBUTTON},
    });
}

// A round face on white: green and smiling for right answers, red and frowning for wrong ones.
QImage Face(QColor colour, bool smiling)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(140), 2));
    p.setBrush(colour);
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(10, 10, 4, 4));
    p.drawEllipse(QRectF(18, 10, 4, 4));
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath mouth;
    mouth.moveTo(10, smiling ? 19 : 24);
    mouth.quadTo(16, smiling ? 26 : 17, 22, smiling ? 19 : 24);
    p.drawPath(mouth);
    return image;
}

} // namespace

void AddReadingDialogResources(HINSTANCE module)
{
    pellix::ui::RegisterDialogTemplate(module, CLesenFarben::IDD, ColoursTemplate());
    pellix::ui::RegisterDialogTemplate(module, CFragenDialog::IDD, QuestionTemplate());
    pellix::ui::RegisterDialogTemplate(module, CLesenBelohnung::IDD, RewardTemplate());
    pellix::ui::RegisterDialogTemplate(module, CExportAudioDataDlg::IDD, ExportTemplate());
    pellix::AddTypedResource<QImage>(module, pellix::ResourceKind::Bitmap, CLesenBelohnung::kRightPicture,
                                     std::make_shared<const QImage>(Face(QColor(60, 190, 60), true)));
    pellix::AddTypedResource<QImage>(module, pellix::ResourceKind::Bitmap, CLesenBelohnung::kWrongPicture,
                                     std::make_shared<const QImage>(Face(QColor(220, 60, 50), false)));
}

} // namespace pagewell
