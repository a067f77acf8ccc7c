// The signed-in session against a loopback server: restoring at start, both sign-in
// steps through the sign-in screen's controller, what reaches the wire and the disk,
// expiry and sign-out.
#include "api/api.h"
#include "await.h"
#include "fake_token_store.h"
#include "loopback_server.h"
#include "screens/login_screen.h"
#include "store/preferences.h"
#include "store/session.h"
#include "store/token_store.h"
#include "waits.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;
using testing::FakeTokenStore;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::json;
using testing::LoopbackServer;

namespace {

// The keys Session uses in the preferences file, as QStrings, so tests can seed and check that
// file directly. Under the token key a test either stores a reference such as "fake:slot" into the
// secret store or, to stand for an older install, the token itself.
const QString kTokenKey = QString::fromLatin1(Session::kTokenKey);
const QString kUserKey = QString::fromLatin1(Session::kUserKey);

// Waits for a task that returns nothing. It wraps the task in one that yields true, the form the
// other testing::await calls here have. The lambda takes the task by value, so the task stays
// alive until it has been awaited.
void run(QCoro::Task<void> task)
{
    testing::await([](QCoro::Task<void> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(task)));
}

// Parses what the client sent, so tests can check the exact fields and values that went over the
// wire.
Json bodyOf(const HttpRequest &request)
{
    return Json::parse(request.body.toStdString());
}

// Compact JSON text, so QCOMPARE can show both sides.
QString text(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// The suite server's sign-in, as far as these tests need it.
HttpResponse authServer(const HttpRequest &r)
{
    // A login with the username "twostep" always asks for the second step, whatever the password.
    // Any other name passes only with "demo-password". The success answer names the cookie
    // "other_session", so tests can see the client take its cookie name from the server.
    if (r.rawPath == "/api/v1/auth/login") {
        const Json body = bodyOf(r);
        if (body.value("username", "") == "twostep") {
            return json(200, R"({"mfa_required":true,"mfa_token":"pending-1"})");
        }
        if (body.value("password", "") != "demo-password") {
            return json(400, R"({"error":"Wrong username or password."})");
        }
        return json(
            200,
            R"({"token":"tok-secret-42","user":{"username":"other"},"cookie":"other_session"})");
    }
    // Only the code "123456" is accepted. The mfa_token sent with it is not checked here;
    // twoStepThroughTheScreen compares it separately.
    if (r.rawPath == "/api/v1/auth/mfa") {
        return bodyOf(r).value("code", "") == "123456"
                   ? json(200, R"({"token":"tok-mfa","user":{"username":"twostep"}})")
                   : json(400, R"({"error":"That code is not right. Try again."})");
    }
    // Every other path, including /me, logout and the feed, answers as the signed-in user "other".
    return json(200, R"({"user":{"username":"other"}})");
}

} // namespace

// Needed so the fake store's Mode enum can be a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(FakeTokenStore::Mode)

class TstSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void restoreAtStart_data();
    void restoreAtStart();
    void nothingShowsWhileTheTokenIsOpened();
    void storeThatCannotOpenTheTokenNow_data();
    void storeThatCannotOpenTheTokenNow();
    void tokenGoneFromTheStoreIsForgotten();
    void hangingStoreDoesNotHoldUpSignIn();
    void keyringNote_data();
    void keyringNote();
    void plainHttpElsewhereCannotKeepSignIn();
    void clearTokenFromEarlierInstallIsTakenOffTheDisk_data();
    void clearTokenFromEarlierInstallIsTakenOffTheDisk();
    void signInOnTheWireAndOnDisk();
    void cookieNameHoldsForThisRunOnly();
    void signInFailures_data();
    void signInFailures();
    void twoStepThroughTheScreen();
    void withoutSecretStoreNothingIsRemembered();
    void expiredWhileSignedOutDoesNotNotify();
    void expiredAndLogoutForgetOnce();

private:
    // Every session reads and writes the same m_prefs and m_secrets, so a second session in one
    // test acts like a restart over the same disk and keyring. The 300 ms bound lets the
    // Hanging-mode tests finish instead of waiting on a store that never answers.
    std::unique_ptr<Session> makeSession(Api &api,
                                         FakeTokenStore::Mode mode = FakeTokenStore::Mode::Working)
    {
        return std::make_unique<Session>(
            &api, m_prefs.get(),
            boundedTokenStore(std::make_unique<FakeTokenStore>(&m_secrets, mode),
                              std::chrono::milliseconds(300)));
    }
    // Seeds what an earlier signed-in run leaves behind. The token sits in the secret store under
    // "slot", and the preferences hold only the reference to it plus the user name. The restore
    // tests then expect the cookie "vesk_session=tok-stored".
    void storeSignIn(const QString &user)
    {
        m_secrets.insert(QStringLiteral("slot"), QStringLiteral("tok-stored"));
        m_prefs->setString(kTokenKey, QStringLiteral("fake:slot"));
        m_prefs->setString(kUserKey, user);
    }
    // Uses the credentials authServer accepts, which yield the token "tok-secret-42". A failed
    // QVERIFY returns only from this helper, so the calling test goes on to its own checks.
    void signIn(Session &session)
    {
        QVERIFY(
            testing::await(session.login(QStringLiteral("other"), QStringLiteral("demo-password")))
                .ok);
    }
    // Raw bytes of the settings file, or empty if it can't be opened. Tests search it to prove a
    // token never lands on disk in plain text.
    QByteArray settingsFile() const
    {
        QFile file(m_prefs->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Shared by every Api in the suite, so a proxy set on it applies to all of them until it is
    // reset.
    QNetworkAccessManager m_client;
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs;
    // Backing map of the fake token store, from slot name to token. The tests inspect it to see
    // what reached the keyring.
    QHash<QString, QString> m_secrets;
};

void TstSession::init()
{
    // Runs before each test and each data row. The file is removed first so the new Preferences
    // starts empty instead of loading keys left by the previous test.
    QFile::remove(m_dir.filePath(QStringLiteral("settings.ini")));
    m_prefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("settings.ini")));
    m_secrets.clear();
}

