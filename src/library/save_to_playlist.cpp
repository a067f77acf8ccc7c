/*
 * Backs the save-to-playlist sheet for one video card: reload fetches the user's playlists for
 * that card into PlaylistRows, leaving out Watch later, and each tick, untick or new playlist goes
 * to the service and is followed by a fresh reload rather than a local edit. A row stays busy
 * while its change is in flight, and failures are reported without touching the rows.
 */
#include "save_to_playlist.h"

#include "api/videos_service.h"
#include "app/videos_app.h"
#include "failure.h"
#include "playlist_dialog.h"

#include <QPointer>

namespace videos {

SaveToPlaylist::SaveToPlaylist(QObject *parent)
    : SaveToPlaylist(VideosApp::instance().videos(), parent)
{
}

SaveToPlaylist::SaveToPlaylist(VideosService *service, QObject *parent)
    : QObject(parent), m_service(service)
{
}

void SaveToPlaylist::setCard(const QVariant &card)
{
    m_card = card.value<VideoCard>();
    Q_EMIT cardChanged();
}

void SaveToPlaylist::load()
{
    reload();
}

void SaveToPlaylist::toggle(qint64 playlistId, bool ticked)
{
    // Ignores ids not in the list and rows already busy, so a double tap sends one request.
    if (m_rows.find(playlistId) && !m_rows.isBusy(playlistId)) {
        changeItem(playlistId, ticked);
    }
}

void SaveToPlaylist::newPlaylist()
{
    askAndCreate();
}

QCoro::Task<> SaveToPlaylist::reload()
{
    QPointer<SaveToPlaylist> self(this);
    QList<Playlist> playlists;
    try {
        playlists = co_await m_service->playlists(m_card);
    } catch (...) {
        if (self) {
            fail(std::current_exception());
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    // Watch later is never offered as a target here.
    playlists.removeIf([](const Playlist &playlist) { return playlist.isWatchLater; });
    m_rows.setPlaylists(playlists);
    if (!m_loaded) {
        m_loaded = true;
        Q_EMIT loadedChanged();
    }
}

QCoro::Task<> SaveToPlaylist::changeItem(qint64 playlistId, bool ticked)
{
    QPointer<SaveToPlaylist> self(this);
    m_rows.setBusy(playlistId, true);
    const QString action = ticked ? QStringLiteral("add") : QStringLiteral("remove");
    // Busy is cleared only after the follow-up reload finishes or the failure is reported, so the
    // tick shows the server's answer before the row can be toggled again.
    co_await changeThenReload(m_service->playlistItem(playlistId, action, m_card));
    if (self) {
        m_rows.setBusy(playlistId, false);
    }
}

template <typename Answer>
QCoro::Task<> SaveToPlaylist::changeThenReload(QCoro::Task<Answer> change)
{
    QPointer<SaveToPlaylist> self(this);
    std::exception_ptr error;
    try {
        co_await std::move(change);
    } catch (...) {
        error = std::current_exception();
    }
    // The guard is checked before fail or reload, as the sheet may have closed during the request.
    if (!self) {
        co_return;
    }
    if (error) {
        fail(error);
    } else {
        co_await reload();
    }
}

QCoro::Task<> SaveToPlaylist::askAndCreate()
{
    QPointer<SaveToPlaylist> self(this);
    const std::optional<PlaylistChoice> choice = co_await askPlaylist();
    if (self && choice) {
        co_await create(choice->name, choice->visibility);
    }
}

QCoro::Task<> SaveToPlaylist::create(QString name, QString visibility)
{
    co_await changeThenReload(m_service->createPlaylist(name, visibility, m_card));
}

void SaveToPlaylist::fail(const std::exception_ptr &error)
{
    reportFailure(error, this);
}

} // namespace videos
