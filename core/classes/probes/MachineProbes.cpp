/*
 * Answers the machine questions of a Windows-style probe interface on Linux. Deciders in
 * pellix::probes take the evidence or lists as arguments, and the global functions at the end
 * gather live data and pass it to them. That live data comes from sysprobe queries when built with
 * it, /proc, /dev, CPUID, getifaddrs and the passwd and group databases. Virtual-machine detection
 * combines firmware strings, the Linux evidence of GatherVmEvidence and the CPUID vendor, and
 * ClassifyVirtualMachine then picks one code. Module versions are never read from files: the
 * built-in ProgramVersionResource is given for ELF files in the program's or this library's
 * folder.
 */
#include "core/classes/probes/MachineProbes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <dirent.h>
#include <dlfcn.h>
#include <grp.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "core/classes/probes/MachineProbesDetail.h"
#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"

#ifdef PELLIX_HAVE_SYSPROBE
#include "sysprobe/SysProbe.h"
#endif

#ifndef PELLIX_VERSION_MAJOR
// Used only when the build defines no version; they feed both the numeric file version and the
// product version text.
#define PELLIX_VERSION_MAJOR 0
#define PELLIX_VERSION_MINOR 1
#define PELLIX_VERSION_PATCH 0
#define PELLIX_VERSION_TWEAK 0
#endif

namespace pellix::probes {
namespace {

#define PELLIX_STR2(x) #x
#define PELLIX_STR(x) PELLIX_STR2(x)
constexpr const char* kProductVersion = PELLIX_STR(PELLIX_VERSION_MAJOR) "." PELLIX_STR(
    PELLIX_VERSION_MINOR) "." PELLIX_STR(PELLIX_VERSION_PATCH) "." PELLIX_STR(PELLIX_VERSION_TWEAK);

// substr clamps to the text's length, so a prefix longer than the text compares unequal instead of
// throwing.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Reads at most limit bytes and returns what was read: a longer file is cut, and only a failed
// open gives nullopt.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::string data(limit, '\0');
    const std::size_t got = std::fread(data.data(), 1, limit, file);
    std::fclose(file);
    data.resize(got);
    return data;
}

// Empty text when the path does not exist or cannot be resolved; callers treat empty as no folder.
std::string Canonical(const std::filesystem::path& path) {
    std::error_code ec;
    auto canonical = std::filesystem::canonical(path, ec);
    return ec ? std::string() : canonical.string();
}

// The folders the program's modules live in: the running program's and this library's.
std::vector<std::string> ModuleFolders() {
    std::vector<std::string> folders;
    std::error_code ec;
    // /proc/self/exe names the running executable even when it was started through a link.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) folders.push_back(Canonical(self.parent_path()));
    Dl_info info{};
    // dladdr on a function of this file yields the object that contains this code, so a
    // shared-library build adds the library's own folder too.
    if (::dladdr(reinterpret_cast<void*>(&ProgramVersionResource), &info) != 0 && info.dli_fname)
        folders.push_back(Canonical(std::filesystem::path(info.dli_fname).parent_path()));
    // Drops folders whose resolution failed; the same folder may still appear twice when this code
    // is linked into the executable.
    folders.erase(std::remove(folders.begin(), folders.end(), std::string()), folders.end());
    return folders;
}

}  // namespace

