// The look: both palettes, the HUD backdrop's painting and repaint rule, the neon glow's
// shadows, and the common components under the offscreen platform (run a second time on
// the software scene graph, where no shader effect can draw).
#include "app/look.h"
#include "app/videos_app.h"
#include "components/hud_background_painter.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace videos;

namespace {

using ThemeMode = VideosApp::ThemeMode;

// Counts the paints the scene graph asks for.
class CountingBackground : public HudBackgroundPainter
{
public:
    void paint(QPainter *painter) override
    {
        ++paints;
        HudBackgroundPainter::paint(painter);
    }
    int paints = 0;
};

using BackgroundChange = std::function<void(CountingBackground &)>;

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1
        && qAbs(a.blue() - b.blue()) <= 1 && qAbs(a.alpha() - b.alpha()) <= 1;
}

QString describe(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

} // namespace

Q_DECLARE_METATYPE(BackgroundChange)

class TstLook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void palette_data();
    void palette();
    void lookChangeBlends();
    void backgroundGridAndGlowsFollowTheLook_data();
    void backgroundGridAndGlowsFollowTheLook();
    void backgroundRepaintsOnlyWhenAnInputChanges_data();
    void backgroundRepaintsOnlyWhenAnInputChanges();
    void neonGlowScalesWithStrength_data();
    void neonGlowScalesWithStrength();
    void aiTickReportsAndShowsTheOwnersValue();
    void galleryShowsEveryComponent_data();
    void galleryShowsEveryComponent();

private:
    std::unique_ptr<QObject> create(const QByteArray &qml);
    QQuickItem *show(const QUrl &url, QQuickWindow &window);

    QQmlEngine m_engine;
};

void TstLook::initTestCase()
{
    installLook();
    m_engine.addImportPath(QStringLiteral("qrc:/"));
}

void TstLook::init()
{
    VideosApp::instance().setThemeMode(ThemeMode::Dark);
}

std::unique_ptr<QObject> TstLook::create(const QByteArray &qml)
{
    QQmlComponent component(&m_engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/look/inline.qml")));
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        qWarning().noquote() << component.errorString();
    }
    return object;
}

QQuickItem *TstLook::show(const QUrl &url, QQuickWindow &window)
{
    QQmlComponent component(&m_engine, url);
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    item->setParent(&window);
    item->setParentItem(window.contentItem());
    window.resize(item->size().toSize());
    window.show();
    return item;
}

void TstLook::palette_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QColor>("dark");
    QTest::addColumn<QColor>("light");

    const auto row = [](const char *role, QRgb dark, QRgb light) {
        QTest::newRow(role) << QString::fromLatin1(role) << QColor::fromRgba(dark) << QColor::fromRgba(light);
    };
    // The light accent is the signal colour 45 % of the way toward black.
    row("accent", 0xFFFF3D5A, qRgb(140, 34, 50));
    row("accentText", 0xFF04070D, 0xFFFFFFFF);
    row("secondary", 0xFF3DB4FF, 0xFF3DB4FF);
    row("surface", 0xFF0E1424, 0xFFFFFFFF);
    row("surfaceHigh", 0xFF172036, 0xFFE9EDF7);
    row("background", 0xFF070A12, 0xFFF3F5FB);
    row("text", 0xFFE7ECFA, 0xFF0B1020);
    row("muted", 0xFF93A0BE, 0xFF55607A);
    row("line", 0xFF26324D, 0xFFD5DBEA);
    row("bar", 0xFF090D18, 0xFFFFFFFF);
    row("drawer", 0xFF0A0F1C, 0xFFFFFFFF);
    row("inputFill", 0xFF111A2E, 0xFFF6F8FD);
    row("chipFill", 0xFF111A2E, 0xFFF1F4FB);
    row("snackFill", 0xFF111A2E, 0xFF1A2236);
    row("snackText", 0xFFE7ECFA, 0xFFE7ECFA);
    row("brand", 0xFFFF3D5A, 0xFFFF3D5A);
    row("alert", 0xFFFF4D6D, 0xFFFF4D6D);
    row("aiViolet", 0xFF5B21B6, 0xFF5B21B6);
    row("aiLavender", 0xFFEDE9FE, 0xFFEDE9FE);
    // Cards are see-through only on the dark backdrop.
    row("card", 0xEB0E1424, 0xFFFFFFFF);
}

void TstLook::palette()
{
    QFETCH(QString, role);
    QFETCH(QColor, dark);
    QFETCH(QColor, light);

    auto probe = create("import QtQuick\nimport Videos\nQtObject { property color value: Theme."
                        + role.toLatin1() + " }");
    QVERIFY(probe);
    const auto value = [&probe] { return probe->property("value").value<QColor>(); };
    QTRY_VERIFY2(near(value(), dark), qPrintable(describe(value())));
    VideosApp::instance().setThemeMode(ThemeMode::Light);
    QTRY_VERIFY2(near(value(), light), qPrintable(describe(value())));
}

