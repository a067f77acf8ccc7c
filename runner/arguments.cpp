/*
 * Converts command-line arguments to QStrings and turns any argument that is not exactly
 * convertible into an empty string while keeping its position. On POSIX the bytes of each argument
 * are decoded as strict UTF-8. On Windows the arguments come from the Windows layer as UTF-8
 * strings.
 */
#include "arguments.h"

#include "platform/platform_rules.h"

#include <QStringDecoder>

#ifdef _WIN32
#include "platform/win/win_arguments.h"
#endif

namespace clipvane {

QString argumentFromBytes(const QByteArray &bytes)
{
    // A stateless decoder sets hasError on any invalid sequence, which makes the whole argument
    // empty rather than substituting characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

QString argumentFromUtf16(const char16_t *text, qsizetype length)
{
    // Text that fails the platform check yields an empty string. Otherwise the UTF-16 units are
    // copied unchanged.
    if (!videos::platform::exactUtf16(std::u16string_view(text, std::size_t(length)))) {
        return {};
    }
    return QString(reinterpret_cast<const QChar *>(text), length);
}

QStringList utf8Arguments(int argc, char **argv)
{
    QStringList arguments;
#ifdef _WIN32
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    // The Windows command line is UTF-16, split the Windows way by the Windows layer.
    for (const std::string &argument : videos::win::processArguments()) {
        arguments.append(QString::fromStdString(argument));
    }
#else
    // Starting at 1 skips argv[0], the program path.
    for (int i = 1; i < argc; ++i) {
        arguments.append(argumentFromBytes(QByteArray(argv[i])));
    }
#endif
    return arguments;
}

} // namespace clipvane
