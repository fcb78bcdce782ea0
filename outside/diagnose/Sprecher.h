#pragma once
// Where the spoken words of exercise type 22 go. A speaker bound here takes the place of the
// default, which speaks through talkora's recorded voice (TalkoraSprecher.h).
#include "platform/base/String.h"

class IDiagnoseSprecher {
public:
    virtual ~IDiagnoseSprecher() = default;
    virtual void Sprich(const CString& word) = 0;
};

// The speaker in force (borrowed), or null.
IDiagnoseSprecher* GetDiagnoseSprecher();
void SetDiagnoseSprecher(IDiagnoseSprecher* speaker);
