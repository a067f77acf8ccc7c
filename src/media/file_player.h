#pragma once

#include "media/media_export.h"
#include "media/media_instance.h"
#include "media/video_sink.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace videos {

// Plays one video file from its URL: starts by itself at the resume point, reports the
// position every 10 seconds, reconnects once by itself when the stream breaks, and
// otherwise offers "Try again"; a file that cannot be opened at all ends in Failed.
class VIDEOS_MEDIA_EXPORT FilePlayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qint64 videoId READ videoId WRITE setVideoId NOTIFY reportTargetChanged)
    Q_PROPERTY(QString videoSrc READ videoSrc WRITE setVideoSrc NOTIFY reportTargetChanged)
    Q_PROPERTY(
        bool reportProgress READ reportProgress WRITE setReportProgress NOTIFY reportTargetChanged)
    Q_PROPERTY(qint64 resume READ resume WRITE setResume NOTIFY resumeChanged)
    Q_PROPERTY(
        videos::VideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(int retries READ retries NOTIFY statusChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY valueChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY valueChanged)
    Q_PROPERTY(qint64 bufferedEnd READ bufferedEnd NOTIFY valueChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY valueChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY valueChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY valueChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY valueChanged)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY valueChanged)
    Q_PROPERTY(
        double playbackRate READ playbackRate WRITE setPlaybackRate NOTIFY playbackRateChanged)
    Q_PROPERTY(
        bool controlsShown READ controlsShown WRITE setControlsShown NOTIFY controlsShownChanged)
public:
    // Opening: the spinner; Ready: the video; Failed: the first opening failed, for good;
    // Dropped: the stream broke and is not retried by itself.
    enum class Status { Opening, Ready, Failed, Dropped };
    Q_ENUM(Status)

    static constexpr int kSaveIntervalMs = 10'000;
    static constexpr double kFallbackAspect = 16.0 / 9.0;
    static constexpr double kMinRate = 0.5;
    static constexpr double kMaxRate = 2.0;

    explicit FilePlayer(QObject *parent = nullptr);
    ~FilePlayer() override;

    // Replaces the GStreamer player, for tests. Call before start().
    void setMediaFactory(MediaFactory factory) { m_factory = std::move(factory); }

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    qint64 videoId() const { return m_videoId; }
    void setVideoId(qint64 id);
    QString videoSrc() const { return m_videoSrc; }
    void setVideoSrc(const QString &src);
    bool reportProgress() const { return m_reportProgress; }
    void setReportProgress(bool on);
    qint64 resume() const { return m_resume; }
    void setResume(qint64 seconds);
    VideoSink *videoSink() const { return m_sink; }
    void setVideoSink(VideoSink *sink);

    Status status() const { return m_status; }
    int retries() const { return m_retries; }
    qint64 position() const { return m_value.position; }
    qint64 duration() const { return m_value.duration; }
    qint64 bufferedEnd() const { return m_value.bufferedEnd; }
    bool playing() const { return m_value.playing; }
    bool buffering() const { return m_value.buffering; }
    double volume() const { return m_value.volume; }
    void setVolume(double volume);
    // A volume that is not a number counts as not muted.
    bool muted() const { return m_value.volume == 0; }
    double aspectRatio() const;
    double playbackRate() const { return m_rate; }
    void setPlaybackRate(double rate);
    bool controlsShown() const { return m_controlsShown; }
    void setControlsShown(bool shown);
    qint64 lastReported() const { return m_lastReported; }

    // Opens at the resume point and starts the report timer.
    Q_INVOKABLE void start();
    // Reports once more and lets the media go. Nothing happens afterwards.
    Q_INVOKABLE void close();
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void seek(qint64 positionMs);
    Q_INVOKABLE void seekBy(qint64 deltaMs);
    // Volume 0 when it is not 0, else 1 (not the volume before muting).
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleControls() { setControlsShown(!m_controlsShown); }
    // "Try again", and the automatic reconnect.
    Q_INVOKABLE void retry();
    // The report of the timer: the whole second, when it changed and is above 0.
    Q_INVOKABLE void save();

Q_SIGNALS:
    void sourceChanged();
    void reportTargetChanged();
    void resumeChanged();
    void videoSinkChanged();
    void statusChanged();
    void valueChanged();
    void playbackRateChanged();
    void controlsShownChanged();
    // Each report, in whole seconds; the owner sends it to the server for a known video.
    void progressReported(qint64 seconds);
    // The viewer jumped (not the steady advance, not the resume point).
    void seeked(qint64 positionMs);

private:
    void open(qint64 positionMs, bool first);
    void onOpened(qint64 positionMs, bool first);
    void onOpenFailed(bool first);
    void onMediaChanged();
    void releaseMedia();
    void setStatus(Status status);

    MediaFactory m_factory;
    std::unique_ptr<MediaInstance> m_media;
    QTimer m_saveTimer;
    QPointer<VideoSink> m_sink;
    QUrl m_source;
    qint64 m_videoId = 0;
    QString m_videoSrc;
    bool m_reportProgress = false;
    qint64 m_resume = 0;
    MediaValue m_value;
    double m_volume = 1.0;
    double m_rate = 1.0;
    bool m_ready = false;
    Status m_status = Status::Opening;
    bool m_started = false;
    bool m_closed = false;
    bool m_controlsShown = true;
    qint64 m_lastReported = -1;
    int m_retries = 0;
};

} // namespace videos
