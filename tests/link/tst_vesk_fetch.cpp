// The suite's requests and stored documents: every answer is bounded in time as a whole
// and in size, redirects stay within the origin, and documents live in files of their own.
#include "await.h"
#include "hostile_server.h"
#include "link/vesk_fetch.h"
#include "store/preferences.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;
using testing::HostileAnswer;
using testing::HostileServer;

// Registers HostileAnswer with the meta-type system so it can be a data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(HostileAnswer)

namespace {

const QByteArray kDocument = R"({"apps":[1,2,3]})";

// Announces `length` bytes, serves `total` bytes and waits `everyMs` between sends, so the server
// is never silent for long but the answer takes a long time as a whole.
HostileAnswer trickled(const QByteArray &body, qint64 length, qint64 total, int everyMs)
{
    HostileAnswer answer = HostileAnswer::ok(body, length);
    answer.total = total;
    answer.trickleMs = everyMs;
    return answer;
}

// The -1 means no length is announced, so the size limit can only be enforced by counting the
// bytes that arrive; the 1000-space body is the pattern served until `total` bytes have gone out.
HostileAnswer streamed(qint64 total)
{
    HostileAnswer answer = HostileAnswer::ok(QByteArray(1000, ' '), -1);
    answer.total = total;
    return answer;
}

} // namespace

class TstVeskFetch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersAreBoundedWhole_data();
    void answersAreBoundedWhole();
    void redirectsStayWithinTheOrigin();
    void serverBaseIsTrimmed_data();
    void serverBaseIsTrimmed();
    void documentsLiveInFilesOfTheirOwn();
    void documentsMoveOutOfThePreferences();
};

void TstVeskFetch::answersAreBoundedWhole_data()
{
    QTest::addColumn<HostileAnswer>("answer");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("timesOut"); // ends at the time-out, not before

    const qint64 size = kDocument.size();
    QTest::newRow("whole, in time") << HostileAnswer::ok(kDocument, size) << true << false;
    // Exactly 64 KiB equals the `maxBytes` used below, so a body at the limit is accepted; the
    // next-but-one row shows that 1 byte more is refused.
    QTest::newRow("at the size limit") << streamed(64 * 1024) << true << false;
    // Never silent for long, so only a limit on the whole exchange ends it.
    QTest::newRow("a byte every 50 ms") << trickled(kDocument, 60000, 60000, 50) << false << true;
    // 1 << 40 bytes never finishes, and its `timesOut` is false, so the byte count has to cut it
    // before the 1.5 s limit.
    QTest::newRow("streams without end") << streamed(qint64(1) << 40) << false << false;
    QTest::newRow("streams past the limit, unannounced")
        << streamed(64 * 1024 + 1) << false << false;
    // Cut when announced, long before the time-out.
    QTest::newRow("announces ten gigabytes")
        << trickled(kDocument, qint64(10) << 30, qint64(10) << 30, 1000) << false << false;
}

void TstVeskFetch::answersAreBoundedWhole()
{
    QFETCH(HostileAnswer, answer);
    QFETCH(bool, read);
    QFETCH(bool, timesOut);
    HostileServer server;
    server.answer("/doc", answer);
    QNetworkAccessManager client;
    // The whole exchange gets 1.5 s and at most 64 KiB.
    const VeskLimits limits{1500, 64 * 1024};

    QElapsedTimer clock;
    clock.start();
    const std::optional<QByteArray> body =
        testing::await(veskGet(&client, QUrl(server.baseUrl() + "/doc"), limits));
    QCOMPARE(body.has_value(), read);
    if (read) {
        // A read body is as long as the bytes served: `total` when it is set, otherwise the body
        // as given.
        QCOMPARE(body->size(), answer.total < 0 ? answer.body.size() : answer.total);
    }
    // The limit covers the exchange: a trickle is cut at it, not at its end; a size is cut
    // as soon as it shows.
    const qint64 elapsed = clock.elapsed();
    // With 100 ms of slack for timer granularity, a trickle must last at least 1400 ms, and every
    // other row must end before 1500 ms.
    QVERIFY2(timesOut ? elapsed >= limits.timeoutMs - 100 : elapsed < limits.timeoutMs,
             qPrintable(QString::number(elapsed)));
    // A hard ceiling of 4500 ms catches a fetch that waits for a trickle to finish instead of
    // cutting it.
    QVERIFY2(elapsed < limits.timeoutMs + 3000, qPrintable(QString::number(elapsed)));

    // Exactly one request: a failed or cut answer is never retried.
    QCOMPARE(server.requestCount("/doc"), 1);
}