void TstSession::restoreAtStart_data()
{
    QTest::addColumn<QString>("storedUser");
    QTest::addColumn<int>("meStatus"); // 0: the server is unreachable
    QTest::addColumn<QByteArray>("meBody");
    QTest::addColumn<QString>("username"); // after init; empty: signed out
    QTest::addColumn<bool>("keysKept");

    // With nothing stored, no request is made and the session ends signed out, yet ready and
    // changed are still expected.
    QTest::newRow("nothing stored") << "" << 200 << QByteArray("{}") << "" << false;
    QTest::newRow("accepted, name from the server")
        << "demo" << 200 << QByteArray(R"({"user":{"username":"Demo"}})") << "Demo" << true;
    // Of these answers, only 401 forgets the sign-in. The unreachable, 500 and non-object "[1]"
    // rows keep the stored name and both keys.
    QTest::newRow("401 clears both keys")
        << "demo" << 401 << QByteArray(R"({"error":"Sign in again."})") << "" << false;
    QTest::newRow("unreachable keeps the stored user")
        << "demo" << 0 << QByteArray() << "demo" << true;
    QTest::newRow("server error keeps the stored user")
        << "demo" << 500 << QByteArray("{}") << "demo" << true;
    QTest::newRow("odd answer keeps the stored user")
        << "demo" << 200 << QByteArray("[1]") << "demo" << true;
}

