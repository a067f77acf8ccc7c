#pragma once

#include "answer_limits.h"
#include "json.h"
#include "upload_file.h"
#include "upload_progress.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace videos {

// Ordered text pairs: query entries, form fields. A later entry for a key replaces an
// earlier one; an entry with an empty value is not sent.
using TextPairs = QList<QPair<QString, QString>>;
using UploadFiles = QList<QPair<QString, UploadFile>>;
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// A body read by readJson; large ones are read on a pool thread so the window keeps
// drawing.
QCoro::Task<std::optional<Json>> readJsonDocument(QByteArray body);
// As readJsonDocument, for a JSON object only.
QCoro::Task<std::optional<Json>> readJsonAnswer(QByteArray body);

// "localhost" or a loopback address.
bool isLoopbackHost(const QString &host);

// The one HTTP JSON client of the video server. Every request completes with a JSON
// object, or throws ApiException (status 400 or more) or NetworkError (the transport).
class Api : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The one Api belongs to the application root.")
    Q_PROPERTY(QString baseUrl READ baseUrl CONSTANT)
public:
    static constexpr auto kDefaultCookieName = "vesk_session";

    Api(const QString &baseUrl, QNetworkAccessManager *client, QObject *parent = nullptr);

    QString baseUrl() const { return m_baseUrl; }
    QNetworkAccessManager *client() const { return m_client; }
    void setLimits(AnswerLimits limits) { m_limits = limits; }

    // Written only by the session.
    std::optional<QString> token;
    QString cookieName = QString::fromLatin1(kDefaultCookieName);

    Q_INVOKABLE QString abs(const QString &path) const;
    QUrl _uri(const QString &path, const TextPairs &query = {}) const;
    // Accept, and the session cookie when a token is held and target may receive it.
    HeaderList _headers(const QUrl &target) const;
    // Whether the session cookie may travel to this URL: the base URL's own origin,
    // over HTTPS or to a loopback host.
    bool cookieAllowedFor(const QUrl &target) const;

    QCoro::Task<Json> get(QString path, TextPairs query = {});
    QCoro::Task<Json> postJson(QString path, Json body, TextPairs query = {});
    QCoro::Task<Json> postForm(QString path, TextPairs fields, TextPairs query = {});
    // The files stream from disk as the request is sent. `progress`, when given, hears of
    // the bytes sent and may abort the request.
    QCoro::Task<Json> upload(TextPairs fields, UploadFiles files,
                             QPointer<UploadProgress> progress = {});

    // The answer's object. A status of 400 or more throws ApiException; a lower status
    // with a body that is neither blank nor a JSON object throws NetworkError.
    static Json _decode(int status, const QByteArray &body);
    // As _decode, with the body already parsed by readJsonObject.
    static Json _decodeParsed(int status, const QByteArray &body, std::optional<Json> parsed);

    // Standard application/x-www-form-urlencoded text of the pairs.
    static QByteArray formEncode(const TextPairs &pairs);

private:
    QNetworkRequest buildRequest(const QUrl &url) const;
    QCoro::Task<Json> finish(QNetworkReply *reply, QByteArray method,
                             std::optional<QString> sentToken);
    // _decodeParsed for a request that carried `sentToken`.
    Json answerFor(int status, const QByteArray &body, std::optional<Json> parsed,
                   const std::optional<QString> &sentToken) const;

    QString m_baseUrl;
    QUrl m_base;
    QNetworkAccessManager *m_client;
    AnswerLimits m_limits;
};

} // namespace videos
