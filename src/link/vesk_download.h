#pragma once

#include "vesk_update.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

class QFile;
class QNetworkAccessManager;

namespace videos {

// Why a package could not be had; the text is for logs, never shown.
class VeskDownloadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Fetches update packages into one folder, streaming to disk. A package becomes its file
// only once it is whole and checked (size, digest); until then it is "<name>.part", which a
// failure deletes. A body longer than the offered size ends the download at once. Each
// package is fetched once at a time: a second caller for the same file waits for the
// first download and sees its progress.
class VeskDownloads : public QObject
{
    Q_OBJECT

public:
    // What one request brought: the body's digest, or where it was redirected.
    struct Fetched;

    struct Limits
    {
        int headersMs = 30000; // until the status line and headers have arrived
        int stallMs = 60000;   // between two chunks of the body
    };

    VeskDownloads(QNetworkAccessManager *client, QString folder, QObject *parent = nullptr);
    VeskDownloads(QNetworkAccessManager *client, QString folder, Limits limits,
                  QObject *parent = nullptr);

    const QString &folder() const { return m_folder; }

    // The package's full path; throws VeskDownloadError. `progress` gets the fraction
    // received, when the total is known.
    QCoro::Task<QString> download(VeskUpdate offer, std::function<void(double)> progress = {});

Q_SIGNALS:
    void progressed(const QString &package, double fraction);
    void finished(const QString &package, const QString &path, const QString &error);

private:
    QCoro::Task<QString> fetch(VeskUpdate offer, QString name);
    // The body, after any redirects, into `part`, checked against the offer.
    QCoro::Task<> fetchInto(QFile &part, VeskUpdate offer, QString name);
    // One request; the body goes to `part`, a redirect's target comes back.
    QCoro::Task<Fetched> fetchOnce(QUrl url, QFile &part, QString name, qint64 size);
    QCoro::Task<QString> awaitOther(QString name, std::function<void(double)> progress);
    QMetaObject::Connection relayProgress(const QString &name,
                                          std::function<void(double)> progress);
    void removeOldPackages(const QString &appId, const QString &keep) const;
    bool isComplete(const QString &path, const VeskUpdate &offer) const;

    QNetworkAccessManager *m_client;
    QString m_folder;
    Limits m_limits;
    QStringList m_underWay;
};

} // namespace videos
