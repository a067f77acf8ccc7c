/*
 * Serves the video API's reads and toggles over one VideoRoutes object, which holds the server
 * context and a VideoQueries built on it. registerVideoRoutes shares that instance among all route
 * lambdas through a shared_ptr. Handlers assemble WHERE fragments and bound values, hand them to
 * VideoQueries for paging and card building, and wrap the result in Response::json or
 * Response::error. Routes that need both an id and a signed-in user go through withVideo, which
 * answers 404 for a negative id before the handler runs.
 */
#include "api/coerce.h"
#include "api/legal_rules.h"
#include "api/live_chat.h"
#include "api/routes.h"
#include "api/video_queries.h"

namespace devserver {

namespace {

using videos::coerce::member;

// Measured in QString units, which are UTF-16 code units, after trimming.
constexpr int kMaxCommentLength = 2000;

// A LIKE pattern that matches `text` literally anywhere.
QString containsPattern(QString text)
{
    // The backslash is doubled first; escaping it after % or _ would double the backslashes those
    // steps add. This pairs with `ESCAPE '\\'` in the queries: `50%_off` becomes `%50\%\_off%`.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + text + QLatin1Char('%');
}

class VideoRoutes
{
public:
    // m_q holds the same context by reference, so the context must outlive this object.
    explicit VideoRoutes(ServerContext &context) : m_context(context), m_q{context} {}

    // Filters are SQL fragments joined by AND, and each ? is matched in order by an entry in
    // `values`.
    Response feed(const Request &request) const
    {
        const QString tab = request.queryValue(QStringLiteral("tab"));
        const QString q = request.queryValue(QStringLiteral("q")).trimmed();
        const QString category = request.queryValue(QStringLiteral("category"));
        // A missing or non-numeric page reads as 0.
        const int page = request.queryValue(QStringLiteral("page")).toInt();
        const auto viewer = m_context.currentUser(request);

        QStringList where{QStringLiteral("v.visibility = 'public'")};
        QVariantList values;
        QString order = QStringLiteral("v.created_at DESC, v.id DESC");
        // An empty tab or "home" keeps the newest-first public feed; any other unlisted tab value
        // gets 400 below.
        if (tab == QLatin1String("trending")) {
            order = QStringLiteral("v.views DESC, v.id DESC");
        } else if (tab == QLatin1String("shorts")) {
            where << QStringLiteral("v.is_short = 1");
        } else if (tab == QLatin1String("live")) {
            where << QStringLiteral("v.is_live = 1");
        } else if (tab == QLatin1String("subscriptions") || tab == QLatin1String("mine")) {
            if (!viewer) {
                return Response::error(401, QStringLiteral("Sign in to see this."));
            }
            if (tab == QLatin1String("mine")) {
                where = QStringList{QStringLiteral("v.owner_id = ?")};
                values << viewer->id;
            } else {
                // With no subscriptions the handler returns early with empty_reason
                // no_subscriptions instead of running the page query.
                if (m_context.db()
                        .scalar(
                            QStringLiteral("SELECT COUNT(*) FROM subscriptions WHERE user_id = ?"),
                            {viewer->id})
                        .toInt() == 0) {
                    return Response::json(Json{{"items", Json::array()},
                                               {"has_more", false},
                                               {"empty_reason", "no_subscriptions"}});
                }
                where << QStringLiteral(
                    "v.owner_id IN (SELECT channel_id FROM subscriptions WHERE user_id = ?)");
                values << viewer->id;
            }
        } else if (!tab.isEmpty() && tab != QLatin1String("home")) {
            return Response::error(400, QStringLiteral("Unknown tab."));
        }
        if (!category.isEmpty()) {
            where << QStringLiteral("v.category = ?");
            values << category;
        }
        if (!q.isEmpty()) {
            where << QStringLiteral("(v.title LIKE ? ESCAPE '\\' OR v.description LIKE ? ESCAPE "
                                    "'\\' OR v.tags LIKE ? ESCAPE '\\' "
                                    "OR u.display_name LIKE ? ESCAPE '\\')");
            // One escaped pattern is bound four times, once for each LIKE column.
            const QString pattern = containsPattern(q);
            values << pattern << pattern << pattern << pattern;
        }
        Json answer = m_q.page(where.join(QStringLiteral(" AND ")), values, order, page, viewer);
        // empty_reason is set only on the first page; a later empty page just reports no items
        // with has_more false.
        if (answer["items"].empty() && page == 0) {
            answer["empty_reason"] = q.isEmpty() ? "empty" : "no_results";
        }
        return Response::json(answer);
    }

