// Update packages: streamed to a partial file and put in place only once whole and
// checked; one download per package at a time; refused addresses, redirects, time-outs.
#include "await.h"
#include "link/vesk_download.h"
#include "loopback_server.h"
#include "paced_server.h"
#include "waits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::LoopbackServer;

namespace {

// The package body is 5000 copies of a short pattern. The offer's default size and digest are
// taken from it.
const QByteArray kPackage = QByteArray("PK\x03\x04 a package of ours ").repeated(5000);

QString digestOf(const QByteArray &bytes)
{
    // The digest is the lowercase hex SHA-256 of the bytes, the form the offers carry.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

VeskUpdate offerOf(const QString &zip, qint64 size = kPackage.size(),
                   const QString &sha256 = digestOf(kPackage))
{
    // Every offer is version 491600 of the first built-in app, which is why the expected file is
    // videos-491600.zip.
    return VeskUpdate{builtinVeskApps().first(), 491600, size, zip, sha256};
}

struct Result
{
    // After a download, exactly one of `path` and `error` is set.
    QString path;
    QString error;
};

// Turns a `VeskDownloadError` into its message. Any other exception passes through and fails the
// test.
Result tryDownload(VeskDownloads &downloads, const VeskUpdate &offer,
                   std::function<void(double)> progress = {})
{
    try {
        return {testing::await(downloads.download(offer, std::move(progress))), {}};
    } catch (const VeskDownloadError &error) {
        return {{}, QString::fromUtf8(error.what())};
    }
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing file reads as empty here, unlike the "(missing)" text used by the content tests.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // `QVERIFY` can only return from this helper. A failed open is still recorded as a test
    // failure.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Accepts connections and answers with `head` and `body`, then goes silent.
class SilentServer : public QTcpServer
{
public:
    // With an empty answer the server reads requests and never replies. Otherwise it writes the
    // answer after every read. In both cases it never closes the connection.
    explicit SilentServer(QByteArray answer) : m_answer(std::move(answer))
    {
        // Listening on port 0 lets the system pick a free port, which `url()` reads back.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The request bytes are read and discarded, so the data does not build up
                    // unread.
                    socket->readAll();
                    if (!m_answer.isEmpty()) {
                        socket->write(m_answer);
                    }
                });
            }
        });
    }
    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/u/videos-491600.zip").arg(serverPort());
    }

private:
    QByteArray m_answer;
};

} // namespace

class TstVeskDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void packageIsPutInPlaceOnlyWhenChecked_data();
    void packageIsPutInPlaceOnlyWhenChecked();
    void packageAlreadyHereIsNotFetchedAgain_data();
    void packageAlreadyHereIsNotFetchedAgain();
    void oneDownloadPerPackage();
    void oldPackagesAreCleared();
    void addressesAndRedirectsAreChecked_data();
    void addressesAndRedirectsAreChecked();
    void silenceEndsTheDownload_data();
    void silenceEndsTheDownload();
    void bodyPastTheOfferedSizeEndsAtOnce_data();
    void bodyPastTheOfferedSizeEndsAtOnce();

private:
    // The expected package file: the offered app and version in the downloads folder.
    QString packagePath() const { return m_dir->filePath(QStringLiteral("videos-491600.zip")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QNetworkAccessManager> m_client; // fresh per test: no pooled connections
    LoopbackServer m_server;
    // `m_answer` is what the default handler serves. Tests change its fields after `init` and
    // before downloading.
    HttpResponse m_answer;
};

void TstVeskDownload::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_client = std::make_unique<QNetworkAccessManager>();
    m_server.requests.clear();
    m_answer = HttpResponse{200, kPackage, "application/zip", {}, false};
    // The handler reads `m_answer` at request time, so changes made after `init` take effect.
    m_server.handler = [this](const HttpRequest &) { return m_answer; };
}

void TstVeskDownload::packageIsPutInPlaceOnlyWhenChecked_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<qint64>("size");    // the offer's
    QTest::addColumn<QString>("sha256"); // the offer's
    QTest::addColumn<QString>("error");  // "" when the package arrives

    const QString right = digestOf(kPackage);
    const qint64 whole = kPackage.size();
    QTest::newRow("whole and checked") << 200 << false << whole << right << "";
    // A zero size and an empty digest turn both checks off, so whatever arrives is accepted.
    QTest::newRow("no size, no digest") << 200 << false << 0LL << ""
                                        << "";
    // The server sends the whole body, but the offer claims one byte more, so the download counts
    // as incomplete.
    QTest::newRow("other size") << 200 << false << whole + 1 << ""
                                << "incomplete download";
    QTest::newRow("other digest") << 200 << false << whole << digestOf("tampered")
                                  << "the package is not the one offered";
    QTest::newRow("server error") << 500 << false << whole << right << "HTTP 500";
    // "*" accepts any non-empty error, because the message for a cut connection is not fixed.
    QTest::newRow("cut mid-way") << 200 << true << whole << right << "*";
}

