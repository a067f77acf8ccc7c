#include "api/routes.h"

namespace devserver {

void registerVideoRoutes(Router &, ServerContext &) {}

} // namespace devserver
