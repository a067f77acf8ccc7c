#pragma once

#include "api/json.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace videos {

class VideoSink;

struct SessionDescription
{
    QString type; // "offer" or "answer"
    QString sdp;
};

struct IceCandidate
{
    QString candidate;
    std::optional<QString> sdpMid;
    std::optional<int> sdpMLineIndex;
};

// One peer connection of the mesh. Its tasks throw when the WebRTC stack refuses.
class MeshPeer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Creates an offer and sets it as the local description.
    virtual QCoro::Task<SessionDescription> offer() = 0;
    // Sets the remote offer, then creates an answer and sets it as the local description.
    virtual QCoro::Task<SessionDescription> answer(SessionDescription remote) = 0;
    virtual QCoro::Task<> setRemoteDescription(SessionDescription remote) = 0;
    virtual void addIceCandidate(const IceCandidate &candidate) = 0;
    // A data channel negotiated with the next offer; peers of the mesh carry none.
    virtual void createDataChannel(const QString &label, bool ordered)
    {
        Q_UNUSED(label)
        Q_UNUSED(ordered)
    }
    virtual void close() = 0;

Q_SIGNALS:
    void localCandidate(const videos::IceCandidate &candidate);
    // A remote video track that belongs to a stream has arrived; once per such track.
    void remoteStream();
};

// The WebRTC side of the mesh engine: capture, peer connections and the video output the
// live panel shows. The host captures and encodes once; every peer that sends takes the
// same encoded stream.
class MeshMedia : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void initRenderer() = 0;
    virtual void releaseRenderer() = 0;
    // Where the renderer's frames go (the panel's video item); null stops handing them over.
    virtual void setVideoSink(VideoSink *sink) = 0;
    // `configuration` is {"iceServers": [...]}, with "bundlePolicy" as a browser takes it and
    // "lipSync": false for received tracks played as they come. A sending peer carries the
    // local stream.
    virtual std::unique_ptr<MeshPeer> createPeer(const Json &configuration, bool sending) = 0;
    // Opens camera and microphone (front camera); throws when either cannot be opened.
    virtual QCoro::Task<> openCapture() = 0;
    // Throws when there is no other camera or switching failed.
    virtual QCoro::Task<> switchCamera() = 0;
    virtual void setMicEnabled(bool enabled) = 0;
    virtual void stopCapture() = 0;
    // What the renderer shows: the local stream, a peer's stream, or nothing.
    virtual void showLocal() = 0;
    virtual void showRemote(MeshPeer *peer) = 0;
    virtual void clearRenderer() = 0;

Q_SIGNALS:
    // The remote picture the renderer shows has stopped coming for a few seconds (true), or
    // comes again, or is no longer shown (false).
    void remoteStalled(bool stalled);
};

} // namespace videos