void TstLook::lookChangeBlends()
{
    auto probe = create("import QtQuick\nimport Videos\nQtObject { property color value: Theme.background }");
    QVERIFY(probe);
    const auto value = [&probe] { return probe->property("value").value<QColor>(); };
    const QColor dark(0x07, 0x0A, 0x12);
    const QColor light(0xF3, 0xF5, 0xFB);
    QTRY_COMPARE(value(), dark);

    // The colours move from one look to the other over frames, not at once.
    VideosApp::instance().setThemeMode(ThemeMode::Light);
    QCOMPARE(value(), dark);
    QTRY_VERIFY(value() != dark);
    QTRY_COMPARE(value(), light);
    VideosApp::instance().setThemeMode(ThemeMode::Dark);
    QCOMPARE(value(), light);
    QTRY_COMPARE(value(), dark);
}

void TstLook::backgroundGridAndGlowsFollowTheLook_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("accent");
    QTest::newRow("dark") << true << QColor(0x07, 0x0A, 0x12) << QColor(0xFF, 0x3D, 0x5A);
    QTest::newRow("light") << false << QColor(0xF3, 0xF5, 0xFB) << QColor(140, 34, 50);
}

void TstLook::backgroundGridAndGlowsFollowTheLook()
{
    QFETCH(bool, dark);
    QFETCH(QColor, background);
    QFETCH(QColor, accent);

    HudBackgroundPainter painter;
    painter.setDark(dark);
    painter.setBackgroundColor(background);
    painter.setAccent(accent);
    painter.setSize(QSizeF(720, 720));
    QImage image(720, 720, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        painter.paint(&p);
    }

    // A grid line (every 36 px) against the middle of its cell, on the same row.
    const int y = 360 + 18;
    const QColor line = image.pixelColor(360, y);
    const QColor cell = image.pixelColor(360 + 18, y);
    if (dark) {
        // White lines: every channel a little brighter, by the same amount.
        QVERIFY(line.red() > cell.red() && line.green() > cell.green() && line.blue() > cell.blue());
        QVERIFY(qAbs((line.red() - cell.red()) - (line.blue() - cell.blue())) <= 1);
    } else {
        // Accent lines: darker, and reddish (green and blue drop more than red).
        QVERIFY(line.green() < cell.green());
        QVERIFY(cell.green() - line.green() > cell.red() - line.red());
    }

    // The accent glow warms the top left; the secondary glow blues the bottom right.
    const QColor topLeft = image.pixelColor(0.08 * 720 + 9, 0.02 * 720 + 9);
    const QColor bottomRight = image.pixelColor(0.95 * 720 + 9, 0.92 * 720 + 9);
    QVERIFY2(topLeft.red() - topLeft.blue() > bottomRight.red() - bottomRight.blue(),
             qPrintable(describe(topLeft) + " vs " + describe(bottomRight)));
    QVERIFY(bottomRight.blue() > bottomRight.red());
}

void TstLook::backgroundRepaintsOnlyWhenAnInputChanges_data()
{
    QTest::addColumn<BackgroundChange>("change");
    QTest::addColumn<int>("paints");

    QTest::newRow("new accent") << BackgroundChange([](auto &b) { b.setAccent(Qt::green); }) << 1;
    QTest::newRow("new secondary") << BackgroundChange([](auto &b) { b.setSecondary(Qt::yellow); }) << 1;
    QTest::newRow("new background") << BackgroundChange([](auto &b) { b.setBackgroundColor(Qt::gray); }) << 1;
    QTest::newRow("light look") << BackgroundChange([](auto &b) { b.setDark(false); }) << 1;
    QTest::newRow("new size") << BackgroundChange([](auto &b) { b.setWidth(b.width() - 36); }) << 1;
    QTest::newRow("same accent") << BackgroundChange([](auto &b) { b.setAccent(b.accent()); }) << 0;
    QTest::newRow("same look") << BackgroundChange([](auto &b) { b.setDark(b.dark()); }) << 0;
    QTest::newRow("moved") << BackgroundChange([](auto &b) { b.setX(b.x() + 5); }) << 0;
    QTest::newRow("another frame") << BackgroundChange([](auto &b) { b.window()->update(); }) << 0;
}

void TstLook::backgroundRepaintsOnlyWhenAnInputChanges()
{
    QFETCH(BackgroundChange, change);
    QFETCH(int, paints);

    QQuickWindow window;
    window.resize(400, 300);
    CountingBackground background;
    background.setParentItem(window.contentItem());
    background.setSize(QSizeF(360, 260));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.grabWindow().isNull());
    QCOMPARE(background.paints, 1);

    change(background);
    QVERIFY(!window.grabWindow().isNull());
    QCOMPARE(background.paints, 1 + paints);
}

void TstLook::neonGlowScalesWithStrength_data()
{
    QTest::addColumn<double>("strength");
    QTest::newRow("full") << 1.0;
    QTest::newRow("half") << 0.5;
    QTest::newRow("none") << 0.0;
}

