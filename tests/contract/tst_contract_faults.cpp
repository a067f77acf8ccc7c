// Contract of the local suite server: faults on demand, per request and for all.
#include "devserver_process.h"

#include <QElapsedTimer>
#include <QTest>

using namespace testing;
using videos::Json;

class TstContractFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void perRequest_data();
    void perRequest();
    void forEveryRequest();
    void fromTheCommandLine();

private:
    DevServerProcess m_server;
};

void TstContractFaults::initTestCase()
{
    QVERIFY(m_server.start());
}

// A non-empty fault is sent as the X-Fault header of one request. "expect" picks which check
// perRequest applies.
void TstContractFaults::perRequest_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expect");
    QTest::newRow("none") << QByteArray() << "GET" << 200 << "json";
    QTest::newRow("status") << QByteArray("status=503") << "GET" << 503 << "error";
    QTest::newRow("malformed body") << QByteArray("body=malformed") << "GET" << 200 << "not-json";
    // Several faults combine with commas, here an HTML body together with status 502.
    QTest::newRow("html body") << QByteArray("body=html,status=502") << "GET" << 502 << "html";
    QTest::newRow("cut mid-body") << QByteArray("cut") << "GET" << 200 << "cut";
    QTest::newRow("signed out") << QByteArray("401") << "GET" << 401 << "error";
    // These two rows show that accept_rules refuses posting with 403 but leaves reading untouched.
    QTest::newRow("rules on posting")
        << QByteArray("accept_rules") << "POST" << 403 << "accept_rules";
    QTest::newRow("rules leave reading alone")
        << QByteArray("accept_rules") << "GET" << 200 << "json";
    QTest::newRow("latency") << QByteArray("latency=400") << "GET" << 200 << "slow";
    QTest::newRow("unknown fault") << QByteArray("explode") << "GET" << 400 << "error";
}

void TstContractFaults::perRequest()
{
    QFETCH(QByteArray, fault);
    QFETCH(QString, method);
    QFETCH(int, status);
    QFETCH(QString, expect);
    PlainClient client(m_server.baseUrl());
    // The client signs in first, so the 401 row shows the fault overriding a valid session, and
    // the POST row would otherwise be allowed.
    QCOMPARE(client.signIn(QStringLiteral("demo"), QStringLiteral("demo-password")), 200);
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!fault.isEmpty()) {
        headers.append({"X-Fault", fault});
    }
    QElapsedTimer clock;
    clock.start();
    // POST rows comment on video 1; GET rows read the first page of the home feed.
    const HttpAnswer answer =
        method == QLatin1String("POST")
            ? client.postJson(QStringLiteral("/api/v1/videos/v/1/comment"), Json{{"text", "hi"}},
                              headers)
            : client.get(QStringLiteral("/api/v1/videos/feed?tab=home&page=0"), headers);
    QCOMPARE(answer.status, status);
    // "json" and "slow" both want a normal feed answer; "slow" must also take at least the 400 ms
    // requested.
    if (expect == QLatin1String("json") || expect == QLatin1String("slow")) {
        QVERIFY(answer.json().contains("items"));
        if (expect == QLatin1String("slow")) {
            QVERIFY(clock.elapsed() >= 400);
        }
    } else if (expect == QLatin1String("error")) {
        QVERIFY(!answer.json()["error"].get<std::string>().empty());
    } else if (expect == QLatin1String("not-json")) {
        QVERIFY(!answer.body.isEmpty());
        // The body is present but yields no JSON content.
        QVERIFY(answer.json().empty());
    } else if (expect == QLatin1String("html")) {
        QVERIFY(answer.header("Content-Type").startsWith("text/html"));
    } else if (expect == QLatin1String("cut")) {
        // The connection closes partway through the body, which Qt reports as
        // RemoteHostClosedError even though the status was 200.
        QCOMPARE(answer.error, QNetworkReply::RemoteHostClosedError);
    } else if (expect == QLatin1String("accept_rules")) {
        QCOMPARE_JSON(answer.json()["code"], Json("accept_rules"));
    }
}

// A fault set through /__admin/faults applies to every later request until it is cleared with an
// empty string.
void TstContractFaults::forEveryRequest()
{
    PlainClient client(m_server.baseUrl());
    QCOMPARE(
        client.postJson(QStringLiteral("/__admin/faults"), Json{{"faults", "status=500"}}).status,
        200);
    QCOMPARE(client.get(QStringLiteral("/api/v1/videos/meta")).status, 500);
    // The admin endpoint must stay reachable while status=500 applies to everything else;
    // otherwise the fault could never be read or cleared.
    QCOMPARE_JSON(client.get(QStringLiteral("/__admin/faults")).json()["faults"],
                  Json("status=500"));
    // An unknown fault name is refused with 400.
    QCOMPARE(
        client.postJson(QStringLiteral("/__admin/faults"), Json{{"faults", "nonsense"}}).status,
        400);
    // Clearing is needed here, because status=500 would otherwise break every later request to the
    // shared server.
    QCOMPARE(client.postJson(QStringLiteral("/__admin/faults"), Json{{"faults", ""}}).status, 200);
    QCOMPARE(client.get(QStringLiteral("/api/v1/videos/meta")).status, 200);
}

void TstContractFaults::fromTheCommandLine()
{
    // A separate server started with --fault, so the command-line fault cannot reach m_server.
    DevServerProcess server;
    QVERIFY(server.start({QStringLiteral("--fault"), QStringLiteral("401")}));
    PlainClient client(server.baseUrl());
    QCOMPARE(client.get(QStringLiteral("/api/v1/videos/feed?tab=home&page=0")).status, 401);
    // Both the feed and meta answer 401, so the command-line fault applies to every request.
    QCOMPARE(client.get(QStringLiteral("/api/v1/videos/meta")).status, 401);
}

QTEST_GUILESS_MAIN(TstContractFaults)
#include "tst_contract_faults.moc"
