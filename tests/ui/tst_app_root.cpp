// The application entry under the offscreen platform: the saved language is in force
// before the first frame, and language and theme changes reach the open screen in place.
#include "api/api.h"
#include "app/look.h"
#include "app/run_videos_app.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "store/preferences.h"
#include "waits.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;

class TstAppRoot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void startsInTheSavedLanguageAndDark();
    void languageChangeRetranslatesInPlace();
    void themeToggleRestylesInPlace();
    void floatingButtonsShareOneLook_data();
    void floatingButtonsShareOneLook();
    void cleanupTestCase();

private:
    QString text(const char *objectName) const;

    QTemporaryDir m_dir;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

void TstAppRoot::initTestCase()
{
    // The look is installed before runVideosApp loads anything, so it is in place for the first
    // frame that initTestCase checks.
    installLook();
    const QString catalogue = m_dir.filePath(QStringLiteral("i18n.json"));
    QFile file(catalogue);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Hindi has entries for both "Home" and "Videos" and Tamil only for "Home", so the title shows
    // one translated and one untranslated word when Tamil is in force.
    file.write(R"({"hi":{"Home":"होम","Videos":"वीडियो"},"ta":{"Home":"முகப்பு"}})");
    file.close();
    // Earlier runs leave no settings behind; the only stored value is app_lang set to "ta" before
    // the app starts, which startsInTheSavedLanguageAndDark then reads back.
    QFile::remove(Preferences::shared().filePath());
    QVERIFY(Preferences::shared().setString(QStringLiteral("app_lang"), QStringLiteral("ta")));

    m_engine = new QQmlEngine;
    m_window = new QQuickWindow;
    m_window->resize(1280, 720);
    // The start options carry the path of the catalogue written above, so the app translates from
    // these few entries.
    AppStartOptions options;
    options.catalogPath = catalogue;
    // The loading item is looked for and checked right after runVideosApp returns, before the
    // window is shown or exposed.
    QVERIFY(runVideosApp(*m_engine, *m_window, options));
    // The first frame already says the app is loading; the shell is built right after it.
    auto *loading = m_window->findChild<QQuickItem *>(QStringLiteral("startLoading"));
    QVERIFY(loading && loading->isVisible());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // First the shell must appear, then the loading item must hide; each wait ends as soon as its
    // condition holds.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<QQuickItem *>(QStringLiteral("homeShell")),
                             testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!loading->isVisible(), testing::kWaitMs);
}

QString TstAppRoot::text(const char *objectName) const
{
    auto *item = m_window->findChild<QQuickItem *>(QString::fromLatin1(objectName));
    return item ? item->property("text").toString()
                : QStringLiteral("<missing %1>").arg(objectName);
}

void TstAppRoot::startsInTheSavedLanguageAndDark()
{
    // Read before any setLang call, so this is the value restored from preferences at start.
    QCOMPARE(I18n::instance().appLang(), QStringLiteral("ta"));
    QCOMPARE(text("appTitle"),
             QStringLiteral("Videos · முகப்பு")); // "Videos" has no Tamil entry here
    QCOMPARE(text("languageButton"), QStringLiteral("தமி"));
    QCOMPARE(VideosApp::instance().themeMode(), VideosApp::ThemeMode::Dark);
    QCOMPARE(VideosApp::instance().api()->baseUrl(), QStringLiteral("http://127.0.0.1:9"));
}

