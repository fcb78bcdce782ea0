#pragma once
// The last save of a network session that its server ended. The server frees the session's
// profile when the session ends, but the program saves it only once the learner has read why it
// ends (and any dialog that ran is over): another station may have logged on with the profile
// meanwhile and read it, and a save over it would then be lost with that station's own close.
#include "platform/base/String.h"

class CWinAppEx;

namespace pellix::core {

// Whether the profile at `path` may still be saved there: the network library took it back for
// this station (or no server answers to ask, or the program is stand-alone). When another station
// holds it, the learner is told, and the session is to be saved somewhere else.
bool MayKeepLostProfile(CWinAppEx& app, const CString& path);

} // namespace pellix::core
