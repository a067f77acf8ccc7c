// The desktop runner's decisions from what the system reports: the window's place at a
// monitor's scale and the title bar's theme.
#include "platform/platform_rules.h"

#include <QTest>

using videos::platform::PixelRect;

// Registering PixelRect as a metatype is what lets it be a QTest data column and a QFETCH type
// below.
Q_DECLARE_METATYPE(PixelRect)

class TstPlatformRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scaledRect_data();
    void scaledRect();
    void titleBar_data();
    void titleBar();
};

void TstPlatformRules::scaledRect_data()
{
    QTest::addColumn<unsigned>("dpi");
    QTest::addColumn<PixelRect>("expected");
    // At 96 dpi the expected rect is the logical main-window rect, unchanged; the other rows scale
    // it by dpi / 96.
    QTest::newRow("100 %") << 96u << PixelRect{10, 10, 1280, 720};
    QTest::newRow("125 %") << 120u << PixelRect{12, 12, 1600, 900};
    QTest::newRow("150 %") << 144u << PixelRect{15, 15, 1920, 1080};
    // 168 / 96 = 1.75, so x = 10 × 1.75 = 17.5, and the expected 17 shows that fractions are cut
    // off, not rounded.
    QTest::newRow("175 % truncates") << 168u << PixelRect{17, 17, 2240, 1260};
    // A dpi that is not a clean step still scales linearly: 1280 × 97 / 96 = 1293.3 → 1293 and 720
    // × 97 / 96 = 727.5 → 727, while 10.1 → 10.
    QTest::newRow("odd dpi truncates") << 97u << PixelRect{10, 10, 1293, 727};
}

void TstPlatformRules::scaledRect()
{
    QFETCH(unsigned, dpi);
    QFETCH(PixelRect, expected);
    const PixelRect got = videos::platform::scaledRect(videos::platform::kMainWindowLogical, dpi);
    // On failure the message prints the rect that came back, because PixelRect has no printer
    // QCOMPARE could use.
    QVERIFY2(
        got == expected,
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(got.x).arg(got.y).arg(got.width).arg(got.height)));
}

void TstPlatformRules::titleBar_data()
{
    QTest::addColumn<int>("value");    // -1: the value could not be read
    QTest::addColumn<int>("expected"); // -1: left alone, 0: light, 1: dark
    // A reported 0 means the apps use the dark theme, so the title bar is dark; 1 and any other
    // number give light.
    QTest::newRow("dark apps") << 0 << 1;
    QTest::newRow("light apps") << 1 << 0;
    QTest::newRow("any other number is light") << 2 << 0;
    QTest::newRow("unreadable") << -1 << -1;
}

void TstPlatformRules::titleBar()
{
    QFETCH(int, value);
    QFETCH(int, expected);
    // A negative test value means the setting could not be read and is passed as nullopt; every
    // other value goes in as the raw unsigned number.
    const auto read = value < 0 ? std::nullopt : std::optional<std::uint32_t>(value);
    const std::optional<bool> dark = videos::platform::darkTitleBar(read);
    // The optional<bool> is folded to -1 (no decision), 0 or 1 so it compares against the same
    // codes as the expected column.
    QCOMPARE(dark ? int(*dark) : -1, expected);
}

QTEST_GUILESS_MAIN(TstPlatformRules)
#include "tst_platform_rules.moc"
