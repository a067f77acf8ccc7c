/*
 * Controller behind the watch page's live area. open() fetches a ticket, asks the installable
 * factory for an engine, forwards its changed signal, hands it the video sink and starts chat
 * polling on a timer. A failure becomes an untranslated message in m_error. The end of a stream
 * arrives either from a poll that reports it is no longer live, or from the host confirming
 * endLive. In both cases markEnded stops the timer and closes the engine. Each coroutine checks a
 * QPointer after every await, since the panel may be destroyed while a request is out.
 */
#include "live_panel.h"

#include "api/api.h"
#include "api/errors.h"
#include "api/videos_service.h"
#include "app/messages.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "mesh_engine.h"
#include "screens/screen_failure.h"
#include "sfu_engine.h"
#include "store/session.h"
#include "utils/signal_wait.h"

#include <algorithm>

namespace videos {

namespace {

constexpr int kChatPollMs = 5000;
const QString kUnreachableLive = QStringLiteral("Could not reach the live server.");

} // namespace

LiveEngineFactory &liveEngines()
{
    // Empty until installLiveEngines or a test assigns it; connectToStream treats an empty factory
    // as live being unavailable.
    static LiveEngineFactory factory;
    return factory;
}

QString liveSocketBase(const QUrl &apiBase)
{
    const QString scheme =
        apiBase.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws");
    return scheme + QStringLiteral("://") + apiBase.authority(QUrl::FullyEncoded);
}

LivePanel::LivePanel(QObject *parent)
    : LivePanel(VideosApp::instance().videos(),
                QUrl(VideosApp::instance().videos()->api()->baseUrl()), parent)
{
}

LivePanel::LivePanel(VideosService *service, QUrl apiBase, QObject *parent)
    : QObject(parent), m_service(service), m_apiBase(std::move(apiBase))
{
    m_chatTimer.setInterval(kChatPollMs);
    connect(&m_chatTimer, &QTimer::timeout, this, [this] { pollChat(); });
    // A language change re-emits changed so statusText is translated again.
    connect(&I18n::instance(), &I18n::appLangChanged, this, &LivePanel::changed);
}

LivePanel::~LivePanel()
{
    m_chatTimer.stop();
    // The timer stops first so no poll starts during teardown.
    dropEngine();
}

void LivePanel::setCard(const QVariant &card)
{
    m_card = card.value<VideoCard>();
    Q_EMIT cardChanged();
}

void LivePanel::setPollIntervalMs(int ms)
{
    // Clamped so 0 or a negative value becomes 1 ms.
    m_chatTimer.setInterval(std::max(1, ms));
    Q_EMIT cardChanged();
}

QString LivePanel::statusText() const
{
    // Precedence: ended, then an error, then no engine yet, then the engine's own message.
    if (m_ended) {
        return QStringLiteral("⏹ ") + t(QStringLiteral("This live stream has ended."));
    }
    if (!m_error.isEmpty()) {
        return t(m_error);
    }
    if (!m_engine) {
        return QStringLiteral("⏳ ") + t(QStringLiteral("Connecting to the live stream…"));
    }
    return m_engine->message().isEmpty() ? QString() : t(m_engine->message());
}

bool LivePanel::showsBadges() const
{
    return !m_ended && m_engine &&
           (m_engine->state() == LiveState::Broadcasting ||
            m_engine->state() == LiveState::Watching);
}

bool LivePanel::hostControls() const
{
    return !m_ended && m_engine && m_ticket && m_ticket->isHost();
}

bool LivePanel::canRetry() const
{
    return !m_ended && m_engine && m_engine->state() == LiveState::Failed;
}

bool LivePanel::broadcasting() const
{
    return m_engine && m_engine->state() == LiveState::Broadcasting;
}

void LivePanel::setVideoSink(VideoSink *sink)
{
    if (sink == m_videoSink) {
        return;
    }
    if (m_videoSink) {
        // Removes the destroyed connection made for the previous sink.
        m_videoSink->disconnect(this);
    }
    m_videoSink = sink;
    if (sink) {
        // The item can go before the engine: frames must stop reaching it first.
        connect(sink, &QObject::destroyed, this, [this] { handSinkToEngine(nullptr); });
    }
    // With no engine yet, both casts fail and nothing happens; connectToStream hands the sink over
    // once an engine exists.
    handSinkToEngine(sink);
    Q_EMIT changed();
}

// The two engines show their video differently; the panel tells them apart by type.
void LivePanel::handSinkToEngine(VideoSink *sink)
{
    if (auto *mesh = qobject_cast<MeshEngine *>(m_engine.get())) {
        mesh->setVideoSink(sink);
    } else if (auto *sfu = qobject_cast<SfuEngine *>(m_engine.get())) {
        sfu->setVideoSink(sink);
    }
}

bool LivePanel::showsVideo() const
{
    if (m_ended) {
        return false;
    }
    if (const auto *mesh = qobject_cast<const MeshEngine *>(m_engine.get())) {
        return mesh->showsVideo();
    }
    const auto *sfu = qobject_cast<const SfuEngine *>(m_engine.get());
    // Any other engine type, or none at all, shows no video.
    return sfu && sfu->showsVideo();
}

bool LivePanel::mirrored() const
{
    if (const auto *mesh = qobject_cast<const MeshEngine *>(m_engine.get())) {
        return mesh->mirrored();
    }
    const auto *sfu = qobject_cast<const SfuEngine *>(m_engine.get());
    return sfu && sfu->mirrored();
}

void LivePanel::open()
{
    connectToStream();
}

QCoro::Task<> LivePanel::connectToStream()
{
    QPointer<LivePanel> self(this);
    try {
        LiveTicket ticket = co_await m_service->liveTicket(m_card.id, m_card.src);
        // The panel may have been destroyed while the ticket request was out.
        if (!self) {
            co_return;
        }
        m_ticket = ticket;
        // An ended ticket creates no engine, and no chat poll starts.
        if (ticket.ended()) {
            m_ended = true;
            Q_EMIT changed();
            co_return;
        }
        if (ticket.mode.isEmpty() || !liveEngines()) {
            m_error = QStringLiteral("Live is unavailable.");
            Q_EMIT changed();
            co_return;
        }
        m_engine = liveEngines()(ticket, liveSocketBase(m_apiBase));
        if (!m_engine) { // a mode without an engine in this build
            m_error = QStringLiteral("Live is unavailable.");
            Q_EMIT changed();
            co_return;
        }
        // Connected before the sink is handed over and start runs, so every state change from
        // start reaches the view.
        connect(m_engine.get(), &LiveEngine::changed, this, &LivePanel::engineChanged);
        handSinkToEngine(m_videoSink);
        Q_EMIT changed();
        // Polls once at once instead of waiting a full interval for the first lines.
        pollChat();
        m_chatTimer.start();
        co_await m_engine->start();
    } catch (...) {
        const Failure failure = screenFailureOf(std::current_exception(), Session::instance());
        if (self) {
            // Kept untranslated: the status line translates it in the language shown.
            m_error = failure.refusal ? failure.refusal->message() : kUnreachableLive;
        }
    }
    if (self) {
        // Emitted on both success and failure, so the view picks up the final state and any error.
        Q_EMIT changed();
    }
}

void LivePanel::engineChanged()
{
    // The automatic go-live fires at most once per engine. retry clears m_autoStarted so the next
    // engine can do it again.
    if (m_engine && m_goLiveOnReady && !m_autoStarted && m_engine->state() == LiveState::Ready) {
        m_autoStarted = true;
        goLive();
    }
    Q_EMIT changed();
}

QCoro::Task<> LivePanel::pollChat()
{
    // One poll at a time: a tick while one is out would ask after the same id again and
    // bring the same lines twice.
    if (m_polling) {
        co_return;
    }
    m_polling = true;
    QPointer<LivePanel> self(this);
    try {
        const LivePoll poll = co_await m_service->livePoll(m_card.id, m_card.src, m_lastChatId);
        if (!self) {
            co_return;
        }
        // Cleared only while the panel still exists; on the failure path the same guard applies.
        m_polling = false;
        if (!poll.messages.isEmpty()) {
            // Takes the largest id rather than the last line, so order does not matter. For
            // example, ids 7, 9, 8 give 9.
            m_lastChatId =
                std::max_element(poll.messages.begin(), poll.messages.end(),
                                 [](const LiveChat &a, const LiveChat &b) { return a.id < b.id; })
                    ->id;
            Q_EMIT chatArrived(poll.messages);
        }
        // A poll saying the stream is no longer live ends it, and only the first such poll does
        // so.
        if (!poll.live && !m_ended) {
            markEnded();
        }
    } catch (...) {
        // The next tick tries again.
        if (self) {
            m_polling = false;
        }
    }
}

void LivePanel::markEnded()
{
    m_chatTimer.stop();
    if (m_engine) {
        m_engine->markEnded();
    }
    // The ended state is set and announced before the engine closes, so the view shows the end
    // before the engine releases its media.
    m_ended = true;
    Q_EMIT changed();
    if (m_engine) {
        m_engine->close();
    }
}

void LivePanel::dropEngine()
{
    if (m_engine) {
        // Disconnected before close, so whatever the engine emits while closing never reaches
        // engineChanged.
        m_engine->disconnect(this);
        m_engine->close();
        m_engine.reset();
    }
}

void LivePanel::retry()
{
    // Only a failed engine can be retried; in any other state this does nothing.
    if (!canRetry()) {
        return;
    }
    m_chatTimer.stop();
    dropEngine();
    m_error.clear();
    m_autoStarted = false;
    // Cleared because the old engine's goLive continuation will no longer match m_engine, so it
    // will not clear the flag itself.
    m_goingLive = false;
    Q_EMIT changed();
    connectToStream(); // the last chat id stays: the chat goes on where it stopped
}

void LivePanel::goLive()
{
    startBroadcast();
}

// The button goes away from the first press until the engine has answered, so neither a
// second press nor the automatic go-live can open the camera twice.
QCoro::Task<> LivePanel::startBroadcast()
{
    if (!canGoLive()) {
        co_return;
    }
    QPointer<LivePanel> self(this);
    // Lets the continuation tell whether retry replaced or destroyed the engine while goLive was
    // under way.
    const QPointer<LiveEngine> engine(m_engine.get());
    m_goingLive = true;
    Q_EMIT changed();
    co_await engine->goLive();
    // The flag is cleared only for the engine that started the go-live; a newer engine's state is
    // left alone.
    if (self && engine && engine == m_engine.get()) {
        m_goingLive = false;
        Q_EMIT changed();
    }
}

bool LivePanel::canGoLive() const
{
    return !m_ended && m_engine && m_engine->state() == LiveState::Ready && !m_goingLive;
}

void LivePanel::toggleMic()
{
    if (m_engine) {
        m_engine->toggleMic();
    }
}

void LivePanel::switchCamera()
{
    if (m_engine) {
        m_engine->switchCamera();
    }
}

void LivePanel::askToEndLive()
{
    endLiveForView();
}

QCoro::Task<> LivePanel::endLiveForView()
{
    QPointer<LivePanel> self(this);
    const bool ended = co_await endLive();
    if (self) {
        Q_EMIT endLiveFinished(ended);
    }
}

QCoro::Task<bool> LivePanel::endLive()
{
    QPointer<LivePanel> self(this);
    // Reset before asking, so an old answer is not reused. An answer given during the emit is seen
    // at once, without waiting.
    m_endAnswer.reset();
    Q_EMIT endLiveAsked();
    if (!m_endAnswer) {
        co_await waitForSignal(this, &LivePanel::endLiveAnswered, [](bool) { return true; });
    }
    // A destroyed panel, or an answer of no, ends the request without contacting the server.
    if (!self || !m_endAnswer.value_or(false)) {
        co_return false;
    }
    try {
        co_await m_service->endLive(m_card.id, m_card.src);
    } catch (...) {
        // A server failure is shown as a message and the stream is not marked ended.
        Messages::instance().show(screenFailure(std::current_exception(), Session::instance()));
        co_return false;
    }
    if (self) {
        markEnded();
    }
    co_return true;
}

} // namespace videos
