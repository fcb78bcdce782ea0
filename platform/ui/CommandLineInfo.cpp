#include "platform/ui/CommandLineInfo.h"

#include "platform/base/Codepage.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace {

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// See the header: on Linux '/' starts paths as well as switches. A switch's name never holds a
// second '/' ("/Logfile:/tmp/x.log" has it only in its value); a path below the root does,
// whether or not its folder exists: a profile named in a missing folder is still the file the
// learner asked for, and saying that it cannot be made there is the program's business.
bool IsSwitch(const char* arg)
{
    if (arg[0] == '-')
        return arg[1] != '\0';
    if (arg[0] != '/')
        return false;
    const std::string path(arg);
    if (Exists(path))
        return false;
    const std::string name = path.substr(0, path.find(':'));
    return name.find('/', 1) == std::string::npos;
}

} // namespace

void CCommandLineInfo::ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast)
{
    const CString param(pszParam ? pszParam : "");
    if (bFlag) {
        if (param.CompareNoCase("pt") == 0)
            m_nShellCommand = FilePrintTo;
        else if (param.CompareNoCase("p") == 0)
            m_nShellCommand = FilePrint;
    } else if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
    } else if (m_nShellCommand == FilePrintTo) {
        if (m_strPrinterName.IsEmpty())
            m_strPrinterName = param;
        else if (m_strDriverName.IsEmpty())
            m_strDriverName = param;
        else if (m_strPortName.IsEmpty())
            m_strPortName = param;
    }
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
}

namespace pellix::ui {

void ParseArguments(int argc, const char* const* argv, CCommandLineInfo& rCmdInfo)
{
    // After "--" every argument is a file, one whose name starts with '-' too.
    bool switches = true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i] ? argv[i] : "";
        if (switches && std::string_view(arg) == "--") {
            switches = false;
            // The last argument ends what the command line asks for, even when it is this one.
            if (i == argc - 1)
                rCmdInfo.ParseParam("", TRUE, TRUE);
            continue;
        }
        const bool flag = switches && IsSwitch(arg);
        const std::string text = pellix::Utf8ToCp1252(flag ? arg + 1 : arg);
        rCmdInfo.ParseParam(text.c_str(), flag, i == argc - 1);
    }
}

} // namespace pellix::ui
