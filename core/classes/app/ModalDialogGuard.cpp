#include "core/classes/app/ModalDialogGuard.h"

#include "core/classes/app/WinAppEx.h"

namespace pellix::core {

ModalDialogGuard::ModalDialogGuard() : m_pApp(AfxGetAppEx())
{
    if (m_pApp) {
        m_nFound = m_pApp->m_bNoModalDialog;
        m_pApp->m_bNoModalDialog = 0;
    }
}

ModalDialogGuard::~ModalDialogGuard()
{
    // The application object outlives every dialog it runs; still, one replaced meanwhile
    // (tests) must not be written through a stale pointer.
    if (m_pApp && m_pApp == AfxGetAppEx())
        m_pApp->m_bNoModalDialog = m_nFound;
}

} // namespace pellix::core
