/*
 * Handles video uploads: one route reports the upload limits and category list, the other
 * publishes a video for a signed-in user who has accepted the rules. An Upload object reads the
 * body from a spooled file or from memory and splits the multipart form into parts spooled under
 * the data folder. It then validates the fields and moves the video file into the media folder, or
 * turns a pasted link into play fields. It stores a poster or draws a thumbnail, inserts the row,
 * reads it back as the user sees it, and notifies subscribers. Spooled parts that were not moved
 * are deleted when the Upload is destroyed, and placed files are deleted if the row cannot be
 * saved.
 */
#include "api/catalogue.h"
#include "api/legal_rules.h"
#include "api/routes.h"
#include "api/video_queries.h"
#include "http/multipart_reader.h"
#include "seed/pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

namespace devserver {

namespace {

// Suffixes kept for stored video files. Anything else is stored as ".bin".
const QStringList kMediaSuffixes{
    QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("mkv"),  QStringLiteral("mov"),
    QStringLiteral("mp3"), QStringLiteral("ogg"),  QStringLiteral("opus"), QStringLiteral("wav"),
    QStringLiteral("m4a"), QStringLiteral("flac")};
// Suffixes kept for stored posters. Anything else is stored as ".jpg".
const QStringList kImageSuffixes{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                 QStringLiteral("png"), QStringLiteral("webp")};

// A stored file's name: ours, with the client's suffix only when it is a known one.
QString storedName(const QString &clientName, const QStringList &suffixes, const QString &fallback)
{
    // For example, "Clip.MP4" gives "mp4", which is known, so the result is 32 hex digits +
    // ".mp4". For "clip.exe" the fallback suffix is used instead. The client's base name is never
    // used.
    const QString suffix = QFileInfo(clientName).suffix().toLower();
    return QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('.') +
           (suffixes.contains(suffix) ? suffix : fallback);
}

struct Link
{
    QString type, id, url, embedUrl, embed;
};

// How a published address plays: YouTube and Vimeo by id, anything else as a page.
std::optional<Link> linkFor(const QString &address)
{
    // Strict parsing after trimming. Anything that is not http or https with a host gives nullopt,
    // and publish turns that into a 400.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
        url.host().isEmpty()) {
        return std::nullopt;
    }
    const QString host = url.host().toLower();
    if (host.endsWith(QLatin1String("youtube.com")) || host == QLatin1String("youtu.be")) {
        const QString id = host == QLatin1String("youtu.be")
                               ? url.path().mid(1)
                               : QUrlQuery(url).queryItemValue(QStringLiteral("v"));
        if (!id.isEmpty()) {
            return Link{QStringLiteral("youtube"), id, url.toString(),
                        QStringLiteral("https://www.youtube.com/embed/") + id,
                        QStringLiteral("youtube")};
        }
    }
    // The id is the last path segment. This kind gets no embed URL.
    if (host.endsWith(QLatin1String("vimeo.com"))) {
        const QString id = url.path().section(QLatin1Char('/'), -1);
        if (!id.isEmpty()) {
            return Link{QStringLiteral("vimeo"), id, url.toString(), {}, QStringLiteral("vimeo")};
        }
    }
    // Any other valid address plays as a generic embed, with the address as both the play URL and
    // the embed URL.
    return Link{
        QStringLiteral("embed"), {}, url.toString(), url.toString(), QStringLiteral("embed")};
}

class Upload
{
public:
    Upload(ServerContext &context, const User &user) : m_context(context), m_user(user) {}
    // Runs on every exit path, including errors. Parts moved by keep have an empty storedPath and
    // are left alone.
    ~Upload()
    {
        for (const FormDataPart &part : std::as_const(m_parts)) {
            if (!part.storedPath.isEmpty()) {
                QFile::remove(part.storedPath); // whatever was not moved into place
            }
        }
    }

