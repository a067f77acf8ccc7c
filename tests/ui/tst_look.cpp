// The look: both palettes, the HUD backdrop's painting and repaint rule, the neon glow's
// shadows, and the common components under the offscreen platform (run a second time on
// the software scene graph, where no shader effect can draw).
#include "app/look.h"
#include "app/videos_app.h"
#include "components/hud_background_painter.h"
#include "library/library_strip.h"
#include "loopback_server.h"
#include "waits.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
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
    // Counts each call, then draws through the base painter, so the frame still shows the real
    // backdrop.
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
    // Each channel may differ by 1, which allows for rounding when Theme colours are blended or
    // converted; for example 0x8C and 0x8D count as equal.
    return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 &&
           qAbs(a.blue() - b.blue()) <= 1 && qAbs(a.alpha() - b.alpha()) <= 1;
}

QString describe(const QColor &c)
{
    // Hex ARGB form for failure messages, so alpha shows as well, such as the card row's EB.
    return c.name(QColor::HexArgb);
}

} // namespace

// Registration lets the std::function rows travel through QTest's data table.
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
    void buttonsAnswerEnterAndRingOnlyForTheKeyboard_data();
    void buttonsAnswerEnterAndRingOnlyForTheKeyboard();
    void videoGridKeepsTilesWithinTheirBox_data();
    void videoGridKeepsTilesWithinTheirBox();
    void thumbnailPlaceholderOnlyWithoutAnImage_data();
    void thumbnailPlaceholderOnlyWithoutAnImage();
    void thumbnailIsCutToItsRoundedCorners();
    void emptyTextsAreMutedNotLinks();
    void serverTextShowsAsTyped_data();
    void serverTextShowsAsTyped();
    void placeholderStaysInsideTheField_data();
    void placeholderStaysInsideTheField();

private:
    std::unique_ptr<QObject> create(const QByteArray &qml);
    QQuickItem *showInline(const QByteArray &qml, QQuickWindow &window);
    QQuickItem *show(QQmlComponent &component, QQuickWindow &window);
    QQuickItem *show(const QUrl &url, QQuickWindow &window);

    // Every component that create and show build uses this engine, so the qrc import path added in
    // initTestCase applies to all of them.
    QQmlEngine m_engine;
};

void TstLook::initTestCase()
{
    // Runs once, before any component is created in any test.
    installLook();
    m_engine.addImportPath(QStringLiteral("qrc:/"));
}

void TstLook::init()
{
    // Several tests switch to the light look and leave it set, so every test starts again from
    // dark.
    VideosApp::instance().setThemeMode(ThemeMode::Dark);
}

// Builds an object from inline QML and returns it owned by the pointer; when creation fails it
// logs the QML errors and returns null, which the callers' QVERIFY catches.
std::unique_ptr<QObject> TstLook::create(const QByteArray &qml)
{
    QQmlComponent component(&m_engine);
    // The qrc URL gives the inline source a base under qrc:/look for resolving imports and
    // relative lookups.
    component.setData(qml, QUrl(QStringLiteral("qrc:/look/inline.qml")));
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        qWarning().noquote() << component.errorString();
    }
    return object;
}

