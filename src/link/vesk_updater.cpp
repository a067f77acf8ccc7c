/*
 * Drives this program's self-update. checkForUpdates runs once per process: it first hands any
 * package saved by an earlier run to installPending, then asks the registry for an offer,
 * downloads it and records it under kReadyKey so that this run's exit or the next start can
 * install it. applyPackage writes a PowerShell script beside the package and starts it detached,
 * and with restart it ends this process at once. kTriedKey holds the build last handed to the
 * installer, so installPending never starts the same package twice. After each await a QPointer
 * check runs, because the updater or the message context may be destroyed meanwhile.
 */
#include "vesk_updater.h"

#include "api/coerce.h"
#include "store/preferences.h"
#include "vesk_apply_command.h"
#include "vesk_download.h"
#include "vesk_platform.h"
#include "vesk_registry.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

namespace videos {

namespace {

// Holds a JSON object {"build", "path"} for a downloaded package that is waiting to be installed.
// installPending removes it once the build is no longer above this one or the file is gone.
const QString kReadyKey = QStringLiteral("vesk.update.ready");
// The build last handed to PowerShell. When it matches the stored build, installPending does not
// start that package again.
const QString kTriedKey = QStringLiteral("vesk.update.tried");

// Suspends the coroutine for `ms` milliseconds on the calling thread's event loop. The timer lives
// in the coroutine frame, so it lasts until the await ends.
QCoro::Task<> sleepFor(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

} // namespace

VeskUpdater::VeskUpdater(Preferences &prefs, VeskRegistry &registry, VeskDownloads &downloads,
                         VeskPlatform &platform, QObject *parent)
    : QObject(parent), m_prefs(prefs), m_registry(registry), m_downloads(downloads),
      m_platform(platform)
{
}

VeskUpdater::~VeskUpdater()
{
    // Drops the aboutToQuit hook, so a destroyed updater is never called back at exit.
    disconnect(m_exitListener);
}

void VeskUpdater::setUpdateCount(int count)
{
    if (count != m_updateCount) {
        m_updateCount = count;
        Q_EMIT updateCountChanged();
    }
}

bool VeskUpdater::installsPackages() const
{
    return m_platform.installsPackages();
}

// ensure runs before refresh, and `force` is passed on to refresh. The result is no offer when the
// registry lists no app with this program's id; otherwise veskOffer judges that app against
// kOwnVeskBuild.
QCoro::Task<std::optional<VeskUpdate>> VeskUpdater::selfUpdate(bool force)
{
    co_await m_registry.ensure();
    co_await m_registry.refresh(force);
    const std::optional<VeskApp> self = m_registry.appById(ownVeskId());
    co_return self ? veskOffer(*self, kOwnVeskBuild) : std::nullopt;
}

QCoro::Task<> VeskUpdater::checkForUpdates(QPointer<QObject> context)
{
    if (m_started) {
        co_return;
    }
    m_started = true; // a check that stops early is not repeated in this run
    // Every resume below checks this pointer before touching members.
    const QPointer<VeskUpdater> self(this);
    // A true result means an earlier package is being installed or the updater is gone, so no new
    // offer is looked up.
    if (!context || co_await installPending(context) || !self) {
        co_return;
    }
    const std::optional<VeskUpdate> found = co_await selfUpdate();
    if (!self) {
        co_return;
    }
    // The count is set on every platform. Where the package manager installs updates, countWith
    // adds nothing for this program.
    setUpdateCount(countWith(found));
    const std::optional<VeskUpdate> offer = actionable(found);
    if (!offer || !context) {
        co_return;
    }
    QString package;
    try {
        package = co_await m_downloads.download(*offer);
    } catch (const VeskDownloadError &) {
        co_return; // silent: the next run tries again
    }
    if (!self) {
        co_return;
    }
    // The package is recorded before the exit hook is set. If the process is killed before
    // aboutToQuit, the next start still finds the package.
    m_prefs.setString(kReadyKey, QString::fromStdString(
                                     Json{{"build", offer->build}, {"path", ss(package)}}.dump()));
    installOnExit(package, offer->build);
    if (context) {
        Q_EMIT packageReady(package, offer->build);
    }
}

QCoro::Task<bool> VeskUpdater::installPending(QPointer<QObject> context)
{
    // An absent key reads as an empty object, which then goes through the same checks as a stored
    // one.
    const std::optional<QString> ready = m_prefs.getString(kReadyKey);
    const std::optional<Json> stored =
        readJsonObject(ready.value_or(QStringLiteral("{}")).toUtf8());
    if (!stored) {
        co_return false; // unreadable: left as it is
    }
    const qint64 build = coerce::integer(coerce::member(*stored, "build"));
    const QString package = coerce::str(coerce::member(*stored, "path"));
    // For example, a stored build of 491512 equals kOwnVeskBuild, which means this run already is
    // that build, so the record is removed.
    if (build <= kOwnVeskBuild || package.isEmpty() || !QFileInfo(package).isFile() ||
        !installsPackages()) {
        m_prefs.remove(kReadyKey); // installed by now, or gone
        co_return false;
    }
    if (m_prefs.getInt(kTriedKey) == build) {
        co_return false; // handed to the installer once already; it failed
    }
    if (context) {
        Q_EMIT installingPending();
    }
    const QPointer<VeskUpdater> self(this);
    // Waits kPendingDelayMs (1500 ms) after installingPending, then calls applyPackage with
    // restart, which ends the process.
    co_await sleepFor(kPendingDelayMs);
    if (self) {
        applyPackage(package, build, true);
    }
    // Returns true even when the updater vanished during the wait, so the caller stops either way.
    co_return true;
}

void VeskUpdater::installOnExit(const QString &package, qint64 build)
{
    // Only one exit hook exists at a time: a later package replaces the earlier one's hook.
    disconnect(m_exitListener);
    m_exitListener = connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                             [this, package, build] { applyPackage(package, build, false); });
}

void VeskUpdater::applyPackage(const QString &package, qint64 build, bool restart)
{
    if (!installsPackages()) {
        return; // nothing downloaded is run where the system installs updates
    }
    const QString executable = m_platform.executablePath();
    // The script and the unpack folder go beside the package, written with native separators.
    const QString folder = QFileInfo(package).absolutePath();
    const QString own = ownVeskId();
    const QString native = QDir::toNativeSeparators(folder);
    const QString script = native + QLatin1Char('\\') + own + QStringLiteral("_apply.ps1");
    // The executable's own folder, whichever separator its path uses.
    const QString dest = executable.left(std::max(executable.lastIndexOf(QLatin1Char('\\')),
                                                  executable.lastIndexOf(QLatin1Char('/'))));
    const QString text =
        veskApplyScript(dest, executable, m_platform.processId(), restart,
                        native + QStringLiteral("\\unpacked_") + own,
                        QDir::toNativeSeparators(QFileInfo(package).absoluteFilePath()));

    // QSaveFile writes to a temporary file and replaces the script only on commit.
    QSaveFile file(QDir(folder).filePath(own + QStringLiteral("_apply.ps1")));
    // The three leading bytes are the UTF-8 byte order mark, which marks the script's text as
    // UTF-8.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // Any failure returns before kTriedKey is set and before anything starts, so the package stays
    // eligible at the next start.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return;
    }
    // Set before PowerShell starts, so a run that follows this one knows the build was already
    // tried.
    m_prefs.setInt(kTriedKey, build);
    QStringList arguments;
    // The options are string_views, so data() and size() are used together instead of relying on a
    // terminating null.
    for (const std::string_view option : kVeskPowerShellOptions) {
        arguments << QString::fromLatin1(option.data(), qsizetype(option.size()));
    }
    arguments << script;
    m_platform.startDetached(
        QString::fromLatin1(kVeskPowerShell.data(), qsizetype(kVeskPowerShell.size())), arguments);
    // Without restart, the call comes from aboutToQuit and the exit is already under way.
    if (restart) {
        m_platform.exitNow();
    }
}

} // namespace videos
