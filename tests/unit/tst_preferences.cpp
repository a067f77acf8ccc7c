// The key-value store: values survive a reopen, failures come back as results.
#include "store/preferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;

class TstPreferences : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripAcrossReopen();
    void unwritableLocationReportsFailure();
    void unreadableFileIsNotOverwritten();

private:
    // One temporary folder is shared by all three tests and is removed when the test object is
    // destroyed; each test uses its own file name inside it.
    QTemporaryDir m_dir;
};

void TstPreferences::roundTripAcrossReopen()
{
    // The nested folders do not exist yet, so the first write must create them.
    const QString path = m_dir.filePath(QStringLiteral("nested/folder/settings.ini"));
    {
        // This scope closes the first store before the second one opens the same path, so the
        // checks below read what reached the disk.
        Preferences prefs(path);
        QVERIFY(prefs.readable());
        QVERIFY(prefs.setString(QStringLiteral("app_lang"), QStringLiteral("hi")));
        // The key contains a space and a slash and the value contains '=' and ';', and both must
        // come back unchanged after the reopen.
        QVERIFY(
            prefs.setString(QStringLiteral("vesk.places.closed.a b/c"), QStringLiteral("x=y;z")));
        QVERIFY(prefs.setInt(QStringLiteral("vesk.update.tried"), 491513));
        QVERIFY(prefs.setString(QStringLiteral("gone"), QStringLiteral("1")));
        // The key is written and then removed, so after the reopen it must be absent and missing
        // from keys().
        QVERIFY(prefs.remove(QStringLiteral("gone")));
    }
    Preferences prefs(path);
    QCOMPARE(prefs.getString(QStringLiteral("app_lang")).value(), QStringLiteral("hi"));
    QCOMPARE(prefs.getString(QStringLiteral("vesk.places.closed.a b/c")).value(),
             QStringLiteral("x=y;z"));
    QCOMPARE(prefs.getInt(QStringLiteral("vesk.update.tried")).value(), 491513);
    QVERIFY(!prefs.getString(QStringLiteral("gone")).has_value());
    // getInt on text that is not a number gives no value rather than 0.
    QVERIFY(!prefs.getInt(QStringLiteral("app_lang")).has_value()); // not a number
    QStringList keys = prefs.keys();
    // Sorted before comparing, so the test does not depend on the order keys() returns.
    keys.sort();
    QCOMPARE(keys, QStringList({"app_lang", "vesk.places.closed.a b/c", "vesk.update.tried"}));
}

void TstPreferences::unwritableLocationReportsFailure()
{
    // A plain file where the folder should be: the store cannot be written.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    // Creating an empty file named "blocker" means blocker/settings.ini can never have its parent
    // folder made.
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    Preferences prefs(blocker + QStringLiteral("/settings.ini"));
    QVERIFY(!prefs.setString(QStringLiteral("app_lang"), QStringLiteral("hi")));
    // Remove reports failure too, even though the key was never stored.
    QVERIFY(!prefs.remove(QStringLiteral("app_lang")));
}

void TstPreferences::unreadableFileIsNotOverwritten()
{
    // The effective root user ignores permission bits, so the unreadable file below cannot be made
    // and the test is skipped.
    if (geteuid() == 0) {
        QSKIP("root reads every file");
    }
    const QString path = m_dir.filePath(QStringLiteral("locked.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\napp_lang=ta\n");
    file.close();
    // With write permission only, the file exists but cannot be read, so the store opens it
    // unreadable.
    QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
    Preferences prefs(path);
    QVERIFY(!prefs.readable());
    QVERIFY(!prefs.getString(QStringLiteral("app_lang")).has_value());
    // A store that failed to read refuses writes; otherwise saving would replace the file's
    // existing keys with only the new one.
    QVERIFY(!prefs.setString(QStringLiteral("app_lang"), QStringLiteral("hi")));
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // After read permission is restored, the bytes written at the start are still there unchanged.
    QCOMPARE(file.readAll(), QByteArray("[General]\napp_lang=ta\n"));
}

QTEST_GUILESS_MAIN(TstPreferences)
#include "tst_preferences.moc"
