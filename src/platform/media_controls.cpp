#include "media_controls.h"

#if defined(Q_OS_WIN)
#include "media_controls_win.h"
#elif defined(Q_OS_LINUX)
#include "mpris_service.h"
#endif

namespace videos {

std::unique_ptr<QObject> publishMediaControls(MediaControlsTarget *target)
{
#if defined(Q_OS_WIN)
    return publishWindowsMediaControls(target);
#elif defined(Q_OS_LINUX)
    // No session bus (a bare session, a service): no media controls, and nothing to say.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return nullptr;
    }
    return MprisService::publish(target, bus);
#else
    Q_UNUSED(target)
    return nullptr;
#endif
}

} // namespace videos