// Same inline source handling as create, but the result is placed in a window through show.
QQuickItem *TstLook::showInline(const QByteArray &qml, QQuickWindow &window)
{
    QQmlComponent component(&m_engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/look/inline.qml")));
    return show(component, window);
}

QQuickItem *TstLook::show(const QUrl &url, QQuickWindow &window)
{
    QQmlComponent component(&m_engine, url);
    return show(component, window);
}

// Creates the item, makes the window its QObject parent so it is deleted with the window, puts it
// under the content item and sizes the window to it; returns null and logs errors when the root is
// not an item.
QQuickItem *TstLook::show(QQmlComponent &component, QQuickWindow &window)
{
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    item->setParent(&window);
    item->setParentItem(window.contentItem());
    // The window takes the root's own size, so inline QML shown here has to set its width and
    // height.
    window.resize(item->size().toSize());
    window.show();
    return item;
}

void TstLook::palette_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QColor>("dark");
    QTest::addColumn<QColor>("light");

    // Each row's tag is the Theme property name, which is also passed as the role column.
    const auto row = [](const char *role, QRgb dark, QRgb light) {
        QTest::newRow(role) << QString::fromLatin1(role) << QColor::fromRgba(dark)
                            << QColor::fromRgba(light);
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

    // The role name is spliced into a binding to Theme.<role>, so each row reads a single palette
    // property through QML.
    auto probe = create("import QtQuick\nimport Videos\nQtObject { property color value: Theme." +
                        role.toLatin1() + " }");
    QVERIFY(probe);
    const auto value = [&probe] { return probe->property("value").value<QColor>(); };
    // QTRY is needed because the colour may still be blending when read; dark is checked first,
    // then the look switches and light is awaited.
    QTRY_VERIFY2_WITH_TIMEOUT(near(value(), dark), qPrintable(describe(value())), testing::kWaitMs);
    VideosApp::instance().setThemeMode(ThemeMode::Light);
    QTRY_VERIFY2_WITH_TIMEOUT(near(value(), light), qPrintable(describe(value())),
                              testing::kWaitMs);
}

void TstLook::lookChangeBlends()
{
    auto probe = create(
        "import QtQuick\nimport Videos\nQtObject { property color value: Theme.background }");
    QVERIFY(probe);
    const auto value = [&probe] { return probe->property("value").value<QColor>(); };
    // These are the dark and light background values from the palette rows.
    const QColor dark(0x07, 0x0A, 0x12);
    const QColor light(0xF3, 0xF5, 0xFB);
    QTRY_COMPARE_WITH_TIMEOUT(value(), dark, testing::kWaitMs);

    // The colours move from one look to the other over frames, not at once.
    VideosApp::instance().setThemeMode(ThemeMode::Light);
    // Right after the switch the value is still the old colour, which shows that the change is not
    // applied synchronously.
    QCOMPARE(value(), dark);
    // The value leaves dark before it settles on light, so there are intermediate steps between
    // the two looks.
    QTRY_VERIFY_WITH_TIMEOUT(value() != dark, testing::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(value(), light, testing::kWaitMs);
    VideosApp::instance().setThemeMode(ThemeMode::Dark);
    // The same blending applies when switching back from light to dark.
    QCOMPARE(value(), light);
    QTRY_COMPARE_WITH_TIMEOUT(value(), dark, testing::kWaitMs);
}

void TstLook::backgroundGridAndGlowsFollowTheLook_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("accent");
    // The background and accent values match the palette's dark and light rows, but here they are
    // set directly on the painter instead of coming from Theme.
    QTest::newRow("dark") << true << QColor(0x07, 0x0A, 0x12) << QColor(0xFF, 0x3D, 0x5A);
    QTest::newRow("light") << false << QColor(0xF3, 0xF5, 0xFB) << QColor(140, 34, 50);
}

void TstLook::backgroundGridAndGlowsFollowTheLook()
{
    QFETCH(bool, dark);
    QFETCH(QColor, background);
    QFETCH(QColor, accent);

    // As the window shows it, through the scene graph's own texture and nodes.
    QQuickWindow window;
    window.resize(720, 720);
    // Declared after the window, so it is destroyed first and never outlives its parent item.
    HudBackgroundPainter painter;
    painter.setParentItem(window.contentItem());
    painter.setDark(dark);
    painter.setBackgroundColor(background);
    painter.setAccent(accent);
    painter.setSize(QSizeF(720, 720));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // grabWindow renders a frame and reads it back; pixel converts logical coordinates by the
    // device pixel ratio.
    const QImage image = window.grabWindow();
    QVERIFY(!image.isNull());
    const auto pixel = [&image](int x, int y) {
        return image.pixelColor(QPoint(x, y) * image.devicePixelRatio());
    };

    // Every grid line, every 36 px and the odd ones too, is there and 1 px wide: brighter
    // (dark look) or redder and darker (light look) than the pixels beside it.
    const auto standsOut = [dark](const QColor &line, const QColor &beside) {
        // In the dark look a line must be brighter in all three channels and raised by the same
        // amount in red and blue, within 1.
        if (dark) {
            return line.red() > beside.red() && line.green() > beside.green() &&
                   line.blue() > beside.blue() &&
                   qAbs((line.red() - beside.red()) - (line.blue() - beside.blue())) <= 1;
        }
        // In the light look a line must be darker in green and lose more green than red, which
        // makes it redder and darker.
        return line.green() < beside.green() &&
               beside.green() - line.green() > beside.red() - line.red();
    };
    // 378 is 18 px, half a 36 px cell, past the line at 360, so the sampled row and column cross
    // no line.
    const int across = 360 + 18; // the middle of a cell, off every line
    // The positions are 1, 3, 9, 10 and 17 cells of 36 px, so lines at both odd and even multiples
    // are sampled.
    for (int at : {36, 108, 324, 360, 612}) {
        const QString where = QStringLiteral("line at %1: %2 between %3 and %4");
        const QColor vertical = pixel(at, across);
        QVERIFY2(standsOut(vertical, pixel(at - 1, across)) &&
                     standsOut(vertical, pixel(at + 1, across)),
                 qPrintable(where.arg(at).arg(describe(vertical), describe(pixel(at - 1, across)),
                                              describe(pixel(at + 1, across)))));
        const QColor horizontal = pixel(across, at);
        QVERIFY2(standsOut(horizontal, pixel(across, at - 1)) &&
                     standsOut(horizontal, pixel(across, at + 1)),
                 qPrintable(where.arg(at).arg(describe(horizontal), describe(pixel(across, at - 1)),
                                              describe(pixel(across, at + 1)))));
    }

    // The accent glow warms the top left; the secondary glow blues the bottom right.
    const QColor topLeft = pixel(0.08 * 720 + 9, 0.02 * 720 + 9);
    // Points are fractions of the 720 px side plus 9 px, truncated by pixel's int parameters: the
    // top left sample is (66, 23) and the bottom right is (693, 671).
    const QColor bottomRight = pixel(0.95 * 720 + 9, 0.92 * 720 + 9);
    // Warmth is measured as red minus blue at each point, so the check does not depend on how
    // bright either look is.
    QVERIFY2(topLeft.red() - topLeft.blue() > bottomRight.red() - bottomRight.blue(),
             qPrintable(describe(topLeft) + " vs " + describe(bottomRight)));
    QVERIFY(bottomRight.blue() > bottomRight.red());
}

void TstLook::backgroundRepaintsOnlyWhenAnInputChanges_data()
{
    QTest::addColumn<BackgroundChange>("change");
    QTest::addColumn<int>("paints");

    // Each row makes one change and gives the number of extra paints expected: one for a new value
    // of a painted input, none for a same-value set, a move or a plain window update.
    QTest::newRow("new accent") << BackgroundChange([](auto &b) { b.setAccent(Qt::green); }) << 1;
    QTest::newRow("new secondary")
        << BackgroundChange([](auto &b) { b.setSecondary(Qt::yellow); }) << 1;
    QTest::newRow("new background")
        << BackgroundChange([](auto &b) { b.setBackgroundColor(Qt::gray); }) << 1;
    QTest::newRow("light look") << BackgroundChange([](auto &b) { b.setDark(false); }) << 1;
    // Shrinking the width by 36 px changes the painted size, which requires a new paint.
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
    // The first grab forces the first frame, and exactly one paint must come from it.
    QVERIFY(!window.grabWindow().isNull());
    QCOMPARE(background.paints, 1);

    // change runs, then a second grab renders one more frame; the total shows whether the painter
    // was asked to paint again.
    change(background);
    QVERIFY(!window.grabWindow().isNull());
    // For example, the moved row expects 1 + 0: changing x moves the item without a new paint.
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

    // The strength is written into the QML source with QByteArray::number, so a value such as 0.5
    // appears as 0.5.
    auto glow = create("import QtQuick\nimport Videos\nItem { property alias glow: g\n"
                       "NeonGlow { id: g; color: \"#3DB4FF\"; strength: " +
                       QByteArray::number(strength) + " } }");
    QVERIFY(glow);
    // The alias exposes the NeonGlow, whose list property holds the shadows as maps with color,
    // blur and spread.
    const QVariantList shadows =
        glow->property("glow").value<QObject *>()->property("list").toList();
    // Zero strength gives no shadows at all rather than two invisible ones; any positive strength
    // gives two.
    QCOMPARE(shadows.size(), strength > 0 ? 2 : 0);

    struct Expected
    {
        double opacity, blur, spread;
    };
    // Full-strength values: opacity and blur scale with strength, spread does not. At half
    // strength the first shadow is expected at alpha 0.14, blur 9 and spread -2.
    const Expected expected[] = {{0.28, 18, -2}, {0.12, 36, -4}};
    for (int i = 0; i < shadows.size(); ++i) {
        const QVariantMap shadow = shadows[i].toMap();
        const QColor color = shadow.value(QStringLiteral("color")).value<QColor>();
        // rgb() drops alpha, so this compares only the colour; alpha is compared with opacity
        // times strength, within 0.01.
        QCOMPARE(color.rgb(), QColor(0x3D, 0xB4, 0xFF).rgb());
        QVERIFY(qAbs(color.alphaF() - expected[i].opacity * strength) < 0.01);
        QCOMPARE(shadow.value(QStringLiteral("blur")).toDouble(), expected[i].blur * strength);
        QCOMPARE(shadow.value(QStringLiteral("spread")).toDouble(), expected[i].spread);
    }
}

void TstLook::aiTickReportsAndShowsTheOwnersValue()
{
    QQuickWindow window;
    // Made with create, not show, so it is put into the window by hand, and the window's height is
    // the tick's height plus 20.
    auto tick = create("import QtQuick\nimport Videos\nAiTick { width: 420 }");
    QVERIFY(tick);
    auto *item = qobject_cast<QQuickItem *>(tick.get());
    item->setParentItem(window.contentItem());
    window.resize(440, int(item->height()) + 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *toggle = item->findChild<QQuickItem *>(QStringLiteral("aiTickSwitch"));
    QVERIFY(toggle);
    // The SIGNAL macro finds toggled by name at run time on the object built from QML.
    QSignalSpy toggled(tick.get(), SIGNAL(toggled(bool)));

    // An owner that keeps its value: the choice is reported, the switch still shows false.
    const QPointF centre = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2));
    // Clicks the centre of the switch, mapped into scene coordinates.
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    QCOMPARE(toggled.size(), 1);
    QCOMPARE(toggled.first().first().toBool(), true);
    // The switch shows value, not its own click, so it stays false while the owner has not taken
    // the new value.
    QCOMPARE(toggle->property("checked").toBool(), false);

    // The owner takes the value: the switch follows; a click on the row reports the opposite.
    item->setProperty("value", true);
    // Setting value drives checked directly.
    QCOMPARE(toggle->property("checked").toBool(), true);
    // A click at x 60 on the row, away from the switch's centre, also reports the opposite of the
    // current value.
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(60, item->height() / 2)).toPoint());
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
    // init has reset the look to dark, so the light row switches here before the gallery is built.
    VideosApp::instance().setThemeMode(mode);

    QQuickWindow window;
    QQuickItem *gallery = show(QUrl(QStringLiteral("qrc:/look/ui/LookGallery.qml")), window);
    QVERIFY(gallery);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Returns the text only when the named item is visible and has a nonzero size; otherwise it
    // returns a marker with the name, so a failed compare shows which item is missing or hidden.
    const auto text = [gallery](const char *name) {
        auto *item = gallery->findChild<QQuickItem *>(QString::fromLatin1(name));
        return item && item->isVisible() && item->width() > 0 && item->height() > 0
                   ? item->property("text").toString()
                   : QStringLiteral("<not shown: %1>").arg(name);
    };
    QCOMPARE(text("aiBadgeText"), QStringLiteral("🤖 AI-made"));
    QCOMPARE(text("aiTickTitle"), QStringLiteral("Made or changed with AI"));
    QCOMPARE(text("aiTickSubtitle"),
             QStringLiteral("It will be shown with an AI-made label, as the law requires."));
    QCOMPARE(text("sectionTitle"), QStringLiteral("Live chat"));
    QCOMPARE(text("statLabel"), QStringLiteral("Views"));
    QCOMPARE(text("statValue"), QStringLiteral("12.4K"));
    QCOMPARE(text("emptyMessage"), QStringLiteral("Nothing here yet."));
    QCOMPARE(text("galleryTitle"), QStringLiteral("Videos"));

    const QImage shot = window.grabWindow();
    QVERIFY(!shot.isNull());
    // A stat card's frame is drawn over the backdrop whatever the renderer.
    auto *stat = gallery->findChild<QQuickItem *>(QStringLiteral("statCard"));
    // A point 8 px inside the card's bottom-right corner is compared with one 6 px below its
    // middle; the two differ only when the card's frame is painted over the backdrop.
    const QPoint inside =
        stat->mapToScene(QPointF(stat->width() - 8, stat->height() - 8)).toPoint();
    const QPoint outside =
        stat->mapToScene(QPointF(stat->width() / 2, stat->height() + 6)).toPoint();
    QVERIFY(shot.pixelColor(inside * shot.devicePixelRatio()) !=
            shot.pixelColor(outside * shot.devicePixelRatio()));

    // The file name combines the data tag and the renderer, for example
    // look-gallery-light-software.png, so the software and GPU runs keep separate shots.
    const QString name =
        QStringLiteral("look-gallery-%1-%2.png")
            .arg(QLatin1String(QTest::currentDataTag()),
                 window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                     ? QStringLiteral("software")
                     : QStringLiteral("rhi"));
    // The shot is saved next to the test binary, and the save must succeed.
    QVERIFY(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(name)));
}

