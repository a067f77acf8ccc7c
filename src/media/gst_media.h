#pragma once

#include "media/appsink_bridge.h"
#include "media/media_export.h"
#include "media/media_instance.h"
#include "media/video_frame.h"

#include <QElapsedTimer>
#include <QTimer>
#include <memory>

namespace videos {

// A MediaInstance on a GStreamer playbin, made once GStreamer has started, whose video
// goes through an appsink into a VideoSink. The bus is read on the UI thread. Deleting it stops the
// pipeline and joins its threads.
class VIDEOS_MEDIA_EXPORT GstMedia : public MediaInstance
{
    Q_OBJECT
public:
    explicit GstMedia(const QUrl &url, QObject *parent = nullptr);
    ~GstMedia() override;

    void initialize() override;
    void play() override;
    void pause() override;
    void seek(qint64 positionMs) override;
    void setVolume(double volume) override;
    void setRate(double rate) override;
    void setVideoSink(VideoSink *sink) override;
    MediaValue value() const override { return m_value; }

private:
    struct Pipeline;

    void poll();
    void handleMessages();
    void refreshTimes();
    void fail(const QString &reason);
    void applyTarget();
    void buildPipeline();

    std::unique_ptr<Pipeline> d;
    QUrl m_url;
    QTimer m_poll;
    QElapsedTimer m_sincePoll;
    MediaValue m_value;
    AppsinkBridge m_frames;
    bool m_opened = false;
    bool m_failed = false;
    bool m_wantPlaying = false;
    bool m_ended = false;
    bool m_dirty = false;
    double m_rate = 1.0;
    int m_bufferPercent = 100;
};

} // namespace videos