void TstSession::restoreAtStart()
{
    QFETCH(QString, storedUser);
    QFETCH(int, meStatus);
    QFETCH(QByteArray, meBody);
    QFETCH(QString, username);
    QFETCH(bool, keysKept);

    // The server is on the heap so it can be destroyed after the Api has taken its URL. Api then
    // points at a closed port.
    auto server = std::make_unique<LoopbackServer>();
    server->respondWith(json(meStatus, meBody));
    Api api(server->baseUrl(), &m_client);
    if (meStatus == 0) {
        server.reset(); // the port is closed now
    }
    if (!storedUser.isEmpty()) {
        storeSignIn(storedUser);
    }
    auto session = makeSession(api);
    QSignalSpy changed(session.get(), &Session::changed);

    run(session->init());

    QVERIFY(session->ready());
    // changed must fire at least once even when nothing was stored, so screens waiting on the
    // restore learn that it has finished.
    QVERIFY(!changed.isEmpty());
    QCOMPARE(session->username(), username);
    QCOMPARE(session->signedIn(), !username.isEmpty());
    // The Api holds a token exactly when the session counts as signed in.
    QCOMPARE(api.token.has_value(), !username.isEmpty());
    QCOMPARE(m_prefs->getString(kTokenKey).has_value(), keysKept);
    QCOMPARE(m_prefs->getString(kUserKey).has_value(), keysKept);
    // Checked only while the server is up. A restore sends one /me request carrying the stored
    // token under the default cookie name vesk_session.
    if (server) {
        QCOMPARE(server->requests.size(), storedUser.isEmpty() ? 0 : 1);
        if (!storedUser.isEmpty()) {
            QCOMPARE(server->requests.first().rawPath, QByteArray("/api/v1/auth/me"));
            QCOMPARE(server->requests.first().header("cookie"),
                     QByteArray("vesk_session=tok-stored"));
        }
    }
}

void TstSession::nothingShowsWhileTheTokenIsOpened()
{
    LoopbackServer server;
    server.handler = authServer;
    Api api(server.baseUrl(), &m_client);
    storeSignIn(QStringLiteral("other"));
    auto session = makeSession(api);

    // Calling init starts the restore, but the task isn't awaited yet. The checks below see the
    // session mid-restore, while the user name is already in the preferences and the token isn't
    // yet available.
    QCoro::Task<void> starting = session->init();
    // A screen asking now must not see a user without the token to act as them.
    QVERIFY(!session->signedIn());
    QVERIFY(!api.token);
    run(std::move(starting));
    QCOMPARE(session->username(), QStringLiteral("other"));
    // Once the restore ends, the name and the token from the secret store appear together.
    QCOMPARE(api.token, QStringLiteral("tok-stored"));
}

void TstSession::storeThatCannotOpenTheTokenNow_data()
{
    QTest::addColumn<FakeTokenStore::Mode>("mode");
    QTest::newRow("locked") << FakeTokenStore::Mode::Locked;
    QTest::newRow("no answer") << FakeTokenStore::Mode::Hanging;
}

void TstSession::storeThatCannotOpenTheTokenNow()
{
    QFETCH(FakeTokenStore::Mode, mode);
    LoopbackServer server;
    // /me succeeds only with a cookie. If the session asked without its token, it would get 401
    // and erase the stored keys that this test expects to survive.
    server.handler = [](const HttpRequest &r) {
        return r.hasHeader("cookie") ? json(200, R"({"user":{"username":"other"}})")
                                     : json(401, R"({"error":"Sign in again."})");
    };
    Api api(server.baseUrl(), &m_client);
    storeSignIn(QStringLiteral("other"));
    auto session = makeSession(api, mode);
    QSignalSpy changed(session.get(), &Session::changed);

    run(session->init());

    // Signed out for this run, with nothing asked of the server and nothing erased.
    QVERIFY(session->ready());
    // One notification, for finishing the restore as signed out.
    QCOMPARE(changed.size(), 1);
    QVERIFY(!session->signedIn());
    QVERIFY(!api.token);
    QVERIFY(server.requests.isEmpty());
    QCOMPARE(m_prefs->getString(kTokenKey), QStringLiteral("fake:slot"));
    QCOMPARE(m_prefs->getString(kUserKey), QStringLiteral("other"));
    QCOMPARE(m_secrets.value(QStringLiteral("slot")), QStringLiteral("tok-stored"));

    // The next start, with the store answering again, is signed in.
    Api nextApi(server.baseUrl(), &m_client);
    // A restart with the store working again. It shares the same prefs and secrets, which the
    // first attempt left untouched.
    auto next = makeSession(nextApi);
    run(next->init());
    QCOMPARE(next->username(), QStringLiteral("other"));
    // The only request is this restart's /me; the locked or hanging attempt sent none.
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests.first().header("cookie"), QByteArray("vesk_session=tok-stored"));
}

