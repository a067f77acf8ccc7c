/*
 * Keeps the live chat of native streams as a table that marks existing comments as chat lines of
 * their video, and reads those lines back in id order, one batch per call. createLiveChatTables
 * must run first, and its result tells startDemoChat whether to seed. On a fresh database every
 * native stream that is live gets a live_demo row and six back-dated lines. After that, a timer
 * owned by the caller's QObject adds one line to each demo stream that is still live on every
 * tick. Demo lines are ordinary comment rows passed through addLiveChatLine, so they also show up
 * wherever comments are listed.
 */
#include "live_chat.h"

#include "json_rows.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcLiveChat, "devserver.live.chat", QtInfoMsg)

namespace devserver {

namespace {

// Cap on the lines one liveChatAfter call returns; a client further behind catches up over several
// polls by passing the last id it got as `after`.
constexpr int kBatchLimit = 200;
// Each seeded stream gets this many back-dated lines, one minute apart.
constexpr int kSeededLines = 6;
constexpr int kChatters = 6;
constexpr int kDefaultDemoIntervalMs = 15000;

// Texts are picked round-robin by a stream's current chat-line count, so its n-th line uses text n
// mod 12.
const QStringList &demoTexts()
{
    static const QStringList texts{
        QStringLiteral("Good evening everyone! Just in time 🙌"),
        QStringLiteral("Hello from Pune! The sound is crystal clear today."),
        QStringLiteral("This is my favourite part of the week."),
        QStringLiteral("Could you play the one from last Sunday again?"),
        QStringLiteral("My grandmother is watching with me — she says hi 👋"),
        QStringLiteral("The picture is so smooth, great setup."),
        QStringLiteral("Greetings from Kolkata, first time catching it live!"),
        QStringLiteral("Thank you for doing these streams, they make my day."),
        QStringLiteral("Sharing the link with my cousins right now."),
        QStringLiteral("Beautiful. Absolutely beautiful ❤️"),
        QStringLiteral("What was the name of the song before this one?"),
        QStringLiteral("Tea in hand, ready for the second half ☕"),
    };
    return texts;
}

// A demo interval other than the default keeps contract tests short.
int demoIntervalMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("VIDEOS_DEVSERVER_DEMO_CHAT_MS", &ok);
    // An unset, unparsable, zero or negative value falls back to 15000 ms; for example "500" gives
    // a tick every half second.
    return ok && ms > 0 ? ms : kDefaultDemoIntervalMs;
}

// Viewers who chat on a demo stream: the newest accounts but its owner (the owner alone when
// nobody else exists). Channels are made after the personal accounts, so these are channels.
QList<qint64> chatters(const ServerContext &context, qint64 videoId)
{
    QList<qint64> ids;
    // Lists every user but the video's owner, newest id first, at most six; the NOT EXISTS branch
    // is true only when the owner is the sole user, which lets the owner chat alone. An unknown
    // video id matches nothing and gives an empty list.
    const auto rows =
        context.db().all(QStringLiteral("SELECT u.id FROM users u JOIN videos v ON v.id = ? "
                                        "WHERE u.id <> v.owner_id OR NOT EXISTS (SELECT 1 FROM "
                                        "users o WHERE o.id <> v.owner_id) "
                                        "ORDER BY u.id DESC LIMIT ?"),
                         {videoId, kChatters});
    for (const QVariantMap &row : rows) {
        ids.append(row.value(QStringLiteral("id")).toLongLong());
    }
    return ids;
}

void addDemoLine(ServerContext &context, qint64 videoId, const QString &createdAt)
{
    const QList<qint64> people = chatters(context, videoId);
    if (people.isEmpty()) {
        return;
    }
    // The count covers every chat line of the stream, posted ones included, and picks both speaker
    // and text: with 4 chatters and 5 lines so far, speaker index is 5 % 4 = 1 and text index 5 %
    // 12 = 5.
    const qint64 said =
        context.db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM live_chat WHERE video_id = ?"), {videoId})
            .toLongLong();
    const qint64 commentId = context.db().run(
        QStringLiteral(
            "INSERT INTO comments (video_id, user_id, text, created_at) VALUES (?, ?, ?, ?)"),
        {videoId, people.at(said % people.size()), demoTexts().at(said % demoTexts().size()),
         createdAt});
    // A non-positive result is treated as a failed insert. If the stream has stopped being live,
    // addLiveChatLine declines and the row stays a plain comment.
    if (commentId > 0) {
        addLiveChatLine(context, videoId, commentId);
    }
}

void seedDemoStreams(ServerContext &context)
{
    const auto live = context.db().all(
        QStringLiteral("SELECT id FROM videos WHERE embed = 'native' AND is_live = 1 ORDER BY id"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QVariantMap &row : live) {
        const qint64 videoId = row.value(QStringLiteral("id")).toLongLong();
        // INSERT OR IGNORE keeps one marker per stream even if seeding runs again.
        context.db().run(QStringLiteral("INSERT OR IGNORE INTO live_demo (video_id) VALUES (?)"),
                         {videoId});
        // With i from 0 to 5 the stamps run from six minutes ago to one minute ago, so creation
        // times rise with the ids.
        for (int i = 0; i < kSeededLines; ++i) {
            addDemoLine(context, videoId,
                        now.addSecs(-60 * (kSeededLines - i)).toString(Qt::ISODate));
        }
    }
}

void addDemoLines(ServerContext &context)
{
    // The join on is_live skips streams that have ended; they keep their live_demo row but get no
    // new lines.
    const auto live =
        context.db().all(QStringLiteral("SELECT d.video_id FROM live_demo d JOIN videos v ON v.id "
                                        "= d.video_id WHERE v.is_live = 1"));
    for (const QVariantMap &row : live) {
        addDemoLine(context, row.value(QStringLiteral("video_id")).toLongLong(), nowText());
    }
}

} // namespace

bool createLiveChatTables(ServerContext &context)
{
    // Only live_demo's prior existence decides the result, so true means the demo tables are being
    // created for the first time.
    const bool existed =
        context.db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                   "AND name = 'live_demo'"))
            .toLongLong() > 0;
    // comment_id as primary key makes each comment a line at most once, and the cascades drop a
    // line together with its comment or video.
    context.db().ensureTable(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS live_chat (comment_id INTEGER PRIMARY KEY REFERENCES "
        "comments(id) "
        "ON DELETE CASCADE, video_id INTEGER NOT NULL REFERENCES videos(id) ON DELETE CASCADE)"));
    context.db().ensureTable(
        QStringLiteral("CREATE TABLE IF NOT EXISTS live_demo (video_id INTEGER PRIMARY KEY "
                       "REFERENCES videos(id) ON DELETE CASCADE)"));
    return !existed;
}

