/*
 * Keeps one process-wide translation state: the raw catalogue JSON, the current language code and
 * that language's table of texts. loadCatalogue checks the whole catalogue once and then stores
 * its bytes. makeCurrent parses the stored bytes again to fill the table for a single language, so
 * a switch costs one parse but only one language is held in memory. t looks texts up in that
 * table, and CatalogTranslator sends qsTr through the same t. initI18n loads the catalogue before
 * it restores the saved language, because makeCurrent reads nothing until the bytes are stored.
 */
#include "i18n.h"

#include "api/coerce.h"
#include "api/json.h"
#include "languages.h"
#include "store/preferences.h"

#include <QFile>
#include <QJSEngine>
#include <QLoggingCategory>
#include <optional>

Q_LOGGING_CATEGORY(lcI18n, "videos.i18n", QtInfoMsg)

namespace videos {

I18n &I18n::instance()
{
    static I18n *i18n = new I18n; // lives for the whole run
    return *i18n;
}

I18n *I18n::create(QQmlEngine *, QJSEngine *)
{
    // QML is told the object is owned by C++, so an engine never deletes the singleton it is
    // handed, and every engine gets the same object.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

namespace {

// Reads the texts of one language ("" for none) while checking that every language of
// the catalogue is an object; the other languages are parsed but never stored.
std::optional<QHash<QString, QString>> readLanguage(const QByteArray &catalogue,
                                                    const QString &code)
{
    const std::string wanted = code.toStdString();
    bool wellFormed = true;
    // Returning false for a top-level key drops that key's value, so only the wanted language is
    // built into root. A top-level value that is a scalar or an array clears wellFormed, which
    // rejects the catalogue even though the text parsed.
    const Json::parser_callback_t keepWanted = [&](int depth, Json::parse_event_t event,
                                                   Json &parsed) {
        using Event = Json::parse_event_t;
        if (depth == 1 && event == Event::key) {
            return parsed.get<std::string>() == wanted;
        }
        if (depth == 1 && (event == Event::value || event == Event::array_start)) {
            wellFormed = false; // a language that is not an object
        }
        return true;
    };
    // The last argument turns exceptions off: malformed or empty text gives a discarded value,
    // which is not an object, so nullopt comes back instead of a throw.
    const Json root = Json::parse(catalogue.cbegin(), catalogue.cend(), keepWanted, false);
    if (!wellFormed || !root.is_object()) {
        return std::nullopt;
    }
    QHash<QString, QString> texts;
    if (const auto found = root.find(wanted); found != root.end()) {
        for (const auto &[english, translated] : found->items()) {
            // Keys are the English source texts that t() looks up.
            texts.insert(qs(english), coerce::str(translated));
        }
    }
    return texts;
}

} // namespace

bool I18n::loadCatalogue(const QByteArray &bytes)
{
    // Clearing both first makes the load all or nothing: after a rejected catalogue, hasCatalogue
    // is false and t returns its input unchanged.
    m_catalogue.clear();
    m_texts.clear();
    // This pass only checks the structure; the texts it returns are thrown away.
    if (!readLanguage(bytes, QString())) {
        return false;
    }
    m_catalogue = bytes;
    // The table is rebuilt for whatever language is current, so loading a catalogue again keeps
    // the user's choice.
    makeCurrent(m_lang);
    return true;
}

void I18n::initI18n(Preferences *prefs, const QString &catalogPath)
{
    m_prefs = prefs;
    QFile file(catalogPath);
    // A missing or unreadable file gives empty bytes, which fail the parse, so the warning below
    // covers both cases.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!loadCatalogue(bytes)) {
        qCWarning(lcI18n) << "translation catalogue not loaded; the app runs in English";
    }
    if (!prefs) {
        return;
    }
    // Only a saved code found in the supported table is applied; any other code leaves the current
    // language as it is.
    if (const auto saved = prefs->getString(QStringLiteral("app_lang"));
        saved && findLanguage(*saved)) {
        makeCurrent(*saved);
    }
}

void I18n::makeCurrent(const QString &code)
{
    m_lang = code;
    m_texts.clear();
    // English needs no table, because t falls back to the source text. A language that is absent
    // from the catalogue gives an empty table, so its texts stay in English while appLang reports
    // its code.
    if (!m_catalogue.isEmpty() && code != QLatin1String("en")) {
        m_texts = readLanguage(m_catalogue, code).value_or(QHash<QString, QString>());
    }
}

QString I18n::shortLabel() const
{
    const Language *language = findLanguage(m_lang);
    return language ? language->shortLabel : QStringLiteral("EN");
}

QVariantList I18n::languages() const
{
    QVariantList list;
    for (const Language &language : supportedLanguages()) {
        list.append(QVariantMap{{QStringLiteral("code"), language.code},
                                {QStringLiteral("name"), language.name},
                                {QStringLiteral("shortLabel"), language.shortLabel}});
    }
    return list;
}

QString I18n::t(const QString &text) const
{
    const auto it = m_texts.constFind(text);
    // For example, t("Home") returns "Home" when the current table has no entry for it.
    return it == m_texts.constEnd() ? text : it.value();
}

void I18n::setLang(const QString &code)
{
    // An unknown code falls back to English rather than being refused.
    const QString chosen = findLanguage(code) ? code : QStringLiteral("en");
    if (chosen != m_lang) {
        makeCurrent(chosen);
        Q_EMIT appLangChanged();
    }
    // The signal fires only on a real change, but the choice is written to preferences on every
    // call, so calling again with the same code still stores it.
    if (m_prefs && !m_prefs->setString(QStringLiteral("app_lang"), chosen)) {
        qCWarning(lcI18n) << "language not remembered: the preferences store failed";
    }
}

QString t(const QString &text)
{
    return I18n::instance().t(text);
}

QString CatalogTranslator::translate(const char *, const char *sourceText, const char *, int) const
{
    if (!sourceText) {
        return {};
    }
    const QString source = QString::fromUtf8(sourceText);
    const QString translated = t(source);
    // An empty answer tells Qt to use the source text as it is.
    return translated == source ? QString() : translated;
}

} // namespace videos
