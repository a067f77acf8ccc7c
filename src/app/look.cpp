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
    if (QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf")) < 0) {
        qCWarning(lcLook) << "the icon font could not be registered; icons show as words";
    }
}

#ifdef Q_OS_WIN
// Scripts of the catalogue's languages that the platform's default family may lack, then
// colour emoji. Substitutes are asked only for characters the default family lacks, so Latin
// text keeps the platform's font. Fontconfig already falls back by script on its own (there,
// substitutes only add failed shaping attempts), so only Windows gets them.
void installFontFallbacks()
{
    QFont::insertSubstitutions(QGuiApplication::font().family(), {
        QStringLiteral("Noto Sans"),
        QStringLiteral("Noto Sans Devanagari"),
        QStringLiteral("Noto Sans Bengali"),
        QStringLiteral("Noto Sans Telugu"),
        QStringLiteral("Noto Sans Tamil"),
        QStringLiteral("Noto Sans Gujarati"),
        QStringLiteral("Noto Sans Kannada"),
        QStringLiteral("Noto Sans Malayalam"),
        QStringLiteral("Noto Sans Gurmukhi"),
        QStringLiteral("Noto Sans Oriya"),
        QStringLiteral("Noto Color Emoji"),
    });
}
#endif

} // namespace

void installLook()
{
    registerIconFont();
#ifdef Q_OS_WIN
    installFontFallbacks();
#endif
    QQuickStyle::setStyle(QStringLiteral("Hud"));
}

} // namespace videos
