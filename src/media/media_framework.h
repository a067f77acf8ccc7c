#pragma once

#include "media/media_export.h"
#include <QObject>
#include <QString>
#include <QThread>
#include <functional>

namespace videos {

// GStreamer's start-up, off the UI thread. Its first run on a machine scans every plugin
// (seconds on a cold disk); so the app starts it once its first frame is up, and players
// wait for `ready` instead of freezing the window.
class VIDEOS_MEDIA_EXPORT MediaFramework : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
public:
    using Startup = std::function<void()>;

    static MediaFramework &instance();
    ~MediaFramework() override;

    // Starts the work on a thread of its own, once; later calls do nothing.
    Q_INVOKABLE void start();
    // The work has finished (whether or not GStreamer works on this machine).
    bool ready() const { return m_ready; }
    // Replaces the start-up work, for tests. Call before start().
    void setStartup(Startup startup) { m_startup = std::move(startup); }

    // The proxy URI web sources opened from now on are given; empty: the http source reads
    // the system's settings from the environment itself.
    QString proxyUri() const { return m_proxyUri; }
    void setProxyUri(const QString &uri) { m_proxyUri = uri; }

Q_SIGNALS:
    void readyChanged();

private:
    MediaFramework();

    Startup m_startup;
    QThread *m_thread = nullptr;
    bool m_ready = false;
    QString m_proxyUri;
};

} // namespace videos
