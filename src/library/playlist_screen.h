#pragma once

#include "api/models.h"
#include "playlist_videos.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <exception>

namespace videos {

class VideosService;

// One of the user's playlists: its videos in the server's order, moves and removals, the
// name and visibility, deletion. Every change is made by the server and the screen shows
// its answer, never a local guess; a failure leaves the screen as it was.
class PlaylistScreen : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(PlaylistController)
    Q_PROPERTY(QVariant playlist READ playlistValue WRITE setPlaylist NOTIFY playlistChanged)
    Q_PROPERTY(QString name READ name NOTIFY playlistChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY playlistChanged)
    Q_PROPERTY(bool isWatchLater READ isWatchLater NOTIFY playlistChanged)
    // "3 videos · Private": the loaded videos and who can see them.
    Q_PROPERTY(QString sizeLine READ sizeLine NOTIFY sizeLineChanged)
    Q_PROPERTY(videos::PlaylistVideos *items READ items CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY sizeLineChanged)
    // False until the videos have arrived once.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The first load failed: what to show in place of the list.
    Q_PROPERTY(QString error READ error NOTIFY loadingChanged)
    // Something was changed; handed back to the opener when the screen closes.
    Q_PROPERTY(bool changed READ changed NOTIFY changedChanged)
public:
    explicit PlaylistScreen(QObject *parent = nullptr);
    PlaylistScreen(VideosService *service, QObject *parent);

    QVariant playlistValue() const { return QVariant::fromValue(m_playlist); }
    void setPlaylist(const QVariant &playlist);
    QString name() const { return m_playlist.name; }
    bool locked() const { return m_playlist.visibility == QLatin1String("private"); }
    bool isWatchLater() const { return m_playlist.isWatchLater; }
    QString sizeLine() const;
    PlaylistVideos *items() { return &m_items; }
    int count() const { return m_items.rowCount(); }
    bool loaded() const { return m_loaded; }
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    bool changed() const { return m_changed; }

    void classBegin() override {}
    void componentComplete() override { load(); }

    Q_INVOKABLE void load();
    // The menu of the video at `row`: {value, label} entries, "up" and "down" only where
    // the video can move.
    Q_INVOKABLE QVariantList menuOf(int row) const;
    // "up", "down" or "remove" for the video at `row`.
    QCoro::Task<> changeItem(QString action, int row);
    Q_INVOKABLE void act(const QString &action, int row) { changeItem(action, row); }
    // Asks for a new name and visibility, then saves them.
    Q_INVOKABLE void edit();
    QCoro::Task<> save(QString name, QString visibility);
    // Deletes the playlist (the user has confirmed); `deleted` follows on success.
    QCoro::Task<> deletePlaylist();
    Q_INVOKABLE void deleteConfirmed() { deletePlaylist(); }

Q_SIGNALS:
    void playlistChanged();
    void sizeLineChanged();
    void loadedChanged();
    void loadingChanged();
    void changedChanged();
    void deleted();

private:
    QCoro::Task<> fetch();
    QCoro::Task<> askAndSave();
    void setLoading(bool loading, const QString &error = {});
    void markChanged();

    VideosService *m_service;
    Playlist m_playlist;
    PlaylistVideos m_items;
    bool m_loaded = false;
    bool m_loading = false;
    QString m_error;
    bool m_changed = false;
};

} // namespace videos
