/*
 * Computes SHA-256 through libcrypto's EVP interface and hashes files with it. Sha256 owns one
 * digest context that its constructor initialises, each addData updates and hexResult finalises,
 * so calls must come in that order.
 */
#include "file_digest.h"

#include <QFile>
#include <openssl/evp.h>

namespace videos {

struct Sha256::Context
{
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : m_context(std::make_unique<Context>())
{
    EVP_DigestInit_ex(m_context->md, EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;

void Sha256::addData(const char *data, qsizetype size)
{
    EVP_DigestUpdate(m_context->md, data, size_t(size));
}

QString Sha256::hexResult()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->md, digest, &length);
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

QString sha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    Sha256 hash;
    // One buffer of 1 << 20 = 1048576 bytes is reused for every read, left uninitialised since
    // each read overwrites what it reports.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        // A read error part way through gives "" rather than the hash of the bytes read so far.
        if (read < 0) {
            return {};
        }
        if (read == 0) {
            break;
        }
        hash.addData(buffer.constData(), read);
    }
    return hash.hexResult();
}

} // namespace videos
