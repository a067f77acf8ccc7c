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
// A browser's "iceServers" as webrtcbin takes them: "stun:host:port" becomes its one
// "stun://host:port" (the first one listed); every TURN server becomes an address that
// carries its credentials and keeps the rest unchanged, query included.
struct WebrtcIceServers
{
    QString stun;
    QStringList turn;
};
WebrtcIceServers webrtcIceServers(const Json &configuration);
void applyIceServers(GstElement *webrtc, const Json &configuration);
// A sending transceiver offers retransmission (NACK and RTX) besides the keyframe requests
// (PLI) its codec preferences carry, so a viewer that asks for what it lost gets it.
void offerRetransmission(GstWebRTCRTPTransceiver *transceiver);
// The "a=mid" of each media line of a session description, in order ("" where none).
QStringList midsOf(const QString &sdp);
// Whether the negotiated session sends the track that enters webrtcbin at `pad`.
bool isSending(GstPad *pad);

} // namespace videos::gst
