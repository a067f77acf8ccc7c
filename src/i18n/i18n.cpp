#include "i18n.h"

#include "api/coerce.h"
#include "api/json.h"
#include "languages.h"
#include "store/preferences.h"

#include <QFile>
#include <QJSEngine>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcI18n, "videos.i18n", QtInfoMsg)

namespace videos {

I18n &I18n::instance()
{
    static I18n *i18n = new I18n; // lives for the whole run
    return *i18n;
}

I18n *I18n::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

bool I18n::loadCatalogue(const QByteArray &bytes)
{
    m_catalog.clear();
    m_current = nullptr;
    const Json root = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (!root.is_object()) {
        return false;
    }
    QHash<QString, QHash<QString, QString>> catalog;
    for (const auto &[code, texts] : root.items()) {
        if (!texts.is_object()) {
            return false; // no partial catalogue
        }
        QHash<QString, QString> &map = catalog[qs(code)];
        for (const auto &[english, translated] : texts.items()) {
            map.insert(qs(english), coerce::str(translated));
        }
    }
    m_catalog = std::move(catalog);
    makeCurrent(m_lang);
    return true;
}

void I18n::initI18n(Preferences *prefs, const QString &catalogPath)
{
    m_prefs = prefs;
    QFile file(catalogPath);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!loadCatalogue(bytes)) {
        qCWarning(lcI18n) << "translation catalogue not loaded; the app runs in English";
    }
    if (!prefs) {
        return;
    }
    if (const auto saved = prefs->getString(QStringLiteral("app_lang"));
        saved && findLanguage(*saved)) {
        makeCurrent(*saved);
    }
}

void I18n::makeCurrent(const QString &code)
{
    m_lang = code;
    const auto it = m_catalog.constFind(code);
    m_current = it == m_catalog.constEnd() ? nullptr : &it.value();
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
    if (!m_current || text.isEmpty() || m_lang == QLatin1String("en")) {
        return text;
    }
    const auto it = m_current->constFind(text);
    return it == m_current->constEnd() ? text : it.value();
}

void I18n::setLang(const QString &code)
{
    const QString chosen = findLanguage(code) ? code : QStringLiteral("en");
    if (chosen != m_lang) {
        makeCurrent(chosen);
        Q_EMIT appLangChanged();
    }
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
