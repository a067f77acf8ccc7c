// The catalogue, the saved language and the lookup.
#include "api/json.h"
#include "i18n/i18n.h"
#include "i18n/languages.h"
#include "store/preferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;

namespace {
// Maps each language code to an object of English text and translation; "hi" has a number value to
// test non-text values, and the "en" entry is never consulted.
const QByteArray kCatalogue = R"({"en":{"Home":"HOME-EN"},"hi":{"Home":"होम","Count":7},
    "ta":{"Home":"முகப்பு"}})";
} // namespace

class TstI18n : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void lookup_data();
    void lookup();
    void catalogueIsAllOrNothing_data();
    void catalogueIsAllOrNothing();
    void savedLanguage_data();
    void savedLanguage();
    void setLangStoresAndNotifies();
    void translatorAnswersQsTr();
    void languageTable();
    void shippedCatalogueCoversEveryLanguage();
    void shippedTextsSayClickNotTap();

private:
    // One directory serves the whole test object; savedLanguage names each settings file after its
    // data tag, so no row sees another row's stored value.
    QTemporaryDir m_dir;
    // I18n is a single shared instance, so its language and catalogue carry over from one test to
    // the next unless init() resets them.
    I18n &i18n() { return I18n::instance(); }
};

// Runs before each test function, reloading the good catalogue and going back to English, so a
// failed load or a changed language cannot leak into later tests.
void TstI18n::init()
{
    QVERIFY(i18n().loadCatalogue(kCatalogue));
    i18n().setLang(QStringLiteral("en"));
}

void TstI18n::lookup_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // English returns the text unchanged even though the catalogue holds "HOME-EN" for it.
    QTest::newRow("en never consults the catalogue") << "en"
                                                     << "Home"
                                                     << "Home";
    QTest::newRow("hi") << "hi"
                        << "Home"
                        << "होम";
    // A non-text value comes back as its text, the number 7 giving "7".
    QTest::newRow("non-text value as text") << "hi"
                                            << "Count"
                                            << "7";
    // Missing texts, empty text and a language without an entry all return the input unchanged.
    QTest::newRow("missing text falls back") << "hi"
                                             << "Search"
                                             << "Search";
    QTest::newRow("empty text") << "hi"
                                << ""
                                << "";
    QTest::newRow("language without entry") << "mr"
                                            << "Home"
                                            << "Home";
}

void TstI18n::lookup()
{
    QFETCH(QString, lang);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    i18n().setLang(lang);
    QCOMPARE(t(text), expected);
}

void TstI18n::catalogueIsAllOrNothing_data()
{
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<bool>("loads");
    QTest::newRow("good") << kCatalogue << true;
    // Any language whose value is not an object rejects the whole file, and the earlier catalogue
    // is gone too: hasCatalogue() turns false and Hindi lookups return English.
    QTest::newRow("one language is a list")
        << QByteArray(R"({"hi":{"Home":"होम"},"ta":["x"]})") << false;
    QTest::newRow("one language is text")
        << QByteArray(R"({"hi":{"Home":"होम"},"ta":"x"})") << false;
    QTest::newRow("not json") << QByteArray("{oops") << false;
    QTest::newRow("not an object") << QByteArray("[]") << false;
}

void TstI18n::catalogueIsAllOrNothing()
{
    QFETCH(QByteArray, catalogue);
    QFETCH(bool, loads);
    QCOMPARE(i18n().loadCatalogue(catalogue), loads);
    QCOMPARE(i18n().hasCatalogue(), loads);
    i18n().setLang(QStringLiteral("hi"));
    QCOMPARE(t(QStringLiteral("Home")), loads ? QStringLiteral("होम") : QStringLiteral("Home"));
}

void TstI18n::savedLanguage_data()
{
    QTest::addColumn<QString>("stored"); // "" for nothing stored
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing saved") << ""
                                   << "en";
    QTest::newRow("tamil") << "ta"
                           << "ta";
    // An unknown saved code is ignored and English is used.
    QTest::newRow("unknown code ignored") << "xx"
                                          << "en";
}

void TstI18n::savedLanguage()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    const QString settings =
        m_dir.filePath(QStringLiteral("saved-%1.ini").arg(QTest::currentDataTag()));
    const QString catalogue = m_dir.filePath(QStringLiteral("i18n.json"));
    QFile file(catalogue);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kCatalogue);
    file.close();
    {
        Preferences prefs(settings);
        if (!stored.isEmpty()) {
            QVERIFY(prefs.setString(QStringLiteral("app_lang"), stored));
        }
    }
    Preferences prefs(settings);
    // Resetting to English first means appLang() shows what initI18n read, not the language left
    // by an earlier row.
    i18n().setLang(QStringLiteral("en"));
    i18n().initI18n(&prefs, catalogue);
    // The guard is declared after prefs, so it detaches the preferences before prefs is destroyed;
    // later setLang calls then have no object to write to.
    const auto detach = qScopeGuard([this] { i18n().initI18n(nullptr, QString()); });
    QCOMPARE(i18n().appLang(), expected);
}

