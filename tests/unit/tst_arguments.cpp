// The runner's conversion of command-line arguments to UTF-8 texts.
#include "argument_cases.h"
#include "arguments.h"

#include <QTest>

// Each test function reads its inputs from a table filled in by the matching _data slot, and
// compares one conversion result per row.
class TstArguments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromBytes_data();
    void fromBytes();
    void fromUtf16_data();
    void fromUtf16();
    void orderKeptAndProgramSkipped();
};

void TstArguments::fromBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii") << QByteArray("--flag") << QStringLiteral("--flag");
    QTest::newRow("devanagari") << QByteArray("वीडियो") << QStringLiteral("वीडियो");
    // An empty QString is expected here, so bytes that are not well-formed UTF-8 give no text at
    // all rather than a partly decoded one; this row and the next two cover a bad byte, a sequence
    // cut short and an encoded surrogate.
    QTest::newRow("invalid byte") << QByteArray("ab\xff") << QString();
    QTest::newRow("truncated sequence") << QByteArray("\xe0\xa4") << QString();
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << QString();
}

void TstArguments::fromBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(clipvane::argumentFromBytes(bytes), expected);
}

void TstArguments::fromUtf16_data()
{
    QTest::addColumn<QString>("units"); // carried as raw UTF-16 units
    QTest::addColumn<QString>("expected");
    // The same table checks the system's conversion in the Windows layer's tests.
    for (const testing::ArgumentCase &c : testing::kArgumentCases) {
        // The shared case table stores each argument as a list of UTF-16 units and as UTF-8 bytes;
        // the bytes, decoded, become the expected text.
        QTest::newRow(c.name) << QString::fromUtf16(c.units.data(), qsizetype(c.units.size()))
                              << QString::fromUtf8(c.utf8.data(), qsizetype(c.utf8.size()));
    }
}

void TstArguments::fromUtf16()
{
    QFETCH(QString, units);
    QFETCH(QString, expected);
    // argumentFromUtf16 takes a char16_t pointer and a length counted in UTF-16 units, so size()
    // is passed as it is, not a count of code points.
    QCOMPARE(clipvane::argumentFromUtf16(reinterpret_cast<const char16_t *>(units.utf16()),
                                         units.size()),
             expected);
}

void TstArguments::orderKeptAndProgramSkipped()
{
    // bad holds a single byte that is not valid UTF-8 on its own.
    QByteArray program("clipvane"), first("one"), bad("\xc3"), last("three");
    char *argv[] = {program.data(), first.data(), bad.data(), last.data()};
    // With argc 4 the result has three entries: argv[0] is dropped, and the bad argument keeps its
    // slot as an empty string, so "three" stays third rather than moving up.
    QCOMPARE(clipvane::utf8Arguments(4, argv), QStringList({"one", "", "three"}));
}

QTEST_GUILESS_MAIN(TstArguments)
#include "tst_arguments.moc"
