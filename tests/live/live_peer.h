#pragma once

// A mesh participant outside the app's window, shared by the browser tests' peer program
// and the live benchmarks: tickets come from the local server's own routes, the engine and
// its GStreamer media are the app's.

#include "api/coerce.h"
#include "api/live_ticket.h"
#include "live/live_panel.h"
#include "live/mesh_engine.h"

#include <QEventLoop>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

namespace livepeer {

using videos::Json;

constexpr int kRequestTimeoutMs = 15000;
// No public STUN server: everything stays on this machine. A host candidate is all a
// loopback or veth path needs.
const QString kLocalStun = QStringLiteral("stun:127.0.0.1:3478");

// One request, waited for; the body when it answered 200.
inline std::optional<QByteArray> fetch(QNetworkAccessManager &network, QNetworkRequest request,
                                       const QByteArray &method = "GET",
                                       const QByteArray &body = {})
{
    request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        return std::nullopt;
    }
    return reply->readAll();
}

// Signs in; the session cookie ("name=token") or nothing.
inline std::optional<QByteArray> signIn(QNetworkAccessManager &network, const QString &server,
                                        const QString &user, const QString &password)
{
    QNetworkRequest request(QUrl(server + QStringLiteral("/api/v1/auth/login")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const auto body = fetch(
        network, request, "POST",
        QByteArray::fromStdString(
            Json{{"username", user.toStdString()}, {"password", password.toStdString()}}.dump()));
    if (!body) {
        return std::nullopt;
    }
    const Json json = videos::parseJsonObject(*body);
    const QString token = videos::coerce::str(videos::coerce::member(json, "token"));
    QString name = videos::coerce::str(videos::coerce::member(json, "cookie"));
    if (token.isEmpty()) {
        return std::nullopt;
    }
    if (name.isEmpty()) {
        name = QStringLiteral("vesk_session");
    }
    return (name + QLatin1Char('=') + token).toUtf8();
}

// Starts a public stream of the signed-in account; its id, or 0.
inline qint64 startStream(QNetworkAccessManager &network, const QString &server,
                          const QByteArray &cookie, const QString &title)
{
    QNetworkRequest request(QUrl(server + QStringLiteral("/api/v1/videos/live")));
    request.setRawHeader("Cookie", cookie);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    const QByteArray form =
        "category=Music&visibility=public&title=" + QUrl::toPercentEncoding(title);
    const auto body = fetch(network, request, "POST", form);
    if (!body) {
        return 0;
    }
    using namespace videos::coerce;
    return integer(member(member(videos::parseJsonObject(*body), "video"), "id"));
}

// A fresh ticket for the stream: as its host when `cookie` is the owner's session.
inline std::optional<videos::LiveTicket> fetchTicket(QNetworkAccessManager &network,
                                                     const QString &server, qint64 videoId,
                                                     const QByteArray &cookie = {})
{
    QNetworkRequest request(
        QUrl(server + QStringLiteral("/api/v1/videos/v/%1/live-token").arg(videoId)));
    if (!cookie.isEmpty()) {
        request.setRawHeader("Cookie", cookie);
    }
    const auto body = fetch(network, request);
    if (!body) {
        return std::nullopt;
    }
    videos::LiveTicket ticket = videos::LiveTicket::fromJson(videos::parseJsonObject(*body));
    if (ticket.mode != QLatin1String("mesh") && ticket.mode != QLatin1String("sfu")) {
        return std::nullopt;
    }
    ticket.iceServers.clear(); // see kLocalStun
    return ticket;
}

inline QString stateName(videos::LiveState state)
{
    return QString::fromLatin1(QMetaEnum::fromType<videos::LiveState>().valueToKey(int(state)))
        .toLower();
}

} // namespace livepeer