void TstLook::neonGlowScalesWithStrength()
{
    QFETCH(double, strength);

    auto glow = create("import QtQuick\nimport Videos\nItem { property alias glow: g\n"
                       "NeonGlow { id: g; color: \"#3DB4FF\"; strength: "
                       + QByteArray::number(strength) + " } }");
    QVERIFY(glow);
    const QVariantList shadows = glow->property("glow").value<QObject *>()->property("list").toList();
    QCOMPARE(shadows.size(), 2);

    struct Expected { double opacity, blur, spread; };
    const Expected expected[] = {{0.28, 18, -2}, {0.12, 36, -4}};
    for (int i = 0; i < 2; ++i) {
        const QVariantMap shadow = shadows[i].toMap();
        const QColor color = shadow.value(QStringLiteral("color")).value<QColor>();
        QCOMPARE(color.rgb(), QColor(0x3D, 0xB4, 0xFF).rgb());
        QVERIFY(qAbs(color.alphaF() - expected[i].opacity * strength) < 0.01);
        QCOMPARE(shadow.value(QStringLiteral("blur")).toDouble(), expected[i].blur * strength);
        QCOMPARE(shadow.value(QStringLiteral("spread")).toDouble(), expected[i].spread);
    }
}

void TstLook::aiTickReportsAndShowsTheOwnersValue()
{
    QQuickWindow window;
    auto tick = create("import QtQuick\nimport Videos\nAiTick { width: 420 }");
    QVERIFY(tick);
    auto *item = qobject_cast<QQuickItem *>(tick.get());
    item->setParentItem(window.contentItem());
    window.resize(440, int(item->height()) + 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *toggle = item->findChild<QQuickItem *>(QStringLiteral("aiTickSwitch"));
    QVERIFY(toggle);
    QSignalSpy toggled(tick.get(), SIGNAL(toggled(bool)));

    // An owner that keeps its value: the choice is reported, the switch still shows false.
    const QPointF centre = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    QCOMPARE(toggled.size(), 1);
    QCOMPARE(toggled.first().first().toBool(), true);
    QCOMPARE(toggle->property("checked").toBool(), false);

    // The owner takes the value: the switch follows; a click on the row reports the opposite.
    item->setProperty("value", true);
    QCOMPARE(toggle->property("checked").toBool(), true);
    QTest::mouseClick(&window, Qt::LeftButton, {}, item->mapToScene(QPointF(60, item->height() / 2)).toPoint());
    QCOMPARE(toggled.size(), 2);
    QCOMPARE(toggled.last().first().toBool(), false);
}

void TstLook::galleryShowsEveryComponent_data()
{
    QTest::addColumn<ThemeMode>("mode");
    QTest::newRow("dark") << ThemeMode::Dark;
    QTest::newRow("light") << ThemeMode::Light;
}

void TstLook::galleryShowsEveryComponent()
{
    QFETCH(ThemeMode, mode);
    VideosApp::instance().setThemeMode(mode);

    QQuickWindow window;
    QQuickItem *gallery = show(QUrl(QStringLiteral("qrc:/look/ui/LookGallery.qml")), window);
    QVERIFY(gallery);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const auto text = [gallery](const char *name) {
        auto *item = gallery->findChild<QQuickItem *>(QString::fromLatin1(name));
        return item && item->isVisible() && item->width() > 0 && item->height() > 0
                   ? item->property("text").toString() : QStringLiteral("<not shown: %1>").arg(name);
    };
    QCOMPARE(text("aiBadgeText"), QStringLiteral("🤖 AI-made"));
    QCOMPARE(text("aiTickTitle"), QStringLiteral("Made or changed with AI"));
    QCOMPARE(text("aiTickSubtitle"), QStringLiteral("It will be shown with an AI-made label, as the law requires."));
    QCOMPARE(text("sectionTitle"), QStringLiteral("Live chat"));
    QCOMPARE(text("statLabel"), QStringLiteral("Views"));
    QCOMPARE(text("statValue"), QStringLiteral("12.4K"));
    QCOMPARE(text("emptyMessage"), QStringLiteral("Nothing here yet."));
    QCOMPARE(text("galleryTitle"), QStringLiteral("Videos"));

    const QImage shot = window.grabWindow();
    QVERIFY(!shot.isNull());
    // A stat card's frame is drawn over the backdrop whatever the renderer.
    auto *stat = gallery->findChild<QQuickItem *>(QStringLiteral("statCard"));
    const QPoint inside = stat->mapToScene(QPointF(stat->width() - 8, stat->height() - 8)).toPoint();
    const QPoint outside = stat->mapToScene(QPointF(stat->width() / 2, stat->height() + 6)).toPoint();
    QVERIFY(shot.pixelColor(inside * shot.devicePixelRatio()) != shot.pixelColor(outside * shot.devicePixelRatio()));

    const QString name = QStringLiteral("look-gallery-%1-%2.png")
                             .arg(QLatin1String(QTest::currentDataTag()),
                                  window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                                      ? QStringLiteral("software") : QStringLiteral("rhi"));
    QVERIFY(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(name)));
}

QTEST_MAIN(TstLook)
#include "tst_look.moc"
