// Contract of the local suite server: how it treats connections that stall, drop or push
// more than it asked for.
#include "devserver_process.h"
#include "process_memory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace testing;

namespace {

// Passed to the server at start-up so that stalls are cut within a few seconds.
constexpr int kReadTimeoutMs = 2500;
constexpr int kIdleTimeoutMs = 2500;
// Far beyond the time-outs above, for a loaded machine.
constexpr int kCloseWithinMs = 30000;

// A raw connection that records what the server sent and whether it hung up.
struct RawPeer
{
    // The lambdas in the constructor capture this, so the peer must stay where it was built while
    // the socket can still emit signals.
    QTcpSocket socket;
    // Filled only from readyRead, so it grows only while the event loop runs, as it does inside
    // QTRY_ and qWait.
    QByteArray received;
    // Set by the disconnected signal; it never goes back to false.
    bool closed = false;

    explicit RawPeer(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
        // The connection is made asynchronously; connected() waits for it.
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    // Gives up after 10 seconds and returns false.
    bool connected() { return socket.waitForConnected(10000); }
    // write only queues the bytes; they go out as the event loop runs.
    void send(const QByteArray &bytes) { socket.write(bytes); }
};

// Reads the VmRSS figure of the given process through processMemoryBytes.
qint64 residentBytes(qint64 pid)
{
    return processMemoryBytes(QString::number(pid), "VmRSS");
}

// Lists plain files in the spool folder under the server's data directory; an empty list means no
// spooled upload is left.
QStringList spoolFiles(const QString &dataDir)
{
    return QDir(QDir(dataDir).filePath(QStringLiteral("spool"))).entryList(QDir::Files);
}

} // namespace

class TstContractConnections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void stalledConnectionsAreClosed_data();
    void stalledConnectionsAreClosed();
    void slowBodyThatKeepsComingIsServed();
    void droppedUploadLeavesNoSpool();
    void pendingAnswerHoldsTheSenderBack();

private:
    DevServerProcess m_server;
};

void TstContractConnections::initTestCase()
{
    // The server is started with the short read and idle time-outs defined above.
    QVERIFY(m_server.start({QStringLiteral("--read-timeout-ms"), QString::number(kReadTimeoutMs),
                            QStringLiteral("--idle-timeout-ms"), QString::number(kIdleTimeoutMs)}));
}

// Each row leaves the server waiting in a different state. "status" is the code of the single
// answer expected before the hang-up.
void TstContractConnections::stalledConnectionsAreClosed_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<bool>("dribble");
    QTest::addColumn<int>("status"); // of the last answer before the server hangs up
    const QByteArray meta = "GET /api/v1/videos/meta HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const QByteArray post =
        "POST /__admin/faults HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    // The meta head lacks its closing blank line, so the server keeps waiting for the rest of the
    // head.
    QTest::newRow("half-sent head") << meta << 0 << false << 408;
    QTest::newRow("head dribbled a byte at a time") << meta << 0 << true << 408;
    // Content-Length promises 100 bytes, but only 10 spaces follow.
    QTest::newRow("stalled body") << post + "Content-Length: 100\r\n\r\n" << 10 << false << 408;
    // Announces 8388608 bytes (8 MiB) but sends only 2 MiB of spaces before stalling.
    QTest::newRow("stalled spooled body") << post + "Content-Length: 8388608\r\n\r\n"
                                          << 2 * 1024 * 1024 << false << 408;
    // A complete request gets its 200. The idle time-out must then close the connection without
    // sending a second answer.
    QTest::newRow("idle after an answer") << meta + "\r\n" << 0 << false << 200;
}

void TstContractConnections::stalledConnectionsAreClosed()
{
    QFETCH(QByteArray, head);
    QFETCH(int, bodyBytes);
    QFETCH(bool, dribble);
    QFETCH(int, status);
    RawPeer peer(m_server.port());
    QVERIFY(peer.connected());
    peer.send(head + QByteArray(bodyBytes, ' '));
    // A never-ending header line, a byte every 100 ms: activity must not keep a head alive.
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&peer] { peer.send("x"); });
    if (dribble) {
        peer.send("X-Slow: ");
        // In the dribble row the X-Slow header line never ends. A byte every 100 ms keeps the
        // connection active, so only a limit on the whole head, not on silence, can close it.
        drip.start(100);
    }
    // Waits up to kCloseWithinMs for the server to hang up.
    QTRY_VERIFY_WITH_TIMEOUT(peer.closed, kCloseWithinMs);
    drip.stop();
    const QList<QByteArray> statusLines = [&peer] {
        QList<QByteArray> lines;
        for (const QByteArray &line : peer.received.split('\n')) {
            if (line.startsWith("HTTP/1.1 ")) {
                lines << line;
            }
        }
        return lines;
    }();
    // Exactly one status line must arrive: a time-out answer before the close. Neither a silent
    // close nor two answers is allowed.
    QCOMPARE(statusLines.size(), 1);
    // "HTTP/1.1 " is 9 characters, so mid(9, 3) is the status code; "HTTP/1.1 408 Request Timeout"
    // yields 408.
    QCOMPARE(statusLines.first().mid(9, 3).toInt(), status);
}

