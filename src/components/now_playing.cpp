/*
 * Keeps the one file player for the whole run and records which view, or the mini player, shows
 * it. `open` either hands back the current player, when it has the same source and video id and
 * has not failed, or closes it and builds a new one. The new player's value and status changes
 * feed `onPlayerChanged`, and its progress reports go to the videos service. Each view holds a
 * player in `m_held`, so a closed player is deleted through `deleteIfUnheld` only once no view
 * maps to it, and a view's destruction goes through `viewGone`. `onPlayerChanged` compares a
 * `Shown` snapshot so `trackChanged` and `stateChanged` fire only on real changes. Closing records
 * the position per source in `m_leftAt`, and the next `open` of that source resumes there.
 */
#include "now_playing.h"

#include "api/api.h"
#include "api/models.h"
#include "api/videos_service.h"
#include "app/videos_app.h"
#include "media/file_player.h"
#include "media/video_sink.h"
#include "platform/screen_awake.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QJSEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace videos {

namespace {

// The card the watch page hands over: the record itself, or a plain map from tests.
MediaTrack trackOf(const QVariant &card)
{
    // A value that is neither a `VideoCard` nor a map gives an empty map here, so the track has id
    // 0 and empty strings, and `track()` then falls back to the player's id.
    MediaTrack track;
    if (card.metaType() == QMetaType::fromType<VideoCard>()) {
        const auto record = card.value<VideoCard>();
        track.videoId = record.id;
        track.title = record.title;
        track.channel = record.channel;
        // An empty thumb leaves `artUrl` empty instead of resolving an empty path against the API.
        if (!record.thumb.isEmpty()) {
            track.artUrl = QUrl(VideosApp::instance().api()->abs(record.thumb));
        }
        return track;
    }
    // In the map branch the thumb is used as given, without being made absolute.
    const QVariantMap map = card.toMap();
    track.videoId = map.value(QStringLiteral("id")).toLongLong();
    track.title = map.value(QStringLiteral("title")).toString();
    track.channel = map.value(QStringLiteral("channel")).toString();
    track.artUrl = QUrl(map.value(QStringLiteral("thumb")).toString());
    return track;
}

// Sends one report; its failures do not concern the viewer.
QCoro::Task<> sendProgress(qint64 id, QString src, qint64 seconds)
{
    // Every exception from the request ends here, so the unawaited call in `open`'s report handler
    // never throws into the player's signal.
    try {
        co_await VideosApp::instance().videos()->progress(id, src, seconds);
    } catch (...) {
    }
}

} // namespace

NowPlaying::NowPlaying() : m_awake(std::make_unique<ScreenAwake>())
{
    // The last report goes out before the app's objects are torn down.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &NowPlaying::closePlayer);
}

NowPlaying::~NowPlaying() = default;

NowPlaying &NowPlaying::instance()
{
    // The hub is never deleted, so it outlives static destruction and the quit handler can still
    // report.
    static auto *hub = new NowPlaying; // lives for the whole run
    return *hub;
}

