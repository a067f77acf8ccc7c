/*
 * Carries out single requests to the suite server and keeps the suite's documents as files beside
 * the preferences. veskExchange builds a cookieless GET or POST and hangs size, redirect and time
 * limits on the reply as signal handlers. It waits for the reply and returns status and body only
 * when every limit held; veskGet narrows that to the body of a 200. VeskDocs maps document names
 * into a folder derived from the settings file. VeskDocs::write and veskMoveDocOutOfPrefs both go
 * through saveFile, which replaces a file whole; veskSaveFile runs it on a QtConcurrent pool
 * thread.
 */
#include "vesk_fetch.h"

#include "store/preferences.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoronetworkreply.h>

namespace videos {

namespace {

int defaultPort(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// Cuts the reply once it has (or announces) more than `maxBytes`: a body past the limit is
// refused anyway, so it need not arrive first.
void limitSize(QNetworkReply *reply, qint64 maxBytes)
{
    // Qt reports the total as -1 when the length is unknown, so then only the received count can
    // trip the limit.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes](qint64 received, qint64 total) {
                         if (received > maxBytes || total > maxBytes) {
                             reply->abort();
                         }
                     });
    // The announced Content-Length is checked as soon as the headers arrive, before any body is
    // read.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) {
            reply->abort();
        }
    });
}

// Follows a redirect only within the request's own origin.
void limitRedirects(QNetworkReply *reply, const QUrl &origin)
{
    // Under UserVerifiedRedirectPolicy the reply waits until redirectAllowed is emitted. The
    // target is resolved against the first request's address, and leaving its origin aborts the
    // reply, which veskExchange turns into none.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, origin](const QUrl &to) {
        if (veskSameOrigin(origin, origin.resolved(to))) {
            Q_EMIT reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
}

// Below 200 are the transport's own failures (cancelled included); above, the client's
// translation of a status that the answer carries itself.
bool transportFailed(const QNetworkReply *reply)
{
    // OperationCanceledError, raised by an abort from a limit or the timer, falls in this range,
    // so a cut reply counts as failed. A 404 does not, and its status goes back to the caller.
    const QNetworkReply::NetworkError error = reply->error();
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

bool saveFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed open, short
    // write or commit leaves the earlier file as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

QString veskServerBase(QString url)
{
    url = url.trimmed();
    while (url.endsWith(QLatin1Char('/'))) {
        url.chop(1);
    }
    return url;
}

bool veskSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           defaultPort(a) == defaultPort(b);
}

QCoro::Task<std::optional<VeskAnswer>> veskExchange(QNetworkAccessManager *client, QUrl url,
                                                    VeskLimits limits,
                                                    std::optional<QByteArray> jsonBody)
{
    // Anything but an http or https address with a host is refused before a request is made.
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        co_return std::nullopt;
    }
    QNetworkRequest request(url);
    // Suite documents are public: no session goes with them, none comes back.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = nullptr;
    if (jsonBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        reply = client->post(request, *jsonBody);
    } else {
        reply = client->get(request);
    }
    // If the reply is destroyed while it is awaited, the guard turns null and nothing of the reply
    // is touched afterwards.
    const QPointer<QNetworkReply> guard(reply);
    limitSize(reply, limits.maxBytes);
    limitRedirects(reply, url);
    // The timer uses the reply as its context, so it covers the whole exchange and is dropped once
    // the reply is deleted.
    QTimer::singleShot(limits.timeoutMs, reply, &QNetworkReply::abort);
    co_await reply;
    if (!guard) {
        co_return std::nullopt;
    }
    // Deletion is deferred, so the reply can still be read below.
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply without an HTTP status never got an answer.
    if (transportFailed(reply) || !status.isValid()) {
        co_return std::nullopt;
    }
    QByteArray body = reply->readAll();
    // The body actually read is checked again, in case it passed the limit without a handler
    // cutting it.
    if (body.size() > limits.maxBytes) {
        co_return std::nullopt;
    }
    co_return VeskAnswer{status.toInt(), std::move(body)};
}

QCoro::Task<std::optional<QByteArray>> veskGet(QNetworkAccessManager *client, QUrl url,
                                               VeskLimits limits)
{
    std::optional<VeskAnswer> answer = co_await veskExchange(client, std::move(url), limits);
    // Any other status, such as 404, gives none, like a failed exchange.
    if (!answer || answer->status != 200) {
        co_return std::nullopt;
    }
    co_return std::move(answer->body);
}

VeskDocs::VeskDocs(const Preferences &prefs)
{
    // Named after the settings file, so each store (a test's too) has documents of its own.
    const QFileInfo settings(prefs.filePath());
    // For example, a settings file "/conf/videos.ini" gives the folder "/conf/videos_vesk_docs".
    m_folder =
        settings.absoluteDir().filePath(settings.completeBaseName() + QStringLiteral("_vesk_docs"));
}

std::optional<QByteArray> VeskDocs::read(const QString &name, qint64 maxBytes) const
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) {
        return std::nullopt;
    }
    // Reading one byte past the limit catches a file that grew after the size check: with maxBytes
    // 100, 101 bytes read give none.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        return std::nullopt;
    }
    return bytes;
}

QString VeskDocs::path(const QString &name) const
{
    return QDir(m_folder).filePath(name);
}

QCoro::Task<bool> VeskDocs::write(QString name, QByteArray bytes) const
{
    co_return co_await veskSaveFile(path(name), std::move(bytes));
}

QCoro::Task<bool> veskSaveFile(QString path, QByteArray bytes)
{
    // A named local: g++ 12 destroys a temporary with a destructor twice across co_await.
    const QFuture<bool> job = QtConcurrent::run(saveFile, std::move(path), std::move(bytes));
    co_return co_await job;
}

void veskMoveDocOutOfPrefs(Preferences &prefs, const VeskDocs &docs, const QString &key,
                           const QString &name, qint64 maxBytes)
{
    const std::optional<QString> old = prefs.getString(key);
    if (!old) {
        return;
    }
    const QByteArray bytes = old->toUtf8();
    // An existing readable document within the limit wins over the preferences copy. The key is
    // removed either way, so a value over the limit is dropped. saveFile runs here on the calling
    // thread, and its result is not checked.
    if (bytes.size() <= maxBytes && !docs.read(name, maxBytes)) {
        saveFile(docs.path(name), bytes); // once, at the first start of this build
    }
    prefs.remove(key);
}

} // namespace videos
