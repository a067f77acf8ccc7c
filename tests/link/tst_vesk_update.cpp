// Self-update's decisions: which registry rows offer an update, which package names and
// addresses are taken, the build dates, and the install script's exact text.
#include "link/vesk_update.h"

#include <QTest>

using namespace videos;

namespace {

// Tests the self-update decisions: veskOffer on this program's registry row, veskPackageName on
// download addresses, veskBuildDate on build numbers, and the PowerShell text that veskApplyScript
// writes. ownAppWith starts from the first built-in row and replaces its windows object with the
// given JSON, or leaves it unset when none is given. readAsPowerShell splits a script line the way
// PowerShell's single-quoted strings would. With it, scriptQuotesEveryQuote checks that no path
// breaks out of its quotes, whatever quote characters the path contains.
VeskApp ownAppWith(const QByteArray &windows)
{
    VeskApp app = builtinVeskApps().first();
    if (!windows.isEmpty()) {
        app.windows = Json::parse(windows.toStdString());
    }
    return app;
}

// 64 hex characters, the length of a SHA-256 digest.
const QString kDigest = QStringLiteral("ab").repeated(32);

// Five characters count as quotes: the apostrophe and U+2018 to U+201B.
bool powerShellQuote(QChar c)
{
    return c == QLatin1Char('\'') || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B);
}

// A line as PowerShell's tokenizer reads it: the text outside single-quoted strings (each
// string standing as "<>") and the strings' values. Any of its five quotes opens and ends a
// string; two in a row inside one stand for the second.
QPair<QString, QStringList> readAsPowerShell(const QString &line)
{
    QString outside;
    QStringList values;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (!powerShellQuote(line[i])) {
            outside += line[i];
            continue;
        }
        QString value;
        for (++i; i < line.size(); ++i) {
            if (powerShellQuote(line[i])) {
                // A quote ends the string unless another quote follows, in which case the pair
                // stands for the second quote; a string left open runs to the end of the line.
                if (i + 1 == line.size() || !powerShellQuote(line[i + 1])) {
                    break;
                }
                ++i;
            }
            value += line[i];
        }
        // For the line $x = 'O''B' this yields the outside text "$x = <>" and one value, O'B.
        outside += QStringLiteral("<>");
        values << value;
    }
    return {outside, values};
}

} // namespace

class TstVeskUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offers_data();
    void offers();
    void packageNames_data();
    void packageNames();
    void buildDates_data();
    void buildDates();
    void installScript_data();
    void installScript();
    void scriptQuotesEveryQuote_data();
    void scriptQuotesEveryQuote();
};

