#pragma once

#include "api/json.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QProcess>
#include <QString>
#include <memory>

// Compares JSON values by their text (QCOMPARE cannot print them).
#define QCOMPARE_JSON(actual, expected)                                                            \
    QCOMPARE(QString::fromStdString(::videos::Json(actual).dump()),                                \
             QString::fromStdString(::videos::Json(expected).dump()))

namespace testing {

using videos::Json;

// The local suite server as its own process, on a free port with a fresh data folder.
// Demo media is generated once per build folder and reused.
class DevServerProcess
{
public:
    DevServerProcess();
    ~DevServerProcess();
    bool start(const QStringList &extraArguments = {});
    QString baseUrl() const { return m_baseUrl; }
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }
    QString dataDir() const;

private:
    std::unique_ptr<QProcess> m_process;
    QString m_dataDir;
    QString m_baseUrl;
    quint16 m_port = 0;
};

struct HttpAnswer
{
    int status = 0; // 0 when the transport failed
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    Json json() const { return videos::parseJsonObject(body); }
    QByteArray header(const QByteArray &name) const;
};

// A plain HTTP client for contract tests: it sends exactly what it is told, plus the
// session cookie once signed in.
class PlainClient
{
public:
    explicit PlainClient(QString baseUrl) : m_baseUrl(std::move(baseUrl)) {}

    HttpAnswer get(const QString &path, const QList<QPair<QByteArray, QByteArray>> &headers = {});
    HttpAnswer postJson(const QString &path, const Json &body,
                        const QList<QPair<QByteArray, QByteArray>> &headers = {});
    HttpAnswer postForm(const QString &path, const QList<QPair<QString, QString>> &fields,
                        const QList<QPair<QByteArray, QByteArray>> &headers = {});
    HttpAnswer send(const QByteArray &method, const QString &path, const QByteArray &body,
                    const QByteArray &contentType,
                    const QList<QPair<QByteArray, QByteArray>> &headers = {});

    // Signs in (one step); the cookie named by the answer is kept. Returns the status.
    int signIn(const QString &username, const QString &password);
    void signOut() { m_cookie.clear(); }
    QByteArray cookie() const { return m_cookie; }
    void setCookie(const QByteArray &cookie) { m_cookie = cookie; }

private:
    QNetworkAccessManager m_client;
    QString m_baseUrl;
    QByteArray m_cookie; // "name=token"
};

} // namespace testing
