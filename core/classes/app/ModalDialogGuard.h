#pragma once
// Clears the application's modal-dialog flag while one of the system's own dialogs runs and puts
// back the value it found. The main frame answers network end requests only while the flag is 1,
// so a dialog opened from inside another must not set it to 1 when it ends: the outer one still
// runs. Without an application object the guard does nothing.
class CWinAppEx;

namespace pellix::core {

class ModalDialogGuard {
public:
    ModalDialogGuard();
    ~ModalDialogGuard();
    ModalDialogGuard(const ModalDialogGuard&) = delete;
    ModalDialogGuard& operator=(const ModalDialogGuard&) = delete;

private:
    CWinAppEx* m_pApp;
    int m_nFound = 1;
};

} // namespace pellix::core
