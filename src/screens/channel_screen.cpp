/*
 * Backs one channel page. load asks the service for the owner's channel record together with one
 * page of videos, keeps the newest record and appends each page's cards. start loads page 0 once,
 * and loadMore raises m_page and loads again while the server reports more. toggleSubscription
 * runs subscribe, which first sends a guest to sign in and reads the record again, then asks the
 * server and applies its answer. Every coroutine keeps a QPointer and returns if the screen is
 * gone after an await.
 */
#include "channel_screen.h"

#include "api/api.h"
#include "api/errors.h"
#include "api/videos_service.h"
#include "app/messages.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "store/session.h"
#include "utils/vformat.h"

#include <QPointer>

namespace videos {

ChannelScreen::ChannelScreen(QObject *parent)
    : ChannelScreen(VideosApp::instance().videos(), &Session::instance(), parent)
{
}

ChannelScreen::ChannelScreen(VideosService *service, Session *session, QObject *parent)
    : QObject(parent), m_service(service), m_session(session)
{
    // handleLine holds a translated word and the subscriber count, so both a language change and
    // any state change re-emit textsChanged.
    connect(&I18n::instance(), &I18n::appLangChanged, this, &ChannelScreen::textsChanged);
    connect(this, &ChannelScreen::stateChanged, this, &ChannelScreen::textsChanged);
}

void ChannelScreen::setOwner(const QString &owner)
{
    if (owner != m_owner) {
        m_owner = owner;
        Q_EMIT argumentsChanged();
        // stateChanged too, because title and the handle fall back to m_owner until a record
        // arrives.
        Q_EMIT stateChanged();
    }
}

void ChannelScreen::setSrc(const QString &src)
{
    if (src != m_src) {
        m_src = src;
        // Nothing shown reads m_src, so only argumentsChanged is emitted.
        Q_EMIT argumentsChanged();
    }
}

ChannelScreen::View ChannelScreen::view() const
{
    if (m_channel) {
        return View::Page;
    }
    // Once any record exists the page is shown, so a later failed page never replaces it.
    return m_error.isEmpty() ? View::Spinner : View::Error;
}

QVariant ChannelScreen::channelValue() const
{
    return m_channel ? QVariant::fromValue(*m_channel) : QVariant();
}

QString ChannelScreen::bannerUrl() const
{
    // An empty path gives an empty string without calling abs.
    return m_channel && !m_channel->banner.isEmpty() ? m_service->api()->abs(m_channel->banner)
                                                     : QString();
}

QString ChannelScreen::avatarUrl() const
{
    return m_channel && !m_channel->avatar.isEmpty() ? m_service->api()->abs(m_channel->avatar)
                                                     : QString();
}

QString ChannelScreen::initial() const
{
    return vformat::initial(m_channel ? m_channel->name : QString());
}

QString ChannelScreen::ownerName() const
{
    return m_channel && !m_channel->owner.isEmpty() ? m_channel->owner : m_owner;
}

QString ChannelScreen::handleLine() const
{
    // Until a record arrives the count is 0 and ownerName gives m_owner.
    const qint64 subscribers = m_channel ? m_channel->subscribers : 0;
    return QLatin1Char('@') + ownerName() + QStringLiteral(" · ") +
           vformat::compactNum(subscribers) + QLatin1Char(' ') + t(QStringLiteral("subscribers"));
}

void ChannelScreen::start()
{
    if (!m_started) {
        m_started = true;
        load();
    }
}

void ChannelScreen::loadMore()
{
    // The m_loading check stops a second request while one is running. m_page is raised before the
    // load, so a failed page is skipped, not asked again.
    if (m_started && m_hasMore && !m_loading) {
        ++m_page;
        load();
    }
}

QCoro::Task<> ChannelScreen::load()
{
    QPointer<ChannelScreen> self(this);
    m_loading = true;
    Q_EMIT stateChanged();
    std::optional<ChannelPage> answer;
    QString error;
    bool unauthorized = false;
    try {
        // m_page is read here, before the await, so the value loadMore just raised is the one
        // sent.
        answer = co_await m_service->channel(m_owner, m_src, m_page);
    } catch (const ApiException &e) {
        unauthorized = e.endsSignIn();
        error = e.message(); // the server's own words
    } catch (const std::exception &) {
        error = t(kUnreachableMessage);
    }
    if (!self) {
        co_return;
    }
    if (unauthorized) {
        // The pointer is checked again in case expired() led to the screen's deletion.
        m_session->expired();
        if (!self) {
            co_return;
        }
    }
    if (answer) {
        // Every page carries the record, so the newest one replaces the old.
        m_channel = answer->channel;
        m_videos.append(answer->page.items);
        m_hasMore = answer->page.hasMore;
    } else {
        // Shown only while no channel is loaded; after that "Load more" simply returns.
        m_error = error;
    }
    m_loading = false;
    Q_EMIT stateChanged();
}

QCoro::Task<> ChannelScreen::refreshChannel()
{
    QPointer<ChannelScreen> self(this);
    try {
        // Page 0 is asked for only for its record; its videos are ignored, so the list gets no
        // duplicates.
        const ChannelPage answer = co_await m_service->channel(m_owner, m_src, 0);
        if (self) {
            m_channel = answer.channel;
        }
    } catch (const std::exception &) {
        // The toggle goes ahead on what was shown.
    }
}

void ChannelScreen::toggleSubscription()
{
    if (m_channel && !m_subscribing) {
        subscribe();
    }
}

QCoro::Task<> ChannelScreen::subscribe()
{
    QPointer<ChannelScreen> self(this);
    // m_subscribing stays true through the sign-in detour, so toggleSubscription ignores taps
    // until a path below clears it.
    m_subscribing = true;
    Q_EMIT stateChanged();
    if (!m_session->signedIn()) {
        co_await Navigator::instance().open(QStringLiteral("screens/LoginScreen.qml"));
        if (!self) {
            co_return;
        }
        bool toggle = m_session->signedIn();
        if (toggle) {
            // The page was loaded for a guest; the server toggles, so a user who already
            // follows this channel (or owns it) would otherwise be unsubscribed.
            co_await refreshChannel();
            // m_channel is still set here: toggleSubscription required it, and refreshChannel only
            // replaces it.
            toggle = self && !m_channel->subscribed && !m_channel->isMe;
        }
        if (!self) {
            co_return;
        }
        if (!toggle) {
            m_subscribing = false;
            Q_EMIT stateChanged();
            co_return;
        }
    }
    std::optional<SubscribeResult> answer;
    std::optional<ApiException> refusal;
    try {
        answer = co_await m_service->subscribe(m_owner);
    } catch (const ApiException &e) {
        refusal = e;
    } catch (const std::exception &) {
        // Nothing changes and nothing is said.
    }
    if (!self) {
        co_return;
    }
    // Only a refusal that ends the sign-in expires the session; every refusal still shows the
    // server's message below.
    if (refusal && refusal->endsSignIn()) {
        m_session->expired();
        if (!self) {
            co_return;
        }
    }
    m_subscribing = false;
    if (answer && m_channel) {
        // The server's flag and count replace the shown ones instead of being flipped locally.
        m_channel = m_channel->copyWith(answer->subscribed, answer->count);
    }
    Q_EMIT stateChanged();
    // The message comes after stateChanged, so the button is active again by the time it shows.
    if (refusal) {
        Messages::instance().show(refusal->message());
    }
}

} // namespace videos
