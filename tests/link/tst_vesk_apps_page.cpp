// The suite apps page against a loopback suite server: the apps by section without this
// program, the shared details and Connect, opening an app, this program's update state
// and its download; and the apps button's badge and the run's background check.
#include "app/messages.h"
#include "await.h"
#include "fake_vesk_platform.h"
#include "legal/browser_launcher.h"
#include "link/vesk_apps_button.h"
#include "link/vesk_apps_page.h"
#include "link/vesk_profile.h"
#include "link/vesk_suite.h"
#include "link/vesk_updater.h"
#include "loopback_server.h"
#include "store/preferences.h"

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

// Upper bound for every wait in this suite; the loopback answers arrive far sooner, so the bound
// only matters when something hangs.
constexpr int kWaitMs = 20000;
// Nine bytes repeated 4000 times gives 36000 bytes, and that size is what the registry's offer
// advertises for the package the handler serves.
const QByteArray kPackage = QByteArray("PK\x03\x04 new ").repeated(4000);

// Four apps in a fixed order; only the "videos" entry can carry a "windows" member, and only when
// offer is true, naming build 491600, a package under the server's /u/ path and kPackage's byte
// size.
QByteArray registryOffering(const QString &base, bool offer)
{
    // The fragment starts with a comma so it continues the videos object after its "emoji" member;
    // when empty, that object closes right after "emoji" and no update can be offered.
    const QByteArray windows =
        offer ? ",\"windows\":{\"build\":491600,\"zip\":\"" + base.toUtf8() +
                    "/u/videos-491600.zip\",\"size\":" + QByteArray::number(kPackage.size()) + "}"
              : QByteArray();
    return R"({"apps":[{"id":"chat","name":"Chat","emoji":"💬","section":"social"},
      {"id":"khata","name":"Udhar Khata","section":"business"},
      {"id":"stock","name":"Stock","section":"business"},
      {"id":"videos","name":"Videos","emoji":"🎬")" +
           windows + "}]}";
}

} // namespace

// Each slot runs after init(), so every test gets a fresh folder, store, client, fake platform and
// suite, while the loopback server is shared by all of them.
class TstVeskAppsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void appsBySectionWithoutThisProgram();
    void connectSharesTheDetailsShown();
    void openingAnApp_data();
    void openingAnApp();
    void updateDownloadsWithProgress_data();
    void updateDownloadsWithProgress();
    void buttonChecksOnceAndOffersRestart();
    void packageManagersUpdatesAreLeftToIt();

private:
    void openPage();

    // Replaced in each init; it holds the config home, settings.ini and the vesk_updates download
    // folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Its request log keeps growing across tests, which is why packageManagersUpdatesAreLeftToIt
    // scans only requests made after it starts.
    LoopbackServer m_server;
    // Read by the handler on every registry request, so flipping it mid-test changes the next
    // answer the server gives.
    bool m_offer = true;
    bool m_packageThere = true;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<QNetworkAccessManager> m_client;
    // Borrowed: the suite owns the platform once init moves it in, so this pointer is valid only
    // while m_suite lives.
    testing::FakeVeskPlatform *m_platform = nullptr;
    std::unique_ptr<VeskSuite> m_suite;
    std::unique_ptr<VeskAppsPage> m_page;
    // URLs handed to the browser opener, in call order; m_opens is what that opener reports back
    // to the page.
    QList<QUrl> m_opened;
    bool m_opens = true;
};

void TstVeskAppsPage::init()
{
    // What refers to the store goes before the store.
    m_page.reset();
    m_suite.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    // Set before the store and suite are built, so anything that finds config folders through this
    // variable sees this test's folder.
    qputenv("XDG_CONFIG_HOME", m_dir->path().toUtf8());
    // Reset here so rows of data-driven tests and earlier tests leave nothing behind.
    m_offer = true;
    m_packageThere = true;
    m_opened.clear();
    m_opens = true;
    // Any other path, including the package when m_packageThere is false, gets a 404 with an empty
    // JSON object.
    m_server.handler = [this](const HttpRequest &request) {
        if (request.rawPath == "/static/vesk-apps.json") {
            return HttpResponse{
                200, registryOffering(m_server.baseUrl(), m_offer), "application/json", {}, false};
        }
        if (request.rawPath == "/u/videos-491600.zip" && m_packageThere) {
            return HttpResponse{200, kPackage, "application/zip", {}, false};
        }
        return HttpResponse{404, "{}", "application/json", {}, false};
    };
    m_prefs = std::make_unique<Preferences>(m_dir->filePath("settings.ini"));
    m_client = std::make_unique<QNetworkAccessManager>();
    auto platform = std::make_unique<testing::FakeVeskPlatform>(m_dir->filePath("vesk_updates"));
    m_platform = platform.get();
    // Tests that expect an offer set installs to true before opening the page.
    m_platform->installs = false;
    // The base URL points both the registry read and the package download at the loopback server.
    m_suite = std::make_unique<VeskSuite>(*m_prefs, m_client.get(), m_server.baseUrl(),
                                          std::move(platform));
}

