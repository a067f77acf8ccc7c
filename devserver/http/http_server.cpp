/*
 * Serves HTTP/1.1 on the loopback interface from one QTcpServer, keeping per-socket state in a
 * Connection that m_connections owns through a shared pointer. Bytes flow from onReadyRead through
 * readHead and readBody into handle, which calls the dispatch callback and hands its Response to
 * send. File answers continue in pumpFile on each bytesWritten, and finishExchange either closes
 * the socket or rearms it for the next request. One single-shot deadline per connection is the
 * idle timer between requests and the read timer during one, and onTimeout decides from the
 * connection's flags what its expiry means. Refusals go through refuse, which forces a close and,
 * for an oversized body, drains it first.
 */
#include "http_server.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>
#include <QWebSocketServer>

Q_LOGGING_CATEGORY(lcHttp, "devserver.http", QtInfoMsg)

namespace devserver {

namespace {
// A head must fit in 64 KiB, bodies above 1 MiB are spooled to disk, and reads and file writes
// move at most 256 KiB at a time.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qint64 kSpoolAbove = 1024 * 1024;
constexpr qint64 kChunk = 256 * 1024;
// Room for a whole head (so an oversized one is still seen) and one body chunk.
constexpr qint64 kReadBufferBytes = kMaxHeadBytes + kChunk;
} // namespace

// Per-socket state of the request being read and the answer being sent. inHead, inBody, responding
// and discard together tell onTimeout which stage the connection is in.
struct HttpServer::Connection
{
    Request request;
    bool inBody = false;
    bool responding = false;
    bool closeAfter = false;
    // Body bytes still expected from Content-Length. Reaching zero while inBody hands the request
    // to handle.
    qint64 remaining = 0;
    std::unique_ptr<QFile> spool;
    std::unique_ptr<QFile> file; // the file being answered
    qint64 fileLeft = 0;
    QElapsedTimer clock;
    bool inHead = false; // the first bytes of a request head have come
    qint64 discard = 0;  // body bytes of a refused request still to read before closing
    QTimer deadline;     // idle between requests, or reading a request

    ~Connection()
    {
        if (spool) {
            spool->remove(); // the body never finished: nobody will read it
        }
    }
};

HttpServer::HttpServer(QString spoolDir, qint64 maxBodyBytes, QObject *parent)
    : QObject(parent), m_webSockets(new QWebSocketServer(QStringLiteral("videos-devserver"),
                                                         QWebSocketServer::NonSecureMode, this)),
      m_spoolDir(std::move(spoolDir)), m_maxBodyBytes(maxBodyBytes)
{
    // Spool files left by an earlier run are cleared here, before any connection can start a new
    // one.
    QDir().mkpath(m_spoolDir);
    removeStaleSpool();
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            const auto c = std::make_shared<Connection>();
            m_connections.insert(socket, c);
            // The capped read buffer is what holds a fast sender back by TCP while its answer is
            // pending.
            socket->setReadBufferSize(kReadBufferBytes);
            c->deadline.setSingleShot(true);
            connect(&c->deadline, &QTimer::timeout, this, [this, socket] { onTimeout(socket); });
            // Each connection starts on the idle deadline. onReadyRead switches it to the read
            // deadline at the first byte of a head.
            c->deadline.start(m_idleTimeoutMs);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            // Only a file answer needs bytesWritten: it refills the socket's queue as that queue
            // drains.
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
                if (const auto c = m_connections.value(socket); c && c->file) {
                    pumpFile(socket, *c);
                }
            });
            // Removing the entry drops the map's reference to the Connection. Calls already
            // running hold their own copy.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_connections.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

HttpServer::~HttpServer()
{
    // Signals from sockets to this object are cut first, so their lambdas, which capture `this`,
    // cannot run while the members are torn down.
    for (QTcpSocket *socket : m_connections.keys()) {
        socket->disconnect(this);
    }
    m_connections.clear();
}

bool HttpServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void HttpServer::setTimeouts(int readMs, int idleMs)
{
    m_readTimeoutMs = readMs;
    m_idleTimeoutMs = idleMs;
}

void HttpServer::removeStaleSpool()
{
    // Bodies of a run that ended mid-request: only whole requests ever leave this folder.
    QDir spool(m_spoolDir);
    for (const QString &name : spool.entryList(QDir::Files | QDir::Hidden)) {
        spool.remove(name);
    }
}

