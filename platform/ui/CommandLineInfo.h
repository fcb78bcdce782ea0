#pragma once
// What the program's command line asks for: CWinApp::ParseCommandLine hands each argument to
// ParseParam, and ProcessShellCommand carries out m_nShellCommand.
//
// Arguments arrive as Linux passes them (UTF-8) and are turned into Windows-1252 text once,
// here; a character Windows-1252 cannot hold becomes '?'. An argument starting with '-' is a
// switch, and so is one starting with '/' unless it is a path: a '/' argument that names an
// existing entry, or a '/' later in its name before any ':' ("/home/u/new.pdt", even where
// "/home/u" is missing), is a file; "/p", "/CDROM", "/Title:Lesen" and "/Logfile:/tmp/x.log" stay
// switches. ParseParam gets a switch without its leading character and bFlag TRUE.
//
// The base ParseParam knows "p" (print the file), "pt" (print to the printer named next) and
// ignores other switches; the first plain argument is the file (FileNew becomes FileOpen at the
// last argument), the next three after "pt" name printer, driver and port.
#include "platform/base/Object.h"
#include "platform/base/String.h"

class CCommandLineInfo : public CObject {
public:
    CCommandLineInfo() = default;
    ~CCommandLineInfo() override = default;

    // pszParam: Windows-1252, without the switch character when bFlag.
    virtual void ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast);

    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileNothing = -1 } m_nShellCommand = FileNew;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;
};

namespace pellix::ui {
// Feeds the arguments after the program name to rCmdInfo.ParseParam (see the top).
void ParseArguments(int argc, const char* const* argv, CCommandLineInfo& rCmdInfo);
} // namespace pellix::ui
