#pragma once

#include "vesk_app.h"
#include "vesk_fetch.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QNetworkAccessManager;

namespace videos {

class Preferences;

// The apps of a registry document, in order; none when its shape is wrong.
std::optional<QList<VeskApp>> veskReadRegistry(const Json &document);

// The suite's app list for this run: the copy stored at the last successful fetch, read
// once; a fresh copy fetched from the suite server at most once per run unless forced;
// the built-in list until a registry has been applied. Failures are silent: the list in
// force stays. A registry that came over plain HTTP from another machine lists apps but
// offers no update: anyone on the way could have named the package and its digest.
class VeskRegistry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the app's own")
    Q_PROPERTY(int version READ version NOTIFY versionChanged)

public:
    // The whole exchange. A real registry of a few dozen apps is a few tens of KB.
    static constexpr VeskLimits kFetchLimits{20000, 2 * 1024 * 1024};

    VeskRegistry(Preferences &prefs, QNetworkAccessManager *client, QString serverBase,
                 QObject *parent = nullptr);

    // Reads the stored copy once per run, then starts the run's fetch in the background.
    QCoro::Task<> ensure();
    // Whether a fresh registry was applied. Without `force` the first fetch of the run
    // answers every later call, and callers during a fetch share it.
    QCoro::Task<bool> refresh(bool force = false);

    // The current list, or the built-in one while none has been applied.
    const QList<VeskApp> &apps() const;
    std::optional<VeskApp> appById(const QString &id) const;
    // An empty list is ignored.
    void setApps(QList<VeskApp> apps);
    // Checks and applies a registry document; false leaves everything as it was. Without
    // `secure` its apps' update offers are dropped.
    bool apply(const QByteArray &document, bool secure = true);
    bool applyParsed(const Json &document, bool secure);
    int version() const { return m_version; }
    const QString &serverBase() const { return m_serverBase; }

Q_SIGNALS:
    void versionChanged();
    void fetched(int fetch, bool applied);
    // The stored copy has been read: the run's content refresh starts here.
    void storedRead();

private:
    QCoro::Task<> loadCached();
    QCoro::Task<bool> fetch();
    QCoro::Task<bool> runFetch(int serial);

    Preferences &m_prefs;
    VeskDocs m_docs;
    QNetworkAccessManager *m_client;
    QString m_serverBase;
    QList<VeskApp> m_apps;
    int m_version = 0;
    bool m_loaded = false;
    bool m_loading = false;
    int m_fetchesStarted = 0;
    std::optional<int> m_fetchUnderWay; // serial of the latest fetch still running
    std::optional<bool> m_lastResult;
};

} // namespace videos
