#pragma once
// How the store reaches its progress dialog. The store needs no window; the dialog's source,
// built only with the window layer, installs these calls when the library is loaded. Without
// them a save asked to show progress simply shows none.
#include "platform/base/WinTypes.h"

#include <memory>

class CProgressCtrl;

namespace boxtree {

// Steps a progress control by its step size.
using ProgressStepFn = void (*)(CProgressCtrl*);
void SetProgressStepper(ProgressStepFn fn);
ProgressStepFn GetProgressStepper();

// A shown progress dialog for the length of one save; destroyed with the object.
class SaveProgress {
public:
    virtual ~SaveProgress() = default;
    virtual CProgressCtrl* Control() = 0;
    virtual void SetRange32(int nLower, int nUpper) = 0;
};
using SaveProgressFactory = std::unique_ptr<SaveProgress> (*)();
void SetSaveProgressFactory(SaveProgressFactory factory);
SaveProgressFactory GetSaveProgressFactory();

} // namespace boxtree
