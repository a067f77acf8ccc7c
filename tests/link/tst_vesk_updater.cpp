// The run's update check against a loopback suite server: the offer and its badge, the
// background download, the install arranged for exit or restart, the package left from an
// earlier run, and systems where nothing downloaded is ever run.
#include "await.h"
#include "fake_vesk_platform.h"
#include "link/vesk_download.h"
#include "link/vesk_registry.h"
#include "link/vesk_updater.h"
#include "loopback_server.h"
#include "store/preferences.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::LoopbackServer;

namespace {

// The unit is 19 bytes and is repeated 2000 times, so the body is 38000 bytes. offerFor puts that
// size and the body's SHA-256 into the offer, so a complete download of this body matches what the
// offer claims.
const QByteArray kPackage = QByteArray("PK\x03\x04 the new build ").repeated(2000);

// Builds a registry with two apps, Chat and Videos. Only Videos gets a "windows" member, and only
// when `windows` is non-empty; an empty argument gives the "no windows object" case. Each "%1" in
// the offer becomes the server's base URL, so the zip link points back at this loopback server.
// The copy comes first because `windows` is const and replace() changes its array.
QByteArray registryWith(const QString &base, const QByteArray &windows)
{
    QByteArray self = R"({"id":"videos","name":"Videos","emoji":"🎬")";
    if (!windows.isEmpty()) {
        self += ",\"windows\":" + QByteArray(windows).replace("%1", base.toUtf8());
    }
    return R"({"apps":[{"id":"chat","name":"Chat"},)" + self + "}]}";
}

// The zip link always names videos-491600.zip, whatever `build` is. So an offer for 491512 still
// points at a package the handler serves, and only the build number decides whether anything is
// newer.
QByteArray offerFor(qint64 build)
{
    return "{\"build\":" + QByteArray::number(build) +
           ",\"zip\":\"%1/u/videos-491600.zip\",\"size\":" + QByteArray::number(kPackage.size()) +
           ",\"sha256\":\"" +
           QCryptographicHash::hash(kPackage, QCryptographicHash::Sha256).toHex() + "\"}";
}

} // namespace

class TstVeskUpdater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newerBuildIsDownloadedAndArranged();
    void noNewerBuildNoBadge_data();
    void noNewerBuildNoBadge();
    void installScriptIsWrittenAndStarted_data();
    void installScriptIsWrittenAndStarted();
    void packageFromAnEarlierRun_data();
    void packageFromAnEarlierRun();
    void nothingRunsWhereTheSystemInstalls();

private:
    QString packagePath() const { return QDir(m_folder).filePath("videos-491600.zip"); }

    // A new temporary directory is made in each init(), so every test function and data row starts
    // with an empty update folder and a fresh settings.ini.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    LoopbackServer m_server;
    QByteArray m_registry;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<QNetworkAccessManager> m_client;
    std::unique_ptr<VeskRegistry> m_registryService;
    std::unique_ptr<VeskDownloads> m_downloads;
    std::unique_ptr<testing::FakeVeskPlatform> m_platform;
    std::unique_ptr<VeskUpdater> m_updater;
    // Passed as the context object to every checkForUpdates() call.
    QObject m_context;
};

void TstVeskUpdater::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = m_dir->filePath("vesk_updates");
    // The server object lives for the whole test class, so requests from the previous row are
    // cleared here. Otherwise the request counts compared below would include them.
    m_server.requests.clear();
    // The default offer is for 491600, which is newer than 491512, the build the "this build" rows
    // treat as the running one.
    m_registry = registryWith(m_server.baseUrl(), offerFor(491600));
    // Serves only the registry and the one package path. Any other request gets a 404, so a
    // download of anything else fails instead of hanging.
    m_server.handler = [this](const HttpRequest &request) {
        if (request.rawPath == "/static/vesk-apps.json") {
            return HttpResponse{200, m_registry, "application/json", {}, false};
        }
        if (request.rawPath == "/u/videos-491600.zip") {
            return HttpResponse{200, kPackage, "application/zip", {}, false};
        }
        return HttpResponse{404, "{}", "application/json", {}, false};
    };
    m_prefs = std::make_unique<Preferences>(m_dir->filePath("settings.ini"));
    m_client = std::make_unique<QNetworkAccessManager>();
    m_registryService =
        std::make_unique<VeskRegistry>(*m_prefs, m_client.get(), m_server.baseUrl());
    m_downloads = std::make_unique<VeskDownloads>(m_client.get(), m_folder);
    m_platform = std::make_unique<testing::FakeVeskPlatform>(m_folder);
    // The updater receives references to the preferences, registry service, downloads and platform
    // built above, so all of them must exist before it is constructed.
    m_updater =
        std::make_unique<VeskUpdater>(*m_prefs, *m_registryService, *m_downloads, *m_platform);
}