void TstVeskDownload::packageIsPutInPlaceOnlyWhenChecked()
{
    QFETCH(int, status);
    QFETCH(bool, cut);
    QFETCH(qint64, size);
    QFETCH(QString, sha256);
    QFETCH(QString, error);

    m_answer.status = status;
    m_answer.cutMidBody = cut;
    VeskDownloads downloads(m_client.get(), m_dir->path());
    double lastFraction = 0;
    const Result result =
        tryDownload(downloads, offerOf(m_server.baseUrl() + "/u/videos-491600.zip", size, sha256),
                    [&](double at) {
                        QVERIFY(at >= lastFraction && at <= 1);
                        lastFraction = at;
                    });
    // Exactly one request, whether the download succeeds or fails: nothing is retried.
    QCOMPARE(m_server.requests.size(), 1);
    QVERIFY(!m_server.requests.first().hasHeader("cookie"));
    if (error.isEmpty()) {
        QCOMPARE(result.error, QString());
        QCOMPARE(result.path, packagePath());
        QCOMPARE(readAll(packagePath()), kPackage);
        QCOMPARE(lastFraction, 1.0);
        // On success the partial file has been renamed into place, not left beside the package.
        QVERIFY(!QFile::exists(packagePath() + ".part"));
    } else {
        QVERIFY2(error == "*" ? !result.error.isEmpty() : result.error == error,
                 qPrintable(result.error));
        QVERIFY(result.path.isEmpty());
        QVERIFY(!QFile::exists(packagePath()));           // never a package that is not whole
        QVERIFY(!QFile::exists(packagePath() + ".part")); // nor a part of one
    }
}

void TstVeskDownload::packageAlreadyHereIsNotFetchedAgain_data()
{
    QTest::addColumn<QByteArray>("present");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("sha256");
    QTest::addColumn<int>("requests");

    // With an empty digest, a file of the offered size is taken as the package without a request.
    QTest::newRow("right size") << kPackage << qint64(kPackage.size()) << "" << 0;
    QTest::newRow("right size and digest")
        << kPackage << qint64(kPackage.size()) << digestOf(kPackage) << 0;
    // Size 0 means any existing file is accepted, even "old".
    QTest::newRow("no size: any file") << QByteArray("old") << 0LL << "" << 0;
    QTest::newRow("wrong size") << QByteArray("old") << qint64(kPackage.size()) << "" << 1;
    // "ours" and "evil" are both four bytes, so the size still matches. Only the digest check
    // makes this a fetch.
    QTest::newRow("right size, tampered") << QByteArray(kPackage).replace("ours", "evil")
                                          << qint64(kPackage.size()) << digestOf(kPackage) << 1;
}

void TstVeskDownload::packageAlreadyHereIsNotFetchedAgain()
{
    QFETCH(QByteArray, present);
    QFETCH(qint64, size);
    QFETCH(QString, sha256);
    QFETCH(int, requests);

    writeAll(packagePath(), present);
    VeskDownloads downloads(m_client.get(), m_dir->path());
    const Result result =
        tryDownload(downloads, offerOf(m_server.baseUrl() + "/u/videos-491600.zip", size, sha256));
    QCOMPARE(result.path, packagePath());
    QCOMPARE(m_server.requests.size(), requests);
    // After a fetch the file holds the real package. Otherwise the file that was present is left
    // unchanged.
    QCOMPARE(readAll(packagePath()), requests ? kPackage : present);
}

void TstVeskDownload::oneDownloadPerPackage()
{
    VeskDownloads downloads(m_client.get(), m_dir->path());
    const VeskUpdate offer = offerOf(m_server.baseUrl() + "/u/videos-491600.zip");
    QList<double> seenBySecond;
    auto both = [&]() -> QCoro::Task<QStringList> {
        // Both downloads are created before either is awaited, so the second one finds the first
        // still in flight.
        QCoro::Task<QString> first = downloads.download(offer);
        QCoro::Task<QString> second =
            downloads.download(offer, [&](double at) { seenBySecond << at; });
        QStringList paths;
        paths << co_await std::move(first);
        paths << co_await std::move(second);
        co_return paths;
    };
    QCOMPARE(testing::await(both()), (QStringList{packagePath(), packagePath()}));
    // One request served both callers.
    QCOMPARE(m_server.requests.size(), 1);
    QVERIFY(!seenBySecond.isEmpty()); // the waiter sees the first one's progress
    QCOMPARE(seenBySecond.last(), 1.0);
}

void TstVeskDownload::oldPackagesAreCleared()
{
    const QDir dir(m_dir->path());
    // The stale files are the older videos-491000 package and its part, and a leftover part of
    // this very package.
    for (const char *name : {"videos-491000.zip", "videos-491000.zip.part", "videos_apply.ps1",
                             "videos-1_apply.ps1", "chat-5.zip", "videos-491600.zip.part"}) {
        writeAll(dir.filePath(QString::fromLatin1(name)), "x");
    }
    VeskDownloads downloads(m_client.get(), m_dir->path());
    QCOMPARE(tryDownload(downloads, offerOf(m_server.baseUrl() + "/u/videos-491600.zip")).path,
             packagePath());
    QCOMPARE(
        dir.entryList(QDir::Files, QDir::Name),
        (QStringList{"chat-5.zip", "videos-1_apply.ps1", "videos-491600.zip", "videos_apply.ps1"}));
}