void TstVeskFetch::redirectsStayWithinTheOrigin()
{
    HostileServer server;
    const QByteArray port = QByteArray::number(QUrl(server.baseUrl()).port());
    // A relative redirect resolves against the same scheme, host and port, so it is followed.
    server.answer("/here", HostileAnswer::redirect("/doc"));
    // "localhost" reaches the same server, but it is another origin.
    server.answer("/away", HostileAnswer::redirect("http://localhost:" + port + "/other"));
    server.answer("/doc", HostileAnswer::ok(kDocument, kDocument.size()));
    server.answer("/other", HostileAnswer::ok(kDocument, kDocument.size()));
    QNetworkAccessManager client;
    const VeskLimits limits{10000, 1024};

    QCOMPARE(testing::await(veskGet(&client, QUrl(server.baseUrl() + "/here"), limits)),
             std::optional<QByteArray>(kDocument));
    QCOMPARE(testing::await(veskGet(&client, QUrl(server.baseUrl() + "/away"), limits)),
             std::nullopt);
    // No request for "/other" shows the cross-origin redirect is refused before it is followed,
    // not after its body is fetched.
    QCOMPARE(server.requestCount("/other"), 0);
}

void TstVeskFetch::serverBaseIsTrimmed_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("base");
    QTest::newRow("as it should be") << "https://suite.example"
                                     << "https://suite.example";
    QTest::newRow("a trailing slash") << "https://suite.example/"
                                      << "https://suite.example";
    // Surrounding spaces and every trailing slash go, but the "/x" path stays.
    QTest::newRow("slashes and spaces") << " https://suite.example/x// "
                                        << "https://suite.example/x";
}

void TstVeskFetch::serverBaseIsTrimmed()
{
    QFETCH(QString, setting);
    QFETCH(QString, base);
    QCOMPARE(veskServerBase(setting), base);
}

void TstVeskFetch::documentsLiveInFilesOfTheirOwn()
{
    QTemporaryDir dir;
    const Preferences prefs(dir.filePath(QStringLiteral("settings.ini")));
    const VeskDocs docs(prefs);
    // The folder sits beside the settings file and is named after it: "settings.ini" gives
    // "settings_vesk_docs".
    QCOMPARE(docs.folder(), dir.filePath(QStringLiteral("settings_vesk_docs")));
    // Reading a document that was never written yields an empty optional.
    QVERIFY(!docs.read(QStringLiteral("a.json"), 100));
    QVERIFY(testing::await(docs.write(QStringLiteral("a.json"), kDocument)));
    QCOMPARE(docs.read(QStringLiteral("a.json"), kDocument.size()), kDocument);
    // The second argument is the most bytes accepted: the 16-byte document reads at 16 and is
    // refused at 15.
    QVERIFY(!docs.read(QStringLiteral("a.json"), kDocument.size() - 1)); // too big to take
    // Writing a document leaves the preferences untouched, so their file is never created.
    QVERIFY(!QFileInfo::exists(prefs.filePath()));                       // nothing in there
}

void TstVeskFetch::documentsMoveOutOfThePreferences()
{
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("settings.ini")));
    const VeskDocs docs(prefs);
    QVERIFY(prefs.setString(QStringLiteral("small"), QString::fromUtf8(kDocument)));
    QVERIFY(prefs.setString(QStringLiteral("big"), QString(200, QLatin1Char('x'))));

    // The 16-byte value fits within 100 bytes, so it moves into "s.json".
    veskMoveDocOutOfPrefs(prefs, docs, QStringLiteral("small"), QStringLiteral("s.json"), 100);
    // 200 characters exceed the 100-byte limit, so this value is not written to a file.
    veskMoveDocOutOfPrefs(prefs, docs, QStringLiteral("big"), QStringLiteral("b.json"), 100);
    QCOMPARE(docs.read(QStringLiteral("s.json"), 100), kDocument);
    QVERIFY(!docs.read(QStringLiteral("b.json"), 1000)); // past its limit: dropped
    // Both keys leave the preferences whether or not their value was kept.
    QCOMPARE(prefs.keys(), QStringList());
}

QTEST_GUILESS_MAIN(TstVeskFetch)
#include "tst_vesk_fetch.moc"
