// The program's entry: "-h", "--help" and "--version" answer on the terminal and end, as a
// desktop program's options do, and an option neither the program nor Qt knows ends it with the
// usage text on the error stream, all before anything needs a display. Everything else starts
// the one application object through the platform's run loop.
#include "pellix/app/CommandLineInfoEx.h"
#include "pellix/app/PellixApp.h"
#include "platform/ui/WinApp.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

CPellixApp theApp;

namespace {

const char kUsage[] =
    "Usage: pellix [-p] [--] [FILE]\n"
    "Reading practice word by word and syllable by syllable.\n"
    "\n"
    "FILE is a learner's profile (.pdt), opened or made there, or a homework file (.hal) from\n"
    "the therapist, which the running program (or a new one) opens. Without FILE the last\n"
    "profile opens.\n"
    "\n"
    "  -p          print from FILE on the default printer without showing the window, and exit\n"
    "              (with status 1 when nothing was printed)\n"
    "  --          every argument after it is FILE, also one that starts with '-'\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "The manual page pellix(1) lists the files the program keeps and the environment it reads.\n";

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("pellix %s\n", PELLIX_VERSION_TEXT);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        // Qt's own options (a desktop's session restore passes "-session <id>") are Qt's to take.
        if (const int span = ToolkitOptionSpan(argc, argv, i)) {
            i += span - 1;
            continue;
        }
        if (argv[i][0] == '-' && argv[i][1] != '\0' && !CCommandLineInfoEx::IsKnownSwitch(argv[i] + 1)) {
            std::fprintf(stderr, "pellix: unknown option '%s'\n", argv[i]);
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Docks and Wayland compositors match the window to its desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.morvath.Pellix"));
    return AfxWinMain(argc, argv);
}
