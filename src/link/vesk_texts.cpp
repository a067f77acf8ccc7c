/*
 * Looks up the suite screens' translations in a JSON table built into the program's resources and
 * falls back to the app's catalogue through t. column parses the table and extracts one language's
 * texts into a cache, which is rebuilt only when the language changes. rt consults that cache for
 * the current appLang.
 */
#include "vesk_texts.h"

#include "api/coerce.h"
#include "api/json.h"
#include "i18n/i18n.h"

#include <QFile>

namespace videos {

namespace {

QByteArray builtInTable()
{
    QFile file(QStringLiteral(":/assets/vesk_texts.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

VeskTexts::VeskTexts(QByteArray table) : m_table(std::move(table)) {}

VeskTexts &VeskTexts::shared()
{
    static VeskTexts *texts = new VeskTexts(builtInTable()); // lives for the whole run
    return *texts;
}

const QHash<QString, QString> &VeskTexts::column(const QString &language) const
{
    if (language == m_columnLanguage) {
        return m_column;
    }
    // The language is recorded before parsing. A table that does not read, or one that lacks this
    // language, is therefore not parsed again for the same language and simply yields an empty
    // column.
    m_columnLanguage = language;
    m_column.clear();
    const std::optional<Json> table = readJsonObject(m_table);
    if (!table) {
        return m_column;
    }
    const Json &languages = coerce::member(*table, "languages");
    const Json &texts = coerce::member(*table, "texts");
    if (!languages.is_array() || !texts.is_object()) {
        return m_column;
    }
    const auto at = std::find(languages.begin(), languages.end(), ss(language));
    if (at == languages.end()) {
        return m_column;
    }
    // The language's position in "languages" picks the element of each row. With languages
    // ["en","hi"], "hi" gives index 1, so the row "Name": ["Name","Naam"] maps Name to Naam.
    const auto index = std::size_t(at - languages.begin());
    for (const auto &[english, translations] : texts.items()) {
        // Rows that are not arrays, are too short, or hold a non-string at that index are skipped,
        // which leaves that text to the catalogue.
        if (translations.is_array() && index < translations.size() &&
            translations[index].is_string()) {
            m_column.insert(qs(english), coerce::str(translations[index]));
        }
    }
    return m_column;
}

QString VeskTexts::rt(const QString &text) const
{
    const QHash<QString, QString> &translations = column(appLang());
    const auto found = translations.constFind(text);
    return found == translations.constEnd() ? t(text) : found.value();
}

QString rt(const QString &text)
{
    return VeskTexts::shared().rt(text);
}

QString veskAbout(const VeskApp &app)
{
    const QString own = app.aboutT.value(appLang());
    return own.isEmpty() ? rt(app.about) : own;
}

QString veskFieldName(const QString &key)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("name"), QStringLiteral("Name")},
        {QStringLiteral("dob"), QStringLiteral("Date of birth")},
        {QStringLiteral("mobile"), QStringLiteral("Mobile")},
        {QStringLiteral("business"), QStringLiteral("Business")},
        {QStringLiteral("vehicle"), QStringLiteral("Vehicle no.")},
        {QStringLiteral("plot_l"), QStringLiteral("Plot length (ft)")},
        {QStringLiteral("plot_b"), QStringLiteral("Plot breadth (ft)")},
        {QStringLiteral("bearing"), QStringLiteral("Bearing (°)")},
        {QStringLiteral("facing"), QStringLiteral("Facing")},
    };
    return rt(labels.value(key, key));
}

} // namespace videos