void TstLook::buttonsAnswerEnterAndRingOnlyForTheKeyboard_data()
{
    QTest::addColumn<QByteArray>("control");
    // Each row is one control's complete QML element; the test cuts off its closing brace and adds
    // properties inside it.
    QTest::newRow("Button") << QByteArray("Button { text: \"Send\" }");
    QTest::newRow("outlined Button")
        << QByteArray("Button { text: \"Try again\"; outlined: true }");
    QTest::newRow("RoundButton") << QByteArray(
        "RoundButton { text: \"Upload\"; iconName: \"add\" }");
    QTest::newRow("ToolButton") << QByteArray("ToolButton { iconName: \"search\" }");
    QTest::newRow("TabButton") << QByteArray("TabButton { text: \"Videos\"; width: 120 }");
    // ItemDelegate is given StrongFocus here so that Tab can reach it.
    QTest::newRow("ItemDelegate") << QByteArray(
        "ItemDelegate { text: \"Watch later\"; width: 160; focusPolicy: Qt.StrongFocus }");
    QTest::newRow("Chip") << QByteArray("Chip { text: \"Music\" }");
}

// Tab shows a ring around the control that has the keyboard; Return, Enter and Space press
// it. A click gives it the keyboard too, but draws no ring.
void TstLook::buttonsAnswerEnterAndRingOnlyForTheKeyboard()
{
    QFETCH(QByteArray, control);

    QQuickWindow window;
    // chopped(1) removes the row's closing brace so that objectName and an onClicked counter can
    // be added inside the control; the two braces after them close the wrapping item and the root.
    QQuickItem *root =
        showInline("import QtQuick\nimport QtQuick.Controls\nimport Videos\n"
                   "Item { width: 320; height: 160; property int presses: 0\n"
                   "Button { objectName: \"before\"; text: \"Before\" }\n"
                   "Item { y: 80; x: 20; width: 280; height: 70\n" +
                       control.chopped(1) + "; objectName: \"probe\"; onClicked: presses++ } } }",
                   window);
    QVERIFY(root);
    // Key clicks go to the active window, so the test waits until the window is active.
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *before = root->findChild<QQuickItem *>(QStringLiteral("before"));
    auto *probe = root->findChild<QQuickItem *>(QStringLiteral("probe"));
    QVERIFY(before && probe);
    auto *ring = probe->findChild<QQuickItem *>(QStringLiteral("focusRing"));
    QVERIFY(ring);

    // Focus starts on Before with a tab reason, so a single Tab must move it to the probe.
    before->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Tab);
    QVERIFY(probe->hasActiveFocus());
    QVERIFY(ring->isVisible());
    const QRectF ringBox = ring->mapRectToScene(ring->boundingRect());
    // The probe's box, shrunk by 1 px on each side, must fit inside the ring's box, so the ring
    // surrounds the control with a 1 px tolerance.
    QVERIFY(ringBox.contains(probe->mapRectToScene(probe->boundingRect()).adjusted(1, 1, -1, -1)));

    QTest::keyClick(&window, Qt::Key_Return);
    QCOMPARE(root->property("presses").toInt(), 1);
    // The keypad Enter key is sent with KeypadModifier, as a real keypad sends it.
    QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(root->property("presses").toInt(), 2);
    QTest::keyClick(&window, Qt::Key_Space);
    QCOMPARE(root->property("presses").toInt(), 3);

    // By the mouse: pressed, focused, no ring.
    before->forceActiveFocus(Qt::MouseFocusReason);
    const QPoint centre =
        probe->mapToScene(QPointF(probe->width() / 2, probe->height() / 2)).toPoint();
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
    QCOMPARE(root->property("presses").toInt(), 4);
    QVERIFY(probe->hasActiveFocus());
    // Focus that comes from the mouse leaves the ring hidden, even though the probe now has the
    // keyboard.
    QVERIFY(!ring->isVisible());
}