void TstVeskDownload::addressesAndRedirectsAreChecked_data()
{
    QTest::addColumn<QString>("zip");         // %1: the loopback server
    QTest::addColumn<QByteArray>("location"); // the server's redirect, "" for none
    QTest::addColumn<bool>("arrives");
    QTest::addColumn<int>("requests");

    QTest::newRow("plain http elsewhere")
        << "http://videos.example/u/videos-491600.zip" << QByteArray() << false << 0;
    // `arg` fills only the lowest marker, %1, so %2E%2E stays in the path as an encoded "..". It
    // is refused before any request.
    QTest::newRow("a name that is no file") << "%1/u/%2E%2E" << QByteArray() << false << 0;
    // A redirect that stays on the loopback server is followed, which makes two requests.
    QTest::newRow("redirect on this machine")
        << "%1/old/videos-491600.zip" << QByteArray("/u/videos-491600.zip") << true << 2;
    // A redirect to plain http on another host is refused after the first request.
    QTest::newRow("redirect to plain http elsewhere")
        << "%1/old/videos-491600.zip" << QByteArray("http://videos.example/u/videos-491600.zip")
        << false << 1;
}

void TstVeskDownload::addressesAndRedirectsAreChecked()
{
    QFETCH(QString, zip);
    QFETCH(QByteArray, location);
    QFETCH(bool, arrives);
    QFETCH(int, requests);

    // `location` is captured by reference and outlives the download, because the handler is only
    // used inside this test.
    m_server.handler = [&](const HttpRequest &request) {
        if (!location.isEmpty() && request.rawPath.startsWith("/old/")) {
            return HttpResponse{302, "", "text/plain", {{"Location", location}}, false};
        }
        return m_answer;
    };
    VeskDownloads downloads(m_client.get(), m_dir->path());
    const Result result = tryDownload(downloads, offerOf(zip.arg(m_server.baseUrl())));
    QCOMPARE(!result.path.isEmpty(), arrives);
    QCOMPARE(m_server.requests.size(), requests);
    QCOMPARE(QFile::exists(packagePath()), arrives);
}

void TstVeskDownload::silenceEndsTheDownload_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("no answer") << QByteArray();
    // The head promises 1000 bytes, sends a few, then falls silent.
    QTest::newRow("a stalled body")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nPK only the start");
}

void TstVeskDownload::silenceEndsTheDownload()
{
    QFETCH(QByteArray, answer);
    SilentServer server(answer);
    VeskDownloads downloads(m_client.get(), m_dir->path(), VeskDownloads::Limits{300, 300});
    // A size of 1000 and no digest. The download has to end through the limits passed above, not
    // through the checks.
    const Result result = tryDownload(downloads, offerOf(server.url(), 1000, QString()));
    QVERIFY(!result.error.isEmpty());
    QVERIFY(!QFile::exists(packagePath()));
    QVERIFY(!QFile::exists(packagePath() + ".part"));
}

void TstVeskDownload::bodyPastTheOfferedSizeEndsAtOnce_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("sha256");

    const QString digest = digestOf(QByteArray(1000, 'a'));
    // With no length and no digest, only the offered 1000 bytes can stop the body.
    QTest::newRow("no length, no digest") << QByteArray("HTTP/1.1 200 OK\r\n\r\n") << QString();
    QTest::newRow("no length, the first bytes' digest")
        << QByteArray("HTTP/1.1 200 OK\r\n\r\n") << digest;
    // 10737418240 is 10 GiB, far above the offered 1000 bytes.
    QTest::newRow("a length past the offer")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\n\r\n") << digest;
}

void TstVeskDownload::bodyPastTheOfferedSizeEndsAtOnce()
{
    // An offer of 1,000 bytes; the server would send 128 MiB and close.
    QFETCH(QByteArray, head);
    QFETCH(QString, sha256);
    // 128 MiB is sent as 2048 blocks of 64 KiB.
    constexpr qint64 flood = 128 * 1024 * 1024;
    const QByteArray block(64 * 1024, 'a');
    testing::PacedServer server(testing::PacedAnswer{head, block, flood / block.size()});
    VeskDownloads downloads(m_client.get(), m_dir->path());
    const Result result =
        tryDownload(downloads, offerOf(server.baseUrl() + "/u/videos-491600.zip", 1000, sha256));
    QVERIFY(!result.error.isEmpty());
    // The client must close the connection rather than keep reading the flood.
    QTRY_VERIFY_WITH_TIMEOUT(server.clientHungUp(), testing::kWaitMs);
    // Under a quarter of the flood (32 MiB) must have been sent when the client stopped.
    QVERIFY2(server.bytesSent() < flood / 4,
             qPrintable(QStringLiteral("%1 MiB sent").arg(server.bytesSent() >> 20)));
    // Neither the package nor its partial file remains in the folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TstVeskDownload)
#include "tst_vesk_download.moc"
