#include "api/routes.h"

namespace devserver {

void registerLibraryRoutes(Router &, ServerContext &) {}

} // namespace devserver
