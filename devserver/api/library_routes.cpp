/*
 * Serves a signed-in user's library and playlists: the history, watch-later and liked tabs, and
 * listing, reading, creating, editing and deleting playlists, plus adding, removing and reordering
 * their videos. One LibraryRoutes instance, shared by every route through a shared pointer, holds
 * the server context and a VideoQueries helper that turns rows into cards and checks video
 * visibility. Reads allow anyone's public or unlisted playlist, while every change first checks
 * ownership, and the watch-later playlist cannot be edited or deleted.
 */
#include "api/catalogue.h"
#include "api/coerce.h"
#include "api/routes.h"
#include "api/video_queries.h"

namespace devserver {

namespace {

using videos::coerce::member;
using videos::coerce::str;

class LibraryRoutes
{
public:
    explicit LibraryRoutes(ServerContext &context) : m_context(context), m_q{context} {}

    // Each tab returns at most 100 rows, except watch later, which returns the whole list in its
    // stored order. has_more is always false, and an unknown or missing tab gets a 400.
    Response library(const Request &request, const User &user) const
    {
        const QString tab = request.queryValue(QStringLiteral("tab"));
        QList<QVariantMap> rows;
        if (tab == QLatin1String("history")) {
            // Appends a comma join to videoCardSelect and orders by newest watch first.
            rows = m_context.db().all(
                videoCardSelect() +
                    QStringLiteral(", history h WHERE h.video_id = v.id AND h.user_id = ? "
                                   "ORDER BY h.watched_at DESC LIMIT 100"),
                {user.id});
        } else if (tab == QLatin1String("watchlater")) {
            // Watch later is an ordinary playlist found through watchLaterId, so it shares
            // listRows and its position order.
            rows = listRows(m_q.watchLaterId(user.id));
        } else if (tab == QLatin1String("liked")) {
            // Liked videos are ordered by when the video was made, not by when it was liked.
            rows = m_context.db().all(
                videoCardSelect() +
                    QStringLiteral(", likes l WHERE l.video_id = v.id AND l.user_id = ? "
                                   "ORDER BY v.created_at DESC LIMIT 100"),
                {user.id});
        } else {
            return Response::error(400, QStringLiteral("Unknown tab."));
        }
        return Response::json(Json{{"items", m_q.cards(rows, user)}, {"has_more", false}});
    }

    // Returns the video card rows of one playlist in position order. The query has no limit and
    // does not filter by video visibility.
    QList<QVariantMap> listRows(qint64 playlistId) const
    {
        return m_context.db().all(
            videoCardSelect() +
                QStringLiteral(", playlist_items i WHERE i.video_id = v.id AND i.playlist_id = ? "
                               "ORDER BY i.position"),
            {playlistId});
    }

    // Loads the whole list to give the count and the first video's thumb, or empty text for an
    // empty list. has_video is present only when a video id was passed.
    Json playlistJson(const QVariantMap &row, std::optional<qint64> video = std::nullopt) const
    {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        const QList<QVariantMap> items = listRows(id);
        Json json{{"id", id},
                  {"count", qint64(items.size())},
                  {"name", utf8(row.value(QStringLiteral("name")).toString())},
                  {"description", utf8(row.value(QStringLiteral("description")).toString())},
                  {"visibility", utf8(row.value(QStringLiteral("visibility")).toString())},
                  {"thumb", items.isEmpty()
                                ? std::string()
                                : utf8(items.first().value(QStringLiteral("thumb")).toString())},
                  {"is_watch_later", row.value(QStringLiteral("is_watch_later")).toInt() != 0}};
        if (video) {
            json["has_video"] = m_q.inPlaylist(id, *video);
        }
        return json;
    }

    Response playlists(const Request &request, const User &user) const
    {
        m_q.watchLaterId(user.id);
        std::optional<qint64> video;
        // An empty video parameter leaves has_video out; a non-numeric one reads as 0.
        if (const QString v = request.queryValue(QStringLiteral("video")); !v.isEmpty()) {
            video = v.toLongLong();
        }
        Json items = Json::array();
        // Watch later sorts first, then the rest by creation time, with id breaking ties.
        for (const QVariantMap &row :
             m_context.db().all(QStringLiteral("SELECT * FROM playlists WHERE owner_id = ? ORDER "
                                               "BY is_watch_later DESC, created_at, id"),
                                {user.id})) {
            items.push_back(playlistJson(row, video));
        }
        return Response::json(Json{{"items", items}});
    }

    // The playlist when the viewer may see it (their own, or a public or unlisted one).
    std::optional<QVariantMap> readable(qint64 id, const User &user) const
    {
        return m_context.db().one(QStringLiteral("SELECT * FROM playlists WHERE id = ? AND "
                                                 "(owner_id = ? OR visibility != 'private')"),
                                  {id, user.id});
    }

