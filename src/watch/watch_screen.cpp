/*
 * Drives one video's page: it loads the record once, holds the viewer's like, Watch later and
 * channel state, and feeds the comment list and the related videos. Each server action is wrapped
 * in needsLogin, which sends guests to sign in, rereads the viewer's state after a sign-in, runs
 * the action and turns anything it throws into a message. The coroutines hold a QPointer to the
 * screen and check it after each await, since the page can go away while a request is pending.
 */
#include "watch_screen.h"

#include "api/api.h"
#include "api/videos_service.h"
#include "app/messages.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "legal/vesk_legal.h"
#include "report/report_sheet.h"
#include "screens/screen_failure.h"
#include "store/session.h"
#include "utils/vformat.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace videos {

WatchScreen::WatchScreen(QObject *parent) : WatchScreen(VideosApp::instance().videos(), parent) {}

WatchScreen::WatchScreen(VideosService *service, QObject *parent)
    : QObject(parent), m_service(service)
{
    connect(&I18n::instance(), &I18n::appLangChanged, this, &WatchScreen::textsChanged);
}

void WatchScreen::setCard(const QVariant &card)
{
    m_card = card.value<VideoCard>();
    Q_EMIT cardChanged();
}

WatchScreen::View WatchScreen::view() const
{
    // An error is shown first; with neither an error nor a record the page is still loading.
    if (m_error) {
        return View::Error;
    }
    return m_detail ? View::Page : View::Loading;
}

QVariant WatchScreen::detailValue() const
{
    return m_detail ? QVariant::fromValue(*m_detail) : QVariant();
}

QString WatchScreen::statsLine() const
{
    if (!m_detail) {
        return {};
    }
    const VideoCard &video = m_detail->video;
    const QString separator = QStringLiteral(" · ");
    QString line = vformat::viewsLabel(video.views) + separator + vformat::ago(video.createdAt);
    if (!video.category.isEmpty()) {
        line += separator + t(video.category);
    }
    return line;
}

QString WatchScreen::tagsLine() const
{
    if (!m_detail) {
        return {};
    }
    QStringList tags;
    for (const QString &piece : m_detail->tags.split(QLatin1Char(','))) {
        const QString tag = piece.trimmed();
        if (!tag.isEmpty()) { // "a,,b" or a trailing comma would show a bare "#"
            tags << QLatin1Char('#') + tag;
        }
    }
    return tags.join(QStringLiteral("  "));
}

void WatchScreen::setComposerText(const QString &text)
{
    if (text != m_composerText) {
        m_composerText = text;
        Q_EMIT composerChanged();
    }
}

void WatchScreen::load()
{
    // m_started turns any later load, from componentComplete or an explicit call, into a no-op;
    // only retry fetches again.
    if (!m_started) {
        m_started = true;
        fetchDetail();
    }
}

void WatchScreen::retry()
{
    if (m_error) {
        // Clearing the error first turns the view back to Loading while the new request runs.
        m_error.reset();
        Q_EMIT loadedChanged();
        fetchDetail();
    }
}

