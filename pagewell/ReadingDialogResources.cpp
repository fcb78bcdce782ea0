/*
 * Builds the dialog templates for the reading window, its tool bar, the colour, question, reward
 * and export dialogs and the review panel, and paints the status icons and reward faces with Qt.
 * Each template is a value built from item rows (class, text, id, position, size, style) or from
 * the core helpers Button, Label, Edit and Bar. AddReadingDialogResources registers each template
 * on the given module under its dialog class's IDD. It also stores the icons and faces under the
 * ids the review panel and the reward dialog use. The icons are vector drawings on a 32-unit grid,
 * scaled to each requested size.
 */
#include "pagewell/ReadingDialogResources.h"

#include "core/DialogLayout.h"
#include "pagewell/ExportAudioDataDlg.h"
#include "pagewell/FragenDialog.h"
#include "pagewell/LesenBelohnung.h"
#include "pagewell/LesenDetailsDocDlg.h"
#include "pagewell/LesenFarben.h"
#include "pagewell/LesenLeiste.h"
#include "pagewell/LesenReadOnly2.h"
#include "platform/base/Resources.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/IconResource.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace pagewell {

namespace {

using pellix::core::Bar;
using pellix::core::Button;
using pellix::core::Edit;
using pellix::core::kButton;
using pellix::core::kCheck;
using pellix::core::kChild;
using pellix::core::kModalDialogStyle;
using pellix::core::Label;
using pellix::core::MakeDialogTemplate;
using pellix::ui::DialogTemplate;
using pellix::ui::Text;

// The reading window: a frameless page whose control the window places itself; the cancel
// button is there for Esc and stays hidden.
DialogTemplate ReadingTemplate()
{
    using W = CLesenReadOnly2;
    // The text control is an owner-drawn button. The status line spans the top edge and the note
    // the bottom edge (228 + 10 = 238 of 240). IDCANCEL has no WS_VISIBLE and a 1x1 size, so it
    // exists for Esc without taking room.
    return MakeDialogTemplate(WS_POPUP | DS_MODALFRAME, 320, 240, nullptr, {
        {"BUTTON", {}, static_cast<int>(W::kIdText), 10, 20, 300, 200, WS_VISIBLE | BS_OWNERDRAW},
        {"STATIC", {}, static_cast<int>(W::kIdStatus), 0, 0, 320, 10, WS_VISIBLE | SS_CENTER},
        {"STATIC", {}, static_cast<int>(W::kIdNote), 0, 228, 320, 10, WS_VISIBLE | SS_CENTER},
        {"BUTTON", Text("Abbrechen"), IDCANCEL, 0, 0, 1, 1, BS_PUSHBUTTON},
    });
}

// The reading window's tool bar; the hint, the switch and "Start" take their texts from the
// string table when the bar opens.
DialogTemplate LeisteTemplate()
{
    using L = CLesenLeiste;
    // Drop-down lists only allow picking entries the bar fills in. In a template the combo's
    // height (100 here) is the height of the opened list, and WS_VSCROLL lets a longer list scroll
    // inside it.
    constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    // This local kButton hides the imported pellix::core::kButton within this function, so the
    // plain push buttons here get exactly these bits.
    constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    // Three caption/combo columns start at x 6, 128 and 234, the hint and switch at 324, and the
    // buttons at the right of the 660-wide bar. Captions with id -1 are never addressed. "Hilfe"
    // has no WS_VISIBLE, so it starts hidden.
    return MakeDialogTemplate(WS_POPUP | WS_BORDER | DS_MODALFRAME, 660, 46, nullptr, {
        {"STATIC", {}, L::kIdTextName, 6, 4, 240, 10, WS_VISIBLE},
        {"STATIC", Text("Lesegeschwindigkeit"), -1, 6, 17, 116, 9, WS_VISIBLE},
        {"COMBOBOX", {}, L::kIdGeschw, 6, 27, 116, 100, kCombo},
        {"STATIC", Text("Verzögertes Aussprechen"), -1, 128, 17, 100, 9, WS_VISIBLE},
        {"COMBOBOX", {}, L::kIdDelay, 128, 27, 100, 100, kCombo},
        {"STATIC", Text("Kontrast Text"), -1, 234, 17, 86, 9, WS_VISIBLE},
        {"COMBOBOX", {}, L::kIdKontrast, 234, 27, 86, 100, kCombo},
        // The hint is longer than its column: two lines above the switch.
        {"STATIC", {}, L::kIdHint, 324, 4, 194, 22, WS_VISIBLE},
        {"BUTTON", {}, L::kIdOpenAtStartup, 324, 29, 194, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
        {"BUTTON", {}, L::kIdStart, 522, 25, 42, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", Text("Zurücksetzen"), L::kIdReset, 567, 25, 51, 14, kButton},
        {"BUTTON", Text("Ende"), L::kIdEnde, 621, 25, 33, 14, kButton},
        {"BUTTON", Text("Hilfe"), L::kIdHilfe, 620, 6, 34, 14, BS_PUSHBUTTON},
    });
}

DialogTemplate ColoursTemplate()
{
    // The four owner-drawn colour buttons form a 2x2 grid of 131x24 cells: 7 + 131 = 138, and 142
    // + 131 = 273, which leaves a 7-unit margin on both sides of the 280-wide dialog.
    return MakeDialogTemplate(kModalDialogStyle, 280, 128, "Farbeinstellungen Lesetext", {
        // The preview's edits are laid over this hidden button's place.
        {"BUTTON", {}, static_cast<int>(CLesenFarben::kPreviewArea), 7, 7, 266, 32, WS_CHILD | BS_PUSHBUTTON},
        Button("Textmarkierung einstellen", CLesenFarben::kCursorButton, 7, 46, 131, 24, BS_OWNERDRAW),
        Button("Fixationsmarke einstellen", CLesenFarben::kFixationButton, 142, 46, 131, 24, BS_OWNERDRAW),
        Button("Textfarbe einstellen", CLesenFarben::kTextButton, 7, 76, 131, 24, BS_OWNERDRAW),
        Button("Hintergrund einstellen", CLesenFarben::kBackgroundButton, 142, 76, 131, 24, BS_OWNERDRAW),
        {"BUTTON", Text("Standard"), static_cast<int>(CLesenFarben::kStandardButton), 7, 107, 60, 14, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON},
        Button("OK", IDOK, 159, 107, 55, 14, BS_DEFPUSHBUTTON),
        Button("Abbrechen", IDCANCEL, 218, 107, 55, 14),
    });
}

DialogTemplate QuestionTemplate()
{
    // The dialog starts with no items and is filled below, so the number of answer buttons follows
    // CFragenDialog::kAnswerButtons.
    DialogTemplate t = MakeDialogTemplate(kModalDialogStyle, 300, 196, "Verständnisfrage zum Text", {});
    t.items.push_back({"EDIT", {}, static_cast<int>(CFragenDialog::kQuestionText), 7, 7, 286, 48,
                       kChild | WS_TABSTOP | ES_MULTILINE | ES_READONLY});
    // Answer i sits at y = 60 + 22·i and is 18 high, leaving a 4-unit gap. For example, i = 4
    // spans 148 to 166, above the cancel button at 175. The answer buttons carry no caption in the
    // template.
    for (int i = 0; i < CFragenDialog::kAnswerButtons; ++i)
        t.items.push_back(Button(nullptr, CFragenDialog::kFirstAnswer + i, 7, 60 + 22 * i, 286, 18));
    t.items.push_back(Button("Abbrechen", IDCANCEL, 238, 175, 55, 14));
    return t;
}

DialogTemplate RewardTemplate()
{
    // DS_CENTER centres the dialog. Each row holds a 22x22 bitmap static, a 140-wide bar and a
    // count label. The picture statics use the same ids under which AddReadingDialogResources
    // stores the faces.
    return MakeDialogTemplate(WS_POPUP | WS_BORDER | DS_MODALFRAME | DS_CENTER, 220, 86, nullptr, {
        Label(nullptr, 7, 7, 22, 22, CLesenBelohnung::kRightPicture, SS_BITMAP),
        Bar(CLesenBelohnung::kRightBar, 34, 12, 140, 12),
        Label(nullptr, 180, 13, 33, 10, CLesenBelohnung::kRightCount),
        Label(nullptr, 7, 34, 22, 22, CLesenBelohnung::kWrongPicture, SS_BITMAP),
        Bar(CLesenBelohnung::kWrongBar, 34, 39, 140, 12),
        Label(nullptr, 180, 40, 33, 10, CLesenBelohnung::kWrongCount),
        Button("Schließen", IDCANCEL, 158, 65, 55, 14, BS_DEFPUSHBUTTON),
    });
}

DialogTemplate ExportTemplate()
{
    using D = CExportAudioDataDlg;
    // Top to bottom: the target path with its browse button beside it, the compression checkbox, a
    // status label above the progress bar, and Start as IDOK next to cancel.
    return MakeDialogTemplate(kModalDialogStyle, 300, 112, "Audioprotokoll exportieren", {
        Label("Zieldatei:", 7, 9, 50),
        Edit(D::kTarget, 7, 20, 226, 13),
        Button("Durchsuchen", D::kBrowse, 238, 19, 55, 14),
        Button("Audioqualität optimieren und Datei komprimieren", D::kOptimize, 7, 40, 286, 12, BS_AUTOCHECKBOX),
        Label(nullptr, 7, 58, 286, 10, D::kStatus),
        Bar(D::kProgress, 7, 70, 286, 10),
        Button("Start", IDOK, 179, 91, 55, 14, BS_DEFPUSHBUTTON),
        Button("Abbrechen", IDCANCEL, 238, 91, 55, 14),
    });
}

// The review's panel: a child of the review window beside the text. The play, navigation,
// delete and export buttons stay off until the recording is loaded; the volume slider and the
// progress bar appear when needed.
DialogTemplate ReviewPanelTemplate()
{
    using D = CLesenDetailsDocDlg;
    // Here kButton is pellix::core::kButton, since nothing in this function hides it. WS_DISABLED
    // is added on top of it.
    constexpr DWORD kOff = kButton | WS_DISABLED;
    // Turns the dialog's UINT ids into the int that template rows take.
    auto id = [](UINT value) { return static_cast<int>(value); };
    // Wide enough for the status texts on one line, both tab titles and the summary's columns.
    return MakeDialogTemplate(WS_CHILD | DS_CONTROL, 230, 347, nullptr, {
        {"BUTTON", Text("Start"), id(D::kStart), 7, 7, 68, 14, kOff},
        {"BUTTON", Text("Pause"), id(D::kPause), 81, 7, 68, 14, kOff | BS_AUTOCHECKBOX | BS_PUSHLIKE},
        {"BUTTON", Text("Stop"), id(D::kStop), 155, 7, 68, 14, kOff},
        {"BUTTON", Text("Voriges Wort"), id(D::kPrevWord), 7, 25, 105, 14, kOff},
        {"BUTTON", Text("Nächstes Wort"), id(D::kNextWord), 118, 25, 105, 14, kOff},
        {"BUTTON", Text("Voriger Satz"), id(D::kPrevSentence), 7, 43, 105, 14, kOff},
        {"BUTTON", Text("Nächster Satz"), id(D::kNextSentence), 118, 43, 105, 14, kOff},
        Label("Lautstärke", 7, 63, 42),
        {"msctls_trackbar32", {}, id(D::kVolume), 50, 60, 173, 16, WS_CHILD | WS_TABSTOP | TBS_HORZ},
        {"msctls_progress32", {}, id(D::kProgress), 7, 80, 216, 8, WS_CHILD | WS_BORDER},
        {"BUTTON", {}, id(D::kStatus), 7, 94, 216, 30, kChild | WS_TABSTOP | BS_OWNERDRAW | WS_DISABLED},
        {"BUTTON", Text("Gelesenen Text markieren"), id(D::kShowGelesen), 7, 130, 216, 10, kCheck},
        {"BUTTON", Text("Zu früh gesprochene Segmente markieren"), id(D::kShowZuFrueh), 7, 142, 216, 10, kCheck},
        {"BUTTON", Text("Falsch gelesene Segmente markieren"), id(D::kShowFalsch), 7, 154, 216, 10, kCheck},
        {"SysTabControl32", {}, id(D::kTabs), 7, 170, 216, 150, kChild | WS_TABSTOP},
        {"EDIT", {}, id(D::kDetails), 12, 186, 206, 128,
         kChild | WS_VSCROLL | WS_BORDER | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL},
        {"BUTTON", Text("löschen"), id(D::kDelete), 7, 326, 68, 14, kOff},
        {"BUTTON", Text("exportieren"), id(D::kExport), 81, 326, 68, 14, kOff},
        {"BUTTON", Text("Schließen"), IDCANCEL, 155, 326, 68, 14, kButton},
    });
}

// The status button's icons: a green tick (right), a red cross (wrong), a red cross with an
// orange bar below (wrong with a correction) and a grey ring (not read).
QImage StatusIcon(UINT id, int size)
{
    // ARGB filled with transparent leaves everything outside the strokes see-through.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on a 32x32 grid. A size of 16 scales them by 0.5, so both sizes
    // come from the same drawing rather than from a shrunken bitmap.
    p.scale(size / 32.0, size / 32.0);
    const QPen tick(QColor(30, 150, 40), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen cross(QColor(210, 40, 40), 5, Qt::SolidLine, Qt::RoundCap);
    // kIconNone and any other id fall through to default, the grey ring.
    switch (id) {
    case CLesenDetailsDocDlg::kIconRight: {
        p.setPen(tick);
        QPainterPath path;
        path.moveTo(6, 17);
        path.lineTo(13, 25);
        path.lineTo(26, 7);
        p.drawPath(path);
        break;
    }
    case CLesenDetailsDocDlg::kIconWrong:
        p.setPen(cross);
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
        break;
    // The cross spans y 5 to 19 instead of 8 to 24, which leaves room for the orange bar at y 27.
    case CLesenDetailsDocDlg::kIconCorrected:
        p.setPen(cross);
        p.drawLine(QPointF(8, 5), QPointF(22, 19));
        p.drawLine(QPointF(22, 5), QPointF(8, 19));
        p.setPen(QPen(QColor(240, 150, 20), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 27), QPointF(26, 27));
        break;
    default:
        p.setPen(QPen(QColor(150, 150, 150), 3));
        p.drawEllipse(QRectF(7, 7, 18, 18));
        break;
    }
    return image;
}

// A round face on white: green and smiling for right answers, red and frowning for wrong ones.
QImage Face(QColor colour, bool smiling)
{
    // RGB32 has no alpha, so the white fill is the picture's background.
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
    // With y growing downward, a control point below the ends (26 against 19) bends the mouth down
    // into a smile. A control point above them (17 against 24) arches it into a frown.
    mouth.moveTo(10, smiling ? 19 : 24);
    mouth.quadTo(16, smiling ? 26 : 17, 22, smiling ? 19 : 24);
    p.drawPath(mouth);
    return image;
}

} // namespace

// Registers every template under its dialog's IDD on module, then adds the icons and the reward
// pictures to the same module.
void AddReadingDialogResources(HINSTANCE module)
{
    pellix::ui::RegisterDialogTemplate(module, CLesenReadOnly2::IDD, ReadingTemplate());
    pellix::ui::RegisterDialogTemplate(module, CLesenLeiste::IDD, LeisteTemplate());
    pellix::ui::RegisterDialogTemplate(module, CLesenFarben::IDD, ColoursTemplate());
    pellix::ui::RegisterDialogTemplate(module, CFragenDialog::IDD, QuestionTemplate());
    pellix::ui::RegisterDialogTemplate(module, CLesenBelohnung::IDD, RewardTemplate());
    pellix::ui::RegisterDialogTemplate(module, CExportAudioDataDlg::IDD, ExportTemplate());
    pellix::ui::RegisterDialogTemplate(module, CLesenDetailsDocDlg::IDD, ReviewPanelTemplate());
    // Each status icon is registered at 32 and 16 pixels, both drawn from its vector shape.
    for (UINT icon : {CLesenDetailsDocDlg::kIconWrong, CLesenDetailsDocDlg::kIconRight,
                      CLesenDetailsDocDlg::kIconCorrected, CLesenDetailsDocDlg::kIconNone})
        pellix::ui::AddIconResource(module, icon, {StatusIcon(icon, 32), StatusIcon(icon, 16)});
    // The faces are stored as shared immutable images under the ids the reward template's picture
    // statics carry.
    pellix::AddTypedResource<QImage>(module, pellix::ResourceKind::Bitmap, CLesenBelohnung::kRightPicture,
                                     std::make_shared<const QImage>(Face(QColor(60, 190, 60), true)));
    pellix::AddTypedResource<QImage>(module, pellix::ResourceKind::Bitmap, CLesenBelohnung::kWrongPicture,
                                     std::make_shared<const QImage>(Face(QColor(220, 60, 50), false)));
}

} // namespace pagewell
