/*
 * Drives the library tab. Once a user is signed in, it fetches history, watch later, liked, the
 * user's own feed and the playlists together, and shows them only when all five succeed for the
 * user who is still signed in. A count of loads in flight backs the loading state. Each navigation
 * opens a screen and reloads after it closes, so changes made there show on return. QPointer
 * checks skip that work when the screen was destroyed meanwhile.
 */
#include "library_screen.h"

#include "api/videos_service.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "failure.h"
#include "i18n/i18n.h"
#include "playlist_dialog.h"
#include "store/session.h"

#include <QPointer>

namespace videos {

namespace {

// A request that was started earlier, waited for without throwing: its answer, or none
// with the first failure of the load kept in `firstError`.
template <typename T>
QCoro::Task<std::optional<T>> settled(QCoro::Task<T> request, std::exception_ptr *firstError)
{
    std::optional<T> answer;
    try {
        answer = co_await std::move(request);
    } catch (...) {
        // Only the first failure is kept, so the message reflects the first list in await order,
        // which need not be the first to fail.
        if (!*firstError) {
            *firstError = std::current_exception();
        }
    }
    co_return answer;
}

// "See all" of a library list: the general video list page with the list's texts.
struct ListPage
{
    const char *list;
    const char *title;
    const char *icon;
    const char *emptyText;
    bool removable; // the server toggles Watch later, so its list can drop a video
};

// Searched by seeAll; a name that is neither listed here nor "mine" opens nothing.
constexpr ListPage kListPages[] = {
    {"history", "History", "history", "Videos you watch will appear here.", false},
    {"watchlater", "Watch later", "schedule", "Save videos to watch when you have time.", true},
    {"liked", "Liked videos", "thumb_up", "Videos you like will appear here.", false},
};

} // namespace

LibraryScreen::LibraryScreen(QObject *parent)
    : LibraryScreen(VideosApp::instance().videos(), &Session::instance(), parent)
{
}

LibraryScreen::LibraryScreen(VideosService *service, Session *session, QObject *parent)
    : QObject(parent), m_service(service), m_session(session)
{
    connect(m_session, &Session::changed, this, &LibraryScreen::sessionChanged);
    // Called once at construction, so a session that is already signed in loads at once.
    sessionChanged();
}

void LibraryScreen::sessionChanged()
{
    // Signing out keeps the lists (the prompt hides them); the same user again reloads
    // only when the tab is selected.
    if (!m_session->signedIn() || m_loadedFor == m_session->username()) {
        return;
    }
    // The user is recorded before loading, so another changed signal for the same user starts no
    // second load.
    m_loadedFor = m_session->username();
    reload();
}

void LibraryScreen::reload()
{
    // The returned task is not awaited; load continues on its own after its first suspension.
    load();
}

QCoro::Task<> LibraryScreen::load()
{
    if (!m_session->signedIn()) {
        co_return;
    }
    QPointer<LibraryScreen> self(this);
    const QString user = m_session->username();
    // Counted before any request starts, so the loading state begins at once.
    setLoads(m_loads + 1);
    // All at once: the page waits for the slowest answer, not for their sum.
    QCoro::Task<QList<VideoCard>> history = m_service->library(QStringLiteral("history"));
    QCoro::Task<QList<VideoCard>> watchLater = m_service->library(QStringLiteral("watchlater"));
    QCoro::Task<QList<VideoCard>> liked = m_service->library(QStringLiteral("liked"));
    QCoro::Task<VideoPage> mine = m_service->feed(QStringLiteral("mine"));
    QCoro::Task<QList<Playlist>> playlists = m_service->playlists();
    std::exception_ptr error;
    // settled never throws, so every request is still awaited after one of them fails.
    const auto historyAnswer = co_await settled(std::move(history), &error);
    const auto watchLaterAnswer = co_await settled(std::move(watchLater), &error);
    const auto likedAnswer = co_await settled(std::move(liked), &error);
    const auto mineAnswer = co_await settled(std::move(mine), &error);
    auto playlistsAnswer = co_await settled(std::move(playlists), &error);
    // The screen may have been destroyed during the waits; then none of its members, not even the
    // load counter, may be touched.
    if (!self) {
        co_return;
    }
    setLoads(m_loads - 1);
    // For example, user A signs out and B signs in while A's lists load: sessionChanged starts B's
    // load, and A's answers are dropped here.
    if (!m_session->signedIn() || m_session->username() != user) {
        co_return; // asked for someone who is no longer signed in
    }
    if (error) {
        // screenFailure may end the sign-in, which can destroy this screen, hence the second check
        // of self.
        const QString message = screenFailure(error, *m_session);
        if (self) {
            setError(message);
        }
        co_return;
    }
    // All five answers are present here, because any failure returned above.
    m_history.show(*historyAnswer);
    m_watchLater.show(*watchLaterAnswer);
    m_liked.show(*likedAnswer);
    m_mine.show(mineAnswer->items);
    // Watch later is shown as its own list, so it is taken out of the playlists.
    playlistsAnswer->removeIf([](const Playlist &playlist) { return playlist.isWatchLater; });
    m_playlists.setPlaylists(*playlistsAnswer);
    // loadedChanged fires only on the first successful load.
    if (!m_playlistsLoaded) {
        m_playlistsLoaded = true;
        Q_EMIT loadedChanged();
    }
    // A success clears any earlier error message.
    setError({});
    Q_EMIT shown();
}

void LibraryScreen::setLoads(int loads)
{
    // The state is compared before and after, so the signal fires only when loading itself
    // changes, not on every change of the count.
    const bool was = loading();
    m_loads = loads;
    if (loading() != was) {
        Q_EMIT loadingChanged();
    }
}

void LibraryScreen::setError(const QString &error)
{
    // Setting the same text again emits nothing.
    if (error != m_error) {
        m_error = error;
        Q_EMIT errorChanged();
    }
}

QCoro::Task<> LibraryScreen::openThenReload(QString screen, QVariantMap properties)
{
    QPointer<LibraryScreen> self(this);
    // Waits until the opened screen closes; its result is ignored.
    co_await Navigator::instance().open(screen, properties);
    if (self) {
        reload();
    }
}

void LibraryScreen::openVideo(const QVariant &card)
{
    openThenReload(QStringLiteral("watch/WatchScreen.qml"), {{QStringLiteral("card"), card}});
}

void LibraryScreen::seeAll(const QString &list)
{
    // "My videos" uses the feed page with the tab "mine" rather than the video list screen.
    if (list == QLatin1String("mine")) {
        openThenReload(QStringLiteral("library/FeedPage.qml"),
                       {{QStringLiteral("title"), t(QStringLiteral("My videos"))},
                        {QStringLiteral("tab"), list}});
        return;
    }
    for (const ListPage &page : kListPages) {
        if (list == QLatin1String(page.list)) {
            // Titles and empty texts are translated as the page opens, so they follow the current
            // language; the icon name is passed unchanged.
            openThenReload(QStringLiteral("screens/VideoListScreen.qml"),
                           {{QStringLiteral("title"), t(QString::fromLatin1(page.title))},
                            {QStringLiteral("emptyText"), t(QString::fromLatin1(page.emptyText))},
                            {QStringLiteral("emptyIcon"), QString::fromLatin1(page.icon)},
                            {QStringLiteral("libraryTab"), list},
                            {QStringLiteral("removable"), page.removable}});
            return;
        }
    }
}

void LibraryScreen::openPlaylist(int row)
{
    const QVariant playlist = m_playlists.playlistAt(row);
    // An invalid value opens nothing.
    if (playlist.isValid()) {
        openThenReload(QStringLiteral("library/PlaylistScreen.qml"),
                       {{QStringLiteral("playlist"), playlist}});
    }
}

void LibraryScreen::openLiveNow()
{
    openThenReload(QStringLiteral("library/FeedPage.qml"),
                   {{QStringLiteral("title"), t(QStringLiteral("Live now"))},
                    {QStringLiteral("tab"), QStringLiteral("live")}});
}

void LibraryScreen::openScreen(const QString &screen)
{
    openThenReload(screen, {});
}

void LibraryScreen::viewChannel()
{
    channelThenReload();
}

QCoro::Task<> LibraryScreen::channelThenReload()
{
    QPointer<LibraryScreen> self(this);
    Navigator &navigator = Navigator::instance();
    // Waits for the user's own channel page to close before reloading.
    co_await navigator.closing(navigator.openChannel(m_session->username(), QString()));
    if (self) {
        reload();
    }
}

void LibraryScreen::signIn()
{
    // Pushed without waiting; a new sign-in reloads through sessionChanged instead.
    Navigator::instance().push(QStringLiteral("screens/LoginScreen.qml"));
}

void LibraryScreen::newPlaylist()
{
    askAndCreate();
}

QCoro::Task<> LibraryScreen::askAndCreate()
{
    QPointer<LibraryScreen> self(this);
    const std::optional<PlaylistChoice> choice = co_await askPlaylist();
    // Nothing is created when the screen closed while the dialog was open, or when there is no
    // choice.
    if (self && choice) {
        co_await createPlaylist(choice->name, choice->visibility);
    }
}

QCoro::Task<> LibraryScreen::createPlaylist(QString name, QString visibility)
{
    const std::optional<Playlist> created =
        co_await answerOrReport(m_service->createPlaylist(name, visibility), this);
    if (created) {
        reload();
    }
}

} // namespace videos