void TstSession::tokenGoneFromTheStoreIsForgotten()
{
    LoopbackServer server;
    Api api(server.baseUrl(), &m_client);
    storeSignIn(QStringLiteral("other"));
    m_secrets.clear(); // the store answers that it holds nothing

    auto session = makeSession(api);
    run(session->init());

    QVERIFY(!session->signedIn());
    QVERIFY(server.requests.isEmpty());
    // An empty preferences file means both the token reference and the user name were dropped, and
    // no /me was tried without a token.
    QVERIFY(m_prefs->keys().isEmpty());
}

void TstSession::hangingStoreDoesNotHoldUpSignIn()
{
    LoopbackServer server;
    server.handler = authServer;
    Api api(server.baseUrl(), &m_client);
    // No init call here: the store is hanging when the sign-in writes to it, not when it reads.
    auto session = makeSession(api, FakeTokenStore::Mode::Hanging);

    signIn(*session);

    QCOMPARE(session->username(), QStringLiteral("other"));
    QCOMPARE(api.token, QStringLiteral("tok-secret-42"));
    QVERIFY(m_prefs->keys().isEmpty()); // not remembered: the store never took the token
}

void TstSession::keyringNote_data()
{
    QTest::addColumn<FakeTokenStore::Mode>("mode");
    QTest::addColumn<bool>("note");
    // Only a store known to be absent makes the screen show the note. A locked store or one that
    // never answers is not counted as missing.
    QTest::newRow("working") << FakeTokenStore::Mode::Working << false;
    QTest::newRow("none on this device") << FakeTokenStore::Mode::Absent << true;
    QTest::newRow("locked is still a keyring") << FakeTokenStore::Mode::Locked << false;
    QTest::newRow("no answer is not known to be none") << FakeTokenStore::Mode::Hanging << false;
}

void TstSession::keyringNote()
{
    QFETCH(FakeTokenStore::Mode, mode);
    QFETCH(bool, note);
    // No server is started for this test; only the store's answer matters.
    Api api(QStringLiteral("http://127.0.0.1:9"), &m_client);
    auto session = makeSession(api, mode);
    LoginController screen(session.get());
    QSignalSpy changed(&screen, &LoginController::changed);

    // The session remembers sign-ins exactly when no note is due.
    QVERIFY(testing::await(session->remembersSignIn()) != note);
    // The screen learns this asynchronously, so the test polls. It is notified once, and only when
    // the note turns on.
    QTRY_COMPARE_WITH_TIMEOUT(screen.noKeyring(), note, testing::kWaitMs);
    QCOMPARE(changed.size(), note ? 1 : 0);
}

