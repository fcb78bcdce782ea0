#pragma once
// The broadcast listener of one workstation: a connection and a thread of its own that waits for
// notifications and posts them to the program's main window as WM_USER+15 "message*target". The
// commands that steer other stations pass only when the notifying backend's role is the steering
// role (looked up by its pid, never taken from the payload). A lost server posts WM_USER+14 once.
#include "outside/servane/PgConnection.h"

#include <atomic>
#include <string>
#include <thread>

namespace servane {

inline constexpr const char* kChannel = "servane";
inline constexpr char kFieldSeparator = '\x1f';

class Listener {
public:
    // `ownPid`: the backend of this station's main connection, whose notifications are its own.
    Listener(ServerAddress address, int ownPid, std::atomic<void*>& window);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool Start(std::string& error);
    void Stop();

private:
    void Run();
    void Deliver(const std::string& payload, int senderPid);
    bool FromSteeringRole(int senderPid);
    void Post(unsigned message, const std::string& cp1252Text);

    ServerAddress m_address;
    int m_ownPid;
    std::atomic<void*>& m_window;
    PgConnection m_conn;
    std::thread m_thread;
    int m_wake = -1; // eventfd that ends the wait
};

} // namespace servane