void TstVeskUpdate::offers_data()
{
    QTest::addColumn<QByteArray>("windows"); // "" for none
    QTest::addColumn<qint64>("build");       // 0: no offer
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("sha256");

    const QByteArray zip = R"("zip":"https://suite.example/u/videos-491600.zip")";
    QTest::newRow("no windows object") << QByteArray() << 0LL << 0LL << "";
    QTest::newRow("newer build") << "{\"build\":491600," + zip + ",\"size\":1234}" << 491600LL
                                 << 1234LL << "";
    // These rows compare against 491512: build 491600 is newer and brings an offer, while 491512
    // itself and 1 do not.
    QTest::newRow("same build") << "{\"build\":491512," + zip + "}" << 0LL << 0LL << "";
    QTest::newRow("older build") << "{\"build\":1," + zip + "}" << 0LL << 0LL << "";
    QTest::newRow("build as text") << "{\"build\":\"491600\"," + zip + "}" << 0LL << 0LL << "";
    // A fractional build is cut to its whole part, while 1e300 and a build given as text are
    // refused.
    QTest::newRow("build as a fraction")
        << "{\"build\":491600.9," + zip + "}" << 491600LL << 0LL << "";
    QTest::newRow("huge build") << "{\"build\":1e300," + zip + "}" << 0LL << 0LL << "";
    // A null size reads as 0; a negative size refuses the offer.
    QTest::newRow("no size") << "{\"build\":491600," + zip + ",\"size\":null}" << 491600LL << 0LL
                             << "";
    QTest::newRow("negative size")
        << "{\"build\":491600," + zip + ",\"size\":-5}" << 0LL << 0LL << "";
    QTest::newRow("empty zip") << QByteArray(R"({"build":491600,"zip":""})") << 0LL << 0LL << "";
    QTest::newRow("zip a number") << QByteArray(R"({"build":491600,"zip":7})") << 0LL << 0LL << "";
    QTest::newRow("plain http elsewhere")
        << QByteArray(R"({"build":491600,"zip":"http://suite.example/videos-1.zip"})") << 0LL << 0LL
        << "";
    QTest::newRow("plain http to this machine")
        << QByteArray(R"({"build":491600,"zip":"http://127.0.0.1:8480/u/videos-1.zip"})")
        << 491600LL << 0LL << "";
    QTest::newRow("plain http to localhost")
        << QByteArray(R"({"build":491600,"zip":"http://localhost:8480/u/videos-1.zip"})")
        << 491600LL << 0LL << "";
    QTest::newRow("plain http to a name that starts so")
        << QByteArray(R"({"build":491600,"zip":"http://localhost.example/u/videos-1.zip"})") << 0LL
        << 0LL << "";
    QTest::newRow("another scheme")
        << QByteArray(R"({"build":491600,"zip":"file:///tmp/videos-1.zip"})") << 0LL << 0LL << "";
    // A package named after a reserved device refuses the offer too.
    QTest::newRow("a device name")
        << QByteArray(R"({"build":491600,"zip":"https://suite.example/u/CON.zip"})") << 0LL << 0LL
        << "";
    // A 64-character digest in upper case is accepted and comes back in lower case; a short digest
    // or a number refuses the offer.
    QTest::newRow("digest, any case")
        << "{\"build\":491600," + zip + ",\"sha256\":\"" + kDigest.toUpper().toUtf8() + "\"}"
        << 491600LL << 0LL << kDigest;
    QTest::newRow("digest too short")
        << "{\"build\":491600," + zip + ",\"sha256\":\"abcd\"}" << 0LL << 0LL << "";
    QTest::newRow("digest not text")
        << "{\"build\":491600," + zip + ",\"sha256\":12}" << 0LL << 0LL << "";
}

void TstVeskUpdate::offers()
{
    QFETCH(QByteArray, windows);
    QFETCH(qint64, build);
    QFETCH(qint64, size);
    QFETCH(QString, sha256);

    const std::optional<VeskUpdate> offer = veskOffer(ownAppWith(windows), kOwnVeskBuild);
    // A build of 0 in the row means no offer; otherwise build, size and digest must match, and the
    // offer must be this program's own.
    QCOMPARE(offer.has_value(), build > 0);
    if (offer) {
        QCOMPARE(offer->build, build);
        QCOMPARE(offer->size, size);
        QCOMPARE(offer->sha256, sha256);
        QVERIFY(offer->isSelf());
    }
}

void TstVeskUpdate::packageNames_data()
{
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("name"); // "" when refused

    // The name is the last path segment after unescaping, with the query dropped.
    QTest::newRow("plain") << "https://s.example/u/videos-491600.zip"
                           << "videos-491600.zip";
    QTest::newRow("escaped space") << "https://s.example/u/videos%20new.zip"
                                   << "videos new.zip";
    QTest::newRow("query ignored") << "https://s.example/u/videos.zip?x=../../a"
                                   << "videos.zip";
    QTest::newRow("no name") << "https://s.example/u/"
                             << "";
    // Any name that could leave the download folder, name a drive or stream, end in a dot or
    // space, hit a device name or hold a control character yields no name.
    QTest::newRow("dots") << "https://s.example/u/%2E%2E"
                          << "";
    QTest::newRow("escaped slash") << "https://s.example/u/..%2F..%2Fevil.zip"
                                   << "";
    QTest::newRow("escaped back-slash") << "https://s.example/u/..%5Cevil.zip"
                                        << "";
    QTest::newRow("drive or stream") << "https://s.example/u/c%3Aevil.zip"
                                     << "";
    QTest::newRow("trailing dot") << "https://s.example/u/videos.zip."
                                  << "";
    QTest::newRow("trailing space") << "https://s.example/u/videos.zip%20"
                                    << "";
    QTest::newRow("device") << "https://s.example/u/nul"
                            << "";
    QTest::newRow("device with extension") << "https://s.example/u/com1.zip"
                                           << "";
    QTest::newRow("control character") << "https://s.example/u/a%0Ab.zip"
                                       << "";
    // A plain apostrophe is kept, because the script doubles it inside its quoted strings, as
    // installScript expects.
    QTest::newRow("apostrophe") << "https://s.example/u/o'brien.zip"
                                << "o'brien.zip";
    // PowerShell ends a quoted string at each of these.
    QTest::newRow("right quote, a command between")
        << "https://s.example/u/videos-2%E2%80%99;Start-Process calc;%E2%80%99.zip"
        << "";
    QTest::newRow("left quote") << QString::fromUtf8("https://s.example/u/a\u2018b.zip") << "";
    QTest::newRow("low quote") << QString::fromUtf8("https://s.example/u/a\u201Ab.zip") << "";
    QTest::newRow("reversed quote") << "https://s.example/u/a%E2%80%9Bb.zip"
                                    << "";
}

void TstVeskUpdate::packageNames()
{
    QFETCH(QString, zip);
    QFETCH(QString, name);
    QCOMPARE(veskPackageName(zip).value_or(QString()), name);
}

void TstVeskUpdate::buildDates_data()
{
    QTest::addColumn<qint64>("build");
    QTest::addColumn<QString>("date");
    // Dates come as day-month-year; the last two rows pin both sides of a year's boundary, one
    // build apart.
    QTest::newRow("this build") << 491512LL << "08-12-2026";
    QTest::newRow("the scale's start") << 0LL << "01-01-2026";
    QTest::newRow("last minute of the year") << 525269LL << "31-12-2026";
    QTest::newRow("first minute of the next") << 525270LL << "01-01-2027";
}

void TstVeskUpdate::buildDates()
{
    QFETCH(qint64, build);
    QFETCH(QString, date);
    QCOMPARE(veskBuildDate(build), date);
}

void TstVeskUpdate::installScript_data()
{
    QTest::addColumn<bool>("restart");
    QTest::newRow("at exit") << false;
    QTest::newRow("restart now") << true;
}

void TstVeskUpdate::installScript()
{
    QFETCH(bool, restart);
    // The paths contain an apostrophe, which the expected text shows doubled inside single quotes.
    const QString script =
        veskApplyScript(QStringLiteral("C:\\Apps\\O'Brien\\Videos"),
                        QStringLiteral("C:\\Apps\\O'Brien\\Videos\\videos.exe"), 4242, restart,
                        QStringLiteral("C:\\Temp\\vesk_updates\\unpacked_videos"),
                        QStringLiteral("C:\\Temp\\vesk_updates\\videos-491600.zip"));
    // The script waits up to 120 seconds for process 4242 to end, then unpacks into the work
    // folder and copies its first subfolder over the install folder with robocopy. It treats a
    // robocopy exit code of 8 or more as failure and appends any error to a log beside the
    // package.
    QString expected = QStringLiteral(
        "$zip = 'C:\\Temp\\vesk_updates\\videos-491600.zip'; $work = "
        "'C:\\Temp\\vesk_updates\\unpacked_videos'; $dest = 'C:\\Apps\\O''Brien\\Videos'; $exe = "
        "'C:\\Apps\\O''Brien\\Videos\\videos.exe'\r\n"
        "Wait-Process -Id 4242 -Timeout 120 -ErrorAction SilentlyContinue\r\n"
        "Start-Sleep -Milliseconds 700\r\n"
        "try {\r\n"
        "  if (Test-Path -LiteralPath $work) { Remove-Item -LiteralPath $work -Recurse -Force "
        "}\r\n"
        "  Expand-Archive -LiteralPath $zip -DestinationPath $work -Force -ErrorAction Stop\r\n"
        "  $src = Get-ChildItem -LiteralPath $work -Directory | Select-Object -First 1\r\n"
        "  if (-not $src) { throw \"empty update\" }\r\n"
        "  robocopy $src.FullName $dest /E /R:5 /W:1 /NFL /NDL /NJH /NJS /NP | Out-Null\r\n"
        "  if ($LASTEXITCODE -ge 8) { throw \"copy failed (robocopy $LASTEXITCODE)\" }\r\n"
        "  Remove-Item -LiteralPath $work -Recurse -Force; Remove-Item -LiteralPath $zip -Force\r\n"
        "} catch { Add-Content -LiteralPath ($zip + \".log\") -Value (\"\" + (Get-Date) + \" \" "
        "+ $_) }\r\n");
    // Restarting adds one line that starts the program again.
    if (restart) {
        expected += QStringLiteral("Start-Process -FilePath $exe\r\n");
    }
    QCOMPARE(script, expected);
    // The script has 12 lines, or 13 with restart; the two counts match only when every line feed
    // follows a carriage return.
    QCOMPARE(script.count(QStringLiteral("\r\n")), restart ? 13 : 12);
    QCOMPARE(script.count(QLatin1Char('\n')), restart ? 13 : 12); // no bare line feeds
}

void TstVeskUpdate::scriptQuotesEveryQuote_data()
{
    QTest::addColumn<QString>("folder"); // of the package and the unpacking
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QString>("package");

    const QString temp = QStringLiteral("C:\\Temp\\vesk_updates\\");
    // Each row puts quotes of a different kind into the package name, the temporary folder or the
    // install folder.
    QTest::newRow("a command in the package's name")
        << temp << QStringLiteral("C:\\Apps\\Videos")
        << QString::fromUtf8("videos-2\u2019;Start-Process calc;\u2019.zip");
    QTest::newRow("a profile folder with a right quote")
        << QString::fromUtf8("C:\\Users\\D\u2019Souza\\AppData\\Local\\Temp\\vesk_updates\\")
        << QString::fromUtf8("C:\\Users\\D\u2019Souza\\Apps\\Videos") << "videos-2.zip";
    // This folder holds every quote kind, single and doubled, so each quote inside a value must be
    // followed by a second quote.
    QTest::newRow("every quote, doubled ones too")
        << temp << QString::fromUtf8("C:\\A'\u2018\u2019\u201A\u201B''\u2019\u2019B")
        << "videos-2.zip";
}

void TstVeskUpdate::scriptQuotesEveryQuote()
{
    QFETCH(QString, folder);
    QFETCH(QString, dest);
    QFETCH(QString, package);

    const QString executable = dest + QStringLiteral("\\videos.exe");
    const QString work = folder + QStringLiteral("unpacked_videos");
    const QByteArray bytes = veskApplyScript(dest, executable, 7, true, work, folder + package)
                                 .toUtf8(); // as the script file holds it
    // The script is read back from its UTF-8 bytes, as the file holds it, and only the first line
    // is checked, which assigns all four paths.
    const QString firstLine = QString::fromUtf8(bytes.left(bytes.indexOf("\r\n")));
    const auto [outside, values] = readAsPowerShell(firstLine);
    // Exactly four strings, one per assignment, mean no path ended its quotes early, and their
    // values must be the paths unchanged.
    QCOMPARE(outside, QStringLiteral("$zip = <>; $work = <>; $dest = <>; $exe = <>"));
    QCOMPARE(values, (QStringList{folder + package, work, dest, executable}));
}

QTEST_GUILESS_MAIN(TstVeskUpdate)
#include "tst_vesk_update.moc"
