// The whole app magnified in a real window against the local suite server: Ctrl + wheel
// about the pointer, the keys, pinch, panning by drag and wheel within bounds, the pill
// and its reset, and screens and dialogs opened while magnified keeping the scale. Saves a
// screenshot of the window at 2.5x and of a dialog at 2.5x into the build folder.
#include "app/navigator.h"
#include "app_window.h"
#include "devserver_process.h"
#include "waits.h"
#include "window_buttons.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointingDevice>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace videos;

// All tests share one window, and init returns the viewer to 100 % before each test. Other state,
// such as the screens on the stack, carries over from test to test.
class TstZoomWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void ctrlWheelZoomsAboutThePointer_data();
    void ctrlWheelZoomsAboutThePointer();
    void plainWheelScrollsAt100AndPansWhenMagnified();
    void keysStepAndReset();
    void pinchOnATouchpad();
    void dragPansWithinBounds();
    void aChildKeepingThePointerDragsForItself();
    void pillShowsTheLevelAndResets_data();
    void pillShowsTheLevelAndResets();
    void screensAndDialogsKeepTheScale();
    void cleanupTestCase();

private:
    QQuickItem *find(const QString &name) const { return testing::findShown(m_window, name); }
    qreal zoom() const { return m_viewer->property("zoom").toReal(); }
    QPointF offset() const { return m_viewer->property("offset").toPointF(); }
    QQuickItem *content() const { return m_viewer->property("content").value<QQuickItem *>(); }
    // Only an angle delta is sent, with no pixel delta and no scroll phase, and the event goes
    // straight to the window with the given modifiers.
    void wheel(QPointF at, QPoint angle, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(at, m_window->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // Lists take a wheel step only some time after the one before.
        m_wheelTime += 200;
        event.setTimestamp(m_wheelTime);
        QCoreApplication::sendEvent(m_window, &event);
    }
    // A native gesture from the test touchpad with two fingers, at the same window and scene
    // point.
    void gesture(Qt::NativeGestureType type, QPointF at, qreal value)
    {
        QNativeGestureEvent event(type, m_touchpad, 2, at, at, m_window->mapToGlobal(at), value,
                                  QPointF());
        QCoreApplication::sendEvent(m_window, &event);
    }
    // Forces a new frame and waits for it to be swapped, so the grab shows the current state. The
    // file is saved next to the test executable.
    void screenshot(const QString &name)
    {
        QSignalSpy drawn(m_window, &QQuickWindow::frameSwapped);
        m_window->update();
        QVERIFY(drawn.wait(testing::kWaitMs));
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        QVERIFY(m_window->grabWindow().save(path));
        qInfo().noquote() << "screenshot" << path;
    }
    // Waits for `screen` on top of the stack, slid fully in.
    bool shown(const QString &screen)
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *stack = find(QStringLiteral("navigator"));
                auto *top = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
                return top && top->objectName() == screen && top->x() == 0 &&
                       !stack->property("busy").toBool();
            },
            testing::kWaitMs);
    }

    testing::DevServerProcess m_server;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    // The item named vesk-zoom, which holds the zoom, offset and content properties that every
    // test reads.
    QQuickItem *m_viewer = nullptr;
    // Parented to the test object, which deletes it.
    QPointingDevice *m_touchpad = nullptr;
    // Only ever increases, across all tests.
    quint64 m_wheelTime = 0;
};

// The window must be active for key clicks. The feed grid must have items before the home screen
// counts as loaded.
void TstZoomWindow::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1280, 720), m_engine, m_window));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("feedGrid")) &&
                                 find(QStringLiteral("feedGrid"))->property("count").toInt() > 0,
                             testing::kWaitMs);
    m_viewer = find(QStringLiteral("vesk-zoom"));
    QVERIFY(m_viewer);
    // The viewer covers the whole 1280 by 720 window.
    QCOMPARE(m_viewer->size(), QSizeF(1280, 720)); // no placements in this run
    QVERIFY(content());
    // A touchpad device with up to five points, used as the source of the pinch gestures.
    m_touchpad = new QPointingDevice(
        QStringLiteral("test touchpad"), 4242, QInputDevice::DeviceType::TouchPad,
        QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 5, 0, QString(),
        QPointingDeviceUniqueId(), this);
}

void TstZoomWindow::init()
{
    QMetaObject::invokeMethod(m_viewer, "reset");
    QCOMPARE(zoom(), 1.0);
}

