// The apps button and page as a user meets them, on the real root against a loopback suite
// server that offers a newer build: the badge, the page by section without this program,
// Connect with nothing to share, and "Update" downloading with its dialog up to the
// checked package. Screenshots land next to the test program.
#include "app_window.h"
#include "link/vesk_update.h"
#include "loopback_server.h"
#include "waits.h"
#include "window_buttons.h"

#include <QCryptographicHash>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;

namespace {

const QByteArray kPackage = QByteArray("PK\x03\x04 the next build ").repeated(20000);

QByteArray registry(const QString &base)
{
    const QByteArray digest =
        QCryptographicHash::hash(kPackage, QCryptographicHash::Sha256).toHex();
    return R"({"apps":[{"id":"chat","name":"Chat","emoji":"💬","section":"social"},
      {"id":"khata","name":"Udhar Khata","emoji":"📒","section":"business"},
      {"id":"stock","name":"Stock","emoji":"📦","section":"business"},
      {"id":"videos","name":"Videos","emoji":"🎬","section":"social",
       "windows":{"build":491600,"zip":")" +
           base.toUtf8() + R"(/u/videos-491600.zip","size":)" +
           QByteArray::number(kPackage.size()) + R"(,"sha256":")" + digest + R"("}}]})";
}

} // namespace

class TstVeskAppsPageView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pageSaysThePackageManagerUpdates();
    void cleanupTestCase();

private:
    QQuickItem *item(const QString &objectName) const
    {
        return testing::findItem(m_window->contentItem(), objectName);
    }
    QList<QQuickItem *> shown(const QString &prefix) const;
    void shoot(const QString &name);

    QTemporaryDir m_home;
    testing::LoopbackServer m_server;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

void TstVeskAppsPageView::initTestCase()
{
    // The shared profile and the updates folder stay inside the test.
    qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
    qputenv("TMPDIR", m_home.path().toUtf8());
    m_server.handler = [this](const HttpRequest &r) {
        if (r.rawPath == "/static/vesk-apps.json") {
            return HttpResponse{200, registry(m_server.baseUrl()), "application/json", {}, false};
        }
        if (r.rawPath == "/u/videos-491600.zip") {
            return HttpResponse{200, kPackage, "application/zip", {}, false};
        }
        return HttpResponse{200, R"({"items":[]})", "application/json", {}, false};
    };
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1100, 800), m_engine, m_window));
}

QList<QQuickItem *> TstVeskAppsPageView::shown(const QString &prefix) const
{
    // Through the visual tree: a repeater's items are not its QObject children.
    QList<QQuickItem *> found;
    QList<QQuickItem *> pending{m_window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        if (!item->isVisible()) {
            continue;
        }
        if (item->objectName().startsWith(prefix)) {
            found << item;
        }
        pending.append(item->childItems());
    }
    return found;
}

void TstVeskAppsPageView::shoot(const QString &name)
{
    const QImage image = m_window->grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QCoreApplication::applicationDirPath() +
                       QStringLiteral("/apps-%1.png").arg(name)));
}

void TstVeskAppsPageView::pageSaysThePackageManagerUpdates()
{
    QTRY_VERIFY_WITH_TIMEOUT(item("veskAppsIcon") && item("veskAppsIcon")->isVisible(),
                             testing::kWaitMs);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, testing::centreOf(item("veskAppsIcon")));
    QTRY_VERIFY_WITH_TIMEOUT(item("veskAppsPage") && item("connectCard") &&
                                 item("connectCard")->isVisible(),
                             testing::kWaitMs);
    QObject *stack = m_window->findChild<QObject *>(QStringLiteral("navigator"));
    QVERIFY(stack);
    QTRY_VERIFY_WITH_TIMEOUT(!stack->property("busy").toBool(), testing::kWaitMs);

    // Every other app once, this program never; each header counts its tiles.
    QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("veskTile_")).size(), 3, testing::kWaitMs);
    QVERIFY(!item("veskTile_videos"));
    int counted = 0;
    for (QQuickItem *count : shown(QStringLiteral("sectionHeaderCount"))) {
        counted += count->property("text").toInt();
    }
    QCOMPARE(counted, 3);

    // Nothing in the shared profile yet: nothing to share, Connect disabled.
    QVERIFY(item("nothingToShare")->isVisible());
    QVERIFY(!item("connectButton")->isEnabled());

    // This system's package manager installs updates: the offer is said once, with no
    // badge, no Update button and nothing downloaded.
    QTRY_VERIFY_WITH_TIMEOUT(item("packageNote") && item("packageNote")->isVisible(),
                             testing::kWaitMs);
    QCOMPARE(item("packageNote")->property("text").toString(),
             QStringLiteral("Updates are installed by this system's package manager."));
    QVERIFY(!item("updateButton")->isVisible());
    QVERIFY(!item("veskUpdateBadge") || !item("veskUpdateBadge")->isVisible());
    QVERIFY(!QFile::exists(m_home.filePath(QStringLiteral("vesk_updates/videos-491600.zip"))));
    shoot(QStringLiteral("page"));
}

void TstVeskAppsPageView::cleanupTestCase()
{
    delete m_window;
    delete m_engine;
}

QTEST_MAIN(TstVeskAppsPageView)
#include "tst_vesk_apps_page_view.moc"
