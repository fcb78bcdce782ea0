// Opens the review of a recorded reading on a short text with its recording, both made on the
// spot in a temporary folder: the read text with its marks beside the panel that plays the
// recording, judges segments, shows the summary and details and exports the recording.
//   pagewell_review [--screenshots <folder>]
// --screenshots runs a tour by itself and saves what the screen shows into the folder: the
// loading picture, the marks, playing, paused, a segment judged wrong and then wrong with a
// correction, both tabs, the export dialog, both export passes and the review afterwards.
// Under Xvfb without a sound server choose the null output device:
//   PELLIX_AUDIO_OUTPUT=null xvfb-run -s "-screen 0 1280x1024x24" pagewell_review --screenshots shots
// The gain measurement and the export build the recording graph, which needs the onset filter
// registered in the machine hive (the build registers it in build/ci/test-home/registry; for
// another hive run onsetfilter_register <path of libonsetfilter.so> with PELLIX_REGISTRY_DIR
// set). Without it the recording plays as recorded and the export reports the graph's error.
#include "pagewell/demo/DemoScreens.h"
#include "pagewell/demo/DemoText.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/recording/Statistik.h"
#include "core/classes/text/Lesenbase.h"
#include "pagewell/ExportAudioDataDlg.h"
#include "pagewell/LesenDetailsDlg.h"
#include "pagewell/LesenDetailsDocDlg.h"
#include "platform/media/AudioFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRate = 22050;

// Four sentences, syllables marked with "|".
const char* const kText[][2] = {
    {"Der", " "}, {"Hund", " "}, {"Bru|no", " "}, {"läuft", " "}, {"schnell", ". "},
    {"Die", " "}, {"Kat|ze", " "}, {"schläft", " "}, {"im", " "}, {"Korb", ". "},
    {"Am", " "}, {"A|bend", " "}, {"kom|men", " "}, {"al|le", " "}, {"nach", " "}, {"Hau|se", ". "},
    {"Bru|no", " "}, {"bellt", " "}, {"lei|se", "."},
};

bool WriteText(const std::string& path)
{
    return WriteDemoText(path, kText);
}

// One cursor step of the reading: where, how long after the cursor the voice began (0 when no
// onset was heard) and whether the segment was read wrong (2: wrong with a correction).
struct Step {
    UINT word;
    UINT segment;
    int delay;
    bool delayValid;
    int wrong;
};

// The reading: "schläft" read three times, a few segments spoken before the cursor came (a
// negative delay) or quickly after it, a few read wrong, one of them corrected; it ended before
// the last sentence.
const std::vector<Step>& Reading()
{
    static const std::vector<Step> steps{
        {0, 0, 420, true, 0},   {1, 0, 380, true, 0},   {2, 0, 510, true, 0},   {2, 1, 150, true, 0},
        {3, 0, 640, true, 1},   {4, 0, -120, true, 0},  {5, 0, 300, true, 0},   {6, 0, 450, true, 0},
        {6, 1, 0, false, 2},    {7, 0, 900, true, 1},   {7, 0, 700, true, 1},   {7, 0, 350, true, 0},
        {8, 0, -60, true, 0},   {9, 0, 330, true, 0},   {10, 0, 0, false, 0},   {11, 0, 480, true, 0},
        {11, 1, 120, true, 1},  {12, 0, 560, true, 0},  {12, 1, 410, true, 0},  {13, 0, 390, true, 0},
        {13, 1, -90, true, 0},  {14, 0, 610, true, 0},  {15, 0, 370, true, 0},  {15, 1, 280, true, 0},
    };
    return steps;
}

constexpr double kFirstStep = 0.6;    // seconds before the first segment
constexpr double kStepSeconds = 0.55; // from one segment to the next
constexpr double kTailSeconds = 0.8;

double StepStart(size_t i)
{
    return kFirstStep + kStepSeconds * static_cast<double>(i);
}