void TstLook::videoGridKeepsTilesWithinTheirBox_data()
{
    QTest::addColumn<int>("width");
    // The widths run from a single column to full HD, all at a height of 720.
    QTest::newRow("one column") << 360;
    QTest::newRow("narrow window") << 700;
    QTest::newRow("wide window") << 1100;
    QTest::newRow("full HD") << 1800;
}

// Every card is at most 440 wide and 300 high and holds its text; the scroll bar runs
// beside the cards; the last row ends above the room kept for floating buttons.
void TstLook::videoGridKeepsTilesWithinTheirBox()
{
    QFETCH(int, width);

    QByteArray cards;
    // 24 cards with long titles and no thumbnails; every third one is marked as AI-made.
    for (int i = 0; i < 24; ++i) {
        cards += "ListElement { title: \"A long title that needs two lines of the card to say what "
                 "video " +
                 QByteArray::number(i) +
                 " is\"; meta: \"Channel · 1.2K views · 2 days ago\"; "
                 "avatarInitial: \"C\"; aiMade: " +
                 QByteArray(i % 3 == 0 ? "true" : "false") +
                 "; thumbUrl: \"\"; duration: \"12:34\"; isLive: false; isShort: false; "
                 "resumeFraction: 0; owner: \"c\"; src: \"\" }\n";
    }
    QQuickWindow window;
    QQuickItem *root =
        showInline("import QtQuick\nimport Videos\nItem { width: " + QByteArray::number(width) +
                       "; height: 720\nVideoGrid { objectName: \"grid\"; anchors.fill: parent; "
                       "endMargin: 150; model: ListModel {\n" +
                       cards + "} } }",
                   window);
    QVERIFY(root);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *grid = root->findChild<QQuickItem *>(QStringLiteral("grid"));
    auto *view = root->findChild<QQuickItem *>(QStringLiteral("feedGrid"));
    QVERIFY(grid && view);
    // The view's count must reach 24, so the model is fully loaded before tiles are searched.
    QTRY_VERIFY_WITH_TIMEOUT(view->property("count").toInt() == 24, testing::kWaitMs);

    // The cards the view has made, through the item tree (delegates have no QObject parent).
    const auto tiles = [view] {
        QList<QQuickItem *> shown;
        QList<QQuickItem *> pending = view->childItems();
        while (!pending.isEmpty()) {
            // Depth-first walk that stops at each tile, so the items inside a card are not
            // searched; hidden items are skipped together with their subtrees.
            QQuickItem *item = pending.takeLast();
            if (!item->isVisible()) {
                continue;
            }
            // Tiles are found by class name prefix, because QML types get generated class names
            // that start with the type's name.
            if (QByteArray(item->metaObject()->className()).startsWith("VideoCardTile")) {
                shown.append(item);
            } else {
                pending.append(item->childItems());
            }
        }
        return shown;
    };
    QVERIFY(!tiles().isEmpty());
    qreal rightmost = 0;
    for (QQuickItem *tile : tiles()) {
        QVERIFY2(tile->height() <= 300 && tile->width() <= 440,
                 qPrintable(QStringLiteral("%1 x %2").arg(tile->width()).arg(tile->height())));
        // An implicitHeight larger than the height means the text does not fit; 0.5 px is allowed
        // for rounding.
        QVERIFY2(tile->implicitHeight() <= tile->height() + 0.5,
                 qPrintable(QStringLiteral("text needs %1 of %2")
                                .arg(tile->implicitHeight())
                                .arg(tile->height())));
        // Tracks the rightmost right edge of any visible card, in scene coordinates.
        rightmost = qMax(rightmost, tile->mapToScene(QPointF(tile->width(), 0)).x());
    }

    QQuickItem *scrollBar = nullptr;
    // If there is more than one scroll bar child, the last one is kept.
    for (QQuickItem *child : grid->childItems()) {
        if (child->inherits("QQuickScrollBar")) {
            scrollBar = child;
        }
    }
    QVERIFY(scrollBar);
    // The bar's left edge must lie at or past the cards' rightmost edge, so the bar never covers a
    // card.
    QVERIFY2(scrollBar->mapToScene(QPointF(0, 0)).x() >= rightmost,
             qPrintable(QStringLiteral("bar at %1, cards end at %2")
                            .arg(scrollBar->mapToScene(QPointF(0, 0)).x())
                            .arg(rightmost)));

    // As far down as a user can scroll.
    const auto extent = [view](const char *name) { return view->property(name).toReal(); };
    // Scrolls to the largest position: origin plus content height plus bottom margin, minus the
    // view's height.
    view->setProperty("contentY", extent("originY") + extent("contentHeight") +
                                      extent("bottomMargin") - view->height());
    // Tiles are recreated at the new position, so the test waits until some appear.
    QTRY_VERIFY_WITH_TIMEOUT(!tiles().isEmpty(), testing::kWaitMs);
    qreal lastBottom = 0;
    for (QQuickItem *tile : tiles()) {
        lastBottom = qMax(lastBottom, tile->mapToScene(QPointF(0, tile->height())).y());
    }
    // The lowest card must end above the bottom 150 px, with 1 px of slack.
    QVERIFY2(lastBottom <= 720 - 150 + 1, qPrintable(QString::number(lastBottom)));
}

