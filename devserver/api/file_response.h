#pragma once

#include "http/http_types.h"

namespace devserver {

// A file under `root` named by the request path `relative`, streamed from disk with
// HTTP ranges (206, or 416 when out of range). 404 for anything outside `root`.
Response fileResponse(const QString &root, const QString &relative, const Request &request);

} // namespace devserver
