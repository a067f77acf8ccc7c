/*
 * Keeps the signed-in user and session token: the token goes into the shared Api, and the
 * preferences hold only the form the TokenStore returns after protecting it, beside the user name.
 * init restores a stored sign-in and confirms it with the server before marking the session ready;
 * login and verifyMfa post to the auth endpoints and pass a successful answer to _accept; logout,
 * expired and _clear forget it everywhere. Coroutines that use members after an await first check
 * a QPointer, since the session may be gone by then.
 */
#include "session.h"

#include "api/api.h"
#include "api/coerce.h"
#include "api/errors.h"
#include "app/videos_app.h"
#include "preferences.h"

#include <QJSEngine>
#include <QPointer>

namespace videos {

namespace {

const QString kTokenKey = QString::fromLatin1(Session::kTokenKey);
const QString kUserKey = QString::fromLatin1(Session::kUserKey);
constexpr auto kMePath = "/api/v1/auth/me";
constexpr auto kLoginPath = "/api/v1/auth/login";
constexpr auto kMfaPath = "/api/v1/auth/mfa";
constexpr auto kLogoutPath = "/api/v1/auth/logout";

// Sign-in and me answers both nest the name, as {"user": {"username": ...}}; an empty result means
// no user.
QString answerUsername(const Json &answer)
{
    return coerce::str(coerce::member(coerce::member(answer, "user"), "username"));
}

} // namespace

Session::Session(Api *api, Preferences *prefs, std::unique_ptr<TokenStore> tokens, QObject *parent)
    : QObject(parent), m_api(api), m_prefs(prefs), m_tokens(std::move(tokens))
{
}

Session::~Session() = default;

Session &Session::instance()
{
    static auto *session = new Session(VideosApp::instance().api(), &Preferences::shared(),
                                       systemTokenStore()); // lives for the whole run
    return *session;
}

Session *Session::create(QQmlEngine *, QJSEngine *)
{
    // The QML engine must not delete the singleton it is handed: instance() keeps it for the whole
    // run.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QCoro::Task<void> Session::init()
{
    const QPointer<Session> self(this);
    // An unreadable preferences file skips restoring: the session starts signed out but still
    // becomes ready.
    if (m_prefs->readable()) {
        co_await restore();
        if (!self) {
            co_return;
        }
    }
    m_ready = true;
    Q_EMIT changed();
}

QCoro::Task<void> Session::restore()
{
    // Read both before either shows: others may look while the token is being opened.
    const QString user = m_prefs->getString(kUserKey).value_or(QString());
    std::optional<QString> token;
    const QPointer<Session> self(this);
    if (const auto stored = m_prefs->getString(kTokenKey)) {
        const OpenedToken opened = co_await readStoredToken(*stored);
        if (!self) {
            co_return;
        }
        if (opened.state == OpenedToken::State::Unavailable) {
            co_return; // signed out for this run only: the next start tries again
        }
        // The stored value can no longer be opened, so both keys are dropped and the next start
        // begins signed out.
        if (opened.state == OpenedToken::State::Gone) {
            m_prefs->remove(kTokenKey);
            m_prefs->remove(kUserKey);
            co_return;
        }
        token = opened.token;
    }
    // A token this server address may not receive would be refused and cost the sign-in.
    if (token && !cookieReachesServer()) {
        co_return;
    }
    m_api->token = token;
    m_username = user;
    // Without a stored user name there is nothing to confirm with the server.
    if (!signedIn()) {
        co_return;
    }
    // Spelled out: g++ 12 does not keep the short circuit around a co_await.
    const int refused = co_await checkWithServer();
    // Only a 401 clears; any other status, or 0 for success or no answer, keeps the stored
    // sign-in.
    if (self && refused == 401) {
        co_await _clear();
    }
}

QCoro::Task<int> Session::checkWithServer()
{
    const QPointer<Session> self(this);
    try {
        const Json me = co_await m_api->get(QString::fromLatin1(kMePath));
        if (!self) {
            co_return 0;
        }
        // A non-empty name from the server replaces the stored one.
        if (const QString name = answerUsername(me); !name.isEmpty()) {
            m_username = name;
        }
    } catch (const ApiException &error) {
        // The refusal's HTTP status, e.g. 401, decides in restore whether the sign-in is dropped.
        co_return error.status();
    } catch (...) {
        // Unreachable or odd: the stored user stays signed in with the stored token.
    }
    co_return 0;
}

QCoro::Task<OpenedToken> Session::readStoredToken(QString stored)
{
    if (m_tokens->isProtected(stored)) {
        co_return co_await m_tokens->unprotect(stored);
    }
    // Written in the clear by an earlier installation: use it, and take it off the disk.
    co_await storeToken(stored);
    // The token serves this run even when storeToken could not keep it.
    co_return OpenedToken{OpenedToken::State::Opened, stored};
}

bool Session::cookieReachesServer() const
{
    // Judged on the full address of the me endpoint, so the answer follows whatever server the Api
    // is set to.
    return m_api->cookieAllowedFor(m_api->_uri(QString::fromLatin1(kMePath)));
}

QCoro::Task<bool> Session::remembersSignIn()
{
    // The first answer is cached for the session's lifetime; when the session is gone meanwhile,
    // the answer is still returned but not cached.
    if (!m_remembers) {
        const QPointer<Session> self(this);
        const bool present = co_await m_tokens->present();
        if (!self) {
            co_return present;
        }
        m_remembers = present;
    }
    co_return *m_remembers;
}

QCoro::Task<bool> Session::storeToken(QString token)
{
    const QPointer<Session> self(this);
    const auto stored = co_await m_tokens->protect(token);
    if (!self) {
        co_return false;
    }
    // Both must hold: the store gave a protected form, and the preferences saved it.
    if (stored && m_prefs->setString(kTokenKey, *stored)) {
        co_return true;
    }
    // A user name without its token would come back signed in with nothing to show for it.
    m_prefs->remove(kTokenKey);
    m_prefs->remove(kUserKey);
    co_return false;
}

QCoro::Task<LoginResult> Session::login(QString username, QString password)
{
    Json body = Json::object();
    // The user name is trimmed, the password sent as typed, so its spaces count.
    body["username"] = username.trimmed().toStdString();
    body["password"] = password.toStdString();
    co_return co_await signIn(QString::fromLatin1(kLoginPath), std::move(body));
}

QCoro::Task<LoginResult> Session::verifyMfa(QString mfaToken, QString code)
{
    Json body = Json::object();
    body["mfa_token"] = mfaToken.toStdString();
    body["code"] = code.trimmed().toStdString();
    co_return co_await signIn(QString::fromLatin1(kMfaPath), std::move(body));
}

QCoro::Task<LoginResult> Session::signIn(QString path, Json body)
{
    const QPointer<Session> self(this);
    try {
        const Json answer = co_await m_api->postJson(path, std::move(body));
        if (!self) {
            co_return LoginResult{false, std::nullopt, std::nullopt};
        }
        // Asking for a code is not an error: the pending token is returned, or neither token nor
        // error when it came empty, which the login screen shows as its generic failure.
        if (coerce::flag(coerce::member(answer, "mfa_required"))) {
            const QString pending = coerce::str(coerce::member(answer, "mfa_token"));
            co_return LoginResult{false, std::nullopt,
                                  pending.isEmpty() ? std::nullopt : std::optional(pending)};
        }
        // _accept throws on an answer without a user; the catch clauses below turn that into a
        // failed result.
        co_await _accept(answer);
        co_return LoginResult{true, std::nullopt, std::nullopt};
    } catch (const ApiException &error) {
        co_return LoginResult{false, error.message(), std::nullopt};
    } catch (...) {
        co_return LoginResult{false, QString::fromLatin1(kUnreachableMessage), std::nullopt};
    }
}

QCoro::Task<void> Session::_accept(Json answer)
{
    const QString name = answerUsername(answer);
    if (name.isEmpty()) {
        throw AnswerError("a sign-in answer without its user");
    }
    const Json &token = coerce::member(answer, "token");
    // A missing or non-string token leaves the Api with none, and nothing is stored.
    m_api->token = token.is_string() ? std::optional(coerce::str(token)) : std::nullopt;
    if (const Json &cookie = coerce::member(answer, "cookie"); cookie.is_string()) {
        m_api->cookieName = coerce::str(cookie);
    }
    m_username = name;
    const QPointer<Session> self(this);
    bool tokenKept = true;
    if (m_api->token) {
        tokenKept = co_await storeToken(*m_api->token);
    }
    if (!self) {
        co_return;
    }
    // The name is saved only alongside a kept token, or when there was no token to keep, so a
    // later start never restores a name whose token was lost.
    if (tokenKept) {
        m_prefs->setString(kUserKey, name);
    }
    Q_EMIT changed();
}

QCoro::Task<void> Session::logout()
{
    const QPointer<Session> self(this);
    try {
        co_await m_api->postJson(QString::fromLatin1(kLogoutPath), Json::object());
    } catch (...) {
        // Signing out locally does not depend on the server hearing of it.
    }
    if (self) {
        co_await _clear();
    }
}

void Session::expired()
{
    if (signedIn()) {
        _clear();
    }
}

QCoro::Task<void> Session::_clear()
{
    // Memory is cleared and changed() emitted before the slower store discard, so views see the
    // sign-out at once.
    m_api->token.reset();
    m_username.clear();
    // Read before removal, to know which protected entry the store must discard.
    const auto stored = m_prefs->getString(kTokenKey);
    m_prefs->remove(kTokenKey);
    m_prefs->remove(kUserKey);
    Q_EMIT changed();
    if (stored && m_tokens->isProtected(*stored)) {
        co_await m_tokens->discard(*stored);
    }
}

} // namespace videos
