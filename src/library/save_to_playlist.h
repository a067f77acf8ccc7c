#pragma once

#include "api/models.h"
#include "playlist_rows.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <exception>

namespace videos {

class VideosService;

// The save-to-playlist sheet of one video: lists the user's playlists, adds or removes the
// video as a box is ticked, and creates playlists that already hold it. What is ticked is
// always what the server said last. It lives as long as the sheet is shown; failures
// become a transient message only while it does.
class SaveToPlaylist : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(SaveToPlaylistController)
    Q_PROPERTY(QVariant card READ cardValue WRITE setCard NOTIFY cardChanged)
    // False until the first list arrives: the sheet shows a spinner meanwhile.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(videos::PlaylistRows *rows READ rows CONSTANT)
public:
    explicit SaveToPlaylist(QObject *parent = nullptr);
    SaveToPlaylist(VideosService *service, QObject *parent);

    QVariant cardValue() const { return QVariant::fromValue(m_card); }
    void setCard(const QVariant &card);
    bool loaded() const { return m_loaded; }
    PlaylistRows *rows() { return &m_rows; }

    void classBegin() override {}
    void componentComplete() override { load(); }

    void load();
    // Adds (ticked) or removes the video; ignored while that playlist is busy.
    Q_INVOKABLE void toggle(qint64 playlistId, bool ticked);
    // Asks for a name and visibility, then creates the playlist with the video in it.
    Q_INVOKABLE void newPlaylist();
    // Creates the playlist with the video in it, then reloads.
    QCoro::Task<> create(QString name, QString visibility);

Q_SIGNALS:
    void cardChanged();
    void loadedChanged();

private:
    QCoro::Task<> reload();
    QCoro::Task<> changeItem(qint64 playlistId, bool ticked);
    // Waits for a change on the server; on success shows the lists as the server now has them.
    template <typename Answer> QCoro::Task<> changeThenReload(QCoro::Task<Answer> change);
    QCoro::Task<> askAndCreate();
    void fail(const std::exception_ptr &error);

    VideosService *m_service;
    VideoCard m_card;
    bool m_loaded = false;
    PlaylistRows m_rows;
};

} // namespace videos
