/*
 * Base-class bookkeeping for the live engines: each setter stores its value and emits changed. The
 * viewer count is derived from the people heard, minus the host wherever the host is known to be
 * present.
 */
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
    if (m_people) {
        m_viewers = viewersAmong(*m_people); // the host may have come or gone with the state
    }
    if (state == State::Failed) {
        // Sending stops before changed is emitted, so observers of the Failed state never see
        // sending still on.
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

void LiveEngine::setPeople(int people)
{
    m_people = people;
    setViewers(viewersAmong(people));
}

int LiveEngine::viewersAmong(int people) const
{
    const bool hostInRoom = isHost() || m_state == State::Watching;
    // For example, 3 people while Watching gives 2 viewers, and 0 people heard by a host gives 0
    // rather than -1.
    return qMax(0, people - (hostInRoom ? 1 : 0));
}

void LiveEngine::setMicOn(bool on)
{
    m_micOn = on;
    Q_EMIT changed();
}

} // namespace videos
