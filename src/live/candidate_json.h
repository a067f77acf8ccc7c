#pragma once

#include "mesh_media.h"

namespace videos {

// An ICE candidate as the browsers write it: {"candidate", "sdpMid", "sdpMLineIndex"}.
Json candidateJson(const IceCandidate &candidate);
// Reads one from a peer or a media server; an "sdpMLineIndex" that is not a whole number a
// session description can have reads as none.
IceCandidate candidateFromJson(const Json &object);

} // namespace videos
