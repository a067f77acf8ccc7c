// The sign-in screen as a user drives it, on the real root against a loopback server:
// where the keyboard focus goes, the hidden password, both steps, and the result the
// opener gets.
#include "app/navigator.h"
#include "app_window.h"
#include "await.h"
#include "loopback_server.h"
#include "store/session.h"
#include "waits.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::json;

namespace {

// Two-step sign-in: any password asks for a code; only 123456 is right.
HttpResponse twoStepServer(const HttpRequest &r)
{
    // The login endpoint ignores the request body and always demands a second step with a pending
    // token, so every password leads to the code step.
    if (r.rawPath == "/api/v1/auth/login") {
        return json(200, R"({"mfa_required":true,"mfa_token":"pending-1"})");
    }
    if (r.rawPath == "/api/v1/auth/mfa") {
        // The code check is a plain substring match on the raw body, so any body containing the
        // quoted 123456 passes; every other body gets a 400 whose error text the screen must show
        // word for word.
        return r.body.contains("\"123456\"")
                   ? json(200, R"({"token":"t","user":{"username":"twostep"}})")
                   : json(400, R"({"error":"That code is not right. Try again."})");
    }
    // Every other path answers with an empty item list, which is enough for whatever else the root
    // asks the server for.
    return json(200, R"({"items":[]})");
}

// Sends one key click per character converted with toLatin1, so only Latin-1 text is typed as
// written.
void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text) {
        QTest::keyClick(window, c.toLatin1());
    }
}

} // namespace

class TstLoginScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void twoStepSignInByKeyboard();
    void pageTitlesAreTheTitleBars_data();
    void pageTitlesAreTheTitleBars();
    void cleanupTestCase();

private:
    // Searches the whole window tree by objectName on every call, so it returns null once the
    // named item has been destroyed; the last check of the sign-in test relies on that.
    QQuickItem *item(const char *objectName) const
    {
        return m_window->findChild<QQuickItem *>(QString::fromLatin1(objectName));
    }

    testing::LoopbackServer m_server;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

void TstLoginScreen::initTestCase()
{
    // The handler is set before the app window starts, so every request the root makes reaches the
    // two-step server.
    m_server.handler = twoStepServer;
    // startAppWindow fills m_engine and m_window through its reference arguments; cleanupTestCase
    // deletes both.
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1280, 720), m_engine, m_window));
    QTRY_VERIFY_WITH_TIMEOUT(Session::instance().ready(), testing::kWaitMs);
}

void TstLoginScreen::twoStepSignInByKeyboard()
{
    // Stays empty until the opened screen finishes, so an empty value shows that a wrong code did
    // not close the screen.
    std::optional<QVariant> result;
    // The coroutine starts at once with a pointer to result and is kept in opening; when the
    // screen closes, it stores the value that Navigator::open returns.
    auto opening = [](std::optional<QVariant> *answer) -> QCoro::Task<> {
        *answer =
            co_await Navigator::instance().open(QString::fromLatin1("screens/LoginScreen.qml"));
    }(&result);

    // Keyboard focus must start on the username field without any click.
    QTRY_VERIFY_WITH_TIMEOUT(item("usernameField") && item("usernameField")->hasActiveFocus(),
                             testing::kWaitMs);
    // The spaces around the name check trimming, since the request body must contain the bare
    // name.
    typeText(m_window, QStringLiteral(" twostep "));
    // Return on the username moves focus to the password field instead of submitting the form.
    QTest::keyClick(m_window, Qt::Key_Return);
    QQuickItem *password = item("passwordField");
    QVERIFY(password->hasActiveFocus());
    typeText(m_window, QStringLiteral("demo-password"));
    QCOMPARE(password->property("echoMode").toInt(), 2); // TextInput.Password
    // The clicked signal is invoked directly, with no mouse press, so the following focus check
    // shows that the eye toggle's handler leaves focus on the password.
    QMetaObject::invokeMethod(item("eyeButton"), "clicked");
    QCOMPARE(password->property("echoMode").toInt(), 0); // TextInput.Normal
    QVERIFY(password->hasActiveFocus());

    // Return from the password field submits the first step.
    QTest::keyClick(m_window, Qt::Key_Return);
    // The code step replaces the credential fields, and focus moves to the code field by itself.
    QTRY_VERIFY_WITH_TIMEOUT(item("codeField")->isVisible() && item("codeField")->hasActiveFocus(),
                             testing::kWaitMs);
    QVERIFY(!item("usernameField")->isVisible());
    // The last recorded request must be the login post, with the trimmed name and the password
    // exactly as typed.
    QCOMPARE(m_server.requests.last().body,
             QByteArray(R"({"username":"twostep","password":"demo-password"})"));

    // A wrong code draws the server's 400, whose error text must appear in the error line.
    typeText(m_window, QStringLiteral("000000"));
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(item("errorLine")->property("text").toString(),
                              QStringLiteral("That code is not right. Try again."),
                              testing::kWaitMs);
    // After the failure the screen stays on the code step, and the opener still has no result.
    QVERIFY(item("codeField")->isVisible());
    QVERIFY(!result);

    // The text is set directly instead of typed, which replaces the wrong code still in the field.
    item("codeField")->setProperty("text", QStringLiteral("123456"));
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), testing::kWaitMs);
    QCOMPARE(*result, QVariant(true));
    QCOMPARE(Session::instance().username(), QStringLiteral("twostep"));
    // The loginScreen item disappears from the tree once the navigator has closed the screen.
    QTRY_VERIFY_WITH_TIMEOUT(!item("loginScreen"), testing::kWaitMs);
}

