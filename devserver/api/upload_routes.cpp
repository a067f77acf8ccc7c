#include "api/routes.h"

namespace devserver {

void registerUploadRoutes(Router &, ServerContext &, qint64) {}

} // namespace devserver
