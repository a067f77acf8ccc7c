#pragma once

#include "api/models.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace videos {

// The user's playlists in the server's order, as the save-to-playlist sheet and the
// library list them; a row is marked busy while a change of it is in flight.
class PlaylistRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rows come from the screens that list playlists.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        SubtitleRole, // "3 · Private"
        SizeRole,     // "3 videos · Private"
        ThumbRole,    // a full URL, or empty
        LockedRole,
        HasVideoRole,
        BusyRole
    };

    explicit PlaylistRows(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The same playlists in the same order update in place, so the list keeps its scroll.
    void setPlaylists(const QList<Playlist> &playlists);
    const QList<Playlist> &playlists() const { return m_playlists; }
    const Playlist *find(qint64 id) const;
    // The playlist record of a row, for the screen that opens it; invalid for no row.
    Q_INVOKABLE QVariant playlistAt(int row) const;
    bool isBusy(qint64 id) const { return m_busy.contains(id); }
    void setBusy(qint64 id, bool busy);

Q_SIGNALS:
    void countChanged();

private:
    int rowOf(qint64 id) const;
    void refreshAll(const QList<int> &roles);

    QList<Playlist> m_playlists;
    QSet<qint64> m_busy;
};

} // namespace videos