NowPlaying *NowPlaying::create(QQmlEngine *, QJSEngine *)
{
    // C++ ownership stops the QML engine from deleting the shared instance it is handed.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void NowPlaying::setMiniAvailable(bool available)
{
    if (available == m_miniAvailable) {
        return;
    }
    m_miniAvailable = available;
    // When the mini player goes away while it holds the player, nothing else would show it, so it
    // closes.
    if (!available && mini()) {
        closePlayer();
    }
    Q_EMIT miniAvailableChanged();
}

FilePlayer *NowPlaying::open(QObject *view, const QVariantMap &what)
{
    if (!view) {
        return nullptr;
    }
    const QUrl source = what.value(QStringLiteral("source")).toUrl();
    const qint64 videoId = what.value(QStringLiteral("videoId")).toLongLong();
    // A failed player is replaced even for the same file, so opening it again retries instead of
    // handing back the failure.
    const bool same = m_player && m_player->source() == source && m_player->videoId() == videoId &&
                      m_player->status() != FilePlayer::Status::Failed;
    if (!same) {
        // The old player closes first, so its position is stored in `m_leftAt` before the lookup
        // below reads it.
        closePlayer();
        auto *player = new FilePlayer(this);
        if (m_factory) {
            player->setMediaFactory(m_factory);
        }
        player->setSource(source);
        player->setVideoId(videoId);
        player->setVideoSrc(what.value(QStringLiteral("videoSrc")).toString());
        const qint64 resume = what.value(QStringLiteral("resume")).toLongLong();
        // A stored position wins over the caller's value: a file left at 95 s and asked to resume
        // at 30 starts at 95.
        player->setResume(m_leftAt.value(source, resume));
        connect(player, &FilePlayer::valueChanged, this, &NowPlaying::onPlayerChanged);
        connect(player, &FilePlayer::statusChanged, this, &NowPlaying::onPlayerChanged);
        connect(player, &FilePlayer::seeked, this, &MediaControlsTarget::seeked);
        // Bound to the player, not to this hub, so the last report on close still goes out.
        connect(player, &FilePlayer::progressReported, player, [player](qint64 seconds) {
            if (player->videoId() > 0) {
                sendProgress(player->videoId(), player->videoSrc(), seconds);
            }
        });
        // Card, next and snapshot describe the previous player; `describe` fills the first two
        // again for the new one.
        m_player = player;
        m_card = {};
        m_next = {};
        m_shown = {};
    }
    // Applied on reuse too, so the view that takes over decides whether reports go out.
    m_player->setReportProgress(what.value(QStringLiteral("reportProgress")).toBool());
    hold(view, m_player);
    // A reused player also comes back from the mini player to this view.
    setHost(view, false);
    // A reused player keeps its stream and position; only a new one starts and announces itself.
    if (!same) {
        m_player->start();
        Q_EMIT playerChanged();
        Q_EMIT trackChanged();
        Q_EMIT stateChanged();
    }
    return m_player;
}

void NowPlaying::attachSink(QObject *view, VideoSink *sink)
{
    // Only the current host may redirect the output, so a page that lost the player cannot steal
    // its frames.
    if (view && view == m_host && m_player) {
        m_player->setVideoSink(sink);
    }
}

void NowPlaying::attachMini(QWindow *window, VideoSink *sink)
{
    if (window) {
        window->setProperty("_q_showWithoutActivating", true);
    }
    if (window != m_miniWindow) {
        m_miniWindow = window;
        Q_EMIT miniWindowChanged();
    }
    // The sink is kept even when the mini player is not showing, so a later `setHost(nullptr,
    // true)` can use it.
    m_miniSink = sink;
    if (mini()) {
        m_player->setVideoSink(sink);
    }
}

void NowPlaying::describe(QObject *view, const QVariant &card, const QVariant &next)
{
    // Views that do not show the player are ignored, so a stale page cannot overwrite the
    // description.
    if (!view || view != m_host) {
        return;
    }
    m_card = card;
    // A JavaScript null arrives as a valid null variant; it is turned into an invalid one so
    // `canGoNext` reads false.
    m_next = next.isNull() ? QVariant() : next;
    Q_EMIT trackChanged();
    // The snapshot's `next` field follows `m_next`, so `stateChanged` fires when "Up next" appears
    // or disappears.
    onPlayerChanged(); // whether there is a next one
}

void NowPlaying::leave(QObject *view, bool gone)
{
    if (!view || view != m_host || !m_player) {
        return;
    }
    // Playing with a mini player: it moves there. Paused and gone: it closes. Paused but only out
    // of sight: it stays with the view.
    if (m_miniAvailable && m_player->playing()) {
        setHost(nullptr, true);
    } else if (gone) {
        closePlayer();
    }
}

void NowPlaying::moveToMini(QObject *view)
{
    // Unlike `leave`, this moves the player even when paused.
    if (view && view == m_host && m_player && m_miniAvailable) {
        setHost(nullptr, true);
    }
}

void NowPlaying::setHost(QObject *view, bool toMini)
{
    m_host = view;
    m_hostIsMini = toMini;
    // A view host gets its sink later through `attachSink`; only the mini player's sink is set
    // here.
    if (toMini && m_miniSink) {
        m_player->setVideoSink(m_miniSink);
    }
    Q_EMIT hostChanged();
}

void NowPlaying::closePlayer()
{
    if (!m_player) {
        return;
    }
    // `m_player` is cleared first, so `deleteIfUnheld` does not spare it as the current player.
    FilePlayer *player = m_player;
    m_player = nullptr;
    // Only a ready player's position counts; milliseconds become seconds, so 95400 is stored as
    // 95.
    if (player->status() == FilePlayer::Status::Ready) {
        m_leftAt.insert(player->source(), player->position() / 1000);
    }
    // The progress handler has the player as its context, so it survives this and the final report
    // from `close` still goes out.
    player->disconnect(this);
    player->close();
    // `onPlayerChanged` is now disconnected, so the screen is released here.
    m_awake->setAwake(false);
    deleteIfUnheld(player);
    m_host = nullptr;
    m_hostIsMini = false;
    m_card = {};
    m_next = {};
    m_shown = {};
    Q_EMIT hostChanged();
    Q_EMIT playerChanged();
    Q_EMIT trackChanged();
    Q_EMIT stateChanged();
}

void NowPlaying::hold(QObject *view, FilePlayer *player)
{
    // The `destroyed` connection is made only on a view's first hold, so each view has one.
    const auto held = m_held.constFind(view);
    if (held == m_held.constEnd()) {
        connect(view, &QObject::destroyed, this, [this, view] { viewGone(view); });
    }
    FilePlayer *before = held == m_held.constEnd() ? nullptr : *held;
    m_held.insert(view, player);
    if (before != player) {
        // The view's previous player is deleted only when no other view holds it and it is not
        // current.
        deleteIfUnheld(before);
    }
}

void NowPlaying::viewGone(QObject *view)
{
    // Torn down while it shows the player: as when it leaves for good.
    leave(view, true);
    // `leave` runs while the view is still in `m_held`, so the close keeps its player; `take` then
    // removes the entry and lets it go.
    deleteIfUnheld(m_held.take(view));
}

void NowPlaying::deleteIfUnheld(FilePlayer *player)
{
    if (player && player != m_player) {
        // Several views may hold the same player, so every entry is scanned.
        for (FilePlayer *held : std::as_const(m_held)) {
            if (held == player) {
                return;
            }
        }
        player->deleteLater();
    }
}

NowPlaying::Shown NowPlaying::shown() const
{
    if (!m_player) {
        // The defaults match a fresh `Shown`, so the first player's values differ and signal.
        return {};
    }
    return {m_player->playing(), m_player->volume(), m_player->duration(), canGoNext()};
}

void NowPlaying::onPlayerChanged()
{
    m_awake->setAwake(m_player && m_player->status() == FilePlayer::Status::Ready &&
                      m_player->playing());
    const Shown now = shown();
    // `std::exchange` stores the new snapshot and returns the old one for the comparisons below.
    const Shown before = std::exchange(m_shown, now);
    // The length is part of the track, so a change in it is a track change.
    if (now.lengthMs != before.lengthMs) {
        Q_EMIT trackChanged();
    }
    if (now.playing != before.playing || now.volume != before.volume || now.next != before.next) {
        Q_EMIT stateChanged();
    }
}

MediaTrack NowPlaying::track() const
{
    if (!m_player) {
        return {};
    }
    MediaTrack track = trackOf(m_card);
    // A card with no id, such as an empty one, takes the player's id.
    if (track.videoId == 0) {
        track.videoId = m_player->videoId();
    }
    track.lengthMs = m_player->duration();
    return track;
}

MediaControlsTarget::State NowPlaying::state() const
{
    if (!m_player) {
        return State::Stopped;
    }
    // Every state but playing reads as paused, loading and failure included.
    return m_player->playing() ? State::Playing : State::Paused;
}

qint64 NowPlaying::positionMs() const
{
    return m_player ? m_player->position() : 0;
}

double NowPlaying::volume() const
{
    return m_player ? m_player->volume() : 1.0;
}

void NowPlaying::play()
{
    if (m_player) {
        m_player->play();
    }
}

void NowPlaying::pause()
{
    if (m_player) {
        m_player->pause();
    }
}

void NowPlaying::seekTo(qint64 positionMs)
{
    if (m_player) {
        m_player->seek(positionMs);
    }
}

void NowPlaying::setVolume(double volume)
{
    if (m_player) {
        m_player->setVolume(volume);
    }
}

void NowPlaying::next()
{
    if (canGoNext()) {
        // The host is null when the mini player shows the player.
        Q_EMIT nextRequested(m_host, m_next);
    }
}

void NowPlaying::raise()
{
    // The mini window is raised by whoever listens to the signal, not by this object.
    if (mini()) {
        Q_EMIT miniRaiseRequested();
        return;
    }
    // A host that is not a Quick item, or has no window, is not raised.
    auto *item = qobject_cast<QQuickItem *>(m_host);
    if (QQuickWindow *window = item ? item->window() : nullptr) {
        window->show();
        window->raise();
        window->requestActivate();
    }
}

} // namespace videos
