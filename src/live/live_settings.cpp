/*
 * Reads two live-streaming choices: the STUN server address, with a fixed public fallback, and
 * whether a synthetic source replaces the camera, where the environment variable overrides the
 * stored setting.
 */
#include "live_settings.h"

#include "store/preferences.h"

namespace videos {

namespace {

const QString kSynthetic = QStringLiteral("synthetic");

} // namespace

QString liveStunServer(const Preferences &prefs)
{
    const QString stored =
        prefs.getString(QStringLiteral("live_stun_server")).value_or(QString()).trimmed();
    return stored.isEmpty() ? QStringLiteral("stun:stun.l.google.com:19302") : stored;
}

bool liveSyntheticSource(const Preferences &prefs)
{
    const QString fromEnv = qEnvironmentVariable("VIDEOS_LIVE_SOURCE").trimmed().toLower();
    // Any non-empty variable decides alone; for example "camera" yields false without reading the
    // preference.
    if (!fromEnv.isEmpty()) {
        return fromEnv == kSynthetic;
    }
    return prefs.getString(QStringLiteral("live_source")).value_or(QString()).trimmed().toLower() ==
           kSynthetic;
}

} // namespace videos
