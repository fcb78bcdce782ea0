// Shows the colour settings with their live preview, a question before and after an answer and
// the reward bars filling, the recording export, and saves what the screen shows:
//   xvfb-run -s "-screen 0 800x600x24" pagewell_dialogs <folder>
// The colour dialog is answered by a scripted sink, the reward's timers run on a virtual clock.
#include "pagewell/ExportAudioDataDlg.h"
#include "pagewell/FragenDialog.h"
#include "pagewell/LesenBelohnung.h"
#include "pagewell/LesenFarben.h"
#include "pagewell/demo/DemoScreens.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/VirtualClock.h"

#include <QApplication>

#include <string>

namespace {

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : ".";
    pellix::ui::ScriptedDialogSink dialogs;
    pellix::ui::SetDialogSink(&dialogs);

    {
        tagTextPropStruct props = CTextProp::DefaultStruct();
        props.nHintergrundfarbe[0] = RGB(255, 230, 120);
        props.nHintergrundfarbe[2] = RGB(230, 60, 60);
        props.nTextFarbeLesefenster = RGB(0, 0, 0);
        props.nHintergrundfarbeLesefenster = RGB(255, 255, 255);
        props.nTextdarstellung = 1;
        props.bKontrast = 40;
        props.bType = 0;
        CLesenFarben colours;
        colours = props;
        colours.SetStandard(props);
        colours.Create(CLesenFarben::IDD);
        colours.ShowWindow(SW_SHOW);
        SaveShot(colours, folder + "/colours.png");
        // A new cursor colour and a cream background: the preview follows at once.
        dialogs.colorAnswers = {RGB(120, 200, 255), RGB(250, 240, 200)};
        Click(colours, CLesenFarben::kCursorButton);
        Click(colours, CLesenFarben::kBackgroundButton);
        SaveShot(colours, folder + "/colours_changed.png");
        colours.DestroyWindow();
    }
    {
        CTextFrage question;
        question.m_strTextVorher = pellix::ui::Text("Wohin läuft der kleine Hase am Ende der Geschichte?");
        for (const char* answer : {"In den Wald", "Zum Bach", "Nach Hause zu seiner Mutter", "Auf die Wiese"})
            question.antworten.AddTail(pellix::ui::Text(answer));
        question.m_strAntwortRichtig = pellix::ui::Text("Nach Hause zu seiner Mutter");
        pellix::ui::VirtualClock clock;
        CFragenDialog dialog(&question, nullptr, 2, 4);
        dialog.m_strFontFace = "DejaVu Sans";
        dialog.Create(CFragenDialog::IDD);
        dialog.ShowWindow(SW_SHOW);
        SaveShot(dialog, folder + "/question.png");
        const auto& shown = dialog.GetShownAnswers();
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i] == 2)
                Click(dialog, CFragenDialog::kFirstAnswer + static_cast<UINT>(i));
        SaveShot(dialog, folder + "/question_answered.png");
        dialog.DestroyWindow();
    }
    {
        pellix::ui::VirtualClock clock;
        CLesenBelohnung reward(nullptr, 3, 1, 4);
        reward.Create(CLesenBelohnung::IDD);
        reward.ShowWindow(SW_SHOW);
        clock.Advance(12 * 30);
        SaveShot(reward, folder + "/reward_filling.png");
        clock.Advance(12 * 50);
        SaveShot(reward, folder + "/reward_full.png");
        reward.DestroyWindow();
    }
    {
        CExportAudioDataDlg dialog;
        dialog.m_strTarget = CFileName("/home/reader/Documents/02-03-2026_10-15.mp3");
        dialog.m_strSource = CFileName("/tmp/reading.wav");
        dialog.Create(CExportAudioDataDlg::IDD);
        dialog.ShowWindow(SW_SHOW);
        SaveShot(dialog, folder + "/export.png");
        dialog.DestroyWindow();
    }
    pellix::ui::SetDialogSink(nullptr);
    return 0;
}
