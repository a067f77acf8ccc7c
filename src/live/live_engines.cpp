/*
 * Builds the engine for a ticket: an SfuEngine when the mode is exactly "sfu", otherwise a
 * MeshEngine with the socket base and the preferred STUN server. Each gets a GStreamer media
 * object whose synthetic source follows the preferences.
 */
#include "live_engines.h"

#include "gst_mesh_media.h"
#include "live_panel.h"
#include "live_settings.h"
#include "mesh_engine.h"
#include "sfu_engine.h"
#include "store/preferences.h"

namespace videos {

std::unique_ptr<LiveEngine> defaultLiveEngine(const LiveTicket &ticket, const QString &wsBase)
{
    const Preferences &prefs = Preferences::shared();
    GstMeshMediaOptions options;
    options.synthetic = liveSyntheticSource(prefs);
    if (ticket.mode == QLatin1String("sfu")) {
        return std::make_unique<SfuEngine>(ticket, std::make_unique<GstMeshMedia>(options));
    }
    return std::make_unique<MeshEngine>(ticket, wsBase, liveStunServer(prefs),
                                        std::make_unique<GstMeshMedia>(options));
}

void installLiveEngines()
{
    liveEngines() = defaultLiveEngine;
}

} // namespace videos
