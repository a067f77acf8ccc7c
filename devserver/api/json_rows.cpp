/*
 * Builds the JSON shape of video cards from database rows, and supplies small helpers that the API
 * routes share: the common SELECT for card columns, UTF-8 conversion, the current UTC time as
 * text, and reading positive ids from path parameters. Callers append a join or a WHERE clause to
 * videoCardSelect and run it. They then pass each row to videoCardJson, which reads the column
 * aliases that query produces.
 */
#include "json_rows.h"

#include <QDateTime>

namespace devserver {

QString videoCardSelect()
{
    // The query ends after the users join with no WHERE, so callers continue it, for example with
    // ", history h WHERE ...". The likes column is counted for each row by a correlated subquery.
    return QStringLiteral("SELECT v.id, v.src, v.title, v.description, v.tags, v.category, "
                          "v.visibility, v.embed, v.thumb, "
                          "v.duration_s, v.views, v.is_short, v.is_live, v.ai_made, v.created_at, "
                          "v.play_type, v.play_url, "
                          "v.play_id, v.embed_url, v.media_file, v.owner_id, u.username AS owner, "
                          "u.display_name AS channel, "
                          "(SELECT COUNT(*) FROM likes l WHERE l.video_id = v.id) AS likes "
                          "FROM videos v JOIN users u ON u.id = v.owner_id");
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

namespace {

QString durationText(qint64 seconds)
{
    // Example: 3725 seconds gives h 1, m 2, s 5, hence "1:02:05"; 65 seconds gives "1:05".
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    return h > 0 ? QStringLiteral("%1:%2:%3")
                       .arg(h)
                       .arg(m, 2, 10, QLatin1Char('0'))
                       .arg(s, 2, 10, QLatin1Char('0'))
                 : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

} // namespace

Json videoCardJson(const QVariantMap &row, qint64 resume)
{
    const auto text = [&row](const char *key) {
        return utf8(row.value(QString::fromLatin1(key)).toString());
    };
    const auto flag = [&row](const char *key) {
        return row.value(QString::fromLatin1(key)).toInt() != 0;
    };
    // A live video, or one with no positive duration, gets a null duration instead of "0:00".
    const qint64 seconds = row.value(QStringLiteral("duration_s")).toLongLong();
    const bool live = flag("is_live");
    return Json{
        {"id", row.value(QStringLiteral("id")).toLongLong()},
        {"kind", "video"},
        {"src", text("src")},
        {"title", text("title")},
        {"channel", text("channel")},
        {"owner", text("owner")},
        {"thumb", text("thumb")},
        {"embed", text("embed")},
        {"category", text("category")},
        {"visibility", text("visibility")},
        {"duration", live || seconds <= 0 ? Json(nullptr) : Json(utf8(durationText(seconds)))},
        {"views", row.value(QStringLiteral("views")).toLongLong()},
        {"likes", row.value(QStringLiteral("likes")).toLongLong()},
        {"created_at", text("created_at")},
        {"is_short", flag("is_short")},
        {"is_live", live},
        {"ai_made", flag("ai_made")},
        {"resume", resume},
    };
}

Json videoCardsJson(const QList<QVariantMap> &rows)
{
    Json items = Json::array();
    for (const QVariantMap &row : rows) {
        items.push_back(videoCardJson(row));
    }
    return items;
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

qint64 idParam(const Params &params, const char *name)
{
    bool ok = false;
    const qint64 id = params.value(QString::fromLatin1(name)).toLongLong(&ok);
    // Zero, negatives and anything that does not parse as a whole number all read as -1, for
    // example "abc", "0" and "-3".
    return ok && id > 0 ? id : -1;
}

} // namespace devserver
