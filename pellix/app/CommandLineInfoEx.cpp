#include "pellix/app/CommandLineInfoEx.h"

void CCommandLineInfoEx::ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast)
{
    const CString param(pszParam ? pszParam : "");
    if (param.CompareNoCase("CDROM") == 0)
        m_bCD = 1;
    if (param.GetLength() >= 6 && param.Left(6).CompareNoCase("Title:") == 0)
        m_strSplashTitle = param.Mid(6);
    const int dot = param.ReverseFind('.');
    const CString extension = dot >= 0 ? param.Mid(dot) : CString();
    if (extension.CompareNoCase(".id") == 0 || extension.CompareNoCase(".hal") == 0) {
        m_bHausaufgabe = 1;
        if (extension.CompareNoCase(".hal") == 0)
            m_strHausaufgabe = param;
        // The homework is not the document to open; a profile named before it still is, so the
        // last-argument rule runs without the parameter.
        CCommandLineInfo::ParseParam("", TRUE, bLast);
        return;
    }
    if (param.GetLength() >= 8 && param.Left(8).CompareNoCase("Logfile:") == 0)
        m_LogFile = CFileName(param.Mid(8));
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
}
