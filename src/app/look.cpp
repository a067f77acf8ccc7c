#include "look.h"

#include "i18n/i18n.h"
#include "i18n/languages.h"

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

// The Noto family of each script the languages are written in.
QString scriptFamily(QChar::Script script)
{
    switch (script) {
    case QChar::Script_Devanagari: return QStringLiteral("Noto Sans Devanagari");
    case QChar::Script_Bengali: return QStringLiteral("Noto Sans Bengali");
    case QChar::Script_Telugu: return QStringLiteral("Noto Sans Telugu");
    case QChar::Script_Tamil: return QStringLiteral("Noto Sans Tamil");
    case QChar::Script_Gujarati: return QStringLiteral("Noto Sans Gujarati");
    case QChar::Script_Kannada: return QStringLiteral("Noto Sans Kannada");
    case QChar::Script_Malayalam: return QStringLiteral("Noto Sans Malayalam");
    case QChar::Script_Gurmukhi: return QStringLiteral("Noto Sans Gurmukhi");
    case QChar::Script_Oriya: return QStringLiteral("Noto Sans Oriya");
    default: return {};
    }
}

// The application font for a language: the platform's family, then, for an Indic
// language, the UI cut of its script's Noto family, whose line metrics are those of Latin
// text, so labels sit centred in buttons and chips instead of riding high (the plain cut
// where the UI one is missing). Only the current script is named: every extra family is a
// shaping attempt that fails for the other scripts, which the platform's own fallback
// still covers (the language menu's names, emoji).
void applyLanguageFont(const QString &code, const QString &platformFamily)
{
    const Language *language = findLanguage(code);
    const QString script = language && !language->name.isEmpty()
                               ? scriptFamily(language->name.at(0).script()) : QString();
    const QStringList installed = QFontDatabase::families();
    QStringList families{platformFamily};
    for (const QString &family : {script + QStringLiteral(" UI"), script}) {
        if (!script.isEmpty() && installed.contains(family)) {
            families << family;
            break;
        }
    }
    QFont font = QGuiApplication::font();
    font.setFamilies(families);
    QGuiApplication::setFont(font);
}

void installLanguageFonts()
{
    const QString platformFamily = QGuiApplication::font().family();
    I18n &i18n = I18n::instance();
    applyLanguageFont(i18n.appLang(), platformFamily);
    QObject::connect(&i18n, &I18n::appLangChanged, qApp,
                     [platformFamily] { applyLanguageFont(I18n::instance().appLang(), platformFamily); });
}

} // namespace

void installLook()
{
    registerIconFont();
    installLanguageFonts();
    QQuickStyle::setStyle(QStringLiteral("Hud"));
}

} // namespace videos
