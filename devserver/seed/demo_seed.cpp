#include "demo_seed.h"

namespace devserver {

void seedDemoData(ServerContext &, const QString &) {}

} // namespace devserver
