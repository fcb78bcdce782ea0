/*
 * Tests for the machine probes: virtual-machine detection, network adapter addresses, module
 * version text, user rights and WMI text queries. Most cases feed hand-built inputs (VmEvidence,
 * Adapter lists, VersionResource, group lists) to the pure helpers, so each rule can be checked
 * without the real machine. The live tests only check the shape of whatever the machine answers,
 * because their values differ from one host to another. TempTree builds fake /proc and /dev trees
 * under a fresh temp folder for the Linux evidence gatherers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/classes/probes/MachineProbes.h"
#include "core/classes/probes/MachineProbesDetail.h"

using namespace pellix::probes;

namespace {

// Temp folder that is removed with everything in it when the object goes out of scope.
class TempTree {
public:
    TempTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "probes-XXXXXX").string();
        // If mkdtemp fails, m_root stays empty, and the remove_all in the destructor is given an
        // error_code so it cannot throw.
        if (::mkdtemp(pattern.data())) m_root = pattern;
    }
    ~TempTree() {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    const std::string& root() const { return m_root; }
    void Write(const std::string& relative, const std::string& content) const {
        // Relative paths may hold folders; missing parents are created before the file is written
        // in binary mode.
        const std::filesystem::path path = m_root + "/" + relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

private:
    std::string m_root;
};

std::string SelfPath() {
    std::error_code ec;
    // The path of the running test binary, or an empty string if the link cannot be read.
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

}  // namespace

TEST(MachineProbesVm, ClassifiesTheEvidence) {
    struct Case {
        const char* what;
        VmEvidence evidence;
        int code;
    } cases[] = {
        {"bare metal", {"LENOVO", "20HRCTO1WW", false, false, false, ""}, VM_NONE},
        {"vmware maker", {"VMware, Inc.", "VMware Virtual Platform", false, false, true, "VMwareVMware"}, VM_VMWARE},
        {"vmware model only", {"Acme", "VMware7,1", false, false, false, ""}, VM_VMWARE},
        {"case matters", {"vmware, inc.", "x", false, false, false, ""}, VM_NONE},
        {"vmware wins over vbox", {"VMware, Inc.", "", true, true, false, ""}, VM_VMWARE},
        {"vbox service", {"", "", true, false, false, ""}, VM_VIRTUALBOX},
        {"vbox device", {"", "", false, true, false, ""}, VM_VIRTUALBOX},
        {"vbox firmware", {"innotek GmbH", "VirtualBox", false, false, true, "KVMKVMKVM"}, VM_VIRTUALBOX},
        {"kvm signature as maker", {"KVMKVMKVM", "", false, false, false, ""}, VM_KVM},
        {"hyper-v model", {"Microsoft Corporation", "Virtual Machine", false, false, true, "Microsoft Hv"}, VM_HYPERV},
        {"qemu on kvm", {"QEMU", "Standard PC (Q35 + ICH9, 2009)", false, false, true, "KVMKVMKVM"}, VM_KVM},
        {"qemu alone", {"QEMU", "Standard PC (i440FX + PIIX, 1996)", false, false, true, "TCGTCGTCGTCG"}, VM_QEMU},
        {"kvm product", {"Red Hat", "KVM", false, false, true, ""}, VM_KVM},
        {"xen", {"Xen", "HVM domU", false, false, true, ""}, VM_XEN},
        {"kvm by cpu only", {"Amazon EC2", "m5.large", false, false, true, "KVMKVMKVM"}, VM_KVM},
        {"unknown hypervisor", {"Acme", "Cloud", false, false, true, ""}, VM_OTHER},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyVirtualMachine(c.evidence), c.code) << c.what;
}

TEST(MachineProbesVm, NamesOfTheCodes) {
    struct Case {
        int code;
        const char* name;
    } cases[] = {{0, "Keine Virtualisierung"}, {1, "VMware"}, {2, "Virtual PC"}, {3, "Virtual Box"}, {4, "HyperV"},
                 {VM_KVM, "KVM"}, {VM_OTHER, "Sonstige Virtualisierung"}, {-1, "Sonstige Virtualisierung"}};
    for (const Case& c : cases) EXPECT_STREQ(VirtualMachineName(c.code), c.name) << c.code;
    EXPECT_FALSE(GetVirtualMachineName().IsEmpty());
}

TEST(MachineProbesVm, LinuxEvidenceFromAFakeTree) {
    EXPECT_TRUE(CpuInfoHasHypervisorFlag("processor\t: 0\nflags\t\t: fpu vme hypervisor lahf_lm\n"));
    // The flag must be a whole word on the flags line; a longer word, or "hypervisor" on another
    // line, does not count.
    EXPECT_FALSE(CpuInfoHasHypervisorFlag("flags\t\t: fpu vme hypervisorx lahf_lm\n"));
    EXPECT_FALSE(CpuInfoHasHypervisorFlag("model name\t: hypervisor\nflags\t: fpu\n"));
    EXPECT_FALSE(CpuInfoHasHypervisorFlag(""));

    TempTree guest;
    guest.Write("proc/1/comm", "systemd\n");
    guest.Write("proc/812/comm", "VBoxService\n");
    guest.Write("proc/cpuinfo", "flags : sse2 hypervisor\n");
    // The device only counts when it is a real device node, so this plain file must leave
    // vboxDevicePresent false.
    guest.Write("dev/vboxguest", "");  // a plain file is not the device
    const VmEvidence e = GatherVmEvidence(guest.root());
    EXPECT_TRUE(e.vboxServiceRunning);
    EXPECT_FALSE(e.vboxDevicePresent);
    EXPECT_TRUE(e.hypervisorFlag);

    TempTree host;
    host.Write("proc/1/comm", "init\n");
    // Only numeric folders under proc are processes, and the comm name must match exactly, so
    // neither entry here counts.
    host.Write("proc/self/comm", "VBoxService\n");  // not a process number
    host.Write("proc/9/comm", "VBoxServiceX\n");
    EXPECT_FALSE(ProcessRunning(host.root(), "VBoxService"));
    EXPECT_FALSE(GatherVmEvidence(host.root()).hypervisorFlag);
}

TEST(MachineProbesMac, FoldsTheHardwareAddress) {
    const std::vector<Adapter> adapters = {
        {"eth0", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        {"tun0", {}},
        {"ib0", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"lo", {}},
    };
    struct Case {
        int index;
        DWORD value;
        const char* text;
    } cases[] = {
        {0, 0x3C2B784Du, "02643607794"},
        {-1, 4u, ""},
        {1, 0u, ""},
        {2, 0xFFFFFFFFu + 0xFFFFFFFFu, "255255255255255255255255"},  // wraps in 32 bits
        {4, 0u, ""},
    };
    for (const Case& c : cases) {
        // The text starts non-empty and is then emptied, so each case begins from an empty string.
        CString text = "stale";
        text.Empty();
        EXPECT_EQ(WalkAdapters(adapters, c.index, &text), c.value) << c.index;
        EXPECT_STREQ(text, c.text) << c.index;
        // Passing no text pointer must not change the returned value.
        EXPECT_EQ(WalkAdapters(adapters, c.index, nullptr), c.value);
    }
}

TEST(MachineProbesMac, LiveListPutsTheLoopbackLastWithoutAddress) {
    const auto adapters = ListAdapters();
    bool seenLoopback = false;
    for (const Adapter& a : adapters) {
        if (a.name == "lo") {
            seenLoopback = true;
            EXPECT_TRUE(a.hardware.empty());
        } else {
            // The loopback must be listed last; every other adapter has at most 8 hardware bytes.
            EXPECT_FALSE(seenLoopback) << a.name << " after the loopback";
            EXPECT_LE(a.hardware.size(), 8u);
        }
    }
    CString text = "x";
    // Index -1 on the live list returns the adapter count and clears the text it was given.
    EXPECT_EQ(GetMacNetworkAdress(-1, &text), adapters.size());
    EXPECT_TRUE(text.IsEmpty());
}

TEST(MachineProbesVersion, ComposesThePartsInOrder) {
    VersionResource r;
    r.fileVersion[0] = 5;
    r.fileVersion[1] = 4;
    r.fileVersion[2] = 0;
    r.fileVersion[3] = 56;
    r.legalCopyright = "(C) Maker";
    r.productName = "Reader";
    r.productVersion = "5, 4, 0, 56";
    VersionResource bare;
    bare.fileVersion[0] = 1;
    struct Case {
        const VersionResource* resource;
        DWORD parts;
        const char* text;
    } cases[] = {
        {&r, 8, "5.4.0.56"},
        {&r, 3, "Reader5, 4, 0, 56"},
        {&r, 4, "(C) Maker"},
        {&r, 12, "(C) Maker"},  // the copyright replaces the file version
        {&r, 15, "(C) MakerReader5, 4, 0, 56"},
        {&r, 0, ""},
        {&bare, 15, "1.0.0.0"},  // missing entries leave the text as it was
    };
    for (const Case& c : cases) EXPECT_STREQ(ComposeModuleVersion(*c.resource, c.parts), c.text) << c.parts;
}

TEST(MachineProbesVersion, OnlyTheProgramsOwnModulesHaveOne) {
    // The expected text is built from the program's own resource, so the test does not depend on
    // the build's actual numbers.
    const VersionResource ours = ProgramVersionResource();
    CString expected;
    expected.Format("%d.%d.%d.%d", ours.fileVersion[0], ours.fileVersion[1], ours.fileVersion[2], ours.fileVersion[3]);
    EXPECT_STREQ(GetModuleVersion(SelfPath().c_str(), 8), expected);
    EXPECT_FALSE(GetModuleVersion(SelfPath().c_str(), 1).IsEmpty());
    EXPECT_FALSE(GetModuleVersion(SelfPath().c_str(), 4).IsEmpty());

    TempTree tree;
    tree.Write("lib.so", "\x7F" "ELF");
    // A bare ELF header, a system binary and a missing path all give empty text, as does a null
    // path below.
    for (std::string other : {tree.root() + "/lib.so", std::string("/bin/sh"), tree.root() + "/missing"})
        EXPECT_TRUE(GetModuleVersion(other.c_str(), 15).IsEmpty()) << other;
    EXPECT_TRUE(GetModuleVersion(nullptr, 15).IsEmpty());
}

TEST(MachineProbesUser, RightsAndLiveNames) {
    struct Case {
        bool root;
        std::vector<std::string> groups;
        const char* rights;
    } cases[] = {
        {false, {"users", "audio"}, "User"},
        {false, {"users", "sudo"}, "Admin"},
        {false, {"wheel"}, "Admin"},
        {false, {"adm"}, "Admin"},
        {true, {}, "Admin"},
        {false, {"sudoers", "Wheel"}, "User"},
    };
    for (const Case& c : cases) EXPECT_STREQ(RightsFromGroups(c.root, c.groups), c.rights);

    CString user, computer, rights;
    // The live lookup may fail on some hosts, so its results are only checked when it succeeds.
    if (GetWinNT_UserInfo(user, computer, rights)) {
        EXPECT_FALSE(user.IsEmpty());
        EXPECT_FALSE(computer.IsEmpty());
        EXPECT_TRUE(rights == "Admin" || rights == "User") << rights.GetString();
        if (::geteuid() == 0) {
            EXPECT_STREQ(rights, "Admin");
        }
    }
}

TEST(MachineProbesWmi, TakesOnlyMeaningfulText) {
    struct Case {
        const char16_t* text;
        BOOL result;
        const char* value;
    } cases[] = {
        {u"  Latitude 7490 \t", TRUE, "Latitude 7490"},
        {u"0", FALSE, ""},
        {u" 0 ", FALSE, ""},
        {u"   ", FALSE, ""},
        {u"00", TRUE, "00"},
        {u"Fujitsu \u00D6", TRUE, "Fujitsu \xD6"},
    };
    for (const Case& c : cases) {
        CString value = "old";
        EXPECT_EQ(TakeWmiText(c.text, value), c.result);
        EXPECT_STREQ(value, c.value);
    }
}

TEST(MachineProbesWmi, LiveAnswersKeepTheirShape) {
    CString model = "unchanged";
    if (GetComputerModel(model)) {
        EXPECT_FALSE(model.IsEmpty());
        EXPECT_NE(model, "0");
    }
    CString missing = "unchanged";
    // A missing property must return false and leave the old value untouched.
    EXPECT_FALSE(GetWMIDataEx("Win32_ComputerSystem", "NoSuchProperty", missing));
    EXPECT_STREQ(missing, "unchanged");
    EXPECT_FALSE(GetWMIDataEx("Win32_NoSuchClass", "Name", missing));

    // The branding is the maker's name, or nothing when the machine does not tell it.
    CString maker;
    // The branding is checked against the manufacturer from the same WMI query rather than a fixed
    // name.
    if (GetWMIDataEx("Win32_ComputerSystem", "Manufacturer", maker))
        EXPECT_EQ(GetVendorBranding(), maker);
    else
        EXPECT_TRUE(GetVendorBranding().IsEmpty());
    (void)FindComputerChassisType(8);
    EXPECT_FALSE(FindComputerChassisType(-12345));

    CString serial = "stale";
    // A failed serial lookup must leave the serial empty, including for the invalid drive index -1
    // below.
    if (!GetPysicalDriveSerialNumber(0, serial)) {
        EXPECT_TRUE(serial.IsEmpty());
    }
    EXPECT_FALSE(GetPysicalDriveSerialNumber(-1, serial));
    EXPECT_TRUE(serial.IsEmpty());
}
