#pragma once

#include "api/json.h"

#include <QList>
#include <QString>
#include <vector>

namespace videos {

// The server's grant to join one live room. The token is a secret: never log it.
struct LiveTicket
{
    QString mode;
    QString role = QStringLiteral("viewer");
    QString wsPath;
    QString url;
    QString token;
    QString error;
    std::vector<Json> iceServers;

    static LiveTicket fromJson(const Json &json);

    bool isHost() const { return role == QLatin1String("host"); }
    bool ended() const { return error == QLatin1String("ended"); }
};

// One line of a live stream's chat.
struct LiveChat
{
    qint64 id = 0;
    QString name;
    QString text;

    static LiveChat fromJson(const Json &json);
};

} // namespace videos