    Response video(const Request &request, qint64 id) const
    {
        const auto viewer = m_context.currentUser(request);
        const auto row = m_q.visibleVideo(id, viewer);
        if (!row) {
            return Response::error(404, QStringLiteral("This video is not available."));
        }
        // Only a visible video counts a view, since a refused request has already returned 404.
        // The row was read before this update, so any view count it carries excludes this visit.
        m_context.db().run(QStringLiteral("UPDATE videos SET views = views + 1 WHERE id = ?"),
                           {id});
        const qint64 owner = row->value(QStringLiteral("owner_id")).toLongLong();
        // cards() on one row yields a one-element array; [0] takes that card, whose resume value
        // is reused below.
        Json card = m_q.cards({*row}, viewer)[0];
        card["description"] = utf8(row->value(QStringLiteral("description")).toString());
        card["tags"] = utf8(row->value(QStringLiteral("tags")).toString());
        const bool liked =
            viewer &&
            m_context.db()
                    .scalar(QStringLiteral(
                                "SELECT COUNT(*) FROM likes WHERE user_id = ? AND video_id = ?"),
                            {viewer->id, id})
                    .toInt() > 0;
        // Same-category public videos rank first because `(v.category = ?)` is 1 for a match;
        // views order the rest, capped at 12, and the current video is excluded.
        const auto related = m_context.db().all(
            videoCardSelect() +
                QStringLiteral(" WHERE v.visibility = 'public' AND v.id != ? "
                               "ORDER BY (v.category = ?) DESC, v.views DESC LIMIT 12"),
            {id, row->value(QStringLiteral("category"))});
        // in_watch_later calls watchLaterId, which inserts the list for a signed-in viewer who has
        // none, so this GET can write.
        return Response::json(
            Json{{"video", card},
                 {"share_path", utf8(QStringLiteral("/videos/watch/%1").arg(id))},
                 {"play", play(*row)},
                 {"liked", liked},
                 {"is_owner", viewer && viewer->id == owner},
                 {"in_watch_later", viewer && m_q.inPlaylist(m_q.watchLaterId(viewer->id), id)},
                 {"resume", card["resume"]},
                 {"channel", m_q.channelJson(owner, viewer)},
                 {"comments", m_q.comments(id)},
                 {"related", m_q.cards(related, viewer)}});
    }

    // Nullable columns become JSON null rather than empty strings. A play_url starting with / is
    // made absolute by prefixing the server's base URL; a null play_url converts to an empty
    // string and is left as null.
    Json play(const QVariantMap &row) const
    {
        const auto text = [&row](const char *key) {
            const QVariant value = row.value(QString::fromLatin1(key));
            return value.isNull() ? Json(nullptr) : Json(utf8(value.toString()));
        };
        Json play{{"type", utf8(row.value(QStringLiteral("play_type")).toString())},
                  {"url", text("play_url")},
                  {"id", text("play_id")},
                  {"embed_url", text("embed_url")}};
        const QString url = row.value(QStringLiteral("play_url")).toString();
        if (url.startsWith(QLatin1Char('/'))) {
            play["url"] = utf8(m_context.baseUrl() + url);
        }
        return play;
    }

    // Flips a like; true when the user now likes the video.
    bool toggleLike(qint64 userId, qint64 videoId) const
    {
        auto &db = m_context.db();
        // Reads, then writes as two statements: an existing like is deleted, otherwise one is
        // inserted. The return value is the opposite of what was read.
        const bool had =
            db.scalar(
                  QStringLiteral("SELECT COUNT(*) FROM likes WHERE user_id = ? AND video_id = ?"),
                  {userId, videoId})
                .toInt() > 0;
        if (had) {
            db.run(QStringLiteral("DELETE FROM likes WHERE user_id = ? AND video_id = ?"),
                   {userId, videoId});
        } else {
            db.run(QStringLiteral("INSERT INTO likes (user_id, video_id) VALUES (?,?)"),
                   {userId, videoId});
        }
        return !had;
    }