void TstSession::plainHttpElsewhereCannotKeepSignIn()
{
    // Requests go through a proxy on this machine, so nothing leaves it whatever happens.
    LoopbackServer proxy;
    proxy.handler = authServer;
    // The proxy is on the shared client, so any request meant for videos.example would reach the
    // loopback server instead and show up in proxy.requests.
    m_client.setProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    // Resets the shared client at scope exit, so later tests connect directly.
    const auto noProxy = qScopeGuard([this] { m_client.setProxy(QNetworkProxy::NoProxy); });
    Api api(QStringLiteral("http://videos.example"), &m_client);
    storeSignIn(QStringLiteral("other"));
    auto session = makeSession(api);

    run(session->init());
    QVERIFY(session->ready());
    QVERIFY(!session->signedIn());
    QVERIFY(proxy.requests.isEmpty());                               // no /me without its cookie
    QCOMPARE(m_prefs->getString(kUserKey), QStringLiteral("other")); // kept for an https address

    LoginController screen(session.get());
    // Plain http to a host other than this machine is flagged before any credentials are typed.
    QVERIFY(screen.insecureServer());
    screen.submit(QStringLiteral("other"), QStringLiteral("demo-password"), {});
    QVERIFY(!screen.busy()); // refused at once: no password in the clear

    Api local(proxy.baseUrl(), &m_client);
    auto localSession = makeSession(local);
    // The loopback server's own address, though also reached without https, is not flagged.
    QVERIFY(!LoginController(localSession.get()).insecureServer());
}

void TstSession::clearTokenFromEarlierInstallIsTakenOffTheDisk_data()
{
    QTest::addColumn<bool>("storeAvailable");
    QTest::newRow("protected now") << true;
    QTest::newRow("no secret store: kept for this run only") << false;
}

void TstSession::clearTokenFromEarlierInstallIsTakenOffTheDisk()
{
    QFETCH(bool, storeAvailable);
    LoopbackServer server;
    server.handler = authServer;
    Api api(server.baseUrl(), &m_client);
    m_prefs->setString(kTokenKey, QStringLiteral("tok-in-the-clear"));
    m_prefs->setString(kUserKey, QStringLiteral("other"));
    // Both rows start from a token kept in the clear by an earlier install. The restore still uses
    // it, and afterwards the token must be gone from the settings file.
    auto session = makeSession(api, storeAvailable ? FakeTokenStore::Mode::Working
                                                   : FakeTokenStore::Mode::Absent);

    run(session->init());

    QCOMPARE(session->username(), QStringLiteral("other"));
    // The clear token from the file is sent as the /me cookie.
    QCOMPARE(server.requests.first().header("cookie"), QByteArray("vesk_session=tok-in-the-clear"));
    QVERIFY(!settingsFile().contains("tok-in-the-clear"));
    QCOMPARE(m_prefs->getString(kTokenKey).has_value(), storeAvailable);
    // With a store, the token moves to the slot storeSignIn also uses and the file keeps a
    // reference. Without one, nothing is kept on disk and the token lives only in memory.
    QCOMPARE(m_secrets.value(QStringLiteral("slot")),
             storeAvailable ? QStringLiteral("tok-in-the-clear") : QString());
}

void TstSession::signInOnTheWireAndOnDisk()
{
    LoopbackServer server;
    server.handler = authServer;
    Api api(server.baseUrl(), &m_client);
    auto session = makeSession(api);
    QSignalSpy changed(session.get(), &Session::changed);

    const LoginResult result = testing::await(
        session->login(QStringLiteral("  other \t"), QStringLiteral(" demo-password")));
    QVERIFY(!result.ok); // the password is sent as typed, leading space and all
    QCOMPARE(result.error, QStringLiteral("Wrong username or password."));
    // The username was trimmed to "other", while the password kept its space, which authServer
    // rejects.
    QCOMPARE(text(bodyOf(server.requests.last())),
             text(Json{{"username", "other"}, {"password", " demo-password"}}));
    // A failed sign-in does not notify.
    QCOMPARE(changed.size(), 0);

    QVERIFY(
        testing::await(session->login(QStringLiteral("  other "), QStringLiteral("demo-password")))
            .ok);
    // Trimming applies to trailing spaces too: "  other " goes out as "other".
    QCOMPARE(text(bodyOf(server.requests.last())["username"]), QStringLiteral("\"other\""));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(session->username(), QStringLiteral("other"));
    QCOMPARE(m_prefs->getString(kUserKey), QStringLiteral("other"));
    // The secret store gets the token, and the settings file only the user name and a reference,
    // as the next check confirms.
    QCOMPARE(m_secrets.value(QStringLiteral("slot")), QStringLiteral("tok-secret-42"));
    QVERIFY(!settingsFile().contains("tok-secret-42"));
}

