/*
 * Base for screens that fill one card model from the single request a subclass's fetch makes. load
 * runs fetch and, if it is still the newest load, replaces the items and then runs shown. Failures
 * go through screenFailure, which gives the text to show. The loaded, loading and error state
 * together decide the view.
 */
#include "card_list_screen.h"

#include "screens/screen_failure.h"
#include "store/session.h"

#include <QPointer>

namespace videos {

CardListScreen::CardListScreen(VideosService *service, Session *session, QObject *parent)
    : QObject(parent), m_service(service), m_session(session)
{
}

CardListScreen::View CardListScreen::view() const
{
    if (!m_loaded) {
        // Trying again after a failure shows the spinner, not the old error.
        return m_error.isEmpty() || m_loading ? View::Spinner : View::Error;
    }
    return m_items.rowCount() > 0 ? View::List : View::Empty;
}

void CardListScreen::reload()
{
    load();
}

QCoro::Task<> CardListScreen::load()
{
    QPointer<CardListScreen> self(this);
    // Reloads A then B give generations 1 and 2; A's answer comes back with 1, not 2, and is
    // dropped.
    const int generation = ++m_generation;
    m_loading = true;
    Q_EMIT stateChanged();
    std::optional<QList<VideoCard>> cards;
    std::exception_ptr failure;
    try {
        cards = co_await fetch();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (generation != m_generation) {
        // A newer load owns the list; a 401 still ends the sign-in.
        if (failure) {
            screenFailure(failure, *m_session);
        }
        co_return;
    }
    m_loading = false;
    if (failure) {
        fail(failure);
        co_return;
    }
    // Each load brings the full list, so it replaces the cards rather than adding to them.
    m_items.clear();
    m_items.append(*cards);
    m_loaded = true;
    m_error.clear();
    Q_EMIT stateChanged();
    try {
        co_await shown();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure) {
        fail(failure);
    }
}

void CardListScreen::fail(const std::exception_ptr &error)
{
    QPointer<CardListScreen> self(this);
    // The pointer is checked again after screenFailure, in case the screen was destroyed during
    // that call.
    const QString message = screenFailure(error, *m_session);
    if (self) {
        m_error = message;
        Q_EMIT stateChanged();
    }
}

} // namespace videos
