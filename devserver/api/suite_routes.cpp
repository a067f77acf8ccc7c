#include "api/routes.h"

namespace devserver {

void registerSuiteRoutes(Router &, ServerContext &) {}

} // namespace devserver
