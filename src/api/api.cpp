#include "api.h"

#include "coerce.h"
#include "errors.h"
#include "multipart_upload.h"
#include "upload_source.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcApi, "videos.api", QtInfoMsg)

namespace videos {

namespace {

QByteArray encodeComponent(const QString &text)
{
    // Unreserved characters stay, a space becomes "+", everything else is %XX of UTF-8.
    QByteArray encoded = QUrl::toPercentEncoding(text, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    return encoded;
}

QString decodeComponent(QByteArray raw)
{
    raw.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

void putPair(TextPairs &pairs, const QString &key, const QString &value)
{
    for (auto &pair : pairs) {
        if (pair.first == key) {
            pair.second = value;
            return;
        }
    }
    pairs.append({key, value});
}

TextPairs parseQuery(const QByteArray &encoded)
{
    TextPairs pairs;
    for (const QByteArray &item : encoded.split('&')) {
        if (item.isEmpty()) {
            continue;
        }
        const qsizetype eq = item.indexOf('=');
        const QString key = decodeComponent(eq < 0 ? item : item.left(eq));
        const QString value = eq < 0 ? QString() : decodeComponent(item.mid(eq + 1));
        putPair(pairs, key, value);
    }
    return pairs;
}

bool isTransportFailure(QNetworkReply::NetworkError error)
{
    // Below 200 are connection and proxy failures; 200 and up are the reply's own
    // HTTP status translated by the client, which the status already tells.
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// Answers past this size are parsed on a pool thread so the window keeps drawing; smaller
// ones parse faster than the hand-over costs.
constexpr qsizetype kOffThreadBytes = 128 * 1024;

// The tree comes back in a shared pointer so that handing it over copies nothing.
std::shared_ptr<std::optional<Json>> readOnPool(QByteArray body)
{
    return std::make_shared<std::optional<Json>>(readJson(body));
}

// Whitespace alone carries no JSON value, so it reads like an empty body.
bool isBlank(const QByteArray &body)
{
    return std::all_of(body.cbegin(), body.cend(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Reads one reply's body as it comes, held to the answer limits: the reply is aborted once
// its body grows past the size or the server stays silent too long (counted between the
// reply's signals: the head, each piece of the body, each piece of the request sent), and
// the failure is kept to report in place of the abort.
class LimitedBody
{
public:
    LimitedBody(QNetworkReply *reply, AnswerLimits limits) : m_reply(reply), m_limits(limits)
    {
        // The reply holds little between two reads; what the server sends beyond waits in
        // the connection.
        reply->setReadBufferSize(kReadAhead);
        m_silence.setSingleShot(true);
        QObject::connect(&m_silence, &QTimer::timeout, &m_silence, [this] {
            stop(QNetworkReply::TimeoutError, "the server sent nothing for too long");
        });
        // Connected with the timer as context, so they end with this object.
        QObject::connect(reply, &QNetworkReply::uploadProgress, &m_silence, [this] { heard(); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_silence, [this] {
            heard();
            checkSize(m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        });
        QObject::connect(reply, &QNetworkReply::readyRead, &m_silence, [this] {
            heard();
            take();
        });
        heard();
    }

    // Why the reply was aborted here, if it was.
    const std::optional<NetworkError> &breach() const { return m_breach; }
    // Once the reply has finished: the whole body.
    QByteArray body()
    {
        take();
        return std::exchange(m_body, {});
    }

private:
    static constexpr qint64 kReadAhead = 256 * 1024;

    void heard() { m_silence.start(m_limits.silenceMs); }
    void take()
    {
        if (!m_breach) {
            // No more than the limit and one byte, so the check needs no more in memory.
            const qint64 room = m_limits.bytes + 1 - m_body.size();
            m_body += m_reply->read(std::min(m_reply->bytesAvailable(), room));
            checkSize(m_body.size());
        }
    }
    void checkSize(qint64 bytes)
    {
        if (bytes > m_limits.bytes) {
            stop(QNetworkReply::ProtocolFailure, "the answer is larger than any answer may be");
        }
    }
    void stop(QNetworkReply::NetworkError code, const char *why)
    {
        if (m_breach) {
            return;
        }
        m_breach.emplace(code, QString::fromLatin1(why));
        m_body.clear();
        m_silence.stop();
        m_reply->abort(); // nothing, once the reply has finished
    }

    QNetworkReply *m_reply;
    AnswerLimits m_limits;
    QTimer m_silence;
    QByteArray m_body;
    std::optional<NetworkError> m_breach;
};

} // namespace

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QCoro::Task<std::optional<Json>> readJsonDocument(QByteArray body)
{
    if (body.size() < kOffThreadBytes) {
        co_return readJson(body);
    }
    // Only the bytes go to the pool thread, so the job needs nothing that the caller may
    // take away. The future is a named local: g++ 12 destroys a temporary with a
    // destructor twice when it spans a co_await.
    const QFuture<std::shared_ptr<std::optional<Json>>> job = QtConcurrent::run(readOnPool, body);
    const std::shared_ptr<std::optional<Json>> parsed = co_await job;
    co_return std::move(*parsed);
}

QCoro::Task<std::optional<Json>> readJsonAnswer(QByteArray body)
{
    std::optional<Json> parsed = co_await readJsonDocument(std::move(body));
    if (!parsed || !parsed->is_object()) {
        co_return std::nullopt;
    }
    co_return parsed;
}

Api::Api(const QString &baseUrl, QNetworkAccessManager *client, QObject *parent)
    : QObject(parent), m_baseUrl(baseUrl), m_client(client)
{
    while (m_baseUrl.endsWith(QLatin1Char('/'))) {
        m_baseUrl.chop(1);
    }
    m_base = QUrl(m_baseUrl);
}

QString Api::abs(const QString &path) const
{
    if (path.isEmpty() || path.startsWith(QLatin1String("http://")) ||
        path.startsWith(QLatin1String("https://"))) {
        return path;
    }
    return path.startsWith(QLatin1Char('/')) ? m_baseUrl + path
                                             : m_baseUrl + QLatin1Char('/') + path;
}

QUrl Api::_uri(const QString &path, const TextPairs &query) const
{
    QUrl url(abs(path));
    TextPairs pairs = parseQuery(url.query(QUrl::FullyEncoded).toLatin1());
    for (const auto &[key, value] : query) {
        putPair(pairs, key, value);
    }
    pairs.removeIf([](const auto &pair) { return pair.second.isEmpty(); });
    if (pairs.isEmpty()) {
        return url;
    }
    QByteArray encoded;
    for (const auto &[key, value] : pairs) {
        if (!encoded.isEmpty()) {
            encoded += '&';
        }
        encoded += encodeComponent(key) + '=' + encodeComponent(value);
    }
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

bool Api::cookieAllowedFor(const QUrl &target) const
{
    const bool sameOrigin = target.scheme() == m_base.scheme() &&
                            target.host().compare(m_base.host(), Qt::CaseInsensitive) == 0 &&
                            target.port(-1) == m_base.port(-1);
    return sameOrigin &&
           (target.scheme() == QLatin1String("https") || isLoopbackHost(target.host()));
}

HeaderList Api::_headers(const QUrl &target) const
{
    HeaderList headers{{"Accept", "application/json"}};
    if (token && cookieAllowedFor(target)) {
        headers.append({"Cookie", cookieName.toUtf8() + '=' + token->toUtf8()});
    }
    return headers;
}

QByteArray Api::formEncode(const TextPairs &pairs)
{
    QByteArray body;
    for (const auto &[key, value] : pairs) {
        if (!body.isEmpty()) {
            body += '&';
        }
        body += encodeComponent(key) + '=' + encodeComponent(value);
    }
    return body;
}

QNetworkRequest Api::buildRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    const HeaderList headers = _headers(url);
    bool carriesCookie = false;
    for (const auto &[name, value] : headers) {
        request.setRawHeader(name, value);
        carriesCookie = carriesCookie || name == "Cookie";
    }
    // The client's own cookie jar stays out of it: the session cookie is ours to place.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // A redirect would copy the Cookie header to wherever it points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         carriesCookie ? QNetworkRequest::SameOriginRedirectPolicy
                                       : QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

QCoro::Task<Json> Api::get(QString path, TextPairs query)
{
    QNetworkReply *reply = m_client->get(buildRequest(_uri(path, query)));
    co_return co_await finish(reply, "GET", token);
}

QCoro::Task<Json> Api::postJson(QString path, Json body, TextPairs query)
{
    QNetworkRequest request = buildRequest(_uri(path, query));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    QNetworkReply *reply = m_client->post(request, QByteArray(text.data(), qsizetype(text.size())));
    co_return co_await finish(reply, "POST", token);
}

QCoro::Task<Json> Api::postForm(QString path, TextPairs fields, TextPairs query)
{
    QNetworkRequest request = buildRequest(_uri(path, query));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = m_client->post(request, formEncode(fields));
    co_return co_await finish(reply, "POST", token);
}

QCoro::Task<Json> Api::upload(TextPairs fields, UploadFiles files,
                              QPointer<UploadProgress> progress)
{
    if (progress && progress->cancelled()) {
        throw NetworkError(QNetworkReply::OperationCanceledError,
                           QStringLiteral("the upload was cancelled"));
    }
    const QUrl url = _uri(QStringLiteral("/api/v1/videos/upload"));
    // Owned here: a caller that goes away mid-upload ends the connection too.
    auto upload = std::make_unique<MultipartUpload>(url, _headers(url), m_limits);
    const std::optional<QString> sentToken = token;
    for (const auto &[name, value] : fields) {
        upload->addText(name, value);
    }
    for (const auto &[field, file] : files) {
        std::unique_ptr<QIODevice> device;
        if (file.bytes) {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(*file.bytes);
            buffer->open(QIODevice::ReadOnly);
            device = std::move(buffer);
        } else if (file.path) {
            device = std::make_unique<UploadSource>(*file.path);
            if (!device->open(QIODevice::ReadOnly)) {
                throw LocalFileError("cannot read the file to upload");
            }
        } else {
            continue;
        }
        upload->addFile(field, file.name, std::move(device));
    }
    if (progress) {
        connect(upload.get(), &MultipartUpload::sent, progress.get(), &UploadProgress::sent);
        connect(progress.get(), &UploadProgress::cancelRequested, upload.get(),
                &MultipartUpload::abort);
    }
    QElapsedTimer clock;
    clock.start();
    upload->start();
    co_await qCoro(upload.get(), &MultipartUpload::finished);

    if (upload->error() != QNetworkReply::NoError) {
        qCInfo(lcApi).noquote() << "POST" << url.path() << "failed:" << upload->error()
                                << clock.elapsed() << "ms";
        throw NetworkError(upload->error(), upload->errorString());
    }
    qCDebug(lcApi).noquote() << "POST" << url.path() << upload->status() << clock.elapsed() << "ms";
    const QByteArray body = upload->body();
    const int status = upload->status();
    upload.reset();
    std::optional<Json> parsed = co_await readJsonAnswer(body);
    co_return answerFor(status, body, std::move(parsed), sentToken);
}

QCoro::Task<Json> Api::finish(QNetworkReply *reply, QByteArray method,
                              std::optional<QString> sentToken)
{
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    QElapsedTimer clock;
    clock.start();
    LimitedBody limited(reply, m_limits);
    co_await reply;

    const QByteArray body = limited.body();
    if (limited.breach()) {
        qCInfo(lcApi).noquote() << method << reply->url().path()
                                << "stopped:" << limited.breach()->message() << clock.elapsed()
                                << "ms";
        throw *limited.breach();
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Logs name the path only: queries and headers stay out of the log.
    if (!status.isValid() || isTransportFailure(reply->error())) {
        qCInfo(lcApi).noquote() << method << reply->url().path() << "failed:" << reply->error()
                                << clock.elapsed() << "ms";
        throw NetworkError(reply->error(), reply->errorString());
    }
    qCDebug(lcApi).noquote() << method << reply->url().path() << status.toInt() << clock.elapsed()
                             << "ms";
    owner.reset(); // the reply goes now, not after a large body has been parsed
    std::optional<Json> parsed = co_await readJsonAnswer(body);
    co_return answerFor(status.toInt(), body, std::move(parsed), sentToken);
}

Json Api::answerFor(int status, const QByteArray &body, std::optional<Json> parsed,
                    const std::optional<QString> &sentToken) const
{
    try {
        return _decodeParsed(status, body, std::move(parsed));
    } catch (ApiException &refusal) {
        if (sentToken != token) {
            refusal.markStaleCredentials();
        }
        throw;
    }
}

Json Api::_decode(int status, const QByteArray &body)
{
    return _decodeParsed(status, body, readJsonObject(body));
}

Json Api::_decodeParsed(int status, const QByteArray &body, std::optional<Json> parsed)
{
    if (status < 400) {
        if (parsed) {
            return std::move(*parsed);
        }
        // A success without an object is not an empty result: a captive portal's page or a
        // cut body would otherwise show as "nothing here".
        if (!isBlank(body)) {
            throw NetworkError(QNetworkReply::ProtocolFailure,
                               QStringLiteral("the answer is not a JSON object"));
        }
        return Json::object();
    }
    const Json object = parsed ? std::move(*parsed) : Json::object();
    // An empty text explains nothing, so it falls through like an absent one.
    const auto text = [&object](const char *key) {
        return coerce::str(coerce::member(object, key));
    };
    QString message = text("error");
    if (message.isEmpty()) {
        message = text("detail");
    }
    if (message.isEmpty()) {
        message = QStringLiteral("Something went wrong (%1).").arg(status);
    }
    throw ApiException(status, message, text("code"));
}

} // namespace videos
