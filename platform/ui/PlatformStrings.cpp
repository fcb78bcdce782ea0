#include "platform/ui/PlatformStrings.h"

#include "platform/base/Resources.h"

namespace pellix::ui {

CString PlatformString(UINT nID)
{
    CString text;
    if (pellix::FindString(nullptr, nID, text))
        return text;
    // The German texts the program was made with: "UF" (Umschalt-Feststell), "RF" (Rollen-).
    switch (nID) {
    case AFX_IDS_IDLEMESSAGE: return "Bereit";
    case ID_INDICATOR_CAPS: return "UF";
    case ID_INDICATOR_NUM: return "NUM";
    case ID_INDICATOR_SCRL: return "RF";
    default: return {};
    }
}

} // namespace pellix::ui
