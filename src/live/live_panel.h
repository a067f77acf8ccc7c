#pragma once

#include "api/models.h"
#include "live_engine.h"
#include "media/video_sink.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQmlIntegration>
#include <functional>
#include <memory>

namespace videos {

class VideosService;

// Makes the engine a ticket names; tests put their own in its place.
using LiveEngineFactory =
    std::function<std::unique_ptr<LiveEngine>(const LiveTicket &ticket, const QString &wsBase)>;
LiveEngineFactory &liveEngines();

// "ws" or "wss" (for https), "://", and the API base URL's host and port.
QString liveSocketBase(const QUrl &apiBase);

// The live area of the watch page: fetches the ticket, runs the engine it names, polls the
// chat, notices the end of the stream, and carries the host's controls.
class LivePanel : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LivePanelController)
    Q_PROPERTY(QVariant card READ cardValue WRITE setCard NOTIFY cardChanged)
    Q_PROPERTY(bool goLiveOnReady MEMBER m_goLiveOnReady NOTIFY cardChanged)
    Q_PROPERTY(int pollIntervalMs READ pollIntervalMs WRITE setPollIntervalMs NOTIFY cardChanged)
    Q_PROPERTY(videos::LiveEngine *engine READ engine NOTIFY changed)
    Q_PROPERTY(bool ended READ ended NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool showsBadges READ showsBadges NOTIFY changed)
    Q_PROPERTY(bool hostControls READ hostControls NOTIFY changed)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)
    Q_PROPERTY(bool broadcasting READ broadcasting NOTIFY changed)
    // The engine is ready and no go-live is under way.
    Q_PROPERTY(bool canGoLive READ canGoLive NOTIFY changed)
    // Where the engine's picture goes: the view's video item.
    Q_PROPERTY(videos::VideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY changed)
    Q_PROPERTY(bool showsVideo READ showsVideo NOTIFY changed)
    Q_PROPERTY(bool mirrored READ mirrored NOTIFY changed)

public:
    explicit LivePanel(QObject *parent = nullptr);
    LivePanel(VideosService *service, QUrl apiBase, QObject *parent = nullptr);
    ~LivePanel() override;

    QVariant cardValue() const { return QVariant::fromValue(m_card); }
    void setCard(const QVariant &card);
    int pollIntervalMs() const { return m_chatTimer.interval(); }
    void setPollIntervalMs(int ms);

    LiveEngine *engine() const { return m_engine.get(); }
    bool ended() const { return m_ended; }
    QString statusText() const;
    bool showsBadges() const;
    bool hostControls() const;
    bool canRetry() const;
    bool broadcasting() const;
    bool canGoLive() const;
    VideoSink *videoSink() const { return m_videoSink; }
    void setVideoSink(VideoSink *sink);
    bool showsVideo() const;
    bool mirrored() const;
    qint64 lastChatId() const { return m_lastChatId; }

    Q_INVOKABLE void open();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void goLive();
    Q_INVOKABLE void toggleMic();
    Q_INVOKABLE void switchCamera();
    // endLive for the view: the outcome comes as endLiveFinished.
    Q_INVOKABLE void askToEndLive();
    // Asks the user, then ends the stream on the server; whether it was ended.
    QCoro::Task<bool> endLive();
    // The dialog's answer to endLiveAsked.
    Q_INVOKABLE void answerEndLive(bool end)
    {
        m_endAnswer = end;
        Q_EMIT endLiveAnswered(end);
    }

Q_SIGNALS:
    void cardChanged();
    void changed();
    void chatArrived(const QList<videos::LiveChat> &lines);
    void endLiveAsked();
    void endLiveAnswered(bool end);
    void endLiveFinished(bool ended);

private:
    void handSinkToEngine(VideoSink *sink);
    QCoro::Task<> connectToStream();
    QCoro::Task<> pollChat();
    QCoro::Task<> startBroadcast();
    void markEnded();
    void engineChanged();
    void dropEngine();
    QCoro::Task<> endLiveForView();

    QPointer<VideosService> m_service;
    QUrl m_apiBase;
    VideoCard m_card;
    bool m_goLiveOnReady = false;
    std::unique_ptr<LiveEngine> m_engine;
    std::optional<LiveTicket> m_ticket;
    QString m_error;
    bool m_ended = false;
    bool m_autoStarted = false;
    bool m_goingLive = false; // the engine's goLive is under way
    bool m_polling = false;   // a chat poll is out
    QTimer m_chatTimer;
    qint64 m_lastChatId = 0;
    std::optional<bool> m_endAnswer; // the dialog may answer before the question is awaited
    QPointer<VideoSink> m_videoSink;
};

} // namespace videos