    // The owner-only lookup used by every changing action, so another user's playlist answers as
    // not found.
    std::optional<QVariantMap> owned(qint64 id, const User &user) const
    {
        return m_context.db().one(
            QStringLiteral("SELECT * FROM playlists WHERE id = ? AND owner_id = ?"), {id, user.id});
    }

    Response playlist(qint64 id, const User &user) const
    {
        // Someone else's private playlist gets the same 404 as a missing one.
        const auto row = readable(id, user);
        if (!row) {
            return Response::error(404, QStringLiteral("This playlist is not available."));
        }
        return Response::json(Json{{"playlist", playlistJson(*row)},
                                   {"items", m_q.cards(listRows(id), user)},
                                   {"has_more", false}});
    }

    // Name and visibility from a body; an error text when they are not acceptable.
    static QString checkFields(const Json &body)
    {
        // Both members must be JSON strings before str reads them; a missing name gets the same
        // message as an empty one.
        if (!member(body, "name").is_string() || !member(body, "visibility").is_string()) {
            return QStringLiteral("Give the playlist a name.");
        }
        const QString name = str(member(body, "name")).trimmed();
        const QString visibility = str(member(body, "visibility"));
        if (name.isEmpty()) {
            return QStringLiteral("Give the playlist a name.");
        }
        // The 150 limit counts UTF-16 code units (QString::size), measured after trimming.
        if (name.size() > 150) {
            return QStringLiteral("This name is too long.");
        }
        // Visibility is compared as sent, without trimming.
        if (!playlistVisibilities().contains(visibility)) {
            return QStringLiteral("Choose who can see the playlist.");
        }
        return {};
    }

    // The playlist is created before the optional video is examined. A video_id the user cannot
    // see therefore leaves a new playlist without that video, and no error is returned.
    Response create(const Request &request, const User &user) const
    {
        const Json body = request.json();
        if (const QString problem = checkFields(body); !problem.isEmpty()) {
            return Response::error(400, problem);
        }
        const QString name = str(member(body, "name")).trimmed();
        const QString visibility = str(member(body, "visibility"));
        const qint64 id = m_context.db().run(
            QStringLiteral("INSERT INTO playlists (owner_id, name, description, visibility, "
                           "created_at) VALUES (?,?,?,?,?)"),
            {user.id, name, str(member(body, "description")).trimmed(), visibility, nowText()});
        if (const Json &video = member(body, "video_id"); !video.is_null()) {
            const qint64 videoId = videos::coerce::integer(video);
            if (m_q.visibleVideo(videoId, user)) {
                m_q.setInPlaylist(id, videoId, true);
            }
        }
        // Re-reads the row just inserted so the reply carries the stored fields and the item
        // count.
        return Response::json(Json{{"playlist", playlistJson(*owned(id, user))}});
    }

    Response edit(const Request &request, qint64 id, const User &user) const
    {
        const auto row = owned(id, user);
        // The watch-later playlist is refused like a missing one, so its name and visibility stay
        // fixed.
        if (!row || row->value(QStringLiteral("is_watch_later")).toInt()) {
            return Response::error(404, QStringLiteral("This playlist is not available."));
        }
        const Json body = request.json();
        if (const QString problem = checkFields(body); !problem.isEmpty()) {
            return Response::error(400, problem);
        }
        const QString name = str(member(body, "name")).trimmed();
        const QString visibility = str(member(body, "visibility"));
        m_context.db().run(
            QStringLiteral(
                "UPDATE playlists SET name = ?, description = ?, visibility = ? WHERE id = ?"),
            {name, str(member(body, "description")).trimmed(), visibility, id});
        return Response::json(Json{{"playlist", playlistJson(*owned(id, user))}});
    }

    Response remove(qint64 id, const User &user) const
    {
        const auto row = owned(id, user);
        if (!row || row->value(QStringLiteral("is_watch_later")).toInt()) {
            return Response::error(404, QStringLiteral("This playlist is not available."));
        }
        // Items are deleted before the playlist row, so no items are left pointing at a removed
        // playlist.
        m_context.db().run(QStringLiteral("DELETE FROM playlist_items WHERE playlist_id = ?"),
                           {id});
        m_context.db().run(QStringLiteral("DELETE FROM playlists WHERE id = ?"), {id});
        return Response::json(Json{{"ok", true}});
    }

