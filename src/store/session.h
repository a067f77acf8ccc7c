#pragma once

#include "api/api.h"
#include "api/json.h"
#include "token_store.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace videos {

class Preferences;

// The outcome of one sign-in step.
struct LoginResult
{
    bool ok = false;
    std::optional<QString> error;    // English; translated where it is shown
    std::optional<QString> mfaToken; // the server asks for a code; pass it to verifyMfa
};

// Who is signed in. The token lives in the shared Api, which sends it as the session
// cookie; this is its only writer. Every change emits changed() once.
class Session : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(videos::Api *api READ api NOTIFY changed)
public:
    static constexpr auto kTokenKey = "videos_session_token";
    static constexpr auto kUserKey = "videos_session_user";

    Session(Api *api, Preferences *prefs, std::unique_ptr<TokenStore> tokens,
            QObject *parent = nullptr);
    ~Session() override;

    static Session &instance();
    static Session *create(QQmlEngine *, QJSEngine *);

    bool ready() const { return m_ready; }
    QString username() const { return m_username; }
    bool signedIn() const { return !m_username.isEmpty(); }
    Api *api() const { return m_api; }

    // Restores the stored sign-in and checks it with the server; ready afterwards.
    QCoro::Task<void> init();
    QCoro::Task<LoginResult> login(QString username, QString password);
    QCoro::Task<LoginResult> verifyMfa(QString mfaToken, QString code);
    QCoro::Task<void> logout();
    // logout, from a view that does not wait for it.
    Q_INVOKABLE void signOut() { logout(); }
    // The server answered 401: forget the sign-in, silently. Nothing happens when signed out.
    Q_INVOKABLE void expired();
    // Whether this server address may receive the session cookie (https, or this machine).
    bool cookieReachesServer() const;
    // Whether a sign-in here outlasts this run: false where the system has no secret store.
    QCoro::Task<bool> remembersSignIn();

    QCoro::Task<void> _accept(Json answer);
    QCoro::Task<void> _clear();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> restore();
    // GET me: refreshes the user name; gives the status of a refusal, else 0.
    QCoro::Task<int> checkWithServer();
    QCoro::Task<OpenedToken> readStoredToken(QString stored);
    // Protects and stores the token; when that is not possible, keeps nothing on disk.
    QCoro::Task<bool> storeToken(QString token);
    QCoro::Task<LoginResult> signIn(QString path, Json body);

    Api *m_api;
    Preferences *m_prefs;
    std::unique_ptr<TokenStore> m_tokens;
    QString m_username;
    bool m_ready = false;
    std::optional<bool> m_remembers;
};

} // namespace videos
