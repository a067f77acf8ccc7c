/*
 * Supplies CardListScreen with the service's notification items through fetch, and through shown
 * tells the service they have been seen; these two overrides are the only behaviour added to the
 * base list.
 */
#include "notifications_screen.h"

#include "api/videos_service.h"
#include "app/videos_app.h"
#include "store/session.h"

namespace videos {

NotificationsScreen::NotificationsScreen(QObject *parent)
    : NotificationsScreen(VideosApp::instance().videos(), &Session::instance(), parent)
{
}

NotificationsScreen::NotificationsScreen(VideosService *service, Session *session, QObject *parent)
    : CardListScreen(service, session, parent)
{
}

QCoro::Task<QList<VideoCard>> NotificationsScreen::fetch()
{
    const Notifications answer = co_await m_service->notifications();
    co_return answer.items;
}

QCoro::Task<> NotificationsScreen::shown()
{
    co_await m_service->notificationsSeen();
}

} // namespace videos
