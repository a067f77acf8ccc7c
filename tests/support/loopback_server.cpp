#include "loopback_server.h"

#include <QTimer>

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

namespace testing {

struct LoopbackServer::Connection
{
    // Bytes received but not yet parsed as a head, including any that followed a finished body.
    QByteArray buffer;
    bool inBody = false;
    qint64 remaining = 0;
    HttpRequest request;
};

namespace {

constexpr qint64 kBodyChunk = 256 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

QList<QPair<QString, QString>> parseForm(const QByteArray &text)
{
    QList<QPair<QString, QString>> pairs;
    for (QByteArray item : text.split('&')) {
        if (item.isEmpty()) {
            continue;
        }
        // '+' becomes a space before percent-decoding, so an encoded %2B still yields a literal
        // '+'.
        item.replace('+', ' ');
        const qsizetype eq = item.indexOf('=');
        const QByteArray key = eq < 0 ? item : item.left(eq);
        // A key without '=' gets an empty value; e.g. "a=1&b" gives (a, 1) and (b, "").
        const QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1);
        pairs.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return pairs;
}

LoopbackServer::LoopbackServer(QObject *parent) : QObject(parent)
{
    // The default answers every request with 200 and an empty JSON object.
    handler = [](const HttpRequest &) { return HttpResponse{}; };
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            m_connections.insert(socket, std::make_shared<Connection>());
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_connections.remove(socket);
                socket->deleteLater();
            });
        }
    });
    m_server.listen(QHostAddress::LocalHost, 0);
}

LoopbackServer::~LoopbackServer()
{
    // Sockets must go while the connection table still exists.
    const auto sockets = m_connections.keys();
    for (QTcpSocket *socket : sockets) {
        // Disconnecting from this first keeps the disconnected handler from touching the table
        // while it is being torn down.
        socket->disconnect(this);
        delete socket;
    }
    m_connections.clear();
}

QString LoopbackServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void LoopbackServer::respondWith(const HttpResponse &response)
{
    handler = [response](const HttpRequest &) { return response; };
}

void LoopbackServer::onReadyRead(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end()) {
        return;
    }
    // The shared copy keeps this state alive even if answering drops the socket from the table
    // during the call.
    const std::shared_ptr<Connection> keep = found.value();
    Connection &c = *keep;
    for (;;) {
        if (c.inBody) {
            // Read the body as it comes, a bounded chunk at a time: read(n) reserves n bytes
            // up front, so one read of a large remainder would hold it all.
            const QByteArray chunk = socket->read(std::min<qint64>(c.remaining, kBodyChunk));
            // An empty read means nothing more has arrived yet; the next readyRead resumes inside
            // the body.
            if (chunk.isEmpty()) {
                return;
            }
            c.remaining -= chunk.size();
            c.request.bodySize += chunk.size();
            if (keepBodies) {
                c.request.body += chunk;
            }
            if (c.remaining == 0) {
                finishRequest(socket, c);
            }
            // After a finished body inBody is false, so the loop parses any buffered bytes as the
            // next request.
            continue;
        }
        c.buffer += socket->readAll();
        const qsizetype end = c.buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QList<QByteArray> lines = c.buffer.left(end).split('\n');
        const QByteArray rest = c.buffer.mid(end + 4);
        c.buffer.clear();
        c.request = HttpRequest{};
        // e.g. "GET /a%20b?x=1 HTTP/1.1" gives method GET, target "/a%20b?x=1", rawPath "/a%20b"
        // and query (x, 1).
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        c.request.method = requestLine.value(0);
        c.request.target = requestLine.value(1);
        const qsizetype question = c.request.target.indexOf('?');
        c.request.rawPath = question < 0 ? c.request.target : c.request.target.left(question);
        if (question >= 0) {
            c.request.query = parseForm(c.request.target.mid(question + 1));
        }
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // colon > 0 skips lines without a name; a header sent twice keeps only its last value.
            if (colon > 0) {
                c.request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                         lines[i].mid(colon + 1).trimmed());
            }
        }
        // A missing or unreadable Content-Length gives 0, so such a request finishes right after
        // its head.
        c.remaining = c.request.header("content-length").toLongLong();
        c.inBody = true;
        // Bytes that came with the headers belong to the body (or the next request).
        if (!rest.isEmpty()) {
            // Only the remaining bytes belong to this body; e.g. 10 remaining with 25 extra bytes
            // takes 10 and keeps 15 in buffer for the next request.
            const QByteArray own = rest.left(c.remaining);
            c.remaining -= own.size();
            c.request.bodySize += own.size();
            if (keepBodies) {
                c.request.body += own;
            }
            c.buffer = rest.mid(own.size());
        }
        if (c.remaining == 0) {
            finishRequest(socket, c);
        }
    }
}

void LoopbackServer::finishRequest(QTcpSocket *socket, Connection &c)
{
    c.inBody = false;
    requests.append(c.request);
    const HttpResponse response = handler(c.request);
    if (response.delayMs > 0) {
        // The timer is tied to the socket, so a socket that is gone before the delay ends gets
        // nothing.
        QTimer::singleShot(response.delayMs, socket,
                           [socket, response] { respond(socket, response); });
        return;
    }
    respond(socket, response);
}

void LoopbackServer::respond(QTcpSocket *socket, const HttpResponse &response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty()) {
        head += "Content-Type: " + response.contentType + "\r\n";
    }
    for (const auto &[name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    // Content-Length always states the full body, even when cutMidBody sends only half of it.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    if (response.cutMidBody) {
        // e.g. a 10-byte body sends 5 bytes before the disconnect, leaving the client 5 short.
        socket->write(head + response.body.left(response.body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    socket->write(head + response.body);
}

QList<FormPart> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    QList<FormPart> parts;
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0) {
        return parts;
    }
    // 9 is the length of "boundary="; a quoted boundary is cut at its closing quote.
    QByteArray boundary = contentType.mid(at + 9);
    if (boundary.startsWith('"')) {
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    }
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // A delimiter followed by "--" closes the body.
        if (body.mid(pos, 2) == "--") {
            break;
        }
        pos += 2; // CRLF
        // A part ends where CRLF and the next delimiter begin, so that CRLF stays out of the
        // part's body.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0) {
            break;
        }
        const QByteArray raw = body.mid(pos, next - pos);
        const qsizetype split = raw.indexOf("\r\n\r\n");
        FormPart part;
        for (const QByteArray &line : raw.left(split).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) {
                part.headers.insert(line.left(colon).trimmed().toLower(),
                                    line.mid(colon + 1).trimmed());
            }
        }
        part.body = raw.mid(split + 4);
        const QByteArray disposition = part.headers.value("content-disposition");
        const auto quoted = [&disposition](const QByteArray &key, bool *found) {
            const qsizetype k = disposition.indexOf("; " + key + "=\"");
            *found = k >= 0;
            if (k < 0) {
                return QByteArray();
            }
            // Skips "; ", the key and '="', which is 4 characters beyond the key's length.
            const qsizetype start = k + key.size() + 4;
            return disposition.mid(start, disposition.indexOf('"', start) - start);
        };
        bool named = false;
        part.name = quoted("name", &named);
        // The search text "; filename=" cannot match the search for "; name=", and hasFileName
        // tells an empty file name apart from none at all.
        part.fileName = quoted("filename", &part.hasFileName);
        parts.append(part);
        // Steps over the CRLF so the next search lands on the delimiter itself.
        pos = next + 2;
    }
    return parts;
}

} // namespace testing
