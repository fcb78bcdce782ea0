#pragma once
// A fuzz run keeps its scratch folder under <base>/<prefix><process id> and removes it at its end;
// a run ended by a crash or a timeout cannot. The next start removes such folders of runs that
// are over: only this target's prefix, only this user's own folders, and only where no process
// of that id is left.
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

inline void RemoveStaleScratchFolders(const std::filesystem::path& base, const std::string& prefix)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 || digits[0] == '0' ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        // A process of that id that we may not signal is still a process.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        std::error_code ignored;
        std::filesystem::remove_all(it->path(), ignored);
    }
}
