#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;
class QQmlEngine;
class QJSEngine;

namespace videos {

class Api;
class Preferences;
class VeskPlaces;
class VeskSuite;
class VideosService;

// The application root: the objects every screen shares, created once for the run, and
// the theme mode (dark at every start, never stored).
class VideosApp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ThemeMode themeMode READ themeMode WRITE setThemeMode NOTIFY themeModeChanged)
    Q_PROPERTY(bool dark READ isDark NOTIFY themeModeChanged)
    Q_PROPERTY(videos::Api *api READ api CONSTANT)
    Q_PROPERTY(videos::VeskSuite *suite READ suite CONSTANT)
    Q_MOC_INCLUDE("link/vesk_suite.h")
public:
    enum class ThemeMode { Light, Dark, System };
    Q_ENUM(ThemeMode)

    static VideosApp &instance();
    static VideosApp *create(QQmlEngine *, QJSEngine *);

    // $VIDEOS_SERVER_URL, else "server_url" in the preferences, else the address the build
    // names (the local server in development builds).
    static QString serverUrl(const Preferences &prefs);

    Api *api();
    VideosService *videos();
    // The suite this app belongs to: its registry, downloads and updater, on this system.
    VeskSuite *suite();
    // The maker's placements, installed as the one the views show.
    VeskPlaces *places();

    ThemeMode themeMode() const { return m_themeMode; }
    void setThemeMode(ThemeMode mode);
    bool isDark() const;
    // Dark becomes light; anything else becomes dark.
    Q_INVOKABLE void toggleTheme();

Q_SIGNALS:
    void themeModeChanged();

private:
    VideosApp() = default;

    QNetworkAccessManager *m_client = nullptr;
    Api *m_api = nullptr;
    VideosService *m_videos = nullptr;
    VeskSuite *m_suite = nullptr;
    VeskPlaces *m_places = nullptr;
    ThemeMode m_themeMode = ThemeMode::Dark;
};

} // namespace videos