void TstSession::cookieNameHoldsForThisRunOnly()
{
    LoopbackServer server;
    server.handler = authServer;
    {
        Api api(server.baseUrl(), &m_client);
        auto session = makeSession(api);
        signIn(*session);
        // Any authenticated request will do; only the cookie it carries matters. During this run
        // it uses the name from the login answer.
        testing::await(api.get(QStringLiteral("/api/v1/videos/feed")));
        QCOMPARE(server.requests.last().header("cookie"),
                 QByteArray("other_session=tok-secret-42"));
    }
    // A restart: a new client and session over the same store.
    Api api(server.baseUrl(), &m_client);
    auto session = makeSession(api);
    run(session->init());
    QCOMPARE(server.requests.last().rawPath, QByteArray("/api/v1/auth/me"));
    // The server-given cookie name was not saved, so after a restart the default vesk_session name
    // is used with the same token.
    QCOMPARE(server.requests.last().header("cookie"), QByteArray("vesk_session=tok-secret-42"));
    QCOMPARE(session->username(), QStringLiteral("other"));
}

void TstSession::signInFailures_data()
{
    QTest::addColumn<int>("status"); // 0: the server is unreachable
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("mfaToken");

    const QString unreachable =
        QStringLiteral("Could not reach the server. Check your internet connection.");
    // The message is taken from a "detail" field as well as from "error".
    QTest::newRow("refused") << 403 << QByteArray(R"({"detail":"Account locked."})")
                             << "Account locked."
                             << "";
    QTest::newRow("unreachable") << 0 << QByteArray() << unreachable << "";
    // A 200 without a user counts as failed and gets the same message as an unreachable server.
    QTest::newRow("answer without its user")
        << 200 << QByteArray(R"({"token":"t"})") << unreachable << "";
    // Asking for the second step is not ok and carries no error, only the pending token the code
    // must be sent with.
    QTest::newRow("second step asked")
        << 200 << QByteArray(R"({"mfa_required":true,"mfa_token":"p-9"})") << ""
        << "p-9";
}

void TstSession::signInFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QFETCH(QString, mfaToken);

    auto server = std::make_unique<LoopbackServer>();
    server->respondWith(json(status, body));
    Api api(server->baseUrl(), &m_client);
    if (status == 0) {
        server.reset();
    }
    auto session = makeSession(api);
    QSignalSpy changed(session.get(), &Session::changed);

    const LoginResult result =
        testing::await(session->login(QStringLiteral("u"), QStringLiteral("p")));

    QVERIFY(!result.ok);
    // value_or maps an absent field to empty, so an empty column means the field must be absent or
    // empty.
    QCOMPARE(result.error.value_or(QString()), error);
    QCOMPARE(result.mfaToken.value_or(QString()), mfaToken);
    QCOMPARE(changed.size(), 0);
    QVERIFY(!session->signedIn());
    QVERIFY(!api.token);
    // Whatever the failure, nothing about the attempt is written to the preferences.
    QVERIFY(m_prefs->keys().isEmpty());
}

