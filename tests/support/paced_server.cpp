/*
 * Serves one fixed PacedAnswer to every connection in small pieces: the head first, then the body
 * repeated repeats times, pieceBytes at a time, one piece per pauseMs tick. Each connection's
 * timer starts on its first request bytes and drives pump, which skips a tick while earlier bytes
 * still wait to be written. m_hungUp notes whether any client disconnected before its answer
 * ended.
 */
#include "paced_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace testing {

struct PacedServer::Connection
{
    QTcpSocket *socket = nullptr;
    QTimer pace;
    qint64 at = 0; // into head + body × repeats
    bool started = false;
    bool ended = false;
};

PacedServer::PacedServer(PacedAnswer answer, QObject *parent)
    : QObject(parent), m_answer(std::move(answer))
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto connection = std::make_shared<Connection>();
            connection->socket = socket;
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); // small pieces go at once
            Connection *c = connection.get();
            c->pace.setInterval(m_answer.pauseMs);
            connect(&c->pace, &QTimer::timeout, this, [this, c] { pump(*c); });
            connect(socket, &QTcpSocket::readyRead, this, [c] {
                c->socket->readAll(); // any request gets the same answer
                if (!c->started) {
                    c->started = true;
                    c->pace.start();
                }
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, c] {
                // Once set, m_hungUp stays true for the rest of the server's life.
                m_hungUp = m_hungUp || !c->ended;
                c->pace.stop();
            });
            m_connections.append(connection);
        }
    });
    m_server.listen(QHostAddress::LocalHost, 0);
}

PacedServer::~PacedServer()
{
    for (const auto &connection : std::as_const(m_connections)) {
        connection->socket->disconnect(this);
        delete connection->socket;
    }
}

QString PacedServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void PacedServer::pump(Connection &c)
{
    const qint64 total = m_answer.head.size() + m_answer.body.size() * m_answer.repeats;
    if (c.ended || c.socket->bytesToWrite() > 0) { // the client sets the pace
        return;
    }
    // Only the first piece carries the head, on top of pieceBytes of body; e.g. a 20-byte head
    // with pieceBytes 8 sends 28 bytes first, then 8 per tick.
    QByteArray piece = c.at == 0 ? m_answer.head : QByteArray();
    c.at += piece.size();
    const qint64 pieceEnd = piece.size() + m_answer.pieceBytes;
    while (piece.size() < pieceEnd && c.at < total) {
        // The position in the body wraps at its length, so the body repeats; a single part never
        // crosses the body's end.
        const qint64 offset = (c.at - m_answer.head.size()) % m_answer.body.size();
        const QByteArray part = m_answer.body.mid(
            offset, std::min<qint64>(pieceEnd - piece.size(), m_answer.body.size() - offset));
        piece += part;
        c.at += part.size();
    }
    // m_sent adds up what write accepted, across all connections.
    m_sent += c.socket->write(piece);
    c.socket->flush(); // into the connection now, a piece at a time
    if (c.at == total) {
        c.ended = true;
        c.pace.stop();
        if (m_answer.closeAtEnd) {
            c.socket->disconnectFromHost();
        }
    }
}

} // namespace testing
