/*
 * Joins a selective-forwarding media room over a binary WebSocket and keeps two peer connections.
 * The subscriber, made at the join, answers the server's offers; the publisher, made when the
 * camera and microphone go live, offers to the server. connect opens the socket and waits for
 * joinSettled, which the join or a failure before it emits. receive decodes each frame and
 * dispatches it to a handle overload. Participant updates feed the remote map and a queue of video
 * tracks that claimVideo pairs with arriving streams. The lost and left flags are never cleared,
 * and once set they stop all later handling.
 */
#include "sfu_room.h"

#include "api/json.h"
#include "live/candidate_json.h"
#include "live/mesh_media.h"
#include "sfu_signal.h"
#include "track_queue.h"
#include "utils/signal_wait.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <map>
#include <set>

Q_LOGGING_CATEGORY(lcSfu, "videos.live.sfu", QtInfoMsg)

namespace videos {

namespace {

// A server that takes the socket but never sends the join must not keep us connecting.
constexpr int kJoinTimeoutMs = 15000;
// The server answers each published track at once; a silent one refuses publishing.
constexpr int kPublishTimeoutMs = 10000;
// The signalling revision we speak: two peer connections, the server offering first.
constexpr int kProtocolVersion = 12;
// Sent as the reason of the Leave request when we end the session ourselves.
constexpr int kLeftByClient = 1;
// What the camera track announces; the server only passes it on.
constexpr quint32 kPublishedWidth = 1280;
constexpr quint32 kPublishedHeight = 720;

QUrl signalUrl(const QString &address, const QString &token)
{
    QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) {
        url.setScheme(QStringLiteral("ws"));
    } else if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) {
        url.setScheme(QStringLiteral("wss"));
    } else {
        return {};
    }
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    url.setPath(path + QStringLiteral("/rtc"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("access_token"),
                       QString::fromLatin1(QUrl::toPercentEncoding(token)));
    query.addQueryItem(QStringLiteral("auto_subscribe"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("adaptive_stream"), QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("protocol"), QString::number(kProtocolVersion));
    url.setQuery(query);
    return url;
}

// Each ICE server from the join becomes one entry with its urls and credentials; an empty list
// still yields a usable configuration with no servers.
Json configurationOf(const QList<sfu::IceServer> &servers)
{
    Json list = Json::array();
    for (const sfu::IceServer &server : servers) {
        Json urls = Json::array();
        for (const QString &url : server.urls) {
            urls.push_back(ss(url));
        }
        list.push_back(Json{{"urls", std::move(urls)},
                            {"username", ss(server.username)},
                            {"credential", ss(server.credential)}});
    }
    // Still bundled, but every media line keeps its own port: a server that takes a line with
    // port 0 for a rejected one (as some do, despite bundle-only) still sees our tracks. The
    // server's sender reports describe its forwarding, not our capture: no lip sync on them.
    return Json{
        {"iceServers", std::move(list)}, {"bundlePolicy", "max-compat"}, {"lipSync", false}};
}

// Trickle messages carry the candidate as a JSON string, so candidateInit serialises it and
// candidateOf parses it back.
QString candidateInit(const IceCandidate &candidate)
{
    return qs(candidateJson(candidate).dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<IceCandidate> candidateOf(const QString &init)
{
    const std::optional<Json> json = readJsonObject(init.toUtf8());
    // A string that is not a JSON object yields nothing, and handle(Trickle) then drops it.
    return json ? std::optional<IceCandidate>(candidateFromJson(*json)) : std::nullopt;
}

bool hasTrack(const QList<sfu::Track> &tracks, const QString &sid)
{
    return std::any_of(tracks.begin(), tracks.end(),
                       [&sid](const sfu::Track &track) { return track.sid == sid; });
}

} // namespace

struct SfuRoom::Private
{
    // Held as a raw pointer from the constructor and never deleted here.
    MeshMedia *media = nullptr;
    QWebSocket *socket = nullptr;
    std::unique_ptr<MeshPeer> subscriber;
    std::unique_ptr<MeshPeer> publisher;
    // Holds no ICE servers until the join replaces it; both peer connections are created from it.
    Json configuration = Json{{"iceServers", Json::array()}};
    // Our own participant id, which apply skips so we never count ourselves.
    QString selfSid;
    std::map<QString, sfu::Participant> remote;
    TrackQueue awaitingMedia;             // remote video tracks published, their media not here yet
    int unclaimedVideo = 0;               // received video not yet matched to a track
    std::set<QString> subscribed;         // remote video tracks whose media has arrived
    std::map<QString, QString> published; // our track cid → sid
    QString audioSid;
    bool publishing = false; // from the start of going live on, even when it failed
    // Server offers still to answer, taken strictly in arrival order.
    std::vector<sfu::Offer> offers;
    // True while answerOffers is draining the offers, so a second call leaves them to the running
    // loop.
    bool answering = false;
    QTimer pingTimer;
    // Wall-clock milliseconds of the last pong, or of the join before any pong arrives.
    qint64 lastPong = 0;
    // Zero disables the silence check in ping.
    int pingTimeoutMs = 0;
    bool joined = false;
    bool lost = false;
    bool left = false;
};

// The timer is connected once here but started only by the join, and only when the server gives an
// interval.
SfuRoom::SfuRoom(MeshMedia *media, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->media = media;
    QObject::connect(&d->pingTimer, &QTimer::timeout, this, &SfuRoom::ping);
}

SfuRoom::~SfuRoom()
{
    // Sends Leave and closes both peers unless disconnect already ran.
    disconnect();
}

bool SfuRoom::connected() const
{
    // None of the three flags is ever reset, so once this turns false it stays false.
    return d->joined && !d->lost && !d->left;
}

int SfuRoom::remoteParticipants() const
{
    return int(d->remote.size());
}

QString SfuRoom::videoTrack() const
{
    // Gives the greatest sid in sorted order among tracks whose media arrived; when none has
    // arrived, it gives the awaiting queue's last entry.
    return d->subscribed.empty() ? d->awaitingMedia.last() : *d->subscribed.rbegin();
}

MeshPeer *SfuRoom::subscriber() const
{
    return d->subscriber.get();
}

bool SfuRoom::publishing() const
{
    return d->publishing;
}

QCoro::Task<> SfuRoom::connect(QString address, QString token)
{
    const QUrl url = signalUrl(address, token);
    // A second call, or a call after disconnect, is refused like a bad address.
    if (!url.isValid() || d->socket || d->left) {
        throw std::runtime_error("not a room address");
    }
    d->socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Handlers are connected before open, so no early frame or close is missed.
    QObject::connect(d->socket, &QWebSocket::binaryMessageReceived, this, &SfuRoom::receive);
    QObject::connect(d->socket, &QWebSocket::disconnected, this, &SfuRoom::socketClosed);
    // A join that has not come within 15 s is handled like a closed socket: the join settles as
    // failed. After the join, this timer does nothing.
    QTimer::singleShot(kJoinTimeoutMs, this, [this] {
        if (!d->joined) {
            socketClosed();
        }
    });
    QPointer<SfuRoom> self(this);
    d->socket->open(url);
    // Any settlement wakes the wait; success is judged afterwards from the flags, which disconnect
    // may also have changed meanwhile.
    co_await waitForSignal(this, &SfuRoom::joinSettled, [](bool) { return true; });
    if (!self || !d->joined || d->lost || d->left) {
        throw std::runtime_error("the room was not joined");
    }
}

void SfuRoom::send(const QByteArray &frame)
{
    // Frames sent before the socket connects or after it closes are dropped silently.
    if (d->socket && d->socket->state() == QAbstractSocket::ConnectedState) {
        d->socket->sendBinaryMessage(frame);
    }
}

void SfuRoom::socketClosed()
{
    // Before the join, aborts the socket and settles the join as failed; the lost flag keeps a
    // later timeout or close from settling it twice.
    if (!d->joined) {
        if (d->socket && d->socket->state() != QAbstractSocket::UnconnectedState) {
            d->socket->abort();
        }
        if (!d->lost) {
            d->lost = true;
            Q_EMIT joinSettled(false);
        }
        return;
    }
    lose();
}

void SfuRoom::lose()
{
    // Runs at most once and only after a join; after disconnect it is silent, so leaving by choice
    // never emits disconnected.
    if (!d->joined || d->lost || d->left) {
        return;
    }
    d->lost = true;
    d->pingTimer.stop();
    Q_EMIT disconnected();
}

void SfuRoom::ping()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With a ping timeout of 15 s the limit is 15000 ms. If the last pong, or the join, is more
    // than that behind now, the socket is aborted and the room is lost instead of pinged.
    if (d->pingTimeoutMs > 0 && now - d->lastPong > d->pingTimeoutMs) {
        qCInfo(lcSfu) << "the server stopped answering";
        if (d->socket) {
            d->socket->abort();
        }
        lose();
        return;
    }
    send(sfu::encodeRequest(sfu::Ping{now}));
}

void SfuRoom::receive(const QByteArray &frame)
{
    // After losing or leaving, every frame is ignored.
    if (d->left || d->lost) {
        return;
    }
    std::optional<sfu::Response> response = sfu::decodeResponse(frame);
    if (!response) {
        qCWarning(lcSfu) << "a signalling frame that does not parse was skipped";
        return;
    }
    if (!d->joined && !std::holds_alternative<sfu::Join>(*response)) {
        return; // nothing means anything before the join
    }
    // Mute and Other responses reach empty overloads and are ignored.
    std::visit([this](auto &message) { handle(message); }, *response);
}

void SfuRoom::handle(const sfu::Join &join)
{
    // A repeated join from the server changes nothing.
    if (d->joined) {
        return;
    }
    d->joined = true;
    d->selfSid = join.participant.sid;
    d->configuration = configurationOf(join.iceServers);
    // The subscriber is created here because only the join carries the ICE servers.
    d->subscriber = d->media->createPeer(d->configuration, false);
    QObject::connect(d->subscriber.get(), &MeshPeer::localCandidate, this,
                     [this](const IceCandidate &candidate) {
                         send(sfu::encodeRequest(
                             sfu::Trickle{candidateInit(candidate), sfu::Target::Subscriber}));
                     });
    // Each arriving remote stream counts as one unclaimed video until a published track takes it.
    QObject::connect(d->subscriber.get(), &MeshPeer::remoteStream, this, [this] {
        ++d->unclaimedVideo;
        claimVideo();
    });
    applyAll(join.others);
    d->lastPong = QDateTime::currentMSecsSinceEpoch();
    // The server gives seconds; a timeout of 20 becomes 20000 ms. An interval of 0 leaves the
    // timer stopped.
    d->pingTimeoutMs = join.pingTimeout * 1000;
    if (join.pingInterval > 0) {
        d->pingTimer.start(join.pingInterval * 1000);
    }
    // Emitted last, so connect sees joined already set when it resumes.
    Q_EMIT joinSettled(true);
}

void SfuRoom::handle(const sfu::Offer &offer)
{
    d->offers.push_back(offer);
    // Started without waiting; it runs until its first wait, and further offers queue behind the
    // one in progress.
    answerOffers();
}

QCoro::Task<> SfuRoom::answerOffers()
{
    if (d->answering || !d->subscriber) {
        co_return;
    }
    d->answering = true;
    QPointer<SfuRoom> self(this);
    while (!d->offers.empty()) {
        // Each offer is copied and removed before the wait, so offers arriving meanwhile are
        // appended and taken by this same loop.
        const sfu::Offer offer = d->offers.front();
        d->offers.erase(d->offers.begin());
        try {
            const SessionDescription remote{QStringLiteral("offer"), offer.sdp};
            const SessionDescription answer = co_await d->subscriber->answer(remote);
            if (!self || d->left) {
                co_return;
            }
            send(sfu::encodeRequest(sfu::Answer{answer.sdp, offer.id}));
        } catch (const std::exception &error) {
            // What we cannot take stays unanswered; the room itself goes on.
            if (!self) {
                co_return;
            }
            qCWarning(lcSfu) << "the server's offer was not taken:" << error.what();
        }
    }
    d->answering = false;
}

void SfuRoom::handle(const sfu::Answer &answer)
{
    // An answer that arrives before we publish has no publisher to go to and is dropped.
    if (d->publisher) {
        applyAnswer(answer.sdp);
    }
}

QCoro::Task<> SfuRoom::applyAnswer(QString sdp)
{
    // A refused answer is only logged; the publisher stays as it is.
    try {
        const SessionDescription remote{QStringLiteral("answer"), sdp};
        co_await d->publisher->setRemoteDescription(remote);
    } catch (const std::exception &error) {
        qCWarning(lcSfu) << "the server's answer was not taken:" << error.what();
    }
}

void SfuRoom::handle(const sfu::Trickle &trickle)
{
    // A candidate for the publisher before it exists, or one whose JSON does not parse, is
    // dropped.
    MeshPeer *peer =
        trickle.target == sfu::Target::Subscriber ? d->subscriber.get() : d->publisher.get();
    const std::optional<IceCandidate> candidate = candidateOf(trickle.candidateInit);
    if (peer && candidate) {
        peer->addIceCandidate(*candidate);
    }
}

void SfuRoom::handle(const sfu::ParticipantUpdate &update)
{
    applyAll(update.participants);
}

// One notice per kind for a whole update: a count taken once per update, not per person.
void SfuRoom::applyAll(const QList<sfu::Participant> &participants)
{
    bool connected = false;
    bool disconnected = false;
    for (const sfu::Participant &participant : participants) {
        switch (apply(participant)) {
        case Presence::Arrived:
            connected = true;
            break;
        case Presence::Left:
            disconnected = true;
            break;
        case Presence::Same:
            break;
        }
    }
    if (connected) {
        Q_EMIT participantConnected();
    }
    if (disconnected) {
        Q_EMIT participantDisconnected();
    }
}

SfuRoom::Presence SfuRoom::apply(const sfu::Participant &participant)
{
    // Our own id and an empty id never count as a change.
    if (participant.sid == d->selfSid || participant.sid.isEmpty()) {
        return Presence::Same;
    }
    const auto found = d->remote.find(participant.sid);
    // Taken before the stored participant is replaced, so tracks the update no longer lists can be
    // dropped.
    const QList<sfu::Track> before =
        found != d->remote.end() ? found->second.tracks : QList<sfu::Track>();
    if (participant.state == sfu::Participant::State::Disconnected) {
        // A departure of someone never seen is not reported.
        if (found == d->remote.end()) {
            return Presence::Same;
        }
        d->remote.erase(found);
        dropTracks(before, {});
        return Presence::Left;
    }
    const bool added = found == d->remote.end();
    // The update replaces the whole stored participant, tracks included.
    d->remote[participant.sid] = participant;
    dropTracks(before, participant.tracks);
    for (const sfu::Track &track : participant.tracks) {
        // Video tracks whose media has not arrived join the queue that claimVideo pairs with
        // received streams.
        if (track.kind == sfu::TrackKind::Video && !d->subscribed.count(track.sid)) {
            d->awaitingMedia.append(track.sid);
        }
    }
    claimVideo();
    return added ? Presence::Arrived : Presence::Same;
}

void SfuRoom::handle(const sfu::TrackUnpublished &gone)
{
    // The track's sid is removed from every participant, whoever it belonged to.
    for (auto &[sid, participant] : d->remote) {
        const QList<sfu::Track> before = participant.tracks;
        participant.tracks.removeIf(
            [&gone](const sfu::Track &track) { return track.sid == gone.trackSid; });
        dropTracks(before, participant.tracks);
    }
}

void SfuRoom::dropTracks(const QList<sfu::Track> &before, const QList<sfu::Track> &after)
{
    // Only tracks that are in before and missing from after are handled; an empty after drops them
    // all.
    for (const sfu::Track &track : before) {
        if (hasTrack(after, track.sid)) {
            continue;
        }
        // A track known but whose media had not come yet goes as well: a viewer may show it.
        const bool known = d->awaitingMedia.contains(track.sid);
        d->awaitingMedia.remove(track.sid);
        if (d->subscribed.erase(track.sid) || known) {
            Q_EMIT trackUnsubscribed(track.sid);
        }
    }
}

// Received video is matched to published video tracks in the order both came.
void SfuRoom::claimVideo()
{
    // If tracks A and B are awaiting and one stream has arrived, A is subscribed and B waits. A
    // stream that arrives before any track stays counted until a track is queued.
    while (d->unclaimedVideo > 0 && !d->awaitingMedia.isEmpty()) {
        --d->unclaimedVideo;
        const QString sid = d->awaitingMedia.takeFirst();
        d->subscribed.insert(sid);
        Q_EMIT trackSubscribed(sid);
    }
}

void SfuRoom::handle(const sfu::TrackPublished &published)
{
    // The cid we chose in AddTrack maps to the sid the server gave; the audio sid is kept for mute
    // requests.
    d->published[published.cid] = published.track.sid;
    if (published.track.kind == sfu::TrackKind::Audio) {
        d->audioSid = published.track.sid;
    }
    // Wakes the wait in publishCameraAndMicrophone, which checks both cids.
    Q_EMIT trackPublished();
}

void SfuRoom::handle(const sfu::Leave &)
{
    qCInfo(lcSfu) << "the server closed the room";
    // A server-initiated leave is reported as a lost room, the same as a dropped socket.
    lose();
}

void SfuRoom::handle(const sfu::Pong &)
{
    // Moves the deadline that ping checks.
    d->lastPong = QDateTime::currentMSecsSinceEpoch();
}

void SfuRoom::handle(const sfu::Mute &) {}

void SfuRoom::handle(const sfu::Other &) {}

QCoro::Task<> SfuRoom::publishCameraAndMicrophone()
{
    // The flag stays set after a failed attempt, so a room publishes at most once.
    if (!connected() || d->publishing) {
        throw std::runtime_error("not in a room, or already publishing");
    }
    // Marked before the capture opens: a second go-live meanwhile must not open it again.
    d->publishing = true;
    QPointer<SfuRoom> self(this);
    co_await d->media->openCapture();
    if (!self || !connected()) {
        throw std::runtime_error("the room went away");
    }
    d->publisher = d->media->createPeer(d->configuration, true);
    QObject::connect(
        d->publisher.get(), &MeshPeer::localCandidate, this, [this](const IceCandidate &candidate) {
            send(
                sfu::encodeRequest(sfu::Trickle{candidateInit(candidate), sfu::Target::Publisher}));
        });
    // The data channels every participant's publisher carries.
    d->publisher->createDataChannel(QStringLiteral("_reliable"), true);
    // Both channels are created before the offer, so that offer negotiates them.
    d->publisher->createDataChannel(QStringLiteral("_lossy"), false);
    // Fresh cids let the TrackPublished replies be matched to these two requests.
    const QString audioCid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString videoCid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    send(sfu::encodeRequest(sfu::AddTrack{audioCid, QStringLiteral("microphone"),
                                          sfu::TrackKind::Audio, sfu::TrackSource::Microphone, 0,
                                          0}));
    send(sfu::encodeRequest(sfu::AddTrack{videoCid, QStringLiteral("camera"), sfu::TrackKind::Video,
                                          sfu::TrackSource::Camera, kPublishedWidth,
                                          kPublishedHeight}));
    // The timeout emits trackPublished itself, so the wait re-checks and wakes even if the server
    // never answers.
    bool timedOut = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, this, [this, &timedOut] {
        timedOut = true;
        Q_EMIT trackPublished();
    });
    timeout.start(kPublishTimeoutMs);
    const auto accepted = [this, audioCid, videoCid, &timedOut] {
        return timedOut || !connected() ||
               (d->published.count(audioCid) && d->published.count(videoCid));
    };
    // Checked first: if both tracks were already accepted, waiting would end only at the timeout
    // and the publish would be refused anyway.
    if (!accepted()) {
        auto published = waitForSignal(this, &SfuRoom::trackPublished, accepted);
        co_await std::move(published);
    }
    if (!self || !connected()) {
        throw std::runtime_error("the room went away");
    }
    // Checked after the room, so a room lost during the wait reports that loss rather than a
    // refusal.
    if (timedOut) {
        throw PublishRefused("the server did not take the tracks");
    }
    const SessionDescription offer = co_await d->publisher->offer();
    if (!self || !connected()) {
        throw std::runtime_error("the room went away");
    }
    send(sfu::encodeRequest(sfu::Offer{offer.sdp, 1}));
}

void SfuRoom::setMicrophoneEnabled(bool enabled)
{
    // The microphone is muted locally at once; the server is told only after it has given the
    // audio track a sid.
    d->media->setMicEnabled(enabled);
    if (!d->audioSid.isEmpty()) {
        send(sfu::encodeRequest(sfu::Mute{d->audioSid, !enabled}));
    }
}

void SfuRoom::disconnect()
{
    // Only the first call acts.
    if (d->left) {
        return;
    }
    d->left = true;
    d->pingTimer.stop();
    if (d->socket) {
        // Leave is sent before the handlers are cut, while the socket may still be connected.
        send(sfu::encodeRequest(sfu::Leave{false, kLeftByClient, 0}));
        // Cutting every socket connection first keeps the close from reaching socketClosed, so
        // leaving never emits disconnected.
        QObject::disconnect(d->socket, nullptr, this, nullptr);
        d->socket->close();
        d->socket->deleteLater();
        d->socket = nullptr;
    }
    if (d->publisher) {
        // The peers are closed but kept until the room is destroyed.
        d->publisher->close();
    }
    if (d->subscriber) {
        d->subscriber->close();
    }
    if (!d->joined && !d->lost) {
        d->lost = true;
        // Wakes a connect still waiting, which then throws because left is set.
        Q_EMIT joinSettled(false); // a join still under way ends now
    }
}

} // namespace videos
