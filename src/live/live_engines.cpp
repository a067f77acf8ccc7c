#include "live_engines.h"

#include "gst_mesh_media.h"
#include "live_panel.h"
#include "live_settings.h"
#include "mesh_engine.h"
#include "store/preferences.h"

namespace videos {

std::unique_ptr<LiveEngine> defaultLiveEngine(const LiveTicket &ticket, const QString &wsBase)
{
    if (ticket.mode == QLatin1String("sfu")) {
        return nullptr;
    }
    const Preferences &prefs = Preferences::shared();
    GstMeshMediaOptions options;
    options.synthetic = liveSyntheticSource(prefs);
    return std::make_unique<MeshEngine>(ticket, wsBase, liveStunServer(prefs),
                                        std::make_unique<GstMeshMedia>(options));
}

void installLiveEngines()
{
    liveEngines() = defaultLiveEngine;
}

} // namespace videos
