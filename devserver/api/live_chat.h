#pragma once

#include "server_context.h"

#include <QList>

class QObject;

namespace devserver {

// The chat of a native live stream. Every line is a comment of the stream, so the watch
// page, which lists a comment it posted and merges chat lines by id, shows each line once,
// and line ids grow with time as comment ids do.
struct LiveChatLine
{
    qint64 id = 0;
    QString name;
    QString text;
};

// Creates the chat tables; true when they did not exist yet (a fresh data folder).
bool createLiveChatTables(ServerContext &context);

// Makes a comment just posted one of the chat lines of its video when that is a native
// stream that is live now and the comment is not a reply; otherwise does nothing.
void addLiveChatLine(ServerContext &context, qint64 videoId, qint64 commentId);

// The lines with an id above `after`, oldest first (at most one batch).
QList<LiveChatLine> liveChatAfter(const ServerContext &context, qint64 videoId, qint64 after);

// With `seed` (a fresh data folder), gives the streams that are live a few chat lines and
// marks them as demo streams. While a demo stream stays live, a viewer writes a new line now
// and then; the timer belongs to `owner`.
void startDemoChat(ServerContext &context, QObject *owner, bool seed);

} // namespace devserver
