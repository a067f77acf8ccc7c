// The image cache against a loopback server: what a second visit and a second start ask
// of the network.
#include "app/image_cache.h"
#include "loopback_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace testing;

namespace {

// The body of every full answer: 8 header bytes plus 20000 filler bytes, 20008 in all, so a
// truncated or wrongly cached body fails the byte-for-byte comparisons.
const QByteArray kImage = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(20000, 'p');
// The validator sent as ETag. A request whose If-None-Match equals it gets a 304 with no body, so
// a revalidated fetch passes only if the cache supplies the stored image.
const QByteArray kTag = "\"v1\"";

// Sends one GET and waits up to 30 s for its end. On a timeout or an error it returns a marker
// string, so the caller sees a mismatch against kImage rather than an empty body.
QByteArray fetch(QNetworkAccessManager &manager, const QString &url)
{
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // isFinished is tested first, so a reply that ended before the spy was attached is not waited
    // on for the full 30 s.
    if (!reply->isFinished() && !finished.wait(30000)) {
        return "(no answer)";
    }
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : "(failed)";
}

} // namespace

class TstImageCache : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void revisits_data();
    void revisits();
};

// A week's max-age answers every revisit from the cache, even for a new manager. An expired entry,
// or no-cache, costs a second request that carries the tag. no-store also costs a second request,
// but without the tag.
void TstImageCache::revisits_data()
{
    QTest::addColumn<QByteArray>("cacheControl");
    QTest::addColumn<QByteArray>("expires");
    QTest::addColumn<bool>("restart");     // the second fetch comes from a new manager
    QTest::addColumn<int>("requests");     // that reach the server in all
    QTest::addColumn<QByteArray>("asked"); // the second request's If-None-Match
    // 604800 seconds is seven days, far beyond the test's run.
    const QByteArray week = "public, max-age=604800";
    const QByteArray past = "Thu, 01 Jan 1970 00:00:00 GMT";
    QTest::newRow("fresh, same run") << week << QByteArray() << false << 1 << QByteArray();
    QTest::newRow("fresh, second start") << week << QByteArray() << true << 1 << QByteArray();
    QTest::newRow("expired, revalidated") << QByteArray("public") << past << false << 2 << kTag;
    QTest::newRow("expired, second start") << QByteArray("public") << past << true << 2 << kTag;
    QTest::newRow("always revalidated")
        << QByteArray("no-cache") << QByteArray() << false << 2 << kTag;
    // restart is true here, so not even a new manager over the same directory may find a stored
    // copy.
    QTest::newRow("not to be stored")
        << QByteArray("no-store") << QByteArray() << true << 2 << QByteArray();
}

void TstImageCache::revisits()
{
    QFETCH(QByteArray, cacheControl);
    QFETCH(QByteArray, expires);
    QFETCH(bool, restart);
    QFETCH(int, requests);
    QFETCH(QByteArray, asked);
    LoopbackServer server;
    // The captured values fix the headers of every answer. Only the body and status depend on
    // whether the request names kTag.
    server.handler = [cacheControl, expires](const HttpRequest &request) {
        HttpResponse response;
        response.contentType = "image/png";
        response.headers = {{"Cache-Control", cacheControl}, {"ETag", kTag}};
        if (!expires.isEmpty()) {
            response.headers.append({"Expires", expires});
        }
        if (request.header("if-none-match") == kTag) {
            response.status = 304;
            response.body.clear();
            response.contentType.clear();
        } else {
            response.body = kImage;
        }
        return response;
    };
    QTemporaryDir cacheDir;
    videos::ImageCacheFactory factory(cacheDir.path());
    QObject owner;
    QNetworkAccessManager *first = factory.create(&owner);
    const QString url = server.baseUrl() + QStringLiteral("/media/thumbs/a.png");
    QCOMPARE(fetch(*first, url), kImage);
    // With restart, the second fetch goes through a fresh manager from the same factory and
    // directory. The row then passes with one request only if what the first manager stored in
    // cacheDir serves the new one.
    QNetworkAccessManager *second = restart ? factory.create(&owner) : first;
    QCOMPARE(fetch(*second, url), kImage);
    QCOMPARE(server.requests.size(), requests);
    // When only one request reached the server, there is no second request whose If-None-Match
    // could be checked.
    if (requests > 1) {
        QCOMPARE(server.requests.last().header("if-none-match"), asked);
    }
}

QTEST_GUILESS_MAIN(TstImageCache)
#include "tst_image_cache.moc"
