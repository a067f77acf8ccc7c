#pragma once

#include "vesk_update.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace videos {

class Preferences;
class VeskDownloads;
class VeskPlatform;
class VeskRegistry;

// Keeps this program current from the suite registry: once per run it looks for a newer
// build, downloads it in the background and, where this program installs its own
// packages, installs it when the program exits or at once on "Restart now". A package
// that was handed to the installer once is not started again at start-up, so a failing
// install cannot loop.
class VeskUpdater : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the app's own")
    Q_PROPERTY(int updateCount READ updateCount WRITE setUpdateCount NOTIFY updateCountChanged)

public:
    static constexpr int kPendingDelayMs = 1500;

    VeskUpdater(Preferences &prefs, VeskRegistry &registry, VeskDownloads &downloads,
                VeskPlatform &platform, QObject *parent = nullptr);
    ~VeskUpdater() override;

    int updateCount() const { return m_updateCount; }
    void setUpdateCount(int count);
    bool installsPackages() const;

    QCoro::Task<std::optional<VeskUpdate>> selfUpdate(bool force = false);
    // The offer this program acts on: none where the system's package manager installs
    // updates, so nothing is downloaded there and the apps button shows no badge for it.
    std::optional<VeskUpdate> actionable(const std::optional<VeskUpdate> &offer) const
    {
        return installsPackages() ? offer : std::nullopt;
    }
    // The apps button's count for the offer of this program.
    int countWith(const std::optional<VeskUpdate> &offer) const
    {
        return int(otherUpdates().size()) + (actionable(offer) ? 1 : 0);
    }
    // Offers for the suite's other apps: none are installed from here.
    QList<VeskUpdate> otherUpdates() const { return {}; }

    bool checkStarted() const { return m_started; }
    // The run's one background check; later calls do nothing. `context` is what shows
    // the messages (the apps button); once it is gone the check stops.
    QCoro::Task<> checkForUpdates(QPointer<QObject> context);

    // Writes the install script, hands it to PowerShell and, with `restart`, ends this
    // process. Failures are ignored: an exit goes on regardless.
    void applyPackage(const QString &package, qint64 build, bool restart);

Q_SIGNALS:
    void updateCountChanged();
    // "Update downloaded — it installs when you close the app." with "Restart now".
    void packageReady(const QString &package, qint64 build);
    // "Updating to the new version…"
    void installingPending();

private:
    QCoro::Task<bool> installPending(QPointer<QObject> context);
    void installOnExit(const QString &package, qint64 build);

    Preferences &m_prefs;
    VeskRegistry &m_registry;
    VeskDownloads &m_downloads;
    VeskPlatform &m_platform;
    int m_updateCount = 0;
    bool m_started = false;
    QMetaObject::Connection m_exitListener;
};

} // namespace videos
