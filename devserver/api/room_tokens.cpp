/*
 * Builds access tokens for the media server: header and claims are serialised to JSON, each
 * base64url-encoded without padding, joined with a dot, and the pair is signed with HMAC-SHA256
 * under the API secret. The result is header.claims.signature.
 */
#include "room_tokens.h"

#include "api/json.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>

namespace devserver {

namespace {

using Json = videos::Json;

QByteArray base64Url(const QByteArray &bytes)
{
    // Token segments use the URL-safe alphabet with no trailing '='.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray part(const Json &json)
{
    return base64Url(QByteArray::fromStdString(json.dump()));
}

} // namespace

QString signRoomToken(const MediaServer &server, const RoomGrant &grant)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const Json header{{"alg", "HS256"}, {"typ", "JWT"}};
    // exp is now plus validSeconds; canPublishData always follows canPublish.
    const Json claims{
        {"iss", server.apiKey.toStdString()},
        {"sub", grant.identity.toStdString()},
        {"name", grant.name.toStdString()},
        {"nbf", now - 10}, // a media server whose clock is a little behind still takes it
        {"exp", now + grant.validSeconds},
        {"video",
         {{"room", grant.room.toStdString()},
          {"roomJoin", true},
          {"canPublish", grant.canPublish},
          {"canPublishData", grant.canPublish},
          {"canSubscribe", true}}},
    };
    const QByteArray signedPart = part(header) + '.' + part(claims);
    const QByteArray signature = QMessageAuthenticationCode::hash(
        signedPart, server.apiSecret.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(signedPart + '.' + base64Url(signature));
}

} // namespace devserver
