/*
 * Builds the system report in two steps. SystemReportRows turns a filled SystemReportFacts into
 * label and value pairs, leaving out each optional row whose fact is absent.
 * CWinAppEx::GetSystemInfo gathers the facts from the machine probes, the registry, the C locale
 * and the sysprobe library, then inserts the rows into a two-column list. Labels are always
 * translated on insertion; values only when they are one of the report's own fixed words.
 */
#include "core/classes/app/SystemReport.h"

#include "core/CoreFunctions.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/probes/MachineProbes.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/Codepage.h"
#include "platform/base/Module.h"
#include "platform/base/Paths.h"
#include "platform/base/Registry.h"
#include "platform/ui/Controls.h"

#include <clocale>
#include <cstdio>
#include <vector>

namespace pellix::core {

std::vector<SystemReportRow> SystemReportRows(const SystemReportFacts& facts)
{
    std::vector<SystemReportRow> rows;
    rows.emplace_back("Architecture", facts.architecture);
    char mac[16] = {};
    // Upper-case hex without leading zeros: 0x001A2B becomes "1A2B"; a 32-bit value needs at most
    // 8 digits, well within the buffer.
    std::snprintf(mac, sizeof mac, "%X", static_cast<unsigned>(facts.mac));
    rows.emplace_back("MAC", mac);
    if (!facts.vendorBranding.IsEmpty())
        rows.emplace_back("Vendor Branding", facts.vendorBranding);
    rows.emplace_back("Computername", facts.computerName);
    if (facts.virtualMachine)
        rows.emplace_back("Virtualsierung", *facts.virtualMachine);
    if (facts.model)
        rows.emplace_back("Model", *facts.model);
    if (facts.mobilerDienst)
        rows.emplace_back("Serverabgleich (Mobiler Dienst)", "Installiert");
    if (facts.logfile)
        rows.emplace_back("Logfile", *facts.logfile);
    rows.emplace_back("Display Scaling", CStringEx::dtoa(facts.displayScaling, 2));
    rows.emplace_back("Codepage", facts.codepage);
    if (facts.ipAddresses)
        rows.emplace_back("IP Adresse", *facts.ipAddresses);
    return rows;
}

} // namespace pellix::core

namespace {

using GetIPAdressFromHostNameFn = int (*)(const char*, char*, int*, const char*);

std::optional<CString> MachineLogfileValue()
{
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvath Applications", KEY_READ) != ERROR_SUCCESS)
        return std::nullopt;
    char buffer[261] = {};
    DWORD type = REG_NONE;
    // One byte less than the buffer is offered, so the zero-filled last byte stays a terminator
    // whatever the query writes.
    ULONG size = 260;
    if (key.QueryValue("Logfile", &type, buffer, &size) != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // A value with a reported size of zero, or whose last byte is not a terminator, is rejected
    // instead of being read as a C string; an expandable string is returned as stored, not
    // expanded.
    if (size == 0 || buffer[size - 1] != '\0')
        return std::nullopt;
    return CString(buffer);
}

// The addresses of the computer name through sysprobe's export, loaded by full path from the
// program's folder or the installation's library folder and kept loaded; nothing when the library
// or the export is missing.
std::optional<CString> IpAddressesOf(const CString& computerName)
{
    // Loaded once, on the first call, and never freed; a failed load is not retried for the life
    // of the process.
    static HMODULE library = [] {
        const std::string path = pellix::FindLibraryFile("sysprobe.dll");
        return path.empty() ? HMODULE{} : LoadLibrary(path.c_str());
    }();
    if (!library)
        return std::nullopt;
    auto lookup = reinterpret_cast<GetIPAdressFromHostNameFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "GetIPAdressFromHostName")));
    if (!lookup)
        return std::nullopt;
    int size = 0;
    // The first call passes no buffer and takes the size the export leaves; a failing call or a
    // size outside 1..65536 gives an empty text, which still shows the row, unlike a missing
    // library or export.
    if (!lookup(computerName, nullptr, &size, nullptr) || size <= 0 || size > 65536)
        return CString();
    // One zero-filled byte more than requested, so the text is terminated even if the export fills
    // all size bytes.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    if (!lookup(computerName, buffer.data(), &size, nullptr))
        return CString("Keine IPAdresse gefunden");
    return CString(buffer.data());
}

} // namespace

BOOL CWinAppEx::GetSystemInfo(CListCtrl& list)
{
    CWaitCursor wait;
    CHeaderCtrl* header = list.GetHeaderCtrl();
    // Columns are added only to a list without any, so a second call on the same list adds no
    // second pair.
    if (!header || header->GetItemCount() == 0) {
        list.InsertColumn(0, CStringEx(27213u), LVCFMT_LEFT, 200);
        list.InsertColumn(1, CStringEx(27212u), LVCFMT_LEFT, 200);
    }
    pellix::core::SystemReportFacts facts;
    facts.architecture = GetArchitecture();
    facts.mac = GetMacNetworkAdress(0, nullptr);
    facts.vendorBranding = GetVendorBranding();
    facts.computerName = GetComputerNameA();
    if (GetVirtualMachine())
        facts.virtualMachine = GetVirtualMachineName();
    CString model;
    if (GetComputerModel(model))
        facts.model = model;
    facts.mobilerDienst = HasMobilerDienstSupport() != FALSE;
    facts.logfile = MachineLogfileValue();
    // The scaling factor is weighted by the monitor size against 17: a factor of 1.0 with a size
    // of 24 gives 24 / 17 ≈ 1.41, which the row shows with two decimals.
    facts.displayScaling = ::GetScalingfactor() * static_cast<double>(GetMonitorSize()) / 17.0;
    // The locale of the text's characters: with the numbers kept in "C" the whole locale reads
    // as a list of every category.
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    facts.codepage = locale ? locale : "";
    facts.ipAddresses = IpAddressesOf(facts.computerName);

    // The rows keep the system's own labels; the list shows them in the interface language,
    // and of the values only the report's own words (a computer's name is never translated).
    static const char* const kOwnValues[] = {"Keine Virtualisierung", "Sonstige Virtualisierung", "Installiert",
                                             "Keine IPAdresse gefunden"};
    int index = 0;
    for (auto [name, value] : pellix::core::SystemReportRows(facts)) {
        Translate(name);
        for (const char* own : kOwnValues)
            if (value == own) {
                Translate(value);
                break;
            }
        index = list.InsertItem(index, name);
        list.SetItemText(index, 1, value);
    }
    return TRUE;
}
