/*
 * Backs the suite apps page: the suite's other apps by section, the shared profile details with
 * Connect, and this program's own update offer and download. loadAll fills the installed list from
 * the registry, reads the profile, then runs an update check. The coroutines block overlapping
 * runs through m_checking and m_downloading. After each await they recheck a QPointer to
 * themselves, since the page can be destroyed while waiting. Each state change goes out through
 * the single changed signal, which every property uses.
 */
#include "vesk_apps_page.h"

#include "legal/browser_launcher.h"
#include "vesk_download.h"
#include "vesk_registry.h"
#include "vesk_suite.h"
#include "vesk_texts.h"
#include "vesk_updater.h"

#include <QGuiApplication>
#include <QUrlQuery>

namespace videos {

namespace {

QVariantMap tileOf(const VeskApp &app)
{
    return {{QStringLiteral("id"), app.id},
            {QStringLiteral("name"), app.name},
            {QStringLiteral("emoji"), app.emoji},
            {QStringLiteral("about"), veskAbout(app)}};
}

} // namespace

VeskAppsPage::VeskAppsPage(QObject *parent) : QObject(parent)
{
    // Back in front: the user may have updated elsewhere meanwhile.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Needs a QGuiApplication. The recheck waits for the first load (m_installed set) and
        // never overlaps a running check.
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive && !m_checking && m_installed) {
                        checkUpdates();
                    }
                });
    }
}

VeskAppsPage::~VeskAppsPage() = default;

void VeskAppsPage::setSuite(VeskSuite *suite)
{
    if (suite == m_suite) {
        return;
    }
    disconnect(m_registryWatch);
    m_suite = suite;
    if (m_suite) {
        // A new registry version re-announces the page, so QML reads sections again.
        m_registryWatch = connect(&m_suite->registry(), &VeskRegistry::versionChanged, this,
                                  &VeskAppsPage::changed);
    }
    Q_EMIT changed();
}

QString VeskAppsPage::rt(const QString &text) const
{
    return videos::rt(text);
}

QVariantList VeskAppsPage::sections() const
{
    // Empty until refreshInstalled has run once; loading() is true for that time.
    if (!m_suite || !m_installed) {
        return {};
    }
    QList<VeskApp> others = m_suite->registry().apps();
    // This program's own row is removed, so only the suite's other apps become tiles.
    others.removeIf([](const VeskApp &app) { return app.id == ownVeskId(); });
    QVariantList sections;
    for (const VeskSectionApps &entry : veskBySection(others)) {
        QVariantList tiles;
        for (const VeskApp &app : entry.apps) {
            tiles.append(tileOf(app));
        }
        sections.append(QVariantMap{{QStringLiteral("emoji"), entry.section.emoji},
                                    {QStringLiteral("title"), rt(entry.section.title)},
                                    {QStringLiteral("about"), rt(entry.section.about)},
                                    {QStringLiteral("count"), int(entry.apps.size())},
                                    {QStringLiteral("apps"), tiles}});
    }
    return sections;
}

QStringList VeskAppsPage::details() const
{
    QStringList shown;
    // Follows veskProfileKeys' order and skips empty values, giving lines like "Name: value".
    for (const QString &key : veskProfileKeys()) {
        const QString value = m_profile.value(key);
        if (!value.isEmpty()) {
            shown << veskFieldName(key) + QStringLiteral(": ") + value;
        }
    }
    return shown;
}

bool VeskAppsPage::updateOffered() const
{
    // Offered only when the updater finds the stored offer actionable.
    return m_suite && m_suite->updater()->actionable(m_selfUpdate).has_value();
}

QString VeskAppsPage::selfState() const
{
    return m_selfUpdate ? rt(QStringLiteral("Released")) + QLatin1Char(' ') +
                              veskBuildDate(m_selfUpdate->build)
                        : rt(QStringLiteral("Up to date"));
}

std::optional<VeskApp> VeskAppsPage::ownApp() const
{
    return m_suite ? m_suite->registry().appById(ownVeskId()) : std::nullopt;
}

QString VeskAppsPage::selfEmoji() const
{
    const std::optional<VeskApp> self = ownApp();
    return self ? self->emoji : QString();
}

QString VeskAppsPage::selfTitle() const
{
    const std::optional<VeskApp> self = ownApp();
    return self ? self->emoji + QLatin1Char(' ') + self->name : QString();
}

void VeskAppsPage::load()
{
    loadAll();
}

void VeskAppsPage::checkUpdates()
{
    runCheck();
}

void VeskAppsPage::update()
{
    runUpdate();
}

