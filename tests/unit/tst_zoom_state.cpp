// The magnification arithmetic without a window: limits, the pan bounds that never let a
// gap show, zooming about a point, and the level the pill shows.
#include "app/zoom_state.h"

#include <QRectF>
#include <QTest>

using namespace videos;

namespace {

// Every test uses this viewport size, so the pan bounds in the rows follow from it. At scale s,
// the far bound is −(s − 1)·1280, −(s − 1)·720.
constexpr QSizeF kViewport(1280, 720);

bool near(QPointF a, QPointF b)
{
    // The offsets come out of floating-point transforms, so positions are compared within 1e-6
    // instead of exactly.
    return qAbs(a.x() - b.x()) < 1e-6 && qAbs(a.y() - b.y()) < 1e-6;
}

// The magnified content covers the whole viewport.
bool covers(const ZoomState &state)
{
    // At scale 1 the content rectangle is the viewport itself, so mapping it through the current
    // transform gives where the magnified content is drawn.
    const QRectF drawn = state.transform().mapRect(QRectF(QPointF(0, 0), state.viewport()));
    // The viewport is shrunk by 1e-6 on each side, so an edge that matches only up to rounding
    // still counts as covered.
    return drawn.contains(
        QRectF(QPointF(0, 0), state.viewport()).adjusted(1e-6, 1e-6, -1e-6, -1e-6));
}

} // namespace

class TstZoomState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void limits_data();
    void limits();
    void panStaysInBounds_data();
    void panStaysInBounds();
    void zoomAboutKeepsThePointUnderIt_data();
    void zoomAboutKeepsThePointUnderIt();
    void zoomingOutNearAnEdgeOpensNoGap();
    void shownLevel_data();
    void shownLevel();
    void viewportChangeKeepsTheScale();
};

void TstZoomState::limits_data()
{
    QTest::addColumn<QList<qreal>>("factors");
    QTest::addColumn<qreal>("scale");
    // The 4 given to the constructor is the upper limit of the scale, as these rows show.
    QTest::newRow("stops at 4") << QList<qreal>{10} << 4.0;
    // 1.5⁴ = 5.0625 is cut to 4, even though the first three steps (1.5³ = 3.375) stay below it.
    QTest::newRow("stops at 4 in steps") << QList<qreal>{1.5, 1.5, 1.5, 1.5} << 4.0;
    QTest::newRow("not below 1") << QList<qreal>{0.5} << 1.0;
    // 3 · 0.01 = 0.03 is raised to the lower limit of 1.
    QTest::newRow("in, then far out") << QList<qreal>{3, 0.01} << 1.0;
    // 1.25³ = 1.953125 is exact in binary, so the exact comparison holds.
    QTest::newRow("between") << QList<qreal>{1.25, 1.25, 1.25} << 1.953125;
    // Zero, NaN and negative factors leave the scale as it is. Only the 2 takes effect.
    QTest::newRow("zero and nan ignored") << QList<qreal>{2, 0, qQNaN(), -1} << 2.0;
    QTest::newRow("infinite ignored") << QList<qreal>{qInf()} << 1.0;
}

void TstZoomState::limits()
{
    QFETCH(QList<qreal>, factors);
    QFETCH(qreal, scale);
    ZoomState state(4);
    state.setViewport(kViewport);
    for (qreal factor : factors) {
        // Every factor is applied about the same point, and covering is checked after all of them.
        state.zoomAbout(QPointF(400, 300), factor);
    }
    QCOMPARE(state.scale(), scale);
    QVERIFY(covers(state));
}

