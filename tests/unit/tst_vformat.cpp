// Relative times, compact counts, clock texts and the duration parser.
#include "i18n/i18n.h"
#include "utils/vformat.h"

#include <QTest>

using namespace videos;

// Each row-driven test has a `_data` slot that QTest runs first to fill a table. `QFETCH` in the
// matching slot reads the current row's columns by name and type, so the column names and types
// must match in both slots.
class TstVformat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void ago_data();
    void ago();
    void agoTranslatesTheUnitOnly();
    void compactNum_data();
    void compactNum();
    void viewsLabel_data();
    void viewsLabel();
    void clock_data();
    void clock();
    void durationSeconds_data();
    void durationSeconds();
};

void TstVformat::initTestCase()
{
    // The catalogue holds a "hi" section with the two unit phrases that `agoTranslatesTheUnitOnly`
    // needs. The language is then set to "en", so every other test compares against the
    // untranslated text.
    QVERIFY(
        I18n::instance().loadCatalogue(R"({"hi":{"min ago":"मिनट पहले","views":"बार देखा गया"}})"));
    I18n::instance().setLang(QStringLiteral("en"));
}

void TstVformat::ago_data()
{
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<QString>("expected");
    // `m`, `h` and `d` are the seconds in a minute, an hour and a day. The rows sit on both sides
    // of each unit boundary: 59 s is still "just now" and 60 s becomes "1 min ago".
    const qint64 m = 60, h = 3600, d = 86400;
    QTest::newRow("59 seconds") << qint64(59) << QStringLiteral("just now");
    // An age below zero, a time after `now`, reads the same as a very recent one.
    QTest::newRow("future") << qint64(-3 * h) << QStringLiteral("just now");
    QTest::newRow("60 seconds") << qint64(60) << QStringLiteral("1 min ago");
    QTest::newRow("59 minutes") << 59 * m << QStringLiteral("59 min ago");
    QTest::newRow("60 minutes") << 60 * m << QStringLiteral("1 hour ago");
    // 23 h 59 min gives 23 hours: the count is cut down, not rounded up to a day.
    QTest::newRow("23h59m") << 23 * h + 59 * m << QStringLiteral("23 hours ago");
    QTest::newRow("1 day") << d << QStringLiteral("1 day ago");
    QTest::newRow("29 days") << 29 * d << QStringLiteral("29 days ago");
    QTest::newRow("30 days") << 30 * d << QStringLiteral("1 month ago");
    // 364 days gives 12 months, which fits 364 / 30 = 12.13 cut to 12. Months therefore go past 12
    // before the year unit takes over at 365 days.
    QTest::newRow("364 days") << 364 * d << QStringLiteral("12 months ago");
    QTest::newRow("365 days") << 365 * d << QStringLiteral("1 year ago");
    QTest::newRow("730 days") << 730 * d << QStringLiteral("2 years ago");
}

void TstVformat::ago()
{
    QFETCH(qint64, ageSeconds);
    QFETCH(QString, expected);
    // A fixed `now` is passed in, so the results do not depend on the machine's clock or time
    // zone.
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    QCOMPARE(vformat::ago(now.addSecs(-ageSeconds), now), expected);
    // On every row, a missing time (`std::nullopt`) gives an empty string rather than any relative
    // text.
    QCOMPARE(vformat::ago(std::nullopt, now), QString());
}

void TstVformat::agoTranslatesTheUnitOnly()
{
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    // Under "hi", only the phrase after the number comes from the catalogue. The number, and the
    // compact "1.2K" with its Latin letter, stay as in English.
    I18n::instance().setLang(QStringLiteral("hi"));
    QCOMPARE(vformat::ago(now.addSecs(-5 * 60), now), QStringLiteral("5 मिनट पहले"));
    QCOMPARE(vformat::viewsLabel(1234), QStringLiteral("1.2K बार देखा गया"));
    // The language is set back so that test functions run after this one still get English text.
    I18n::instance().setLang(QStringLiteral("en"));
}

