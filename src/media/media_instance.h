#pragma once

#include "media/media_export.h"
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace videos {

class VideoSink;

// What the player reads of one opened media: the value behind the clock, the bar and the
// buttons. Times are in milliseconds.
struct MediaValue
{
    qint64 position = 0;
    qint64 duration = 0;
    qint64 bufferedEnd = 0;
    double aspectRatio = 0; // width / height; 0 while unknown
    bool playing = false;
    bool buffering = false;
    double volume = 1.0;
    QString error; // empty while all is well
};

// One instance of a network media player for one URL. It lives on the UI thread and
// reports there; release is deleting it.
class VIDEOS_MEDIA_EXPORT MediaInstance : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the media; ends in opened() or openFailed().
    virtual void initialize() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setRate(double rate) = 0;
    virtual void setVideoSink(VideoSink *sink) = 0;
    virtual MediaValue value() const = 0;

Q_SIGNALS:
    void opened();
    void openFailed(const QString &reason);
    // Any part of value() changed.
    void changed();
};

using MediaFactory = std::function<std::unique_ptr<MediaInstance>(const QUrl &url)>;

} // namespace videos
