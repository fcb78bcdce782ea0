// A dialog showing the controls as the main program uses them: a tab control painted wholly by
// its class (look flags 0x0B, tab colour 0xFFFFDC, strip colour 0xFFFFFF) hosting a page, a
// colour button, an icon button, a gradient button, a gauge, a frozen slider with its level
// fill and marks, and a wizard's picture strip of four pages (before a run the last one is framed).
//
//   core_tabs_buttons_demo [--screenshot out.png]   (with the option: grab the screen after a moment
//                                                   and quit; run it under Xvfb for a picture)
#include "core/classes/controls/ButtonBenchmark.h"
#include "core/classes/controls/ButtonColour.h"
#include "core/classes/controls/ButtonWithIcon.h"
#include "core/classes/controls/FrameTabCtrl.h"
#include "core/classes/controls/ProButtonCtrl.h"
#include "core/classes/controls/ProSliderCtrl.h"
#include "core/classes/controls/WizzardDialog.h"
#include "platform/base/Resources.h"
#include "platform/ui/IconResource.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <memory>

namespace {

// Resource ids registered in main; the tab pages, the wizard pages and the buttons' icons look
// these ids up, so registration has to happen before the dialog is created.
constexpr UINT kPage = 9801, kIcon = 9802;

// ARGB32 keeps the sky's alpha, so main's fully transparent sky gives icon images of a sun alone,
// while OnInitDialog converts coloured ones to RGB32 for BMP.
QImage Sun(int side, QColor sky)
{
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(sky);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(250, 200, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(side * 0.2, side * 0.2, side * 0.6, side * 0.6));
    return img;
}

// The seven points trace a shaft and a head pointing right on a white background.
QImage Arrow(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setBrush(QColor(40, 120, 200));
    p.setPen(Qt::NoPen);
    const QPointF pts[] = {{w * 0.1, h * 0.35}, {w * 0.55, h * 0.35}, {w * 0.55, h * 0.15}, {w * 0.9, h * 0.5},
                           {w * 0.55, h * 0.85}, {w * 0.55, h * 0.65}, {w * 0.1, h * 0.65}};
    p.drawPolygon(pts, 7);
    return img;
}

// The wizard pages never run here; only their strip is shown.
class DemoPage : public CWizzardDialog {
public:
    // Every page uses the same template id, kPage.
    DemoPage() : CWizzardDialog(kPage) {}
};

// Paints the wizard's picture strip over its whole client area; while list is null it paints
// nothing.
class StripWnd : public CWnd {
public:
    CWizzardDlgList* list = nullptr;
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        if (list)
            list->DrawPictures(&dc, r);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(StripWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class PageDlg : public CDialog {
    // DYNCREATE lets the tab control make a page object from the RUNTIME_CLASS passed to
    // InsertItem.
    DECLARE_DYNCREATE(PageDlg)
};
IMPLEMENT_DYNCREATE(PageDlg, CDialog)

class DemoDialog : public CDialog {
public:
    // The dialog holds every control, so each lives as long as the dialog object; each is created
    // in OnInitDialog.
    CFrameTabCtrl tabs;
    CButtonColour colour;
    CButtonWithIcon icon;
    CProButtonCtrl gradient;
    CButtonBenchmark gauge;
    CProSliderCtrl slider;
    StripWnd strip;
    CWizzardDlgList wizard;
    // Set by main before CreateIndirect, because OnInitDialog writes its BMP files here.
    QString scratch;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetWindowText("Pellix controls");
        tabs.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 520, 230), this, 100);
        tabs.SetBkgndColor(0xFFFFDC, 0xFFFFFF);
        // The first tab has an empty caption; only the third passes its umlaut text through
        // FromUtf8.
        tabs.InsertItem(-1, "", kPage, RUNTIME_CLASS(PageDlg));
        tabs.InsertItem(-1, "Schreiben", kPage, RUNTIME_CLASS(PageDlg));
        tabs.InsertItem(-1, pellix::FromUtf8("Hören"), kPage, RUNTIME_CLASS(PageDlg));
        tabs.EnableDraw(2);
        tabs.SetCurSel(0);

