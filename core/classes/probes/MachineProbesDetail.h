#pragma once
// What the machine probes decide without a live machine: what the probes find is handed
// in, so tests can give fixtures. `root` prefixes every Linux path ("" on a live system).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

namespace pellix::probes {

struct VmEvidence {
    std::string manufacturer;        // Win32_ComputerSystem, empty when unread
    std::string model;
    bool vboxServiceRunning = false;  // the VirtualBox guest service
    bool vboxDevicePresent = false;   // the VirtualBox guest device
    bool hypervisorFlag = false;      // the CPU runs under a hypervisor
    std::string hypervisorVendor;     // the hypervisor's CPUID signature, empty when unknown
};

int ClassifyVirtualMachine(const VmEvidence& evidence);
CString VirtualMachineName(int code);

// A WMI answer as the callers want it: value emptied, then the trimmed text unless it is empty
// or "0".
BOOL TakeWmiText(const char16_t* text, CString& value);

// The Linux half of the evidence: processes, devices, the CPU's flag.
VmEvidence GatherVmEvidence(const std::string& root);
bool CpuInfoHasHypervisorFlag(std::string_view cpuinfo);
bool ProcessRunning(const std::string& root, std::string_view name);
std::string CpuHypervisorVendor();

struct Adapter {
    std::string name;
    std::vector<unsigned char> hardware;  // empty when the adapter has none (loopback)
};
std::vector<Adapter> ListAdapters();
DWORD WalkAdapters(const std::vector<Adapter>& adapters, int index, CString* text);

struct VersionResource {
    WORD fileVersion[4] = {0, 0, 0, 0};
    std::optional<std::string> legalCopyright;
    std::optional<std::string> productName;
    std::optional<std::string> productVersion;
};
VersionResource ProgramVersionResource();
// Only the program's own modules carry one: ELF files in the program's or its libraries' folder.
std::optional<VersionResource> ReadVersionResource(const std::string& nativePath);
CString ComposeModuleVersion(const VersionResource& resource, DWORD parts);

// "Admin" for root or a member of an administrators' group (sudo, wheel, adm, admin).
CString RightsFromGroups(bool isRoot, const std::vector<std::string>& groupNames);

}  // namespace pellix::probes
