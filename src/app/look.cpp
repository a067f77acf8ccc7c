#include "look.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickStyle>

Q_LOGGING_CATEGORY(lcLook, "videos.look", QtInfoMsg)

namespace videos {

namespace {

void registerIconFont()
{
    if (QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf")) <
        0) {
        qCWarning(lcLook) << "the icon font could not be registered; icons show as words";
    }
}

// For the scripts of the catalogue's languages, the UI cuts of the Noto families, whose
// line metrics are those of Latin text, so labels sit centred in buttons and chips instead
// of riding high; then the plain cuts where the UI ones are missing. They stand in only for
// characters the platform's family lacks, so Latin text keeps it, and they are in place
// before any text is shaped, so a change of language needs nothing more.
QtMessageHandler previousMessageHandler = nullptr;

// With one fallback family per script, Qt warns once per family, size and script that a
// family does not shape a script it was tried for: every other script, to no use.
void dropFallbackNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("OpenType support missing for"))) {
        return;
    }
    previousMessageHandler(type, context, message);
}

void installScriptFallbacks()
{
    const QStringList scripts{
        QStringLiteral("Devanagari"), QStringLiteral("Bengali"),  QStringLiteral("Telugu"),
        QStringLiteral("Tamil"),      QStringLiteral("Gujarati"), QStringLiteral("Kannada"),
        QStringLiteral("Malayalam"),  QStringLiteral("Gurmukhi"), QStringLiteral("Oriya"),
    };
    QStringList families;
    for (const QString &suffix : {QStringLiteral(" UI"), QString()}) {
        for (const QString &script : scripts) {
            families << QStringLiteral("Noto Sans ") + script + suffix;
        }
    }
    QFont::insertSubstitutions(QGuiApplication::font().family(), families);
    previousMessageHandler = qInstallMessageHandler(dropFallbackNotices);
}

} // namespace

void installLook()
{
    registerIconFont();
    installScriptFallbacks();
    QQuickStyle::setStyle(QStringLiteral("Hud"));
}

} // namespace videos
