#pragma once

#include <QByteArray>
#include <QString>

namespace devserver {

struct PasswordHash
{
    QByteArray hash;
    QByteArray salt;
};

// PBKDF2-HMAC-SHA256 with a random salt.
PasswordHash hashPassword(const QString &password);
bool verifyPassword(const QString &password, const QByteArray &hash, const QByteArray &salt);
// 128 bits or more of randomness from the system source, as hex.
QString randomToken(int bytes = 32);

} // namespace devserver
