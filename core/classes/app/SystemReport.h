#pragma once
// The rows of the system report, built without a window from what the machine probes answered.
// CWinAppEx::GetSystemInfo gathers the facts and inserts the rows into a list.
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <optional>
#include <utility>
#include <vector>

namespace pellix::core {

struct SystemReportFacts {
    CString architecture;
    DWORD mac = 0;
    CString vendorBranding;                 // row left out when empty
    CString computerName;
    std::optional<CString> virtualMachine;  // the name, when the machine is a virtual one
    std::optional<CString> model;           // when the model query succeeded
    bool mobilerDienst = false;
    std::optional<CString> logfile;         // HKLM "SOFTWARE\Morvath Applications" "Logfile"
    double displayScaling = 1.0;
    CString codepage;
    std::optional<CString> ipAddresses;     // when the address function was found
};

using SystemReportRow = std::pair<CString, CString>;

// The rows in report order; a list without sorting that inserts each row at the index the one
// before it got shows them reversed.
std::vector<SystemReportRow> SystemReportRows(const SystemReportFacts& facts);

} // namespace pellix::core
