/*
 * Keeps the run's shared objects in a lazily built singleton. The first call to api() creates the
 * network manager and the Api. videos(), suite() and places() each build on api() the first time
 * they are called and return the same object afterwards, all parented to the singleton. The server
 * URL comes from the environment first, then the stored setting, then the built-in default. The
 * theme mode is also kept here, and System follows the application palette.
 */
#include "videos_app.h"

#include "api/api.h"
#include "api/videos_service.h"
#include "link/vesk_places.h"
#include "link/vesk_platform.h"
#include "link/vesk_suite.h"
#include "store/preferences.h"
#include "utils/build_info.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QNetworkAccessManager>
#include <QPalette>
#include <QStyleHints>

namespace videos {

VideosApp &VideosApp::instance()
{
    static VideosApp *root = new VideosApp; // lives for the whole run
    return *root;
}

VideosApp *VideosApp::create(QQmlEngine *, QJSEngine *)
{
    // Marked C++-owned so the JS engine never deletes the singleton it hands to QML.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QString VideosApp::serverUrl(const Preferences &prefs)
{
    // VIDEOS_SERVER_URL overrides the setting when it is non-blank; a value of only whitespace
    // counts as unset.
    const QString fromEnv = qEnvironmentVariable("VIDEOS_SERVER_URL").trimmed();
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
    const QString stored =
        prefs.getString(QStringLiteral("server_url")).value_or(QString()).trimmed();
    // A blank stored value also falls back to the build's default.
    return stored.isEmpty() ? QString::fromLatin1(build::kDefaultServerUrl) : stored;
}

Api *VideosApp::api()
{
    // The server URL is read only here, on the first call; the Api keeps that value.
    if (!m_api) {
        m_client = new QNetworkAccessManager(this);
        m_api = new Api(serverUrl(Preferences::shared()), m_client, this);
    }
    return m_api;
}

VideosService *VideosApp::videos()
{
    if (!m_videos) {
        m_videos = new VideosService(api(), this);
    }
    return m_videos;
}

VeskSuite *VideosApp::suite()
{
    if (!m_suite) {
        // The suite server is the one the Api talks to.
        Preferences &prefs = Preferences::shared();
        m_suite =
            new VeskSuite(prefs, api()->client(), serverUrl(prefs), systemVeskPlatform(), this);
    }
    return m_suite;
}

VeskPlaces *VideosApp::places()
{
    if (!m_places) {
        m_places =
            new VeskPlaces(Preferences::shared(), api()->client(), api()->baseUrl(), {}, this);
        // install runs once, when the object is first built.
        VeskPlaces::install(m_places);
    }
    return m_places;
}

void VideosApp::setThemeMode(ThemeMode mode)
{
    if (mode != m_themeMode) {
        m_themeMode = mode;
        Q_EMIT themeModeChanged();
    }
}

bool VideosApp::isDark() const
{
    if (m_themeMode == ThemeMode::System) {
        const QPalette palette = QGuiApplication::palette();
        // Lightness below 128 of 255 counts as dark: a window colour of lightness 40 is dark, and
        // 200 is light.
        return palette.color(QPalette::Window).lightness() < 128;
    }
    return m_themeMode == ThemeMode::Dark;
}

void VideosApp::toggleTheme()
{
    // From System, toggling goes to Dark, because only Dark maps to Light.
    setThemeMode(m_themeMode == ThemeMode::Dark ? ThemeMode::Light : ThemeMode::Dark);
}

} // namespace videos