// Order matters: exact firmware names come first, then the guest evidence, then firmware tables,
// and the CPUID signature only last. For example, manufacturer "QEMU" with vendor "KVMKVMKVM"
// gives VM_KVM, while the same manufacturer with an empty vendor gives VM_QEMU.
int ClassifyVirtualMachine(const VmEvidence& e) {
    if (StartsWith(e.manufacturer, "VMware") || StartsWith(e.model, "VMware")) return VM_VMWARE;
    if (e.vboxServiceRunning || e.vboxDevicePresent) return VM_VIRTUALBOX;
    if (e.model == "Virtual Box" || e.manufacturer == "VBoxVboxVbox") return VM_VIRTUALBOX;
    // A KVM guest is KVM, not VirtualBox.
    if (e.manufacturer == "KVMKVMKVM") return VM_KVM;
    if (e.model == "Virtual Machine" || e.manufacturer == "Microsoft Hv") return VM_HYPERV;

    // What the firmware tables of the common hypervisors say.
    if (e.manufacturer == "innotek GmbH" || e.model == "VirtualBox") return VM_VIRTUALBOX;
    if (e.model == "KVM") return VM_KVM;
    if (e.manufacturer == "QEMU") return e.hypervisorVendor == "KVMKVMKVM" ? VM_KVM : VM_QEMU;
    if (e.manufacturer == "Xen") return VM_XEN;
    if (StartsWith(e.manufacturer, "Parallels")) return VM_PARALLELS;

    // The hypervisor's own signature.
    struct Signature {
        const char* vendor;
        int code;
    };
    // Each entry is compared exactly with the whole vendor text; CpuHypervisorVendor stops at the
    // first NUL, so a padded signature arrives as its shorter text.
    static constexpr Signature kSignatures[] = {
        {"KVMKVMKVM", VM_KVM},          {"VMwareVMware", VM_VMWARE}, {"VBoxVBoxVBox", VM_VIRTUALBOX},
        {"Microsoft Hv", VM_HYPERV},    {"XenVMMXenVMM", VM_XEN},    {"TCGTCGTCGTCG", VM_QEMU},
        {" lrpepyh  vr", VM_PARALLELS}, {"prl hyperv  ", VM_PARALLELS},
    };
    for (const Signature& s : kSignatures)
        if (e.hypervisorVendor == s.vendor) return s.code;
    // The CPU flag or an unknown signature still proves a hypervisor, reported as VM_OTHER; no
    // evidence at all gives VM_NONE.
    if (e.hypervisorFlag || !e.hypervisorVendor.empty()) return VM_OTHER;
    return VM_NONE;
}

// Display names, in German for none and unknown; VM_VIRTUALPC has a name though
// ClassifyVirtualMachine never returns it.
CString VirtualMachineName(int code) {
    switch (code) {
    case VM_NONE: return "Keine Virtualisierung";
    case VM_VMWARE: return "VMware";
    case VM_VIRTUALPC: return "Virtual PC";
    case VM_VIRTUALBOX: return "Virtual Box";
    case VM_HYPERV: return "HyperV";
    case VM_KVM: return "KVM";
    case VM_QEMU: return "QEMU";
    case VM_XEN: return "Xen";
    case VM_PARALLELS: return "Parallels";
    default: return "Sonstige Virtualisierung";
    }
}

// value is emptied first, so a rejected answer leaves it empty. The UTF-16 text is trimmed, and
// "0" is rejected like an empty answer: u" 0 " gives FALSE and an empty value.
BOOL TakeWmiText(const char16_t* text, CString& value) {
    value.Empty();
    CString trimmed(static_cast<LPCWSTR>(text));
    trimmed.Trim();
    if (trimmed.IsEmpty() || trimmed == "0") return FALSE;
    value = trimmed;
    return TRUE;
}

// Takes the first line starting with "flags" and compares its blank-separated words with
// "hypervisor" exactly, so a word such as "hypervisor_x" does not match.
bool CpuInfoHasHypervisorFlag(std::string_view cpuinfo) {
    while (!cpuinfo.empty()) {
        const std::size_t end = cpuinfo.find('\n');
        std::string_view line = cpuinfo.substr(0, end);
        // The last line may lack a newline; npos then ends the scan after this line.
        cpuinfo = end == std::string_view::npos ? std::string_view() : cpuinfo.substr(end + 1);
        if (!StartsWith(line, "flags")) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        line.remove_prefix(colon + 1);
        while (!line.empty()) {
            const std::size_t start = line.find_first_not_of(" \t");
            if (start == std::string_view::npos) break;
            line.remove_prefix(start);
            // find_first_of gives npos for the last word, which min turns into the word's end.
            const std::size_t stop = std::min(line.find_first_of(" \t"), line.size());
            if (line.substr(0, stop) == "hypervisor") return true;
            line.remove_prefix(stop);
        }
        return false;  // every processor lists the same flags
    }
    return false;
}

// Scans only the all-digit entries of root/proc and compares each process's comm text, without its
// trailing newline, exactly with name. A process that vanishes before its comm is read is skipped.
bool ProcessRunning(const std::string& root, std::string_view name) {
    const std::string proc = root + "/proc";
    DIR* dir = ::opendir(proc.c_str());
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos) continue;
        auto comm = ReadSmallFile(proc + "/" + std::string(pid) + "/comm", 64);
        if (!comm) continue;
        std::string_view text = *comm;
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        if (text == name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Leaf 0x40000000 is read only when CPUID leaf 1 reports the hypervisor-present bit (ECX bit 31);
// its EBX, ECX and EDX hold the 12-byte signature in that order. Other architectures always give
// empty.
std::string CpuHypervisorVendor() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & (1u << 31))) return {};
    __cpuid(0x40000000, eax, ebx, ecx, edx);
    // Twelve signature bytes plus a terminator, so std::string stops at the first NUL.
    char vendor[13] = {};
    std::memcpy(vendor + 0, &ebx, 4);
    std::memcpy(vendor + 4, &ecx, 4);
    std::memcpy(vendor + 8, &edx, 4);
    return std::string(vendor);  // KVM pads with NULs