void TstLook::thumbnailPlaceholderOnlyWithoutAnImage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("placeholder");
    // Three sources: none at all, a server that never answers, and one that answers 404.
    QTest::newRow("no image") << QStringLiteral("none") << true;
    QTest::newRow("still loading") << QStringLiteral("silent") << false;
    QTest::newRow("failed") << QStringLiteral("missing") << true;
}

void TstLook::thumbnailPlaceholderOnlyWithoutAnImage()
{
    QFETCH(QString, kind);
    QFETCH(bool, placeholder);

    testing::LoopbackServer missing;
    // The missing server answers every path with 404 and a plain text body.
    missing.respondWith({404, "gone", "text/plain", {}, false});
    QTcpServer silent; // takes the request and never answers
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    // Empty for none, a listening port that never replies for silent, and a URL on the 404 server
    // for missing.
    const QString source =
        kind == QLatin1String("none") ? QString()
        : kind == QLatin1String("silent")
            ? QStringLiteral("http://127.0.0.1:%1/t.jpg").arg(silent.serverPort())
            : missing.baseUrl() + QStringLiteral("/t.jpg");

    QQuickWindow window;
    QQuickItem *thumb = showInline(
        "import QtQuick\nimport Videos\nVideoThumb { width: 320; height: 180; source: \"" +
            source.toUtf8() + "\" }",
        window);
    QVERIFY(thumb);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *shown = thumb->findChild<QQuickItem *>(QStringLiteral("thumbPlaceholder"));
    QVERIFY(shown);
    // Each case waits until the request has actually arrived, so a loading image is judged while
    // it loads and not before the load starts.
    if (kind == QLatin1String("silent")) {
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), testing::kWaitMs);
    } else if (kind == QLatin1String("missing")) {
        QTRY_VERIFY_WITH_TIMEOUT(!missing.requests.isEmpty(), testing::kWaitMs);
    }
    QTRY_COMPARE_WITH_TIMEOUT(shown->property("active").toBool(), placeholder, testing::kWaitMs);
    QCOMPARE(shown->property("item").value<QQuickItem *>() != nullptr,
             placeholder); // drawn, not only asked for
}