        colour.Create("Textfarbe", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(540, 10, 700, 60), this, 101);
        colour.SetBackGroundColour(RGB(60, 140, 220));
        icon.Create("Aufnahme", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(540, 70, 700, 106), this, 102);
        icon.SetIcon(kIcon);
        gradient.Create("Deutsch", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(540, 116, 700, 152), this, 103);
        gradient.SetIcon(kIcon, 0);
        gauge.Create("Tempo", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(540, 162, 760, 202), this, 104);
        gauge.SetPos(62);

        // The slider is given two ranges and positions: 0 to 100 at 30 through SetRange and
        // SetPos, and 0 to 100 at 60 through the underscore calls. It is then frozen, so it only
        // shows these values.
        slider.Create(WS_CHILD | WS_VISIBLE | TBS_VERT | TBS_NOTICKS, CRect(780, 10, 830, 230), this, 105);
        slider.SetRange(0, 100);
        slider.SetPos(30);
        slider._SetRange32(0, 100);
        slider._SetPos(60);
        slider.ShowPlus(TRUE, RGB(0, 140, 0), RGB(200, 0, 0));
        slider.Freeze();

        // The arrow file is written before SetPfeilBild names it below.
        const QString arrow = scratch + "/pfeil.bmp";
        Arrow(60, 40).save(arrow, "BMP");
        const QColor skies[] = {QColor(120, 180, 240), QColor(240, 160, 120), QColor(140, 210, 140), QColor(200, 160, 230)};
        for (int i = 0; i < 4; ++i) {
            const QString file = scratch + QString("/seite%1.bmp").arg(i);
            // Converting to RGB32 drops the alpha channel before the image is saved as BMP; each
            // of the four pages gets its own sky colour.
            Sun(60, skies[i]).convertToFormat(QImage::Format_RGB32).save(file, "BMP");
            wizard.AddTail(new DemoPage, CFileName(file.toUtf8().constData()));
        }
        wizard.SetPfeilBild(CString((scratch + "/pfeil.bmp").toUtf8().constData()));
        wizard.SetRand(6, 6);
        // list is set before CreateEx so the first WM_PAINT already finds the wizard.
        strip.list = &wizard;
        strip.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 245, 830, 315), this, 106);
        return TRUE;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The option counts only as exactly "--screenshot out.png"; any other arguments leave
    // screenshot null and the window stays open.
    const char* screenshot = argc == 3 && std::strcmp(argv[1], "--screenshot") == 0 ? argv[2] : nullptr;
    QTemporaryDir scratch;
    // The module becomes the resource handle before the icon and the two templates are added to it
    // and before any control looks them up.
    pellix::ResourceModuleRegistration module("core-controls-demo");
    AfxSetResourceHandle(module);
    pellix::ui::AddIconResource(module, kIcon, {Sun(32, QColor(0, 0, 0, 0)), Sun(64, QColor(0, 0, 0, 0))});
    pellix::ui::DialogTemplate page;
    page.style = WS_POPUP | WS_CAPTION;
    page.cx = 200;
    page.cy = 90;
    page.caption = "Lesen";
    page.items = {{"STATIC", pellix::ui::Text("Eine Seite im Reiter: Text, Eingabe und Auswahl."), -1, 8, 8, 220, 10, WS_VISIBLE},
                  {"EDIT", "Anna", 1001, 8, 24, 100, 13, WS_VISIBLE | WS_BORDER},
                  {"BUTTON", pellix::ui::Text("Groß schreiben"), 1002, 8, 44, 100, 12, WS_VISIBLE | BS_AUTOCHECKBOX}};
    pellix::ui::RegisterDialogTemplate(module, kPage, page);

    // Set before the dialog, and so its tab control, is created.
    CEnTabCtrl::EnableCustomLook(0xFFFFFF, 0x0B);
    pellix::ui::DialogTemplate frame;
    frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    frame.cx = 570;
    frame.cy = 215;
    frame.caption = "Pellix controls";
    DemoDialog dlg;
    dlg.scratch = scratch.path();
    dlg.CreateIndirect(frame);
    // Moved to the screen's top-left corner and given its pixel size so that the grab of the whole
    // screen shows all of it.
    dlg.MoveWindow(0, 0, 850, 340);
    dlg.ShowWindow(SW_SHOW);
    if (screenshot) {
        QTimer::singleShot(1500, [&] {
            const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
            shot.save(screenshot);

            app.quit();
        });
    }
    const int rc = app.exec();
    // Destroyed after the event loop ends and before scratch, declared earlier, removes its
    // folder.
    dlg.DestroyWindow();
    return rc;
}
