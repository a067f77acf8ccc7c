#pragma once

#include <QString>

namespace videos {

// Lower-case hex SHA-256 of a file's bytes, read in chunks; "" when it cannot be read.
QString sha256OfFile(const QString &path);

} // namespace videos
