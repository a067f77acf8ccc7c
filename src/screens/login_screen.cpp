#include "login_screen.h"

#include "i18n/i18n.h"
#include "store/session.h"

#include <QPointer>

namespace videos {

LoginController::LoginController(QObject *parent) : LoginController(&Session::instance(), parent) {}

LoginController::LoginController(Session *session, QObject *parent)
    : QObject(parent), m_session(session)
{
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
    if (m_busy) {
        return;
    }
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();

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
        if (result.mfaToken) {
            self->m_mfaToken = result.mfaToken;
        } else {
            self->m_error = t(result.error.value_or(QString::fromLatin1("Sign-in failed.")));
        }
        Q_EMIT self->changed();
    };
    run(this, m_mfaToken ? m_session->verifyMfa(*m_mfaToken, code) : m_session->login(username, password));
}

} // namespace videos
