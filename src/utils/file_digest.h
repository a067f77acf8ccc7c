#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace videos {

// SHA-256 fed piece by piece, through libcrypto: several times faster than
// QCryptographicHash, which matters for packages of hundreds of megabytes.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void addData(const char *data, qsizetype size);
    void addData(const QByteArray &data) { addData(data.constData(), data.size()); }
    // Lower-case hex of everything added; the hash cannot be fed after this.
    QString hexResult();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

// Lower-case hex SHA-256 of a file's bytes, read in chunks; "" when it cannot be read.
QString sha256OfFile(const QString &path);

} // namespace videos
