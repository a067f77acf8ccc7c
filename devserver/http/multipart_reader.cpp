/*
 * Parses a multipart/form-data body from a QIODevice in 256 KiB reads, without holding a whole
 * file in memory. readMultipart takes the boundary from the Content-Type and runs a Reader, which
 * skips to the first delimiter and then reads part after part. Text values are kept in memory up
 * to 1 MiB, and file values are streamed into the given folder under random .part names. On
 * malformed or truncated input, the files already written are removed and none is returned.
 */
#include "multipart_reader.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QUuid>

namespace devserver {

namespace {

// A part head may take 16 KiB and a text value 1 MiB.
constexpr qint64 kChunk = 256 * 1024;
constexpr qsizetype kMaxHead = 16 * 1024;
constexpr qsizetype kMaxTextValue = 1024 * 1024;

QByteArray boundaryOf(const QByteArray &contentType)
{
    const qsizetype at = contentType.indexOf("boundary=");
    // Both the media type and a boundary parameter are required. From `multipart/form-data;
    // boundary="ab"; charset=x`, the rest is cut at ';' and the quotes are stripped, giving ab.
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data") || at < 0) {
        return {};
    }
    QByteArray boundary = contentType.mid(at + 9);
    if (const qsizetype semicolon = boundary.indexOf(';'); semicolon >= 0) {
        boundary = boundary.left(semicolon);
    }
    boundary = boundary.trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2) {
        boundary = boundary.mid(1, boundary.size() - 2);
    }
    // An empty boundary, or one over 70 bytes, comes back empty, which readMultipart treats as not
    // multipart.
    return boundary.size() <= 70 ? boundary : QByteArray();
}

// `key="value"` from a Content-Disposition header.
std::optional<QByteArray> dispositionValue(const QByteArray &header, const QByteArray &key)
{
    const QByteArray needle = key + "=\"";
    qsizetype at = -1;
    for (qsizetype from = 0; (at = header.indexOf(needle, from)) >= 0; from = at + 1) {
        // The key must start the header or follow a space or ';'. So in `filename="a"; name="f"`,
        // a search for name=" skips the match inside filename=".
        if (at == 0 || header[at - 1] == ' ' || header[at - 1] == ';') {
            break;
        }
    }
    if (at < 0) {
        return std::nullopt;
    }
    const qsizetype start = at + needle.size();
    // The value runs to the next quote.
    const qsizetype end = header.indexOf('"', start);
    if (end < 0) {
        return std::nullopt;
    }
    return header.mid(start, end - start);
}

class Reader
{
public:
    // Every delimiter is a line break, two dashes and the boundary, so data is cut at
    // "\r\n--boundary" and the line break before it belongs to no value.
    Reader(QIODevice &body, QByteArray boundary, QString folder)
        : m_body(body), m_delimiter("\r\n--" + boundary), m_folder(std::move(folder))
    {
    }

    std::optional<QList<FormDataPart>> read()
    {
        // The body opens with the delimiter itself (without the leading line break).
        m_buffer = "\r\n";
        // Any preamble before the first delimiter is dropped, and a body without a delimiter
        // fails.
        if (!skipTo(m_delimiter)) {
            return fail();
        }
        QList<FormDataPart> parts;
        for (;;) {
            if (!fill(2)) {
                return fail();
            }
            // After a delimiter, "--" marks the end and a line break starts another part. Bytes
            // after the closing delimiter are never read.
            if (m_buffer.startsWith("--")) {
                return parts; // the closing delimiter
            }
            if (!m_buffer.startsWith("\r\n")) {
                return fail();
            }
            m_buffer.remove(0, 2);
            auto part = readPart();
            if (!part) {
                return fail();
            }
            parts.append(*part);
        }
    }

private:
    std::optional<QList<FormDataPart>> fail()
    {
        // Only files written by this read are removed, and the parts already parsed are dropped
        // with them.
        for (const QString &path : std::as_const(m_written)) {
            QFile::remove(path);
        }
        return std::nullopt;
    }

    bool more()
    {
        const QByteArray chunk = m_body.read(kChunk);
        m_buffer += chunk;
        // An empty read is taken as the end of the body.
        return !chunk.isEmpty();
    }

    bool fill(qsizetype bytes)
    {
        while (m_buffer.size() < bytes) {
            if (!more()) {
                return false;
            }
        }
        return true;
    }

