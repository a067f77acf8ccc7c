/*
 * Sends one multipart/form-data POST over a raw TCP or TLS socket that it opens itself, with the
 * body held as a list of segments: fixed bytes, or devices that are read on demand. addText and
 * addFile must come before start, because start appends the closing boundary and adds up every
 * segment's size for Content-Length. Once the socket is connected, or encrypted for https, the
 * request head is written and pump fills the socket up to a high-water mark; each bytesWritten
 * refills it and reports progress. Incoming bytes go to the HttpAnswerReader, whose state settle
 * turns into an outcome. finish is the single end point: it records the result, drops the socket
 * and queues finished().
 */
#include "multipart_upload.h"

#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>

namespace videos {

namespace {

// Reads of 64 KB keep the system calls few and the socket's buffer chunks small (large ones
// are mapped and unmapped one by one); the high-water mark keeps memory flat.
constexpr qint64 kChunk = 64 * 1024;
// pump checks the mark before each write, so the unsent buffer can exceed 1 MB by at most one 64
// KB chunk or one whole text segment.
constexpr qint64 kHighWater = 1024 * 1024;

// Form-data part headers quote names; a quote or line break in a name must not end the
// header early.
QByteArray quoted(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    // A name such as a"b becomes the header value "a%22b", so the quote that closes the value
    // stays the only one.
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

QByteArray randomBoundary()
{
    // Twelve random bytes are filled as three 32-bit words and hex-encoded to 24 characters, which
    // makes a 40-character boundary.
    QByteArray bytes(12, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 3);
    return "videos-boundary-" + bytes.toHex();
}

QNetworkReply::NetworkError networkError(QAbstractSocket::SocketError error)
{
    // All four proxy errors collapse to ProxyConnectionRefusedError, and any socket error not
    // listed becomes UnknownNetworkError.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
        return QNetworkReply::ProxyConnectionRefusedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

// The boundary is picked once, so every part header and the closing delimiter use the same one;
// the answer reader is sized by limits.bytes.
MultipartUpload::MultipartUpload(QUrl url, QList<QPair<QByteArray, QByteArray>> headers,
                                 AnswerLimits limits, QObject *parent)
    : QObject(parent), m_url(std::move(url)), m_headers(std::move(headers)),
      m_boundary(randomBoundary()), m_answer(limits.bytes), m_limits(limits)
{
    // Single-shot, and restarted at every sign of progress, so it fires only after one whole quiet
    // span of silenceMs.
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] {
        finish(QNetworkReply::TimeoutError, QStringLiteral("the server sent nothing for too long"));
    });
}

MultipartUpload::~MultipartUpload()
{
    if (m_socket) {
        // Disconnecting first keeps abort's own disconnected and error signals from reaching
        // onClosed or finish while this object is being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void MultipartUpload::addText(const QString &name, const QString &value)
{
    Segment part;
    // Each part ends in CRLF, and the next part's "--boundary" completes the delimiter after it.
    part.bytes = "--" + m_boundary + "\r\nContent-Disposition: form-data; name=" + quoted(name) +
                 "\r\n\r\n" + value.toUtf8() + "\r\n";
    m_segments.push_back(std::move(part));
}

void MultipartUpload::addFile(const QString &name, const QString &fileName,
                              std::unique_ptr<QIODevice> device)
{
    // A file takes three segments: its header bytes, the owned device (whose size() counts toward
    // the total), and the CRLF that ends the part.
    Segment head;
    head.bytes = "--" + m_boundary + "\r\nContent-Disposition: form-data; name=" + quoted(name) +
                 "; filename=" + quoted(fileName) +
                 "\r\nContent-Type: application/octet-stream\r\n\r\n";
    m_segments.push_back(std::move(head));
    Segment content;
    content.device = std::move(device);
    m_segments.push_back(std::move(content));
    Segment end;
    end.bytes = "\r\n";
    m_segments.push_back(std::move(end));
}

QByteArray MultipartUpload::requestHead() const
{
    QByteArray target = m_url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) {
        target = "/";
    }
    if (m_url.hasQuery()) {
        target += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
    }
    QByteArray head =
        "POST " + target + " HTTP/1.1\r\nHost: " +
        m_url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    for (const auto &[name, value] : m_headers) {
        // A line break in a value would start a header of its own.
        if (!name.contains('\r') && !name.contains('\n') && !value.contains('\r') &&
            !value.contains('\n')) {
            head += name + ": " + value + "\r\n";
        }
    }
    // Content-Length is m_total, so the head is only correct after start has added up the
    // segments. Connection: close lets the end of the stream mark the end of the answer.
    head += "Content-Type: multipart/form-data; boundary=" + m_boundary +
            "\r\nContent-Length: " + QByteArray::number(m_total) + "\r\nConnection: close\r\n\r\n";
    return head;
}

void MultipartUpload::start()
{
    Segment closing;
    // The closing delimiter is 2 + 40 + 4 = 46 bytes. A 100-byte text part plus a file of 150 +
    // 1000 + 2 bytes gives a total of 1298.
    closing.bytes = "--" + m_boundary + "--\r\n";
    m_segments.push_back(std::move(closing));
    m_total = 0;
    for (const Segment &segment : m_segments) {
        m_total += segment.size();
    }

    // Only the "https" scheme uses TLS; every other scheme is sent as plain TCP.
    const bool secure = m_url.scheme() == QLatin1String("https");
    if (secure) {
        m_socket = std::make_unique<QSslSocket>();
    } else {
        m_socket = std::make_unique<QTcpSocket>();
    }
    // The head and the first pump wait for this lambda, so nothing is written before the
    // connection (and for TLS the handshake) is up.
    const auto begin = [this] {
        m_silence.start(m_limits.silenceMs);
        m_socket->write(requestHead());
        pump();
    };
    if (secure) {
        connect(static_cast<QSslSocket *>(m_socket.get()), &QSslSocket::encrypted, this, begin);
    } else {
        connect(m_socket.get(), &QTcpSocket::connected, this, begin);
    }
    connect(m_socket.get(), &QTcpSocket::bytesWritten, this, [this] {
        m_silence.start(m_limits.silenceMs);
        // m_queued counts body bytes only, while bytesToWrite also counts a head that is still
        // pending. With a 300-byte head, 64 KB queued and 64 KB + 300 unsent, the difference is
        // -300, which is clamped to 0.
        Q_EMIT sent(std::max<qint64>(0, m_queued - m_socket->bytesToWrite()), m_total);
        pump();
    });
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &MultipartUpload::onReadyRead);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, &MultipartUpload::onClosed);
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) {
                // A remote close is routed through onClosed, so an answer that has already fully
                // arrived still counts.
                if (error == QAbstractSocket::RemoteHostClosedError) {
                    onClosed(); // the answer may be whole: the server closes after it
                } else {
                    finish(networkError(error), m_socket->errorString());
                }
            });

    // Started before connecting, so a connect or TLS handshake that hangs also times out.
    m_silence.start(m_limits.silenceMs);
    const QString host = m_url.host();
    if (secure) {
        static_cast<QSslSocket *>(m_socket.get())
            ->connectToHostEncrypted(host, quint16(m_url.port(443)));
    } else {
        m_socket->connectToHost(host, quint16(m_url.port(80)));
    }
}

