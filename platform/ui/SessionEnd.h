#pragma once
// The end of the desktop session, as a logout or shutdown brings it, ends the program as a close
// of its main window does, so that what a close saves is saved.
//
// Roads in: SIGTERM, SIGHUP and SIGINT (the handler only writes the signal's number to a pipe; a
// socket notifier reads it in the event loop), the session manager's end (Qt's quit request while
// the main window stands), EndSession() itself. The session manager's save request saves every
// document in place (CWinApp::SaveAllModified; a document that says to stay cancels a shutdown)
// and ends nothing. A signal its starter ignored
// (nohup) stays ignored.
//
// The end never discards: before anything is cancelled, the typed work of every open dialog and
// pane is written to a file of the user's own data (pellix::ui::KeepAllTypedWork), unasked, and
// the next start names it; the lost display does the same before it saves.
//
// From the first request on, SessionEnding() holds for the rest of the run, and a second request
// changes nothing. The end waits for no one: every modal window and menu that runs is cancelled
// (a dialog as its Cancel command does, so a window that counts an early end counts it), one that
// opens afterwards returns its cancel answer without showing, and once no modal loop runs, the
// main window gets WM_CLOSE; it is sent again while the window stands (a frame may carry out its
// close only when its own work is done).
//
// A lost display (the X11 connection broke) leaves no window to close: the application saves what
// needs none (CWinApp::SaveWithoutWindows) and the program ends there, with 0 when all of it was
// saved and the typed work kept, else 1.
namespace pellix::ui {

// Starts listening on the UI thread; the handle's end stops it and puts the signals' earlier
// handling back. One listener at a time.
class SessionEndNotices {
public:
    SessionEndNotices();
    ~SessionEndNotices();
    SessionEndNotices(const SessionEndNotices&) = delete;
    SessionEndNotices& operator=(const SessionEndNotices&) = delete;

private:
    bool m_listening = false; // false for a second one while the first listens
};

bool SessionEnding();
// Whether the program ends once what runs now has returned: the session ends, or the program
// was told it will (a lost server). What lasts only while it runs (the clipboard) is no place
// to keep work in then.
bool ProgramEnds();
void ProgramWillEnd();
// Begins the end as a signal does.
void EndSession();

// Whether the display is gone (its connection broke): no window shows any more, for its native
// window would go through the dead connection's Xlib side, which ends the process there.
bool DisplayGone();

// The message handler that watches Qt's messages for the lost display while the program runs;
// the earlier handler gets every message. Installed by AfxWinMain once the application stands.
void WatchForLostDisplay();

} // namespace pellix::ui
