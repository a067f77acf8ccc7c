/*
 * Hashes passwords with PBKDF2-HMAC-SHA256 (20000 rounds, 32-byte key) over a 16-byte random salt,
 * checks candidates against a stored hash, and makes hex tokens. randomBytes draws from the system
 * generator and supplies both the salts and the tokens.
 */
#include "passwords.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace devserver {

namespace {
constexpr int kRounds = 20000;

QByteArray derive(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              kRounds, 32);
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &b : bytes) {
        b = char(QRandomGenerator::system()->bounded(256));
    }
    return bytes;
}
} // namespace

PasswordHash hashPassword(const QString &password)
{
    const QByteArray salt = randomBytes(16);
    return {derive(password, salt), salt};
}

bool verifyPassword(const QString &password, const QByteArray &hash, const QByteArray &salt)
{
    const QByteArray candidate = derive(password, salt);
    // A stored hash of the wrong length, or an empty one, is rejected before any comparison.
    if (candidate.size() != hash.size() || hash.isEmpty()) {
        return false;
    }
    // Every byte is visited and the differences are OR-ed together, so the loop does the same work
    // wherever the first mismatch is.
    unsigned char difference = 0; // compared in constant time
    for (qsizetype i = 0; i < hash.size(); ++i) {
        difference |= static_cast<unsigned char>(candidate[i] ^ hash[i]);
    }
    return difference == 0;
}

// Hex doubles the length: the default 32 bytes gives 64 characters.
QString randomToken(int bytes)
{
    return QString::fromLatin1(randomBytes(bytes).toHex());
}

} // namespace devserver
