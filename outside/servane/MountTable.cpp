/*
 * Reads a mount table in /proc/self/mounts form into pairs of UNC name and local mount point,
 * keeping only cifs, smb3 and nfs mounts, and translates paths both ways through those pairs. Both
 * translations pick the longest matching prefix that ends on a component boundary, local paths
 * compared exactly, UNC names without case.
 */
#include "outside/servane/MountTable.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace servane {

namespace {

// The table writes space, tab, newline and backslash as \ooo.
std::string Unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        auto octal = [&](size_t k) { return field[k] >= '0' && field[k] <= '7'; };
        // A backslash followed by three octal digits becomes one byte, e.g. \040 gives
        // (0<<6)|(4<<3)|0 = 32, a space; any other character, including a backslash without three
        // digits after it, is copied as is.
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string Backslashed(std::string text)
{
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

std::string WithoutTrailing(std::string text, char separator)
{
    // Keeps at least one character, so a root "/" stays "/" instead of becoming empty.
    while (text.size() > 1 && text.back() == separator)
        text.pop_back();
    return text;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// `rest` below `base` on a component boundary: "" for base itself, else "/..." or "\...".
std::optional<std::string> Below(const std::string& path, const std::string& base, char separator, bool noCase)
{
    if (path.size() < base.size())
        return std::nullopt;
    const std::string head = path.substr(0, base.size());
    if (noCase ? !EqualNoCase(head, base) : head != base)
        return std::nullopt;
    const std::string rest = path.substr(base.size());
    // With base "/mnt/a", "/mnt/a/x" gives "/x" but "/mnt/ab" is refused; a base that is the lone
    // separator accepts any rest, since its separator is part of the base.
    if (!rest.empty() && rest[0] != separator && !(base.size() == 1 && base[0] == separator))
        return std::nullopt;
    return rest;
}

} // namespace

std::vector<NetworkMount> NetworkMountsFrom(const std::string& tableText)
{
    std::vector<NetworkMount> mounts;
    std::istringstream lines(tableText);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string source, point, type;
        // Lines with fewer than three fields are skipped.
        if (!(fields >> source >> point >> type))
            continue;
        source = Unescape(source);
        point = WithoutTrailing(Unescape(point), '/');
        std::string unc;
        if ((type == "cifs" || type == "smb3") && source.rfind("//", 0) == 0) {
            unc = WithoutTrailing(Backslashed(source), '\\');
        } else if (type.rfind("nfs", 0) == 0) {
            // An nfs source "srv:/export/path" has its colon at 3 and becomes \\srv\export\path; a
            // source with no host before the colon is skipped.
            const size_t colon = source.find(":/");
            if (colon == std::string::npos || colon == 0)
                continue;
            unc = WithoutTrailing("\\\\" + source.substr(0, colon) + Backslashed(source.substr(colon + 1)), '\\');
        } else {
            continue;
        }
        mounts.push_back({unc, point});
    }
    return mounts;
}

std::vector<NetworkMount> NetworkMounts()
{
    const char* fixture = std::getenv("PELLIX_MOUNT_TABLE");
    std::ifstream in(fixture && *fixture ? fixture : "/proc/self/mounts");
    std::ostringstream text;
    text << in.rdbuf();
    return NetworkMountsFrom(text.str());
}

std::optional<std::string> ToUnc(const std::string& path, const std::vector<NetworkMount>& mounts)
{
    const NetworkMount* best = nullptr;
    std::string bestRest;
    for (const NetworkMount& m : mounts) {
        const auto rest = Below(path, m.mountPoint, '/', false);
        // Strictly longer wins, so of "/mnt" and "/mnt/schule" the latter serves "/mnt/schule/x";
        // on equal lengths the first listed stays.
        if (rest && (!best || m.mountPoint.size() > best->mountPoint.size())) {
            best = &m;
            bestRest = *rest;
        }
    }
    if (!best)
        return std::nullopt;
    return best->unc + Backslashed(bestRest);
}

std::optional<std::string> FromUnc(const std::string& unc, const std::vector<NetworkMount>& mounts)
{
    const std::string name = Backslashed(unc);
    if (name.rfind("\\\\", 0) != 0)
        return std::nullopt;
    const NetworkMount* best = nullptr;
    std::string bestRest;
    for (const NetworkMount& m : mounts) {
        // Windows names compare without case; the share's own folders are the server's business.
        const auto rest = Below(name, m.unc, '\\', true);
        if (rest && (!best || m.unc.size() > best->unc.size())) {
            best = &m;
            bestRest = *rest;
        }
    }
    if (!best)
        return std::nullopt;
    // E.g. \\SRV\s\a against unc \\srv\s at "/mnt/schule" gives rest \a, turned into
    // "/mnt/schule/a"; the rest keeps its own case.
    std::replace(bestRest.begin(), bestRest.end(), '\\', '/');
    return best->mountPoint + bestRest;
}

} // namespace servane