    bool toggleWatchLater(qint64 userId, qint64 videoId) const
    {
        // watchLaterId creates the list on first use; setInPlaylist is then asked for the opposite
        // of the current membership.
        const qint64 list = m_q.watchLaterId(userId);
        return m_q.setInPlaylist(list, videoId, !m_q.inPlaylist(list, videoId));
    }

    Response comment(const Request &request, const User &user, qint64 id) const
    {
        // The checks run in order: the video is visible to this user (404), the rules are
        // accepted, the text is non-empty after trimming, within the length limit, and finally the
        // parent is valid.
        if (!m_q.visibleVideo(id, user)) {
            return Response::error(404, QStringLiteral("This video is not available."));
        }
        if (!hasAcceptedRules(m_context, user)) {
            return rulesRefusal();
        }
        const Json body = request.json();
        const QString text = videos::coerce::str(member(body, "text")).trimmed();
        if (text.isEmpty()) {
            return Response::error(400, QStringLiteral("Write something first."));
        }
        if (text.size() > kMaxCommentLength) {
            return Response::error(400, QStringLiteral("This comment is too long."));
        }
        // Left as a null QVariant for a top-level comment, which keeps parent_id null, the marker
        // comments() uses for top-level entries.
        QVariant parent;
        if (const Json &p = member(body, "parent_id"); !p.is_null()) {
            const qint64 parentId = videos::coerce::integer(p);
            // The parent must be a comment on this same video; an id from another video yields
            // 400.
            const auto parentRow = m_context.db().one(
                QStringLiteral("SELECT id, parent_id FROM comments WHERE id = ? AND video_id = ?"),
                {parentId, id});
            if (!parentRow) {
                return Response::error(400, QStringLiteral("That comment is gone."));
            }
            // Replies to a reply join the same thread.
            const QVariant top = parentRow->value(QStringLiteral("parent_id"));
            // For a reply to comment C whose parent is A, the new comment gets parent_id A, while
            // a top-level parent passes its own id. Threads therefore stay one level deep,
            // matching what comments() nests.
            parent = top.isNull() ? QVariant(parentId) : top;
        }
        const qint64 commentId =
            m_context.db().run(QStringLiteral("INSERT INTO comments (video_id, user_id, parent_id, "
                                              "text, created_at) VALUES (?,?,?,?,?)"),
                               {id, user.id, parent, text, nowText()});
        addLiveChatLine(m_context, id,
                        commentId); // a comment on a stream that is live is also a chat line
        // Re-reads the new row joined with users so the response has the same shape as the entries
        // from comments().
        const auto row = m_context.db().one(
            QStringLiteral("SELECT c.*, u.username, u.display_name FROM comments c "
                           "JOIN users u ON u.id = c.user_id WHERE c.id = ?"),
            {commentId});
        return Response::json(Json{{"comment", m_q.commentJson(*row)}});
    }

    Response channel(const Request &request, const QString &owner) const
    {
        const auto viewer = m_context.currentUser(request);
        const auto user = m_context.userByName(owner);
        if (!user) {
            return Response::error(404, QStringLiteral("This channel does not exist."));
        }
        const bool own = viewer && viewer->id == user->id;
        // The owner sees all their own videos; everyone else sees only public ones.
        Json answer = m_q.page(own ? QStringLiteral("v.owner_id = ?")
                                   : QStringLiteral("v.owner_id = ? AND v.visibility = 'public'"),
                               {user->id}, QStringLiteral("v.created_at DESC, v.id DESC"),
                               request.queryValue(QStringLiteral("page")).toInt(), viewer);
        // Channel details are added beside items and has_more in the page object.
        answer["channel"] = m_q.channelJson(user->id, viewer);
        return Response::json(answer);
    }

