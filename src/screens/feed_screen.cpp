/*
 * Runs one feed as a paged list. reload resets the list, and fetch asks the service for one page
 * of the tab, query and category and appends its cards. The first load waits until QML is complete
 * and the session is ready; after that, a change of tab, query, category or signed-in user
 * reloads. m_generation tags every fetch, so a page that answers after a reload is dropped. m_user
 * records who the list was loaded for, and a refusal that ends the sign-in turns an empty list
 * into the sign-in prompt.
 */
#include "feed_screen.h"

#include "api/coerce.h"
#include "api/errors.h"
#include "api/videos_service.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "store/session.h"

#include <QPointer>

namespace videos {

FeedScreen::FeedScreen(QObject *parent)
    : FeedScreen(VideosApp::instance().videos(), &Session::instance(), parent)
{
}

FeedScreen::FeedScreen(VideosService *service, Session *session, QObject *parent)
    : QObject(parent), m_service(service), m_session(session)
{
    // emptyText is translated, so a language change re-emits stateChanged.
    connect(&I18n::instance(), &I18n::appLangChanged, this, &FeedScreen::stateChanged);
    connect(m_session, &Session::changed, this, &FeedScreen::sessionChanged);
}

void FeedScreen::setTab(const QString &tab)
{
    if (tab == m_tab) {
        return;
    }
    m_tab = tab;
    Q_EMIT argumentsChanged();
    // Before start, a new tab only affects the first load.
    if (m_started) {
        reload();
    }
}

void FeedScreen::setQuery(const QString &query)
{
    if (query == m_query) {
        return;
    }
    m_query = query;
    Q_EMIT argumentsChanged();
    if (m_started) {
        reload();
    }
}

void FeedScreen::setShowCategories(bool show)
{
    if (show != m_showCategories) {
        m_showCategories = show;
        // Only start reads this flag, so changing it later loads no chips.
        Q_EMIT argumentsChanged();
    }
}

FeedScreen::View FeedScreen::view() const
{
    // Cards come before every other state, so a failed or loading next page keeps the grid.
    if (m_items.rowCount() > 0) {
        return View::Grid;
    }
    if (m_loading) {
        return View::Spinner;
    }
    if (m_needsLogin) {
        return View::SignIn;
    }
    if (!m_error.isEmpty()) {
        return View::Error;
    }
    return View::Empty;
}

QString FeedScreen::emptyText() const
{
    // The server's empty reason outranks the query and tab texts.
    if (m_emptyReason == QLatin1String("no_subscriptions")) {
        return t(QStringLiteral("Subscribe to channels to see their new videos here."));
    }
    if (!m_query.isEmpty()) {
        return t(QStringLiteral("No videos match your search."));
    }
    if (m_tab == QLatin1String("mine")) {
        return t(QStringLiteral("You have not uploaded any videos yet."));
    }
    return t(QStringLiteral("No videos yet."));
}

QString FeedScreen::emptyIcon() const
{
    return m_tab == QLatin1String("subscriptions") ? QStringLiteral("subscriptions")
                                                   : QStringLiteral("video_library");
}

void FeedScreen::componentComplete()
{
    m_complete = true;
    // If the session is not ready yet, sessionChanged starts the list once it is.
    if (m_session->ready()) {
        start();
    }
}

std::optional<QString> FeedScreen::signedInUser() const
{
    return m_session->signedIn() ? std::optional<QString>(m_session->username()) : std::nullopt;
}

void FeedScreen::sessionChanged()
{
    if (!m_session->ready()) {
        return;
    }
    if (!m_started) {
        // Before QML has set tab and query, a ready session must not start a load with the
        // defaults.
        if (m_complete) {
            start();
        }
        return;
    }
    // Another user (or none) sees another list.
    if (signedInUser() != m_user) {
        reload();
    }
}

void FeedScreen::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    if (m_showCategories) {
        loadCategories();
    }
    reload();
}

void FeedScreen::reload()
{
    // m_user is taken at reload, so sessionChanged compares against the user this list belongs to.
    m_user = signedInUser();
    ++m_generation;
    // m_loading is left alone: the stale fetch returns without touching it, and the new fetch sets
    // it itself.
    m_items.clear();
    m_page = 0;
    m_hasMore = false;
    m_error.clear();
    m_needsLogin = false;
    fetch();
}

void FeedScreen::scrolled(double position, double maxExtent)
{
    // With maxExtent 5000, any position above 4400 asks for the next page; m_loading allows only
    // one at a time.
    if (position > maxExtent - kPagingMargin && m_hasMore && !m_loading) {
        ++m_page;
        fetch();
    }
}

void FeedScreen::chooseCategory(const QString &value)
{
    // Choosing the current category again still reloads.
    m_category = value;
    reload();
}

void FeedScreen::signIn()
{
    signInThenReload();
}

QCoro::Task<> FeedScreen::signInThenReload()
{
    QPointer<FeedScreen> self(this);
    co_await Navigator::instance().open(QStringLiteral("screens/LoginScreen.qml"));
    // The sign-in itself may have reloaded the list for this user already.
    if (self && m_session->signedIn() && signedInUser() != m_user) {
        reload();
    }
}

QCoro::Task<> FeedScreen::fetch()
{
    QPointer<FeedScreen> self(this);
    // The generation and m_page are read before the await, so this fetch stays tied to the list it
    // started for.
    const int generation = m_generation;
    m_loading = true;
    Q_EMIT stateChanged();
    std::optional<VideoPage> page;
    QString error;
    bool unauthorized = false;
    try {
        page = co_await m_service->feed(m_tab, m_query, m_category, m_page);
    } catch (const ApiException &e) {
        unauthorized = e.endsSignIn();
        error = e.message(); // the server's own words
    } catch (const std::exception &) {
        error = t(kUnreachableMessage);
    }
    if (!self) {
        co_return;
    }
    const bool current = generation == m_generation;
    if (unauthorized) {
        // This list shows the sign-in prompt (or keeps its cards) rather than reloading
        // itself as a guest when the sign-in it was loaded for is dropped.
        if (current) {
            // With m_user cleared, the sign-out that expired() brings finds no user before and
            // none now, so sessionChanged does not reload the list as a guest.
            m_user.reset();
        }
        m_session->expired();
    }
    if (!current) {
        co_return; // a reload started a new list meanwhile
    }
    if (page) {
        m_items.append(page->items);
        m_hasMore = page->hasMore;
        m_emptyReason = page->emptyReason;
    } else {
        // The prompt shows only when no cards are loaded, because view prefers the grid.
        m_needsLogin = unauthorized;
        m_error = error;
        // Later pages would come for a guest, under a list loaded for the user.
        m_hasMore = m_hasMore && !unauthorized;
    }
    m_loading = false;
    Q_EMIT stateChanged();
}

QCoro::Task<> FeedScreen::loadCategories()
{
    QPointer<FeedScreen> self(this);
    try {
        const Json meta = co_await m_service->meta();
        if (!self) {
            co_return;
        }
        QStringList names;
        // A missing or non-array categories gives no chips; each answer replaces the whole list.
        if (const Json &list = coerce::member(meta, "categories"); list.is_array()) {
            for (const Json &name : list) {
                names << coerce::str(name);
            }
        }
        m_categories = names;
        Q_EMIT categoriesChanged();
    } catch (const std::exception &) {
        // No chips then.
    }
}

} // namespace videos