#else
    return {};
#endif
}

// Fills only the Linux fields. Manufacturer, model and hypervisorVendor stay empty for the caller
// to add, as GetVirtualMachine does.
VmEvidence GatherVmEvidence(const std::string& root) {
    VmEvidence e;
    e.vboxServiceRunning = ProcessRunning(root, "VBoxService");
    struct stat st {};
    // Counts only when the path is a character device; a regular file of that name in a fixture
    // does not count.
    e.vboxDevicePresent = ::stat((root + "/dev/vboxguest").c_str(), &st) == 0 && S_ISCHR(st.st_mode);
    // Only the first flags line is needed; a missing file leaves the flag false.
    if (auto cpuinfo = ReadSmallFile(root + "/proc/cpuinfo", 64 * 1024))
        e.hypervisorFlag = CpuInfoHasHypervisorFlag(*cpuinfo);
    return e;
}

// getifaddrs yields one entry per interface and address family, so a name appears several times.
// Entries are merged by name in first-seen order, and only the AF_PACKET entry supplies the
// link-layer address.
std::vector<Adapter> ListAdapters() {
    std::vector<Adapter> adapters;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return adapters;
    std::vector<std::string> loopbacks;
    for (const ifaddrs* ifa = list; ifa; ifa = ifa->ifa_next) {
        if (!ifa->ifa_name) continue;
        const std::string name = ifa->ifa_name;
        const bool loopback = (ifa->ifa_flags & IFF_LOOPBACK) != 0;
        auto it = std::find_if(adapters.begin(), adapters.end(), [&](const Adapter& a) { return a.name == name; });
        if (it == adapters.end()) {
            // Loopback names are remembered for ranking; their address is never taken.
            if (loopback) loopbacks.push_back(name);
            it = adapters.insert(adapters.end(), Adapter{name, {}});
        }
        if (loopback || !ifa->ifa_addr || ifa->ifa_addr->sa_family != AF_PACKET) continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(ifa->ifa_addr);
        // The reported length is clamped to the size of sll_addr.
        const std::size_t n = std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr);
        it->hardware.assign(link->sll_addr, link->sll_addr + n);
    }
    ::freeifaddrs(list);
    // Network cards first, so adapter 0 is real hardware when there is some; virtual adapters
    // (bridges, tunnels) next; the loopback, which has no hardware address, comes last as it
    // does in the Windows list.
    auto rank = [&](const Adapter& a) {
        // Rank 0 is an interface with a /sys/class/net/<name>/device entry (a bus device), rank 1
        // a virtual one, and rank 2 the loopback.
        if (std::find(loopbacks.begin(), loopbacks.end(), a.name) != loopbacks.end()) return 2;
        struct stat st {};
        return ::stat(("/sys/class/net/" + a.name + "/device").c_str(), &st) == 0 ? 0 : 1;
    };
    std::vector<std::pair<int, Adapter>> ranked;
    for (Adapter& a : adapters) ranked.emplace_back(rank(a), std::move(a));
    // stable_sort keeps the getifaddrs order within a rank, so indices stay the same between calls
    // while the interfaces don't change.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    adapters.clear();
    for (auto& [r, a] : ranked) adapters.push_back(std::move(a));
    return adapters;
}

// A negative index asks for the count, and an index past the end gives 0 without touching text.
// Byte k is added shifted by 8*(k%4), so a 6-byte address folds bytes 4 and 5 onto bytes 0 and 1.
// For 01:02:03:04:05:06 this gives 0x04030201 + 0x0605 = 0x04030806, and text gets "123456".
DWORD WalkAdapters(const std::vector<Adapter>& adapters, int index, CString* text) {
    if (index < 0) return static_cast<DWORD>(adapters.size());
    if (static_cast<std::size_t>(index) >= adapters.size()) return 0;
    DWORD value = 0;
    const std::vector<unsigned char>& address = adapters[index].hardware;
    for (std::size_t k = 0; k < address.size(); ++k) {
        if (text) text->AppendFormat("%u", static_cast<unsigned>(address[k]));
        value += static_cast<DWORD>(address[k]) << (8 * (k % 4));
    }
    return value;
}

