#pragma once

#include "live_engine.h"

#include <memory>

namespace videos {

class MeshMedia;
class SfuRoom;
class VideoSink;

// The media-server engine: host and viewers join one LiveKit room; the host publishes its
// camera and microphone there and the server forwards them to every viewer.
class SfuEngine : public LiveEngine
{
    Q_OBJECT
    Q_PROPERTY(bool showsVideo READ showsVideo NOTIFY changed)
    Q_PROPERTY(bool mirrored READ mirrored NOTIFY changed)
    Q_PROPERTY(bool frontCamera READ frontCamera NOTIFY changed)

public:
    SfuEngine(LiveTicket ticket, std::unique_ptr<MeshMedia> media, QObject *parent = nullptr);
    ~SfuEngine() override;

    QCoro::Task<> start() override;
    QCoro::Task<> goLive() override;
    QCoro::Task<> switchCamera() override;
    void toggleMic() override;
    void close() override;

    // The track the panel shows: the host's own camera, a received track's sid, or "".
    static inline const QString kLocalTrack = QStringLiteral("local");
    const QString &videoTrack() const { return m_videoTrack; }
    bool showsVideo() const { return !m_videoTrack.isEmpty(); }
    // The host's own picture from the front camera reads like a mirror.
    bool mirrored() const { return m_videoTrack == kLocalTrack && m_frontCamera; }
    bool frontCamera() const { return m_frontCamera; }
    Q_INVOKABLE void setVideoSink(videos::VideoSink *sink);
    MeshMedia *media() const { return m_media.get(); }
    SfuRoom *room() const { return m_room; }

private:
    void listen();
    void countViewers();
    void onTrackSubscribed(const QString &sid);
    void onTrackUnsubscribed(const QString &sid);
    void onDisconnected();
    bool over() const;
    void show(const QString &track);
    void stopSending() override;

    std::unique_ptr<MeshMedia> m_media;
    SfuRoom *m_room = nullptr;
    QString m_videoTrack;
    bool m_frontCamera = true;
    bool m_closed = false;
};

} // namespace videos