// 16-bit mono at 22050 Hz: a short tone at every segment where the voice began, pitched by the
// segment's place so that the steps can be told apart by ear.
bool WriteRecording(const std::string& path, double seconds)
{
    std::vector<int16_t> samples(static_cast<size_t>(seconds * kRate));
    const auto& steps = Reading();
    for (size_t i = 0; i < steps.size(); ++i) {
        const double onset = StepStart(i) + (steps[i].delayValid ? steps[i].delay / 1000.0 : 0.2);
        const double frequency = 440.0 * std::pow(2.0, static_cast<double>(i % 8) / 12.0);
        const size_t first = static_cast<size_t>(std::max(0.0, onset) * kRate);
        const size_t length = static_cast<size_t>(0.25 * kRate);
        for (size_t k = 0; k < length && first + k < samples.size(); ++k) {
            const double fade = std::min(1.0, std::min(k, length - k) / (0.01 * kRate));
            samples[first + k] = static_cast<int16_t>(12000 * fade * std::sin(2 * M_PI * frequency * k / kRate));
        }
    }
    const auto header = pellix::media::RiffWaveHeader(pellix::media::PcmFormatChunk(pellix::media::PcmFormat{1, kRate, 16}),
                                                      static_cast<uint32_t>(samples.size() * 2), 0);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    for (int16_t sample : samples) {
        const auto bits = static_cast<uint16_t>(sample);
        out.put(static_cast<char>(bits & 0xFF));
        out.put(static_cast<char>(bits >> 8));
    }
    return static_cast<bool>(out);
}

CTextProp ReadingProps()
{
    CTextProp props = DemoReadingProps();
    props.nSchwierigkeit = 20;
    props.nFontPoints = 360;
    props.bKontrast = 100;
    props.SetCursorKontrast(80);
    props.bDelayedBeep = 3;
    return props;
}

// The statistic of the reading with one mark per cursor step; positions count samples.
void FillStatistik(CStatistik& statistic, CTextProp& props, const std::string& textFile)
{
    CGUID text;
    text.CoCreateGuid();
    statistic.SetLeseText(CString(textFile.c_str()), text, CGUID(), 0);
    statistic.SetTextProperties(props, static_cast<int>(std::size(kText)));
    statistic.SetFontName("Liberation Sans");
    const auto& steps = Reading();
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        CWaveTag tag;
        tag.m_nWord = step.word;
        tag.m_nSegment = step.segment;
        tag.m_nSample = static_cast<DWORD>(StepStart(i) * kRate);
        if (step.delayValid)
            tag.SetDelay(step.delay);
        if (step.wrong) {
            tag.SetFlagWrongMark(1);
            if (step.wrong == 2)
                tag.SetFlagKorrigiertMark(1);
        }
        statistic.GetWave().AddTag(tag);
    }
    statistic.m_ZeitStart.SetDateTime(2026, 3, 2, 10, 15, 0);
    const double seconds = StepStart(steps.size()) + kTailSeconds;
    statistic.m_ZeitStop = statistic.m_ZeitStart + COleDateTimeSpan(0, 0, 0, static_cast<int>(std::lround(seconds)));
}

// Selects a tab as a click on it would: the selection, then the notice to the panel.
void SelectTab(CLesenDetailsDocDlg& panel, int tab)
{
    panel.m_ctrlTab.SetCurSel(tab);
    NMHDR notice{};
    notice.hwndFrom = panel.m_ctrlTab.GetSafeHwnd();
    notice.idFrom = CLesenDetailsDocDlg::kTabs;
    notice.code = TCN_SELCHANGE;
    panel.SendMessage(WM_NOTIFY, CLesenDetailsDocDlg::kTabs, reinterpret_cast<LPARAM>(&notice));
}

// A window's text for the console: UTF-8, line breaks as " / ".
std::string ControlText(CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    text.Replace("\r\n", " / ");
    return pellix::ToUtf8(text);
}

std::string Printable(CString text)
{
    text.Replace("\r\n", " / ");
    return pellix::ToUtf8(text);
}

// A script of steps run one after the other inside the review's modal loop: a step returns
// false while it waits for something; a step that waits too long ends the tour.
class Tour {
public:
    using StepFn = std::function<bool()>;
    void Add(const char* name, StepFn step, int patienceMs = 20000) { m_steps.push_back({name, std::move(step), patienceMs}); }
    void Wait(int ms)
    {
        Add("wait", [this, ms] { return m_sinceStep.elapsed() >= ms; });
    }
    void Start(std::function<void()> abort)
    {
        m_abort = std::move(abort);
        m_sinceStep.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(100);
    }
    bool Failed() const { return m_failed; }
    bool Finished() const { return m_next >= m_steps.size(); }

private:
    void Tick()
    {
        if (m_running || Finished())
            return;
        // A step may open a nested modal loop: the timer keeps ticking inside it.
        m_running = true;
        const auto& [name, step, patience] = m_steps[m_next];
        const bool done = step();
        m_running = false;
        if (done) {
            ++m_next;
            m_sinceStep.restart();
        } else if (m_sinceStep.elapsed() > patience) {
            std::printf("step \"%s\" waited too long: FAILED\n", name.c_str());
            if (QWidget* modal = QApplication::activeModalWidget()) {
                const auto* box = qobject_cast<QMessageBox*>(modal);
                std::printf("on top: %s %s\n", modal->metaObject()->className(),
                            box ? box->text().toUtf8().constData() : "");
            }
            m_failed = true;
            m_next = m_steps.size();
            m_abort();
        }
        if (Finished())
            m_timer.stop();
    }

