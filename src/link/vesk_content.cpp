/*
 * Keeps this app's downloadable content documents current. It fetches a manifest from the suite
 * server and picks the files that are newer than both this build and the last download. It
 * downloads those few at a time into a local folder and stores their versions in preferences. Each
 * VeskContent runs this at most once: later callers get the stored count, and callers during a run
 * wait for refreshed. Each file must pass a path check, an exact size and a JSON parse before it
 * is saved.
 */
#include "vesk_content.h"

#include "api/api.h"
#include "api/coerce.h"
#include "store/preferences.h"
#include "utils/signal_wait.h"
#include "vesk_update.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <vector>

namespace videos {

namespace {

const QString kVersionsKey = QStringLiteral("vesk.content.versions");
const QString kContentPath = QStringLiteral("/static/app-content/videos/");

} // namespace

// Due when v is above both this build and the downloaded version (0 if none) and min_build is at
// most this build. With a build of 100, {"v": 120, "min_build": 90} is due after a download of
// 110; v 100 or min_build 105 is not.
QStringList veskContentToFetch(const Json &manifest, const QMap<QString, qint64> &downloaded)
{
    QStringList keys;
    const Json &files = coerce::member(manifest, "files");
    if (!files.is_object()) {
        return keys;
    }
    for (const auto &[name, entry] : files.items()) {
        if (!entry.is_object()) {
            continue;
        }
        // A number that does not read as a whole one (text, out of range) never qualifies.
        const std::optional<qint64> version = veskWholeNumber(coerce::member(entry, "v"));
        const std::optional<qint64> minBuild = veskWholeNumber(coerce::member(entry, "min_build"));
        const QString key = QString::fromStdString(name);
        if (version && minBuild && *version > kOwnVeskBuild &&
            *version > downloaded.value(key, 0) && kOwnVeskBuild >= *minBuild) {
            keys << key;
        }
    }
    return keys;
}

std::optional<QString> veskContentTarget(const QString &folder, const QString &key)
{
    // Every segment a plain name: no empty segment (so no absolute path), no "." or "..",
    // no drive, back-slash or device name.
    for (const QString &segment : key.split(QLatin1Char('/'))) {
        if (!veskPlainFileName(segment)) {
            return std::nullopt;
        }
    }
    // A second check after the segment test. Folder "/d/c" and key "a/b.json" give
    // "/d/c/a/b.json", and any result outside "/d/c/" is refused.
    const QString root = QDir::cleanPath(folder);
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + key);
    if (!target.startsWith(root + QLatin1Char('/'))) {
        return std::nullopt;
    }
    return target;
}

VeskContent::VeskContent(Preferences &prefs, QNetworkAccessManager *client, QString serverBase,
                         QString folder, QObject *parent)
    : QObject(parent), m_prefs(prefs), m_client(client),
      m_serverBase(veskServerBase(std::move(serverBase))), m_folder(std::move(folder))
{
}

QString VeskContent::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("vesk_content"));
}

QMap<QString, qint64> VeskContent::versions() const
{
    const std::optional<QString> text = m_prefs.getString(kVersionsKey);
    // A missing or unreadable record gives an empty map, so every file counts as never downloaded.
    if (!text) {
        return {};
    }
    const std::optional<Json> stored = readJsonObject(text->toUtf8());
    if (!stored) {
        return {};
    }
    QMap<QString, qint64> versions;
    for (const auto &[key, value] : stored->items()) {
        const std::optional<qint64> version =
            value.is_number() ? veskWholeNumber(value) : std::nullopt;
        if (!version) {
            return {}; // one bad entry and the whole record is untrustworthy
        }
        versions.insert(QString::fromStdString(key), *version);
    }
    return versions;
}

QCoro::Task<int> VeskContent::refresh()
{
    if (m_result) {
        // A finished run's count is reused, so the object never fetches twice.
        co_return *m_result;
    }
    if (m_running) {
        // Named, not a temporary inside co_await: GCC 12 destroys such temporaries twice.
        const auto any = [](int) { return true; };
        const auto done = co_await waitForSignal(this, &VeskContent::refreshed, any);
        // No signal (nullopt) counts as 0 files replaced.
        co_return done ? std::get<0>(*done) : 0;
    }
    m_running = true;
    const QPointer<VeskContent> self(this);
    const int replaced = co_await run();
    // If the object is destroyed mid-run, no result is stored and no signal is sent.
    if (self) {
        m_running = false;
        m_result = replaced;
        Q_EMIT refreshed(replaced);
    }
    co_return replaced;
}

QString VeskContent::contentUrl(const QString &path) const
{
    return m_serverBase + kContentPath + path;
}

