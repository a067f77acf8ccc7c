// What the HTTP client will take from a server: answers past the size limit end at once,
// a silent server ends the request, and the upload's answer is read once however it is cut.
#include "api/api.h"
#include "api/errors.h"
#include "paced_server.h"
#include "waits.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <memory>

using namespace videos;
using testing::PacedAnswer;
using testing::PacedServer;

Q_DECLARE_METATYPE(testing::PacedAnswer)

namespace {

struct Outcome
{
    bool ended = false;
    std::optional<Json> answer;
    std::optional<QNetworkReply::NetworkError> networkError;
};

QCoro::Task<> settle(QCoro::Task<Json> request, std::shared_ptr<Outcome> outcome,
                     QPointer<QEventLoop> waiting)
{
    try {
        outcome->answer = co_await std::move(request);
    } catch (const NetworkError &error) {
        outcome->networkError = error.code();
    } catch (...) {
    }
    outcome->ended = true;
    if (waiting) {
        waiting->quit();
    }
}

// The request's outcome, waited for no longer than the test's limit. An event loop of its
// own, not QTest::qWaitFor, which sleeps between its turns and so would set the pace.
std::shared_ptr<Outcome> outcomeOf(QCoro::Task<Json> request)
{
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    QTimer::singleShot(testing::kWaitMs, &loop, &QEventLoop::quit);
    settle(std::move(request), outcome, &loop);
    if (!outcome->ended) {
        loop.exec();
    }
    return outcome;
}

QCoro::Task<Json> send(Api &api, bool upload)
{
    return upload ? api.upload({{"title", "t"}}, {})
                  : api.get(QStringLiteral("/api/v1/videos/feed"));
}

QByteArray okHead(const QByteArray &framing)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + framing + "\r\n";
}

// A JSON object of exactly `bytes` bytes.
QByteArray paddedObject(qint64 bytes)
{
    return R"({"pad":")" + QByteArray(bytes - 10, 'x') + R"("})";
}

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

constexpr qint64 kLimit = AnswerLimits{}.bytes;
// Far more than the client may read; the server closes after it, so a client that never
// stops reading still ends.
constexpr qint64 kFlood = 128 * 1024 * 1024;
const QByteArray kBlock(64 * 1024, 'a');

} // namespace

class TstApiLimits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answersPastTheLimitEndAtOnce_data();
    void answersPastTheLimitEndAtOnce();
    void silenceEndsARequest_data();
    void silenceEndsARequest();
    void uploadAnswerIsReadOnce();

private:
    QNetworkAccessManager m_client;
};

void TstApiLimits::answersPastTheLimitEndAtOnce_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("repeats");
    QTest::addColumn<bool>("refused");

    const QByteArray chunk = QByteArray::number(kBlock.size(), 16) + "\r\n" + kBlock + "\r\n";
    const qint64 blocks = kFlood / kBlock.size();
    for (const bool upload : {false, true}) {
        const char *kind = upload ? "upload: " : "get: ";
        QTest::addRow("%sendless, no length", kind)
            << upload << okHead("") << kBlock << blocks << true;
        QTest::addRow("%s10 GB announced", kind)
            << upload << okHead("Content-Length: 10737418240\r\n") << kBlock << blocks << true;
        QTest::addRow("%sendless chunks", kind)
            << upload << okHead("Transfer-Encoding: chunked\r\n") << chunk << blocks << true;
        QTest::addRow("%sat the limit", kind)
            << upload << okHead("Content-Length: " + QByteArray::number(kLimit) + "\r\n")
            << paddedObject(kLimit) << qint64(1) << false;
    }
}

void TstApiLimits::answersPastTheLimitEndAtOnce()
{
    QFETCH(bool, upload);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, body);
    QFETCH(qint64, repeats);
    QFETCH(bool, refused);

    PacedServer server(PacedAnswer{head, body, repeats});
    Api api(server.baseUrl(), &m_client);
    const auto outcome = outcomeOf(send(api, upload));
    QVERIFY(outcome->ended);
    if (!refused) {
        QVERIFY(outcome->answer);
        QCOMPARE(outcome->answer->at("pad").get_ref<const std::string &>().size(),
                 size_t(kLimit - 10));
        return;
    }
    QVERIFY(outcome->networkError); // the screens' no-connection text
    // The client hung up: what the server got out is the limit and what the connection
    // held, not the flood.
    QTRY_VERIFY_WITH_TIMEOUT(server.clientHungUp(), testing::kWaitMs);
    QVERIFY2(server.bytesSent() < 8 * kLimit,
             qPrintable(QStringLiteral("%1 MiB sent").arg(server.bytesSent() >> 20)));
}

void TstApiLimits::silenceEndsARequest_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<PacedAnswer>("answer");
    QTest::addColumn<bool>("timesOut");

    // Every piece of a trickle comes well within the silence limit, the whole of it after.
    const QByteArray slowBody = R"({"ok":"yes","pad":")" + QByteArray(27, 'x') + R"("})";
    const PacedAnswer trickle{okHead("Content-Length: 48\r\n"), slowBody, 1, 4, 100};
    for (const bool upload : {false, true}) {
        const char *kind = upload ? "upload: " : "get: ";
        QTest::addRow("%snever answers", kind)
            << upload << PacedAnswer{{}, {}, 0, 1, 0, false} << true;
        QTest::addRow("%sstops after the head", kind)
            << upload << PacedAnswer{okHead("Content-Length: 100\r\n"), {}, 0, 1024, 0, false}
            << true;
        QTest::addRow("%sa slow trickle", kind) << upload << trickle << false;
    }
}

void TstApiLimits::silenceEndsARequest()
{
    QFETCH(bool, upload);
    QFETCH(PacedAnswer, answer);
    QFETCH(bool, timesOut);

    PacedServer server(answer);
    Api api(server.baseUrl(), &m_client);
    api.setLimits(AnswerLimits{AnswerLimits{}.bytes, 1000});
    const auto outcome = outcomeOf(send(api, upload));
    QVERIFY2(outcome->ended, "the request still waits");
    if (timesOut) {
        QCOMPARE(outcome->networkError, QNetworkReply::TimeoutError);
    } else {
        QVERIFY(outcome->answer);
        QVERIFY(outcome->answer->value("ok", std::string()) == "yes");
    }
}

void TstApiLimits::uploadAnswerIsReadOnce()
{
    // The same answer cut into small pieces, at two sizes: reading it once costs in
    // proportion to its size; reading it again from the start at each piece costs with the
    // square of it.
    const auto cpuFor = [this](qint64 bytes) {
        PacedServer server(
            PacedAnswer{okHead("Content-Length: " + QByteArray::number(bytes) + "\r\n"),
                        paddedObject(bytes), 1, 128});
        Api api(server.baseUrl(), &m_client);
        const qint64 start = threadCpuNs();
        const auto outcome = outcomeOf(api.upload({{"title", "t"}}, {}));
        const qint64 spent = threadCpuNs() - start;
        return outcome->answer ? spent : -1;
    };
    const qint64 small = cpuFor(128 * 1024);
    const qint64 large = cpuFor(3584 * 1024); // 28 times the bytes and the pieces
    QVERIFY(small > 0 && large > 0);
    QVERIFY2(large < 50 * small,
             qPrintable(
                 QStringLiteral("%1 ms against %2 ms").arg(large / 1000000).arg(small / 1000000)));
}

QTEST_GUILESS_MAIN(TstApiLimits)
#include "tst_api_limits.moc"