void HttpServer::onReadyRead(QTcpSocket *socket)
{
    // A second reference keeps the Connection alive for this call even if its map entry is removed
    // meanwhile. A socket no longer in the map, such as one handed to the WebSocket server, is
    // ignored.
    const auto keep = m_connections.value(socket);
    if (!keep) {
        return;
    }
    Connection &c = *keep;
    // While a refused body is being dropped, nothing else is parsed.
    if (c.discard > 0) {
        drain(socket, c);
        return;
    }
    // Pipelined requests wait while an answer is pending; finishExchange queues another pass for
    // bytes already buffered.
    while (!c.responding && socket->bytesAvailable() > 0) {
        if (!c.inBody && !c.inHead) {
            // The head gets one deadline from its first byte: dribbling it does not extend it.
            c.inHead = true;
            c.deadline.start(m_readTimeoutMs);
        }
        if (!c.inBody) {
            // A false result means the head is incomplete, refused or handed off, and the loop
            // must stop.
            if (!readHead(socket, c)) {
                return;
            }
        } else {
            readBody(socket, c);
        }
        // A request with no body (remaining is 0 straight after the head) is handled in the same
        // pass.
        if (c.inBody && c.remaining == 0) {
            c.inBody = false;
            handle(socket, c);
        }
    }
}

bool HttpServer::readHead(QTcpSocket *socket, Connection &c)
{
    // Peeking leaves an incomplete head in the socket, to be read again with the next bytes. It
    // also leaves a WebSocket handshake intact for its server.
    const QByteArray peeked = socket->peek(kMaxHeadBytes);
    const qsizetype end = peeked.indexOf("\r\n\r\n");
    if (end < 0) {
        // With 64 KiB peeked and still no blank line, the head cannot fit, so it is answered with
        // 431 and the connection is closed.
        if (peeked.size() >= kMaxHeadBytes) {
            refuse(socket, 431, QStringLiteral("Request head too large."));
        }
        return false;
    }
    const QList<QByteArray> lines = peeked.left(end).split('\n');
    Request r;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    r.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    // The path keeps its percent-encoding; only the query is decoded, through QUrlQuery.
    r.rawPath = question < 0 ? target : target.left(question);
    if (question >= 0) {
        // A '+' becomes %20 first, because QUrlQuery reads '+' literally while form-style queries
        // mean a space by it.
        r.query.setQuery(QString::fromUtf8(target.mid(question + 1).replace('+', "%20")));
    }
    // Header names are lower-cased for Request::header. A line without a name before its colon is
    // skipped, and a repeated header keeps its last value.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            r.headers.insert(lines[i].left(colon).trimmed().toLower(),
                             lines[i].mid(colon + 1).trimmed());
        }
    }
    r.peer = socket->peerAddress();

    if (r.header("upgrade").toLower() == "websocket") {
        // The WebSocket server reads the handshake itself: leave the bytes in the socket.
        socket->disconnect(this);
        m_connections.remove(socket);
        // Removing the entry destroys the Connection together with its deadline. A read buffer
        // size of zero lifts the cap for the WebSocket side.
        socket->setReadBufferSize(0);
        m_webSockets->handleConnection(socket);
        // The handshake bytes are already buffered and would not raise readyRead again, so the
        // signal is re-emitted once the event loop runs.
        QMetaObject::invokeMethod(
            socket, [socket] { Q_EMIT socket->readyRead(); }, Qt::QueuedConnection);
        return false;
    }

    // Only now is the head consumed, including the four bytes of the blank line.
    socket->read(end + 4);
    c.inHead = false;
    // The body gets a fresh read deadline, which readBody restarts on each chunk.
    c.deadline.start(m_readTimeoutMs);
    c.request = std::move(r);
    c.clock.start();
    c.closeAfter = c.request.header("connection").toLower() == "close";
    // Any Transfer-Encoding is refused, since the body length is taken from Content-Length alone.
    if (!c.request.header("transfer-encoding").isEmpty()) {
        refuse(socket, 501, QStringLiteral("Chunked request bodies are not supported."));
        return false;
    }
    // A missing or unparsable Content-Length reads as 0, meaning no body.
    c.remaining = c.request.header("content-length").toLongLong();
    // A negative length is refused with nothing to drain. A positive one over the limit, such as 3
    // GB against a 2 GB cap, is drained in full before the close.
    if (c.remaining < 0 || c.remaining > m_maxBodyBytes) {
        // The sender is still sending: closing now, with its bytes unread, would reset the
        // connection and lose the answer. Its body is read and dropped first.
        c.discard = std::max<qint64>(c.remaining, 0);
        refuse(socket, 413, QStringLiteral("The file is too large."));
        return false;
    }
    // Bodies up to 1 MiB stay in memory; a 5 MB upload goes to a body-XXXXXX file in the spool
    // folder.
    if (c.remaining > kSpoolAbove) {
        auto spool = std::make_unique<QTemporaryFile>(
            QDir(m_spoolDir).filePath(QStringLiteral("body-XXXXXX")));
        // The file must outlive the QTemporaryFile object: its path travels in Request::bodyFile,
        // and handle deletes it after dispatch.
        spool->setAutoRemove(false);
        if (!spool->open()) {
            refuse(socket, 500, QStringLiteral("Cannot store the request body."));
            return false;
        }
        c.request.bodyFile = spool->fileName();
        c.spool = std::move(spool);
    }
    c.inBody = true;
    return true;
}