// The documents due in this refresh, taken a few at a time.
struct VeskContent::Queue
{
    Json files;
    QStringList due;
    // Shared by all drains without locking: each drain reads and bumps it with no await in
    // between.
    qsizetype next = 0;
    // Starts as the stored record and gains each fetched file's version.
    QMap<QString, qint64> versions;
    int replaced = 0;
};

QCoro::Task<int> VeskContent::run()
{
    const QPointer<VeskContent> self(this);
    QUrl manifestUrl(contentUrl(QStringLiteral("manifest.json")));
    // One address a minute, so caches on the way serve an older manifest for a minute at most.
    manifestUrl.setQuery(QStringLiteral("t=") +
                         QString::number(QDateTime::currentMSecsSinceEpoch() / 60000));
    const std::optional<QByteArray> body = co_await veskGet(m_client, manifestUrl, kManifestLimits);
    if (!self || !body) {
        co_return 0;
    }
    const std::optional<Json> manifest = co_await readJsonAnswer(*body);
    if (!self || !manifest) {
        co_return 0;
    }
    const auto queue = std::make_shared<Queue>();
    queue->files = coerce::member(*manifest, "files");
    // The limit applies only when "files" is an object; otherwise veskContentToFetch finds nothing
    // due.
    if (queue->files.is_object() && queue->files.size() > size_t(kMaxEntries)) {
        co_return 0; // no manifest of this app lists that many: refused whole
    }
    queue->versions = versions();
    queue->due = veskContentToFetch(*manifest, queue->versions);
    // Tasks start at once: a few drains share the queue, then each is awaited.
    std::vector<QCoro::Task<>> drains;
    // kParallelFetches drains pull from the one queue, so at most that many downloads run at once.
    for (int i = 0; i < kParallelFetches; ++i) {
        drains.push_back(drain(queue));
    }
    for (QCoro::Task<> &running : drains) {
        co_await running;
    }
    if (!self) {
        co_return queue->replaced;
    }
    // Versions are saved and versionChanged sent only when at least one file was replaced.
    if (queue->replaced > 0) {
        saveVersions(queue->versions);
        ++m_version;
        Q_EMIT versionChanged();
    }
    co_return queue->replaced;
}

QCoro::Task<> VeskContent::drain(std::shared_ptr<Queue> queue)
{
    const QPointer<VeskContent> self(this);
    while (self && queue->next < queue->due.size()) {
        const QString key = queue->due.at(queue->next++);
        // A key that fails the path check is skipped and keeps its old version.
        const std::optional<QString> target = veskContentTarget(m_folder, key);
        if (!target) {
            continue;
        }
        const Json entry = coerce::member(queue->files, key.toStdString());
        if (co_await fetchFile(*target, entry)) {
            // Recorded only after the file was saved, so a failed fetch stays due next time.
            queue->versions.insert(key, veskWholeNumber(coerce::member(entry, "v")).value_or(0));
            ++queue->replaced;
        }
    }
}

void VeskContent::saveVersions(const QMap<QString, qint64> &versions)
{
    Json stored = Json::object();
    for (auto it = versions.cbegin(); it != versions.cend(); ++it) {
        // Stored as one JSON object of key to version, the form versions() reads back.
        stored[it.key().toStdString()] = it.value();
    }
    m_prefs.setString(kVersionsKey, QString::fromStdString(stored.dump()));
}

QCoro::Task<bool> VeskContent::fetchFile(QString target, Json entry)
{
    const Json &path = coerce::member(entry, "path");
    const std::optional<qint64> bytes = veskWholeNumber(coerce::member(entry, "bytes"));
    // Both path and byte count are required; a size below 0 or above kMaxFileBytes refuses the
    // file before any request.
    if (!path.is_string() || !bytes || *bytes < 0 || *bytes > kMaxFileBytes) {
        co_return false;
    }
    const QPointer<VeskContent> self(this);
    const QUrl url(contentUrl(coerce::str(path)));
    const std::optional<QByteArray> body =
        co_await veskGet(m_client, url, {kFileTimeoutMs, *bytes});
    // The body must hold exactly the declared byte count, no fewer.
    if (!self || !body || body->size() != *bytes) {
        co_return false;
    }
    // The reader refuses bad UTF-8 and any JSON that is not whole; the value is not kept.
    const std::optional<Json> parsed = co_await readJsonDocument(*body);
    if (!self || !parsed) {
        co_return false;
    }
    // Written only after every check passed; the result is veskSaveFile's.
    co_return co_await veskSaveFile(target, *body);
}

} // namespace videos