// The picture stays inside the thumbnail's rounded corners (where shader effects run; the
// software renderer draws it square), and the part that shows is its middle.
void TstLook::thumbnailIsCutToItsRoundedCorners()
{
    // A wide picture: green in the middle, blue at both ends, which the 16:9 box crops away.
    QImage picture(640, 180, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The green band from 160 to 480 is the middle 320 px, exactly what a 320 x 180 box shows when
    // the 640 x 180 picture fills its height and both sides are cropped.
    QPainter(&picture).fillRect(QRect(160, 0, 320, 180), Qt::green);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("thumb.png"));
    QVERIFY(picture.save(file));

    QQuickWindow window;
    // The red window colour marks any pixel the thumbnail leaves undrawn, so cut corners must show
    // red.
    window.setColor(Qt::red);
    QQuickItem *thumb =
        showInline("import QtQuick\nimport Videos\nVideoThumb { width: 320; height: 180; radius: "
                   "14; source: \"" +
                       QUrl::fromLocalFile(file).toEncoded() + "\" }",
                   window);
    QVERIFY(thumb);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto pixel = [&window](QPoint at) {
        const QImage shot = window.grabWindow();
        return shot.pixelColor(at * shot.devicePixelRatio());
    };
    // Waits for the image to load; points 6 px from either edge must then be green as well.
    QTRY_COMPARE_WITH_TIMEOUT(pixel(QPoint(160, 90)), QColor(Qt::green), testing::kWaitMs);
    QCOMPARE(pixel(QPoint(6, 90)), QColor(Qt::green)); // cropped: the blue ends are cut away
    QCOMPARE(pixel(QPoint(313, 90)), QColor(Qt::green));

    auto *rounded = thumb->findChild<QQuickItem *>(QStringLiteral("roundedImage"));
    QVERIFY(rounded);
    // The GPU run must really cut through the shader.
    QVERIFY(rounded->property("available").toBool() ||
            !qEnvironmentVariableIsSet("VIDEOS_EXPECT_SHADERS"));
    if (!rounded->property("available").toBool()) {
        return; // no shader effects: the picture is drawn, square
    }
    // Points 1 px in from each corner of the 320 x 180 box lie outside the 14 px corner arc, so
    // they must show the red window.
    for (const QPoint corner : {QPoint(1, 1), QPoint(318, 1), QPoint(1, 178), QPoint(318, 178)}) {
        QVERIFY2(pixel(corner) == QColor(Qt::red), qPrintable(QStringLiteral("%1,%2: %3")
                                                                  .arg(corner.x())
                                                                  .arg(corner.y())
                                                                  .arg(describe(pixel(corner)))));
    }
}