void TstVeskAppsPage::openPage()
{
    // Replacing m_page destroys the earlier page first, so a test can open the page again to make
    // it reread what changed on disk.
    m_page = std::make_unique<VeskAppsPage>();
    // The opener reads m_opens when called, so a test may change it after openPage returns.
    setBrowserOpener([this](const QUrl &url) {
        m_opened << url;
        return m_opens;
    });
    m_page->setSuite(m_suite.get());
    QVERIFY(m_page->loading());
    m_page->load();
    // Waits for both the registry read and the update check to end.
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->loading() && !m_page->checking(), kWaitMs);
}

void TstVeskAppsPage::appsBySectionWithoutThisProgram()
{
    m_platform->installs = true; // the offer shows where this program installs it
    openPage();
    // Each section's count must equal the apps it lists; the videos app never appears, and
    // business keeps the registry order khata, stock.
    const QVariantList sections = m_page->sections();
    QStringList shown;
    for (const QVariant &section : sections) {
        const QVariantMap map = section.toMap();
        const QVariantList apps = map.value("apps").toList();
        QCOMPARE(map.value("count").toInt(), apps.size());
        QStringList ids;
        for (const QVariant &app : apps) {
            ids << app.toMap().value("id").toString();
        }
        shown << map.value("title").toString() + ": " + ids.join(',');
    }
    QCOMPARE(shown, (QStringList{"Social & communication: chat", "Business apps: khata,stock"}));
    QCOMPARE(m_page->selfEmoji(), QStringLiteral("🎬"));
    QVERIFY(m_page->updateOffered());
    // With an offer present, the page shows the release date of build 491600 instead of an
    // up-to-date state.
    QCOMPARE(m_page->selfState(), QStringLiteral("Released ") + veskBuildDate(491600));
    QCOMPARE(m_suite->updater()->updateCount(), 1);

    // The page's check forces a fresh registry: an offer gone is gone from the page.
    m_offer = false;
    m_page->checkUpdates();
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->checking(), kWaitMs);
    // The offer may clear after checking ends, hence a second wait.
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->updateOffered(), kWaitMs);
    QCOMPARE(m_page->selfState(), QStringLiteral("Up to date"));
    QCOMPARE(m_suite->updater()->updateCount(), 0);
}

void TstVeskAppsPage::connectSharesTheDetailsShown()
{
    openPage();
    // No profile file exists yet, so there are no details and connecting sends no message.
    QVERIFY(m_page->details().isEmpty());
    QSignalSpy messages(m_page.get(), &VeskAppsPage::message);
    m_page->connectApps(); // nothing to share: nothing happens
    QVERIFY(messages.isEmpty());

    const QString path = *veskProfilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Only Name and Mobile are shown, in that order; "shop" is kept untouched after connecting,
    // and "_by" is rewritten to "videos".
    file.write(R"({"mobile":"98450","name":"Asha","shop":"kept","_by":"khata"})");
    file.close();
    // Reopened so the page reads the file just written.
    openPage();
    QCOMPARE(m_page->details(), (QStringList{"Name: Asha", "Mobile: 98450"}));
    QSignalSpy connected(m_page.get(), &VeskAppsPage::message);
    m_page->connectApps();
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, kWaitMs);
    QCOMPARE(connected.first().first().toString(),
             QStringLiteral("Connected — your other TAMBIR apps now have these details."));
    QCOMPARE(loadVeskProfile().value("_by"), QStringLiteral("videos"));
    QCOMPARE(loadVeskProfile().value("shop"), QStringLiteral("kept"));
}

void TstVeskAppsPage::openingAnApp_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("systemOpens");
    QTest::addColumn<QString>("opened"); // %1: the server; "" when nothing is handed over
    QTest::addColumn<bool>("complains");
    // A refused open still hands the same URL to the system and then complains; an unknown id
    // hands nothing over at all.
    QTest::newRow("opened") << "chat" << true << "%1/static/chat/?do=home&from=videos" << false;
    QTest::newRow("the system refuses")
        << "chat" << false << "%1/static/chat/?do=home&from=videos" << true;
    QTest::newRow("no such app") << "nothing" << true << "" << true;
}

void TstVeskAppsPage::openingAnApp()
{
    QFETCH(QString, id);
    QFETCH(bool, systemOpens);
    QFETCH(QString, opened);
    QFETCH(bool, complains);
    openPage();
    m_opens = systemOpens;
    QSignalSpy messages(m_page.get(), &VeskAppsPage::message);
    m_page->openApp(id);
    QCOMPARE(m_opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty()) {
        QCOMPARE(m_opened.first().toString(), opened.arg(m_server.baseUrl()));
    }
    QCOMPARE(messages.size(), complains ? 1 : 0);
    if (complains) {
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Could not open it."));
    }
}