    // Drops everything up to and including `needle`.
    bool skipTo(const QByteArray &needle)
    {
        for (;;) {
            const qsizetype at = m_buffer.indexOf(needle);
            if (at >= 0) {
                m_buffer.remove(0, at + needle.size());
                return true;
            }
            // Keeps just enough of the unmatched buffer to catch a delimiter that straddles two
            // reads.
            m_buffer = m_buffer.right(needle.size());
            if (!more()) {
                return false;
            }
        }
    }

    std::optional<FormDataPart> readPart()
    {
        qsizetype headEnd;
        while ((headEnd = m_buffer.indexOf("\r\n\r\n")) < 0) {
            // A head that passes 16 KiB without a blank line, or a body that ends first, fails the
            // read.
            if (m_buffer.size() > kMaxHead || !more()) {
                return std::nullopt;
            }
        }
        FormDataPart part;
        QByteArray disposition;
        // Only Content-Disposition is kept from the part head; other headers are read past.
        for (const QByteArray &line : m_buffer.left(headEnd).split('\n')) {
            if (line.trimmed().toLower().startsWith("content-disposition:")) {
                disposition = line.mid(line.indexOf(':') + 1).trimmed();
            }
        }
        m_buffer.remove(0, headEnd + 4);
        const auto name = dispositionValue(disposition, "name");
        if (!name) {
            return std::nullopt;
        }
        part.name = *name;
        // Any filename attribute makes a file part, even filename="" with an empty name.
        if (const auto fileName = dispositionValue(disposition, "filename")) {
            part.isFile = true;
            part.fileName = QString::fromUtf8(*fileName);
        }
        return part.isFile ? readFileBody(part) : readTextBody(part);
    }

    std::optional<FormDataPart> readTextBody(FormDataPart part)
    {
        qsizetype at;
        while ((at = m_buffer.indexOf(m_delimiter)) < 0) {
            // The value must be complete in the buffer, so more than 1 MiB without the next
            // delimiter fails.
            if (m_buffer.size() > kMaxTextValue || !more()) {
                return std::nullopt;
            }
        }
        part.value = m_buffer.left(at);
        part.size = at;
        m_buffer.remove(0, at + m_delimiter.size());
        return part;
    }

    std::optional<FormDataPart> readFileBody(FormDataPart part)
    {
        QDir().mkpath(m_folder);
        part.storedPath = QDir(m_folder).filePath(QUuid::createUuid().toString(QUuid::Id128) +
                                                  QStringLiteral(".part"));
        QFile out(part.storedPath);
        if (!out.open(QIODevice::WriteOnly)) {
            return std::nullopt;
        }
        // Recorded before any write, so fail() removes even a partly written file.
        m_written << part.storedPath;
        for (;;) {
            const qsizetype at = m_buffer.indexOf(m_delimiter);
            if (at >= 0) {
                out.write(m_buffer.constData(), at);
                part.size += at;
                m_buffer.remove(0, at + m_delimiter.size());
                return part;
            }
            // Keep a tail that may be the start of the delimiter.
            const qsizetype safe = m_buffer.size() - (m_delimiter.size() - 1);
            // With boundary "XYZ", the delimiter is 7 bytes. Of 100 buffered bytes without it, 94
            // are written and the last 6 are kept, since a delimiter cannot start any earlier.
            if (safe > 0) {
                out.write(m_buffer.constData(), safe);
                part.size += safe;
                m_buffer.remove(0, safe);
            }
            // A body that ends inside a file part fails, and fail() removes the partial file.
            if (!more()) {
                return std::nullopt;
            }
        }
    }

    QIODevice &m_body;
    QByteArray m_delimiter;
    QString m_folder;
    QByteArray m_buffer;
    QStringList m_written;
};

} // namespace

std::optional<QList<FormDataPart>> readMultipart(QIODevice &body, const QByteArray &contentType,
                                                 const QString &folder)
{
    const QByteArray boundary = boundaryOf(contentType);
    // Nothing is read from the device when the Content-Type has no usable boundary.
    if (boundary.isEmpty()) {
        return std::nullopt;
    }
    Reader reader(body, boundary, folder);
    auto parts = reader.read();
    return parts;
}

} // namespace devserver
