#include "api/file_response.h"
#include "api/routes.h"
#include "server_context.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace devserver {

namespace {

struct ByteRange
{
    qint64 first = 0;
    qint64 last = -1;
};

// One "bytes=" range of a file of `size` bytes; none when it cannot be satisfied.
// A missing or unreadable header means the whole file.
std::optional<ByteRange> parseRange(const QByteArray &header, qint64 size)
{
    ByteRange whole{0, size - 1};
    if (header.isEmpty()) {
        return whole;
    }
    if (!header.startsWith("bytes=") || header.contains(',')) {
        return whole; // other units and multiple ranges: answer the whole file
    }
    const QByteArray bounds = header.mid(6).trimmed();
    const qsizetype dash = bounds.indexOf('-');
    if (dash < 0) {
        return whole;
    }
    bool okFirst = false, okLast = false;
    const qint64 first = bounds.left(dash).toLongLong(&okFirst);
    const qint64 last = bounds.mid(dash + 1).toLongLong(&okLast);
    if (!okFirst && okLast) { // the last N bytes
        if (last <= 0) {
            return std::nullopt;
        }
        return ByteRange{std::max<qint64>(0, size - last), size - 1};
    }
    if (!okFirst || first < 0 || first >= size || (okLast && last < first)) {
        return std::nullopt;
    }
    return ByteRange{first, okLast ? std::min(last, size - 1) : size - 1};
}

// A file under `root` named by a request path, or none: no "..", no absolute paths,
// nothing outside the folder.
std::optional<QString> fileUnder(const QString &root, const QString &relative)
{
    if (relative.isEmpty() || relative.contains(QLatin1Char('\\')) ||
        relative.startsWith(QLatin1Char('/')) ||
        relative.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
        return std::nullopt;
    }
    const QString base = QDir(root).canonicalPath();
    const QString path = QFileInfo(QDir(root).filePath(relative)).canonicalFilePath();
    if (base.isEmpty() || path.isEmpty() || !path.startsWith(base + QLatin1Char('/')) ||
        !QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    return path;
}

// The client's copy is the file as it is now: by its tag, or else by its date.
bool clientHasCurrent(const Request &request, const QByteArray &etag, const QDateTime &modified)
{
    const QByteArray noneMatch = request.header("if-none-match");
    if (!noneMatch.isEmpty()) {
        for (QByteArray tag : noneMatch.split(',')) {
            tag = tag.trimmed();
            if (tag.startsWith("W/")) {
                tag = tag.mid(2); // a weak comparison is enough for a GET
            }
            if (tag == etag || tag == "*") {
                return true;
            }
        }
        return false;
    }
    const QByteArray since = request.header("if-modified-since");
    if (since.isEmpty()) {
        return false;
    }
    const QDateTime date = parseHttpDate(since);
    return date.isValid() && modified.toSecsSinceEpoch() <= date.toSecsSinceEpoch();
}

} // namespace

Response fileResponse(const QString &root, const QString &relative, const Request &request)
{
    const auto path = fileUnder(root, relative);
    if (!path) {
        return Response::error(404, QStringLiteral("Not found."));
    }
    const QFileInfo info(*path);
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    const QByteArray etag = '"' + QByteArray::number(size, 16) + '-' +
                            QByteArray::number(modified.toMSecsSinceEpoch(), 16) + '"';
    const QByteArray type =
        QMimeDatabase().mimeTypeForFile(*path, QMimeDatabase::MatchExtension).name().toLatin1();
    Response r;
    r.contentType = type;
    r.headers.append(QPair<QByteArray, QByteArray>("Accept-Ranges", "bytes"));
    // Media files rarely change under the same name: let clients keep them, and check
    // cheaply once they are stale.
    r.headers.append(QPair<QByteArray, QByteArray>("Cache-Control", "public, max-age=604800"));
    r.headers.append(QPair<QByteArray, QByteArray>("ETag", etag));
    r.headers.append(QPair<QByteArray, QByteArray>("Last-Modified", httpDate(modified)));
    if (clientHasCurrent(request, etag, modified)) {
        r.status = 304;
        r.contentType.clear();
        return r;
    }
    const QByteArray rangeHeader = request.header("range");
    const auto range = parseRange(rangeHeader, size);
    if (!range) {
        r = Response::error(416, QStringLiteral("Range not satisfiable."));
        r.headers.append(
            QPair<QByteArray, QByteArray>("Content-Range", "bytes */" + QByteArray::number(size)));
        return r;
    }
    r.filePath = *path;
    r.fileOffset = range->first;
    r.fileLength = size == 0 ? 0 : range->last - range->first + 1;
    if (!rangeHeader.isEmpty() &&
        (range->first > 0 || range->last < size - 1 || rangeHeader.startsWith("bytes="))) {
        r.status = 206;
        r.headers.append(QPair<QByteArray, QByteArray>(
            "Content-Range", "bytes " + QByteArray::number(range->first) + '-' +
                                 QByteArray::number(range->last) + '/' + QByteArray::number(size)));
    }
    return r;
}

void registerMediaRoutes(Router &router, ServerContext &context)
{
    router.add("GET", QStringLiteral("/media/{*file}"),
               [&context](const Request &request, const Params &params) {
                   return fileResponse(context.mediaDir(), params.value(QStringLiteral("file")),
                                       request);
               });
}

} // namespace devserver
