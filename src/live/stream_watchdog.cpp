/*
 * Turns the media's stall reports into engine states for a watching viewer. A stall puts the
 * stalled message over the picture, starts a single-shot give-up timer and calls the reconnect
 * hook, if one was given. A resumed picture stops the timer and clears that message. If the timer
 * runs out while the message still stands, the engine goes to Failed. The watchdog is parented to
 * the engine and so goes with it.
 */
#include "stream_watchdog.h"

#include "live_engine.h"
#include "mesh_media.h"

namespace videos {

namespace {

const QString kStalled = QStringLiteral("The picture stopped. Reconnecting…");
const QString kDropped = QStringLiteral("The connection to the live stream dropped.");

} // namespace

StreamWatchdog::StreamWatchdog(LiveEngine *engine, MeshMedia *media,
                               std::function<void()> reconnect, int giveUpMs)
    : QObject(engine), m_engine(engine), m_reconnect(std::move(reconnect))
{
    m_giveUp.setSingleShot(true);
    m_giveUp.setInterval(giveUpMs);
    connect(&m_giveUp, &QTimer::timeout, this, &StreamWatchdog::giveUp);
    connect(media, &MeshMedia::remoteStalled, this, &StreamWatchdog::onStalled);
}

// Matching the exact text means a message set by anything else is never cleared or turned into a
// failure here.
bool StreamWatchdog::sayingStalled() const
{
    return m_engine->state() == LiveEngine::State::Watching && m_engine->message() == kStalled;
}

void StreamWatchdog::onStalled(bool stalled)
{
    if (!stalled) {
        m_giveUp.stop();
        if (sayingStalled()) {
            m_engine->set(LiveEngine::State::Watching, QString());
        }
        return;
    }
    if (m_engine->state() != LiveEngine::State::Watching) {
        return;
    }
    m_engine->set(LiveEngine::State::Watching, kStalled);
    m_giveUp.start();
    if (m_reconnect) {
        m_reconnect();
    }
}

void StreamWatchdog::giveUp()
{
    if (sayingStalled()) {
        m_engine->set(LiveEngine::State::Failed, kDropped);
    }
}

} // namespace videos