void HttpServer::readBody(QTcpSocket *socket, Connection &c)
{
    // Reads no more than the body still owed, so bytes of a following pipelined request stay in
    // the socket. With 300 KiB remaining, the body is taken as 256 KiB and then 44 KiB, or in
    // smaller pieces if less has arrived.
    const QByteArray chunk = socket->read(std::min(c.remaining, kChunk));
    c.remaining -= chunk.size();
    c.request.bodySize += chunk.size();
    c.deadline.start(m_readTimeoutMs); // a body may take long, as long as it keeps coming
    if (c.spool) {
        c.spool->write(chunk);
    } else {
        c.request.body += chunk;
    }
}

void HttpServer::handle(QTcpSocket *socket, Connection &c)
{
    // Closing flushes the spool so the handler sees the whole body. Resetting the pointer keeps
    // the Connection destructor from deleting the file.
    if (c.spool) {
        c.spool->close();
        c.spool.reset();
    }
    c.responding = true;
    // From here the request is complete, so no read timeout may turn it into a 408 while the
    // handler or an injected delay runs.
    c.deadline.stop();
    Response response =
        m_dispatch ? m_dispatch(c.request) : Response::error(404, QStringLiteral("Not found."));
    if (!c.request.bodyFile.isEmpty()) {
        QFile::remove(c.request.bodyFile); // a handler that keeps the body has moved it away
    }
    // The socket can be deleted during an injected delay (disconnected calls deleteLater), so the
    // answer holds a QPointer and looks the Connection up again.
    const QPointer<QTcpSocket> guard(socket);
    const auto answer = [this, guard, response] {
        if (!guard) {
            return;
        }
        if (const auto c = m_connections.value(guard)) {
            send(guard, *c, response);
        }
    };
    // A delayed answer leaves responding set, so the connection reads nothing until the answer is
    // sent.
    if (response.delayMs > 0) {
        QTimer::singleShot(response.delayMs, this, answer);
    } else {
        answer();
    }
}