    Response run(const Request &request)
    {
        QFile spooled(request.bodyFile);
        QBuffer inMemory;
        inMemory.setData(request.body);
        // A spooled body file takes priority. An empty bodyFile means the whole body is in memory.
        QIODevice &body = request.bodyFile.isEmpty() ? static_cast<QIODevice &>(inMemory) : spooled;
        if (!body.open(QIODevice::ReadOnly)) {
            return Response::error(500, QStringLiteral("The upload could not be read."));
        }
        // Parts are spooled under the data folder's "spool" subfolder. A malformed or cut-off form
        // gives nullopt and a 400.
        auto parts = readMultipart(body, request.header("content-type"),
                                   QDir(m_context.dataDir()).filePath(QStringLiteral("spool")));
        if (!parts) {
            return Response::error(400, QStringLiteral("The upload was incomplete. Try again."));
        }
        // The parts are stored before publish so the destructor can remove their spool files
        // whatever publish returns.
        m_parts = *parts;
        return publish();
    }

private:
    // Never a null text: that would be bound as NULL into a column that allows none.
    QString text(const char *name) const
    {
        for (const FormDataPart &part : m_parts) {
            if (!part.isFile && part.name == name) {
                const QString value = QString::fromUtf8(part.value).trimmed();
                // Uses the first non-file part with this name. Absent and empty fields both give
                // an empty, non-null string.
                return value.isNull() ? QStringLiteral("") : value;
            }
        }
        return QStringLiteral("");
    }

    FormDataPart *file(const char *name)
    {
        for (FormDataPart &part : m_parts) {
            // Zero-byte file parts are skipped, so an empty file input counts as no file.
            if (part.isFile && part.name == name && part.size > 0) {
                return &part;
            }
        }
        return nullptr;
    }

    // Moves an uploaded part into the media folder; its path under "/media/".
    QString keep(FormDataPart &part, const QStringList &suffixes, const QString &fallback)
    {
        const QString name =
            QStringLiteral("uploads/") + storedName(part.fileName, suffixes, fallback);
        const QString target = QDir(m_context.mediaDir()).filePath(name);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // On failure the part keeps its storedPath, so the destructor removes the spooled file.
        if (!QFile::rename(part.storedPath, target)) {
            return {};
        }
        // Cleared so the destructor does not delete the moved file. The target is recorded so a
        // failed save can remove it.
        part.storedPath.clear();
        m_published << target;
        return name;
    }

    Response publish()
    {
        const QString title = text("title");
        // A missing category becomes "Other" and a missing visibility becomes "public", and both
        // must then be in the allowed lists.
        const QString category =
            text("category").isEmpty() ? QStringLiteral("Other") : text("category");
        const QString visibility =
            text("visibility").isEmpty() ? QStringLiteral("public") : text("visibility");
        const QString address = text("url");
        FormDataPart *video = file("video_file");
        // All checks run before any file is moved, so a 400 here leaves nothing in the media
        // folder.
        if (title.isEmpty()) {
            return Response::error(400, QStringLiteral("Give the video a title."));
        }
        if (title.size() > 200) {
            return Response::error(400, QStringLiteral("This title is too long."));
        }
        if (!videoCategories().contains(category) || !videoVisibilities().contains(visibility)) {
            return Response::error(400,
                                   QStringLiteral("Choose a category and who can see the video."));
        }
        if (!video && address.isEmpty()) {
            return Response::error(400, QStringLiteral("Choose a file or paste a link."));
        }
        // The flags are true only for the exact text "1". The remaining columns depend on whether
        // a file or a link is used.
        QVariantMap row{{QStringLiteral("owner_id"), m_user.id},
                        {QStringLiteral("title"), title},
                        {QStringLiteral("description"), text("description")},
                        {QStringLiteral("tags"), text("tags")},
                        {QStringLiteral("category"), category},
                        {QStringLiteral("visibility"), visibility},
                        {QStringLiteral("is_short"), text("is_short") == QLatin1String("1")},
                        {QStringLiteral("is_live"), text("is_live") == QLatin1String("1")},
                        {QStringLiteral("ai_made"), text("ai_made") == QLatin1String("1")},
                        {QStringLiteral("created_at"), nowText()}};
        // A file takes priority, and the link is ignored when both are sent.
        if (video) {
            const QString stored = keep(*video, kMediaSuffixes, QStringLiteral("bin"));
            if (stored.isEmpty()) {
                return Response::error(500, QStringLiteral("The file could not be stored."));
            }
            row.insert({{QStringLiteral("src"), QStringLiteral("up")},
                        {QStringLiteral("play_type"), QStringLiteral("file")},
                        {QStringLiteral("media_file"), stored},
                        {QStringLiteral("play_url"), QStringLiteral("/media/") + stored}});
        } else {
            const auto link = linkFor(address);
            if (!link) {
                return Response::error(400, QStringLiteral("That link does not look right."));
            }
            row.insert({{QStringLiteral("src"), QStringLiteral("ext")},
                        {QStringLiteral("play_type"), link->type},
                        {QStringLiteral("play_url"), link->url},
                        {QStringLiteral("embed"), link->embed},
                        {QStringLiteral("play_id"), link->id.isEmpty() ? QVariant() : link->id},
                        {QStringLiteral("embed_url"),
                         link->embedUrl.isEmpty() ? QVariant() : link->embedUrl}});
        }
        // A poster image is used when one was uploaded. Otherwise a thumbnail is drawn from the
        // title.
        if (FormDataPart *poster = file("poster_file")) {
            row.insert(QStringLiteral("thumb"),
                       QStringLiteral("/media/") +
                           keep(*poster, kImageSuffixes, QStringLiteral("jpg")));
        } else {
            const QString thumb = QStringLiteral("thumbs/") +
                                  QUuid::createUuid().toString(QUuid::Id128) +
                                  QStringLiteral(".jpg");
            // The path is recorded before drawing, so a failed save removes the drawn thumbnail
            // too.
            m_published << QDir(m_context.mediaDir()).filePath(thumb);
            drawThumbnail(m_published.last(), title, QColor(0xFF3D5A));
            row.insert(QStringLiteral("thumb"), QStringLiteral("/media/") + thumb);
        }
        // The row is read back through the visibility query. A failed insert, or a row this user
        // cannot see, is treated as not saved.
        const qint64 id = insert(row);
        VideoQueries q{m_context};
        const auto saved = id > 0 ? q.visibleVideo(id, m_user) : std::nullopt;
        if (!saved) {
            // Deletes the stored video, poster and thumbnail. Spooled parts are left for the
            // destructor.
            for (const QString &path : std::as_const(m_published)) {
                QFile::remove(path); // no row points at them
            }
            return Response::error(500, QStringLiteral("The video could not be saved."));
        }
        notifySubscribers(id);
        return Response::json(Json{{"video", q.cards({*saved}, m_user)[0]}});
    }