void TstI18n::setLangStoresAndNotifies()
{
    Preferences prefs(m_dir.filePath(QStringLiteral("set.ini")));
    i18n().initI18n(&prefs, QStringLiteral("/nonexistent/i18n.json"));
    const auto detach = qScopeGuard([this] { i18n().initI18n(nullptr, QString()); });
    // A catalogue file that does not exist is no error and just leaves English.
    QVERIFY(!i18n().hasCatalogue()); // a missing asset leaves English
    QSignalSpy changed(&i18n(), &I18n::appLangChanged);

    i18n().setLang(QStringLiteral("ta"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(prefs.getString(QStringLiteral("app_lang")).value_or(QString()), QStringLiteral("ta"));
    QCOMPARE(i18n().shortLabel(), QStringLiteral("தமி"));

    // An unknown code falls back to English, still emits appLangChanged and saves "en".
    i18n().setLang(QStringLiteral("klingon"));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(i18n().appLang(), QStringLiteral("en"));
    QCOMPARE(prefs.getString(QStringLiteral("app_lang")).value_or(QString()), QStringLiteral("en"));
}

void TstI18n::translatorAnswersQsTr()
{
    CatalogTranslator translator;
    // Once installed, the translator answers QCoreApplication::translate from the catalogue in the
    // current language, with any context; it is removed at the end so later tests are not
    // affected.
    QCoreApplication::installTranslator(&translator);
    i18n().setLang(QStringLiteral("hi"));
    QCOMPARE(QCoreApplication::translate("Any", "Home"), QStringLiteral("होम"));
    QCOMPARE(QCoreApplication::translate("Any", "Untranslated"), QStringLiteral("Untranslated"));
    i18n().setLang(QStringLiteral("en"));
    QCOMPARE(QCoreApplication::translate("Any", "Home"), QStringLiteral("Home"));
    QCoreApplication::removeTranslator(&translator);
}

void TstI18n::languageTable()
{
    const auto &languages = supportedLanguages();
    // There are 17 languages, with English first and "doi" last; a set of the same size shows the
    // codes are distinct, and each has a name and a short label.
    QCOMPARE(languages.size(), 17);
    QCOMPARE(languages.first().code, QStringLiteral("en"));
    QCOMPARE(languages.last().code, QStringLiteral("doi"));
    QSet<QString> codes;
    for (const Language &language : languages) {
        QVERIFY(!language.name.isEmpty() && !language.shortLabel.isEmpty());
        codes.insert(language.code);
    }
    QCOMPARE(codes.size(), 17);
}

void TstI18n::shippedCatalogueCoversEveryLanguage()
{
    QFile file(QStringLiteral(":/assets/i18n.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Json catalogue = Json::parse(file.readAll().toStdString());
    // The shipped file is parsed, then dumped back to bytes, to check that the app's own loader
    // accepts it.
    QVERIFY(I18n::instance().loadCatalogue(QByteArray::fromStdString(catalogue.dump())));
    // Hindi is the reference: every other language except English must have each of its keys with
    // a non-empty value, and equal sizes then rule out extra keys.
    const Json &reference = catalogue["hi"];
    QVERIFY(reference.size() > 0);
    for (const Language &language : supportedLanguages()) {
        if (language.code == QLatin1String("en")) {
            continue;
        }
        QVERIFY2(catalogue.contains(language.code.toStdString()), qPrintable(language.code));
        const Json &texts = catalogue[language.code.toStdString()];
        for (const auto &[english, translated] : reference.items()) {
            QVERIFY2(texts.contains(english),
                     qPrintable(language.code + ": " + QString::fromStdString(english)));
            QVERIFY2(!texts[english].get<std::string>().empty(), qPrintable(language.code));
        }
        QCOMPARE(texts.size(), reference.size());
    }
}

// The app runs on desktops: what the user does to a control is a click, in every language
// (the English word and the Hindi and Tamil words for a touch).
void TstI18n::shippedTextsSayClickNotTap()
{
    QFile file(QStringLiteral(":/assets/i18n.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Json catalogue = Json::parse(file.readAll().toStdString());
    // The word boundaries apply to the English word, so longer words that contain those letters
    // still pass; case is ignored.
    const QRegularExpression touch(QStringLiteral("\\btap\\b|टैप|தட்டவும்"),
                                   QRegularExpression::CaseInsensitiveOption);
    for (const auto &[code, texts] : catalogue.items()) {
        for (const auto &[english, translated] : texts.items()) {
            // Both the key and its translation are checked, for every language in the file.
            for (const std::string &text : {english, translated.get<std::string>()}) {
                QVERIFY2(!QString::fromStdString(text).contains(touch),
                         qPrintable(QString::fromStdString(code + ": " + text)));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TstI18n)
#include "tst_i18n.moc"
