/*
 * A library page: fetch loads the list named by libraryTab, and remove takes a row's card off
 * Watch later through the service's toggle. m_removing holds the id and src of cards whose request
 * is still running, so a second press cannot toggle the video back. Either setter emits
 * argumentsChanged only when the value really changes.
 */
#include "video_list_screen.h"

#include "api/errors.h"
#include "api/videos_service.h"
#include "app/messages.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "store/session.h"

#include <QPointer>

namespace videos {

VideoListScreen::VideoListScreen(QObject *parent)
    : VideoListScreen(VideosApp::instance().videos(), &Session::instance(), parent)
{
}

VideoListScreen::VideoListScreen(VideosService *service, Session *session, QObject *parent)
    : CardListScreen(service, session, parent)
{
}

void VideoListScreen::setLibraryTab(const QString &tab)
{
    if (tab != m_libraryTab) {
        m_libraryTab = tab;
        Q_EMIT argumentsChanged();
    }
}

void VideoListScreen::setRemovable(bool removable)
{
    if (removable != m_removable) {
        m_removable = removable;
        Q_EMIT argumentsChanged();
    }
}

QCoro::Task<QList<VideoCard>> VideoListScreen::fetch()
{
    co_return co_await m_service->library(m_libraryTab);
}

void VideoListScreen::remove(int row)
{
    // Non-removable lists and rows outside 0 to rowCount() - 1 are ignored.
    if (!m_removable || row < 0 || row >= m_items.rowCount()) {
        return;
    }
    // A copy, because the list may change while the request runs.
    const VideoCard card = m_items.cards().at(row);
    if (!m_removing.contains({card.id, card.src})) {
        removeCard(card);
    }
}

QCoro::Task<> VideoListScreen::removeCard(VideoCard card)
{
    QPointer<VideoListScreen> self(this);
    const std::pair<qint64, QString> key{card.id, card.src};
    m_removing.insert(key);
    std::optional<bool> stillSaved;
    bool unauthorized = false;
    try {
        stillSaved = co_await m_service->watchLater(card);
    } catch (const ApiException &e) {
        unauthorized = e.endsSignIn();
    } catch (const std::exception &) {
    }
    if (!self) {
        co_return;
    }
    // The key is released before expired(), so a failed removal can be pressed again.
    m_removing.remove(key);
    if (unauthorized) {
        m_session->expired();
    }
    // Checked again: expired() clears the session, and views reacting to its changed() may destroy
    // this screen.
    if (!self) {
        co_return;
    }
    // No value means the call threw; a 401 has already dropped the sign-in above, and every
    // failure shows the no-connection message.
    if (!stillSaved) {
        Messages::instance().show(t(QString::fromLatin1(kUnreachableMessage)));
        co_return;
    }
    // The server toggles: "saved" means the video had left the list meanwhile and this
    // press put it back, so it stays listed as the server now has it.
    if (!*stillSaved) {
        m_items.removeCard(card);
        Q_EMIT stateChanged();
    }
}

} // namespace videos
