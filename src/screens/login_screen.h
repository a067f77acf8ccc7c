#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace videos {

class Session;

// The sign-in screen's state: credentials step, then the code step when the server asks
// for one. The view closes itself on succeeded().
class LoginController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool codeStep READ codeStep NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hidePassword READ hidePassword WRITE setHidePassword NOTIFY changed)
    // The server address cannot carry the session cookie: signing in there is refused.
    Q_PROPERTY(bool insecureServer READ insecureServer CONSTANT)
    // This device has no secret store: the sign-in lasts until the app closes.
    Q_PROPERTY(bool noKeyring READ noKeyring NOTIFY changed)
public:
    explicit LoginController(QObject *parent = nullptr);
    LoginController(Session *session, QObject *parent = nullptr);

    bool codeStep() const { return m_mfaToken.has_value(); }
    QString error() const { return m_error; }
    bool busy() const { return m_busy; }
    bool hidePassword() const { return m_hidePassword; }
    void setHidePassword(bool hide);
    bool insecureServer() const;
    bool noKeyring() const { return m_noKeyring; }

    // Signs in with the credentials, or with the code in the code step.
    Q_INVOKABLE void submit(const QString &username, const QString &password, const QString &code);

Q_SIGNALS:
    void changed();
    void succeeded();

private:
    QCoro::Task<> checkKeyring();

    Session *m_session;
    std::optional<QString> m_mfaToken;
    QString m_error;
    bool m_busy = false;
    bool m_hidePassword = true;
    bool m_noKeyring = false;
};

} // namespace videos
