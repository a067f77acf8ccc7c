/*
 * Implements the request helpers that read a body as JSON, form fields or cookies, the Response
 * builders, and HTTP date formatting and parsing under a fixed English locale. Response::error
 * builds on Response::json, so every error answer is a JSON object with an error message and an
 * optional code.
 */
#include "http_types.h"

#include <QFile>
#include <QLocale>
#include <QTimeZone>

namespace devserver {

namespace {

const QString kHttpDateFormat = QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'");

QString decodeFormComponent(QByteArray raw)
{
    // '+' must become a space before percent-decoding, because afterwards an encoded %2B could not
    // be told apart from it; "a+b%2B" reads as "a b+".
    raw.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

} // namespace

Json Request::json() const
{
    return videos::parseJsonObject(body);
}

Pairs Request::form() const
{
    Pairs pairs;
    // Empty items are skipped, and an item without '=' gives an empty value: "a=1&&b" yields (a,
    // "1") and (b, "").
    for (const QByteArray &item : body.split('&')) {
        if (item.isEmpty()) {
            continue;
        }
        const qsizetype eq = item.indexOf('=');
        pairs.append({decodeFormComponent(eq < 0 ? item : item.left(eq)),
                      eq < 0 ? QString() : decodeFormComponent(item.mid(eq + 1))});
    }
    return pairs;
}

QString Request::formValue(const QString &key) const
{
    // The whole body is parsed again on each call, and the first field with the name wins.
    for (const auto &[k, v] : form()) {
        if (k == key) {
            return v;
        }
    }
    return {};
}

QString Request::cookie(const QString &name) const
{
    for (const QByteArray &part : header("cookie").split(';')) {
        const QByteArray item = part.trimmed();
        const qsizetype eq = item.indexOf('=');
        // eq > 0 skips an item with no name. The value is returned as sent, without decoding.
        if (eq > 0 && QString::fromUtf8(item.left(eq)) == name) {
            return QString::fromUtf8(item.mid(eq + 1));
        }
    }
    return {};
}

Response Response::json(const Json &object, int status)
{
    Response r;
    r.status = status;
    // The output is compact, keeps non-ASCII as UTF-8, and replaces invalid UTF-8 instead of
    // throwing.
    r.body = QByteArray::fromStdString(object.dump(-1, ' ', false, Json::error_handler_t::replace));
    return r;
}

Response Response::error(int status, const QString &message, const QString &code)
{
    Json body{{"error", message.toStdString()}};
    if (!code.isEmpty()) {
        body["code"] = code.toStdString();
    }
    return json(body, status);
}

Response Response::bytes(const QByteArray &body, const QByteArray &contentType, int status)
{
    Response r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

QByteArray httpDate(const QDateTime &time)
{
    // The C locale keeps day and month names in English whatever the system locale is.
    return QLocale::c().toString(time.toUTC(), kHttpDateFormat).toLatin1();
}

QDateTime parseHttpDate(const QByteArray &text)
{
    QDateTime time = QLocale::c().toDateTime(QString::fromLatin1(text.trimmed()), kHttpDateFormat);
    // The format matches 'GMT' only as literal text, so the zone is set to UTC explicitly.
    time.setTimeZone(QTimeZone::utc());
    return time;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        // Any code not listed still gets a phrase, so 418 goes out as "HTTP/1.1 418 Status".
        return "Status";
    }
}

} // namespace devserver
