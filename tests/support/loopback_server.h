#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

namespace testing {

struct HttpRequest
{
    QByteArray method;
    QByteArray target;                     // as sent: path and query, still encoded
    QByteArray rawPath;                    // still encoded
    QList<QPair<QString, QString>> query;  // decoded, in order
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    qint64 bodySize = 0;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
};

struct HttpResponse
{
    int status = 200;
    QByteArray body = "{}";
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    bool cutMidBody = false; // announce the whole body, send half, close
    int delayMs = 0;         // a slow server: the answer goes out this much later
};

inline HttpResponse json(int status, const QByteArray &body)
{
    return HttpResponse{status, body, "application/json", {}, false};
}

// A small HTTP/1.1 server on 127.0.0.1 that records every request and answers through
// `handler`. It runs on the test's own event loop.
class LoopbackServer : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackServer(QObject *parent = nullptr);
    ~LoopbackServer() override;

    QString baseUrl() const;
    quint16 port() const { return m_server.serverPort(); }
    void respondWith(const HttpResponse &response);

    std::function<HttpResponse(const HttpRequest &)> handler;
    QList<HttpRequest> requests;
    bool keepBodies = true; // false: bodies are counted, not kept

private:
    struct Connection;
    void onReadyRead(QTcpSocket *socket);
    void finishRequest(QTcpSocket *socket, Connection &connection);
    static void respond(QTcpSocket *socket, const HttpResponse &response);

    QTcpServer m_server;
    QHash<QTcpSocket *, std::shared_ptr<Connection>> m_connections;
};

// One part of a multipart/form-data body.
struct FormPart
{
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray name;
    QByteArray fileName;
    bool hasFileName = false;
    QByteArray body;
};

// Splits a multipart body by the boundary named in its content type.
QList<FormPart> parseMultipart(const QByteArray &contentType, const QByteArray &body);

// Reads application/x-www-form-urlencoded text into decoded pairs.
QList<QPair<QString, QString>> parseForm(const QByteArray &text);

} // namespace testing
