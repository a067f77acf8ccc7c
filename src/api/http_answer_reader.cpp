/*
 * Reads an HTTP/1.x answer as it arrives. feed passes the unread bytes to the reader of the
 * current phase, which takes what it can, advances the shared position and may change the phase or
 * the state. This repeats until the bytes run out or the state leaves Reading. Head and chunk size
 * lines gather in m_pending across calls through takeUntil, while body bytes go straight to m_body
 * under the body limit.
 */
#include "http_answer_reader.h"

#include <QList>
#include <algorithm>

namespace videos {

namespace {

// A head or a chunk's size line longer than this is no answer of an HTTP server.
constexpr qsizetype kMaxHead = 64 * 1024;
// A chunk size line, with any extension and its CRLF, must fit in this.
constexpr qsizetype kMaxChunkLine = 1024;

} // namespace

HttpAnswerReader::State HttpAnswerReader::feed(QByteArrayView bytes)
{
    qsizetype at = 0;
    // Bytes left over once the state leaves Reading, such as any that follow the body, are not
    // read.
    while (m_state == State::Reading && at < bytes.size()) {
        switch (m_phase) {
        case Phase::Head:
            readHead(bytes, at);
            break;
        case Phase::Length:
        case Phase::UntilClose:
        case Phase::ChunkData:
            readBody(bytes, at);
            break;
        case Phase::ChunkSize:
            readChunkSize(bytes, at);
            break;
        case Phase::ChunkEnd:
            readChunkEnd(bytes, at);
            break;
        }
    }
    return m_state;
}

HttpAnswerReader::State HttpAnswerReader::close()
{
    // In any other phase close changes nothing, so a body that stopped before its length or its
    // last chunk still reads as Reading.
    if (m_state == State::Reading && m_phase == Phase::UntilClose) {
        m_state = State::Complete;
    }
    return m_state;
}

bool HttpAnswerReader::takeUntil(QByteArrayView bytes, qsizetype &at, QByteArrayView end,
                                 qsizetype max)
{
    // A line at a time, so every byte is copied and searched once.
    while (at < bytes.size()) {
        // Both ends searched for finish with '\n', so the end is checked only right after a line
        // feed.
        const qsizetype lineFeed = bytes.indexOf('\n', at);
        const qsizetype stop = lineFeed < 0 ? bytes.size() : lineFeed + 1;
        if (m_pending.size() + (stop - at) > max) {
            m_state = State::Malformed;
            return false;
        }
        m_pending += bytes.sliced(at, stop - at);
        at = stop;
        // Checking all of m_pending finds an end split across feeds: "\r\n\r" in one and "\n" in
        // the next still closes the head.
        if (lineFeed >= 0 && m_pending.endsWith(end)) {
            m_pending.chop(end.size());
            return true;
        }
    }
    return false;
}

void HttpAnswerReader::readHead(QByteArrayView bytes, qsizetype &at)
{
    if (!takeUntil(bytes, at, "\r\n\r\n", kMaxHead)) {
        return;
    }
    const QList<QByteArray> lines = std::exchange(m_pending, {}).split('\n');
    // The code is the second space-separated field: "HTTP/1.1 204 No Content" gives 204, and a
    // missing or non-numeric field gives 0 and so Malformed.
    const int status = lines.first().split(' ').value(1).toInt();
    if (!lines.first().startsWith("HTTP/1.") || status < 100 || status > 999) {
        m_state = State::Malformed;
        return;
    }
    if (status < 200) {
        return; // an interim answer: the real one follows
    }
    m_status = status;
    startBody(lines.mid(1));
}

void HttpAnswerReader::startBody(const QList<QByteArray> &headerLines)
{
    qint64 length = -1;
    bool chunked = false;
    for (const QByteArray &line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            // A later Content-Length replaces an earlier one, and text that is no number reads as
            // 0, so the body is taken as empty.
            length = value.toLongLong();
        } else if (name == "transfer-encoding") {
            chunked = value.toLower().contains("chunked");
        }
    }
    // Chunked wins over any length, and a length below zero, e.g. "-5", reads like no length at
    // all.
    if (chunked) {
        m_phase = Phase::ChunkSize;
    } else if (length < 0) {
        m_phase = Phase::UntilClose;
    } else if (length > m_maxBody) {
        m_state = State::TooLarge;
    } else {
        m_phase = Phase::Length;
        m_remaining = length;
        if (length == 0) {
            m_state = State::Complete;
        }
    }
}

void HttpAnswerReader::readBody(QByteArrayView bytes, qsizetype &at)
{
    const qsizetype left = bytes.size() - at;
    const qsizetype taken =
        m_phase == Phase::UntilClose ? left : qsizetype(std::min<qint64>(m_remaining, left));
    // With a limit of 10, 8 bytes held and 5 arriving, the answer stops as TooLarge and none of
    // the 5 is kept.
    if (m_body.size() + taken > m_maxBody) {
        m_state = State::TooLarge;
        return;
    }
    m_body += bytes.sliced(at, taken);
    at += taken;
    m_remaining -= taken;
    if (m_remaining == 0 && m_phase == Phase::Length) {
        m_state = State::Complete;
    } else if (m_remaining == 0 && m_phase == Phase::ChunkData) {
        m_phase = Phase::ChunkEnd;
    }
}

void HttpAnswerReader::readChunkSize(QByteArrayView bytes, qsizetype &at)
{
    if (!takeUntil(bytes, at, "\r\n", kMaxChunkLine)) {
        return;
    }
    bool ok = false;
    // Anything after ';' is dropped and the rest is read as hex: "1a;x=y" gives 26.
    const qint64 size =
        std::exchange(m_pending, {}).split(';').value(0).trimmed().toLongLong(&ok, 16);
    if (!ok || size < 0) {
        m_state = State::Malformed;
    } else if (size == 0) {
        m_state = State::Complete; // trailers, if any, are not read
    } else if (m_body.size() + size > m_maxBody) {
        m_state = State::TooLarge;
    } else {
        m_remaining = size;
        m_phase = Phase::ChunkData;
    }
}

void HttpAnswerReader::readChunkEnd(QByteArrayView bytes, qsizetype &at)
{
    // A max of 2 lets only the bare CRLF through; any other byte before it leads takeUntil to mark
    // the answer Malformed.
    if (takeUntil(bytes, at, "\r\n", 2)) {
        m_phase = Phase::ChunkSize;
        if (!std::exchange(m_pending, {}).isEmpty()) {
            m_state = State::Malformed;
        }
    }
}

} // namespace videos
