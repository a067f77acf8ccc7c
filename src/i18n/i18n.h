#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTranslator>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace videos {

class Preferences;

// The process-wide language: the catalogue (English text → translation per language),
// the current language `appLang`, and its change. QML texts use qsTr, answered by the
// translator below from the same catalogue. Only the current language's texts are held
// in memory; the others are read from the catalogue when the user picks them.
class I18n : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString appLang READ appLang NOTIFY appLangChanged)
    Q_PROPERTY(QString shortLabel READ shortLabel NOTIFY appLangChanged)
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
public:
    static I18n &instance();
    static I18n *create(QQmlEngine *, QJSEngine *);

    // Loads the catalogue and the saved language. Never fails: on any error English
    // stays in force.
    void initI18n(Preferences *prefs, const QString &catalogPath);
    // All or nothing: on any fault the catalogue is empty. Returns whether it loaded.
    bool loadCatalogue(const QByteArray &json);

    QString appLang() const { return m_lang; }
    QString shortLabel() const;
    QVariantList languages() const;
    QString t(const QString &text) const;
    Q_INVOKABLE void setLang(const QString &code);

    bool hasCatalogue() const { return !m_catalogue.isEmpty(); }

Q_SIGNALS:
    void appLangChanged();

private:
    I18n() = default;
    void makeCurrent(const QString &code);

    QByteArray m_catalogue;          // the checked JSON text; empty when none loaded
    QHash<QString, QString> m_texts; // the current language's
    QString m_lang = QStringLiteral("en");
    Preferences *m_prefs = nullptr;
};

// The translation of an English text in the current language.
QString t(const QString &text);
inline QString appLang()
{
    return I18n::instance().appLang();
}
inline void setLang(const QString &code)
{
    I18n::instance().setLang(code);
}

// Answers qsTr from the catalogue, so QML and C++ share one lookup.
class CatalogTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }
};

} // namespace videos