void MultipartUpload::abort()
{
    finish(QNetworkReply::OperationCanceledError, QStringLiteral("the upload was cancelled"));
}

void MultipartUpload::pump()
{
    // The loop stops once the upload has ended, the whole body is queued, or the socket holds 1 MB
    // unsent; the next bytesWritten resumes it.
    while (!m_done && !m_bodyDone && m_socket->bytesToWrite() < kHighWater) {
        if (m_segment == m_segments.size()) {
            // Set once every segment, the closing one included, is queued, so later bytesWritten
            // calls do no more work.
            m_bodyDone = true;
            break;
        }
        Segment &segment = m_segments[m_segment];
        if (!segment.device) {
            m_socket->write(segment.bytes);
            m_queued += segment.bytes.size();
            ++m_segment;
            continue;
        }
        // A 150 KB file is read as 64 KB, 64 KB and 22 KB over three passes.
        const qint64 wanted = std::min(kChunk, segment.size() - m_segmentOffset);
        // An empty file gives a wanted of 0, so nothing is read and the check below moves on at
        // once.
        if (wanted > 0) {
            if (m_chunk.size() < kChunk) {
                // The buffer is allocated on first use and reused for every read after that.
                m_chunk.resize(kChunk); // one buffer for the whole upload
            }
            const qint64 got = segment.device->read(m_chunk.data(), wanted);
            // A read of 0 or an error before the device's size is reached ends the upload, since
            // the announced Content-Length could no longer be met.
            if (got <= 0) {
                finish(QNetworkReply::UnknownNetworkError, segment.device->errorString());
                return;
            }
            m_socket->write(m_chunk.constData(), got);
            m_queued += got;
            m_segmentOffset += got;
        }
        if (m_segmentOffset >= segment.size()) {
            ++m_segment;
            m_segmentOffset = 0;
        }
    }
}

void MultipartUpload::onReadyRead()
{
    m_silence.start(m_limits.silenceMs);
    // An answer may come before the body is all sent (a refusal): it is the answer.
    settle(m_answer.feed(m_socket->readAll()), false);
}

void MultipartUpload::onClosed()
{
    if (m_done) {
        return;
    }
    // The last buffered bytes are fed before close(), so an answer that ends with the stream can
    // still come out Complete.
    m_answer.feed(m_socket->readAll());
    settle(m_answer.close(), true);
}

void MultipartUpload::settle(HttpAnswerReader::State state, bool closed)
{
    switch (state) {
    case HttpAnswerReader::State::Complete:
        // The status can be any HTTP status, an error status included, while the transport error
        // stays NoError.
        m_status = m_answer.status();
        m_body = m_answer.takeBody();
        finish(QNetworkReply::NoError, {});
        break;
    case HttpAnswerReader::State::TooLarge:
        finish(QNetworkReply::ProtocolFailure,
               QStringLiteral("the answer is larger than any answer may be"));
        break;
    case HttpAnswerReader::State::Malformed:
        finish(QNetworkReply::ProtocolFailure, QStringLiteral("the answer is not HTTP"));
        break;
    case HttpAnswerReader::State::Reading:
        // A reader still waiting is only a failure once the connection has closed; otherwise more
        // bytes may yet come.
        if (closed) {
            finish(QNetworkReply::RemoteHostClosedError,
                   QStringLiteral("the connection closed before the whole answer came"));
        }
        break;
    }
}

void MultipartUpload::finish(QNetworkReply::NetworkError error, const QString &text)
{
    // The first call wins, so a later timeout, socket error or abort cannot overwrite a result.
    if (m_done) {
        return;
    }
    m_done = true;
    m_silence.stop();
    m_error = error;
    m_errorString = text;
    if (error != QNetworkReply::NoError) {
        // On failure, any partial status or body is wiped, so callers never see half an answer.
        m_status = 0;
        m_body.clear();
    }
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    // Later: whoever awaits may delete this object when it hears of the end.
    QMetaObject::invokeMethod(this, &MultipartUpload::finished, Qt::QueuedConnection);
}

} // namespace videos
