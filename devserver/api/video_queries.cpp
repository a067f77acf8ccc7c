/*
 * Builds the JSON that the video, channel and library handlers return, running SQL through the
 * shared context's database. Card reads start from videoCardSelect() plus a WHERE clause. page()
 * fetches one extra row to learn whether more remain, and cards() then turns each row into a card
 * with the viewer's resume position. Comments come back flat from one query and are folded into
 * top-level entries with nested replies. The Watch later playlist is found or inserted on demand,
 * so callers get an id for inPlaylist and setInPlaylist without creating the list themselves.
 */
#include "video_queries.h"

namespace devserver {

// A guest binds 0 to the members test, so `0 > 0` is false, and -1 to the owner test. A signed-in
// viewer with id 7 binds 7 twice: members videos pass, and their own private videos match on
// owner_id.
std::optional<QVariantMap> VideoQueries::visibleVideo(qint64 id,
                                                      const std::optional<User> &viewer) const
{
    // Members-only videos are for signed-in users; private ones for their owner.
    return context.db().one(
        videoCardSelect() +
            QStringLiteral(" WHERE v.id = ? AND (v.visibility IN ('public', 'unlisted') "
                           "OR (v.visibility = 'members' AND ? > 0) OR v.owner_id = ?)"),
        {id, viewer ? viewer->id : 0, viewer ? viewer->id : -1});
}

// Runs one history lookup per row when there is a viewer, so the cost grows with the row count.
// Guests, and rows with no history entry, get resume 0 because a null QVariant converts to 0.
Json VideoQueries::cards(const QList<QVariantMap> &rows, const std::optional<User> &viewer) const
{
    Json items = Json::array();
    for (const QVariantMap &row : rows) {
        qint64 resume = 0;
        if (viewer) {
            resume =
                context.db()
                    .scalar(QStringLiteral(
                                "SELECT position FROM history WHERE user_id = ? AND video_id = ?"),
                            {viewer->id, row.value(QStringLiteral("id"))})
                    .toLongLong();
        }
        items.push_back(videoCardJson(row, resume));
    }
    return items;
}

Json VideoQueries::page(const QString &where, const QVariantList &values, const QString &order,
                        int page, const std::optional<User> &viewer, int pageSize) const
{
    QVariantList bound = values;
    // LIMIT and OFFSET are appended after the caller's values to match the two trailing
    // placeholders. Negative pages clamp to 0, and the qint64 cast keeps the product out of int
    // overflow. With pageSize 12 and page 2 this gives LIMIT 13 OFFSET 24.
    bound << pageSize + 1 << qint64(std::max(0, page)) * pageSize;
    // `where` and `order` are spliced in as raw SQL text, so only fixed fragments belong there;
    // anything from a request must go through `values`.
    QList<QVariantMap> rows = context.db().all(
        videoCardSelect() +
            QStringLiteral(" WHERE %1 ORDER BY %2 LIMIT ? OFFSET ?").arg(where, order),
        bound);
    // The extra row only signals has_more and is dropped before the cards are built.
    const bool more = rows.size() > pageSize;
    if (more) {
        rows.removeLast();
    }
    return Json{{"items", cards(rows, viewer)}, {"has_more", more}};
}

// Every comment starts with an empty replies array so comments() can push into it; pinned is
// stored as an integer flag.
Json VideoQueries::commentJson(const QVariantMap &row) const
{
    return Json{{"id", row.value(QStringLiteral("id")).toLongLong()},
                {"name", utf8(row.value(QStringLiteral("display_name")).toString())},
                {"owner", utf8(row.value(QStringLiteral("username")).toString())},
                {"text", utf8(row.value(QStringLiteral("text")).toString())},
                {"likes", row.value(QStringLiteral("likes")).toLongLong()},
                {"pinned", row.value(QStringLiteral("pinned")).toInt() != 0},
                {"created_at", utf8(row.value(QStringLiteral("created_at")).toString())},
                {"replies", Json::array()}};
}

Json VideoQueries::comments(qint64 videoId) const
{
    // Pinned comments sort first, then the newest; the first pass appends top-level entries in
    // this order.
    const auto rows = context.db().all(
        QStringLiteral("SELECT c.*, u.username, u.display_name FROM comments c JOIN users u ON "
                       "u.id = c.user_id "
                       "WHERE c.video_id = ? ORDER BY c.pinned DESC, c.created_at DESC, c.id DESC"),
        {videoId});
    Json top = Json::array();
    // Maps a top-level comment id to its position in `top`, so each reply finds its parent without
    // a search.
    QHash<qint64, size_t> index;
    for (const QVariantMap &row : rows) {
        if (row.value(QStringLiteral("parent_id")).isNull()) {
            index.insert(row.value(QStringLiteral("id")).toLongLong(), top.size());
            top.push_back(commentJson(row));
        }
    }
    // Replies read oldest first under their parent.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const QVariant parent = it->value(QStringLiteral("parent_id"));
        // A reply whose parent is not a top-level comment of this video is skipped, so nesting is
        // one level deep.
        if (!parent.isNull() && index.contains(parent.toLongLong())) {
            top[index.value(parent.toLongLong())]["replies"].push_back(commentJson(*it));
        }
    }
    return top;
}

