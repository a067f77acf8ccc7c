// The app's proxy choice: the settings' manual proxy carries every request, and a proxy
// that refuses ends in the no-connection message rather than a wait.
#include "api/api.h"
#include "api/errors.h"
#include "app/network_proxy.h"
#include "i18n/i18n.h"
#include "loopback_server.h"
#include "media/media_framework.h"
#include "screens/screen_failure.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace videos;
using testing::HttpResponse;
using testing::LoopbackServer;

namespace {

// Qt never proxies loopback addresses or "localhost", so requests name a host that no
// resolver knows; only the proxy can reach it, standing in for the route to the server.
QString originUrl(const LoopbackServer &server)
{
    return QStringLiteral("http://videos.invalid:%1").arg(server.port());
}

// Checked before a request is sent: a host the proxy would not carry is never looked up.
bool takesTheProxy(const QString &url)
{
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(QUrl(url)));
    return !proxies.isEmpty() && proxies.constFirst() == QNetworkProxy::applicationProxy() &&
           proxies.constFirst().type() != QNetworkProxy::NoProxy;
}

// A forwarding HTTP proxy on loopback: takes the absolute-form request line, opens the
// origin's port on the loopback server and passes bytes both ways.
class LoopbackProxy : public QObject
{
public:
    LoopbackProxy()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection()) {
                connect(client, &QTcpSocket::readyRead, this, [this, client] { read(client); });
            }
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QList<QByteArray> requestLines;

private:
    void read(QTcpSocket *client)
    {
        if (QTcpSocket *origin = m_origins.value(client)) {
            origin->write(client->readAll());
            return;
        }
        m_pending[client] += client->readAll();
        QByteArray &head = m_pending[client];
        const qsizetype lineEnd = head.indexOf("\r\n");
        if (lineEnd < 0) {
            return;
        }
        const QByteArray line = head.left(lineEnd);
        requestLines.append(line);
        const QList<QByteArray> parts = line.split(' ');
        const QUrl target = QUrl::fromEncoded(parts.value(1));
        auto *origin = new QTcpSocket(client);
        m_origins.insert(client, origin);
        connect(origin, &QTcpSocket::readyRead, client,
                [client, origin] { client->write(origin->readAll()); });
        connect(origin, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        origin->connectToHost(QHostAddress::LocalHost, quint16(target.port(80)));
        const QByteArray originForm = target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
        origin->write(parts.value(0) + ' ' + originForm + ' ' + parts.value(2) + head.mid(lineEnd));
        m_pending.remove(client);
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QHash<QTcpSocket *, QPointer<QTcpSocket>> m_origins;
};

// A loopback port with nothing listening on it.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// Runs a request to its end, waiting for it within a bound: a hang fails the test.
struct Outcome
{
    bool done = false;
    std::optional<Json> answer;
    std::exception_ptr error;
};

QCoro::Task<> run(Api &api, Outcome &outcome)
{
    try {
        const QString path = QStringLiteral("/api/v1/videos");
        outcome.answer = co_await api.get(path);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.done = true;
}

} // namespace

class TstNetworkProxy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { useNetworkProxy(QString()); }
    void choice_data();
    void choice();
    void requestsGoThroughTheManualProxy();
    void refusingProxyGivesTheNoConnectionMessage_data();
    void refusingProxyGivesTheNoConnectionMessage();
};

void TstNetworkProxy::choice_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("type"); // -1: the system's settings
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("none") << "" << -1 << "" << 0;
    QTest::newRow("http") << "http://proxy.example:3128" << int(QNetworkProxy::HttpProxy)
                          << "proxy.example" << 3128;
    QTest::newRow("http without a port")
        << " http://proxy.example " << int(QNetworkProxy::HttpProxy) << "proxy.example" << 8080;
    QTest::newRow("socks5") << "socks5://10.0.0.1:1080" << int(QNetworkProxy::Socks5Proxy)
                            << "10.0.0.1" << 1080;
    QTest::newRow("other scheme") << "ftp://proxy.example:21" << -1 << "" << 0;
    QTest::newRow("no host") << "http://:3128" << -1 << "" << 0;
    QTest::newRow("not a URL") << "proxy.example:3128" << -1 << "" << 0;
}

void TstNetworkProxy::choice()
{
    QFETCH(QString, setting);
    QFETCH(int, type);
    QFETCH(QString, host);
    QFETCH(int, port);
    const bool manual = useNetworkProxy(setting);
    QCOMPARE(manual, type >= 0);
    const QNetworkProxy applied = QNetworkProxy::applicationProxy();
    if (!manual) {
        QVERIFY(QNetworkProxyFactory::usesSystemConfiguration());
        QCOMPARE(applied, QNetworkProxyFactory::systemProxyForQuery().constFirst());
        // The http source reads the environment itself.
        QVERIFY(MediaFramework::instance().proxyUri().isEmpty());
        return;
    }
    QCOMPARE(int(applied.type()), type);
    QCOMPARE(applied.hostName(), host);
    QCOMPARE(int(applied.port()), port);
    QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());
    QCOMPARE(MediaFramework::instance().proxyUri(), setting.trimmed());
}

void TstNetworkProxy::requestsGoThroughTheManualProxy()
{
    LoopbackServer server;
    server.respondWith(testing::json(200, R"({"via":"origin"})"));
    LoopbackProxy proxy;
    QVERIFY(useNetworkProxy(proxy.url()));
    QVERIFY(takesTheProxy(originUrl(server)));
    QNetworkAccessManager client;
    Api api(originUrl(server), &client);
    Outcome outcome;
    auto task = run(api, outcome);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 20000);
    QVERIFY(!outcome.error);
    QCOMPARE(QString::fromStdString(outcome.answer->value("via", std::string())),
             QStringLiteral("origin"));
    QCOMPARE(proxy.requestLines.size(), 1);
    QCOMPARE(proxy.requestLines.first(),
             QByteArray("GET " + originUrl(server).toUtf8() + "/api/v1/videos HTTP/1.1"));
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests.first().rawPath, QByteArray("/api/v1/videos"));
}

void TstNetworkProxy::refusingProxyGivesTheNoConnectionMessage_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("http") << "http";
    QTest::newRow("socks5") << "socks5";
}

void TstNetworkProxy::refusingProxyGivesTheNoConnectionMessage()
{
    QFETCH(QString, scheme);
    LoopbackServer server; // up, but only reachable past the proxy
    QVERIFY(useNetworkProxy(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(closedPort())));
    QVERIFY(takesTheProxy(originUrl(server)));
    QNetworkAccessManager client;
    Api api(originUrl(server), &client);
    Outcome outcome;
    auto task = run(api, outcome);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 20000);
    QVERIFY(outcome.error);
    try {
        std::rethrow_exception(outcome.error);
    } catch (const NetworkError &e) {
        // Qt names it a refused connection (http) or an unknown failure (socks5).
        QVERIFY(e.code() != QNetworkReply::NoError);
    } catch (...) {
        QFAIL("a refusing proxy did not end in a network error");
    }
    const Failure failure = failureOf(outcome.error);
    QVERIFY(!failure.signInEnded);
    QCOMPARE(failure.message, t(QString::fromLatin1(kUnreachableMessage)));
    QVERIFY(server.requests.isEmpty());
}

QTEST_MAIN(TstNetworkProxy)
#include "tst_network_proxy.moc"