void TstSession::twoStepThroughTheScreen()
{
    LoopbackServer server;
    server.handler = authServer;
    Api api(server.baseUrl(), &m_client);
    auto session = makeSession(api);
    LoginController screen(session.get());
    QSignalSpy succeeded(&screen, &LoginController::succeeded);
    // Each submit must make the screen busy at once. A second submit while busy must send nothing,
    // which the request count of three checks: one login and two code attempts.
    const auto submitAndWait = [&](const QString &code) {
        screen.submit(QStringLiteral("twostep"), QStringLiteral("demo-password"), code);
        QVERIFY(screen.busy());
        screen.submit(QStringLiteral("twostep"), QStringLiteral("demo-password"),
                      code); // ignored while busy
        QTRY_VERIFY_WITH_TIMEOUT(!screen.busy(), testing::kWaitMs);
    };

    submitAndWait({});
    // The first step of a two-step account ends in the code step with no error shown, and nobody
    // is signed in yet.
    QVERIFY(screen.codeStep());
    QVERIFY(screen.error().isEmpty());
    QVERIFY(!session->signedIn());

    submitAndWait(QStringLiteral("000000"));
    QVERIFY(screen.codeStep());
    // A wrong code keeps the screen on the code step and shows the server's message.
    QCOMPARE(screen.error(), QStringLiteral("That code is not right. Try again."));
    QCOMPARE(succeeded.size(), 0);

    submitAndWait(QStringLiteral(" 123456 "));
    QCOMPARE(succeeded.size(), 1);
    QCOMPARE(session->username(), QStringLiteral("twostep"));
    QCOMPARE(server.requests.size(), 3);
    // The code is trimmed, and it goes out with the pending token from the first answer, not with
    // the password.
    QCOMPARE(text(bodyOf(server.requests.last())),
             text(Json{{"mfa_token", "pending-1"}, {"code", "123456"}}));
}

void TstSession::withoutSecretStoreNothingIsRemembered()
{
    LoopbackServer server;
    server.handler = authServer;
    Api api(server.baseUrl(), &m_client);
    // A user name from an earlier run. With no secret store it is removed as well, so nothing
    // names a user whose token can't be restored.
    m_prefs->setString(kUserKey, QStringLiteral("earlier"));
    auto session = makeSession(api, FakeTokenStore::Mode::Absent);

    signIn(*session);

    QVERIFY(session->signedIn());
    QCOMPARE(api.token, QStringLiteral("tok-secret-42"));
    QVERIFY(m_prefs->keys().isEmpty());
}

// Expiry while signed out changes nothing, so no notification is due.
void TstSession::expiredWhileSignedOutDoesNotNotify()
{
    Api api(QStringLiteral("http://127.0.0.1:9"), &m_client);
    auto session = makeSession(api);
    QSignalSpy changed(session.get(), &Session::changed);
    session->expired();
    QCOMPARE(changed.size(), 0);
}

void TstSession::expiredAndLogoutForgetOnce()
{
    auto server = std::make_unique<LoopbackServer>();
    server->handler = authServer;
    Api api(server->baseUrl(), &m_client);
    auto session = makeSession(api);
    QSignalSpy changed(session.get(), &Session::changed);

    signIn(*session);
    session->expired();
    // Two notifications, for the sign-in and for the expiry. The preferences are cleared at once,
    // but removing the secret finishes later, hence the polling.
    QCOMPARE(changed.size(), 2);
    QVERIFY(!session->signedIn());
    QVERIFY(!api.token);
    QVERIFY(m_prefs->keys().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(m_secrets.isEmpty(), testing::kWaitMs);

    signIn(*session);
    // Logout still calls the server and signs out locally even though the server answers 500.
    server->respondWith(json(500, "{}")); // the server's failure does not keep anyone signed in
    run(session->logout());
    QCOMPARE(server->requests.last().rawPath, QByteArray("/api/v1/auth/logout"));
    // Four in all: the second sign-in and the logout add one each.
    QCOMPARE(changed.size(), 4);
    QVERIFY(!session->signedIn());
    QVERIFY(m_prefs->keys().isEmpty());
}

// The tests need an event loop for networking and coroutines but no GUI, so they run without a
// display.
QTEST_GUILESS_MAIN(TstSession)
#include "tst_session.moc"
