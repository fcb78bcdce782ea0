#pragma once
// Free functions that describe the machine: its WMI-style properties (through sysprobe), model
// and maker, virtualisation, chassis, drive serial, network hardware address, module version
// texts and the logged-on user.
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// Codes of GetVirtualMachine. 2 is kept for its name but never detected.
enum : int {
    VM_NONE = 0,
    VM_VMWARE = 1,
    VM_VIRTUALPC = 2,
    VM_VIRTUALBOX = 3,
    VM_HYPERV = 4,
    VM_KVM = 5,
    VM_QEMU = 6,
    VM_XEN = 7,
    VM_PARALLELS = 8,
    VM_OTHER = 99,  // a hypervisor that gives no name
};

// Bits of GetModuleVersion, applied in the order 8, 4, 2, 1.
enum : DWORD {
    MODULEVERSION_PRODUCTVERSION = 1,
    MODULEVERSION_PRODUCTNAME = 2,
    MODULEVERSION_COPYRIGHT = 4,
    MODULEVERSION_FILEVERSION = 8,
};

// TRUE when the property is text that is neither empty nor "0" after trimming; value then holds
// it. On a failed query value stays as it was.
BOOL GetWMIDataEx(const CString& wmiClass, const CString& property, CString& value);
BOOL GetComputerModel(CString& model);
CString GetVendorBranding();

int GetVirtualMachine();
CString GetVirtualMachineName();

// TRUE when any system enclosure reports the chassis type (8: portable/tablet class).
BOOL FindComputerChassisType(int chassisType);

BOOL GetPysicalDriveSerialNumber(int drive, CString& serial);

// With a negative index the number of network adapters; otherwise the adapter's hardware
// address folded into 32 bits (0 when there is none), its bytes as decimal numbers in text.
DWORD GetMacNetworkAdress(int adapter, CString* text);

// Version texts of one of the program's own modules; empty for any other file.
CString GetModuleVersion(LPCSTR file, DWORD parts);

// The logged-on user, the computer name and the user's rights ("Admin" or "User"). The rights
// are for display: they grant nothing.
BOOL GetWinNT_UserInfo(CString& user, CString& computer, CString& rights);