    Response subscribe(const User &viewer, const QString &owner) const
    {
        const auto channel = m_context.userByName(owner);
        if (!channel) {
            return Response::error(404, QStringLiteral("This channel does not exist."));
        }
        // Self-subscription is refused. Otherwise the subscription flips, and the fresh count is
        // returned so the client need not refetch it.
        if (channel->id == viewer.id) {
            return Response::error(400,
                                   QStringLiteral("You cannot subscribe to your own channel."));
        }
        auto &db = m_context.db();
        const bool had =
            db.scalar(
                  QStringLiteral(
                      "SELECT COUNT(*) FROM subscriptions WHERE user_id = ? AND channel_id = ?"),
                  {viewer.id, channel->id})
                .toInt() > 0;
        if (had) {
            db.run(QStringLiteral("DELETE FROM subscriptions WHERE user_id = ? AND channel_id = ?"),
                   {viewer.id, channel->id});
        } else {
            db.run(
                QStringLiteral(
                    "INSERT INTO subscriptions (user_id, channel_id, created_at) VALUES (?,?,?)"),
                {viewer.id, channel->id, nowText()});
        }
        const qint64 count =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM subscriptions WHERE channel_id = ?"),
                      {channel->id})
                .toLongLong();
        return Response::json(Json{{"subscribed", !had}, {"count", count}});
    }

    Response notifications(const User &viewer) const
    {
        // Cards come from the user's 50 newest notifications; seen flags are read separately below
        // for all of the user's notifications.
        const auto rows = m_context.db().all(
            videoCardSelect() +
                QStringLiteral(", notifications n WHERE n.video_id = v.id AND n.user_id = ? "
                               "ORDER BY n.created_at DESC, n.id DESC LIMIT 50"),
            {viewer.id});
        const auto seen = m_context.db().all(
            QStringLiteral("SELECT video_id, seen FROM notifications WHERE user_id = ?"),
            {viewer.id});
        // Keyed by video_id. When a video has several notifications, the last row read for it sets
        // the flag for every card of that video.
        QHash<qint64, bool> isSeen;
        for (const QVariantMap &s : seen) {
            isSeen.insert(s.value(QStringLiteral("video_id")).toLongLong(),
                          s.value(QStringLiteral("seen")).toInt() != 0);
        }
        Json items = m_q.cards(rows, viewer);
        qint64 unread = 0;
        for (Json &item : items) {
            // A video missing from isSeen defaults to seen, so it is not counted as unread.
            const bool fresh = !isSeen.value(item["id"].get<qint64>(), true);
            item["new"] = fresh;
            unread += fresh ? 1 : 0;
        }
        return Response::json(Json{{"unread", unread}, {"items", items}});
    }

    Response vizarezev(const User &viewer) const
    {
        struct Topic
        {
            const char *icon, *label, *tag;
        };
        const Topic topics[] = {{"📖", "Stories", "stories"},
                                {"🙏", "Shlokas and prayers", "shlokas"},
                                {"🍲", "Recipes", "recipes"},
                                {"🎲", "Games", "games"},
                                {"🌳", "Family history", "family history"}};
        // Raw SQL shared by the group queries and the total count; its fixed literal pattern needs
        // no escaping.
        const QString family =
            QStringLiteral("v.tags LIKE '%vizarezev%' AND v.category = 'Family'");
        Json groups = Json::array();
        for (const Topic &topic : topics) {
            // One query per topic, newest first within each group. A video whose tags match
            // several topics appears in each of those groups.
            const auto rows = m_context.db().all(
                videoCardSelect() + QStringLiteral(" WHERE ") + family +
                    QStringLiteral(" AND v.tags LIKE ? ORDER BY v.created_at DESC"),
                {containsPattern(QString::fromUtf8(topic.tag))});
            groups.push_back(Json{{"icon", topic.icon},
                                  {"label", topic.label},
                                  {"items", m_q.cards(rows, viewer)},
                                  {"tags", std::string("vizarezev, ") + topic.tag},
                                  {"category", "Family"}});
        }
        // Counts every video matching the base filter, including those whose tags match no topic.
        const qint64 total =
            m_context.db()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM videos v WHERE ") + family)
                .toLongLong();
        return Response::json(
            Json{{"visibility", "unlisted"},
                 {"groups", groups},
                 {"other", Json::array()},
                 {"total", total},
                 {"family_size", 2},
                 {"ideas",
                  {"Tell the story of how you met.", "Teach a lullaby from your childhood.",
                   "Cook a festival sweet together.", "Explain a game you played as a child."}}});
    }

private:
    ServerContext &m_context;
    VideoQueries m_q;
};

} // namespace