// One notch multiplies the zoom by 1.189207… = 2^(1/4), so four notches give exactly 2. Thirty
// notches would give 2^7.5 but stop at the upper limit of 4.0. Zooming out from 1.0 stays at the
// lower limit.
void TstZoomWindow::ctrlWheelZoomsAboutThePointer_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<int>("notches");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("one notch in") << QPointF(900, 300) << 1 << 1.189207115002721;
    QTest::newRow("four notches: twice") << QPointF(200, 600) << 4 << 2.0;
    QTest::newRow("up to the limit") << QPointF(640, 360) << 30 << 4.0;
    QTest::newRow("out stays at 100 %") << QPointF(640, 360) << -3 << 1.0;
}

void TstZoomWindow::ctrlWheelZoomsAboutThePointer()
{
    QFETCH(QPointF, at);
    QFETCH(int, notches);
    QFETCH(qreal, scale);
    // The content point under the pointer is recorded before zooming and mapped back afterwards to
    // check the anchor.
    const QPointF under = content()->mapFromScene(at);
    for (int i = 0; i < qAbs(notches); ++i) {
        wheel(at, QPoint(0, notches > 0 ? 120 : -120), Qt::ControlModifier);
    }
    // Compared with a tolerance, because the notches multiply the zoom repeatedly.
    QVERIFY(qAbs(zoom() - scale) < 1e-9);
    // The content that was under the pointer is still under it.
    const QPointF now = content()->mapToScene(under);
    QVERIFY2(qAbs(now.x() - at.x()) < 0.01 && qAbs(now.y() - at.y()) < 0.01,
             qPrintable(QStringLiteral("%1, %2").arg(now.x()).arg(now.y())));
}

// At 100 % a plain wheel scrolls the grid. When magnified, it pans the view until the edge is
// reached and only then scrolls the grid.
void TstZoomWindow::plainWheelScrollsAt100AndPansWhenMagnified()
{
    QQuickItem *grid = find(QStringLiteral("feedGrid"));
    QVERIFY(grid);
    grid->setProperty("contentY", 0);
    // Scrolling does not scale; at 100 % the grid under the pointer scrolls.
    wheel(QPointF(640, 400), QPoint(0, -120), {});
    QCOMPARE(zoom(), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(grid->property("contentY").toReal() > 0, testing::kWaitMs);
    // The flick is stopped before contentY is reset, so leftover momentum cannot move the grid
    // again.
    QMetaObject::invokeMethod(grid, "cancelFlick");
    grid->setProperty("contentY", 0);
    QTRY_COMPARE_WITH_TIMEOUT(grid->property("contentY").toReal(), 0.0, testing::kWaitMs);

    // Magnified, the same wheel pans the view first...
    QMetaObject::invokeMethod(m_viewer, "zoomBy", Q_ARG(qreal, 2.0), Q_ARG(QPointF, QPointF(0, 0)));
    wheel(QPointF(640, 400), QPoint(0, -120), {});
    // One notch of -120 pans by exactly 120 px and leaves the grid untouched.
    QCOMPARE(offset(), QPointF(0, -120));
    QCOMPARE(grid->property("contentY").toReal(), 0.0);
    // ...and once the view's edge is reached, the grid scrolls again.
    for (int i = 0; i < 10; ++i) {
        // Five of these notches bring the offset to -720. The last five find the edge already
        // reached and go to the grid.
        wheel(QPointF(640, 400), QPoint(0, -120), {});
    }
    QCOMPARE(offset(), QPointF(0, -720));
    QTRY_VERIFY_WITH_TIMEOUT(grid->property("contentY").toReal() > 0, testing::kWaitMs);
    QCOMPARE(zoom(), 2.0);
    QMetaObject::invokeMethod(grid, "cancelFlick");
    grid->setProperty("contentY", 0);
}

// Each step multiplies or divides by 1.25: 1.25, then 1.5625 = 1.25², then back to 1.25. Ctrl+=
// zooms in like Ctrl+Plus, and Ctrl+0 resets both the zoom and the offset.
void TstZoomWindow::keysStepAndReset()
{
    QTest::keyClick(m_window, Qt::Key_Plus, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(zoom(), 1.25, testing::kWaitMs);
    QTest::keyClick(m_window, Qt::Key_Equal, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(zoom(), 1.5625, testing::kWaitMs);
    QTest::keyClick(m_window, Qt::Key_Minus, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(zoom(), 1.25, testing::kWaitMs);
    QTest::keyClick(m_window, Qt::Key_0, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(zoom(), 1.0, testing::kWaitMs);
    QCOMPARE(offset(), QPointF(0, 0));
}

void TstZoomWindow::pinchOnATouchpad()
{
    const QPointF at(300, 200);
    const QPointF under = content()->mapFromScene(at);
    gesture(Qt::BeginNativeGesture, at, 0);
    for (int i = 0; i < 5; ++i) {
        // A value of 0.2 multiplies the zoom by 1.2, so five steps give 1.2^5 ≈ 2.488.
        gesture(Qt::ZoomNativeGesture, at, 0.2); // each step 20 % larger
    }
    gesture(Qt::EndNativeGesture, at, 0);
    QVERIFY2(qAbs(zoom() - qPow(1.2, 5)) < 1e-6, qPrintable(QString::number(zoom())));
    const QPointF now = content()->mapToScene(under);
    QVERIFY(qAbs(now.x() - at.x()) < 0.01 && qAbs(now.y() - at.y()) < 0.01);
}

// A drag moves the offset one to one with the pointer, is clamped so the content never leaves a
// gap, and clicks nothing.
void TstZoomWindow::dragPansWithinBounds()
{
    // At 1.005 nothing pans: a drag is left to the content.
    QMetaObject::invokeMethod(m_viewer, "zoomBy", Q_ARG(qreal, 1.005),
                              Q_ARG(QPointF, QPointF(0, 0)));
    QTest::mousePress(m_window, Qt::LeftButton, {}, QPoint(600, 400));
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(m_window, QPoint(600 - 10 * step, 400 - 5 * step));
    }
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, QPoint(500, 350));
    QCOMPARE(offset(), QPointF(0, 0));
    // 1.005 is not counted as magnified, so the drag goes to the content.
    QCOMPARE(m_viewer->property("magnified").toBool(), false);

    QMetaObject::invokeMethod(m_viewer, "reset");
    QMetaObject::invokeMethod(m_viewer, "zoomBy", Q_ARG(qreal, 3.0), Q_ARG(QPointF, QPointF(0, 0)));
    QTest::mousePress(m_window, Qt::LeftButton, {}, QPoint(600, 400));
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(m_window, QPoint(600 - 20 * step, 400 - 10 * step));
    }
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, QPoint(400, 300));
    // The pointer travels from (600, 400) to (400, 300), moving the offset by (-200, -100).
    QCOMPARE(offset(), QPointF(-200, -100));
    // Dragging far past the edge stops at it: the content never leaves a gap.
    QTest::mousePress(m_window, Qt::LeftButton, {}, QPoint(100, 100));
    for (int step = 1; step <= 10; ++step) {
        // This drag of (+1100, +600) would push the offset to (900, 500), but it is clamped to its
        // maximum of (0, 0).
        QTest::mouseMove(m_window, QPoint(100 + 110 * step, 100 + 60 * step));
    }
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, QPoint(1200, 700));
    QCOMPARE(offset(), QPointF(0, 0));
    QCOMPARE(zoom(), 3.0);
    // The drag clicked nothing: still Home.
    QVERIFY(shown(QStringLiteral("homeShell")));
}

