#pragma once

#include "server_context.h"

#include <optional>

namespace devserver {

// A grant to join one live room over the signalling socket. Only a hash of its secret is
// kept, so the database never holds a usable key.
struct LiveTicketGrant
{
    qint64 videoId = 0;
    qint64 userId = 0; // 0 for a signed-out viewer
    QString role;      // "host" or "viewer"
};

void createLiveTicketTable(ServerContext &context);
// Stores a new grant and returns its secret, to be put in the socket path.
QString issueLiveTicket(ServerContext &context, const LiveTicketGrant &grant);
// Consumes the grant behind a secret: each secret opens one socket, within a few minutes.
std::optional<LiveTicketGrant> redeemLiveTicket(ServerContext &context, const QString &secret);

} // namespace devserver