void TstContractConnections::slowBodyThatKeepsComingIsServed()
{
    // Twice the read time-out in all, never pausing for long: a slow upload, not a stall.
    const QByteArray json = R"({"faults":""})";
    // 25 waits of 200 ms take about 5000 ms, twice kReadTimeoutMs, yet no single pause nears the
    // time-out.
    const int chunks = 25;
    const int spaces = 40;
    RawPeer peer(m_server.port());
    QVERIFY(peer.connected());
    peer.send("POST /__admin/faults HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
              "application/json\r\nContent-Length: " +
              QByteArray::number(chunks * spaces + json.size()) + "\r\n\r\n");
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < chunks; ++i) {
        QTest::qWait(200);
        peer.send(QByteArray(spaces, ' '));
    }
    peer.send(json);
    // Waits until the answer head is complete or the server has hung up.
    QTRY_VERIFY_WITH_TIMEOUT(peer.received.contains("\r\n\r\n") || peer.closed, kCloseWithinMs);
    // Guards the test itself: if the body arrived before the read time-out elapsed, a 200 would
    // prove nothing.
    QVERIFY2(clock.elapsed() > kReadTimeoutMs, "the body came too fast to show anything");
    QVERIFY2(peer.received.startsWith("HTTP/1.1 200 "), peer.received.left(200).constData());
}

void TstContractConnections::droppedUploadLeavesNoSpool()
{
    RawPeer peer(m_server.port());
    QVERIFY(peer.connected());
    // Announces a 64 MiB upload but sends only 4 MiB, then waits for the server to start a spool
    // file.
    peer.send("POST /api/v1/videos/upload HTTP/1.1\r\nHost: 127.0.0.1\r\n"
              "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 67108864\r\n\r\n");
    peer.send(QByteArray(4 * 1024 * 1024, 'v'));
    QTRY_VERIFY_WITH_TIMEOUT(!spoolFiles(m_server.dataDir()).isEmpty(), kCloseWithinMs);
    // abort drops the connection at once, without a graceful close.
    peer.socket.abort();
    // Once the upload is dropped, its spool file must be removed; any leftover names are printed
    // on failure.
    QTRY_VERIFY2_WITH_TIMEOUT(spoolFiles(m_server.dataDir()).isEmpty(),
                              qPrintable(spoolFiles(m_server.dataDir()).join(u' ')),
                              kCloseWithinMs);
    // The server goes on serving.
    QCOMPARE(PlainClient(m_server.baseUrl()).get(QStringLiteral("/api/v1/videos/meta")).status,
             200);
}

void TstContractConnections::pendingAnswerHoldsTheSenderBack()
{
    // The answer is held back a minute; meanwhile the client sends on and reads nothing.
    constexpr qint64 offered = 256 * 1024 * 1024;
    constexpr qint64 chunk = 1024 * 1024;
    constexpr qint64 allowed = 64 * 1024 * 1024; // the kernel's buffers on both ends, and then some
    const qint64 before = residentBytes(m_server.pid());
    QVERIFY(before > 0);
    RawPeer peer(m_server.port());
    QVERIFY(peer.connected());
    // The X-Fault header asks for the answer to be held back 60 seconds. During that time nothing
    // arrives for the peer to read.
    peer.send(
        "GET /api/v1/videos/meta HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Fault: latency=60000\r\n\r\n");
    qint64 pushed = 0;
    // Counts only the bytes the socket actually handed on, not those still queued.
    QObject::connect(&peer.socket, &QTcpSocket::bytesWritten,
                     [&pushed](qint64 bytes) { pushed += bytes; });
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    QElapsedTimer overall;
    overall.start();
    qint64 queued = 0;
    qint64 lastPushed = 0;
    // Until all is taken, or nothing more is taken for a while (held back).
    while (pushed < offered && sinceProgress.elapsed() < 3000 && overall.elapsed() < 120000) {
        // Keeps at most about 4 chunks (4 MiB) waiting in the socket, so the test's own memory
        // stays bounded while it offers up to 256 MiB.
        while (queued < offered && peer.socket.bytesToWrite() < 4 * chunk) {
            peer.send(QByteArray(chunk, 'j'));
            queued += chunk;
        }
        QTest::qWait(20);
        // Any progress restarts the clock that detects a stall.
        if (pushed != lastPushed) {
            lastPushed = pushed;
            sinceProgress.restart();
        }
    }
    const qint64 growth = residentBytes(m_server.pid()) - before;
    // A server that stops reading while its answer is pending takes less than 64 MiB, and its own
    // memory grows by less than that too.
    QVERIFY2(pushed < allowed,
             qPrintable(QStringLiteral("the server took %1 MiB").arg(pushed >> 20)));
    QVERIFY2(growth < allowed,
             qPrintable(QStringLiteral("the server grew by %1 MiB").arg(growth >> 20)));
    // Holding the sender back must not close the connection, since the answer is still due.
    QVERIFY(!peer.closed);
}

QTEST_GUILESS_MAIN(TstContractConnections)
#include "tst_contract_connections.moc"
