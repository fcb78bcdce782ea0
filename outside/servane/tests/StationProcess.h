#pragma once
// A station process for the servane tests and benchmark (tests/servane_station): commands go
// to its input one line each, fields separated by tabs; answers and posted messages come back as
// lines. The database server is the one PELLIX_TEST_PG_HOST and PELLIX_TEST_PG_PASSFILE name.
// Lines a station writes unasked ("msg ...") are kept in the order they came, whenever they come.
// No wait for a line is endless: a station that says nothing for kLineWaitMs (a generous bound,
// far beyond any limit of the library) fails the test with a word on stderr instead of holding it.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace servane_testing {

class StationProcess {
public:
    static constexpr int kLineWaitMs = 120'000;

    // `station`: the station program; `role`: the database role it logs on as; `args`: the
    // program's arguments.
    StationProcess(const char* station, const std::string& role, const std::string& mountTable = "",
                   const std::vector<std::string>& args = {})
    {
        std::vector<char*> argv{const_cast<char*>(station)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(in[1]);
            ::close(out[0]);
            ::setenv("PGUSER", role.c_str(), 1);
            if (const char* passFile = std::getenv("PELLIX_TEST_PG_PASSFILE"))
                ::setenv("PGPASSFILE", passFile, 1);
            if (!mountTable.empty())
                ::setenv("PELLIX_MOUNT_TABLE", mountTable.c_str(), 1);
            ::execv(station, argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = ::fdopen(in[1], "w");
        m_out = out[0];
        // What the station says before it is ready (its logon dialog) is kept in `dialog`.
        for (std::string line; !ready && !(line = ReadLine()).empty();) {
            ready = line == "ready";
            if (!ready && line.rfind("msg ", 0) != 0)
                dialog.push_back(line);
        }
    }
    ~StationProcess() { End(); }
    // Closes the station's input and waits for it: its exit status (-1 when it is gone already).
    int End()
    {
        if (m_in)
            std::fclose(m_in); // the station ends at the end of its input
        m_in = nullptr;
        int status = -1;
        if (m_pid > 0)
            ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        if (m_out >= 0)
            ::close(m_out);
        m_out = -1;
        return status;
    }
    void Kill()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // The answer after "ok " (or the whole "error" line); dialog lines are kept in dialog.
    std::string Call(const std::vector<std::string>& fields)
    {
        std::string line;
        for (const std::string& f : fields)
            line += (line.empty() ? "" : "\t") + f;
        std::fputs((line + "\n").c_str(), m_in);
        std::fflush(m_in);
        dialog.clear();
        for (;;) {
            const std::string answer = ReadLine();
            if (answer.rfind("ok ", 0) == 0)
                return answer.substr(3);
            if (answer.rfind("item ", 0) == 0 || answer.rfind("newname ", 0) == 0 || answer.rfind("notice ", 0) == 0)
                dialog.push_back(answer);
            else if (answer.rfind("msg ", 0) != 0)
                return answer;
        }
    }
    std::string Open() { return Call({"open", std::getenv("PELLIX_TEST_PG_HOST"), "/srv/pellix"}); }
    // The next message the station wrote unasked ("14 text" or "15 text" that servane posted), in
    // order of arrival; "" once the station has ended.
    std::string NextMessage()
    {
        while (m_messages.empty() && !ReadLine().empty()) {
        }
        if (m_messages.empty())
            return std::string();
        std::string m = m_messages.front();
        m_messages.erase(m_messages.begin());
        return m;
    }

    bool ready = false;
    std::vector<std::string> dialog;

private:
    // The next line ("" at the end, or when none came in time); a message line is kept for
    // NextMessage.
    std::string ReadLine()
    {
        size_t eol;
        while ((eol = m_pending.find('\n')) == std::string::npos) {
            if (m_out < 0)
                return std::string();
            pollfd fd = {m_out, POLLIN, 0};
            const int ready = ::poll(&fd, 1, kLineWaitMs);
            if (ready < 0 && errno == EINTR)
                continue;
            char chunk[4096];
            const ssize_t n = ready > 0 ? ::read(m_out, chunk, sizeof chunk) : -1;
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (ready == 0)
                    std::fprintf(stderr, "station: no line within %d ms\n", kLineWaitMs);
                ::close(m_out);
                m_out = -1;
                return std::string();
            }
            m_pending.append(chunk, static_cast<size_t>(n));
        }
        std::string line = m_pending.substr(0, eol);
        m_pending.erase(0, eol + 1);
        if (line.rfind("msg ", 0) == 0)
            m_messages.push_back(line.substr(4));
        return line;
    }

    pid_t m_pid = -1;
    FILE* m_in = nullptr;
    int m_out = -1;
    std::string m_pending;
    std::vector<std::string> m_messages;
};

} // namespace servane_testing
