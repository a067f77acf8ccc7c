#include "api/routes.h"

namespace devserver {

void registerMediaRoutes(Router &, ServerContext &) {}

} // namespace devserver
