#pragma once

#include <QString>

namespace videos {

class Preferences;

// The STUN server of peer connections whose ticket names no ICE server: the
// "live_stun_server" setting, else a public one.
QString liveStunServer(const Preferences &prefs);

// Whether going live sends a moving test picture and a tone instead of camera and
// microphone (machines without a camera, tests, the demo): $VIDEOS_LIVE_SOURCE
// ("synthetic" or "camera") wins over the "live_source" setting; the camera by default.
bool liveSyntheticSource(const Preferences &prefs);

} // namespace videos
