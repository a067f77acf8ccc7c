#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <memory>

class QTcpServer;

namespace testing {

// What a hostile server sends for one path: a head (status line and headers), then
// `first` and `body` repeated after it until `total` bytes of body went out (`first` and
// one `body` when `total` is -1), one byte every `trickleMs` when that is set, as fast as
// the socket drains otherwise.
struct HostileAnswer
{
    QByteArray head;
    QByteArray body;
    qint64 total = -1;
    int trickleMs = 0;
    QByteArray first;

    // `document`, then `filler` up to `total` bytes in all, with their length announced.
    static HostileAnswer padded(const QByteArray &document, qint64 total, char filler = ' ');

    // A 200 answer; `length` is the Content-Length announced (none when -1).
    static HostileAnswer ok(const QByteArray &body, qint64 length);
    // A 302 to `location`.
    static HostileAnswer redirect(const QByteArray &location);
};

// An HTTP server on 127.0.0.1 that runs on a thread of its own, so that streaming
// gigabytes or trickling bytes costs the thread under test nothing. Paths are matched on
// their start; the query is ignored.
class HostileServer
{
public:
    HostileServer();
    ~HostileServer();
    HostileServer(const HostileServer &) = delete;
    HostileServer &operator=(const HostileServer &) = delete;

    QString baseUrl() const;
    void answer(const QByteArray &pathStart, const HostileAnswer &answer);
    // Requests whose path starts with `pathStart` so far.
    int requestCount(const QByteArray &pathStart) const;
    // Requests in flight at once, at most, since the start.
    int mostAtOnce() const;

private:
    class Worker;
    QThread m_thread;
    Worker *m_worker = nullptr;
    quint16 m_port = 0;
};

} // namespace testing
