/*
 * Runs the main window's frame for QML. Tab selection reads a fixed table. The badge shows the
 * unread-notifications count, and screen-opening actions go through the Navigator singleton. The
 * unread count is fetched when the component finishes loading and again whenever the signed-in
 * user changes. Opening the notifications screen clears the count once that screen closes. Each
 * coroutine holds a QPointer to the shell and checks it after every await, because the shell may
 * be destroyed while it waits.
 */
#include "home_shell.h"

#include "api/videos_service.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "legal/vesk_legal.h"
#include "store/session.h"

#include <QPointer>

namespace videos {

namespace {

struct Tab
{
    const char *label;
    const char *icon;
};

// Created once for the run: the five tabs and their icons.
constexpr Tab kTabs[] = {
    {"Home", "home"},         {"Trending", "local_fire_department"},
    {"Shorts", "bolt"},       {"Subscriptions", "subscriptions"},
    {"You", "video_library"},
};

} // namespace

// Delegating constructor that wires in the application-wide service and session singletons.
HomeShell::HomeShell(QObject *parent)
    : HomeShell(VideosApp::instance().videos(), &Session::instance(), parent)
{
}

HomeShell::HomeShell(VideosService *service, Session *session, QObject *parent)
    : QObject(parent), m_service(service), m_session(session)
{
    // Every session change reaches sessionChanged, which drops changes that leave the same user.
    connect(m_session, &Session::changed, this, &HomeShell::sessionChanged);
}

QStringList HomeShell::tabLabels() const
{
    QStringList labels;
    for (const Tab &tab : kTabs) {
        labels << QString::fromLatin1(tab.label);
    }
    return labels;
}

QStringList HomeShell::tabIcons() const
{
    QStringList icons;
    for (const Tab &tab : kTabs) {
        icons << QString::fromLatin1(tab.icon);
    }
    return icons;
}

QString HomeShell::badgeText(int unread)
{
    if (unread <= 0) {
        return {};
    }
    // Example: 3 gives "3", 10 gives "9+", and 0 or -2 gives an empty string.
    return unread > 9 ? QStringLiteral("9+") : QString::number(unread);
}

void HomeShell::componentComplete()
{
    // The first check always runs here, because m_checked is still false.
    sessionChanged();
}

void HomeShell::sessionChanged()
{
    // Signed out is nullopt, which differs from every signed-in name. Signing out and back in as
    // the same user therefore counts as two changes and triggers two checks.
    const std::optional<QString> user =
        m_session->signedIn() ? std::optional<QString>(m_session->username()) : std::nullopt;
    // After the first check, repeated change signals for the same user (or the same signed-out
    // state) fetch nothing.
    if (m_checked && user == m_lastUser) {
        return;
    }
    m_checked = true;
    m_lastUser = user;
    checkNotifications();
}

void HomeShell::setUnread(int unread)
{
    // Emits only on a real change; badgeText shares this notify signal.
    if (unread != m_unread) {
        m_unread = unread;
        Q_EMIT unreadChanged();
    }
}

QCoro::Task<> HomeShell::checkNotifications()
{
    if (!m_session->signedIn()) {
        setUnread(0);
        co_return;
    }
    // The await may outlast the shell, so self is tested before any member is touched after it.
    QPointer<HomeShell> self(this);
    const QString user = m_session->username();
    try {
        const Notifications answer = co_await m_service->notifications();
        // A late answer for someone who is no longer signed in is not this user's count.
        if (self && m_session->signedIn() && m_session->username() == user) {
            // Clamped so the server's count fits the int property: 5000000 becomes 1000000, and -3
            // becomes 0.
            setUnread(int(std::clamp<qint64>(answer.unread, 0, 1'000'000)));
        }
    } catch (const std::exception &) {
        // The badge keeps its last value.
    }
}

void HomeShell::select(int index)
{
    // Indexes outside the five entries of kTabs are ignored.
    if (index < 0 || index >= int(std::size(kTabs))) {
        return;
    }
    if (index != m_selected) {
        m_selected = index;
        Q_EMIT selectedTabChanged();
    }
    // Emitted even when You was already selected, so choosing it again still asks for a reload.
    if (index == kLibraryTab) {
        Q_EMIT libraryReloadRequested();
    }
}

void HomeShell::openNotifications()
{
    notificationsThenClear();
}

QCoro::Task<> HomeShell::notificationsThenClear()
{
    QPointer<HomeShell> self(this);
    // Waits for the notifications screen to close before the badge is cleared.
    co_await Navigator::instance().open(QStringLiteral("screens/NotificationsScreen.qml"));
    if (self) {
        setUnread(0);
    }
}

void HomeShell::openSearch()
{
    Navigator::instance().push(QStringLiteral("screens/SearchScreen.qml"));
}

void HomeShell::signIn()
{
    Navigator::instance().push(QStringLiteral("screens/LoginScreen.qml"));
}

void HomeShell::upload(const QString &screen)
{
    uploadSignedIn(screen);
}

QCoro::Task<> HomeShell::uploadSignedIn(QString screen)
{
    QPointer<HomeShell> self(this);
    if (!m_session->signedIn()) {
        co_await Navigator::instance().open(QStringLiteral("screens/LoginScreen.qml"));
        // Stops if the shell is gone or the login screen closed without a signed-in session.
        if (!self || !m_session->signedIn()) {
            co_return;
        }
    }
    // Any value other than exactly "Go live" opens the upload screen.
    Navigator::instance().push(screen == QLatin1String("Go live")
                                   ? QStringLiteral("creator/GoLiveScreen.qml")
                                   : QStringLiteral("creator/UploadScreen.qml"));
}

void HomeShell::firstFrameShown()
{
    if (m_session->signedIn()) {
        // Runs only for a user signed in at the moment of the call; a later sign-in does not reach
        // it from here.
        ensureRules(this, m_session->api(), false);
    }
}

} // namespace videos
