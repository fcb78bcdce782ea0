#pragma once
// For the start-up benchmark only, and only when PELLIX_STARTUP_FD names a pipe the benchmark
// handed down: the program writes "painted\n" to it once its main window has painted for the
// first time. PELLIX_STARTUP_SELECT then asks for more:
//   book   selects the first book of the tree and writes "book\n" once the book's pane has been
//          filled and painted (a memory reading then sees the pane as the learner does);
//   close  closes the main window as the learner does, so the profile is saved for later starts.
// Without the variable nothing is installed.
class CWnd;

namespace pellix::app {

struct StartupProbeHooks {
    // Selects a book node; false when the tree has none (then "nobook\n" is written).
    bool (*selectBook)() = nullptr;
    // Whether the selected book's pane is showing it, filled.
    bool (*bookShown)() = nullptr;
};

void InstallStartupProbe(CWnd* mainWnd, StartupProbeHooks hooks);

} // namespace pellix::app