QCoro::Task<> WatchScreen::fetchDetail()
{
    QPointer<WatchScreen> self(this);
    std::optional<VideoDetail> detail;
    std::exception_ptr error;
    try {
        // The exception is kept as a pointer so that it is looked at only after the check that the
        // screen still exists.
        detail = co_await m_service->video(m_card.id, m_card.src);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // A failure leaves m_detail as it was and only sets the error text, which view() shows first.
    if (error) {
        const Failure failure = screenFailureOf(error, Session::instance());
        if (self) {
            // The server's words as it said them.
            m_error = failure.refusal ? failure.refusal->message() : failure.message;
            Q_EMIT loadedChanged();
        }
        co_return;
    }
    m_detail = detail;
    applyUserState(*detail); // before the page is built on it
    m_comments.replace(detail->comments);
    m_related.append(detail->related);
    Q_EMIT loadedChanged();
    Q_EMIT textsChanged();
}

QCoro::Task<> WatchScreen::needsLogin(Action action, AlreadyDone alreadyDone)
{
    QPointer<WatchScreen> self(this);
    // A guest is sent to the sign-in screen first; closing it without signing in ends the gate
    // without running the action.
    if (!Session::instance().signedIn()) {
        co_await Navigator::instance().open(QStringLiteral("screens/LoginScreen.qml"));
        if (!self || !Session::instance().signedIn()) {
            co_return;
        }
        // The page was read for a guest. The server toggles, so a user who already likes,
        // keeps or follows this would otherwise get the opposite of the tap.
        co_await readUserState();
        // Example: a guest taps Like on a video they already like. After sign-in readUserState
        // sets m_liked to true, alreadyDone returns true and no request is sent, so the like is
        // not undone.
        if (!self || (alreadyDone && alreadyDone())) {
            co_return;
        }
    }
    std::exception_ptr error;
    try {
        co_await action();
    } catch (...) {
        error = std::current_exception();
    }
    // A successful action, or a screen that is gone, leaves nothing to report.
    if (!self || !error) {
        co_return;
    }
    const Failure failure = screenFailureOf(error, Session::instance());
    if (!self) {
        co_return;
    }
    if (!failure.refusal) {
        show(failure.message);
        co_return;
    }
    if (isRulesError(*failure.refusal)) {
        // A rules refusal asks the user to accept the rules; the action is not run again, the user
        // is told to try again.
        const bool accepted = co_await ensureRules(this, m_service->api());
        if (self && accepted) {
            show(t(QStringLiteral("Thank you. Please try again.")));
        }
        co_return;
    }
    show(failure.refusal->message());
}

QCoro::Task<> WatchScreen::readUserState()
{
    QPointer<WatchScreen> self(this);
    try {
        // Fetches the whole record again but applies only the viewer's state; the comments and
        // related videos stay as they were.
        const VideoDetail detail = co_await m_service->video(m_card.id, m_card.src);
        if (self) {
            applyUserState(detail);
        }
    } catch (const std::exception &) {
        // The action goes ahead on what was shown.
    }
}

void WatchScreen::applyUserState(const VideoDetail &detail)
{
    m_liked = detail.liked;
    m_inWatchLater = detail.inWatchLater;
    m_likeCount = detail.video.likeCount();
    m_channel = detail.channel;
    Q_EMIT stateChanged();
}

void WatchScreen::toggleLike()
{
    if (!m_likeBusy) {
        // alreadyDone reads m_liked after readUserState has refreshed it, so it reflects the
        // signed-in user.
        needsLogin([this] { return like(); }, [this] { return m_liked; });
    }
}

QCoro::Task<> WatchScreen::like()
{
    // Checked again here, since the gate may have waited on a sign-in after toggleLike's own
    // check.
    if (m_likeBusy) {
        co_return;
    }
    QPointer<WatchScreen> self(this);
    m_likeBusy = true;
    Q_EMIT stateChanged();
    LikeResult answer;
    try {
        answer = co_await m_service->like(m_card.id, m_card.src);
    } catch (...) {
        if (self) {
            m_likeBusy = false;
            Q_EMIT stateChanged();
        }
        // Rethrown so that needsLogin turns it into a message; the busy flag is cleared first so
        // the button comes back.
        throw;
    }
    if (self) {
        m_likeBusy = false;
        m_liked = answer.liked;
        m_likeCount = answer.likes;
        Q_EMIT stateChanged();
    }
}

void WatchScreen::toggleWatchLater()
{
    needsLogin([this] { return watchLater(); }, [this] { return m_inWatchLater; });
}

QCoro::Task<> WatchScreen::watchLater()
{
    QPointer<WatchScreen> self(this);
    // The server answers with the new saved state, and the message follows that answer rather than
    // what was asked.
    const bool saved = co_await m_service->watchLater(m_card);
    if (self) {
        m_inWatchLater = saved;
        Q_EMIT stateChanged();
        show(t(saved ? QStringLiteral("Saved to Watch Later")
                     : QStringLiteral("Removed from Watch Later")));
    }
}

void WatchScreen::toggleSubscription()
{
    if (m_channel) {
        // Already subscribed, or the channel is the user's own: either way a tap followed by a
        // sign-in sends nothing.
        needsLogin([this] { return subscribe(); },
                   [this] { return m_channel && (m_channel->subscribed || m_channel->isMe); });
    }
}

QCoro::Task<> WatchScreen::subscribe()
{
    QPointer<WatchScreen> self(this);
    const SubscribeResult answer = co_await m_service->subscribe(m_channel->owner);
    // m_channel is checked again because a reread of the state may have cleared it during the
    // request.
    if (self && m_channel) {
        m_channel = m_channel->copyWith(answer.subscribed, answer.count);
        Q_EMIT stateChanged();
        show(t(answer.subscribed ? QStringLiteral("Subscribed") : QStringLiteral("Unsubscribed")));
    }
}

void WatchScreen::saveToPlaylist()
{
    // Awaited in a member coroutine: a coroutine lambda reads its captures through the
    // lambda object, which does not live as long as the sheet stays open.
    needsLogin([this] { return openSaveSheet(); });
}

QCoro::Task<> WatchScreen::openSaveSheet()
{
    const QVariantMap properties{{QStringLiteral("card"), cardValue()}};
    co_await Navigator::instance().openSheet(QStringLiteral("library/SaveToPlaylistSheet.qml"),
                                             properties);
}

QString WatchScreen::shareLink() const
{
    // Example: with no share path from the server and card id 42, the link is the API base URL
    // followed by "/videos/watch/42".
    const QString path = m_detail && !m_detail->sharePath.isEmpty()
                             ? m_detail->sharePath
                             : QStringLiteral("/videos/watch/") + QString::number(m_card.id);
    return m_service->api()->baseUrl() + path;
}

void WatchScreen::share()
{
    QGuiApplication::clipboard()->setText(shareLink());
    show(t(QStringLiteral("Link copied — paste it in WhatsApp, email or anywhere.")));
}

void WatchScreen::reportVideo()
{
    if (m_detail) {
        const VideoCard &video = m_detail->video;
        // The video is captured by copy, so the report uses the values from the time of the tap
        // even if the record changes during a sign-in.
        needsLogin([this, video] {
            return report(QStringLiteral("video"), video.owner, video.src, video.id);
        });
    }
}

void WatchScreen::reportComment(int row)
{
    // An out-of-range row gives an invalid QVariant, which value<Comment>() turns into a default
    // Comment.
    const auto comment = m_comments.commentAt(row).value<Comment>();
    needsLogin([this, comment] {
        return report(QStringLiteral("video_comment"), comment.owner, m_card.src, comment.id);
    });
}

QCoro::Task<> WatchScreen::report(QString kind, QString owner, QString src, qint64 id)
{
    co_await showReportSheet(QPointer<QObject>(this), m_service->api(), kind, owner,
                             reportSource(src), id);
}

void WatchScreen::replyTo(int row)
{
    const QVariant comment = m_comments.commentAt(row);
    if (comment.isValid()) {
        m_replyTarget = comment.value<Comment>();
        Q_EMIT composerChanged();
    }
}

void WatchScreen::cancelReply()
{
    m_replyTarget.reset();
    Q_EMIT composerChanged();
}

void WatchScreen::sendComment()
{
    if (!m_sending && !m_composerText.trimmed().isEmpty()) {
        needsLogin([this] { return postComment(); });
    }
}

QCoro::Task<> WatchScreen::postComment()
{
    const QString text = m_composerText.trimmed();
    if (text.isEmpty() || m_sending) {
        co_return;
    }
    QPointer<WatchScreen> self(this);
    // The target is copied before the request, so a reply started or cancelled meanwhile does not
    // change where this comment lands.
    const std::optional<Comment> target = m_replyTarget;
    m_sending = true;
    Q_EMIT composerChanged();
    Comment posted;
    try {
        posted = co_await m_service->comment(m_card.id, m_card.src, text,
                                             target ? std::optional(target->id) : std::nullopt);
    } catch (...) {
        if (self) {
            m_sending = false; // the text and the reply target stay
            Q_EMIT composerChanged();
        }
        throw;
    }
    if (!self) {
        co_return;
    }
    // A reply goes to appendReply with the target's id; a new comment goes on top of the list.
    if (target) {
        m_comments.appendReply(target->id, posted);
    } else {
        m_comments.prepend(posted);
    }
    // The composer is emptied and the reply target dropped only after the comment was posted.
    m_composerText.clear();
    m_replyTarget.reset();
    m_sending = false;
    Q_EMIT composerChanged();
}

void WatchScreen::show(const QString &message) const
{
    Messages::instance().show(message);
}

} // namespace videos
