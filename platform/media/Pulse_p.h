#pragma once
// The one connection to the PulseAudio server, shared by every stream and query of the process.
// Reached with PA_CONTEXT_NOAUTOSPAWN (a missing server is never started for us) and given 2 s.
#include "platform/media/AudioInput.h"

#include <memory>

namespace pellix::media::pulse {

// True when a server answers now (a connection is made or kept).
bool ServerAvailable();
// The backend on the server, or null when none answers.
std::shared_ptr<AudioBackend> OpenBackend();
// A playback stream on the server's default output; null when none answers.
std::unique_ptr<AudioSink> OpenSink(const PcmFormat& format);

} // namespace pellix::media::pulse