void TstZoomState::panStaysInBounds_data()
{
    QTest::addColumn<qreal>("factor");
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<bool>("moved");
    // Zoomed about the top left corner, so the offset starts at 0, 0.
    QTest::newRow("inside") << 2.0 << QPointF(-300, -100) << QPointF(-300, -100) << true;
    QTest::newRow("past the far edges")
        << 2.0 << QPointF(-5000, -5000) << QPointF(-1280, -720) << true;
    // A pan towards the near edges from offset 0 cannot move at all, so `panBy` returns a null
    // point.
    QTest::newRow("past the near edges") << 2.0 << QPointF(50, 50) << QPointF(0, 0) << false;
    // At scale 4 the far bound is −3840, −2160. The x move of +40 is blocked while y is clamped to
    // −2160. The returned point is not null because one axis moved.
    QTest::newRow("one axis held") << 4.0 << QPointF(40, -9000) << QPointF(0, -2160) << true;
    QTest::newRow("at 100 %") << 1.0 << QPointF(-100, -100) << QPointF(0, 0) << false;
    // At 1.005 there would be 6.4 px of room across, yet no pan is made and nothing is reported as
    // moved.
    QTest::newRow("at 1.005: no panning") << 1.005 << QPointF(-3, -3) << QPointF(0, 0) << false;
    // At 1.02 the room is 1280 · 0.02 = 25.6 across and 720 · 0.02 = 14.4 down, so a pan of −100
    // stops there.
    QTest::newRow("just magnified") << 1.02 << QPointF(-100, -100) << QPointF(-25.6, -14.4) << true;
}

void TstZoomState::panStaysInBounds()
{
    QFETCH(qreal, factor);
    QFETCH(QPointF, delta);
    QFETCH(QPointF, offset);
    QFETCH(bool, moved);
    ZoomState state(4);
    state.setViewport(kViewport);
    state.zoomAbout(QPointF(0, 0), factor);
    // Zooming about the top left corner leaves that corner at the origin, so every row starts from
    // offset 0, 0.
    QCOMPARE(state.offset(), QPointF(0, 0));
    QCOMPARE(!state.panBy(delta).isNull(), moved);
    QVERIFY2(near(state.offset(), offset),
             qPrintable(QStringLiteral("%1, %2").arg(state.offset().x()).arg(state.offset().y())));
    QVERIFY(covers(state));
}

void TstZoomState::zoomAboutKeepsThePointUnderIt_data()
{
    // The first zoom uses only `start.x()` as its factor.
    QTest::addColumn<QPointF>("start"); // a first zoom about the middle, then a pan
    QTest::addColumn<QPointF>("pan");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<qreal>("factor");
    const QPointF middle(640, 360);
    QTest::newRow("middle, 2x") << QPointF(1, 1) << QPointF() << middle << 2.0;
    QTest::newRow("top left corner") << QPointF(1, 1) << QPointF() << QPointF(0, 0) << 3.0;
    QTest::newRow("bottom right corner") << QPointF(1, 1) << QPointF() << QPointF(1280, 720) << 4.0;
    QTest::newRow("off centre, magnified and panned")
        << QPointF(2, 2) << QPointF(-210, 130) << QPointF(123, 77) << 1.7;
    QTest::newRow("out again about the pointer")
        << QPointF(4, 4) << QPointF(300, -500) << QPointF(700, 400) << 0.6;
    QTest::newRow("a wheel notch")
        << QPointF(1.5, 1.5) << QPointF(-40, -40) << QPointF(900, 200) << 1.189207115002721;
}

void TstZoomState::zoomAboutKeepsThePointUnderIt()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, pan);
    QFETCH(QPointF, at);
    QFETCH(qreal, factor);
    ZoomState state(4);
    state.setViewport(kViewport);
    state.zoomAbout(QPointF(640, 360), start.x());
    state.panBy(pan);
    // `toContent` gives the content point under `at` before the zoom. After the zoom, `transform`
    // must map that same point back to `at`.
    const QPointF under = state.toContent(at);
    const qreal before = state.scale();
    state.zoomAbout(at, factor);
    // Every row keeps `before * factor` between 1 and 4 (for example 4 · 0.6 = 2.4), so no
    // clamping spoils the comparison.
    QCOMPARE(state.scale(), before * factor);
    QVERIFY(near(state.transform().map(under), at));
    QVERIFY(covers(state));
}

