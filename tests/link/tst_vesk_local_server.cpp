// The suite's downloads against the local suite server as its own process: its content
// documents arrive in the content folder, its update package arrives checked, and the
// altered package it serves on demand is refused and deleted.
#include "await.h"
#include "devserver_process.h"
#include "link/vesk_content.h"
#include "link/vesk_download.h"
#include "link/vesk_registry.h"
#include "store/preferences.h"
#include "utils/file_digest.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;

// Starts the local suite server once for the class and points the content and registry clients at
// it, each test in a throwaway folder with its own preferences file. contentArrives refreshes
// twice over the same preferences and folder, so the second run finds nothing newer.
// packageIsChecked downloads the registry's offer for this app three ways: as offered, altered by
// a query on its address, or altered by a second server started with a switch.
class TstVeskLocalServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void contentArrives();
    void packageIsChecked_data();
    void packageIsChecked();

private:
    testing::DevServerProcess m_server;
};

void TstVeskLocalServer::initTestCase()
{
    // If the server cannot start, initTestCase fails and Qt Test skips every other test of the
    // class.
    QVERIFY(m_server.start());
}

void TstVeskLocalServer::contentArrives()
{
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("settings.ini")));
    QNetworkAccessManager client;
    const QString folder = dir.filePath(QStringLiteral("vesk_content"));
    VeskContent content(prefs, &client, m_server.baseUrl(), folder);
    // The awaited count is 2 on a first run into an empty folder, one for each document checked
    // below.
    QCOMPARE(testing::await(content.refresh()), 2);
    QCOMPARE(content.version(), 1);
    const QMap<QString, qint64> versions = content.versions();
    QCOMPARE(versions.keys(), (QStringList{"categories.json", "whats_new.json"}));
    for (auto it = versions.cbegin(); it != versions.cend(); ++it) {
        QVERIFY(it.value() > kOwnVeskBuild);
        QFile file(QDir(folder).filePath(it.key()));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(it.key()));
        // Each document must not only exist in the folder but also parse as a JSON object.
        QVERIFY(readJsonObject(file.readAll()).has_value());
    }

    // Nothing newer since: the next run leaves everything as it is.
    VeskContent nextRun(prefs, &client, m_server.baseUrl(), folder);
    // This run uses the same preferences and folder as the first, so the versions recorded there
    // count as current and the refresh reports 0.
    QCOMPARE(testing::await(nextRun.refresh()), 0);
    QCOMPARE(nextRun.versions(), versions);
}

void TstVeskLocalServer::packageIsChecked_data()
{
    QTest::addColumn<QStringList>("serverOptions"); // a server of its own with these
    QTest::addColumn<QString>("query");             // added to the offered address
    QTest::addColumn<bool>("refused");

    QTest::newRow("as offered") << QStringList{} << QString() << false;
    QTest::newRow("altered on request") << QStringList{} << "?tampered=1" << true;
    QTest::newRow("altered by the server's switch")
        << QStringList{"--tamper-update"} << QString() << true;
}

void TstVeskLocalServer::packageIsChecked()
{
    QFETCH(QStringList, serverOptions);
    QFETCH(QString, query);
    QFETCH(bool, refused);

    // Started only when the row gives server options; otherwise the shared server is used.
    testing::DevServerProcess own;
    if (!serverOptions.isEmpty()) {
        QVERIFY(own.start(serverOptions));
    }
    const QString base = serverOptions.isEmpty() ? m_server.baseUrl() : own.baseUrl();
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("settings.ini")));
    QNetworkAccessManager client;
    VeskRegistry registry(prefs, &client, base);
    QVERIFY(testing::await(registry.refresh()));
    const std::optional<VeskApp> self = registry.appById(ownVeskId());
    QVERIFY(self);
    std::optional<VeskUpdate> offer = veskOffer(*self, kOwnVeskBuild);
    QVERIFY(offer && offer->size > 0 && !offer->sha256.isEmpty());
    // Only the address changes; the size and checksum stay as the registry offered them, so an
    // altered package must fail against them.
    offer->zip += query;

    const QString folder = dir.filePath(QStringLiteral("vesk_updates"));
    VeskDownloads downloads(&client, folder);
    QString path, error;
    try {
        path = testing::await(downloads.download(*offer));
    } catch (const VeskDownloadError &failure) {
        // A refused download throws, so the message is captured and both branches below compare
        // it.
        error = QString::fromUtf8(failure.what());
    }
    if (refused) {
        QCOMPARE(error, QStringLiteral("the package is not the one offered"));
        // Neither the package nor its partial file is left.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{});
    } else {
        QCOMPARE(error, QString());
        // A good download matches the offered size and SHA-256 and is the only file left in the
        // folder.
        QCOMPARE(QFileInfo(path).size(), offer->size);
        QCOMPARE(sha256OfFile(path), offer->sha256);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    }
}

QTEST_GUILESS_MAIN(TstVeskLocalServer)
#include "tst_vesk_local_server.moc"
