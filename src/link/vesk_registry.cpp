#include "vesk_registry.h"

#include "api/coerce.h"
#include "store/preferences.h"
#include "utils/signal_wait.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStringDecoder>
#include <QUrlQuery>
#include <qcoronetworkreply.h>

namespace videos {

namespace {

const QString kStoredKey = QStringLiteral("vesk.registry");

// An object, null or absent.
bool objectOrNothing(const Json &app, const char *key)
{
    const Json &value = coerce::member(app, key);
    return value.is_null() || value.is_object();
}

// The apps of a registry document, or none when its shape is wrong.
std::optional<QList<VeskApp>> readRegistry(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const Json root = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (!root.is_object()) {
        return std::nullopt;
    }
    const Json &list = coerce::member(root, "apps");
    if (!list.is_array()) {
        return std::nullopt;
    }
    QList<VeskApp> apps;
    for (const Json &app : list) {
        if (!app.is_object() || !objectOrNothing(app, "about_t") ||
            !objectOrNothing(app, "android") || !objectOrNothing(app, "windows")) {
            return std::nullopt;
        }
        apps.append(VeskApp::fromJson(app));
    }
    return apps;
}

} // namespace

VeskRegistry::VeskRegistry(Preferences &prefs, QNetworkAccessManager *client, QString serverBase,
                           QObject *parent)
    : QObject(parent), m_prefs(prefs), m_client(client), m_serverBase(std::move(serverBase))
{
}

const QList<VeskApp> &VeskRegistry::apps() const
{
    return m_apps.isEmpty() ? builtinVeskApps() : m_apps;
}

std::optional<VeskApp> VeskRegistry::appById(const QString &id) const
{
    for (const VeskApp &app : apps()) {
        if (app.id == id) {
            return app;
        }
    }
    return std::nullopt;
}

void VeskRegistry::setApps(QList<VeskApp> apps)
{
    if (!apps.isEmpty()) {
        m_apps = std::move(apps);
    }
}

bool VeskRegistry::apply(const QString &text)
{
    std::optional<QList<VeskApp>> apps = readRegistry(text);
    if (!apps || apps->size() < 2) {
        return false; // a list of one app is a broken registry, never the suite
    }
    const QString own = ownVeskId();
    const auto hasOwn = [&own](const VeskApp &app) { return app.id == own; };
    if (std::none_of(apps->cbegin(), apps->cend(), hasOwn)) {
        for (const VeskApp &app : builtinVeskApps()) {
            if (hasOwn(app)) {
                apps->append(app);
            }
        }
    }
    setApps(std::move(*apps));
    ++m_version;
    Q_EMIT versionChanged();
    return true;
}

QCoro::Task<> VeskRegistry::ensure()
{
    if (!m_loaded) {
        loadCached();
    }
    co_return;
}

void VeskRegistry::loadCached()
{
    // Read at once, so every caller of the run sees the one read.
    m_loaded = true;
    if (const std::optional<QString> stored = m_prefs.getString(kStoredKey)) {
        apply(*stored); // a stored copy that no longer reads is passed over
    }
    Q_EMIT storedRead();
    refresh(); // in the background; its result is kept for later callers
}

QCoro::Task<bool> VeskRegistry::refresh(bool force)
{
    if (!force && m_lastResult) {
        co_return *m_lastResult;
    }
    if (!force && m_fetchUnderWay) {
        const int awaited = *m_fetchUnderWay;
        const auto done = co_await waitForSignal(
            this, &VeskRegistry::fetched, [awaited](int fetch, bool) { return fetch == awaited; });
        co_return done &&std::get<1>(*done);
    }
    co_return co_await runFetch(++m_fetchesStarted);
}

QCoro::Task<bool> VeskRegistry::runFetch(int serial)
{
    QPointer<VeskRegistry> self(this);
    m_fetchUnderWay = serial;
    const bool applied = co_await fetch();
    if (!self) {
        co_return applied;
    }
    m_lastResult = applied;
    if (m_fetchUnderWay == serial) {
        m_fetchUnderWay.reset();
    }
    Q_EMIT fetched(serial, applied);
    co_return applied;
}

QCoro::Task<bool> VeskRegistry::fetch()
{
    QUrl url(m_serverBase + QStringLiteral("/static/vesk-apps.json"));
    // One address a minute, so caches on the way cannot keep serving an older copy.
    const qint64 minutes = QDateTime::currentMSecsSinceEpoch() / 60000;
    url.setQuery(QStringLiteral("t=") + QString::number(minutes));
    if (!url.isValid()) {
        co_return false;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(kFetchTimeoutMs);
    // No session: the registry is public.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QPointer<VeskRegistry> self(this);
    QNetworkReply *reply = m_client->get(request);
    co_await reply;
    reply->deleteLater();
    if (!self || reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        co_return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(reply->readAll());
    if (utf8.hasError() || !apply(text)) {
        co_return false;
    }
    co_return m_prefs.setString(kStoredKey, text);
}

} // namespace videos
