/*
 * Decides whether a session's profile may still be saved in place by asking the network library's
 * ReclaimLostProfile, which is looked up by name at call time. When the library refuses, the
 * learner is warned and the caller must save the session elsewhere.
 */
#include "core/classes/app/LostProfile.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/FileName.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Module.h"
#include "platform/ui/Wnd.h"

namespace pellix::core {

namespace {

// servane's ReclaimLostProfile, looked up when needed: a library that lacks it asks nothing.
using ReclaimLostProfileFn = int (*)();

} // namespace

bool MayKeepLostProfile(CWinAppEx& app, const CString& path)
{
    const auto reclaim = app.m_hNetworkDriver ? reinterpret_cast<ReclaimLostProfileFn>(reinterpret_cast<void*>(
                                                    GetProcAddress(app.m_hNetworkDriver, "ReclaimLostProfile")))
                                              : nullptr;
    // A missing library, a missing export or a nonzero answer all allow the save; only zero means
    // another station holds the profile.
    if (!reclaim || reclaim())
        return true;
    const CString text = pellix::TranslatedWithName(
        pellix::FromUtf8("Das Profil %1 wird inzwischen an einem anderen Arbeitsplatz benutzt. Speichern Sie "
                         "diese Sitzung an einem anderen Ort, sonst geht sie verloren."),
        CFileName(path).GetFileName());
    ::MessageBox(nullptr, text, CStringEx(27033u), MB_OK | MB_ICONWARNING);
    return false;
}

} // namespace pellix::core
