#pragma once
// The broadcast listener of one workstation: a connection and a thread of its own that waits for
// notifications and posts them to the program's main window as WM_USER+15 "message*target". The
// commands that steer other stations pass only when the notifying backend's role is the steering
// role (looked up by its pid, never taken from the payload).
//
// It also watches the station's main connection, which holds the profile and the locks: when
// either connection ends (a server restart, a killed backend, a dead peer) the session is over,
// and WM_USER+14 says so.
#include "outside/servane/PgConnection.h"

#include <mutex>
#include <string>
#include <thread>

namespace servane {

inline constexpr const char* kChannel = "servane";
inline constexpr char kFieldSeparator = '\x1f';

// The program's main window as servane posts to it, from either thread. The end of a session is
// told once, by whoever notices it first, in the words the interface thread last left here; an
// end that comes before the program has named its window is told to the window once it does.
class StationWindow {
public:
    void Set(void* window);
    void Post(unsigned message, const std::string& cp1252Text);
    void SetLostText(const std::string& cp1252Text);
    // WM_USER+14, unless told since the last Rearm.
    void PostLost();
    void Rearm();
    // The session's end was found (by either thread) since the last Rearm.
    bool Lost();

private:
    // With the mutex held.
    void TellLost();
    bool PostLocked(unsigned message, const std::string& cp1252Text);

    std::mutex m_mutex;
    void* m_window = nullptr;
    bool m_lost = false;  // since the last Rearm
    bool m_told = false;  // ... and posted
    std::string m_lostText;
};

class Listener {
public:
    // `ownPid`: the backend of this station's main connection, whose notifications are its own;
    // `mainSocket`: that connection's socket, watched for its end.
    Listener(ServerAddress address, int ownPid, int mainSocket, StationWindow& window);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool Start(std::string& error);
    void Stop();

private:
    void Run();
    void Deliver(const std::string& payload, int senderPid);
    bool FromSteeringRole(int senderPid);

    ServerAddress m_address;
    int m_ownPid;
    int m_mainWatch = -1; // a descriptor of its own for the main socket: libpq may close its one
    StationWindow& m_window;
    PgConnection m_conn;
    std::thread m_thread;
    int m_wake = -1; // eventfd that ends the wait, and any call of the thread
};

} // namespace servane
