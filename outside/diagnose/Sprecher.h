#pragma once
// Where the spoken words of exercise type 22 go. The speech library binds its synthesiser here;
// until something is bound the words are not spoken and the run goes on as usual.
#include "platform/base/String.h"

class IDiagnoseSprecher {
public:
    virtual ~IDiagnoseSprecher() = default;
    virtual void Sprich(const CString& word) = 0;
};

// The speaker in force (borrowed), or null.
IDiagnoseSprecher* GetDiagnoseSprecher();
void SetDiagnoseSprecher(IDiagnoseSprecher* speaker);
