#include "api/routes.h"

namespace devserver {

void registerLiveRoutes(Router &, ServerContext &, QWebSocketServer *) {}

} // namespace devserver
