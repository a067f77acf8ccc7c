#include "api/routes.h"

namespace devserver {

void registerStudioRoutes(Router &, ServerContext &) {}

} // namespace devserver