void TstVeskAppsPage::updateDownloadsWithProgress_data()
{
    QTest::addColumn<bool>("packageThere");
    QTest::addColumn<QString>("said");
    QTest::newRow("downloaded, then installed") << true << "";
    // A 404 for the package yields this failure message and no install.
    QTest::newRow("not there") << false << "Could not download — check your internet connection.";
}

void TstVeskAppsPage::updateDownloadsWithProgress()
{
    QFETCH(bool, packageThere);
    QFETCH(QString, said);
    m_packageThere = packageThere;
    m_platform->installs = true;
    openPage();
    QSignalSpy messages(m_page.get(), &VeskAppsPage::message);
    // Starts below any real fraction: a failed download must show no fraction of zero or more on
    // any change, and a good one must reach exactly 1.0.
    double lastFraction = -1;
    connect(m_page.get(), &VeskAppsPage::changed, this,
            [&] { lastFraction = std::max(lastFraction, m_page->downloadFraction()); });
    m_page->update();
    // Downloading is already true when update() returns.
    QVERIFY(m_page->downloading());
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->downloading(), kWaitMs);
    QCOMPARE(messages.size(), said.isEmpty() ? 0 : 1);
    if (!said.isEmpty()) {
        QCOMPARE(messages.first().first().toString(), said);
    }
    QCOMPARE(lastFraction, packageThere ? 1.0 : -1.0);
    // A whole package is installed at once, with a restart.
    QCOMPARE(m_platform->started.size(), packageThere ? 1 : 0);
    QCOMPARE(m_platform->exits, packageThere ? 1 : 0);
}

// Where the system's package manager installs updates, the app downloads nothing, shows no
// badge and no Update button, and says once where updates come from.
void TstVeskAppsPage::packageManagersUpdatesAreLeftToIt()
{
    m_platform->installs = false;
    const qsizetype earlier = m_server.requests.size(); // the server outlives each test
    VeskAppsButton button;
    button.setSuite(m_suite.get());
    // The check runs to its end, yet finds nothing, because the platform does not install updates
    // itself.
    testing::await(m_suite->updater()->checkForUpdates(&button));
    QCOMPARE(button.updateCount(), 0);

    openPage();
    QVERIFY(!m_page->updateOffered());
    QCOMPARE(m_page->packageNote(),
             QStringLiteral("Updates are installed by this system's package manager."));
    m_page->update();
    QVERIFY(!m_page->downloading());
    QCOMPARE(button.updateCount(), 0);
    // Scans only requests made after this test began for a package fetch.
    const auto packageAsked = [this, earlier] {
        return std::any_of(m_server.requests.cbegin() + earlier, m_server.requests.cend(),
                           [](const HttpRequest &r) { return r.rawPath.endsWith(".zip"); });
    };
    QVERIFY(!packageAsked());
    // The download folder may be absent or present but empty.
    QVERIFY(!QDir(m_dir->filePath("vesk_updates")).exists() ||
            QDir(m_dir->filePath("vesk_updates")).isEmpty());
}

void TstVeskAppsPage::buttonChecksOnceAndOffersRestart()
{
    m_platform->installs = true;
    VeskAppsButton button;
    button.setSuite(m_suite.get());
    QCOMPARE(button.updateCount(), 0);
    QCOMPARE(button.toolTip(), QStringLiteral("TAMBIR apps"));
    QSignalSpy shown(&Messages::instance(), &Messages::shown);

    button.startCheck();
    QTRY_COMPARE_WITH_TIMEOUT(button.updateCount(), 1, kWaitMs);
    // The tooltip gains the update note once the count reaches 1.
    QCOMPARE(button.toolTip(), QStringLiteral("TAMBIR apps · Update available"));
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, kWaitMs);
    QCOMPARE(shown.first().first().toString(),
             QStringLiteral("Update downloaded — it installs when you close the app."));
    QCOMPARE(Messages::instance().actionLabel(), QStringLiteral("Restart now"));
    QVERIFY(Messages::instance().stays());

    // A second button does not start a second check.
    VeskAppsButton second;
    second.setSuite(m_suite.get());
    second.startCheck();
    // The second button reads the count already found through the shared suite at once, without
    // waiting.
    QCOMPARE(second.updateCount(), 1);

    // Running the message's action starts one installer process and exits once; a second run
    // starts nothing more and shows no new message.
    Messages::instance().runAction();
    QCOMPARE(m_platform->started.size(), 1);
    QCOMPARE(m_platform->started.first().first(), QStringLiteral("powershell.exe"));
    QCOMPARE(m_platform->exits, 1);
    Messages::instance().runAction(); // the action runs once
    QCOMPARE(m_platform->started.size(), 1);
    QCOMPARE(shown.size(), 1);
}

// Runs every slot under a console application, with no windows needed.
QTEST_GUILESS_MAIN(TstVeskAppsPage)
#include "tst_vesk_apps_page.moc"