// An empty list says so in muted text, as the empty state does: not in the colour of a link.
void TstLook::emptyTextsAreMutedNotLinks()
{
    // An empty LibraryStrip is handed to the CardStrip as its list when the strip is created.
    LibraryStrip empty;
    empty.show({});
    QQmlComponent component(&m_engine);
    component.setData(
        "import QtQuick\nimport Videos\nCardStrip { width: 400; emptyText: \"None\" }",
        QUrl(QStringLiteral("qrc:/look/inline.qml")));
    std::unique_ptr<QObject> strip(component.createWithInitialProperties(
        {{QStringLiteral("list"), QVariant::fromValue(&empty)}}));
    QVERIFY2(strip, qPrintable(component.errorString()));
    auto state =
        create("import QtQuick\nimport Videos\nEmptyState { width: 400; message: \"None\" }");
    QVERIFY(state);
    auto palette =
        create("import QtQuick\nimport Videos\nQtObject { property color muted: Theme.muted }");

    const QColor muted = palette->property("muted").value<QColor>();
    // The strip's empty text and the empty state's message must both equal Theme.muted exactly.
    for (QObject *text : {strip->findChild<QObject *>(QStringLiteral("stripEmptyText")),
                          state->findChild<QObject *>(QStringLiteral("emptyMessage"))}) {
        QVERIFY(text);
        QCOMPARE(text->property("color").value<QColor>(), muted);
    }
}