    struct Entry {
        std::string name;
        StepFn step;
        int patience;
    };
    std::vector<Entry> m_steps;
    size_t m_next = 0;
    bool m_running = false;
    bool m_failed = false;
    QTimer m_timer;
    QElapsedTimer m_sinceStep;
    std::function<void()> m_abort;
};

void PlanTour(Tour& tour, CLesenDetailsDlg& review, const std::string& folder, const std::string& exportTarget,
              bool& exportWritten)
{
    auto panel = [&review]() -> CLesenDetailsDocDlg& { return *review.GetDocDlg(); };
    auto shot = [&tour, folder](const char* name) {
        tour.Add(name, [folder, name] {
            SaveShot(folder + "/" + name);
            return true;
        });
    };
    // The recording is loaded (gain measured) once "Start" can be pressed.
    tour.Add("recording loaded", [panel] {
        CLesenDetailsDocDlg& p = panel();
        return p.GetSafeHwnd() && p.m_btnStart.GetSafeHwnd() && p.m_btnStart.IsWindowEnabled();
    });
    tour.Add("gain", [panel] {
        std::printf("recording loaded: %d Hz, gain %.2f\n", panel().GetSampleRate(), panel().GetGain());
        return true;
    });
    tour.Wait(500);
    shot("01-review.png");

    tour.Add("start", [panel] {
        Click(panel(), CLesenDetailsDocDlg::kStart);
        return true;
    });
    tour.Add("playing", [panel] { return panel().GetButtons() == CLesenDetailsDocDlg::Buttons::Running; });
    tour.Wait(3200);
    shot("02-playing.png");

    tour.Add("pause", [panel] {
        panel().m_btnPause.SetCheck(BST_CHECKED);
        Click(panel(), CLesenDetailsDocDlg::kPause);
        return true;
    });
    tour.Add("paused", [panel] { return panel().GetButtons() == CLesenDetailsDocDlg::Buttons::Paused; });
    tour.Wait(300);
    shot("03-paused.png");

    // Judged: the segment where the pause stopped becomes wrong (the status button cycles
    // right, wrong, wrong with a correction), then wrong with a correction.
    tour.Add("judge wrong", [panel] {
        std::printf("status at the pause: %d\n", panel().GetShownStatus());
        for (int i = 0; i < 3 && panel().GetShownStatus() != 1; ++i)
            Click(panel(), CLesenDetailsDocDlg::kStatus);
        std::printf("status judged: %d \"%s\"\n", panel().GetShownStatus(),
                    ControlText(panel().m_btnStatus).c_str());
        return panel().GetShownStatus() == 1;
    });
    tour.Wait(300);
    shot("04-judged.png");
    tour.Add("judge corrected", [panel] {
        Click(panel(), CLesenDetailsDocDlg::kStatus);
        std::printf("status after one more click: %d \"%s\"\n", panel().GetShownStatus(),
                    ControlText(panel().m_btnStatus).c_str());
        return true;
    });
    tour.Wait(300);
    shot("05-corrected.png");

    tour.Add("summary tab", [panel] {
        SelectTab(panel(), 0);
        return true;
    });
    tour.Wait(300);
    shot("06-summary.png");
    tour.Add("details tab", [panel] {
        SelectTab(panel(), 1);
        return true;
    });
    // On to "schläft", read three times.
    for (int i = 0; i < 3; ++i) {
        tour.Add("next word", [panel] {
            Click(panel(), CLesenDetailsDocDlg::kNextWord);
            return true;
        });
    }
    tour.Wait(300);
    shot("07-details.png");

    tour.Add("stop", [panel] {
        Click(panel(), CLesenDetailsDocDlg::kStop);
        return true;
    });
    tour.Add("stopped", [panel] { return panel().GetButtons() == CLesenDetailsDocDlg::Buttons::Idle; });
    tour.Wait(300);

    // The export runs modally inside the click: posted, so that the tour goes on inside it.
    tour.Add("export", [panel] {
        Click(panel(), CLesenDetailsDocDlg::kExport, true);
        return true;
    });
    auto exportWidget = std::make_shared<QPointer<QWidget>>();
    tour.Add("export open", [&review, exportWidget] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == review.GetWidget() || !CWnd::FromWidget(modal))
            return false;
        *exportWidget = modal;
        return true;
    });
    tour.Wait(500);
    shot("08-export.png");
    // Exported into the temporary folder: the measuring pass, the writing pass, then the dialog
    // closes by itself.
    tour.Add("export started", [exportWidget, exportTarget] {
        CWnd* dialog = CWnd::FromWidget(*exportWidget);
        if (!dialog)
            return false;
        CString proposed;
        dialog->GetDlgItemText(CExportAudioDataDlg::kTarget, proposed);
        std::printf("export target proposed: %s\n", Printable(proposed).c_str());
        dialog->SetDlgItemText(CExportAudioDataDlg::kTarget, exportTarget.c_str());
        dialog->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    });
    tour.Add("export working", [exportWidget] {
        CWnd* dialog = CWnd::FromWidget(*exportWidget);
        if (!dialog)
            return true; // done before a picture could be taken
        CString status;
        dialog->GetDlgItemText(CExportAudioDataDlg::kStatus, status);
        if (status.IsEmpty())
            return false;
        std::printf("export status: %s\n", Printable(status).c_str());
        return true;
    });
    shot("09-export-measuring.png");
    // The writing pass names the measured gain.
    auto writingSeen = std::make_shared<bool>(false);
    tour.Add("export writing", [exportWidget, writingSeen] {
        CWnd* dialog = CWnd::FromWidget(*exportWidget);
        if (!dialog)
            return true;
        CString status;
        dialog->GetDlgItemText(CExportAudioDataDlg::kStatus, status);
        if (status.Find("Verarbeite") == 0)
            return false;
        std::printf("export status: %s\n", Printable(status).c_str());
        *writingSeen = true;
        return true;
    }, 60000);
    tour.Wait(1500);
    tour.Add("writing picture", [folder, writingSeen] {
        if (*writingSeen)
            SaveShot(folder + "/10-export-writing.png");
        return true;
    });
    // Both passes run at the pace of the recording.
    tour.Add("export closed", [exportWidget] { return exportWidget->isNull() || !(*exportWidget)->isVisible(); },
             90000);
    tour.Add("export written", [exportTarget, &exportWritten] {
        QFileInfo written(QString::fromStdString(exportTarget));
        exportWritten = written.exists() && written.size() > 0;
        std::printf("export written: %s (%lld bytes)\n", exportWritten ? "yes" : "NO",
                    static_cast<long long>(written.size()));
        return true;
    });
    tour.Wait(300);
    shot("11-after-export.png");

    // A word the reading never reached: the status button shows "not read".
    tour.Add("last word read", [&review] {
        review.SetWort(15, 1);
        return true;
    });
    tour.Wait(300);
    tour.Add("one step on", [&review] {
        review.PostMessage(WM_MYREPLAYKEY, VK_RIGHT, 0);
        return true;
    });
    tour.Add("not read", [panel] { return panel().GetShownStatus() == kSegmentNoTag; });
    tour.Add("not read text", [panel] {
        std::printf("status beyond the reading: %d \"%s\"\n", panel().GetShownStatus(),
                    ControlText(panel().m_btnStatus).c_str());
        return true;
    });
    tour.Wait(300);
    shot("12-not-read.png");

    tour.Add("close", [panel] {
        Click(panel(), IDCANCEL);
        return true;
    });
}

