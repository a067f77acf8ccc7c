/*
 * Presents a playlist list to QML, deriving the subtitle, size line, absolute thumbnail URL and
 * private flag from each record. setPlaylists updates rows in place when the ids line up and
 * resets the model otherwise; busy marks live in a set keyed by id, apart from the rows, so they
 * outlive a replacement of the list.
 */
#include "playlist_rows.h"

#include "api/api.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "playlist_visibility.h"

namespace videos {

PlaylistRows::PlaylistRows(QObject *parent) : QAbstractListModel(parent)
{
    // Only the two roles built from translated labels depend on the language.
    connect(&I18n::instance(), &I18n::appLangChanged, this, [this] {
        refreshAll({SubtitleRole, SizeRole});
    });
}

int PlaylistRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_playlists.size());
}

QVariant PlaylistRows::data(const QModelIndex &index, int role) const
{
    // Indexes from other models or with a parent give no data.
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
    case SizeRole:
        return playlistSizeLine(playlist.count, playlist.visibility);
    case ThumbRole:
        return playlist.thumb.isEmpty() ? QString()
                                        : VideosApp::instance().api()->abs(playlist.thumb);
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
    return {{IdRole, "playlistId"},     {NameRole, "name"},      {SubtitleRole, "subtitle"},
            {SizeRole, "sizeLine"},     {ThumbRole, "thumbUrl"}, {LockedRole, "locked"},
            {HasVideoRole, "hasVideo"}, {BusyRole, "busy"}};
}

void PlaylistRows::setPlaylists(const QList<Playlist> &playlists)
{
    const auto sameIds = [](const Playlist &a, const Playlist &b) { return a.id == b.id; };
    // Same ids in the same order, which also means the same length: the data is swapped and all
    // roles refreshed, so views keep their rows and scroll.
    if (std::equal(m_playlists.cbegin(), m_playlists.cend(), playlists.cbegin(), playlists.cend(),
                   sameIds)) {
        m_playlists = playlists;
        refreshAll({});
        return;
    }
    // Compared before the assignment; only a size change fires countChanged.
    const bool countChanges = playlists.size() != m_playlists.size();
    beginResetModel();
    m_playlists = playlists;
    endResetModel();
    if (countChanges) {
        Q_EMIT countChanged();
    }
}

QVariant PlaylistRows::playlistAt(int row) const
{
    if (row < 0 || row >= m_playlists.size()) {
        return {};
    }
    return QVariant::fromValue(m_playlists.at(row));
}

const Playlist *PlaylistRows::find(qint64 id) const
{
    const int row = rowOf(id);
    return row < 0 ? nullptr : &m_playlists.at(row);
}

void PlaylistRows::setBusy(qint64 id, bool busy)
{
    // An id not in the list is still recorded, but no row is signalled.
    if (busy) {
        m_busy.insert(id);
    } else {
        m_busy.remove(id);
    }
    if (const int row = rowOf(id); row >= 0) {
        Q_EMIT dataChanged(index(row), index(row), {BusyRole});
    }
}

// Linear search by id; -1 for an absent id.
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
    // An empty list has no valid index range, so nothing is emitted; an empty roles list means
    // every role.
    if (!m_playlists.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(m_playlists.size()) - 1), roles);
    }
}

} // namespace videos
