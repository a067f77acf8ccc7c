#pragma once

#include <QString>

namespace devserver {

class ServerContext;

// Fills a fresh database with the demo accounts, channels, videos and the rest, and puts
// the demo media in place (made with GStreamer into `mediaCache` the first time).
void seedDemoData(ServerContext &context, const QString &mediaCache);

} // namespace devserver
