#pragma once

#include "api/json.h"
#include "vesk_fetch.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace videos {

class Preferences;

// The keys of the manifest's files that this build fetches, in manifest order: newer than
// this build and than the copy already downloaded (`downloaded`, key to version), and not
// asking for a newer build than this one.
QStringList veskContentToFetch(const Json &manifest, const QMap<QString, qint64> &downloaded);

// Where the file of `key` goes in `folder`: "/"-separated plain names that every system
// can hold. None for a key that could lead out of the folder or name no ordinary file.
std::optional<QString> veskContentTarget(const QString &folder, const QString &key);

// Content documents of this app kept current from the suite server: once per run the
// manifest is compared with the versions downloaded, and each newer document is checked
// (size, UTF-8 JSON) and put in place whole, a few at a time; the versions are saved once
// at the end. Failures are silent and keep the old copy.
class VeskContent : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the app's own")
    // Goes up by one after each refresh that replaced a document.
    Q_PROPERTY(int version READ version NOTIFY versionChanged)

public:
    // A manifest lists a few dozen documents in a few KB.
    static constexpr VeskLimits kManifestLimits{20000, 1024 * 1024};
    static constexpr int kMaxEntries = 1000;
    // A document is fetched only up to its declared size, and none is declared past this.
    static constexpr int kFileTimeoutMs = 90000;
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr int kParallelFetches = 3;

    VeskContent(Preferences &prefs, QNetworkAccessManager *client, QString serverBase,
                QString folder, QObject *parent = nullptr);

    // "vesk_content" in the application's own data folder.
    static QString defaultFolder();

    // The run's one refresh, started by the first call and shared by every later one: the
    // number of documents replaced.
    QCoro::Task<int> refresh();

    int version() const { return m_version; }
    const QString &folder() const { return m_folder; }
    // The versions of the documents downloaded; empty when the stored text does not read.
    QMap<QString, qint64> versions() const;

Q_SIGNALS:
    void versionChanged();
    void refreshed(int replaced);

private:
    struct Queue;
    QCoro::Task<int> run();
    // Takes the next due document off the queue until none is left.
    QCoro::Task<> drain(std::shared_ptr<Queue> queue);
    // Fetches, checks and puts in place the document of a manifest entry at `target`.
    QCoro::Task<bool> fetchFile(QString target, Json entry);
    void saveVersions(const QMap<QString, qint64> &versions);
    QString contentUrl(const QString &path) const;

    Preferences &m_prefs;
    QNetworkAccessManager *m_client;
    QString m_serverBase;
    QString m_folder;
    int m_version = 0;
    bool m_running = false;
    std::optional<int> m_result;
};

} // namespace videos
