/*
 * Backs the sign-in screen: submit hands the credentials, or the code once the server has asked
 * for one, to the Session, and reports through changed() and, on success, succeeded(). The
 * constructor starts a keyring check that can only turn noKeyring on. Both coroutines hold a
 * QPointer and use the controller after an await only while it still exists.
 */
#include "login_screen.h"

#include "i18n/i18n.h"
#include "store/session.h"

#include <QPointer>

namespace videos {

LoginController::LoginController(QObject *parent) : LoginController(&Session::instance(), parent) {}

LoginController::LoginController(Session *session, QObject *parent)
    : QObject(parent), m_session(session)
{
    // Not awaited: its answer arrives later and shows through changed().
    checkKeyring();
}

bool LoginController::insecureServer() const
{
    return !m_session->cookieReachesServer();
}

QCoro::Task<> LoginController::checkKeyring()
{
    QPointer<LoginController> self(this);
    const bool remembers = co_await m_session->remembersSignIn();
    if (self && !remembers) {
        m_noKeyring = true;
        Q_EMIT changed();
    }
}

void LoginController::setHidePassword(bool hide)
{
    if (hide != m_hidePassword) {
        m_hidePassword = hide;
        Q_EMIT changed();
    }
}

void LoginController::submit(const QString &username, const QString &password, const QString &code)
{
    // Over plain http to another machine the password would travel in the clear, and the
    // cookie could never come back: every sign-in would end in a silent sign-out.
    if (m_busy || insecureServer()) {
        return;
    }
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();

    // The pointer and the step are parameters, not captures, so they live in the coroutine frame;
    // captures would go with the local lambda when submit returns.
    auto run = [](QPointer<LoginController> self, QCoro::Task<LoginResult> step) -> QCoro::Task<> {
        const LoginResult result = co_await std::move(step);
        if (!self) {
            co_return; // the screen closed meanwhile
        }
        self->m_busy = false;
        if (result.ok) {
            Q_EMIT self->changed();
            Q_EMIT self->succeeded();
            co_return;
        }
        // An MFA token moves the screen to the code step, so the next submit sends the code;
        // otherwise the session's English message, or "Sign-in failed." when it gave none, is
        // translated for display.
        if (result.mfaToken) {
            self->m_mfaToken = result.mfaToken;
        } else {
            self->m_error = t(result.error.value_or(QString::fromLatin1("Sign-in failed.")));
        }
        Q_EMIT self->changed();
    };
    // Once a token is pending, every later submit sends only the code with it, and username and
    // password are ignored.
    run(this, m_mfaToken ? m_session->verifyMfa(*m_mfaToken, code)
                         : m_session->login(username, password));
}

} // namespace videos