// Built from the PELLIX_VERSION_* macros and fixed texts rather than read from any file.
VersionResource ProgramVersionResource() {
    VersionResource r;
    r.fileVersion[0] = PELLIX_VERSION_MAJOR;
    r.fileVersion[1] = PELLIX_VERSION_MINOR;
    r.fileVersion[2] = PELLIX_VERSION_PATCH;
    r.fileVersion[3] = PELLIX_VERSION_TWEAK;
    r.productName = "Pellix";
    r.productVersion = kProductVersion;
    r.legalCopyright = "Copyright (C) 2026 Morvath Applications";
    return r;
}

// Accepts a regular file that starts with the ELF magic and whose resolved folder equals one of
// ModuleFolders. The answer is then always ProgramVersionResource, not data read from the file.
std::optional<VersionResource> ReadVersionResource(const std::string& nativePath) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(nativePath, ec)) return std::nullopt;
    auto head = ReadSmallFile(nativePath, 4);
    if (!head || *head != "\x7F" "ELF") return std::nullopt;
    // The file is resolved through links and its parent resolved again; an unresolvable path gives
    // an empty folder and so nullopt.
    const std::string folder = Canonical(std::filesystem::path(Canonical(nativePath)).parent_path());
    if (folder.empty()) return std::nullopt;
    for (const std::string& ours : ModuleFolders())
        if (ours == folder) return ProgramVersionResource();
    return std::nullopt;
}

CString ComposeModuleVersion(const VersionResource& r, DWORD parts) {
    CString result;
    if (parts & MODULEVERSION_FILEVERSION)
        result.Format("%d.%d.%d.%d", r.fileVersion[0], r.fileVersion[1], r.fileVersion[2], r.fileVersion[3]);
    if ((parts & MODULEVERSION_COPYRIGHT) && r.legalCopyright) result = CString(Utf8ToCp1252(*r.legalCopyright));
    if ((parts & MODULEVERSION_PRODUCTNAME) && r.productName) result += CString(Utf8ToCp1252(*r.productName));
    if ((parts & MODULEVERSION_PRODUCTVERSION) && r.productVersion)
        result += CString(Utf8ToCp1252(*r.productVersion));
    return result;
}

// Root, or exact membership of one of the four group names, gives "Admin"; the check is by name
// only.
CString RightsFromGroups(bool isRoot, const std::vector<std::string>& groupNames) {
    if (isRoot) return "Admin";
    for (const std::string& group : groupNames)
        if (group == "sudo" || group == "wheel" || group == "adm" || group == "admin") return "Admin";
    return "User";
}

}  // namespace pellix::probes

using namespace pellix::probes;

// The buffer holds 1000 UTF-16 units, and 999 is passed so the last unit stays the zero
// terminator. A failed query leaves value untouched; otherwise TakeWmiText decides.
BOOL GetWMIDataEx(const CString& wmiClass, const CString& property, CString& value) {
#ifdef PELLIX_HAVE_SYSPROBE
    std::array<char16_t, 1000> buffer{};
    std::size_t length = buffer.size() - 1;  // characters before the terminator
    if (!GetWMIData(wmiClass, property, buffer.data(), &length)) return FALSE;
    return TakeWmiText(buffer.data(), value);
#else
    (void)wmiClass;
    (void)property;
    (void)value;
    return FALSE;
#endif
}

BOOL GetComputerModel(CString& model) { return GetWMIDataEx("Win32_ComputerSystem", "Model", model); }

CString GetVendorBranding() {
    CString vendor;
    if (!GetWMIDataEx("Win32_ComputerSystem", "Manufacturer", vendor)) vendor.Empty();
    return vendor;
}

int GetVirtualMachine() {
    // An empty root means live paths.
    VmEvidence evidence = GatherVmEvidence("");
    CString manufacturer, model;
    // The firmware strings go back from code page 1252 to UTF-8, because ClassifyVirtualMachine
    // compares UTF-8 text.
    if (GetWMIDataEx("Win32_ComputerSystem", "Manufacturer", manufacturer))
        evidence.manufacturer = pellix::Cp1252ToUtf8(manufacturer.GetString());
    if (GetWMIDataEx("Win32_ComputerSystem", "Model", model))
        evidence.model = pellix::Cp1252ToUtf8(model.GetString());
    evidence.hypervisorVendor = CpuHypervisorVendor();
    return ClassifyVirtualMachine(evidence);
}

