#include "arguments.h"

#include <QStringDecoder>

#ifdef _WIN32
#include <shellapi.h>
#include <windows.h>
#endif

namespace clipvane {

QString argumentFromBytes(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

QString argumentFromUtf16(const char16_t *text, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 >= length || !QChar::isLowSurrogate(text[i + 1])) {
                return {};
            }
            ++i;
        } else if (QChar::isLowSurrogate(unit)) {
            return {};
        }
    }
    return QString(reinterpret_cast<const QChar *>(text), length);
}

QStringList utf8Arguments(int argc, char **argv)
{
    QStringList arguments;
#ifdef _WIN32
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    // The Windows command line is UTF-16; split it the Windows way.
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        const auto *text = reinterpret_cast<const char16_t *>(wide[i]);
        arguments.append(
            argumentFromUtf16(text, qsizetype(std::char_traits<char16_t>::length(text))));
    }
    LocalFree(wide);
#else
    for (int i = 1; i < argc; ++i) {
        arguments.append(argumentFromBytes(QByteArray(argv[i])));
    }
#endif
    return arguments;
}

} // namespace clipvane
