/*
 * Drives the apps button: it mirrors the suite updater's update count into a badge and tooltip and
 * starts the updater's background check. setSuite keeps one count connection, rewired whenever the
 * suite changes. startCheck connects the updater's signals to transient messages before starting
 * the check.
 */
#include "vesk_apps_button.h"

#include "app/messages.h"
#include "vesk_suite.h"
#include "vesk_texts.h"
#include "vesk_updater.h"

namespace videos {

VeskAppsButton::VeskAppsButton(QObject *parent) : QObject(parent) {}

void VeskAppsButton::setSuite(VeskSuite *suite)
{
    if (suite == m_suite) {
        return;
    }
    // Drops the old suite's connection first, so at most one watch feeds the badge.
    disconnect(m_countWatch);
    m_suite = suite;
    if (m_suite) {
        m_countWatch = connect(m_suite->updater(), &VeskUpdater::updateCountChanged, this,
                               &VeskAppsButton::updateCountChanged);
    }
    Q_EMIT suiteChanged();
    // Emitted even when the suite becomes null, so the badge falls to 0.
    Q_EMIT updateCountChanged();
}

int VeskAppsButton::updateCount() const
{
    return m_suite ? m_suite->updater()->updateCount() : 0;
}

QString VeskAppsButton::toolTip() const
{
    const QString apps = rt(QStringLiteral("TAMBIR apps"));
    return updateCount() > 0 ? apps + QStringLiteral(" · ") + rt(QStringLiteral("Update available"))
                             : apps;
}

void VeskAppsButton::startCheck()
{
    // checkStarted lets only the first button to call this start the check and report its outcome.
    if (!m_suite || m_suite->updater()->checkStarted()) {
        return;
    }
    VeskUpdater *updater = m_suite->updater();
    connect(updater, &VeskUpdater::installingPending, this,
            [] { Messages::instance().show(rt(QStringLiteral("Updating to the new version…"))); });
    connect(updater, &VeskUpdater::packageReady, this,
            [updater = QPointer<VeskUpdater>(updater)](const QString &package, qint64 build) {
                Messages::instance().show(
                    rt(QStringLiteral("Update downloaded — it installs when you close the app.")),
                    rt(QStringLiteral("Restart now")),
                    [updater, package, build] {
                        if (updater) {
                            updater->applyPackage(package, build, true);
                        }
                    },
                    true);
            });
    updater->checkForUpdates(this);
}

} // namespace videos