void registerVideoRoutes(Router &router, ServerContext &context)
{
    auto routes = std::make_shared<VideoRoutes>(context);
    // Captures context by reference, so the context must outlive the router's handlers. The
    // wrapped handler gets the shared routes, the request, the user and the parsed id.
    const auto withVideo = [routes, &context](auto handler) {
        return signedIn(context, [routes, handler](const Request &request, const Params &params,
                                                   const User &user) {
            const qint64 id = idParam(params, "id");
            if (id < 0) {
                return Response::error(404, QStringLiteral("This video is not available."));
            }
            return handler(*routes, request, user, id);
        });
    };
    router.add("GET", QStringLiteral("/api/v1/videos/feed"),
               [routes](const Request &r, const Params &) { return routes->feed(r); });
    // The watch page needs no sign-in; guests see only what visibleVideo allows them.
    router.add("GET", QStringLiteral("/api/v1/videos/v/{id}"),
               [routes](const Request &r, const Params &p) {
                   const qint64 id = idParam(p, "id");
                   return id < 0
                              ? Response::error(404, QStringLiteral("This video is not available."))
                              : routes->video(r, id);
               });
    router.add(
        "POST", QStringLiteral("/api/v1/videos/v/{id}/like"),
        withVideo([&context](const VideoRoutes &v, const Request &, const User &user, qint64 id) {
            const bool liked = v.toggleLike(user.id, id);
            // Recounted after the toggle, so the response carries the new total.
            const qint64 likes =
                context.db()
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM likes WHERE video_id = ?"), {id})
                    .toLongLong();
            return Response::json(Json{{"liked", liked}, {"likes", likes}});
        }));
    router.add("POST", QStringLiteral("/api/v1/videos/v/{id}/watchlater"),
               withVideo([](const VideoRoutes &v, const Request &, const User &user, qint64 id) {
                   return Response::json(Json{{"added", v.toggleWatchLater(user.id, id)}});
               }));
    router.add(
        "POST", QStringLiteral("/api/v1/videos/v/{id}/progress"),
        withVideo([&context](const VideoRoutes &, const Request &request, const User &user,
                             qint64 id) {
            // Negative or unparsable positions become 0.
            const qint64 position =
                std::max<qint64>(0, request.formValue(QStringLiteral("position")).toLongLong());
            // The upsert keeps one history row per user and video; each later report overwrites
            // the position and the time.
            context.db().run(
                QStringLiteral(
                    "INSERT INTO history (user_id, video_id, position, watched_at) VALUES "
                    "(?,?,?,?) "
                    "ON CONFLICT (user_id, video_id) DO UPDATE SET position = excluded.position, "
                    "watched_at = excluded.watched_at"),
                {user.id, id, position, nowText()});
            return Response::json(Json{{"ok", true}, {"position", position}});
        }));
    router.add("POST", QStringLiteral("/api/v1/videos/v/{id}/comment"),
               withVideo([](const VideoRoutes &v, const Request &request, const User &user,
                            qint64 id) { return v.comment(request, user, id); }));
    router.add("GET", QStringLiteral("/api/v1/videos/channel/{owner}"),
               [routes](const Request &r, const Params &p) {
                   return routes->channel(r, p.value(QStringLiteral("owner")));
               });
    router.add("POST", QStringLiteral("/api/v1/videos/channel/{owner}/subscribe"),
               signedIn(context, [routes](const Request &, const Params &p, const User &user) {
                   return routes->subscribe(user, p.value(QStringLiteral("owner")));
               }));
    router.add("GET", QStringLiteral("/api/v1/videos/notifications"),
               signedIn(context, [routes](const Request &, const Params &, const User &user) {
                   return routes->notifications(user);
               }));
    router.add("POST", QStringLiteral("/api/v1/videos/notifications/seen"),
               signedIn(context, [&context](const Request &, const Params &, const User &user) {
                   // Marks every notification of the user as seen at once.
                   context.db().run(
                       QStringLiteral("UPDATE notifications SET seen = 1 WHERE user_id = ?"),
                       {user.id});
                   return Response::json(Json{{"ok", true}});
               }));
    router.add("GET", QStringLiteral("/api/v1/videos/vizarezev"),
               signedIn(context, [routes](const Request &, const Params &, const User &user) {
                   return routes->vizarezev(user);
               }));
}

} // namespace devserver
