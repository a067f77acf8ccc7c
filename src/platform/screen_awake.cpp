/*
 * Keeps at most one screen saver inhibition alive by turning setAwake requests into asynchronous
 * Inhibit and UnInhibit calls on the session bus. m_wanted holds the latest request, and m_pending
 * blocks a second Inhibit while one is in flight. m_cookie holds the id the screen saver returned;
 * the reply handler gives it back at once if awake was turned off before the reply came.
 */
#include "screen_awake.h"

#include "i18n/i18n.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace videos {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage screenSaverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

} // namespace

ScreenAwake::ScreenAwake(QObject *parent) : QObject(parent) {}

ScreenAwake::~ScreenAwake()
{
    release();
}

void ScreenAwake::setAwake(bool awake)
{
    if (awake == m_wanted) {
        return;
    }
    m_wanted = awake;
    if (awake) {
        inhibit();
    } else {
        release();
    }
}

void ScreenAwake::inhibit()
{
    // A second Inhibit here would overwrite m_cookie and leave the first inhibition with nothing
    // to release it.
    if (m_pending || m_cookie != 0) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << t(QStringLiteral("Playing a video"));
    m_pending = true;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_pending = false;
        const QDBusPendingReply<quint32> reply = *w;
        if (reply.isError()) {
            return; // no screen saver on this bus
        }
        m_cookie = reply.value();
        if (!m_wanted) {
            release(); // playback stopped while the call was on its way
        }
    });
}

void ScreenAwake::release()
{
    if (m_cookie == 0) {
        return;
    }
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << m_cookie;
    // Cleared before sending, so calling release again does nothing; the UnInhibit reply is never
    // awaited.
    m_cookie = 0;
    QDBusConnection::sessionBus().asyncCall(call);
}

} // namespace videos
