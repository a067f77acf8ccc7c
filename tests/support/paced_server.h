#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <memory>

namespace testing {

// What a PacedServer sends on each connection once a request has come: `head`, then `body`
// `repeats` times, `pieceBytes` at a time with `pauseMs` between pieces (a piece leaves only
// once the one before it has; the head goes whole, as the first), then it closes or, without
// `closeAtEnd`, goes silent.
struct PacedAnswer
{
    QByteArray head;
    QByteArray body;
    qint64 repeats = 1;
    qint64 pieceBytes = 64 * 1024;
    int pauseMs = 0;
    bool closeAtEnd = true;
};

// A server on 127.0.0.1 for tests of what a client will take: oversized, endless, trickling
// and silent answers. It counts what it sent and whether the client hung up before the end.
class PacedServer : public QObject
{
public:
    explicit PacedServer(PacedAnswer answer, QObject *parent = nullptr);
    ~PacedServer() override;

    QString baseUrl() const;
    qint64 bytesSent() const { return m_sent; }
    bool clientHungUp() const { return m_hungUp; }

private:
    struct Connection;
    void pump(Connection &connection);

    PacedAnswer m_answer;
    QTcpServer m_server;
    QList<std::shared_ptr<Connection>> m_connections;
    qint64 m_sent = 0;
    bool m_hungUp = false;
};

} // namespace testing
