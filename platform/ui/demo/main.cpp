// A small program on the window layer: a dialog built from a template, a painted panel and a
// timer that drives both. Run it under Xvfb for a screenshot:
//   xvfb-run -a ./platform_ui_demo --screenshot demo.png
#include "platform/base/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/WinApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstring>

namespace {

// TIMER_STEP shares its value with IDC_SPEED; timer ids are compared only in OnTimer and never
// against control ids.
enum : int {
    IDD_DEMO = 100,
    IDC_PROGRESS = 1000,
    IDC_SPEED = 1001,
    IDC_NAME = 1002,
    IDC_PAUSE = 1003,
    IDC_STATUS = 1004,
    IDC_PANEL = 1005,
    TIMER_STEP = 1001,
};

// A panel that paints a word in syllables, a frame and a moving pointer.
class CPanel : public CWnd {
public:
    // Advanced by the dialog's timer; step % 3 picks the syllable that gets the marker.
    int step = 0;

protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(255, 255, 240));
        CPen frame(PS_SOLID, 3, RGB(40, 90, 160));
        CPen* oldPen = dc.SelectObject(&frame);
        // The null brush makes RoundRect draw only the outline.
        CBrush* oldBrush = static_cast<CBrush*>(dc.SelectStockObject(NULL_BRUSH));
        dc.RoundRect(rc.left + 4, rc.top + 4, rc.right - 4, rc.bottom - 4, 16, 16);

