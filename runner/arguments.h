#pragma once

#include <QStringList>

namespace clipvane {

// The process's arguments after the program path, as UTF-8 texts. An argument that
// cannot be converted exactly becomes the empty text; the others keep their order.
QStringList utf8Arguments(int argc, char **argv);

// The conversion of one argument's bytes (POSIX) ...
QString argumentFromBytes(const QByteArray &bytes);
// ... and of one UTF-16 argument (Windows), where an unpaired surrogate fails.
QString argumentFromUtf16(const char16_t *text, qsizetype length);

} // namespace clipvane