void TstLook::serverTextShowsAsTyped_data()
{
    QTest::addColumn<QByteArray>("qml"); // %1 stands for the server's text
    QTest::newRow("card title") << QByteArray("VideoCardTile { width: 600; title: %1 }");
    QTest::newRow("card meta") << QByteArray("VideoCardTile { width: 600; meta: %1 }");
    QTest::newRow("card initial") << QByteArray("VideoCardTile { width: 600; avatarInitial: %1 }");
    QTest::newRow("empty state") << QByteArray("EmptyState { width: 600; message: %1 }");
    // HudIconLabel needs the Hud import, which is added for every row.
    QTest::newRow("hud label") << QByteArray("HudIconLabel { text: %1 }");
}

// Titles, names and messages come from the server: markup in them is shown as typed,
// never laid out (nor its images fetched).
void TstLook::serverTextShowsAsTyped()
{
    QFETCH(QByteArray, qml);
    const QString typed = QStringLiteral("<i>a</i>");
    QQuickWindow window;
    // %1 is replaced by a quoted string literal holding the markup.
    QQuickItem *root = showInline("import QtQuick\nimport Videos\nimport Hud\n" +
                                      QByteArray(qml).replace("%1", "\"<i>a</i>\""),
                                  window);
    QVERIFY(root);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QQuickItem *shown = nullptr;
    const auto texts = root->findChildren<QQuickItem *>();
    // The last match among all descendants is kept; requiring contentWidth limits the search to
    // text items.
    for (QQuickItem *item : texts) {
        if (item->property("text").toString() == typed &&
            item->property("contentWidth").isValid()) {
            shown = item;
        }
    }
    QVERIFY(shown);
    // Laid-out markup would drop the tags and measure only "a"; a contentWidth within 2 px of the
    // whole raw string's advance shows the text is drawn as typed.
    const QFontMetricsF metrics(shown->property("font").value<QFont>());
    QTRY_VERIFY_WITH_TIMEOUT(
        qAbs(shown->property("contentWidth").toReal() - metrics.horizontalAdvance(typed)) < 2,
        testing::kWaitMs);
}

void TstLook::placeholderStaysInsideTheField_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("singleLine");
    // The text field gets an explicit height of 64, taller than one line, so the vertical
    // placement of its placeholder matters.
    QTest::newRow("TextField") << QByteArray("TextField { width: 160; height: 64 }") << true;
    QTest::newRow("TextArea") << QByteArray("TextArea { width: 160 }") << false;
}

// A long placeholder is cut at the field's padding (one line) or wrapped there (an area);
// a line's placeholder is centred across the field's height, as its text is.
void TstLook::placeholderStaysInsideTheField()
{
    QFETCH(QByteArray, field);
    QFETCH(bool, singleLine);
    QQuickWindow window;
    QQuickItem *root = showInline(
        "import QtQuick\nimport QtQuick.Controls\n" +
            field.replace("{", "{ placeholderText: \"Search videos, channels and playlists\";"),
        window);
    QVERIFY(root);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *placeholder = root->findChild<QQuickItem *>(QStringLiteral("fieldPlaceholder"));
    QVERIFY(placeholder);
    const auto padding = [root](const char *side) { return root->property(side).toReal(); };

    // The placeholder's right edge must sit exactly at the field's right padding, for both kinds
    // of field.
    QCOMPARE(placeholder->x() + placeholder->width(), root->width() - padding("rightPadding"));
    if (singleLine) {
        QVERIFY(placeholder->property("truncated").toBool());
        // In a single line the placeholder item reaches exactly down to the bottom padding,
        // matching the span of the field's text area.
        QCOMPARE(placeholder->y() + placeholder->height(),
                 root->height() - padding("bottomPadding"));
    } else {
        // In an area the long text wraps onto more than one line and must still end inside the
        // bottom padding.
        QVERIFY(placeholder->property("lineCount").toInt() > 1);
        QVERIFY(placeholder->y() + placeholder->height() <=
                root->height() - padding("bottomPadding"));
    }
}

QTEST_MAIN(TstLook)
#include "tst_look.moc"
