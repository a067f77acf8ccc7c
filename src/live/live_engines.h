#pragma once

#include "live_engine.h"

#include <memory>

namespace videos {

// The engine a ticket names: the mesh engine on GStreamer for every mode but exactly "sfu",
// which has no engine yet (the panel then says live is unavailable).
std::unique_ptr<LiveEngine> defaultLiveEngine(const LiveTicket &ticket, const QString &wsBase);

// Makes defaultLiveEngine the live panel's factory; the app calls it once at start.
void installLiveEngines();

} // namespace videos
