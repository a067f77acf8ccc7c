#include "vesk_registry.h"

#include "api/api.h"
#include "api/coerce.h"
#include "store/preferences.h"
#include "utils/signal_wait.h"
#include "vesk_update.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>

namespace videos {

namespace {

const QString kOldStoredKey = QStringLiteral("vesk.registry");
// The stored copy's name tells how it came: offers are read only from a secure one.
const QString kSecureDoc = QStringLiteral("registry.json");
const QString kPlainDoc = QStringLiteral("registry.plain.json");

// An object, null or absent.
bool objectOrNothing(const Json &app, const char *key)
{
    const Json &value = coerce::member(app, key);
    return value.is_null() || value.is_object();
}

} // namespace

std::optional<QList<VeskApp>> veskReadRegistry(const Json &document)
{
    if (!document.is_object()) {
        return std::nullopt;
    }
    const Json &list = coerce::member(document, "apps");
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

VeskRegistry::VeskRegistry(Preferences &prefs, QNetworkAccessManager *client, QString serverBase,
                           QObject *parent)
    : QObject(parent), m_prefs(prefs), m_docs(prefs), m_client(client),
      m_serverBase(veskServerBase(std::move(serverBase)))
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

bool VeskRegistry::apply(const QByteArray &document, bool secure)
{
    const std::optional<Json> parsed = readJson(document);
    return parsed && applyParsed(*parsed, secure);
}

bool VeskRegistry::applyParsed(const Json &document, bool secure)
{
    std::optional<QList<VeskApp>> apps = veskReadRegistry(document);
    if (!apps || apps->size() < 2) {
        return false; // a list of one app is a broken registry, never the suite
    }
    if (!secure) {
        for (VeskApp &app : *apps) {
            app.windows.reset();
        }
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
    if (m_loaded) {
        co_return;
    }
    if (m_loading) {
        // Every caller of the run shares the one read.
        const auto any = [] { return true; };
        co_await waitForSignal(this, &VeskRegistry::storedRead, any);
        co_return;
    }
    co_await loadCached();
}

QCoro::Task<> VeskRegistry::loadCached()
{
    m_loading = true;
    const QPointer<VeskRegistry> self(this);
    // How an earlier build's copy came is not known: it lists apps but offers nothing.
    veskMoveDocOutOfPrefs(m_prefs, m_docs, kOldStoredKey, kPlainDoc, kFetchLimits.maxBytes);
    bool secure = true;
    std::optional<QByteArray> stored = m_docs.read(kSecureDoc, kFetchLimits.maxBytes);
    if (!stored) {
        secure = false;
        stored = m_docs.read(kPlainDoc, kFetchLimits.maxBytes);
    }
    if (stored) {
        const std::optional<Json> parsed = co_await readJsonDocument(*stored);
        if (!self) {
            co_return;
        }
        if (parsed) {
            applyParsed(*parsed, secure); // a stored copy that no longer reads is passed over
        }
    }
    m_loading = false;
    m_loaded = true;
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
    QPointer<VeskRegistry> self(this);
    const std::optional<QByteArray> body = co_await veskGet(m_client, url, kFetchLimits);
    if (!self || !body) {
        co_return false;
    }
    const std::optional<Json> parsed = co_await readJsonDocument(*body);
    // Redirects stay within the origin, so the address tells how the document came.
    const bool secure = veskFetchableUrl(url);
    if (!self || !parsed || !applyParsed(*parsed, secure)) {
        co_return false;
    }
    QFile::remove(m_docs.path(secure ? kPlainDoc : kSecureDoc));
    co_return co_await m_docs.write(secure ? kSecureDoc : kPlainDoc, *body);
}

} // namespace videos
