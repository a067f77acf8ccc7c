// The placements around the real root against a loopback server: the strips at the top and
// the bottom stay within their share of the window, every layout is built in the popup one
// after another as each is closed (by its button or by Esc), pictures that fail take no
// space, and a pressed action opens only what it may.
#include "app_window.h"
#include "legal/browser_launcher.h"
#include "link/vesk_places.h"
#include "loopback_server.h"
#include "store/preferences.h"
#include "waits.h"
#include "window_buttons.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;

namespace {

const QStringList kLayouts{"text",  "image",  "video", "countdown", "buttons",
                           "cards", "slider", "quote", "unknown"};

QByteArray png()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every layout at each position; the popup's picture is garbage, the top one a real one.
Json placements(const QString &base)
{
    Json items = Json::array();
    for (const char *pos : {"top", "popup", "bottom"}) {
        for (const QString &layout : kLayouts) {
            Json item{
                {"id", std::string(pos) + "-" + layout.toStdString()},
                {"pos", pos},
                {"type", layout.toStdString()},
                {"title", "Title of " + layout.toStdString()},
                {"text", "Body of " + layout.toStdString()},
                {"label", "Act"},
                {"url", "tel:+912012345678"},
                {"bg1", "#1E3A8A"},
                {"bg2", "#7C3AED"},
                {"src", ss(base) + (qstrcmp(pos, "top") == 0 ? "/img/good.png" : "/img/garbage")},
                {"until", "2999-01-01T10:00"},
                {"after", "Over"},
                {"by", "Someone"},
                {"items", Json::array({Json{{"label", "One"}, {"url", "https://a.example/"}},
                                       Json{{"label", "Two"},
                                            {"url", "javascript:alert(1)"},
                                            {"kind", "ghost"},
                                            {"icon", "📅"},
                                            {"img", ss(base) + "/img/hangs"}}})}};
            items.push_back(item);
        }
    }
    return items;
}

} // namespace

class TstPlacesView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void stripsFrameTheScreens();
    void everyLayoutShowsInThePopupUntilClosed();
    void cleanupTestCase();

private:
    QQuickItem *item(const QString &objectName) const
    {
        return testing::findItem(m_window->contentItem(), objectName);
    }

    testing::LoopbackServer m_server;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    QStringList m_opened;
};

void TstPlacesView::initTestCase()
{
    const QByteArray picture = png();
    m_server.handler = [this, picture](const HttpRequest &r) {
        if (r.rawPath == "/api/v1/apps/placements") {
            const Json body{{"ok", true}, {"items", placements(m_server.baseUrl())}};
            return HttpResponse{
                200, QByteArray::fromStdString(body.dump()), "application/json", {}, false};
        }
        if (r.rawPath == "/img/good.png") {
            return HttpResponse{200, picture, "image/png", {}, false};
        }
        if (r.rawPath == "/img/garbage") {
            return HttpResponse{200, "not a picture at all", "image/png", {}, false};
        }
        if (r.rawPath == "/img/hangs") {
            return HttpResponse{200, picture, "image/png", {}, true}; // announced, never whole
        }
        return HttpResponse{404, R"({"error":"Not found."})", "application/json", {}, false};
    };
    setBrowserOpener([this](const QUrl &url) {
        m_opened << url.toString();
        return true;
    });
    // Nothing stored by an earlier run: neither its placements nor today's closed ones.
    QFile::remove(qEnvironmentVariable("VIDEOS_SETTINGS_FILE"));
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1100, 900), m_engine, m_window));
}