        CFont font;
        // Point size is given in tenths, so 240 means 24 points.
        font.CreatePointFont(240, "Arial");
        CFont* oldFont = dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        const char* syllables[] = {"Le", "se", "buch"};
        const COLORREF colours[] = {RGB(200, 30, 30), RGB(30, 120, 30), RGB(30, 30, 200)};
        int x = 24;
        const int y = 20;
        for (int i = 0; i < 3; ++i) {
            dc.SetTextColor(colours[i]);
            dc.TextOut(x, y, syllables[i], static_cast<int>(std::strlen(syllables[i])));
            CSize ext = dc.GetTextExtent(syllables[i], static_cast<int>(std::strlen(syllables[i])));
            // An arc under each syllable, as reading aids draw them.
            CPen arcPen(PS_SOLID, 2, colours[i]);
            dc.SelectObject(&arcPen);
            // The arc's box spans from 14 pixels above to 10 below the text's bottom edge, and its
            // end points sit at either side, so it curves under the syllable.
            dc.Arc(x, y + ext.cy - 14, x + ext.cx, y + ext.cy + 10, x, y + ext.cy - 2, x + ext.cx, y + ext.cy - 2);
            // The frame pen goes back in before arcPen is destroyed at the end of the iteration,
            // so no destroyed pen stays selected.
            dc.SelectObject(&frame);
            // With step 4, 4 % 3 = 1, so the marker sits under "se".
            if (i == step % 3) {
                CBrush mark(RGB(255, 200, 0));
                CBrush* b = dc.SelectObject(&mark);
                // A 12-pixel circle centred under the syllable; the previous brush is restored
                // before mark goes out of scope.
                dc.Ellipse(x + ext.cx / 2 - 6, y + ext.cy + 14, x + ext.cx / 2 + 6, y + ext.cy + 26);
                dc.SelectObject(b);
            }
            x += ext.cx + 8;
        }
        // Restores the original objects that were replaced at the start.
        dc.SelectObject(oldFont);
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPanel, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class CDemoDlg : public CDialog {
public:
    CDemoDlg() : CDialog(IDD_DEMO) {}
    CProgressCtrl m_progress;
    CSliderCtrl m_speed;
    CString m_strName = pellix::ui::Text("Übungsleser");
    // An int because DDX_Check exchanges the check state as an int.
    int m_bPause = 0;
    CPanel m_panel;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_PROGRESS, m_progress);
        DDX_Control(pDX, IDC_SPEED, m_speed);
        DDX_Text(pDX, IDC_NAME, m_strName);
        // Limits the name to 30 characters when data is saved.
        DDV_MaxChars(pDX, m_strName, 30);
        DDX_Check(pDX, IDC_PAUSE, m_bPause);
    }
    BOOL OnInitDialog() override
    {
        // The base initialisation runs first, before the bound controls are used.
        CDialog::OnInitDialog();
        m_speed.SetRange(1, 10);
        m_speed.SetPos(4);
        // Thirty steps of one fill the bar.
        m_progress.SetRange32(0, 30);
        m_progress.SetStep(1);
        CRect panel(7, 48, 253, 110);
        // The rectangle is in dialog units, like the template, and is mapped to pixels here.
        MapDialogRect(&panel);
        m_panel.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, panel, this, IDC_PANEL);
        // 400 ms equals 1600 / 4, the interval OnHScroll gives the slider's starting position.
        SetTimer(TIMER_STEP, 400);
        return TRUE;
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        // Other timers are ignored; while Pause is checked, nothing advances.
        if (id != TIMER_STEP || IsDlgButtonChecked(IDC_PAUSE))
            return;
        m_progress.StepIt();
        ++m_panel.step;
        m_panel.Invalidate();
        CString s;
        s.Format("Schritt %d, Tempo %d", m_panel.step, m_speed.GetPos());
        SetDlgItemText(IDC_STATUS, s);
    }
    afx_msg void OnHScroll(UINT, UINT, CScrollBar*)
    {
        KillTimer(TIMER_STEP);
        // Position 1 gives 1600 ms and position 10 gives 160 ms; the range minimum of 1 keeps the
        // divisor above zero.
        SetTimer(TIMER_STEP, static_cast<UINT>(1600 / m_speed.GetPos()));
    }
    void OnOK() override
    {
        // The dialog closes only when saving and checking the data succeeds.
        if (UpdateData(TRUE))
            DestroyWindow();
    }
    void OnCancel() override { DestroyWindow(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDemoDlg, CDialog)
    ON_WM_TIMER()
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

class CDemoApp : public CWinApp {
public:
    CDemoApp() : CWinApp("Pellix-Demo") {}
    BOOL InitInstance() override
    {
        using pellix::ui::DialogItem;
        // Static, so the registration lives past InitInstance for as long as the dialog needs its
        // template.
        static pellix::ResourceModuleRegistration module("platform_ui_demo");
        AfxSetResourceHandle(module);
        pellix::ui::DialogTemplate t;
        // WS_VISIBLE lets the dialog appear as soon as Create runs.
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_VISIBLE;
        t.cx = 260;
        t.cy = 160;
        t.caption = pellix::ui::Text("Lesen üben – Fensterschicht");
        t.items = {
            DialogItem("STATIC", "Name:", -1, 7, 9, 30, 8, WS_VISIBLE),
            DialogItem("EDIT", "", IDC_NAME, 40, 7, 110, 14, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
            DialogItem("BUTTON", "Pause", IDC_PAUSE, 160, 8, 60, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX),
            DialogItem("STATIC", "Tempo:", -1, 7, 29, 30, 8, WS_VISIBLE),
            DialogItem("msctls_trackbar32", "", IDC_SPEED, 40, 26, 110, 15, WS_VISIBLE | WS_TABSTOP),
            DialogItem("msctls_progress32", "", IDC_PROGRESS, 7, 116, 246, 10, WS_VISIBLE | WS_BORDER),
            DialogItem("STATIC", "Bereit", IDC_STATUS, 7, 131, 140, 8, WS_VISIBLE),
            DialogItem("BUTTON", "OK", IDOK, 149, 141, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON),
            DialogItem("BUTTON", "Abbrechen", IDCANCEL, 203, 141, 50, 14, WS_VISIBLE | WS_TABSTOP),
        };
        // Registered before Create, which looks the template up by IDD_DEMO.
        pellix::ui::RegisterDialogTemplate(module, IDD_DEMO, std::move(t));

        auto* dlg = new CDemoDlg;
        // m_dlg owns the dialog; ExitInstance deletes it.
        m_dlg.reset(dlg);
        if (!dlg->Create(IDD_DEMO))
            return FALSE;
        m_pMainWnd = dlg;

        for (int i = 1; i + 1 < m_argc; ++i) {
            if (std::strcmp(m_argv[i], "--screenshot") == 0) {
                QString file = QString::fromLocal8Bit(m_argv[i + 1]);
                // After 2.5 seconds the screen is saved and the dialog is destroyed.
                QTimer::singleShot(2500, [dlg, file] {
                    QWidget* w = dlg->GetWidget();
                    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
                    QPixmap shot = screen->grabWindow(0);
                    // Falls back to grabbing the widget itself when the screen grab is empty or
                    // narrower than 10 pixels.
                    if (shot.isNull() || shot.width() < 10)
                        shot = w->grab();
                    shot.save(file);
                    dlg->DestroyWindow();
                });
            }
        }
        return TRUE;
    }
    int ExitInstance() override
    {
        m_dlg.reset();
        return 0;
    }

private:
    std::unique_ptr<CDemoDlg> m_dlg;
};

CDemoApp theApp;

} // namespace

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
