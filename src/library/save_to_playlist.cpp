#include "save_to_playlist.h"

#include "api/errors.h"
#include "api/videos_service.h"
#include "app/messages.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "playlist_dialog.h"
#include "playlist_visibility.h"
#include "store/session.h"

#include <QPointer>

namespace videos {

PlaylistRows::PlaylistRows(QObject *parent) : QAbstractListModel(parent)
{
    connect(&I18n::instance(), &I18n::appLangChanged, this, [this] { refreshAll({SubtitleRole}); });
}

int PlaylistRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_playlists.size());
}

QVariant PlaylistRows::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Playlist &playlist = m_playlists.at(index.row());
    switch (role) {
    case IdRole:
        return playlist.id;
    case NameRole:
        return playlist.name;
    case SubtitleRole:
        return QString::number(playlist.count) + QStringLiteral(" · ") +
               visibilityShortLabel(playlist.visibility);
    case LockedRole:
        return playlist.visibility == QLatin1String("private");
    case HasVideoRole:
        return playlist.hasVideo;
    case BusyRole:
        return isBusy(playlist.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> PlaylistRows::roleNames() const
{
    return {{IdRole, "playlistId"}, {NameRole, "name"},         {SubtitleRole, "subtitle"},
            {LockedRole, "locked"}, {HasVideoRole, "hasVideo"}, {BusyRole, "busy"}};
}

void PlaylistRows::setPlaylists(const QList<Playlist> &playlists)
{
    const auto sameIds = [](const Playlist &a, const Playlist &b) { return a.id == b.id; };
    if (std::equal(m_playlists.cbegin(), m_playlists.cend(), playlists.cbegin(), playlists.cend(),
                   sameIds)) {
        m_playlists = playlists;
        refreshAll({});
        return;
    }
    beginResetModel();
    m_playlists = playlists;
    endResetModel();
}

const Playlist *PlaylistRows::find(qint64 id) const
{
    const int row = rowOf(id);
    return row < 0 ? nullptr : &m_playlists.at(row);
}

void PlaylistRows::setBusy(qint64 id, bool busy)
{
    if (busy) {
        m_busy.insert(id);
    } else {
        m_busy.remove(id);
    }
    if (const int row = rowOf(id); row >= 0) {
        Q_EMIT dataChanged(index(row), index(row), {BusyRole});
    }
}

int PlaylistRows::rowOf(qint64 id) const
{
    for (int row = 0; row < m_playlists.size(); ++row) {
        if (m_playlists.at(row).id == id) {
            return row;
        }
    }
    return -1;
}

void PlaylistRows::refreshAll(const QList<int> &roles)
{
    if (!m_playlists.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(m_playlists.size()) - 1), roles);
    }
}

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
    QPointer<SaveToPlaylist> self(this);
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &refusal) {
        if (refusal.status() == 401) {
            Session::instance().expired(); // may close the sheet
        }
        message = t(refusal.message());
    } catch (...) {
        message = t(QString::fromLatin1(kUnreachableMessage));
    }
    if (self) {
        Messages::instance().show(message);
    }
}

} // namespace videos
