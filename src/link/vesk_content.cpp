#include "vesk_content.h"

#include "api/coerce.h"
#include "store/preferences.h"
#include "utils/signal_wait.h"
#include "vesk_update.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <qcoronetworkreply.h>

namespace videos {

namespace {

const QString kVersionsKey = QStringLiteral("vesk.content.versions");
const QString kContentPath = QStringLiteral("/static/app-content/videos/");

} // namespace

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
    const QString root = QDir::cleanPath(folder);
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + key);
    if (!target.startsWith(root + QLatin1Char('/'))) {
        return std::nullopt;
    }
    return target;
}

VeskContent::VeskContent(Preferences &prefs, QNetworkAccessManager *client, QString serverBase,
                         QString folder, QObject *parent)
    : QObject(parent), m_prefs(prefs), m_client(client), m_serverBase(std::move(serverBase)),
      m_folder(std::move(folder))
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
        co_return *m_result;
    }
    if (m_running) {
        // Named, not a temporary inside co_await: GCC 12 destroys such temporaries twice.
        const auto any = [](int) { return true; };
        const auto done = co_await waitForSignal(this, &VeskContent::refreshed, any);
        co_return done ? std::get<0>(*done) : 0;
    }
    m_running = true;
    const QPointer<VeskContent> self(this);
    const int replaced = co_await run();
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

QCoro::Task<int> VeskContent::run()
{
    const QPointer<VeskContent> self(this);
    QUrl manifestUrl(contentUrl(QStringLiteral("manifest.json")));
    // One address a minute, so caches on the way serve an older manifest for a minute at most.
    manifestUrl.setQuery(QStringLiteral("t=") +
                         QString::number(QDateTime::currentMSecsSinceEpoch() / 60000));
    const std::optional<QByteArray> body = co_await get(manifestUrl, kManifestTimeoutMs, -1);
    if (!self || !body) {
        co_return 0;
    }
    const std::optional<Json> manifest = readJsonObject(*body);
    if (!manifest) {
        co_return 0;
    }
    QMap<QString, qint64> versions = this->versions();
    const Json &files = coerce::member(*manifest, "files");
    int replaced = 0;
    const QStringList due = veskContentToFetch(*manifest, versions);
    for (const QString &key : due) {
        const std::optional<QString> target = veskContentTarget(m_folder, key);
        if (!target) {
            continue;
        }
        const Json entry = coerce::member(files, key.toStdString());
        const QString where = *target;
        const bool written = co_await fetchFile(where, entry);
        if (!self) {
            co_return replaced;
        }
        if (!written) {
            continue;
        }
        // Recorded at once: an interrupted refresh keeps every document already in place.
        versions.insert(key, veskWholeNumber(coerce::member(entry, "v")).value_or(0));
        Json stored = Json::object();
        for (auto it = versions.cbegin(); it != versions.cend(); ++it) {
            stored[it.key().toStdString()] = it.value();
        }
        m_prefs.setString(kVersionsKey, QString::fromStdString(stored.dump()));
        ++replaced;
    }
    if (replaced > 0) {
        ++m_version;
        Q_EMIT versionChanged();
    }
    co_return replaced;
}

QCoro::Task<bool> VeskContent::fetchFile(QString target, Json entry)
{
    const Json &path = coerce::member(entry, "path");
    const std::optional<qint64> bytes = veskWholeNumber(coerce::member(entry, "bytes"));
    if (!path.is_string() || !bytes || *bytes < 0) {
        co_return false;
    }
    const QUrl url(contentUrl(coerce::str(path)));
    const std::optional<QByteArray> body = co_await get(url, kFileTimeoutMs, *bytes);
    if (!body || body->size() != *bytes) {
        co_return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(*body);
    if (utf8.hasError() || !Json::accept(body->cbegin(), body->cend())) {
        co_return false;
    }
    // The body is the checked UTF-8 text; QSaveFile puts it in place whole, or not at all.
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        co_return false;
    }
    QSaveFile file(target);
    co_return file.open(QIODevice::WriteOnly) && file.write(*body) == body->size() && file.commit();
}

QCoro::Task<std::optional<QByteArray>> VeskContent::get(QUrl url, int timeoutMs, qint64 maxBytes)
{
    if (!url.isValid()) {
        co_return std::nullopt;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // No session: content is public.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = m_client->get(request);
    if (maxBytes >= 0) {
        // A body longer than announced is refused anyway; it need not arrive whole first.
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 got) {
            if (got > maxBytes) {
                reply->abort();
            }
        });
    }
    const QPointer<VeskContent> self(this);
    co_await reply;
    reply->deleteLater();
    if (!self || reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        co_return std::nullopt;
    }
    co_return reply->readAll();
}

} // namespace videos