void TstZoomState::zoomingOutNearAnEdgeOpensNoGap()
{
    ZoomState state(4);
    state.setViewport(kViewport);
    state.zoomAbout(QPointF(640, 360), 4);
    // A pan far past the bounds clamps the offset to −3840, −2160 at scale 4.
    state.panBy(QPointF(-10000, -10000)); // the bottom right corner of the content
    // The content point under (10, 10) is (3850/4, 2170/4) = (962.5, 542.5). Keeping it there at
    // scale 2 would need an offset of (−1915, −1075). That lies past the bounds (−1280, −720), so
    // the offset is clamped to them and no gap opens.
    state.zoomAbout(QPointF(10, 10), 0.5);
    QCOMPARE(state.scale(), 2.0);
    QVERIFY(covers(state));
    QCOMPARE(state.offset(), QPointF(-1280, -720)); // still at the bottom right
    // The factor 0.1 brings the scale down to 1, where the only offset within bounds is 0, 0.
    state.zoomAbout(QPointF(10, 10), 0.1);
    QCOMPARE(state.offset(), QPointF(0, 0));
}

void TstZoomState::shownLevel_data()
{
    QTest::addColumn<QList<qreal>>("scales"); // set one after another
    QTest::addColumn<qreal>("shown");
    QTest::addColumn<bool>("magnified");
    QTest::newRow("1.005: still 100 %") << QList<qreal>{1.005} << 1.0 << false;
    // Both 1.005 and 1.009 are shown as 100 % and do not count as magnified, while 1.02 does.
    QTest::newRow("1.01: still 100 %") << QList<qreal>{1.009} << 1.0 << false;
    QTest::newRow("2.5") << QList<qreal>{2.5} << 2.5 << true;
    // A change from 2.5 to 2.505 leaves the shown level at 2.5, but a change to 2.52 updates it.
    QTest::newRow("small change not shown") << QList<qreal>{2.5, 2.505} << 2.5 << true;
    QTest::newRow("larger change shown") << QList<qreal>{2.5, 2.52} << 2.52 << true;
    QTest::newRow("back to 1") << QList<qreal>{3, 1} << 1.0 << false;
    QTest::newRow("just above") << QList<qreal>{1.02} << 1.02 << true;
    QTest::newRow("max") << QList<qreal>{9} << 4.0 << true;
}

void TstZoomState::shownLevel()
{
    QFETCH(QList<qreal>, scales);
    QFETCH(qreal, shown);
    QFETCH(bool, magnified);
    ZoomState state(4);
    state.setViewport(kViewport);
    for (qreal scale : scales) {
        // Dividing by the current scale turns each listed value into an absolute scale. The 9 is
        // cut to the limit of 4.
        state.zoomAbout(QPointF(100, 100), scale / state.scale());
    }
    QCOMPARE(state.shownLevel(), shown);
    QCOMPARE(state.magnified(), magnified);
    // `reset` is checked after every row, so it must restore scale, shown level and offset from
    // any state.
    state.reset();
    QCOMPARE(state.scale(), 1.0);
    QCOMPARE(state.shownLevel(), 1.0);
    QCOMPARE(state.offset(), QPointF(0, 0));
    QVERIFY(!state.magnified());
}

void TstZoomState::viewportChangeKeepsTheScale()
{
    ZoomState state(4);
    state.setViewport(kViewport);
    // Zooming about the bottom right corner at 3x puts the offset at its far bound: −(3·1280 −
    // 1280) = −2560 and −(3·720 − 720) = −1440.
    state.zoomAbout(QPointF(1280, 720), 3); // bottom right: offset at its far bound
    QCOMPARE(state.offset(), QPointF(-2560, -1440));
    // For 800×600 at scale 3, the far bound is −1600, −1200. The old offset lies beyond it and is
    // clamped, while the scale stays at 3.
    state.setViewport(QSizeF(800, 600));
    QCOMPARE(state.scale(), 3.0);
    QCOMPARE(state.offset(), QPointF(-1600, -1200));
    QVERIFY(covers(state));
    // Lowering the limit below the current scale brings the scale down to the new limit, and the
    // content must still cover the viewport.
    state.setMaxScale(2);
    QCOMPARE(state.scale(), 2.0);
    QVERIFY(covers(state));
}

QTEST_APPLESS_MAIN(TstZoomState)
#include "tst_zoom_state.moc"