void TstVeskUpdater::cleanup()
{
    // The updater is destroyed first because the next init() replaces the objects it holds
    // references to. If it survived, it would point at preferences and services that are already
    // freed.
    m_updater.reset();
}

void TstVeskUpdater::newerBuildIsDownloadedAndArranged()
{
    // packageReady carries the package path as argument 0 and the build as argument 1.
    QSignalSpy ready(m_updater.get(), &VeskUpdater::packageReady);
    testing::await(m_updater->checkForUpdates(&m_context));
    QCOMPARE(m_updater->updateCount(), 1);
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.first().at(0).toString(), packagePath());
    QCOMPARE(ready.first().at(1).toLongLong(), 491600);
    QFile package(packagePath());
    QVERIFY(package.open(QIODevice::ReadOnly));
    QCOMPARE(package.readAll(), kPackage);
    // The ready entry is JSON holding "build" and "path". packageFromAnEarlierRun writes this same
    // shape by hand to act as an earlier run.
    const Json stored = Json::parse(m_prefs->getString("vesk.update.ready")->toStdString());
    QCOMPARE(stored["build"].get<qint64>(), 491600);
    QCOMPARE(qs(stored["path"].get<std::string>()), packagePath());
    QVERIFY(m_platform->started.isEmpty()); // installed at exit, or on "Restart now"

    const qsizetype requests = m_server.requests.size();
    // No new request reaches the server, so a second check in the same run neither fetches the
    // registry again nor downloads again.
    testing::await(m_updater->checkForUpdates(&m_context)); // once per run
    QCOMPARE(m_server.requests.size(), requests);
}

void TstVeskUpdater::noNewerBuildNoBadge_data()
{
    QTest::addColumn<QByteArray>("windows");
    QTest::newRow("no windows object") << QByteArray();
    QTest::newRow("this build") << offerFor(491512);
    QTest::newRow("empty zip") << QByteArray(R"({"build":491600,"zip":""})");
}

void TstVeskUpdater::noNewerBuildNoBadge()
{
    QFETCH(QByteArray, windows);
    m_registry = registryWith(m_server.baseUrl(), windows);
    // The badge is set to a nonzero value first, so the test shows the check clears it rather than
    // only leaving it at zero.
    m_updater->setUpdateCount(3);
    testing::await(m_updater->checkForUpdates(&m_context));
    QCOMPARE(m_updater->updateCount(), 0);
    // Exactly one request is expected: the registry is fetched and no package download is tried.
    QCOMPARE(m_server.requests.size(), 1); // the registry, no package
    QVERIFY(!m_prefs->getString("vesk.update.ready"));
}

void TstVeskUpdater::installScriptIsWrittenAndStarted_data()
{
    QTest::addColumn<bool>("restart");
    QTest::newRow("at exit") << false;
    QTest::newRow("restart now") << true;
}

