#pragma once

#include "media/file_player.h"
#include "media/media_instance.h"
#include "platform/media_controls.h"

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace videos {

class ScreenAwake;
class VideoSink;

// The run's one file player and where it shows. A view (the watch page's player) asks for
// the player of its file: the one already playing that file is handed over where it is,
// with its stream, position and reports; anything else that played closes first. A view
// that goes out of sight while its video plays leaves the player to the mini player, when
// the app has one, instead of stopping it. The system's media controls see it through the
// target interface.
class NowPlaying : public MediaControlsTarget
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(videos::FilePlayer *player READ player NOTIFY playerChanged)
    // The mini player shows the player now.
    Q_PROPERTY(bool mini READ mini NOTIFY hostChanged)
    // Set by the window that offers a mini player; without it a view's player stops with it.
    Q_PROPERTY(
        bool miniAvailable READ miniAvailable WRITE setMiniAvailable NOTIFY miniAvailableChanged)
    Q_PROPERTY(QVariant card READ card NOTIFY trackChanged)
    // The mini player's window, once made: what it covers is kept clear of other controls.
    Q_PROPERTY(QWindow *miniWindow READ miniWindow NOTIFY miniWindowChanged)
public:
    ~NowPlaying() override;

    static NowPlaying &instance();
    static NowPlaying *create(QQmlEngine *, QJSEngine *);

    // The media the players open, for tests; null goes back to GStreamer.
    void setMediaFactory(MediaFactory factory) { m_factory = std::move(factory); }

    FilePlayer *player() const { return m_player; }
    bool mini() const { return m_player && m_hostIsMini; }
    bool miniAvailable() const { return m_miniAvailable; }
    void setMiniAvailable(bool available);
    QVariant card() const { return m_card; }
    QWindow *miniWindow() const { return m_miniWindow; }

    // The player of `what` ({source, videoId, videoSrc, resume, reportProgress}) for the
    // view, which shows it from now on.
    Q_INVOKABLE videos::FilePlayer *open(QObject *view, const QVariantMap &what);
    // Where the view draws; used while the view shows the player.
    Q_INVOKABLE void attachSink(QObject *view, videos::VideoSink *sink);
    // What the system's controls show, and the "Up next" video, while the view shows it.
    Q_INVOKABLE void describe(QObject *view, const QVariant &card, const QVariant &next);
    // The view's own button: the mini player takes the player now, playing or not.
    Q_INVOKABLE void moveToMini(QObject *view);
    // The view is out of sight, or gone for good.
    Q_INVOKABLE void leave(QObject *view, bool gone);
    // The mini player's window and surface; it shows the player while the mini player has
    // it. The window shows without taking the keyboard from the window the user is in.
    Q_INVOKABLE void attachMini(QWindow *window, videos::VideoSink *sink);
    // Closes the player, with its last report.
    Q_INVOKABLE void closePlayer();

    bool hasTrack() const override { return m_player != nullptr; }
    MediaTrack track() const override;
    State state() const override;
    qint64 positionMs() const override;
    double volume() const override;
    bool canGoNext() const override { return m_player && m_next.isValid(); }
    void play() override;
    void pause() override;
    void stop() override { closePlayer(); }
    void seekTo(qint64 positionMs) override;
    void setVolume(double volume) override;
    void next() override;
    void raise() override;

Q_SIGNALS:
    void playerChanged();
    void hostChanged();
    void miniAvailableChanged();
    void miniWindowChanged();
    // The system asked for the next video: the view that shows the player opens it (a null
    // host: the mini player has it).
    void nextRequested(QObject *host, const QVariant &card);
    // The mini player's window should come to the front.
    void miniRaiseRequested();

private:
    NowPlaying();

    struct Shown
    {
        bool playing = false;
        double volume = 1.0;
        qint64 lengthMs = 0;
        bool next = false;
    };
    void setHost(QObject *view, bool mini);
    // The view holds the player until it takes another or goes: a closed player is only
    // deleted once no view holds it, so a view never sees its player vanish.
    void hold(QObject *view, FilePlayer *player);
    void viewGone(QObject *view);
    void deleteIfUnheld(FilePlayer *player);
    void onPlayerChanged();
    Shown shown() const;

    MediaFactory m_factory;
    QPointer<FilePlayer> m_player;
    // The view that shows the player (only compared: it is cleared when the view goes);
    // null: the mini player or none.
    QObject *m_host = nullptr;
    bool m_hostIsMini = false;
    bool m_miniAvailable = false;
    QPointer<VideoSink> m_miniSink;
    QPointer<QWindow> m_miniWindow;
    QVariant m_card;
    QVariant m_next;
    Shown m_shown;
    // Where each file was left when its player closed: a view that comes back resumes there.
    QHash<QUrl, qint64> m_leftAt;
    QHash<QObject *, FilePlayer *> m_held;
    // The screen stays on while the player plays.
    std::unique_ptr<ScreenAwake> m_awake;
};

} // namespace videos
