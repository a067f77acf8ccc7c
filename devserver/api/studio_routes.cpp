/*
 * Serves the signed-in user's studio dashboard from one endpoint. Registration creates view_days
 * and, only when it is empty, seeds it with a made-up month of daily views for existing non-live
 * videos. A request gathers totals, a 30-day view curve that merges view_days with history
 * watches, storage use against a fixed quota, the user's own video cards with comment counts, and
 * the latest comments on them, returned as one JSON reply.
 */
#include "api/routes.h"
#include "json_rows.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtMath>

namespace devserver {

namespace {

constexpr int kSparkDays = 30;
// Quota in megabytes: 10240 MB is 10 GB.
constexpr qint64 kQuotaMb = 10240;
constexpr int kRecentComments = 8;
// Of a seeded video's views, the share that fell in the last 30 days.
constexpr double kRecentShare = 0.3;

QString dayText(const QDate &day)
{
    return day.toString(Qt::ISODate);
}
// Times are stored in UTC, so days are counted in UTC too.
QDate utcToday()
{
    return QDateTime::currentDateTimeUtc().date();
}

// Daily views of the last month for the seeded videos, so a fresh studio has a chart to show.
// The curve is fixed per video: weekly swings around a gentle rise.
void seedViewDays(ServerContext &context)
{
    // Only finished (non-live) videos that have views get a curve.
    const auto videos = context.db().all(
        QStringLiteral("SELECT id, views FROM videos WHERE is_live = 0 AND views > 0"));
    const QDate today = utcToday();
    context.db().transaction([&] {
        for (const QVariantMap &row : videos) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            const double recent = row.value(QStringLiteral("views")).toDouble() * kRecentShare;
            // Seeded by id, so a video gets the same jitter each time it is seeded.
            QRandomGenerator jitter{quint32(id)};
            QList<double> weights;
            double sum = 0;
            for (int d = 0; d < kSparkDays; ++d) {
                // Weekly sine (period 7 days, amplitude 0.5, phase shifted by id), a rise from 0
                // to 29/30 over the month, plus up to 0.3 of jitter; the weights are then scaled
                // to share out recent.
                const double w = 1.0 + 0.5 * qSin(d * 2 * M_PI / 7 + id) + double(d) / kSparkDays +
                                 0.3 * jitter.generateDouble();
                weights.append(w);
                sum += w;
            }
            for (int d = 0; d < kSparkDays; ++d) {
                // Each day gets its share of recent, rounded: 1000 views give recent = 300, and
                // the rounded days may add up to slightly more or less than 300.
                const qint64 n = qRound64(recent * weights[d] / sum);
                // d = 0 is 29 days ago and d = 29 is today; OR IGNORE keeps any row already stored
                // for that video and day.
                context.db().run(
                    QStringLiteral(
                        "INSERT OR IGNORE INTO view_days (video_id, day, n) VALUES (?, ?, ?)"),
                    {id, dayText(today.addDays(d - kSparkDays + 1)), n});
            }
        }
    });
}

qint64 count(const ServerContext &context, const QString &sql, qint64 userId)
{
    // A null result, such as from an empty table, becomes 0 through toLongLong.
    return context.db().scalar(sql, {userId}).toLongLong();
}

Json stats(const ServerContext &context, qint64 userId)
{
    return Json{
        {"videos",
         count(context, QStringLiteral("SELECT COUNT(*) FROM videos WHERE owner_id = ?"), userId)},
        {"views",
         count(context,
               QStringLiteral("SELECT COALESCE(SUM(views), 0) FROM videos WHERE owner_id = ?"),
               userId)},
        {"likes",
         count(context,
               QStringLiteral("SELECT COUNT(*) FROM likes l JOIN videos v ON v.id = l.video_id "
                              "WHERE v.owner_id = ?"),
               userId)},
        {"comments",
         count(context,
               QStringLiteral("SELECT COUNT(*) FROM comments c JOIN videos v ON v.id = c.video_id "
                              "WHERE v.owner_id = ?"),
               userId)},
        {"subs",
         count(context, QStringLiteral("SELECT COUNT(*) FROM subscriptions WHERE channel_id = ?"),
               userId)},
    };
}

// Views per day over the last 30 days, oldest first: the recorded daily views plus the
// watches that history saw on each day.
Json spark(const ServerContext &context, qint64 userId, qint64 &total)
{
    // Today minus 29 days, so the 30 days include today.
    const QDate first = utcToday().addDays(1 - kSparkDays);
    // history contributes 1 per watch, dated by the first 10 characters of watched_at; the text
    // comparisons assume ISO timestamps that sort like dates.
    const auto rows = context.db().all(
        QStringLiteral(
            "SELECT day, SUM(n) AS n FROM ("
            " SELECT d.day AS day, d.n AS n FROM view_days d JOIN videos v ON v.id = d.video_id"
            " WHERE v.owner_id = ? AND d.day >= ?"
            " UNION ALL"
            " SELECT substr(h.watched_at, 1, 10) AS day, 1 AS n FROM history h"
            " JOIN videos v ON v.id = h.video_id WHERE v.owner_id = ? AND h.watched_at >= ?"
            ") GROUP BY day"),
        {userId, dayText(first), userId, dayText(first)});
    QHash<QString, qint64> perDay;
    for (const QVariantMap &row : rows) {
        perDay.insert(row.value(QStringLiteral("day")).toString(),
                      row.value(QStringLiteral("n")).toLongLong());
    }
    Json days = Json::array();
    total = 0;
    for (int d = 0; d < kSparkDays; ++d) {
        const QString day = dayText(first.addDays(d));
        // Days with no row count as 0, and days outside the window are never read.
        const qint64 n = perDay.value(day);
        total += n;
        days.push_back(Json{{"day", utf8(day)}, {"n", n}});
    }
    return days;
}

Json storage(const ServerContext &context, qint64 userId)
{
    const QDir media(context.mediaDir());
    qint64 bytes = 0;
    const auto files =
        context.db().all(QStringLiteral("SELECT media_file FROM videos WHERE owner_id = ? AND "
                                        "media_file IS NOT NULL AND media_file <> ''"),
                         {userId});
    for (const QVariantMap &row : files) {
        // A file that is missing from disk counts as 0 bytes.
        bytes +=
            QFileInfo(media.filePath(row.value(QStringLiteral("media_file")).toString())).size();
    }
    // Megabytes to one decimal, percent to two: 1610612736 bytes is 1536.0 MB, and 1536 / 10240
    // gives 15%.
    const double usedMb = std::round(double(bytes) / (1024.0 * 1024.0) * 10) / 10;
    const double pct = std::round(usedMb / double(kQuotaMb) * 10000) / 100;
    return Json{{"pct", pct}, {"used_mb", usedMb}, {"quota_mb", kQuotaMb}};
}

// The user's videos, newest first, as cards with their comment counts.
Json ownVideos(const ServerContext &context, qint64 userId)
{
    // One grouped query counts comments per video; cards look them up, and videos without comments
    // get 0.
    QHash<qint64, qint64> comments;
    const auto counts = context.db().all(
        QStringLiteral(
            "SELECT c.video_id, COUNT(*) AS n FROM comments c JOIN videos v ON v.id = c.video_id "
            "WHERE v.owner_id = ? GROUP BY c.video_id"),
        {userId});
    for (const QVariantMap &row : counts) {
        comments.insert(row.value(QStringLiteral("video_id")).toLongLong(),
                        row.value(QStringLiteral("n")).toLongLong());
    }
    Json items = Json::array();
    const auto rows = context.db().all(
        videoCardSelect() +
            QStringLiteral(" WHERE v.owner_id = ? ORDER BY v.created_at DESC, v.id DESC"),
        {userId});
    for (const QVariantMap &row : rows) {
        Json card = videoCardJson(row);
        card["comments"] = comments.value(row.value(QStringLiteral("id")).toLongLong());
        items.push_back(std::move(card));
    }
    return items;
}

Json recentComments(const ServerContext &context, qint64 userId)
{
    const auto rows = context.db().all(
        QStringLiteral("SELECT u.display_name AS name, c.text, v.title FROM comments c "
                       "JOIN videos v ON v.id = c.video_id JOIN users u ON u.id = c.user_id "
                       "WHERE v.owner_id = ? ORDER BY c.id DESC LIMIT ?"),
        {userId, kRecentComments});
    Json items = Json::array();
    for (const QVariantMap &row : rows) {
        items.push_back(Json{{"name", utf8(row.value(QStringLiteral("name")).toString())},
                             {"text", utf8(row.value(QStringLiteral("text")).toString())},
                             {"title", utf8(row.value(QStringLiteral("title")).toString())}});
    }
    return items;
}

Response studio(const ServerContext &context, const User &user)
{
    qint64 sparkTotal = 0;
    // spark fills sparkTotal, so it runs before the reply is built.
    Json days = spark(context, user.id, sparkTotal);
    return Response::json(Json{
        {"stats", stats(context, user.id)},
        {"spark", std::move(days)},
        {"spark_total", sparkTotal},
        {"storage", storage(context, user.id)},
        {"videos", ownVideos(context, user.id)},
        {"recent_comments", recentComments(context, user.id)},
    });
}

} // namespace

void registerStudioRoutes(Router &router, ServerContext &context)
{
    context.db().ensureTable(
        QStringLiteral("CREATE TABLE IF NOT EXISTS view_days (video_id INTEGER NOT NULL REFERENCES "
                       "videos(id) ON DELETE CASCADE, "
                       "day TEXT NOT NULL, n INTEGER NOT NULL, PRIMARY KEY (video_id, day))"));
    // Seeding runs only while the whole table is empty, so videos added later are never seeded.
    if (context.db().scalar(QStringLiteral("SELECT COUNT(*) FROM view_days")).toLongLong() == 0) {
        seedViewDays(context);
    }
    router.add("GET", QStringLiteral("/api/v1/videos/studio"),
               signedIn(context, [&context](const Request &, const Params &, const User &user) {
                   return studio(context, user);
               }));
}

} // namespace devserver