    qint64 insert(const QVariantMap &row)
    {
        QStringList marks;
        // One "?" per column. QVariantMap keys and values come out in the same sorted key order,
        // so each value lines up with its column. The column names come only from the fixed keys
        // set in publish.
        for (qsizetype i = 0; i < row.size(); ++i) {
            marks << QStringLiteral("?");
        }
        return m_context.db().run(
            QStringLiteral("INSERT INTO videos (%1) VALUES (%2)")
                .arg(row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            row.values());
    }

    void notifySubscribers(qint64 videoId)
    {
        // Adds one unseen notification for each subscriber of the uploader's channel. The
        // parameters are, in order, the video id, the time and the channel id.
        m_context.db().run(
            QStringLiteral("INSERT INTO notifications (user_id, video_id, seen, created_at) "
                           "SELECT s.user_id, ?, 0, ? FROM subscriptions s WHERE s.channel_id = ?"),
            {videoId, nowText(), m_user.id});
    }

    ServerContext &m_context;
    User m_user;
    QList<FormDataPart> m_parts;
    QStringList m_published; // files placed under the media folder for this video
};

} // namespace

void registerUploadRoutes(Router &router, ServerContext &context, qint64 maxUploadMb)
{
    router.add(
        "GET", QStringLiteral("/api/v1/videos/meta"),
        [maxUploadMb](const Request &, const Params &) {
            Json categories = Json::array();
            for (const QString &category : videoCategories()) {
                categories.push_back(utf8(category));
            }
            return Response::json(Json{{"categories", categories}, {"max_upload_mb", maxUploadMb}});
        });
    router.add(
        "POST", QStringLiteral("/api/v1/videos/upload"),
        signedIn(context, [&context](const Request &request, const Params &, const User &user) {
            if (!hasAcceptedRules(context, user)) {
                return rulesRefusal();
            }
            // The Upload is a temporary, so its destructor clears leftover spooled parts as soon
            // as run returns.
            return Upload(context, user).run(request);
        }));
}

} // namespace devserver