QCoro::Task<> VeskAppsPage::refreshInstalled()
{
    const QPointer<VeskAppsPage> self(this);
    // The suite can be cleared during the await; m_suite is a QPointer, so it is rechecked.
    co_await m_suite->registry().ensure();
    if (!self || !m_suite) {
        co_return;
    }
    // Every app of the suite counts as installed here.
    QStringList ids;
    for (const VeskApp &app : m_suite->registry().apps()) {
        ids << app.id;
    }
    m_installed = ids;
}

QCoro::Task<> VeskAppsPage::loadAll()
{
    if (!m_suite) {
        co_return;
    }
    const QPointer<VeskAppsPage> self(this);
    co_await refreshInstalled();
    if (!self) {
        co_return;
    }
    m_profile = loadVeskProfile();
    // Announced before the check starts, so sections and details show while it runs.
    Q_EMIT changed();
    co_await runCheck();
}

QCoro::Task<> VeskAppsPage::runCheck()
{
    if (!m_suite || m_checking) {
        co_return;
    }
    const QPointer<VeskAppsPage> self(this);
    m_checking = true;
    Q_EMIT changed();
    VeskUpdater *updater = m_suite->updater();
    // Awaited before m_checking is cleared, so a second call during the wait returns at once.
    const std::optional<VeskUpdate> offer = co_await updater->selfUpdate(true);
    if (!self || !m_suite) {
        co_return;
    }
    co_await refreshInstalled();
    if (!self || !m_suite) {
        co_return;
    }
    m_selfUpdate = offer;
    // The count feeds the updater's updateCountChanged, which the apps button's badge follows.
    updater->setUpdateCount(updater->countWith(offer));
    // Said once, where the Update button would be: this system installs updates itself.
    m_packageNote =
        updater->installsPackages()
            ? QString()
            : rt(QStringLiteral("Updates are installed by this system's package manager."));
    m_checking = false;
    Q_EMIT changed();
}

void VeskAppsPage::connectApps()
{
    // Connect does nothing when no detail has a value.
    if (!m_suite || m_connecting || details().isEmpty()) {
        return;
    }
    m_connecting = true;
    Q_EMIT changed();
    // A synchronous call; the two changed emits bracket it so QML can show the connecting state.
    const int others = shareVeskProfile(m_profile, m_suite->registry());
    m_connecting = false;
    Q_EMIT changed();
    Q_EMIT message(others < 1 ? rt(QStringLiteral("No other TAMBIR app to connect yet."))
                              : rt(QStringLiteral(
                                    "Connected — your other TAMBIR apps now have these details.")));
}

void VeskAppsPage::openApp(const QString &id)
{
    const std::optional<VeskApp> app = m_suite ? m_suite->registry().appById(id) : std::nullopt;
    bool opened = false;
    if (app) {
        QUrl url(app->webUrl(m_suite->registry().serverBase()));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("do"), QStringLiteral("home"));
        // For web "chat" this gives "S/static/chat/?do=home&from=videos" on server base "S".
        query.addQueryItem(QStringLiteral("from"), ownVeskId());
        url.setQuery(query);
        opened = url.isValid() && openInBrowser(url.toString());
    }
    // The message covers an unknown id, an invalid URL and a failed browser launch alike.
    if (!opened) {
        Q_EMIT message(rt(QStringLiteral("Could not open it.")));
    }
}

QCoro::Task<> VeskAppsPage::runUpdate()
{
    if (!m_suite || !updateOffered() || !m_selfUpdate->isSelf() || m_downloading) {
        co_return;
    }
    const QPointer<VeskAppsPage> self(this);
    // Copied because a check that runs during the download can replace m_selfUpdate.
    const VeskUpdate offer = *m_selfUpdate;
    m_downloading = true;
    // -1 until the download reports its size, matching downloadFraction's documented start.
    m_fraction = -1;
    Q_EMIT changed();
    // Named, not a temporary inside co_await: GCC 12 destroys such temporaries twice.
    std::function<void(double)> progress = [this, self](double at) {
        if (self) {
            m_fraction = at;
            Q_EMIT changed();
        }
    };
    QString package;
    // Only VeskDownloadError is caught. It leaves package empty, which the download failure
    // message below reports.
    try {
        package = co_await m_suite->downloads().download(offer, progress);
    } catch (const VeskDownloadError &) {
    }
    if (!self || !m_suite) {
        co_return;
    }
    m_downloading = false;
    Q_EMIT changed();
    if (package.isEmpty()) {
        Q_EMIT message(rt(QStringLiteral("Could not download — check your internet connection.")));
    } else {
        // The build is the copy's, not m_selfUpdate's, so it matches the downloaded package.
        m_suite->updater()->applyPackage(package, offer.build, true);
    }
}

} // namespace videos
