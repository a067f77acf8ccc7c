/*
 * Holds the fixed table of languages that the menu lists and that I18n checks codes against, and
 * looks an entry up by its code.
 */
#include "languages.h"

namespace videos {

const QList<Language> &supportedLanguages()
{
    // Built on first use and kept until the process ends, so the pointers returned by findLanguage
    // stay valid.
    static const QList<Language> table{
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("EN")},
        {QStringLiteral("hi"), QStringLiteral("हिंदी"), QStringLiteral("हिं")},
        {QStringLiteral("mr"), QStringLiteral("मराठी"), QStringLiteral("मरा")},
        {QStringLiteral("bn"), QStringLiteral("বাংলা"), QStringLiteral("বাং")},
        {QStringLiteral("te"), QStringLiteral("తెలుగు"), QStringLiteral("తెలు")},
        {QStringLiteral("ta"), QStringLiteral("தமிழ்"), QStringLiteral("தமி")},
        {QStringLiteral("gu"), QStringLiteral("ગુજરાતી"), QStringLiteral("ગુજ")},
        {QStringLiteral("kn"), QStringLiteral("ಕನ್ನಡ"), QStringLiteral("ಕನ್")},
        {QStringLiteral("ml"), QStringLiteral("മലയാളം"), QStringLiteral("മല")},
        {QStringLiteral("pa"), QStringLiteral("ਪੰਜਾਬੀ"), QStringLiteral("ਪੰ")},
        {QStringLiteral("or"), QStringLiteral("ଓଡ଼ିଆ"), QStringLiteral("ଓଡ଼ି")},
        {QStringLiteral("as"), QStringLiteral("অসমীয়া"), QStringLiteral("অস")},
        {QStringLiteral("ne"), QStringLiteral("नेपाली"), QStringLiteral("ने")},
        {QStringLiteral("sa"), QStringLiteral("संस्कृतम्"), QStringLiteral("सं")},
        {QStringLiteral("mai"), QStringLiteral("मैथिली"), QStringLiteral("मै")},
        {QStringLiteral("kok"), QStringLiteral("कोंकणी"), QStringLiteral("कों")},
        {QStringLiteral("doi"), QStringLiteral("डोगरी"), QStringLiteral("डो")},
    };
    return table;
}

const Language *findLanguage(const QString &code)
{
    // A linear scan over the 17 entries. Codes are compared exactly, so "EN" or "en-IN" match
    // nothing and the result is null.
    for (const Language &language : supportedLanguages()) {
        if (language.code == code) {
            return &language;
        }
    }
    // setLang and initI18n treat null as an unsupported code.
    return nullptr;
}

} // namespace videos
