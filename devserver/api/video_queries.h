#pragma once

#include "api/json_rows.h"

namespace devserver {

// Reads shared by the video, library and channel endpoints.
struct VideoQueries
{
    ServerContext &context;

    // One video the viewer may watch, or none.
    std::optional<QVariantMap> visibleVideo(qint64 id, const std::optional<User> &viewer) const;
    // A page of cards: `where` filters (with `values`), `order` sorts; `page` counts from 0.
    Json page(const QString &where, const QVariantList &values, const QString &order, int page,
              const std::optional<User> &viewer, int pageSize = 12) const;
    // Cards in the order of the rows, with the viewer's resume positions.
    Json cards(const QList<QVariantMap> &rows, const std::optional<User> &viewer) const;
    // The comments of a video, replies nested under their parent, pinned first.
    Json comments(qint64 videoId) const;
    Json commentJson(const QVariantMap &row) const;
    Json channelJson(qint64 ownerId, const std::optional<User> &viewer) const;
    // The user's Watch Later playlist, made on first use.
    qint64 watchLaterId(qint64 userId) const;
    bool inPlaylist(qint64 playlistId, qint64 videoId) const;
    // Adds at the end or removes; true when the video is now in the list.
    bool setInPlaylist(qint64 playlistId, qint64 videoId, bool present) const;
};

} // namespace devserver
