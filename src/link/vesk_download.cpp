#include "vesk_download.h"

#include "utils/file_digest.h"
#include "utils/signal_wait.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <qcoronetworkreply.h>
#include <thread>

namespace videos {

struct VeskDownloads::Fetched
{
    QString digest;              // of the body written
    std::optional<QUrl> movedTo; // a redirect: nothing was written
};

namespace {

// What the reply holds at most before the disk takes it, so a slow disk holds the
// connection back instead of the whole package piling up in memory.
constexpr qint64 kReadBufferBytes = 1 << 20;

// How many redirects a package may take before it counts as lost.
constexpr int kMaxRedirects = 5;

using Fetched = VeskDownloads::Fetched;

// Writes a body's chunks to a file and hashes them on a thread of its own, so the disk and
// the digest overlap the network instead of adding to it. A few buffers go round between
// the two threads: the memory stays bounded and nothing is allocated per chunk.
class DiskPipe
{
public:
    static constexpr qsizetype kBufferBytes = 1 << 20;
    static constexpr int kBuffers = 6;

    explicit DiskPipe(QFile &file) : m_file(file), m_thread([this] { run(); }) {}
    ~DiskPipe() { finish(); }
    DiskPipe(const DiskPipe &) = delete;
    DiskPipe &operator=(const DiskPipe &) = delete;

    // An empty buffer of kBufferBytes to fill; waits while every buffer is queued.
    QByteArray take()
    {
        std::unique_lock lock(m_mutex);
        if (m_free.empty() && m_made < kBuffers) {
            ++m_made;
            return QByteArray(kBufferBytes, Qt::Uninitialized);
        }
        m_changed.wait(lock, [this] { return !m_free.empty(); });
        QByteArray buffer = std::move(m_free.front());
        m_free.pop_front();
        buffer.resize(kBufferBytes); // within its capacity: no allocation
        return buffer;
    }
    void put(QByteArray filled)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_full.push_back(std::move(filled));
        }
        m_changed.notify_all();
    }
    bool failed() const
    {
        const std::lock_guard lock(m_mutex);
        return m_failed;
    }
    // Waits for every chunk put; whether all were written. The digest is of what was.
    bool finish()
    {
        if (m_thread.joinable()) {
            {
                const std::lock_guard lock(m_mutex);
                m_closed = true;
            }
            m_changed.notify_all();
            m_thread.join();
            m_digest = m_hash.hexResult();
        }
        return !m_failed;
    }
    const QString &digest() const { return m_digest; }

private:
    void run()
    {
        for (;;) {
            QByteArray chunk;
            bool failed = false;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_full.empty() || m_closed; });
                if (m_full.empty()) {
                    return;
                }
                chunk = std::move(m_full.front());
                m_full.pop_front();
                failed = m_failed;
            }
            if (!failed && m_file.write(chunk) != chunk.size()) {
                failed = true;
            }
            if (!failed) {
                m_hash.addData(chunk);
            }
            {
                const std::lock_guard lock(m_mutex);
                m_failed = failed;
                m_free.push_back(std::move(chunk));
            }
            m_changed.notify_all();
        }
    }

    QFile &m_file;
    Sha256 m_hash;
    QString m_digest;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_full, m_free;
    int m_made = 0;
    bool m_closed = false;
    bool m_failed = false;
    std::thread m_thread; // last: it starts once everything above is ready
};

// Runs a reply to its end, writing its body to `part` as it comes. Throws on a status
// other than 200 or a redirect, a time-out, a cut, a failed write or a body longer than the
// `offered` size (when above 0), which ends the reply as soon as it shows.
class BodyWriter
{
public:
    BodyWriter(QNetworkReply *reply, QFile &part, std::function<void(double)> progress,
               qint64 offered, VeskDownloads::Limits limits)
        : m_reply(reply), m_part(part), m_progress(std::move(progress)), m_offered(offered),
          m_expected(offered), m_limits(limits)
    {
    }
    QCoro::Task<Fetched> run();

private:
    bool takeChunk();

    QPointer<QNetworkReply> m_reply;
    QFile &m_part;
    std::function<void(double)> m_progress;
    qint64 m_offered;
    qint64 m_expected;
    VeskDownloads::Limits m_limits;
    DiskPipe m_pipe{m_part};
    qint64 m_received = 0;
    bool m_headersSeen = false;
    bool m_tooLong = false;
};

