// Contract of the local suite server: sign-in, two steps, sessions.
#include "devserver_process.h"

#include <QTest>

using namespace testing;
using videos::Json;

class TstContractAuth : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void login_data();
    void login();
    void twoStep_data();
    void twoStep();
    void backupCodeWorksOnce();
    void sessionLifecycle();

private:
    DevServerProcess m_server;
};

// The "expect" column picks which branch of login() checks the answer. Both bad-credential rows
// expect the same message, so a wrong password and an unknown user must be indistinguishable to
// the caller.
void TstContractAuth::login_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expect"); // "token", "mfa", or the error text
    QTest::newRow("demo") << "demo"
                          << "demo-password" << 200 << "token";
    QTest::newRow("wrong password") << "demo"
                                    << "nope" << 400 << "Wrong username or password.";
    QTest::newRow("unknown user") << "nobody"
                                  << "demo-password" << 400 << "Wrong username or password.";
    QTest::newRow("two-step") << "twostep"
                              << "demo-password" << 200 << "mfa";
}

void TstContractAuth::login()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, expect);
    // Each row builds its own client against the shared server.
    PlainClient client(m_server.baseUrl());
    const HttpAnswer answer = client.postJson(
        QStringLiteral("/api/v1/auth/login"),
        Json{{"username", username.toStdString()}, {"password", password.toStdString()}});
    QCOMPARE(answer.status, status);
    const Json json = answer.json();
    if (expect == QLatin1String("token")) {
        // A token of at least 32 characters counts as a real session token. The user echoed back
        // must be the one who signed in.
        QVERIFY(json["token"].get<std::string>().size() >= 32);
        QCOMPARE(json["user"]["username"].get<std::string>(), username.toStdString());
    } else if (expect == QLatin1String("mfa")) {
        // A two-step account gets only a pending mfa_token on the first step, and never a session
        // token until the second step succeeds.
        QCOMPARE_JSON(json["mfa_required"], Json(true));
        QVERIFY(!json["mfa_token"].get<std::string>().empty());
        QVERIFY(!json.contains("token"));
    } else {
        // Error rows compare the full message text, so rewording the message on the server breaks
        // these rows.
        QCOMPARE(QString::fromStdString(json["error"].get<std::string>()), expect);
    }
}

void TstContractAuth::twoStep_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("status");
    // For "twostep", 123456 is the accepted code. The padded row requires the server to trim
    // spaces, and wrong or empty codes are refused with 400.
    QTest::newRow("authenticator code") << "123456" << 200;
    QTest::newRow("code with spaces") << " 123456 " << 200;
    QTest::newRow("wrong code") << "654321" << 400;
    QTest::newRow("empty code") << "" << 400;
}

void TstContractAuth::twoStep()
{
    QFETCH(QString, code);
    QFETCH(int, status);
    PlainClient client(m_server.baseUrl());
    // Every row signs in afresh, so each code is tried against its own new mfa_token.
    const Json step1 = client
                           .postJson(QStringLiteral("/api/v1/auth/login"),
                                     Json{{"username", "twostep"}, {"password", "demo-password"}})
                           .json();
    const HttpAnswer step2 =
        client.postJson(QStringLiteral("/api/v1/auth/mfa"),
                        Json{{"mfa_token", step1["mfa_token"]}, {"code", code.toStdString()}});
    QCOMPARE(step2.status, status);
    if (status == 200) {
        QCOMPARE_JSON(step2.json()["user"]["username"], Json("twostep"));
        // The token from the second step is set by hand as the vesk_session cookie. /me must then
        // accept it, which proves the second step yields a working session.
        client.setCookie("vesk_session=" +
                         QByteArray::fromStdString(step2.json()["token"].get<std::string>()));
        QCOMPARE(client.get(QStringLiteral("/api/v1/auth/me")).status, 200);
    } else {
        // A refusal must carry a non-empty error message, not just the status.
        QVERIFY(!step2.json()["error"].get<std::string>().empty());
    }
}

// Uses the same backup code in two full sign-ins on the shared server. Afterwards backup-0001 is
// spent for the rest of this run.
void TstContractAuth::backupCodeWorksOnce()
{
    PlainClient client(m_server.baseUrl());
    // The list holds the expected status of each round in order: 200 on first use, 400 on reuse. A
    // fresh mfa_token is fetched each round, so only the reuse of the code is tested.
    for (int status : {200, 400}) {
        const Json step1 =
            client
                .postJson(QStringLiteral("/api/v1/auth/login"),
                          Json{{"username", "twostep"}, {"password", "demo-password"}})
                .json();
        QCOMPARE(client
                     .postJson(QStringLiteral("/api/v1/auth/mfa"),
                               Json{{"mfa_token", step1["mfa_token"]}, {"code", "backup-0001"}})
                     .status,
                 status);
    }
}

void TstContractAuth::sessionLifecycle()
{
    PlainClient client(m_server.baseUrl());
    // With no session yet, /me must answer 401.
    QCOMPARE(client.get(QStringLiteral("/api/v1/auth/me")).status, 401);
    // "other" is told to carry its session in a cookie of another name.
    const Json other = client
                           .postJson(QStringLiteral("/api/v1/auth/login"),
                                     Json{{"username", "other"}, {"password", "demo-password"}})
                           .json();
    // The login answer names the cookie to use. signIn must then store the session under that
    // name, as the next check shows, rather than under vesk_session.
    QCOMPARE_JSON(other["cookie"], Json("other_session"));
    QCOMPARE(client.signIn(QStringLiteral("other"), QStringLiteral("demo-password")), 200);
    QVERIFY(client.cookie().startsWith("other_session="));
    const HttpAnswer me = client.get(QStringLiteral("/api/v1/auth/me"));
    QCOMPARE(me.status, 200);
    QCOMPARE_JSON(me.json()["user"]["username"], Json("other"));
    // Logout must end the session on the server: the same client asking /me afterwards gets 401
    // again.
    QCOMPARE(client.postJson(QStringLiteral("/api/v1/auth/logout"), Json::object()).status, 200);
    QCOMPARE(client.get(QStringLiteral("/api/v1/auth/me")).status, 401);
}

QTEST_GUILESS_MAIN(TstContractAuth)
#include "tst_contract_auth.moc"
