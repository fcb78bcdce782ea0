#pragma once
// For the start-up benchmark only, and only when PELLIX_STARTUP_FD names a pipe the benchmark
// handed down: the program writes "painted\n" to it once its main window has painted for the
// first time. With PELLIX_STARTUP_SELECT=book it then selects the first book of the tree and
// writes "book\n" once the window has painted again. Without the variable nothing is installed.
class CWnd;

namespace pellix::app {

// selectBook: selects a book node; false when the tree has none (then "nobook\n" is written).
void InstallStartupProbe(CWnd* mainWnd, bool (*selectBook)());

} // namespace pellix::app