void TstPlacesView::stripsFrameTheScreens()
{
    QQuickItem *top = nullptr;
    QQuickItem *bottom = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((top = item("vesk-places-top")) && top->height() > 0 &&
                                 (bottom = item("vesk-places-bottom")) && bottom->height() > 0,
                             testing::kWaitMs);
    QVERIFY(top->height() <= m_window->height() * 0.3 + 0.5);
    QVERIFY(bottom->height() <= m_window->height() * 0.3 + 0.5);
    QCOMPARE(top->mapToScene({0, 0}).y(), 0.0);
    QCOMPARE(bottom->mapToScene({0, bottom->height()}).y(), qreal(m_window->height()));
    // The screens live between the strips.
    QQuickItem *navigator = item(QStringLiteral("navigator"));
    QTRY_VERIFY_WITH_TIMEOUT(navigator = item(QStringLiteral("navigator")), testing::kWaitMs);
    QCOMPARE(navigator->mapToScene({0, 0}).y(), top->height());

    // The top text placement, its real picture shown at the strip's height.
    QVERIFY(item(QStringLiteral("vesk-place-top-text")));
    QVERIFY(item(QStringLiteral("vesk-place-close-top-text")));
    QVERIFY(QMetaObject::invokeMethod(top->findChild<QQuickItem *>(), "positionViewAtIndex",
                                      Q_ARG(int, 1), Q_ARG(int, 1))); // ListView.Beginning
    QQuickItem *picture = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((picture = item(QStringLiteral("vesk-place-picture-top-image"))) &&
                                 picture->height() == 110,
                             testing::kWaitMs);
    // Decoded at the size it is drawn (the 200 x 100 picture fitted to the strip's 110),
    // neither larger nor smaller.
    QCOMPARE(picture->property("paintedHeight").toReal(), 110.0);
    QCOMPARE(picture->property("paintedWidth").toReal(), 220.0);
    QCOMPARE(picture->implicitHeight(), 110.0);
    QCOMPARE(picture->implicitWidth(), 220.0);

    // Closing a strip placement removes it at once.
    m_window->grabWindow().save(QStringLiteral("places-strips.png"));
    VeskPlaces::shared().close(QStringLiteral("top-image"));
    QVERIFY(!item(QStringLiteral("vesk-place-top-image")));
}

void TstPlacesView::everyLayoutShowsInThePopupUntilClosed()
{
    QQuickItem *popup = item(QStringLiteral("vesk-places-popup"));
    QVERIFY(popup);
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), testing::kWaitMs);
    m_window->grabWindow().save(QStringLiteral("places-popup.png"));
    for (int i = 0; i < kLayouts.size(); ++i) {
        const QString id = QStringLiteral("popup-") + kLayouts[i];
        QQuickItem *place = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((place = item(QStringLiteral("vesk-place-") + id)),
                                  qPrintable(id), testing::kWaitMs);
        QVERIFY(place->height() > 0);
        if (kLayouts[i] == QLatin1String("image")) {
            // The garbage picture takes no space: the caption-less placement is as high as
            // its close button and margins.
            QQuickItem *picture = item(QStringLiteral("vesk-place-picture-") + id);
            QVERIFY(picture);
            QTRY_COMPARE_WITH_TIMEOUT(picture->property("status").toInt(), 3 /* Image.Error */,
                                      testing::kWaitMs);
            QCOMPARE(picture->height(), 0.0);
        }
        if (kLayouts[i] == QLatin1String("video")) {
            QQuickItem *play = item(QStringLiteral("vesk-place-video-") + id);
            QVERIFY(play && play->isVisible());
            QTest::mouseClick(m_window, Qt::LeftButton, {}, testing::centreOf(play));
            QTRY_COMPARE_WITH_TIMEOUT(m_opened.value(m_opened.size() - 1),
                                      QStringLiteral("tel:+912012345678"), testing::kWaitMs);
        }
        if (kLayouts[i] == QLatin1String("buttons")) {
            // The ghost button's javascript: link opens nothing.
            const qsizetype before = m_opened.size();
            QVERIFY2(testing::clickButton(m_window, QStringLiteral("Two")),
                     qPrintable(testing::shownButtonNames(m_window).join(QLatin1Char('|'))));
            QVERIFY(testing::clickButton(m_window, QStringLiteral("One")));
            QTRY_COMPARE_WITH_TIMEOUT(m_opened.size(), before + 1, testing::kWaitMs);
            QCOMPARE(m_opened.last(), QStringLiteral("https://a.example/"));
        }
        // Alternately the close button and Esc.
        if (i % 2 == 0) {
            QQuickItem *close = item(QStringLiteral("vesk-place-close-") + id);
            QVERIFY(close);
            QTest::mouseClick(m_window, Qt::LeftButton, {}, testing::centreOf(close));
        } else {
            QTest::keyClick(m_window, Qt::Key_Escape);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(VeskPlaces::shared().closed().contains(id), qPrintable(id),
                                  testing::kWaitMs);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), testing::kWaitMs);
    // Stored for the rest of the day.
    QCOMPARE(Preferences::shared().getString(QStringLiteral("vesk.places.closed.popup-quote")),
             std::optional<QString>(VeskPlaces::shared().today()));
    // The strips are untouched by the popup's closing.
    QVERIFY(item(QStringLiteral("vesk-places-top"))->isVisible());
}

void TstPlacesView::cleanupTestCase()
{
    setBrowserOpener({});
    delete m_window;
    delete m_engine;
}

QTEST_MAIN(TstPlacesView)
#include "tst_places_view.moc"
