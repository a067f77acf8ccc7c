/*
 * Runs a live session through a media server. start() joins the room; then a host waits for goLive
 * to publish camera and microphone, while a viewer shows the host's remote video when it arrives
 * and goes back to waiting when it leaves. Room signals reach the engine only after listen()
 * connects them in start(), and close() cuts them before leaving the room. Each coroutine keeps a
 * QPointer to itself and checks over() after every co_await, because the engine may be closed or
 * destroyed while it waits.
 */
#include "sfu_engine.h"

#include "mesh_media.h"
#include "sfu/sfu_room.h"
#include "stream_watchdog.h"

#include <QPointer>

namespace videos {

namespace {

const QString kJoinFailed = QStringLiteral("Could not join the live room.");
const QString kDropped = QStringLiteral("The connection to the live stream dropped.");

} // namespace

SfuEngine::SfuEngine(LiveTicket ticket, std::unique_ptr<MeshMedia> media, QObject *parent)
    : LiveEngine(std::move(ticket), parent), m_media(std::move(media)),
      m_room(new SfuRoom(m_media.get(), this))
{
    // The media server offers every connection itself: a stalled picture can only be said,
    // then failed for "Try again" to join anew.
    new StreamWatchdog(this, m_media.get(), {});
}

SfuEngine::~SfuEngine()
{
    close();
    // m_media is a member and is destroyed only after this body runs, while QObject children are
    // deleted later still, by the base destructor, after m_media is gone; deleting the room here
    // keeps its media alive through the room's teardown.
    delete m_room; // before the media it uses
    m_room = nullptr;
}

void SfuEngine::listen()
{
    connect(m_room, &SfuRoom::trackSubscribed, this, &SfuEngine::onTrackSubscribed);
    connect(m_room, &SfuRoom::trackUnsubscribed, this, &SfuEngine::onTrackUnsubscribed);
    connect(m_room, &SfuRoom::participantConnected, this, &SfuEngine::countViewers);
    connect(m_room, &SfuRoom::participantDisconnected, this, &SfuEngine::countViewers);
    connect(m_room, &SfuRoom::disconnected, this, &SfuEngine::onDisconnected);
}

QCoro::Task<> SfuEngine::start()
{
    QPointer<SfuEngine> self(this);
    m_media->initRenderer();
    listen();
    const QString url = ticket().url;
    const QString token = ticket().token;
    try {
        co_await m_room->connect(url, token);
    } catch (const std::exception &) {
        // An engine closed or ended during the wait keeps its state; only a live engine reports
        // the failed join.
        if (self && !over()) {
            set(State::Failed, kJoinFailed);
        }
        co_return;
    }
    if (!self || over()) {
        co_return;
    }
    // The count includes ourselves: with two remote participants it is 3.
    countViewers();
    if (isHost()) {
        set(State::Ready, QStringLiteral("Your camera and mic go live when you press Go live."));
        co_return;
    }
    // A host that already publishes is watched from here on; its picture follows.
    const QString track = m_room->videoTrack();
    if (track.isEmpty()) {
        set(State::Waiting, QStringLiteral("Waiting for the host to start…"));
    } else {
        show(track);
        set(State::Watching, QString());
    }
}

QCoro::Task<> SfuEngine::goLive()
{
    if (!isHost() || !m_room->connected() || m_room->publishing()) {
        co_return;
    }
    QPointer<SfuEngine> self(this);
    QString failure;
    try {
        co_await m_room->publishCameraAndMicrophone();
    } catch (const SfuRoom::PublishRefused &) {
        failure = QStringLiteral("The live server refused the broadcast.");
    } catch (const std::exception &) {
        failure = QStringLiteral("Camera/mic permission is needed to broadcast.");
    }
    if (!failure.isEmpty()) {
        // A room that went away meanwhile has already said so.
        if (self && !over() && m_room->connected()) {
            set(State::Failed, failure);
        }
        co_return;
    }
    if (!self || over()) {
        co_return;
    }
    // A microphone muted before going live stays muted.
    if (!micOn()) {
        m_room->setMicrophoneEnabled(false);
    }
    show(kLocalTrack);
    set(State::Broadcasting, QString());
}

QCoro::Task<> SfuEngine::switchCamera()
{
    // Only the host's own picture can switch camera; a viewer or a closed engine does nothing.
    if (m_videoTrack != kLocalTrack || m_closed) {
        co_return;
    }
    // The flag is flipped before the await, so a second call made meanwhile flips it back.
    m_frontCamera = !m_frontCamera;
    QPointer<SfuEngine> self(this);
    try {
        co_await m_media->switchCamera();
    } catch (const std::exception &) {
        // The position stays switched; the picture is whatever the camera gives.
    }
    // The signal is emitted even when switching threw, so listeners see the flipped position.
    if (self) {
        Q_EMIT changed();
    }
}

void SfuEngine::toggleMic()
{
    const bool on = !micOn();
    // While not connected, only the local flag changes; goLive applies a muted microphone once
    // publishing succeeds.
    if (m_room->connected()) {
        m_room->setMicrophoneEnabled(on);
    }
    setMicOn(on);
}

void SfuEngine::close()
{
    // Later calls return at once, which lets the destructor call this after an explicit close.
    if (m_closed) {
        return;
    }
    m_closed = true;
    // Signals are cut before leaving, so nothing the room emits while leaving can reach
    // onDisconnected and turn a deliberate close into Failed.
    disconnect(m_room, nullptr, this, nullptr);
    m_room->disconnect();
    m_media->clearRenderer();
    m_media->stopCapture();
    m_media->releaseRenderer();
}

void SfuEngine::stopSending()
{
    if (!isHost()) {
        return;
    }
    // This leaves the room without setting m_closed, so over() stays false unless the state is
    // Ended.
    m_room->disconnect();
    m_media->stopCapture();
    if (m_videoTrack == kLocalTrack) {
        show(QString());
    }
}

void SfuEngine::setVideoSink(VideoSink *sink)
{
    m_media->setVideoSink(sink);
}

bool SfuEngine::over() const
{
    return m_closed || state() == State::Ended;
}

void SfuEngine::show(const QString &track)
{
    // The track is kept so that onTrackUnsubscribed can tell whether the track that went is the
    // one being shown.
    m_videoTrack = track;
    if (track.isEmpty()) {
        m_media->clearRenderer();
    } else if (track == kLocalTrack) {
        m_media->showLocal();
    } else {
        // Every remote track is shown through the one subscriber connection; the sid is only
        // recorded in m_videoTrack, not passed on.
        m_media->showRemote(m_room->subscriber());
    }
}

void SfuEngine::countViewers()
{
    setPeople(m_room->remoteParticipants() + 1);
}

void SfuEngine::onTrackSubscribed(const QString &sid)
{
    if (isHost() || over()) {
        return;
    }
    // Each newly arrived track replaces the one being shown, so the latest arrival wins.
    show(sid);
    set(State::Watching, QString());
}

void SfuEngine::onTrackUnsubscribed(const QString &sid)
{
    // A track other than the one being shown leaving changes nothing.
    if (isHost() || over() || sid != m_videoTrack) {
        return;
    }
    show(QString());
    set(State::Waiting, QStringLiteral("The host stepped away — waiting for them to come back…"));
}

void SfuEngine::onDisconnected()
{
    // A closed or ended engine keeps its state; otherwise any drop becomes Failed with the dropped
    // message.
    if (!over()) {
        set(State::Failed, kDropped);
    }
}

} // namespace videos