void TstVeskUpdater::installScriptIsWrittenAndStarted()
{
    QFETCH(bool, restart);
    // Nothing has downloaded into the folder in this test, so it is created here for
    // applyPackage() to write its script into.
    QVERIFY(QDir().mkpath(m_folder));
    m_updater->applyPackage(packagePath(), 491600, restart);

    QFile script(QDir(m_folder).filePath("videos_apply.ps1"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QByteArray bytes = script.readAll();
    // The script must start with these exact bytes and then the $zip assignment. The last line
    // depends on the mode: restarting ends with Start-Process on $exe, while installing at exit
    // ends with the other line.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF$zip = '"));
    QVERIFY(bytes.endsWith(restart ? "Start-Process -FilePath $exe\r\n" : "+ $_) }\r\n"));
    QVERIFY(bytes.contains("Wait-Process -Id 4242 "));
    QVERIFY(bytes.contains("$dest = 'C:\\Apps\\Videos'; $exe = 'C:\\Apps\\Videos\\videos.exe'"));
    // The build is recorded as tried when it is handed to the installer. packageFromAnEarlierRun
    // relies on this so the same build is not handed over twice.
    QCOMPARE(m_prefs->getInt("vesk.update.tried"), 491600);
    QCOMPARE(m_platform->started.size(), 1);
    QCOMPARE(m_platform->started.first().mid(0, 7),
             (QStringList{"powershell.exe", "-NoProfile", "-ExecutionPolicy", "Bypass",
                          "-WindowStyle", "Hidden", "-File"}));
    // Argument 7, the value given to -File, is the script written into the update folder.
    QVERIFY(m_platform->started.first().value(7).endsWith("\\videos_apply.ps1"));
    // The platform is asked to exit only when restarting now. When installing at exit, the app
    // keeps running.
    QCOMPARE(m_platform->exits, restart ? 1 : 0);
}

void TstVeskUpdater::packageFromAnEarlierRun_data()
{
    QTest::addColumn<QString>("ready"); // %1: the package's path; "" for nothing stored
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<qint64>("tried");
    QTest::addColumn<bool>("installs");  // at start, with a restart
    QTest::addColumn<bool>("keptReady"); // the stored entry afterwards

    const QString newer = R"({"build":491600,"path":"%1"})";
    // Reading the rows: the "tried" value equal to the ready build stops a second install; a
    // missing file or a ready build of 491512 drops the entry; an entry that cannot be parsed is
    // kept but never installed.
    QTest::newRow("waiting to be installed") << newer << true << 0LL << true << true;
    QTest::newRow("handed to the installer once") << newer << true << 491600LL << false << true;
    QTest::newRow("file gone") << newer << false << 0LL << false << false;
    QTest::newRow("installed: this build")
        << R"({"build":491512,"path":"%1"})" << true << 0LL << false << false;
    // This value has no %1, so arg() leaves it unchanged.
    QTest::newRow("unreadable entry") << "{oops" << true << 0LL << false << true;
}

void TstVeskUpdater::packageFromAnEarlierRun()
{
    QFETCH(QString, ready);
    QFETCH(bool, fileThere);
    QFETCH(qint64, tried);
    QFETCH(bool, installs);
    QFETCH(bool, keptReady);

    m_registry = registryWith(m_server.baseUrl(), {}); // no new offer in this run
    if (fileThere) {
        QVERIFY(QDir().mkpath(m_folder));
        QFile file(packagePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kPackage);
    }
    // Writes the entry by hand in the same shape the updater stores, standing in for a previous
    // run.
    m_prefs->setString("vesk.update.ready", ready.arg(packagePath()));
    // Zero means no "tried" value is stored at all.
    if (tried) {
        m_prefs->setInt("vesk.update.tried", tried);
    }
    QSignalSpy installing(m_updater.get(), &VeskUpdater::installingPending);
    testing::await(m_updater->checkForUpdates(&m_context));
    QCOMPARE(installing.size(), installs ? 1 : 0);
    QCOMPARE(m_platform->exits, installs ? 1 : 0);
    QCOMPARE(m_platform->started.size(), installs ? 1 : 0);
    QCOMPARE(m_prefs->getString("vesk.update.ready").has_value(), keptReady);
    // Installing at start ends the run's check; otherwise it goes on as usual.
    QCOMPARE(m_server.requests.isEmpty(), installs);
}

void TstVeskUpdater::nothingRunsWhereTheSystemInstalls()
{
    m_platform->installs = false;
    // Stores a ready entry so the test shows the check removes it here, instead of installing it.
    m_prefs->setString("vesk.update.ready",
                       QStringLiteral(R"({"build":491600,"path":"%1"})").arg(packagePath()));
    QSignalSpy ready(m_updater.get(), &VeskUpdater::packageReady);
    testing::await(m_updater->checkForUpdates(&m_context));
    // The package manager installs updates here: no badge, and nothing downloaded.
    QCOMPARE(m_updater->updateCount(), 0);
    QVERIFY(!QFile::exists(packagePath()));
    QCOMPARE(ready.size(), 0);
    QVERIFY(!m_prefs->getString("vesk.update.ready"));
    // A direct applyPackage() call, even one asking for a restart, starts nothing, asks for no
    // exit and writes no script.
    m_updater->applyPackage(packagePath(), 491600, true);
    QVERIFY(m_platform->started.isEmpty());
    QCOMPARE(m_platform->exits, 0);
    QVERIFY(!QFile::exists(QDir(m_folder).filePath("videos_apply.ps1")));
}

QTEST_GUILESS_MAIN(TstVeskUpdater)
#include "tst_vesk_updater.moc"