void TstAppRoot::languageChangeRetranslatesInPlace()
{
    auto *shell = m_window->findChild<QQuickItem *>(QStringLiteral("homeShell"));
    QVERIFY(shell);
    // Retranslation reaches the title asynchronously, hence the retrying comparison below.
    I18n::instance().setLang(QStringLiteral("hi"));
    QTRY_COMPARE_WITH_TIMEOUT(text("appTitle"), QStringLiteral("वीडियो · होम"), testing::kWaitMs);
    QCOMPARE(text("languageButton"), QStringLiteral("हिं"));
    // The same screen, not a new one.
    QCOMPARE(m_window->findChild<QQuickItem *>(QStringLiteral("homeShell")), shell);
    // setLang also stores the choice; value_or turns a missing key into an empty string, so the
    // comparison fails rather than the read.
    QCOMPARE(Preferences::shared().getString(QStringLiteral("app_lang")).value_or(QString()),
             QStringLiteral("hi"));

    // English is restored, leaving the shared app in a known language for the tests after this
    // one.
    I18n::instance().setLang(QStringLiteral("en"));
    QTRY_COMPARE_WITH_TIMEOUT(text("appTitle"), QStringLiteral("Videos · Home"), testing::kWaitMs);
}

void TstAppRoot::themeToggleRestylesInPlace()
{
    auto *title = m_window->findChild<QQuickItem *>(QStringLiteral("appTitle"));
    QVERIFY(title);
    // The dark colour is captured rather than fixed, so the second toggle is checked against
    // whatever the dark look produced.
    const QColor dark = title->property("color").value<QColor>();
    VideosApp::instance().toggleTheme();
    QCOMPARE(VideosApp::instance().themeMode(), VideosApp::ThemeMode::Light);
    QTRY_COMPARE_WITH_TIMEOUT(title->property("color").value<QColor>(), QColor(0x0B, 0x10, 0x20),
                              testing::kWaitMs);
    // A second toggle must go from light back to dark, so the toggle flips in both directions.
    VideosApp::instance().toggleTheme();
    QCOMPARE(VideosApp::instance().themeMode(), VideosApp::ThemeMode::Dark);
    QTRY_COMPARE_WITH_TIMEOUT(title->property("color").value<QColor>(), dark, testing::kWaitMs);
}

void TstAppRoot::floatingButtonsShareOneLook_data()
{
    // One row per look; the test body runs once for each.
    QTest::addColumn<VideosApp::ThemeMode>("mode");
    QTest::newRow("dark") << VideosApp::ThemeMode::Dark;
    QTest::newRow("light") << VideosApp::ThemeMode::Light;
}

// Go live and Upload: the same fill, the same label colour, the same height, in both looks.
void TstAppRoot::floatingButtonsShareOneLook()
{
    QFETCH(VideosApp::ThemeMode, mode);
    // The mode is set directly rather than toggled, so each row starts in its own look whatever
    // the row before left.
    VideosApp::instance().setThemeMode(mode);
    auto *goLive = m_window->findChild<QQuickItem *>(QStringLiteral("goLiveButton"));
    auto *upload = m_window->findChild<QQuickItem *>(QStringLiteral("uploadButton"));
    QVERIFY(goLive && upload);
    // The fill is the colour of the button's background item.
    const auto fill = [](QQuickItem *button) {
        return button->property("background")
            .value<QQuickItem *>()
            ->property("color")
            .value<QColor>();
    };
    // The label colour is the colour of the button's content item.
    const auto ink = [](QQuickItem *button) {
        return button->property("contentItem")
            .value<QQuickItem *>()
            ->property("color")
            .value<QColor>();
    };
    QTRY_COMPARE_WITH_TIMEOUT(fill(goLive), fill(upload),
                              testing::kWaitMs); // after the looks' blend
    // Once the fills agree, the label colours and heights are compared without retrying.
    QCOMPARE(ink(goLive), ink(upload));
    QCOMPARE(goLive->height(), upload->height());
    // Readable: the label stands out from the fill.
    QVERIFY(qAbs(ink(upload).lightness() - fill(upload).lightness()) > 60);
    // Dark is restored after either row, so the last row leaves the app in the dark look.
    VideosApp::instance().setThemeMode(VideosApp::ThemeMode::Dark);
}

void TstAppRoot::cleanupTestCase()
{
    // The window goes first: its items come from the engine, which is deleted after it.
    delete m_window;
    delete m_engine;
}

QTEST_MAIN(TstAppRoot)
#include "tst_app_root.moc"
