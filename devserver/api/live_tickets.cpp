/*
 * Issues and redeems one-use tickets for the signalling socket, storing only a hex SHA-256 digest
 * of each secret beside the grant and its issue time in epoch seconds. Issuing and redeeming both
 * first delete tickets older than five minutes, so expiry is enforced only when tickets are used.
 * createLiveTicketTable must run before either.
 */
#include "live_tickets.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

namespace devserver {

namespace {

constexpr qint64 kTicketLifetimeSeconds = 300;

QString secretHash(const QString &secret)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

void dropExpired(ServerContext &context)
{
    // The comparison is strict: with a ticket issued at second 1000, at 1300 the cutoff is 1000
    // and it survives; at 1301 it is deleted.
    context.db().run(QStringLiteral("DELETE FROM live_tickets WHERE issued_at < ?"),
                     {QDateTime::currentSecsSinceEpoch() - kTicketLifetimeSeconds});
}

} // namespace

void createLiveTicketTable(ServerContext &context)
{
    context.db().ensureTable(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS live_tickets (secret_hash TEXT PRIMARY KEY, video_id INTEGER "
        "NOT NULL, "
        "user_id INTEGER NOT NULL, role TEXT NOT NULL, issued_at INTEGER NOT NULL)"));
}

QString issueLiveTicket(ServerContext &context, const LiveTicketGrant &grant)
{
    dropExpired(context);
    // Four 64-bit words give 32 random bytes, which unpadded base64url turns into 43 path-safe
    // characters.
    quint64 words[4];
    QRandomGenerator::system()->fillRange(words);
    const QString secret = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(words), sizeof words)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    context.db().run(
        QStringLiteral("INSERT INTO live_tickets (secret_hash, video_id, user_id, role, issued_at) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {secretHash(secret), grant.videoId, grant.userId, grant.role,
         QDateTime::currentSecsSinceEpoch()});
    return secret;
}

std::optional<LiveTicketGrant> redeemLiveTicket(ServerContext &context, const QString &secret)
{
    // An empty secret is refused before any database work.
    if (secret.isEmpty()) {
        return std::nullopt;
    }
    dropExpired(context);
    const QString hash = secretHash(secret);
    const auto row = context.db().one(
        QStringLiteral("SELECT video_id, user_id, role FROM live_tickets WHERE secret_hash = ?"),
        {hash});
    if (!row) {
        return std::nullopt;
    }
    // The row is deleted right after it is read, so a second redeem of the same secret gets
    // nullopt.
    context.db().run(QStringLiteral("DELETE FROM live_tickets WHERE secret_hash = ?"), {hash});
    return LiveTicketGrant{row->value(QStringLiteral("video_id")).toLongLong(),
                           row->value(QStringLiteral("user_id")).toLongLong(),
                           row->value(QStringLiteral("role")).toString()};
}

} // namespace devserver
