#include "platform/ui/PlatformStrings.h"

#include "platform/base/MessageSink.h"
#include "platform/base/ResourceFallback.h"
#include "platform/base/Resources.h"

namespace {

// The window layer's own string table, registered as the libraries register theirs but behind
// all of them, so that every loader of the program (its string class, LoadString) finds these
// ids and a program's own string of an id still wins. The German
// texts the program was made with: "UF" (Umschalt-Feststell), "RF" (Rollen-Feststell).
const struct PlatformStringTable {
    PlatformStringTable()
    {
        pellix::AddStrings(module, {{AFX_IDS_IDLEMESSAGE, "Bereit"},
                                    {ID_INDICATOR_CAPS, "UF"},
                                    {ID_INDICATOR_NUM, "NUM"},
                                    {ID_INDICATOR_SCRL, "RF"}});
    }
    ~PlatformStringTable() { pellix::UnregisterResourceModule(module); }
    HINSTANCE module = pellix::RegisterFallbackResourceModule("platform_ui");
} table;

} // namespace

namespace pellix::ui {

CString PlatformString(UINT nID)
{
    CString text;
    pellix::FindString(nullptr, nID, text);
    // Shown in the status bar: in the interface language.
    pellix::TranslateText(text);
    return text;
}

} // namespace pellix::ui
