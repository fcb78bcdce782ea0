#pragma once
// What one exercise run recorded: one entry per answer. A homework run stores it as a results
// frame in the task's "Daten" (form in FORMATS.md).
#include "core/classes/values/Guid.h"
#include "platform/base/String.h"

#include <vector>

class CBoxtreeFrame;

class CDiagnoseStatistik {
public:
    struct Entry {
        CString word;    // the word shown
        CString answer;  // what was answered: the chosen or typed word; "+" / "-" for the keys
        int right = 0;   // 1 right, 0 wrong
        int reactionMs = 0;
        bool operator==(const Entry&) const = default;
    };

    int GetNEntries() const { return static_cast<int>(m_Entries.size()); }
    int GetNRight() const;
    void Add(const Entry& e) { m_Entries.push_back(e); }

    int SetToFrame(CBoxtreeFrame& frame) const;
    // 0 and nothing changed for a frame this library did not write.
    int GetFromFrame(CBoxtreeFrame& frame);

    static const char* VersionText() { return "DiagErgebnis V1.0"; }
    static const char* FrameType() { return "DiagErgebnis"; }
    // The name of the frame a homework run appends to "Daten".
    static const char* FrameName() { return "frDatenDiagnose"; }

    std::vector<Entry> m_Entries;
    CString m_strList;     // the list's name
    int m_nTestType = 0;
    int m_nRunMode = 0;    // 0 supervised, 1 choice, 2 typing
    CString m_strDate;     // "%d.%m.%Y %H:%M"
    CGUID m_RunGUID;
};
