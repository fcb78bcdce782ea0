// Opens the reading window full screen on a reading-text file, or on a short built-in text.
//   pagewell_reader [--timer] [--tour <folder>] [file.qby]
// --timer paces the cursor segment by segment instead of waiting for keys; --tour reads the text
// by itself (keys, contrast, tool bar, end) and saves screenshots into the folder (run it under
// Xvfb: xvfb-run -s "-screen 0 1280x1024x24" pagewell_reader --tour shots).
#include "pagewell/demo/DemoScreens.h"
#include "pagewell/demo/DemoText.h"
#include "core/classes/text/Lesenbase.h"
#include "pagewell/LesenReadOnly2.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Three sentences, syllables marked with "|".
const char* const kBuiltInText[][2] = {
    {"Der", " "}, {"Hund", " "}, {"Bru|no", " "}, {"läuft", " "}, {"schnell", ". "},
    {"Die", " "}, {"Kat|ze", " "}, {"schläft", " "}, {"im", " "}, {"Korb", ". "},
    {"Am", " "}, {"A|bend", " "}, {"kom|men", " "}, {"al|le", " "}, {"nach", " "}, {"Hau|se", "."},
};

// Writes the built-in text as a reading-text file: 350 ms per syllable, 700 ms per word.
bool WriteBuiltInText(const std::string& path)
{
    return WriteDemoText(path, kBuiltInText);
}

CTextProp DemoProps(bool timer)
{
    CTextProp props = DemoReadingProps();
    props.bEnableTimer = timer ? 1 : 0;
    for (const char* entry : {"<kein Timer>", "50 %", "80 %", "100 %", "125 %", "150 %"})
        props.m_GeschwindigkeitListe.AddTail(entry);
    CString seconds;
    seconds.LoadString(31098);
    for (const char* entry : {"0.0 ", "0.5 ", "1.0 "})
        props.m_VerzoegerungListe.AddTail(CString(entry) + seconds);
    return props;
}

void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeModalWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// Steps at fixed moments of the real clock, run inside the window's modal loop.
void Schedule(std::vector<std::pair<int, std::function<void()>>> steps)
{
    for (auto& [at, step] : steps)
        QTimer::singleShot(at, step);
}

INT_PTR Read(const std::string& file, bool timer, CLesenReadOnly2** current = nullptr)
{
    CLesenReadOnly2 window(nullptr, 1);
    const CTextProp props = DemoProps(timer);
    if (window.Load(CString(file.c_str()), &props, CString()) != 0)
        return -1;
    window.SetAutorenhinweis(pellix::FromUtf8("Lies den Text laut. Strg öffnet die Leiste, Esc beendet."));
    window.m_strTextTitle = "Bruno";
    LOGFONTA font{};
    std::strcpy(font.lfFaceName, "Liberation Sans");
    window.SetFontParams(&font);
    if (current)
        *current = &window;
    const INT_PTR result = window.DoModal(0);
    if (current)
        *current = nullptr;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    bool timer = false;
    std::string tour;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--timer") == 0)
            timer = true;
        else if (std::strcmp(argv[i], "--tour") == 0 && i + 1 < argc)
            tour = argv[++i];
        else
            file = argv[i];
    }
    QTemporaryDir temp;
    if (file.empty()) {
        file = (temp.path() + "/Bruno.qby").toStdString();
        if (!WriteBuiltInText(file)) {
            std::fprintf(stderr, "The built-in text could not be written.\n");
            return 1;
        }
    }
    if (tour.empty())
        return Read(file, timer) < 0 ? 1 : 0;

    // The tour: by keys to the end, then once more paced by the timer.
    CLesenReadOnly2* window = nullptr;
    bool finishedByKeys = false;
    auto shot = [&](const char* name) {
        return [&, name] {
            if (window)
                SaveShot(tour + "/" + name);
        };
    };
    std::vector<std::pair<int, std::function<void()>>> keys;
    keys.push_back({900, shot("01-start.png")});
    int at = 1000;
    for (int i = 0; i < 5; ++i)
        keys.push_back({at += 250, [] { Press(Qt::Key_Right); }});
    keys.push_back({at += 300, shot("02-keys.png")});
    keys.push_back({at += 100, [] { Press(Qt::Key_Down); }});
    keys.push_back({at += 200, shot("03-contrast.png")});
    keys.push_back({at += 1500, [] { Press(Qt::Key_Control, Qt::ControlModifier); }});
    keys.push_back({at += 500, shot("04-bar.png")});
    // Esc closes the bar (where the tree has one); the reading goes on.
    keys.push_back({at += 300, [&] {
        if (window && QApplication::activeModalWidget() != window->GetWidget())
            Press(Qt::Key_Escape);
    }});
    // Space until the end hint shows, a picture of it, then the Space that closes.
    keys.push_back({at += 250, [&] {
        auto* stepper = new QTimer;
        QObject::connect(stepper, &QTimer::timeout, [&, stepper] {
            if (!window || finishedByKeys) {
                stepper->deleteLater();
                return;
            }
            if (window->GetTextCtrl().GetHinweisText() != 2) {
                Press(Qt::Key_Space);
                return;
            }
            SaveShot(tour + "/05-end-by-keys.png");
            stepper->stop();
            stepper->deleteLater();
            Press(Qt::Key_Space);
        });
        stepper->start(250);
    }});
    Schedule(keys);
    const INT_PTR byKeys = Read(file, false, &window);
    finishedByKeys = true;
    std::printf("read by keys: %s\n", byKeys == IDCANCEL ? "closed at the end" : "FAILED");

    Schedule({{1500, shot("06-timer.png")}, {1600, [&] {
                   // The end hint under the timer, pictured once it shows.
                   auto* watch = new QTimer;
                   QObject::connect(watch, &QTimer::timeout, [&, watch] {
                       if (window && window->GetTextCtrl().GetHinweisText() != 2)
                           return;
                       if (window)
                           SaveShot(tour + "/07-end-by-timer.png");
                       watch->stop();
                       watch->deleteLater();
                   });
                   watch->start(50);
               }}});
    const INT_PTR byTimer = Read(file, true, &window);
    std::printf("read by timer: %s\n", byTimer == IDCANCEL ? "closed at the end" : "FAILED");
    return byKeys == IDCANCEL && byTimer == IDCANCEL ? 0 : 1;
}
