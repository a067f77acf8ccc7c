#pragma once

#include "library_strip.h"
#include "playlist_rows.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace videos {

class Session;
class VideosService;

// The "You" tab: the signed-in user's History, Watch later, Liked and own uploads as
// strips, their playlists, and the pages reached from here. Everything is loaded again
// when the tab is selected, when another user signs in, on a pull, and when a page opened
// from here closes. A failed load keeps the lists as they were and says why.
class LibraryScreen : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LibraryController)
    Q_PROPERTY(videos::LibraryStrip *history READ history CONSTANT)
    Q_PROPERTY(videos::LibraryStrip *watchLater READ watchLater CONSTANT)
    Q_PROPERTY(videos::LibraryStrip *liked READ liked CONSTANT)
    Q_PROPERTY(videos::LibraryStrip *mine READ mine CONSTANT)
    Q_PROPERTY(videos::PlaylistRows *playlists READ playlists CONSTANT)
    // False until the playlists have arrived once: a spinner meanwhile.
    Q_PROPERTY(bool playlistsLoaded READ playlistsLoaded NOTIFY loadedChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    explicit LibraryScreen(QObject *parent = nullptr);
    LibraryScreen(VideosService *service, Session *session, QObject *parent);

    LibraryStrip *history() { return &m_history; }
    LibraryStrip *watchLater() { return &m_watchLater; }
    LibraryStrip *liked() { return &m_liked; }
    LibraryStrip *mine() { return &m_mine; }
    PlaylistRows *playlists() { return &m_playlists; }
    bool playlistsLoaded() const { return m_playlistsLoaded; }
    bool loading() const { return m_loads > 0; }
    QString error() const { return m_error; }

    // Loads every list again; nothing while nobody is signed in. Loads may overlap: the
    // last to finish wins.
    Q_INVOKABLE void reload();

    // Pages opened from here; each reloads the library once it closes.
    Q_INVOKABLE void openVideo(const QVariant &card);
    // "See all" of "history", "watchlater", "liked" or "mine".
    Q_INVOKABLE void seeAll(const QString &list);
    Q_INVOKABLE void openPlaylist(int row);
    Q_INVOKABLE void openLiveNow();
    // A screen without inputs: the family section, the studio, going live.
    Q_INVOKABLE void openScreen(const QString &screen);
    Q_INVOKABLE void viewChannel();
    Q_INVOKABLE void signIn();
    // Asks for a name and visibility, creates the playlist, then reloads.
    Q_INVOKABLE void newPlaylist();
    QCoro::Task<> createPlaylist(QString name, QString visibility);

Q_SIGNALS:
    void loadedChanged();
    void loadingChanged();
    void errorChanged();
    // A load has put its answers on screen.
    void shown();

private:
    QCoro::Task<> load();
    QCoro::Task<> openThenReload(QString screen, QVariantMap properties);
    QCoro::Task<> channelThenReload();
    QCoro::Task<> askAndCreate();
    void sessionChanged();
    void setLoads(int loads);
    void setError(const QString &error);

    VideosService *m_service;
    Session *m_session;
    LibraryStrip m_history;
    LibraryStrip m_watchLater;
    LibraryStrip m_liked;
    LibraryStrip m_mine;
    PlaylistRows m_playlists;
    bool m_playlistsLoaded = false;
    int m_loads = 0;
    QString m_error;
    std::optional<QString> m_loadedFor; // the user whose sign-in last started a load
};

} // namespace videos
