#include "live_engine.h"

namespace videos {

LiveEngine::LiveEngine(LiveTicket ticket, QObject *parent)
    : QObject(parent), m_ticket(std::move(ticket))
{
}

void LiveEngine::set(State state, const QString &message)
{
    m_state = state;
    m_message = message;
    if (state == State::Failed) {
        stopSending();
    }
    Q_EMIT changed();
}

void LiveEngine::markEnded()
{
    set(State::Ended, QStringLiteral("This live stream has ended."));
}

void LiveEngine::setViewers(int viewers)
{
    m_viewers = viewers;
    Q_EMIT changed(); // also when unchanged: a count was heard
}

void LiveEngine::setMicOn(bool on)
{
    m_micOn = on;
    Q_EMIT changed();
}

} // namespace videos