void HttpServer::send(QTcpSocket *socket, Connection &c, const Response &response)
{
    qint64 length = response.body.size();
    // A file that cannot be opened or seeked is answered with a JSON 404 instead; the recursive
    // call takes the body path.
    if (!response.filePath.isEmpty()) {
        c.file = std::make_unique<QFile>(response.filePath);
        if (!c.file->open(QIODevice::ReadOnly) || !c.file->seek(response.fileOffset)) {
            c.file.reset();
            send(socket, c, Response::error(404, QStringLiteral("Not found.")));
            return;
        }
        // A fileLength of -1 means up to the end: a 1000-byte file at offset 200 sends 800 bytes.
        length =
            response.fileLength >= 0 ? response.fileLength : c.file->size() - response.fileOffset;
        c.fileLeft = length;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty()) {
        head += "Content-Type: " + response.contentType + "\r\n";
    }
    // Handler headers go out as given, after Content-Type and before Date and Content-Length.
    for (const auto &[name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "Date: " + httpDate(QDateTime::currentDateTimeUtc()) + "\r\n";
    if (response.status != 304) { // it has no body; a length would describe the stored one
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    // Set both by a request asking to close and by every refusal.
    if (c.closeAfter) {
        head += "Connection: close\r\n";
    }
    head += "\r\n";
    qCInfo(lcHttp).noquote() << c.request.method << QString::fromUtf8(c.request.rawPath)
                             << response.status << QStringLiteral("%1ms").arg(c.clock.elapsed());
    // Content-Length announced the whole body, but only half of it follows before the close. A
    // file answer is dropped unsent.
    if (response.cutMidBody) {
        socket->write(head + response.body.left(response.body.size() / 2));
        c.file.reset();
        socket->disconnectFromHost();
        return;
    }
    // A small body goes out whole. A file is only started here and is continued from bytesWritten.
    socket->write(head);
    if (c.file) {
        pumpFile(socket, c);
        return;
    }
    socket->write(response.body);
    finishExchange(socket, c);
}

void HttpServer::pumpFile(QTcpSocket *socket, Connection &c)
{
    // Keep a few chunks queued: the file is never read whole into memory.
    while (c.fileLeft > 0 && socket->bytesToWrite() < 4 * kChunk) {
        // Each pass adds at most one 256 KiB chunk and stops once 1 MiB is queued.
        const QByteArray chunk = c.file->read(std::min(c.fileLeft, kChunk));
        if (chunk.isEmpty()) {
            socket->disconnectFromHost(); // the file shrank under us
            return;
        }
        c.fileLeft -= chunk.size();
        socket->write(chunk);
    }
    // Reached either in this call or in a later one from bytesWritten; the exchange ends only when
    // the last chunk is queued.
    if (c.fileLeft == 0) {
        c.file.reset();
        finishExchange(socket, c);
    }
}

void HttpServer::finishExchange(QTcpSocket *socket, Connection &c)
{
    // Clearing responding and the request readies the connection for a pipelined request.
    c.responding = false;
    c.request = Request{};
    // After a 413, the rest of the oversized body is read and dropped under the read deadline
    // before closing, so the client can still read the answer.
    if (c.closeAfter && c.discard > 0) {
        c.deadline.start(m_readTimeoutMs);
        drain(socket, c);
        return;
    }
    if (c.closeAfter) {
        socket->disconnectFromHost();
        return;
    }
    // Between requests, the idle deadline applies again.
    c.deadline.start(m_idleTimeoutMs);
    // Bytes that arrived while answering raise no new readyRead, so a parse pass is queued. The
    // QPointer skips that pass if the socket is gone by then.
    if (socket->bytesAvailable() > 0) {
        QMetaObject::invokeMethod(
            this,
            [this, guard = QPointer<QTcpSocket>(socket)] {
                if (guard) {
                    onReadyRead(guard);
                }
            },
            Qt::QueuedConnection);
    }
}

void HttpServer::drain(QTcpSocket *socket, Connection &c)
{
    while (c.discard > 0 && socket->bytesAvailable() > 0) {
        // skip discards bytes without copying them, never more than the body still owed or than
        // what is buffered.
        c.discard -= socket->skip(std::min(c.discard, socket->bytesAvailable()));
    }
    c.deadline.start(m_readTimeoutMs); // a sender that stalls is cut off
    // Once the whole refused body is gone, the connection is closed gracefully.
    if (c.discard <= 0) {
        c.discard = 0;
        socket->disconnectFromHost();
    }
}

void HttpServer::refuse(QTcpSocket *socket, int status, const QString &message)
{
    const auto c = m_connections.value(socket);
    if (!c) {
        return;
    }
    // Every refusal closes the connection after its answer, and setting responding stops the read
    // loop in onReadyRead.
    c->closeAfter = true;
    c->inBody = false;
    c->inHead = false;
    c->responding = true;
    c->deadline.stop();
    send(socket, *c, Response::error(status, message));
}

void HttpServer::onTimeout(QTcpSocket *socket)
{
    const auto c = m_connections.value(socket);
    // A drained body that stops arriving is aborted outright rather than answered, since its
    // answer was already sent before draining began.
    if (c && c->discard > 0) {
        socket->abort(); // the refused body stopped coming
        return;
    }
    // An expiry while an answer is pending is ignored.
    if (!c || c->responding) {
        return;
    }
    // A connection stalled mid-request gets a 408 and a close; an idle one is simply closed.
    if (c->inHead || c->inBody) {
        refuse(socket, 408, QStringLiteral("The request took too long."));
    } else {
        socket->disconnectFromHost();
    }
}

} // namespace devserver
