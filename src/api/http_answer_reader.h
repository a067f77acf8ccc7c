#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <utility>

namespace videos {

// An HTTP/1.1 answer read as its bytes arrive, each byte looked at once however the
// connection splits them: interim answers (100 Continue) are skipped, the head is read once,
// the body by its length, in chunks, or up to the close. A body past `maxBodyBytes` stops
// the reading at once.
class HttpAnswerReader
{
public:
    enum class State { Reading, Complete, TooLarge, Malformed };

    explicit HttpAnswerReader(qint64 maxBodyBytes) : m_maxBody(maxBodyBytes) {}

    State feed(QByteArrayView bytes);
    // The connection closed: an answer without a length or chunks ends here.
    State close();

    State state() const { return m_state; }
    int status() const { return m_status; }
    QByteArray takeBody() { return std::exchange(m_body, {}); }

private:
    enum class Phase { Head, Length, UntilClose, ChunkSize, ChunkData, ChunkEnd };

    // Each takes what it can of `bytes` from `at` and moves `at` past it.
    void readHead(QByteArrayView bytes, qsizetype &at);
    void startBody(const QList<QByteArray> &headerLines);
    void readBody(QByteArrayView bytes, qsizetype &at);
    void readChunkSize(QByteArrayView bytes, qsizetype &at);
    void readChunkEnd(QByteArrayView bytes, qsizetype &at);
    // Moves bytes into m_pending until it ends with `end`, which is then dropped; past `max`
    // bytes the answer is malformed.
    bool takeUntil(QByteArrayView bytes, qsizetype &at, QByteArrayView end, qsizetype max);

    qint64 m_maxBody;
    State m_state = State::Reading;
    Phase m_phase = Phase::Head;
    QByteArray m_pending;   // the head, or a chunk's size line, as far as it has come
    qint64 m_remaining = 0; // of the body, or of the chunk
    int m_status = 0;
    QByteArray m_body;
};

} // namespace videos