CString GetVirtualMachineName() { return VirtualMachineName(GetVirtualMachine()); }

// Asks enclosures 0, 1, … in turn until sysprobe answers <= 0. count is clamped to the 100-slot
// array in case more are reported.
BOOL FindComputerChassisType(int chassisType) {
#ifdef PELLIX_HAVE_SYSPROBE
    for (UINT enclosure = 0; enclosure < UINT_MAX; ++enclosure) {
        int types[100] = {};
        int count = 100;
        if (GetComputerChassisType(enclosure, types, &count) <= 0) return FALSE;
        for (int i = 0; i < count && i < 100; ++i)
            if (types[i] == chassisType) return TRUE;
    }
#else
    (void)chassisType;
#endif
    return FALSE;
}

BOOL GetPysicalDriveSerialNumber(int drive, CString& serial) {
    // serial is emptied first so every FALSE leaves it empty; an answer that is empty after
    // trimming counts as failure.
    serial.Empty();
#ifdef PELLIX_HAVE_SYSPROBE
    std::array<char16_t, 1000> buffer{};
    UINT length = buffer.size();
    if (!GetPhysicalDriveSerialNumber(static_cast<UINT>(drive), buffer.data(), &length)) return FALSE;
    CString text(static_cast<LPCWSTR>(buffer.data()));
    text.Trim();
    if (text.IsEmpty()) return FALSE;
    serial = text;
    return TRUE;
#else
    (void)drive;
    return FALSE;
#endif
}

// The adapters are listed anew on each call, so counts and indices reflect the moment of that
// call.
DWORD GetMacNetworkAdress(int adapter, CString* text) {
    if (text) text->Empty();
    return WalkAdapters(ListAdapters(), adapter, text);
}

// A null name, or any file that is not one of the program's modules, gives an empty text.
CString GetModuleVersion(LPCSTR file, DWORD parts) {
    if (!file) return CString();
    const auto resource = ReadVersionResource(pellix::ToNativePath(file));
    if (!resource) return CString();
    return ComposeModuleVersion(*resource, parts);
}

// rights is set before the host and user lookups, so it may change even when the function then
// returns FALSE; user and computer change only on success.
BOOL GetWinNT_UserInfo(CString& user, CString& computer, CString& rights) {
    utsname system{};
    if (::uname(&system) != 0) return FALSE;

    // The process's groups, as a token carries them, whether or not it runs elevated.
    const int n = ::getgroups(0, nullptr);
    // getgroups(0, nullptr) gives only the count. One spare slot follows, and the effective group
    // is appended because getgroups need not list it.
    if (n < 0) return FALSE;
    std::vector<gid_t> gids(static_cast<std::size_t>(n) + 1);
    const int got = ::getgroups(n, gids.data());
    if (got < 0) return FALSE;
    gids.resize(static_cast<std::size_t>(got));
    gids.push_back(::getegid());
    std::vector<std::string> groupNames;
    // One 16 KiB buffer serves both the group and the passwd lookups; a group whose entry does not
    // fit is skipped.
    std::vector<char> scratch(16 * 1024);
    for (gid_t gid : gids) {
        group entry{};
        group* found = nullptr;
        if (::getgrgid_r(gid, &entry, scratch.data(), scratch.size(), &found) == 0 && found && found->gr_name)
            groupNames.emplace_back(found->gr_name);
    }
    // Either the effective or the real user being root counts as root.
    rights = RightsFromGroups(::geteuid() == 0 || ::getuid() == 0, groupNames);

    char host[202] = {};
    // host has room for 201 characters plus a terminator that the zero initialisation keeps even
    // if gethostname truncates; names over 200 characters are refused.
    if (::gethostname(host, sizeof host - 1) != 0 || std::strlen(host) > 200) return FALSE;
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, scratch.data(), scratch.size(), &found) != 0 || !found ||
        !found->pw_name || std::strlen(found->pw_name) > 200)
        return FALSE;

    // Names are converted from UTF-8 to code page 1252.
    user = CString(pellix::Utf8ToCp1252(found->pw_name));
    computer = CString(pellix::Utf8ToCp1252(host));
    return TRUE;
}
