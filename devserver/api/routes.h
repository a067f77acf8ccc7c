#pragma once

#include "api/room_tokens.h"

#include <QtGlobal>

class QWebSocketServer;

namespace devserver {

class Router;
class ServerContext;

// Each group registers its endpoints and creates (and seeds, when empty) the tables of
// its own. The shared tables are in store/schema.h.
void registerAuthRoutes(Router &router, ServerContext &context);
void registerVideoRoutes(Router &router, ServerContext &context);
void registerLibraryRoutes(Router &router, ServerContext &context);
void registerUploadRoutes(Router &router, ServerContext &context, qint64 maxUploadMb);
void registerMediaRoutes(Router &router, ServerContext &context);
void registerLegalRoutes(Router &router, ServerContext &context);
// With `tamperUpdates`, every update package is served altered.
void registerSuiteRoutes(Router &router, ServerContext &context, bool tamperUpdates);
// With a media server, live tickets send everyone to its rooms instead of the relay.
void registerLiveRoutes(Router &router, ServerContext &context, QWebSocketServer *webSockets,
                        const MediaServer &mediaServer);
void registerStudioRoutes(Router &router, ServerContext &context);

} // namespace devserver