// Returns an empty object rather than null for an unknown owner id.
Json VideoQueries::channelJson(qint64 ownerId, const std::optional<User> &viewer) const
{
    const auto row =
        context.db().one(QStringLiteral("SELECT * FROM users WHERE id = ?"), {ownerId});
    if (!row) {
        return Json::object();
    }
    const qint64 subscribers =
        context.db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM subscriptions WHERE channel_id = ?"),
                    {ownerId})
            .toLongLong();
    // Short-circuits for guests, so the membership query runs only when there is a viewer.
    const bool subscribed =
        viewer &&
        context.db()
                .scalar(
                    QStringLiteral(
                        "SELECT COUNT(*) FROM subscriptions WHERE user_id = ? AND channel_id = ?"),
                    {viewer->id, ownerId})
                .toLongLong() > 0;
    return Json{{"owner", utf8(row->value(QStringLiteral("username")).toString())},
                {"name", utf8(row->value(QStringLiteral("display_name")).toString())},
                {"about", utf8(row->value(QStringLiteral("about")).toString())},
                {"avatar", utf8(row->value(QStringLiteral("avatar")).toString())},
                {"banner", utf8(row->value(QStringLiteral("banner")).toString())},
                {"subscribers", subscribers},
                {"subscribed", subscribed},
                {"is_me", viewer && viewer->id == ownerId}};
}

qint64 VideoQueries::watchLaterId(qint64 userId) const
{
    const QVariant id = context.db().scalar(
        QStringLiteral("SELECT id FROM playlists WHERE owner_id = ? AND is_watch_later = 1"),
        {userId});
    // An invalid scalar means no row matched. The private list is then inserted, and the value
    // run() returns for that insert becomes the id.
    if (id.isValid()) {
        return id.toLongLong();
    }
    return context.db().run(
        QStringLiteral(
            "INSERT INTO playlists (owner_id, name, visibility, is_watch_later, created_at) "
            "VALUES (?, 'Watch later', 'private', 1, ?)"),
        {userId, nowText()});
}

bool VideoQueries::inPlaylist(qint64 playlistId, qint64 videoId) const
{
    return context.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM playlist_items WHERE playlist_id = ? "
                                      "AND video_id = ?"),
                       {playlistId, videoId})
               .toInt() > 0;
}

// Adding a video already in the list does nothing, so each video appears at most once. A new item
// goes to MAX(position) + 1, or to 0 in an empty list through COALESCE(-1) + 1. Removal runs the
// delete whether or not the row exists, and the result is `present` itself, not a recheck.
bool VideoQueries::setInPlaylist(qint64 playlistId, qint64 videoId, bool present) const
{
    if (present && !inPlaylist(playlistId, videoId)) {
        context.db().run(
            QStringLiteral(
                "INSERT INTO playlist_items (playlist_id, video_id, position) VALUES (?, ?, "
                "(SELECT COALESCE(MAX(position), -1) + 1 FROM playlist_items WHERE playlist_id = "
                "?))"),
            {playlistId, videoId, playlistId});
    } else if (!present) {
        context.db().run(
            QStringLiteral("DELETE FROM playlist_items WHERE playlist_id = ? AND video_id = ?"),
            {playlistId, videoId});
    }
    return present;
}

} // namespace devserver
