// A session manager of the X session protocol for installed_session_end_test.sh, as small as a
// logout needs: it prints the SESSION_MANAGER value its clients connect to, registers every client,
// and when a line "logout" arrives on its standard input it asks each client to save for a
// shutdown (SaveYourself), then tells it to die once it has saved, as a desktop's logout does. It
// prints "saved" and "died" as those steps happen and ends when its clients have gone, or after
// a minute in any case.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Every connection that registered, in the order it did; the logout broadcast goes to each, and
// entries are never removed, so the end test compares g_gone with its size.
std::vector<SmsConn> g_clients;
// Counts close_connection callbacks; main returns 0 once this equals the number of registered
// clients.
int g_gone = 0;

// Host-based authentication that accepts any host name offered, given to SmsInitialize and to each
// listener.
Bool AnyHost(char*)
{
    return True;
}

void Say(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// Ignores any previous ID the client offers and replies with a freshly generated one, freed once
// the reply is sent.
Status Register(SmsConn conn, SmPointer, char*)
{
    char* id = SmsGenerateClientID(conn);
    const Status status = SmsRegisterClientReply(conn, id);
    std::free(id);
    g_clients.push_back(conn);
    Say("registered");
    return status;
}

// Called when a client ends its SaveYourself; it is told to die whether or not the save succeeded,
// and "died" means only that SmsDie was sent.
void SaveDone(SmsConn conn, SmPointer, Bool success)
{
    Say(success ? "saved" : "not saved");
    SmsDie(conn);
    Say("died");
}

// Frees the reasons SMlib handed over and releases the SMlib connection before counting it as
// gone.
void Closed(SmsConn conn, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    SmsCleanUp(conn);
    ++g_gone;
}

// Interaction and client-initiated saves are accepted without any action; the manager never grants
// interaction itself.
void InteractRequest(SmsConn, SmPointer, int) {}
void InteractDone(SmsConn, SmPointer, Bool) {}
void SaveRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
// Phase 2 is granted at once, so a client asking for it still reaches SaveYourselfDone.
void Phase2(SmsConn conn, SmPointer)
{
    SmsSaveYourselfPhase2(conn);
}
// Properties are not kept: each one and the array are freed on arrival.
void SetProps(SmsConn, SmPointer, int count, SmProp** props)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(props[i]);
    std::free(props);
}
void DeleteProps(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}
// Always answers with an empty property list.
void GetProps(SmsConn conn, SmPointer)
{
    SmsReturnProperties(conn, 0, nullptr);
}

// Fills every callback and sets the matching mask bit for each; the memset clears the manager_data
// pointers, and returning 1 accepts the client.
Status NewClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* cb, char**)
{
    std::memset(cb, 0, sizeof *cb);
    cb->register_client.callback = Register;
    cb->interact_request.callback = InteractRequest;
    cb->interact_done.callback = InteractDone;
    cb->save_yourself_request.callback = SaveRequest;
    cb->save_yourself_phase2_request.callback = Phase2;
    cb->save_yourself_done.callback = SaveDone;
    cb->close_connection.callback = Closed;
    cb->set_properties.callback = SetProps;
    cb->delete_properties.callback = DeleteProps;
    cb->get_properties.callback = GetProps;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    return 1;
}

} // namespace

int main()
{
    char error[256] = {};
    // The error buffer receives SMlib's message when the protocol cannot be registered.
    if (!SmsInitialize("pellix-test", "1", NewClient, nullptr, AnyHost, sizeof error, error)) {
        std::fprintf(stderr, "session manager: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    // No listener at all is a failure too, since clients would have nothing to connect to.
    if (!IceListenForConnections(&count, &listeners, sizeof error, error) || count == 0) {
        std::fprintf(stderr, "session manager: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i)
        IceSetHostBasedAuthProc(listeners[i], AnyHost);
    // The comma-joined network IDs of all listeners are the form SESSION_MANAGER takes; the test
    // script reads this line.
    char* ids = IceComposeNetworkIdList(count, listeners);
    std::printf("SESSION_MANAGER=%s\n", ids);
    std::fflush(stdout);
    std::free(ids);

    std::vector<IceConn> connections;
    // Deadline one minute from start, checked once per loop round.
    const std::time_t end = std::time(nullptr) + 60;
    bool stdinOpen = true;
    while (std::time(nullptr) < end) {
        // Ends only after at least one client registered, so an empty start does not count as
        // everyone gone.
        if (!g_clients.empty() && g_gone == static_cast<int>(g_clients.size()))
            return 0;
        // Rebuilt each round in a fixed order, listeners, then connections, then stdin; the index
        // at below walks them in the same order.
        std::vector<pollfd> fds;
        for (int i = 0; i < count; ++i)
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        for (IceConn c : connections)
            fds.push_back({IceConnectionNumber(c), POLLIN, 0});
        if (stdinOpen)
            fds.push_back({STDIN_FILENO, POLLIN, 0});
        // The 500 ms timeout keeps the deadline and end test rechecked at least twice a second; a
        // poll error is treated like a timeout.
        if (::poll(fds.data(), fds.size(), 500) <= 0)
            continue;
        size_t at = 0;
        for (int i = 0; i < count; ++i, ++at) {
            if (!(fds[at].revents & POLLIN))
                continue;
            IceAcceptStatus status;
            // A new connection is driven through the ICE handshake here; one that fails or stays
            // unaccepted is not kept.
            if (IceConn c = IceAcceptConnection(listeners[i], &status); c && status == IceAcceptSuccess) {
                while (IceConnectionStatus(c) == IceConnectPending)
                    if (IceProcessMessages(c, nullptr, nullptr) == IceProcessMessagesIOError)
                        break;
                if (IceConnectionStatus(c) == IceConnectAccepted)
                    connections.push_back(c);
            }
        }
        std::vector<IceConn> still;
        for (IceConn c : connections) {
            const short events = fds[at++].revents;
            if (events & (POLLIN | POLLHUP)) {
                // On an I/O error the connection is closed without shutdown negotiation and left
                // out of the list kept for the next round.
                if (IceProcessMessages(c, nullptr, nullptr) == IceProcessMessagesIOError) {
                    IceSetShutdownNegotiation(c, False);
                    IceCloseConnection(c);
                    continue;
                }
            }
            still.push_back(c);
        }
        connections.swap(still);
        // The stdin entry comes right after the last connection entry.
        if (stdinOpen && (fds[at].revents & (POLLIN | POLLHUP))) {
            char line[64] = {};
            // Reads at most 63 bytes so the buffer stays terminated; end of input or an error
            // stops watching stdin, and any chunk starting with "logout" starts the save for every
            // registered client.
            const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
            if (n <= 0)
                stdinOpen = false;
            else if (std::strncmp(line, "logout", 6) == 0)
                for (SmsConn c : g_clients)
                    SmsSaveYourself(c, SmSaveBoth, True, SmInteractStyleNone, False);
        }
    }
    // The deadline passed before all clients closed.
    std::fprintf(stderr, "session manager: its clients did not end\n");
    return 1;
}
