#pragma once

#include "api/live_ticket.h"
#include "api/models.h"
#include "components/video_card_model.h"
#include "live/live_panel.h"
#include "watch/comment_list.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace videos {

class VideosService;

// One video's page: its record, the like / Watch later / subscribe state, the comments
// and the related videos. Every action that changes the server's state goes through one
// sign-in gate that also turns every failure into one message.
class WatchScreen : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(WatchController)
    Q_PROPERTY(QVariant card READ cardValue WRITE setCard NOTIFY cardChanged)
    Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY cardChanged)
    Q_PROPERTY(View view READ view NOTIFY loadedChanged)
    Q_PROPERTY(QString error READ error NOTIFY loadedChanged)
    Q_PROPERTY(QVariant detail READ detailValue NOTIFY loadedChanged)
    Q_PROPERTY(bool isLive READ isLive NOTIFY loadedChanged)
    Q_PROPERTY(QString statsLine READ statsLine NOTIFY textsChanged)
    Q_PROPERTY(QString tagsLine READ tagsLine NOTIFY textsChanged)
    Q_PROPERTY(bool liked READ liked NOTIFY stateChanged)
    Q_PROPERTY(bool likeBusy READ likeBusy NOTIFY stateChanged)
    Q_PROPERTY(qint64 likeCount READ likeCount NOTIFY stateChanged)
    Q_PROPERTY(bool inWatchLater READ inWatchLater NOTIFY stateChanged)
    Q_PROPERTY(QVariant channel READ channelValue NOTIFY stateChanged)
    Q_PROPERTY(videos::CommentList *comments READ comments CONSTANT)
    Q_PROPERTY(videos::VideoCardModel *related READ related CONSTANT)
    Q_PROPERTY(QString composerText READ composerText WRITE setComposerText NOTIFY composerChanged)
    Q_PROPERTY(QString replyName READ replyName NOTIFY composerChanged)
    Q_PROPERTY(bool replying READ replying NOTIFY composerChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY composerChanged)
public:
    // What the body shows.
    enum class View { Loading, Error, Page };
    Q_ENUM(View)

    explicit WatchScreen(QObject *parent = nullptr);
    WatchScreen(VideosService *service, QObject *parent);

    QVariant cardValue() const { return QVariant::fromValue(m_card); }
    void setCard(const QVariant &card);
    const VideoCard &card() const { return m_card; }
    QString cardTitle() const { return m_card.title; }
    View view() const;
    QString error() const { return m_error.value_or(QString()); }
    QVariant detailValue() const;
    const std::optional<VideoDetail> &detail() const { return m_detail; }
    // A live broadcast: the live panel takes the player's place.
    bool isLive() const { return m_detail && m_detail->video.embed == QLatin1String("native"); }
    QString statsLine() const;
    QString tagsLine() const;
    bool liked() const { return m_liked; }
    bool likeBusy() const { return m_likeBusy; }
    qint64 likeCount() const { return m_likeCount; }
    bool inWatchLater() const { return m_inWatchLater; }
    QVariant channelValue() const
    {
        return m_channel ? QVariant::fromValue(*m_channel) : QVariant();
    }
    CommentList *comments() { return &m_comments; }
    VideoCardModel *related() { return &m_related; }
    QString composerText() const { return m_composerText; }
    void setComposerText(const QString &text);
    QString replyName() const { return m_replyTarget ? m_replyTarget->name : QString(); }
    bool replying() const { return m_replyTarget.has_value(); }
    bool sending() const { return m_sending; }

    void classBegin() override {}
    void componentComplete() override { load(); }

    // Fetches the record once; the page has no retry of its own.
    Q_INVOKABLE void load();
    // Asks again after a failed load.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggleLike();
    Q_INVOKABLE void toggleWatchLater();
    Q_INVOKABLE void toggleSubscription();
    Q_INVOKABLE void saveToPlaylist();
    // Copies the video's link to the clipboard.
    Q_INVOKABLE void share();
    Q_INVOKABLE QString shareLink() const;
    Q_INVOKABLE void reportVideo();
    Q_INVOKABLE void reportComment(int row);
    Q_INVOKABLE void replyTo(int row);
    Q_INVOKABLE void cancelReply();
    Q_INVOKABLE void sendComment();
    // New lines of the live chat, from the live panel.
    void onLiveChat(const QList<LiveChat> &lines) { m_comments.mergeLiveChat(lines); }
    // Takes the chat of the page's live panel into the comments from now on.
    Q_INVOKABLE void followLiveChat(videos::LivePanel *panel)
    {
        if (panel) {
            connect(panel, &LivePanel::chatArrived, this, &WatchScreen::onLiveChat,
                    Qt::UniqueConnection);
        }
    }

    // Runs a server action behind the sign-in gate; failures end as one message. After a
    // sign-in from the gate the user's own state is read first, and the action is left out
    // when `alreadyDone` says that what the user asked for holds already.
    using Action = std::function<QCoro::Task<>()>;
    using AlreadyDone = std::function<bool()>;
    QCoro::Task<> needsLogin(Action action, AlreadyDone alreadyDone = {});

Q_SIGNALS:
    void cardChanged();
    void loadedChanged();
    // The statistics line follows the language.
    void textsChanged();
    void stateChanged();
    void composerChanged();

private:
    QCoro::Task<> fetchDetail();
    QCoro::Task<> readUserState();
    // The like, Watch later and channel state of the signed-in user, from a record.
    void applyUserState(const VideoDetail &detail);
    QCoro::Task<> like();
    QCoro::Task<> watchLater();
    QCoro::Task<> subscribe();
    QCoro::Task<> openSaveSheet();
    QCoro::Task<> postComment();
    QCoro::Task<> report(QString kind, QString owner, QString src, qint64 id);
    void show(const QString &message) const;

    VideosService *m_service;
    VideoCard m_card;
    bool m_started = false;
    std::optional<VideoDetail> m_detail;
    std::optional<QString> m_error;
    bool m_liked = false;
    bool m_likeBusy = false;
    qint64 m_likeCount = 0;
    bool m_inWatchLater = false;
    std::optional<ChannelInfo> m_channel;
    CommentList m_comments;
    VideoCardModel m_related;
    QString m_composerText;
    std::optional<Comment> m_replyTarget;
    bool m_sending = false;
};

} // namespace videos