    // Ownership is checked first for every action. Only "add" checks that the video is visible;
    // remove and reordering act on whatever id is given. An unknown action gets a 404, and
    // otherwise the reply is the updated list.
    Response item(const Request &request, qint64 id, const QString &action, const User &user) const
    {
        if (!owned(id, user)) {
            return Response::error(404, QStringLiteral("This playlist is not available."));
        }
        const qint64 videoId = videos::coerce::integer(member(request.json(), "video_id"));
        if (action == QLatin1String("add")) {
            if (!m_q.visibleVideo(videoId, user)) {
                return Response::error(404, QStringLiteral("This video is not available."));
            }
            m_q.setInPlaylist(id, videoId, true);
        } else if (action == QLatin1String("remove")) {
            m_q.setInPlaylist(id, videoId, false);
        } else if (action == QLatin1String("up") || action == QLatin1String("down")) {
            // "up" moves the video toward position 0, and "down" moves it away from it.
            move(id, videoId, action == QLatin1String("up") ? -1 : 1);
        } else {
            return Response::error(404, QStringLiteral("Not found."));
        }
        return Response::json(Json{{"items", m_q.cards(listRows(id), user)}, {"has_more", false}});
    }

    // Swaps the video with its neighbour; at either end nothing moves.
    void move(qint64 playlistId, qint64 videoId, int step) const
    {
        QList<qint64> order;
        for (const QVariantMap &row : m_context.db().all(
                 QStringLiteral(
                     "SELECT video_id FROM playlist_items WHERE playlist_id = ? ORDER BY position"),
                 {playlistId})) {
            order << row.value(QStringLiteral("video_id")).toLongLong();
        }
        // Example: with order [5, 8, 3], moving 8 up swaps indices 1 and 0, giving [8, 5, 3].
        // Moving 5 up, moving 3 down, or naming a video not in the list changes nothing.
        const qsizetype at = order.indexOf(videoId);
        if (at < 0 || at + step < 0 || at + step >= order.size()) {
            return;
        }
        order.swapItemsAt(at, at + step);
        // Every position is rewritten as 0..n-1 in one transaction, so a successful move also
        // evens out any gaps or duplicates in the stored positions.
        m_context.db().transaction([&] {
            for (qsizetype i = 0; i < order.size(); ++i) {
                m_context.db().run(QStringLiteral("UPDATE playlist_items SET position = ? WHERE "
                                                  "playlist_id = ? AND video_id = ?"),
                                   {i, playlistId, order[i]});
            }
        });
    }

private:
    // A reference to the server context, which must outlive this object and therefore every
    // handler holding it.
    ServerContext &m_context;
    VideoQueries m_q;
};

} // namespace

// The routes object is held in a shared pointer captured by each handler, so it lives on after
// this function returns.
void registerLibraryRoutes(Router &router, ServerContext &context)
{
    auto routes = std::make_shared<LibraryRoutes>(context);
    // Wraps each handler in signedIn and passes it the shared LibraryRoutes, so every route here
    // needs a signed-in user.
    const auto add = [&router, &context, routes](const QByteArray &method, const QString &path,
                                                 auto handler) {
        router.add(
            method, path,
            signedIn(context, [routes, handler](const Request &r, const Params &p, const User &u) {
                return handler(*routes, r, p, u);
            }));
    };
    // A missing or non-positive id becomes -1 and goes to the lookups as it is.
    const auto listId = [](const Params &p) { return idParam(p, "id"); };
    add("GET", QStringLiteral("/api/v1/videos/library"),
        [](const LibraryRoutes &l, const Request &r, const Params &, const User &u) {
            return l.library(r, u);
        });
    add("GET", QStringLiteral("/api/v1/videos/playlists"),
        [](const LibraryRoutes &l, const Request &r, const Params &, const User &u) {
            return l.playlists(r, u);
        });
    add("POST", QStringLiteral("/api/v1/videos/playlists"),
        [](const LibraryRoutes &l, const Request &r, const Params &, const User &u) {
            return l.create(r, u);
        });
    add("GET", QStringLiteral("/api/v1/videos/playlist/{id}"),
        [listId](const LibraryRoutes &l, const Request &, const Params &p, const User &u) {
            return l.playlist(listId(p), u);
        });
    add("POST", QStringLiteral("/api/v1/videos/playlist/{id}/edit"),
        [listId](const LibraryRoutes &l, const Request &r, const Params &p, const User &u) {
            return l.edit(r, listId(p), u);
        });
    add("POST", QStringLiteral("/api/v1/videos/playlist/{id}/delete"),
        [listId](const LibraryRoutes &l, const Request &, const Params &p, const User &u) {
            return l.remove(listId(p), u);
        });
    // action is the last path segment; item interprets it.
    add("POST", QStringLiteral("/api/v1/videos/playlist/{id}/{action}"),
        [listId](const LibraryRoutes &l, const Request &r, const Params &p, const User &u) {
            return l.item(r, listId(p), p.value(QStringLiteral("action")), u);
        });
}

} // namespace devserver