// When any condition fails, the SELECT yields no row and nothing is inserted; a repeated call for
// the same comment is ignored by the primary key.
void addLiveChatLine(ServerContext &context, qint64 videoId, qint64 commentId)
{
    // Only a top-level comment of that very stream, while it is live, becomes one of its lines.
    context.db().run(
        QStringLiteral("INSERT OR IGNORE INTO live_chat (comment_id, video_id) "
                       "SELECT c.id, c.video_id FROM comments c JOIN videos v ON v.id = c.video_id "
                       "WHERE c.id = ? AND c.video_id = ? AND c.parent_id IS NULL "
                       "AND v.embed = 'native' AND v.is_live = 1"),
        {commentId, videoId});
}

QList<LiveChatLine> liveChatAfter(const ServerContext &context, qint64 videoId, qint64 after)
{
    // Orders by comment id and keeps ids above `after`, so after=0 gives the first 200 lines. A
    // line whose author row is missing drops out of the inner join with users.
    const auto rows =
        context.db().all(QStringLiteral("SELECT c.id, u.display_name, c.text FROM live_chat l JOIN "
                                        "comments c ON c.id = l.comment_id "
                                        "JOIN users u ON u.id = c.user_id WHERE l.video_id = ? AND "
                                        "c.id > ? ORDER BY c.id LIMIT ?"),
                         {videoId, after, kBatchLimit});
    QList<LiveChatLine> lines;
    for (const QVariantMap &row : rows) {
        lines.append({row.value(QStringLiteral("id")).toLongLong(),
                      row.value(QStringLiteral("display_name")).toString(),
                      row.value(QStringLiteral("text")).toString()});
    }
    return lines;
}

void startDemoChat(ServerContext &context, QObject *owner, bool seed)
{
    // Seeding runs once, before the timer starts, so the first tick finds the live_demo rows in
    // place.
    if (seed) {
        seedDemoStreams(context);
    }
    auto *timer = new QTimer(owner);
    // The lambda holds `context` by reference, so the context must outlive `owner`; the connection
    // is tied to `owner` and ends with it.
    QObject::connect(timer, &QTimer::timeout, owner, [&context] { addDemoLines(context); });
    timer->start(demoIntervalMs());
    qCInfo(lcLiveChat) << "demo chat every" << timer->interval() << "ms";
}

} // namespace devserver