void TstLoginScreen::pageTitlesAreTheTitleBars_data()
{
    // Each row gives a screen file, the properties it is pushed with and the expected title; an
    // empty title skips the text check but keeps the font checks.
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("title");
    QTest::newRow("sign-in") << QStringLiteral("screens/LoginScreen.qml") << QVariantMap()
                             << QStringLiteral("Sign in");
    // The rules screen is pushed with status set to the string "{}" and with platformNeeded, and
    // no particular title text is expected.
    QTest::newRow("rules") << QStringLiteral("legal/RulesScreen.qml")
                           << QVariantMap{{QStringLiteral("status"), QStringLiteral("{}")},
                                          {QStringLiteral("platformNeeded"), true}}
                           << QString();
    QTest::newRow("notifications (as every other page)")
        << QStringLiteral("screens/NotificationsScreen.qml") << QVariantMap()
        << QStringLiteral("Notifications");
}

// The sign-in and rules pages title themselves as every page does: the title bar's 19 px
// with letter spacing 1.2.
void TstLoginScreen::pageTitlesAreTheTitleBars()
{
    QFETCH(QString, screen);
    QFETCH(QVariantMap, properties);
    QFETCH(QString, title);
    auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
    QVERIFY(stack);
    // Waiting until the stack's current item carries the returned id as its requestId, with the
    // stack no longer busy, makes sure the transition has finished before the header is searched.
    const int id = Navigator::instance().push(screen, properties);
    const auto top = [stack] { return stack->property("currentItem").value<QQuickItem *>(); };
    QTRY_VERIFY_WITH_TIMEOUT(top() && top()->property("requestId").toInt() == id &&
                                 !stack->property("busy").toBool(),
                             testing::kWaitMs);
    // The guard closes the page even when a check below fails and returns early, so the next row
    // starts from the same stack.
    const auto close = qScopeGuard([id] { Navigator::instance().close(id); });

    // The first shown text of the title bar that is not an icon.
    QQuickItem *shown = nullptr;
    // Breadth-first walk of the header tree that skips hidden items, empty texts and Material
    // Icons glyphs drawn as text.
    QList<QQuickItem *> pending{top()->property("header").value<QQuickItem *>()};
    while (!pending.isEmpty() && !shown) {
        QQuickItem *item = pending.takeFirst();
        if (!item || !item->isVisible()) {
            continue;
        }
        if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty() &&
            item->property("font").value<QFont>().family() != QLatin1String("Material Icons")) {
            shown = item;
        }
        // Children are still queued after a match, but the loop condition stops as soon as shown
        // is set.
        pending.append(item->childItems());
    }
    QVERIFY(shown);
    if (!title.isEmpty()) {
        QCOMPARE(shown->property("text").toString(), title);
    }
    const QFont font = shown->property("font").value<QFont>();
    QCOMPARE(font.pixelSize(), 19);
    QVERIFY2(qAbs(font.letterSpacing() - 1.2) < 1.0 / 32, // kept in 64ths of a pixel
             qPrintable(QString::number(font.letterSpacing())));
}

void TstLoginScreen::cleanupTestCase()
{
    // The window is deleted before the engine that created its items.
    delete m_window;
    delete m_engine;
}

QTEST_MAIN(TstLoginScreen)
#include "tst_login_screen.moc"
