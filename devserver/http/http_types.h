#pragma once

#include "api/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace devserver {

using videos::Json;
using Pairs = QList<QPair<QString, QString>>;

struct Request
{
    QByteArray method;
    QByteArray rawPath; // still percent-encoded
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;                       // small bodies
    QString bodyFile;                      // large bodies, spilled to disk while they arrived
    qint64 bodySize = 0;
    QHostAddress peer;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QString queryValue(const QString &key) const
    {
        return query.queryItemValue(key, QUrl::FullyDecoded);
    }
    // The body read as a JSON object ({} when it is not one).
    Json json() const;
    // The body read as form fields.
    Pairs form() const;
    QString formValue(const QString &key) const;
    // The value of one cookie, or empty.
    QString cookie(const QString &name) const;
};

struct Response
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // A file (or a range of it) streamed from disk instead of `body`.
    QString filePath;
    qint64 fileOffset = 0;
    qint64 fileLength = -1;
    // Faults: announce the whole body, send half of it, then close.
    bool cutMidBody = false;
    // Faults: answer only after this long.
    int delayMs = 0;

    static Response json(const Json &object, int status = 200);
    static Response error(int status, const QString &message, const QString &code = {});
    static Response bytes(const QByteArray &body, const QByteArray &contentType, int status = 200);
};

QByteArray reasonPhrase(int status);
// A time as HTTP writes it: "Sun, 06 Nov 1994 08:49:37 GMT".
QByteArray httpDate(const QDateTime &time);
// The time of an HTTP date; invalid when the text is not one.
QDateTime parseHttpDate(const QByteArray &text);

} // namespace devserver