// A child with preventStealing keeps the pointer grab, so the magnified viewer does not pan while
// it drags.
void TstZoomWindow::aChildKeepingThePointerDragsForItself()
{
    QQmlComponent component(m_engine);
    component.setData("import QtQuick\n"
                      "MouseArea { x: 300; y: 200; width: 600; height: 300; z: 1000;"
                      " preventStealing: true; property real travelled;"
                      " onPositionChanged: (mouse) => travelled = mouse.x }",
                      QUrl());
    // The unique_ptr deletes the area when the test ends, which also removes it from the content.
    std::unique_ptr<QObject> made(component.create());
    auto *area = qobject_cast<QQuickItem *>(made.get());
    QVERIFY2(area, qPrintable(component.errorString()));
    area->setParentItem(content());
    QMetaObject::invokeMethod(m_viewer, "zoomBy", Q_ARG(qreal, 2.0),
                              Q_ARG(QPointF, QPointF(640, 360)));
    // Window (500, 300) is content (570, 330), inside the area's 300 to 900 by 200 to 500.
    QTest::mousePress(m_window, Qt::LeftButton, {}, QPoint(500, 300));
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(m_window, QPoint(500 + 20 * step, 300));
    }
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, QPoint(700, 300));
    QCOMPARE(offset(), QPointF(-640, -360));
    // 700 in the window is 670 in the content, 370 into the area.
    QCOMPARE(area->property("travelled").toReal(), 370.0);
}

void TstZoomWindow::pillShowsTheLevelAndResets_data()
{
    QTest::addColumn<qreal>("scale");
    // At 1.005 the view is not magnified, so no pill is shown.
    QTest::addColumn<QString>("text"); // empty: no pill
    QTest::newRow("1.005") << 1.005 << QString();
    QTest::newRow("2.5") << 2.5 << QStringLiteral(u"250%  \u2192  100%");
    QTest::newRow("4") << 4.0 << QStringLiteral(u"400%  \u2192  100%");
    // 133.7 % is shown rounded as 134%.
    QTest::newRow("1.337") << 1.337 << QStringLiteral(u"134%  \u2192  100%");
}