void TstVformat::compactNum_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << qint64(0) << QStringLiteral("0");
    QTest::newRow("999") << qint64(999) << QStringLiteral("999");
    QTest::newRow("1000") << qint64(1000) << QStringLiteral("1.0K");
    QTest::newRow("1234") << qint64(1234) << QStringLiteral("1.2K");
    // 1250 is 1.25 thousand, and a tie rounds up to 1.3K.
    QTest::newRow("1250 tie goes up") << qint64(1250) << QStringLiteral("1.3K");
    // 1.15 has no exact binary form, so it is held just below the tie and rounds down to 1.1K.
    QTest::newRow("1150 below the tie in binary") << qint64(1150) << QStringLiteral("1.1K");
    // 9999 is 9.999 thousand, which rounds to "10.0K". It keeps its decimal because the count is
    // still below 10000.
    QTest::newRow("9999") << qint64(9999) << QStringLiteral("10.0K");
    // From 10000 the thousands are shown without a decimal.
    QTest::newRow("10000") << qint64(10000) << QStringLiteral("10K");
    QTest::newRow("10500 tie goes up") << qint64(10500) << QStringLiteral("11K");
    QTest::newRow("999499") << qint64(999499) << QStringLiteral("999K");
    // 999.5 thousand rounds to 1000K. The unit stays K because the raw count is below 1000000.
    QTest::newRow("999500") << qint64(999500) << QStringLiteral("1000K");
    QTest::newRow("999999") << qint64(999999) << QStringLiteral("1000K");
    QTest::newRow("1000000") << qint64(1000000) << QStringLiteral("1.0M");
    QTest::newRow("1500000") << qint64(1500000) << QStringLiteral("1.5M");
    QTest::newRow("9999999") << qint64(9999999) << QStringLiteral("10.0M");
    QTest::newRow("12345678") << qint64(12345678) << QStringLiteral("12M");
    // A negative count is shown as it is, without any unit.
    QTest::newRow("negative") << qint64(-5) << QStringLiteral("-5");
}

void TstVformat::compactNum()
{
    QFETCH(qint64, n);
    QFETCH(QString, expected);
    QCOMPARE(vformat::compactNum(n), expected);
}

void TstVformat::viewsLabel_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << qint64(0) << QStringLiteral("0 views");
    // The singular "view" is used only for exactly 1. Zero takes the plural.
    QTest::newRow("1") << qint64(1) << QStringLiteral("1 view");
    QTest::newRow("2") << qint64(2) << QStringLiteral("2 views");
    // The label is built on the compact count, so 1000 reads "1.0K views".
    QTest::newRow("1000") << qint64(1000) << QStringLiteral("1.0K views");
}

void TstVformat::viewsLabel()
{
    QFETCH(qint64, n);
    QFETCH(QString, expected);
    QCOMPARE(vformat::viewsLabel(n), expected);
}

void TstVformat::clock_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << qint64(0) << QStringLiteral("0:00");
    // 7900 ms shows 0:07: part seconds are dropped, not rounded.
    QTest::newRow("7.9 s") << qint64(7900) << QStringLiteral("0:07");
    QTest::newRow("12:30") << qint64(750000) << QStringLiteral("12:30");
    // The hours field appears only from one hour on, and the minutes are then padded to two
    // digits. 3723000 ms is 3723 s, which is 1 h 2 min 3 s.
    QTest::newRow("1:02:03") << qint64(3723000) << QStringLiteral("1:02:03");
    QTest::newRow("10:00:00") << qint64(36000000) << QStringLiteral("10:00:00");
    // A negative time is shown as zero.
    QTest::newRow("negative") << qint64(-5000) << QStringLiteral("0:00");
}

void TstVformat::clock()
{
    QFETCH(qint64, ms);
    QFETCH(QString, expected);
    QCOMPARE(vformat::clock(ms), expected);
}

void TstVformat::durationSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    // The fields are read as hours, minutes and seconds from the right: 1·3600 + 2·60 + 3 = 3723.
    QTest::newRow("h:mm:ss") << QStringLiteral("1:02:03") << qint64(3723);
    QTest::newRow("m:ss") << QStringLiteral("5:07") << qint64(307);
    QTest::newRow("seconds") << QStringLiteral("90") << qint64(90);
    // Blanks around the text and around each field are ignored.
    QTest::newRow("spaces") << QStringLiteral(" 5 : 07 ") << qint64(307);
    // One field that is not a number makes the whole result 0, not a partial sum.
    QTest::newRow("not a number") << QStringLiteral("5:ab") << qint64(0);
    QTest::newRow("empty") << QString() << qint64(0);
}

void TstVformat::durationSeconds()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(vformat::durationSeconds(text), expected);
}

QTEST_GUILESS_MAIN(TstVformat)
#include "tst_vformat.moc"
