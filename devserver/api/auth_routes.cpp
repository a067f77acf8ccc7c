#include "api/routes.h"

namespace devserver {

void registerAuthRoutes(Router &, ServerContext &) {}

} // namespace devserver
