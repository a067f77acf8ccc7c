#include "api/routes.h"

namespace devserver {

void registerLegalRoutes(Router &, ServerContext &) {}

} // namespace devserver
