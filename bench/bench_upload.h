#pragma once

// What the two upload benchmarks share: a signed-in token, big sparse files, one upload
// through the app's path in a child process, and the uploads removed between rounds.
#include "bench_runs.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <optional>

struct SessionCookie
{
    QString name;
    QString token;
};

// Signs the demo user in; none when the server refused.
inline std::optional<SessionCookie> signInDemo(const QString &serverUrl)
{
    QNetworkAccessManager client;
    QNetworkRequest request(QUrl(serverUrl + QStringLiteral("/api/v1/auth/login")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = client.post(
        request, QByteArrayLiteral(R"({"username":"demo","password":"demo-password"})"));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    const QString token = answer.value(QStringLiteral("token")).toString();
    if (token.isEmpty()) {
        return std::nullopt;
    }
    const QString name = answer.value(QStringLiteral("cookie")).toString();
    return SessionCookie{name.isEmpty() ? QStringLiteral("vesk_session") : name, token};
}

// A file of `bytes` that takes no disk: its reads are zeros from the page cache.
inline QString sparseFile(const QTemporaryDir &dir, const QString &name, qint64 bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(bytes) ? path : QString();
}

struct ChildUpload
{
    double growthKb = -1;
    double ms = -1;
};

// One upload through the app's path in a fresh process.
inline ChildUpload uploadInChild(const QString &serverUrl, const QString &token,
                                 const QString &file)
{
    QProcess child;
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_upload_child"),
                {serverUrl, token, file});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        return {};
    }
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    return {figures.value(0).toDouble(), figures.value(1).toDouble()};
}

// Published uploads are deleted between rounds: a few gigabytes each.
inline void removeUploads(const QTemporaryDir &dir)
{
    QDir(dir.filePath(QStringLiteral("data/media/uploads"))).removeRecursively();
}

// The server takes files up to this size in these benchmarks.
inline const QStringList kLargeUploads{QStringLiteral("--max-upload-mb"), QStringLiteral("8192")};
