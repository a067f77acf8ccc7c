#pragma once

#include <QString>

namespace devserver {

// A LiveKit server the local server hands its live streams to. Empty: streams stay peer to
// peer.
struct MediaServer
{
    QString url;    // as clients reach it, "ws://host:port"
    QString apiKey; // names the secret to the media server
    QString apiSecret;

    bool enabled() const { return !url.isEmpty() && !apiKey.isEmpty() && !apiSecret.isEmpty(); }
};

struct RoomGrant
{
    QString identity;
    QString name;
    QString room;
    bool canPublish = false;
    qint64 validSeconds = 6 * 3600;
};

// An access token the media server accepts for one room: an HS256 JSON Web Token signed with
// the API secret, with the grants the server checks.
QString signRoomToken(const MediaServer &server, const RoomGrant &grant);

} // namespace devserver
