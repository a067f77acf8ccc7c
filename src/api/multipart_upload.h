#pragma once

#include "answer_limits.h"
#include "http_answer_reader.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <vector>

class QTcpSocket;

namespace videos {

// One multipart/form-data POST over an HTTP/1.1 connection of its own, the files streamed
// from disk in large chunks. The network access manager hands an upload body from the
// caller's thread to its own in 16 KB steps, one thread round trip each, which makes a
// large file take twice as long as the connection needs; this writes straight to the
// socket instead. https is verified as the platform's TLS does by default; no redirects
// are followed; the connection closes after the answer. The answer and the server's silence
// are held to `limits`.
class MultipartUpload : public QObject
{
    Q_OBJECT
public:
    MultipartUpload(QUrl url, QList<QPair<QByteArray, QByteArray>> headers,
                    AnswerLimits limits = {}, QObject *parent = nullptr);
    ~MultipartUpload() override;

    void addText(const QString &name, const QString &value);
    // `device` is open, with a fixed size.
    void addFile(const QString &name, const QString &fileName, std::unique_ptr<QIODevice> device);

    // Connects and sends; finished() follows, never from within start().
    void start();
    // Stops at once; the upload ends as cancelled.
    void abort();

    bool isDone() const { return m_done; }
    // Once done: the answer's status (0 when the transport failed) and body.
    int status() const { return m_status; }
    const QByteArray &body() const { return m_body; }
    QNetworkReply::NetworkError error() const { return m_error; }
    QString errorString() const { return m_errorString; }

Q_SIGNALS:
    // Request bytes the connection has taken, of `total`.
    void sent(qint64 bytes, qint64 total);
    void finished();

private:
    struct Segment
    {
        QByteArray bytes;
        std::unique_ptr<QIODevice> device;
        qint64 size() const { return device ? device->size() : bytes.size(); }
    };

    QByteArray requestHead() const;
    void pump();
    void onReadyRead();
    void onClosed();
    // Ends the upload when the answer is whole, or cannot be, or the connection has closed.
    void settle(HttpAnswerReader::State state, bool closed);
    void finish(QNetworkReply::NetworkError error, const QString &text);

    QUrl m_url;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_boundary;
    std::vector<Segment> m_segments;
    qint64 m_total = 0;

    std::unique_ptr<QTcpSocket> m_socket;
    std::size_t m_segment = 0;
    qint64 m_segmentOffset = 0;
    qint64 m_queued = 0;
    bool m_bodyDone = false;
    QByteArray m_chunk;
    HttpAnswerReader m_answer;
    AnswerLimits m_limits;
    QTimer m_silence;

    bool m_done = false;
    int m_status = 0;
    QByteArray m_body;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    QString m_errorString;
};

} // namespace videos
