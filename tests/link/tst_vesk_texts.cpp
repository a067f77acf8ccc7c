// The suite screens' texts: their own table first, the app's catalogue for languages and
// texts the table lacks; app descriptions and profile labels through it.
#include "i18n/i18n.h"
#include "link/vesk_texts.h"

#include <QTest>

using namespace videos;

namespace {

// Tests VeskTexts, which looks up a suite text in its own table first and in the app's loaded
// catalogue when the table has no entry for the current language. It also covers the free rt,
// veskAbout and veskFieldName, which use the built-in table. The catalogue is loaded once for all
// tests, and the language is reset to English after each. kTable's languages list gives the column
// order of every row, so "Short row" has only a Hindi column.
const QByteArray kTable = R"({"languages":["hi","mr","ne"],"texts":{
  "Check again":["फिर देखें","पुन्हा तपासा","फेरि जाँच"],
  "Name":["नाम","नाव","नाम"],
  "Short row":["छोटी"]
}})";

// Its Hindi entry for Check again differs from the table's, so a row that shows the catalogue's
// entry proves the table was skipped.
const QByteArray kCatalogue = R"({"hi":{"Check again":"catalogue hi","Home":"होम"},
  "sa":{"Check again":"पुनः पश्यतु"},"mr":{"Short row":"catalogue mr"}})";

} // namespace

class TstVeskTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(I18n::instance().loadCatalogue(kCatalogue)); }
    void cleanup() { setLang(QStringLiteral("en")); }
    void tableThenCatalogue_data();
    void tableThenCatalogue();
    void columnFollowsTheLanguage();
    void builtInTableCoversTheSuiteTexts();
    void descriptionsPreferTheRegistrysOwn();
};

void TstVeskTexts::tableThenCatalogue_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("hindi row") << kTable << "hi"
                               << "Check again"
                               << "फिर देखें";
    QTest::newRow("nepali row, last column") << kTable << "ne"
                                             << "Check again"
                                             << "फेरि जाँच";
    // English is not a table language and the catalogue has no English entry, so the text comes
    // back unchanged.
    QTest::newRow("english goes to the catalogue") << kTable << "en"
                                                   << "Check again"
                                                   << "Check again";
    QTest::newRow("no column: catalogue") << kTable << "sa"
                                          << "Check again"
                                          << "पुनः पश्यतु";
    QTest::newRow("no row: catalogue") << kTable << "hi"
                                       << "Home"
                                       << "होम";
    // Marathi is the second column, which this row lacks.
    QTest::newRow("row without the column: catalogue") << kTable << "mr"
                                                       << "Short row"
                                                       << "catalogue mr";
    // A table that is not valid JSON is dropped as a whole.
    QTest::newRow("broken table: catalogue") << QByteArray("{oops") << "hi"
                                             << "Check again"
                                             << "catalogue hi";
}

void TstVeskTexts::tableThenCatalogue()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    setLang(language);
    const VeskTexts texts(table);
    QCOMPARE(texts.rt(text), shown);
}

void TstVeskTexts::columnFollowsTheLanguage()
{
    // One object serves all three languages, so the language is read at each lookup, not when the
    // table is built.
    const VeskTexts texts(kTable);
    for (const auto &[language, shown] :
         {std::pair{"hi", "फिर देखें"}, {"mr", "पुन्हा तपासा"}, {"en", "Check again"}}) {
        setLang(QString::fromUtf8(language));
        QCOMPARE(texts.rt(QStringLiteral("Check again")), QString::fromUtf8(shown));
    }
}

void TstVeskTexts::builtInTableCoversTheSuiteTexts()
{
    const QStringList suiteTexts{QStringLiteral("General purpose apps"),
                                 QStringLiteral("Everyday apps for everyone."),
                                 QStringLiteral("Specialised: Vaastu & home"),
                                 QStringLiteral("Date of birth"), QStringLiteral("Bearing (°)")};
    // For each of these 16 languages, every suite text and every built-in description must come
    // back translated; a missing cell fails with its language and text.
    for (const char *language : {"hi", "mr", "bn", "te", "ta", "gu", "kn", "ml", "pa", "or", "as",
                                 "ne", "sa", "mai", "kok", "doi"}) {
        setLang(QString::fromLatin1(language));
        for (const QString &text : suiteTexts) {
            QVERIFY2(rt(text) != text, qPrintable(QString::fromLatin1(language) + ": " + text));
        }
        for (const VeskApp &app : builtinVeskApps()) {
            QVERIFY2(veskAbout(app) != app.about,
                     qPrintable(QString::fromLatin1(language) + ": " + app.about));
        }
    }
    setLang(QStringLiteral("en"));
    // A known key gets its English label; an unknown key is shown as it stands.
    QCOMPARE(veskFieldName(QStringLiteral("plot_l")), QStringLiteral("Plot length (ft)"));
    QCOMPARE(veskFieldName(QStringLiteral("shop_gst")), QStringLiteral("shop_gst"));
}

void TstVeskTexts::descriptionsPreferTheRegistrysOwn()
{
    // value(1) takes the second built-in row, or a default app if there were fewer rows.
    VeskApp app = builtinVeskApps().value(1);
    app.aboutT.insert(QStringLiteral("hi"), QStringLiteral("रजिस्ट्री का अपना"));
    // An empty entry counts as none, so Marathi falls back to the table's translation of the
    // English description.
    app.aboutT.insert(QStringLiteral("mr"), QString());
    setLang(QStringLiteral("hi"));
    QCOMPARE(veskAbout(app), QStringLiteral("रजिस्ट्री का अपना"));
    setLang(QStringLiteral("mr")); // empty: the table's
    QCOMPARE(veskAbout(app), rt(app.about));
    QVERIFY(veskAbout(app) != app.about);
}

QTEST_GUILESS_MAIN(TstVeskTexts)
#include "tst_vesk_texts.moc"
