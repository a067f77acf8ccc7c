#pragma once

#ifndef GST_USE_UNSTABLE_API
#define GST_USE_UNSTABLE_API // webrtcbin's library calls itself unstable; 1.22 is what we build on
#endif

#include "api/json.h"
#include "live/mesh_media.h"

#include <QFuture>
#include <QStringList>
#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

// webrtcbin's calls as the peers use them: its promises as futures, finished from its own
// thread, and what it needs translated from a browser's terms.
namespace videos::gst {

// Creates an offer or an answer and sets it as the local description.
QFuture<SessionDescription> describeLocally(GstElement *webrtc, bool offer);
// Takes the description.
QFuture<void> setRemoteDescription(GstElement *webrtc, GstWebRTCSessionDescription *description);
// "stun:host:port" (as browsers write it) becomes webrtcbin's "stun://host:port"; TURN
// servers take their credentials into the address.
void applyIceServers(GstElement *webrtc, const Json &configuration);
// The "a=mid" of each media line of a session description, in order ("" where none).
QStringList midsOf(const QString &sdp);
// Whether the negotiated session sends the track that enters webrtcbin at `pad`.
bool isSending(GstPad *pad);

} // namespace videos::gst