bool BodyWriter::takeChunk()
{
    while (m_reply->bytesAvailable() > 0) {
        QByteArray buffer = m_pipe.take();
        // One byte past the offered size is enough to know the body is not the package.
        const qint64 room = m_offered > 0 ? m_offered + 1 - m_received : buffer.size();
        const qint64 read = m_reply->read(buffer.data(), std::min<qint64>(buffer.size(), room));
        buffer.resize(std::max<qint64>(read, 0));
        m_pipe.put(std::move(buffer)); // an empty one just goes round
        if (read <= 0) {
            break;
        }
        m_received += read;
        if (m_offered > 0 && m_received > m_offered) {
            m_tooLong = true;
            return false;
        }
    }
    if (m_expected > 0 && m_progress) {
        m_progress(std::min(1.0, double(m_received) / double(m_expected)));
    }
    return !m_pipe.failed();
}

QCoro::Task<Fetched> BodyWriter::run()
{
    QTimer deadline;
    deadline.setSingleShot(true);
    QNetworkReply *reply = m_reply;
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(m_limits.headersMs);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        m_headersSeen = true;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200 && (status < 300 || status >= 400)) {
            reply->abort();
            return;
        }
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (m_offered > 0 && length > m_offered) {
            m_tooLong = true;
            reply->abort();
            return;
        }
        if (length > 0) {
            m_expected = length;
        }
        deadline.start(m_limits.stallMs);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (!takeChunk()) {
            reply->abort();
            return;
        }
        deadline.start(m_limits.stallMs);
    });
    co_await reply;
    if (reply->error() == QNetworkReply::NoError) {
        takeChunk(); // whatever came with the end
    }
    const bool written = m_pipe.finish();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (status >= 300 && status < 400 && reply->error() == QNetworkReply::NoError &&
        !location.isEmpty()) {
        co_return Fetched{{}, reply->url().resolved(location)};
    }
    if (m_headersSeen && status != 200) {
        throw VeskDownloadError("HTTP " + std::to_string(status));
    }
    if (m_tooLong) {
        throw VeskDownloadError("larger than the package offered");
    }
    if (!written) {
        throw VeskDownloadError("could not write the package");
    }
    if (reply->error() != QNetworkReply::NoError) {
        throw VeskDownloadError(reply->errorString().toStdString());
    }
    co_return Fetched{m_pipe.digest(), std::nullopt};
}

} // namespace

VeskDownloads::VeskDownloads(QNetworkAccessManager *client, QString folder, QObject *parent)
    : VeskDownloads(client, std::move(folder), Limits{}, parent)
{
}

VeskDownloads::VeskDownloads(QNetworkAccessManager *client, QString folder, Limits limits,
                             QObject *parent)
    : QObject(parent), m_client(client), m_folder(std::move(folder)), m_limits(limits)
{
}

QCoro::Task<QString> VeskDownloads::download(VeskUpdate offer, std::function<void(double)> progress)
{
    const std::optional<QString> name = veskPackageName(offer.zip);
    if (!name || !veskFetchableUrl(QUrl(offer.zip))) {
        throw VeskDownloadError("not a package to fetch");
    }
    if (m_underWay.contains(*name)) {
        co_return co_await awaitOther(*name, std::move(progress));
    }
    m_underWay << *name;
    const QPointer<VeskDownloads> self(this);
    const auto relay = relayProgress(*name, std::move(progress));
    QString path;
    QString error;
    try {
        path = co_await fetch(std::move(offer), *name);
    } catch (const VeskDownloadError &failure) {
        error = QString::fromUtf8(failure.what());
    }
    if (self) {
        disconnect(relay);
        m_underWay.removeAll(*name);
        Q_EMIT finished(*name, path, error); // every waiter hears how it ended
    }
    if (path.isEmpty()) {
        throw VeskDownloadError(error.toStdString());
    }
    co_return path;
}

