#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

namespace videos {

// What the system's media controls show of the video that plays now.
struct MediaTrack
{
    qint64 videoId = 0;
    QString title;
    QString channel;
    QUrl artUrl;         // the thumbnail; may be empty
    qint64 lengthMs = 0; // 0 while not known
};

// The app's one player as the system's media controls see and drive it. The player hub
// implements it; the desktop's side (MPRIS on Linux, the media transport controls on
// Windows) only reads it and calls it.
class MediaControlsTarget : public QObject
{
    Q_OBJECT
public:
    enum class State { Stopped, Playing, Paused };

    using QObject::QObject;

    // Without a track nothing plays, and the rest means nothing.
    virtual bool hasTrack() const = 0;
    virtual MediaTrack track() const = 0;
    virtual State state() const = 0;
    virtual qint64 positionMs() const = 0;
    virtual double volume() const = 0; // 0..1
    virtual bool canGoNext() const = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    // Ends playback: the player closes as its own close button does.
    virtual void stop() = 0;
    virtual void seekTo(qint64 positionMs) = 0;
    virtual void setVolume(double volume) = 0;
    // The next video of "Up next".
    virtual void next() = 0;
    // Brings the window that shows the player to the front.
    virtual void raise() = 0;

Q_SIGNALS:
    void trackChanged();            // hasTrack(), track() or its length
    void stateChanged();            // state(), volume() or canGoNext()
    void seeked(qint64 positionMs); // a jump, not the steady advance
};

// Shows the target in the system's media controls for as long as the returned object lives.
// Null where there are none (no session bus, another system).
std::unique_ptr<QObject> publishMediaControls(MediaControlsTarget *target);

} // namespace videos
