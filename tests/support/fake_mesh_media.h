/*
 * Records what the mesh engine asks of its media and peers so a test can inspect it afterwards.
 * FakeMedia writes every call, created peer, sending flag, configuration and sink into a Record
 * that the test keeps through a shared pointer, because the engine owns the media object. Each
 * created peer is a FakePeer held in the Record by QPointer. Flags in the Record make capture fail
 * or wait, and make camera switching fail.
 */
#pragma once

#include "live/mesh_media.h"

#include <QCoroTimer>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace testing {

// A stand-in for the WebRTC stack that records what the mesh engine asks of it.
class FakePeer : public videos::MeshPeer
{
    Q_OBJECT
public:
    bool closed = false;
    QStringList remoteSdps;
    QList<videos::IceCandidate> candidates;

    QCoro::Task<videos::SessionDescription> offer() override { co_return {"offer", "offer-sdp"}; }
    QCoro::Task<videos::SessionDescription> answer(videos::SessionDescription remote) override
    {
        // An offer whose sdp is exactly "unparsable" throws before anything is recorded, so
        // remoteSdps lists only descriptions that were accepted.
        if (remote.sdp == QLatin1String("unparsable")) {
            throw std::runtime_error("the stack refused the offer");
        }
        // Stored as type and sdp joined by a colon, e.g. an offer with sdp "x" appears as
        // "offer:x".
        remoteSdps.append(remote.type + QLatin1Char(':') + remote.sdp);
        co_return {"answer", "answer-sdp"};
    }
    QCoro::Task<> setRemoteDescription(videos::SessionDescription remote) override
    {
        remoteSdps.append(remote.type + QLatin1Char(':') + remote.sdp);
        co_return;
    }
    void addIceCandidate(const videos::IceCandidate &candidate) override
    {
        candidates.append(candidate);
    }
    void createDataChannel(const QString &label, bool) override { channels.append(label); }
    void close() override { closed = true; }
    QStringList channels;
};

class FakeMedia : public videos::MeshMedia
{
    Q_OBJECT
public:
    // Shared with the test: the engine owns the media.
    struct Record
    {
        QStringList calls;
        // A QPointer turns null when the engine destroys the peer, so a test can see that peers
        // were released without touching a deleted object.
        QList<QPointer<FakePeer>> peers;
        QList<bool> sending;
        videos::Json lastConfiguration;
        bool captureFails = false;
        int captureDelayMs = 0; // a camera slow to open
        bool switchFails = false;
        QList<videos::VideoSink *> sinks; // each one handed over, in turn (compared, never used)
    };
    explicit FakeMedia(std::shared_ptr<Record> record) : m(std::move(record)) {}

    void initRenderer() override { m->calls << QStringLiteral("initRenderer"); }
    void releaseRenderer() override { m->calls << QStringLiteral("releaseRenderer"); }
    void setVideoSink(videos::VideoSink *sink) override { m->sinks.append(sink); }
    std::unique_ptr<videos::MeshPeer> createPeer(const videos::Json &configuration,
                                                 bool sending) override
    {
        auto peer = std::make_unique<FakePeer>();
        // The raw pointer is taken before ownership leaves in the unique_ptr; from then on the
        // Record's QPointer tracks it.
        m->peers.append(peer.get());
        m->sending.append(sending);
        m->lastConfiguration = configuration;
        return peer;
    }
    QCoro::Task<> openCapture() override
    {
        m->calls << QStringLiteral("openCapture");
        if (m->captureDelayMs > 0) {
            // The wait comes before the failure check, so a slow capture that fails throws only
            // after its delay.
            co_await QCoro::sleepFor(std::chrono::milliseconds(m->captureDelayMs));
        }
        if (m->captureFails) {
            throw std::runtime_error("no camera");
        }
        co_return;
    }
    QCoro::Task<> switchCamera() override
    {
        if (m->switchFails) {
            throw std::runtime_error("one camera");
        }
        co_return;
    }
    void setMicEnabled(bool enabled) override
    {
        m->calls << (enabled ? QStringLiteral("mic on") : QStringLiteral("mic off"));
    }
    void stopCapture() override { m->calls << QStringLiteral("stopCapture"); }
    void showLocal() override { m->calls << QStringLiteral("showLocal"); }
    void showRemote(videos::MeshPeer *) override { m->calls << QStringLiteral("showRemote"); }
    void clearRenderer() override { m->calls << QStringLiteral("clearRenderer"); }

private:
    std::shared_ptr<Record> m;
};

} // namespace testing