// The pill shows the zoom level at the top right of the window, is not itself scaled, and a click
// on it resets the zoom. The click does not reach anything beneath it.
void TstZoomWindow::pillShowsTheLevelAndResets()
{
    QFETCH(qreal, scale);
    QFETCH(QString, text);
    QMetaObject::invokeMethod(m_viewer, "zoomBy", Q_ARG(qreal, scale),
                              Q_ARG(QPointF, QPointF(640, 360)));
    QQuickItem *pill = find(QStringLiteral("vesk-zoom-reset"));
    if (text.isEmpty()) {
        QVERIFY(!pill);
        return;
    }
    QVERIFY(pill);
    QCOMPARE(pill->property("text").toString(), text);
    // At the top right, unmagnified itself.
    const QRectF onScreen = pill->mapRectToScene(QRectF(0, 0, pill->width(), pill->height()));
    // The pill sits 10 px from the right edge and 6 px from the top. Its size on screen equals its
    // own size.
    QCOMPARE(onScreen.right(), 1280.0 - 10);
    QCOMPARE(onScreen.top(), 6.0);
    QCOMPARE(onScreen.size(), pill->size());
    if (qFuzzyCompare(scale, 2.5)) {
        screenshot(QStringLiteral("zoom_home_2_5x.png"));
    }
    QTest::mouseClick(m_window, Qt::LeftButton, {}, onScreen.center().toPoint());
    QTRY_COMPARE_WITH_TIMEOUT(zoom(), 1.0, testing::kWaitMs);
    QCOMPARE(offset(), QPointF(0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("vesk-zoom-reset")), testing::kWaitMs);
    QVERIFY(shown(QStringLiteral("homeShell"))); // the press went to the pill only
}

// The zoom and offset set on one screen carry over to a pushed screen and to a dialog, and stay
// after both close.
void TstZoomWindow::screensAndDialogsKeepTheScale()
{
    QMetaObject::invokeMethod(m_viewer, "zoomBy", Q_ARG(qreal, 2.5),
                              Q_ARG(QPointF, QPointF(640, 360)));
    const QPointF offsetBefore = offset();
    Navigator::instance().push(QStringLiteral("screens/LoginScreen.qml"));
    QVERIFY(shown(QStringLiteral("loginScreen")));
    QCOMPARE(zoom(), 2.5);
    QCOMPARE(offset(), offsetBefore);
    QQuickItem *login = find(QStringLiteral("loginScreen"));
    // At 2.5× a box 100 wide measures 250 on screen.
    QCOMPARE(login->mapRectToScene(QRectF(0, 0, 100, 100)).width(), 250.0);

    // A dialog opened now is magnified alike, centred where the screen's middle is.
    Navigator::instance().pushSheet(QStringLiteral("library/PlaylistDialog.qml"),
                                    {{QStringLiteral("name"), QString()},
                                     {QStringLiteral("title"), QStringLiteral("New playlist")},
                                     {QStringLiteral("visibility"), QStringLiteral("public")}});
    QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("playlistNameField")), testing::kWaitMs);
    QQuickItem *field = find(QStringLiteral("playlistNameField"));
    // Waited for, because the dialog may still be settling when its field first appears.
    QTRY_COMPARE_WITH_TIMEOUT(
        field->mapRectToScene(QRectF(0, 0, field->width(), field->height())).width(),
        field->width() * 2.5, testing::kWaitMs);
    // The content's middle, (640, 360), is mapped to the window, and the field's horizontal centre
    // must fall within 2 px of it.
    const QPointF middle = content()->mapToScene(QPointF(640, 360));
    const QPointF fieldCentre = field->mapToScene(QPointF(field->width() / 2, 0));
    QVERIFY2(qAbs(fieldCentre.x() - middle.x()) < 2,
             qPrintable(QStringLiteral("%1 vs %2").arg(fieldCentre.x()).arg(middle.x())));
    screenshot(QStringLiteral("zoom_dialog_2_5x.png"));
    // Typing into the magnified dialog works.
    field->forceActiveFocus();
    for (const char c : {'a', 'b', 'c'}) {
        QTest::keyClick(m_window, c);
    }
    QCOMPARE(field->property("text").toString(), QStringLiteral("abc"));
    // The first Escape closes only the dialog, and the second leaves the login screen.
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("playlistNameField")), testing::kWaitMs);
    QCOMPARE(zoom(), 2.5);

    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(shown(QStringLiteral("homeShell")));
    QCOMPARE(zoom(), 2.5);
}

// The window is deleted first, then the engine it was started with.
void TstZoomWindow::cleanupTestCase()
{
    delete m_window;
    delete m_engine;
}

QTEST_MAIN(TstZoomWindow)
#include "tst_zoom_window.moc"
