#pragma once

#include <QObject>
#include <QThread>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace videos {

// GStreamer's start-up, off the UI thread. Its first run on a machine scans every plugin
// (seconds on a cold disk); so the app starts it once its first frame is up, and players
// wait for `ready` instead of freezing the window.
class MediaFramework : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
public:
    using Startup = std::function<void()>;

    static MediaFramework &instance();
    static MediaFramework *create(QQmlEngine *, QJSEngine *);
    ~MediaFramework() override;

    // Starts the work on a thread of its own, once; later calls do nothing.
    Q_INVOKABLE void start();
    // The work has finished (whether or not GStreamer works on this machine).
    bool ready() const { return m_ready; }
    // Replaces the start-up work, for tests. Call before start().
    void setStartup(Startup startup) { m_startup = std::move(startup); }

Q_SIGNALS:
    void readyChanged();

private:
    MediaFramework();

    Startup m_startup;
    QThread *m_thread = nullptr;
    bool m_ready = false;
};

} // namespace videos