// The review with a look at its loading picture: painted on the window shown for the moment,
// before the opening covers it with the text and the panel.
class CDemoReview : public CLesenDetailsDlg {
public:
    std::function<void()> beforeOpening;
    void PaintLoadingPicture() { PaintLoading(); }
    BOOL OnInitDialog() override
    {
        if (beforeOpening)
            beforeOpening();
        return CLesenDetailsDlg::OnInitDialog();
    }
};

// A picture for the loading screen: an open book on a pale blue ground.
bool WriteLoadingPicture(const QString& path)
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(QColor(70, 130, 200));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 80, 120), 4));
    for (int side : {-1, 1}) {
        QPainterPath page;
        page.moveTo(150, 95);
        page.cubicTo(150 + side * 40, 75, 150 + side * 90, 80, 150 + side * 120, 90);
        page.lineTo(150 + side * 120, 220);
        page.cubicTo(150 + side * 90, 210, 150 + side * 40, 205, 150, 225);
        page.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(page);
        p.setPen(QPen(QColor(150, 160, 180), 3));
        for (int line = 0; line < 5; ++line)
            p.drawLine(QPointF(150 + side * 25, 118 + 20 * line), QPointF(150 + side * 100, 112 + 20 * line));
        p.setPen(QPen(QColor(60, 80, 120), 4));
    }
    p.end();
    return image.save(path, "JPG");
}