QMetaObject::Connection VeskDownloads::relayProgress(const QString &name,
                                                     std::function<void(double)> progress)
{
    return connect(this, &VeskDownloads::progressed, this,
                   [progress = std::move(progress), name](const QString &package, double at) {
                       if (progress && package == name) {
                           progress(at);
                       }
                   });
}

QCoro::Task<QString> VeskDownloads::awaitOther(QString name, std::function<void(double)> progress)
{
    const auto relay = relayProgress(name, std::move(progress));
    // Named, not a temporary inside co_await: GCC 12 destroys such temporaries twice.
    const auto ours = [name](const QString &package, const QString &, const QString &) {
        return package == name;
    };
    const auto done = co_await waitForSignal(this, &VeskDownloads::finished, ours);
    disconnect(relay);
    if (!done || std::get<1>(*done).isEmpty()) {
        throw VeskDownloadError(done ? std::get<2>(*done).toStdString() : "stopped");
    }
    co_return std::get<1>(*done);
}

QCoro::Task<QString> VeskDownloads::fetch(VeskUpdate offer, QString name)
{
    if (!QDir().mkpath(m_folder)) {
        throw VeskDownloadError("no folder for updates");
    }
    removeOldPackages(offer.app.id, name);
    const QString path = QDir(m_folder).filePath(name);
    if (isComplete(path, offer)) {
        co_return path; // already here from an earlier run
    }
    QFile part(path + QStringLiteral(".part"));
    try {
        co_await fetchInto(part, std::move(offer), name);
    } catch (...) {
        part.close();
        part.remove(); // a failed download leaves nothing behind
        throw;
    }
    QFile::remove(path);
    if (!part.rename(path)) {
        part.remove();
        throw VeskDownloadError("could not put the package in place");
    }
    co_return path;
}

QCoro::Task<> VeskDownloads::fetchInto(QFile &part, VeskUpdate offer, QString name)
{
    QUrl from(offer.zip);
    Fetched fetched;
    for (int hop = 0;; ++hop) {
        // Each hop starts the partial file afresh; a redirect writes nothing to it.
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw VeskDownloadError("could not open the partial package");
        }
        fetched = co_await fetchOnce(from, part, name, offer.size);
        if (!fetched.movedTo) {
            break;
        }
        part.close();
        // A redirect may only lead where the package could have been fetched from at first.
        if (hop + 1 >= kMaxRedirects || !veskFetchableUrl(*fetched.movedTo)) {
            throw VeskDownloadError("redirected where no package is fetched from");
        }
        from = *fetched.movedTo;
    }
    const qint64 received = part.size();
    part.close();
    if (offer.size > 0 && received != offer.size) {
        throw VeskDownloadError("incomplete download");
    }
    if (!offer.sha256.isEmpty() && fetched.digest != offer.sha256) {
        throw VeskDownloadError("the package is not the one offered");
    }
}

QCoro::Task<VeskDownloads::Fetched> VeskDownloads::fetchOnce(QUrl url, QFile &part, QString name,
                                                             qint64 size)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Redirects are followed here, one checked hop at a time.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_client->get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    const QPointer<VeskDownloads> self(this);
    BodyWriter writer(
        reply, part,
        [this, self, name](double at) {
            if (self) {
                Q_EMIT progressed(name, at);
            }
        },
        size, m_limits);
    try {
        Fetched fetched = co_await writer.run();
        reply->deleteLater();
        co_return fetched;
    } catch (...) {
        reply->deleteLater();
        throw;
    }
}

bool VeskDownloads::isComplete(const QString &path, const VeskUpdate &offer) const
{
    const QFileInfo file(path);
    if (!file.isFile() || (offer.size > 0 && file.size() != offer.size)) {
        return false;
    }
    if (!offer.sha256.isEmpty() && sha256OfFile(path) != offer.sha256) {
        QFile::remove(path);
        return false;
    }
    return true;
}

void VeskDownloads::removeOldPackages(const QString &appId, const QString &keep) const
{
    const QDir dir(m_folder);
    for (const QString &file : dir.entryList(QDir::Files)) {
        if (file.startsWith(appId + QLatin1Char('-')) && file != keep &&
            !file.endsWith(QLatin1String(".ps1"))) {
            QFile::remove(dir.filePath(file)); // an old package, or a part of one
        }
    }
}

} // namespace videos
