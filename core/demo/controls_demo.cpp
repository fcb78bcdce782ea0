// core's controls on screen, one after the other, each printing what it returned: the reading
// window's base over a text, the text-properties dialog from its command (without a menu bar)
// and again with its menu bar, the font dialog and the message box. Run it under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x800x24" ./core_controls_demo --shots <folder>
// (with PELLIX_REGISTRY_DIR and XDG_CONFIG_HOME pointing at a scratch folder).
#include "core/classes/app/WinAppEx.h"
#include "core/classes/controls/MessageBoxDontShow.h"
#include "core/classes/controls/MyFontDlg.h"
#include "core/classes/text/Lesenbase.h"
#include "core/classes/text/TextPropDialog.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/QtSink.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Folder for screenshots, taken from the --shots argument in InitInstance; while it stays empty,
// Shot returns at once and the demo only prints its results.
QString g_shots;

// Grabs the whole primary screen, not one window, so each picture also shows any dialog that is
// open above the reader.
void Shot(const char* name)
{
    if (g_shots.isEmpty())
        return;
    // Handles pending events first so the latest painting is on screen before the grab.
    QApplication::processEvents();
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    shot.save(g_shots + "/" + name);
}

// Acts on the modal dialog that opens next, once it has been shown for a moment.
void WhenModal(std::function<void(CWnd*)> act)
{
    // Must be called before the SendMessage or DoModal that opens the dialog, because those calls
    // block until it closes; the modal loop keeps handling events, so this timer fires 700 ms
    // later while the dialog is up.
    QTimer::singleShot(700, [act] { act(CWnd::FromWidget(QApplication::activeModalWidget())); });
}

// Imitates a click on button id: the dialog receives the same WM_COMMAND with BN_CLICKED that a
// real click would send.
void Press(CWnd* dlg, int id)
{
    if (dlg)
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

class CDemoApp : public CWinAppEx {
public:
    BOOL InitInstance() override
    {
        m_pszAppName = "PellixDemo";
        // The bound i + 1 < m_argc keeps m_argv[i + 1] in range; if --shots appears more than
        // once, the last one wins.
        for (int i = 1; i + 1 < m_argc; ++i)
            if (std::strcmp(m_argv[i], "--shots") == 0)
                g_shots = QString::fromLocal8Bit(m_argv[i + 1]);
        m_reader = std::make_unique<CLesenbase>();
        m_reader->SetText(pellix::ui::Text("Der kleine Hund läuft über die Wiese. Er bellt laut und springt über den "
                                           "Bach. Am Abend schläft er müde in seinem Korb."));
        // Returning FALSE when the window cannot be created ends start-up before any step runs.
        if (!m_reader->Create(CLesenbase::IDD))
            return FALSE;
        m_reader->UpdateText(0, 0);
        // m_reader keeps ownership; m_pMainWnd only points at the same window.
        m_pMainWnd = m_reader.get();
        // The delay lets the main window show and paint before the first screenshot.
        QTimer::singleShot(800, [this] { RunSteps(); });
        return TRUE;
    }
    int ExitInstance() override
    {
        // Frees the reader object after RunSteps has destroyed its window.
        m_reader.reset();
        return 0;
    }

private:
    // The steps run in a fixed order, and each arms its WhenModal just before the blocking call,
    // so each timer acts on its own dialog.
    void RunSteps()
    {
        Shot("1-reading-window.png");
        std::printf("Lesefenster: %u Wörter, %d sichtbare Zeilen\n", m_reader->m_nWort,
                    m_reader->m_Lesefenster.GetNVisibleLines());

        WhenModal([](CWnd* dlg) {
            Shot("2-properties.png");
            if (dlg)
                dlg->SetDlgItemText(31042, "24");
            Press(dlg, IDOK);
        });
        // This blocks until the timer presses OK; the printf below then reads m_TextProp and the
        // modify flag to show what the dialog changed.
        m_reader->SendMessage(WM_COMMAND, 4020, 0);
        std::printf("Texteigenschaften (Befehl 4020): Schriftgröße jetzt %d Zehntelpunkte, geändert: %d\n",
                    m_reader->m_TextProp.nFontPoints, m_reader->m_Lesefenster.GetModify());

        // Built directly with the reader's current properties rather than through command 4020,
        // and closed with IDCANCEL.
        CTextPropDialog withMenu(1, m_reader.get());
        withMenu.SetProperties(m_reader->m_TextProp);
        WhenModal([](CWnd* dlg) {
            Shot("3-properties-menu.png");
            Press(dlg, IDCANCEL);
        });
        std::printf("Texteigenschaften mit Menü: %s\n", withMenu.DoModal() == IDOK ? "OK" : "Abbrechen");

        // Zero-initialised so the unset LOGFONT fields are 0; by GDI convention the negative
        // lfHeight gives a character height rather than a cell height.
        LOGFONTA font{};
        font.lfHeight = -27;
        std::strcpy(font.lfFaceName, "DejaVu Serif");
        CMyFontDlg fonts(&font, 8, 40, m_reader.get());
        WhenModal([](CWnd* dlg) {
            if (dlg)
                dlg->SetDlgItemText(31101, "Sans");
            Shot("4-font-dialog.png");
            Press(dlg, IDOK);
        });
        // After the dialog closes, the printf below reads font again, showing whether the dialog
        // wrote the choice back into the caller's LOGFONT.
        const INT_PTR fontResult = fonts.DoModal();
        std::printf("Schriftart: %s, %s, lfHeight %d\n", fontResult == IDOK ? "OK" : "Abbrechen", font.lfFaceName,
                    static_cast<int>(font.lfHeight));

        CMessageBoxDontShow box(27033, 0, m_reader.get(), 1);
        box.m_strMessage = "Diese Meldung kann abgeschaltet werden.";
        WhenModal([](CWnd* dlg) {
            if (dlg)
                dlg->CheckDlgButton(1230, BST_CHECKED);
            Shot("5-message-box.png");
            Press(dlg, IDOK);
        });
        const INT_PTR boxResult = box.DoModal();
        // Same arguments as box; no WhenModal is armed for it, so the printed answer comes from a
        // DoModal that is expected not to show anything after the checkbox was ticked.
        CMessageBoxDontShow again(27033, 0, m_reader.get(), 1);
        std::printf("Meldung: %s, abgeschaltet: %d, zweites Mal ohne Anzeige: %s\n", boxResult == IDOK ? "OK" : "Abbrechen",
                    box.m_bDontShow, again.DoModal() == IDOK ? "OK" : "?");
        // Flushed before the quit so that all lines are written when output goes to a pipe.
        std::fflush(stdout);
        // Destroys the window first, then posts the quit message that ends AfxWinMain's loop,
        // after which ExitInstance frees m_reader.
        m_reader->DestroyWindow();
        PostQuitMessage(0);
    }

    std::unique_ptr<CLesenbase> m_reader;
};

// The one application object; it exists before main runs, and AfxWinMain drives its InitInstance
// and ExitInstance.
CDemoApp theApp;

} // namespace

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
