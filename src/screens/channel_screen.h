#pragma once

#include "api/models.h"
#include "components/video_card_model.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace videos {

class Session;
class VideosService;

// One channel's page: its record, the subscribe toggle, and its videos page by page.
// The server's own message is shown when the first page fails.
class ChannelScreen : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(ChannelController)
    Q_PROPERTY(QString owner READ owner WRITE setOwner NOTIFY argumentsChanged)
    Q_PROPERTY(QString src READ src WRITE setSrc NOTIFY argumentsChanged)
    Q_PROPERTY(View view READ view NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QVariant channel READ channelValue NOTIFY stateChanged)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY stateChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY stateChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY stateChanged)
    Q_PROPERTY(QString handleLine READ handleLine NOTIFY textsChanged)
    Q_PROPERTY(bool showsSubscribe READ showsSubscribe NOTIFY stateChanged)
    Q_PROPERTY(bool subscribed READ subscribed NOTIFY stateChanged)
    Q_PROPERTY(bool subscribing READ subscribing NOTIFY stateChanged)
    Q_PROPERTY(videos::VideoCardModel *videos READ videos CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(int page READ page NOTIFY stateChanged)
public:
    // What the body shows.
    enum class View { Spinner, Error, Page };
    Q_ENUM(View)

    explicit ChannelScreen(QObject *parent = nullptr);
    ChannelScreen(VideosService *service, Session *session, QObject *parent);

    QString owner() const { return m_owner; }
    void setOwner(const QString &owner);
    QString src() const { return m_src; }
    void setSrc(const QString &src);

    View view() const;
    QString title() const { return m_channel ? m_channel->name : m_owner; }
    QVariant channelValue() const;
    const std::optional<ChannelInfo> &channel() const { return m_channel; }
    QString bannerUrl() const;
    QString avatarUrl() const;
    QString initial() const;
    // "@owner · 1.2K subscribers"
    QString handleLine() const;
    bool showsSubscribe() const { return m_channel && !m_channel->isMe; }
    bool subscribed() const { return m_channel && m_channel->subscribed; }
    bool subscribing() const { return m_subscribing; }
    VideoCardModel *videos() { return &m_videos; }
    bool loading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    bool showsEmpty() const { return m_videos.rowCount() == 0 && !m_loading; }
    QString error() const { return m_error; }
    int page() const { return m_page; }

    void classBegin() override {}
    void componentComplete() override { start(); }

    // Loads the first page, once.
    Q_INVOKABLE void start();
    // Asks for the next page; a failed one is skipped, not asked again.
    Q_INVOKABLE void loadMore();
    // Signs in first when needed; the button then shows the server's answer.
    Q_INVOKABLE void toggleSubscription();

Q_SIGNALS:
    void argumentsChanged();
    void stateChanged();
    // The handle line follows the language.
    void textsChanged();

private:
    QCoro::Task<> load();
    QCoro::Task<> subscribe();
    // The channel's record as the user now signed in sees it.
    QCoro::Task<> refreshChannel();
    QString ownerName() const;

    VideosService *m_service;
    Session *m_session;
    QString m_owner;
    QString m_src;
    bool m_started = false;
    std::optional<ChannelInfo> m_channel;
    VideoCardModel m_videos;
    int m_page = 0;
    bool m_hasMore = false;
    bool m_loading = false;
    QString m_error;
    bool m_subscribing = false;
};

} // namespace videos
