#pragma once
// The program's command line: besides the platform's file and print arguments it knows
// "CDROM", "Title:<splash title>", "Logfile:<path>" and a homework file (".hal", or ".id" for a
// homework without a path). A homework argument is not handed on, so it never becomes the
// profile to open.
#include "core/classes/values/FileName.h"
#include "platform/ui/CommandLineInfo.h"

class CCommandLineInfoEx : public CCommandLineInfo {
public:
    void ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast) override;

    int m_bCD = 0;
    int m_bHausaufgabe = 0;
    CString m_strHausaufgabe;
    CString m_strSplashTitle;
    CFileName m_LogFile;
};
