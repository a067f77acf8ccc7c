// Ids and positions past 32 bits on their way through the watch page's QML to the file
// player, which reports progress for that id.
#include "api/models.h"
#include "app/look.h"
#include "media/file_player.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace videos;

class TstIdRange : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void playerBoxHandsOnWideValues_data();
    void playerBoxHandsOnWideValues();

private:
    QQmlEngine *m_engine = nullptr;
};

void TstIdRange::initTestCase()
{
    // Sets the app's look, and adds qrc:/ to the import paths so the Videos module can be imported
    // by the component below.
    installLook();
    m_engine = new QQmlEngine(this);
    m_engine->addImportPath(QStringLiteral("qrc:/"));
}

void TstIdRange::playerBoxHandsOnWideValues_data()
{
    QTest::addColumn<qint64>("videoId");
    QTest::addColumn<qint64>("resume");
    QTest::newRow("small") << qint64(42) << qint64(90);
    // Every value but the small row is too wide for a 32-bit int: 8,589,934,593 is 2^33 + 1 and
    // would keep only 1 if cut to 32 bits, and 2,147,483,648 would turn negative.
    QTest::newRow("past 2^31") << qint64(2'147'483'648) << qint64(3'000'000'000);
    QTest::newRow("past 2^32") << qint64(8'589'934'593) << qint64(4'294'967'297);
    QTest::newRow("past 2^50") << qint64(1'125'899'906'842'625) << qint64(1);
}

void TstIdRange::playerBoxHandsOnWideValues()
{
    QFETCH(qint64, videoId);
    QFETCH(qint64, resume);
    QQuickWindow window;
    QQmlComponent component(m_engine);
    // beginCreate leaves the component unfinished, so play, videoId and resume are set before the
    // player inside is built.
    component.setData("import QtQuick\nimport Videos\nPlayerBox { width: 320 }", QUrl());
    std::unique_ptr<QQuickItem> box(
        qobject_cast<QQuickItem *>(component.beginCreate(m_engine->rootContext())));
    QVERIFY2(box, qPrintable(component.errorString()));
    // Nothing listens on port 9: the player fails to load, which does not matter here.
    const Play play =
        Play::fromJson(Json{{"type", "file"}, {"url", "http://127.0.0.1:9/none.mp4"}});
    box->setProperty("play", QVariant::fromValue(play));
    box->setProperty("videoId", videoId);
    box->setProperty("resume", resume);
    box->setParentItem(window.contentItem());
    // Completed only after the properties and parent are set, so the player starts with the wide
    // values in place.
    component.completeCreate();

    // The values must come back whole from the QML properties and from the file player's
    // controller alike.
    QCOMPARE(box->property("videoId").toLongLong(), videoId);
    QCOMPARE(box->property("resume").toLongLong(), resume);
    auto *player = box->property("player").value<QQuickItem *>();
    QVERIFY(player);
    auto *controller = player->property("controller").value<FilePlayer *>();
    QVERIFY(controller);
    QCOMPARE(controller->videoId(), videoId);
    QCOMPARE(controller->resume(), resume);
}

QTEST_MAIN(TstIdRange)
#include "tst_id_range.moc"
