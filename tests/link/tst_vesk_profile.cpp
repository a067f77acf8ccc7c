// The shared profile file: what Connect writes, what it keeps of other apps' keys, how a
// failed write leaves the file, and how any file reads back.
#include "link/vesk_profile.h"
#include "link/vesk_registry.h"
#include "store/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;

namespace {

// Checks the shared profile file through shareVeskProfile and loadVeskProfile: what Connect
// writes, what it keeps of other apps' keys, how a failed write leaves things and how any file
// reads back. Before each test, init points XDG_CONFIG_HOME at the temporary folder and clears
// whatever the previous test left there, so every test starts with no profile. The registry is
// aimed at a port where nothing listens, so the built-in app list is in force and shareVeskProfile
// reports 20 other apps. readAll and writeAll work around the code under test, to read raw bytes
// and to place a file as another app might.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // Missing parent folders are made first, so a seed file can be placed before this program has
    // written anything.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TstVeskProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void connectWritesTrimmedDetailsAndKeepsOtherAppsKeys();
    void filesReadAsText_data();
    void filesReadAsText();
    void failedWriteCountsNoApps_data();
    void failedWriteCountsNoApps();

private:
    QTemporaryDir m_config;
    QString m_path;
    // In-class initialisers run in declaration order, so m_config exists before the settings path
    // is taken from it, and m_client exists before m_registry is given its address.
    Preferences m_prefs{m_config.filePath(QStringLiteral("settings.ini"))};
    QNetworkAccessManager m_client;
    VeskRegistry m_registry{m_prefs, &m_client, QStringLiteral("http://127.0.0.1:9")};
};

void TstVeskProfile::init()
{
    // veskProfilePath resolves under this variable, so every test reads and writes inside the
    // temporary folder.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    // TAMBIR is removed both as a folder and as a file because failedWriteCountsNoApps leaves one
    // or the other behind.
    QDir(m_config.filePath(QStringLiteral("TAMBIR"))).removeRecursively();
    QFile::remove(m_config.filePath(QStringLiteral("TAMBIR")));
    m_path = veskProfilePath().value_or(QString());
    QCOMPARE(m_path, m_config.filePath(QStringLiteral("TAMBIR/profile.json")));
}

void TstVeskProfile::connectWritesTrimmedDetailsAndKeepsOtherAppsKeys()
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // The built-in list of 21 apps is in force: 20 others.
    QCOMPARE(
        shareVeskProfile({{"name", "  Asha Rao "}, {"mobile", ""}, {"pet", "cat"}}, m_registry),
        20);
    VeskProfile written = loadVeskProfile();
    // The blank mobile number is dropped, pet is not kept and the name is trimmed; _by names the
    // writer and _at is a millisecond timestamp no earlier than before.
    QCOMPARE(written.keys(), (QStringList{"_at", "_by", "name"}));
    QCOMPARE(written.value("name"), QStringLiteral("Asha Rao"));
    QCOMPARE(written.value("_by"), QStringLiteral("videos"));
    QVERIFY(written.value("_at").toLongLong() >= before);
    QVERIFY(!readAll(m_path).startsWith("\xEF\xBB\xBF"));

    // Another app adds its own key and a mobile number; this program's next Connect
    // replaces its details, clears the mobile number it no longer has, keeps the rest.
    writeAll(m_path, R"({"name":"Asha","mobile":"98","_by":"khata","shop_gst":"29AB"})");
    // The seeded file names khata in _by; after this Connect, mobile is gone, shop_gst survives
    // and _by is this program's again.
    QCOMPARE(shareVeskProfile({{"name", "Asha R"}, {"dob", "1990-01-02"}}, m_registry), 20);
    written = loadVeskProfile();
    QCOMPARE(written.keys(), (QStringList{"_at", "_by", "dob", "name", "shop_gst"}));
    QCOMPARE(written.value("shop_gst"), QStringLiteral("29AB"));
    QCOMPARE(written.value("name"), QStringLiteral("Asha R"));
    QCOMPARE(written.value("_by"), QStringLiteral("videos"));
}

void TstVeskProfile::filesReadAsText_data()
{
    QTest::addColumn<QByteArray>("file"); // "-" for no file
    QTest::addColumn<VeskProfile>("read");

    QTest::newRow("no file") << QByteArray("-") << VeskProfile{};
    QTest::newRow("empty") << QByteArray("") << VeskProfile{};
    QTest::newRow("not json") << QByteArray("name=Asha") << VeskProfile{};
    QTest::newRow("a list") << QByteArray(R"(["Asha"])") << VeskProfile{};
    // Numbers and booleans read back as their text, so 40 becomes "40", 12.5 becomes "12.5" and
    // true becomes "true"; keys this program does not know are kept.
    QTest::newRow("numbers and unknown keys")
        << QByteArray(R"({"plot_l":40,"bearing":12.5,"_at":"17","x":true})")
        << VeskProfile{{"plot_l", "40"}, {"bearing", "12.5"}, {"_at", "17"}, {"x", "true"}};
    // Both of these rows are valid JSON yet read as an empty profile: one because of its depth,
    // the other because of its size of over 4 MiB.
    QTest::newRow("a value nested 100,000 deep")
        << QByteArray(R"({"name":)") + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"
        << VeskProfile{};
    // No app of the suite writes more than a few short texts.
    QTest::newRow("megabytes of padding")
        << QByteArray(R"({"name":"Asha"})") + QByteArray(4 * 1024 * 1024, ' ') << VeskProfile{};
}

void TstVeskProfile::filesReadAsText()
{
    QFETCH(QByteArray, file);
    QFETCH(VeskProfile, read);
    if (file != "-") {
        writeAll(m_path, file);
    }
    QCOMPARE(loadVeskProfile(), read);
}

void TstVeskProfile::failedWriteCountsNoApps_data()
{
    QTest::addColumn<QString>("blocker"); // a path made a plain file or a folder
    QTest::addColumn<bool>("asFolder");
    QTest::newRow("the suite folder is a file") << QStringLiteral("TAMBIR") << false;
    QTest::newRow("the profile is a folder") << QStringLiteral("TAMBIR/profile.json") << true;
}

void TstVeskProfile::failedWriteCountsNoApps()
{
    QFETCH(QString, blocker);
    QFETCH(bool, asFolder);
    // A plain file named TAMBIR keeps the folder from being made; a folder named profile.json
    // keeps the file from being written.
    const QString path = m_config.filePath(blocker);
    if (asFolder) {
        QVERIFY(QDir().mkpath(path));
    } else {
        writeAll(path, "not a folder");
    }
    // A failed write counts no apps and leaves the blocker as it was: a file keeps its bytes, a
    // folder stays a folder, and loading gives an empty profile.
    QCOMPARE(shareVeskProfile({{"name", "Asha"}}, m_registry), 0);
    QCOMPARE(QFileInfo(path).isDir(), asFolder);
    if (!asFolder) {
        QCOMPARE(readAll(path), QByteArray("not a folder"));
    }
    QCOMPARE(loadVeskProfile(), VeskProfile{});
}

QTEST_GUILESS_MAIN(TstVeskProfile)
#include "tst_vesk_profile.moc"
