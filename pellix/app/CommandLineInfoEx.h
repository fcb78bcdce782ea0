#pragma once
// The program's command line: besides the platform's file and print arguments it knows
// "CDROM", "Title:<splash title>", "Logfile:<path>" and a homework file (".hal", or ".id" for a
// homework without a path). A homework argument is not handed on, so it never becomes the
// profile to open; its path is kept absolute, as a running program that gets it handed over
// works in another folder.
#include "core/classes/values/FileName.h"
#include "platform/ui/CommandLineInfo.h"

class CCommandLineInfoEx : public CCommandLineInfo {
public:
    void ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast) override;

    // Whether a switch (its name without the leading '-') is one the program or the platform
    // acts on: "p", "pt", "CDROM", "Title:..." and "Logfile:...", in any case.
    static bool IsKnownSwitch(const char* name);

    int m_bCD = 0;
    int m_bHausaufgabe = 0;
    CString m_strHausaufgabe;
    CString m_strSplashTitle;
    CFileName m_LogFile;
};