// Everything the program does happens here; the exit code is kept for main.
int g_result = 0;

class CReviewDemoApp : public CWinAppEx {
public:
    BOOL InitInstance() override
    {
        m_pszAppName = "PellixDemo";
        g_result = RunReview();
        return FALSE;
    }

private:
    int RunReview()
    {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        std::string shots;
        for (int i = 1; i < m_argc; ++i) {
            if (std::strcmp(m_argv[i], "--screenshots") == 0 && i + 1 < m_argc) {
                shots = m_argv[++i];
            } else {
                std::fprintf(stderr, "usage: %s [--screenshots <folder>]\n", m_argv[0]);
                return 2;
            }
        }
        LoadBasePaths();

        QTemporaryDir temp;
        const std::string textFile = (temp.path() + "/Bruno.qby").toStdString();
        const std::string recording = (temp.path() + "/Bruno.wav").toStdString();
        const double seconds = StepStart(Reading().size()) + kTailSeconds;
        if (!temp.isValid() || !WriteText(textFile) || !WriteRecording(recording, seconds)) {
            std::fprintf(stderr, "The reading could not be written into %s.\n", temp.path().toUtf8().constData());
            return 1;
        }
        // The tour shows the loading picture from its own base folder.
        if (!shots.empty() && !QDir().mkpath(QString::fromLocal8Bit(shots.c_str()))) {
            std::fprintf(stderr, "The folder %s cannot be made.\n", shots.c_str());
            return 1;
        }
        if (!shots.empty() && WriteLoadingPicture(temp.path() + "/LoadData.jpg"))
            m_BaseDir = CFileName(CString(temp.path().toLocal8Bit().constData()));

        CTextProp props = ReadingProps();
        CDemoReview review;
        FillStatistik(review.m_Statistik, props, textFile);
        review.m_fnRecording = CFileName(CString(recording.c_str()));
        const std::map<UINT, CString> segmentation{{20, "<Silben>"}};
        review.GetDocDlg()->m_pSegmentationNames = &segmentation;
        if (review.Load(CString(textFile.c_str()), &props) != 0) {
            std::fprintf(stderr, "The text could not be loaded.\n");
            return 1;
        }
        // The wrong list as the reading left it.
        review.UpdateStatistikData();
        LOGFONTA font{};
        std::strcpy(font.lfFaceName, "Liberation Sans");
        review.SetFontParams(&font);
        if (shots.empty())
            return review.DoModal(0) < 0 ? 1 : 0;

        review.beforeOpening = [&review, shots] {
            // Shown early for this one picture, its controls not yet in their places left out.
            review.ShowWindow(SW_SHOW);
            std::vector<QWidget*> hidden;
            for (QWidget* child : review.GetWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isVisible()) {
                    child->hide();
                    hidden.push_back(child);
                }
            Settle();
            review.PaintLoadingPicture();
            SaveShot(shots + "/00-loading.png");
            for (QWidget* child : hidden)
                child->show();
        };
        Tour tour;
        bool exportWritten = false;
        PlanTour(tour, review, shots, (temp.path() + "/Bruno-export.mp3").toStdString(), exportWritten);
        tour.Start([&review] {
            // Whatever is open on top goes first, then the review.
            while (QWidget* modal = QApplication::activeModalWidget()) {
                CWnd* window = CWnd::FromWidget(modal);
                if (window == &review)
                    break;
                if (window)
                    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                else if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
                Settle();
                if (QApplication::activeModalWidget() == modal)
                    break;
            }
            review.GetDocDlg()->GetPlayer().Stop();
            review.EndDialog(IDCANCEL);
        });
        const INT_PTR result = review.DoModal(0);
        const bool ok = !tour.Failed() && tour.Finished() && exportWritten && result == IDCANCEL;
        std::printf("tour: %s (review ended with %d, recording %s)\n", ok ? "done" : "FAILED",
                    static_cast<int>(result), review.m_bHasRecording ? "kept" : "gone");
        return ok ? 0 : 1;
    }
};

CReviewDemoApp theApp;

} // namespace

int main(int argc, char** argv)
{
    AfxWinMain(argc, argv);
    return g_result;
}
