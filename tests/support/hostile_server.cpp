/*
 * Runs an HTTP server on a thread of its own that answers each request, by path prefix, with a
 * scripted HostileAnswer that may be huge, trickled or a redirect. The Worker owns the listening
 * socket, the answer list and the counters, and the test thread reaches them only under the
 * Worker's mutex. The constructor moves the Worker and its server to the thread and blocks until
 * listening has started, so the port is known on return.
 */
#include "hostile_server.h"

#include <QHostAddress>
#include <QList>
#include <QMutexLocker>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace testing {

namespace {

constexpr qint64 kChunk = 64 * 1024;
// pump stops queueing once 256 KiB wait to be written, so at most one more 64 KiB chunk sits above
// that.
constexpr qint64 kMaxQueued = 4 * kChunk; // keeps the server's own memory small

} // namespace

HostileAnswer HostileAnswer::ok(const QByteArray &body, qint64 length)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
    if (length >= 0) {
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    return HostileAnswer{head + "\r\n", body, -1, 0, {}};
}

HostileAnswer HostileAnswer::padded(const QByteArray &document, qint64 total, char filler)
{
    // The body is 64 KiB of filler, repeated after document until total bytes are out; e.g. total
    // 200000 with a 10-byte document sends those 10 bytes, then 199990 filler bytes.
    HostileAnswer answer = ok(QByteArray(64 * 1024, filler), total);
    answer.first = document;
    answer.total = total;
    return answer;
}

HostileAnswer HostileAnswer::redirect(const QByteArray &location)
{
    return HostileAnswer{"HTTP/1.1 302 Found\r\nLocation: " + location +
                             "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                         {},
                         -1,
                         0,
                         {}};
}

class HostileServer::Worker : public QObject
{
public:
    mutable QMutex mutex;
    // Newest first: answer() prepends and respond takes the first prefix that matches, so a later
    // rule for "/a" shadows an earlier one for "/ab".
    QList<QPair<QByteArray, HostileAnswer>> answers;
    QHash<QByteArray, int> counts;
    int open = 0;
    int most = 0;
    QTcpServer server; // last, so its connections close while the counts still exist

    void start()
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                accept(socket);
            }
        });
    }

private:
    void accept(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            // Once a head has been answered, later bytes on that socket are drained and ignored,
            // so a connection gets one answer.
            if (socket->property("answered").toBool()) {
                socket->readAll(); // a request body: not looked at
                return;
            }
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n")) {
                return;
            }
            socket->setProperty("answered", true);
            // The target is the second word of the request line, e.g. "/feed?x=1" from "GET
            // /feed?x=1 HTTP/1.1"; the query is cut off before matching.
            const QByteArray target = buffer->left(buffer->indexOf("\r\n")).split(' ').value(1);
            const qsizetype query = target.indexOf('?');
            respond(socket, query < 0 ? target : target.left(query));
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void respond(QTcpSocket *socket, QByteArray path)
    {
        // A proxy request names the whole address: only its path counts here.
        if (path.startsWith("http")) {
            path = path.mid(path.indexOf('/', path.indexOf("//") + 2));
        }
        HostileAnswer answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", {}, -1, 0, {}};
        {
            QMutexLocker lock(&mutex);
            for (const auto &[start, candidate] : answers) {
                if (path.startsWith(start)) {
                    answer = candidate;
                    counts[start] += 1;
                    break;
                }
            }
            // open rises here and falls when the socket is destroyed, so most is the peak of
            // answers in flight together.
            most = std::max(most, ++open);
        }
        connect(socket, &QObject::destroyed, this, [this] {
            QMutexLocker lock(&mutex);
            --open;
        });
        socket->write(answer.head);
        // A total of -1 means first plus one body; otherwise the stream runs to exactly total
        // bytes, repeating body.
        const qint64 total =
            answer.total < 0 ? answer.first.size() + answer.body.size() : answer.total;
        auto sent = std::make_shared<qint64>(0);
        const auto finish = [socket] { socket->disconnectFromHost(); };
        if ((answer.body.isEmpty() && answer.first.isEmpty()) || total == 0) {
            finish();
            return;
        }
        // The stream is `first`, then `body` over and over.
        const auto pieceAt = [first = answer.first, body = answer.body](qint64 offset,
                                                                        qint64 size) {
            QByteArray piece;
            if (offset < first.size()) {
                piece = first.mid(offset, size);
            }
            while (piece.size() < size && !body.isEmpty()) {
                // The offset past first, folded into body; e.g. first of 10 bytes, body of 4,
                // offset 15 gives at = 5 % 4 = 1.
                const qint64 at = (offset + piece.size() - first.size()) % body.size();
                piece += body.mid(at, std::min<qint64>(size - piece.size(), body.size() - at));
            }
            return piece;
        };
        if (answer.trickleMs > 0) {
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [=] {
                socket->write(pieceAt(*sent, 1));
                if (++*sent >= total) {
                    timer->stop();
                    finish();
                }
            });
            timer->start(answer.trickleMs);
            return;
        }
        const auto pump = [=] {
            // It refills only while less than kMaxQueued is waiting, and bytesWritten calls pump
            // again as the client drains, so the client's reading sets the pace.
            while (*sent < total && socket->bytesToWrite() < kMaxQueued) {
                const qint64 size = std::min(kChunk, total - *sent);
                socket->write(pieceAt(*sent, size));
                *sent += size;
            }
            if (*sent >= total && socket->bytesToWrite() == 0) {
                finish();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        pump();
    }
};

HostileServer::HostileServer() : m_worker(new Worker)
{
    m_worker->moveToThread(&m_thread);
    // The server is a member, not a child, of the Worker, so it has to be moved separately for its
    // sockets to live on that thread.
    m_worker->server.moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->start(); }, Qt::BlockingQueuedConnection);
    m_port = m_worker->server.serverPort();
}

HostileServer::~HostileServer()
{
    QMetaObject::invokeMethod(
        m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString HostileServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void HostileServer::answer(const QByteArray &pathStart, const HostileAnswer &answer)
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->answers.prepend({pathStart, answer});
}

int HostileServer::requestCount(const QByteArray &pathStart) const
{
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->counts.value(pathStart);
}

int HostileServer::mostAtOnce() const
{
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->most;
}

} // namespace testing
