// Content documents kept current from a loopback suite server: which files are due, keys
// that must stay inside the content folder, newer-only downloads put in place whole, and
// manifests or files that are wrong leaving the stored state as it was.
#include "await.h"
#include "fake_vesk_platform.h"
#include "link/vesk_content.h"
#include "link/vesk_registry.h"
#include "link/vesk_suite.h"
#include "loopback_server.h"
#include "store/preferences.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::LoopbackServer;

namespace {

// Manifest requests are matched on this raw path alone, so the "t" query that the client adds does
// not change which response is served. `documentRequests` uses the same path to pick the manifest
// out.
const QByteArray kManifestPath = "/static/app-content/videos/manifest.json";
// The byte counts of these two bodies go into each entry's "bytes" through `sizeOf`, so a served
// body matches its entry exactly.
const QByteArray kNews = R"({"title":"New in this build","items":["Faster start"]})";
// The second document's body. Its size is written into the manifest the same way as `kNews`.
const QByteArray kOther = R"(["Bhajans & Kirtan","Family"])";

// One manifest entry; `bytes` as written into the JSON.
QByteArray entry(const QByteArray &key, const QByteArray &v, const QByteArray &path,
                 const QByteArray &bytes, const QByteArray &minBuild = {})
{
    // Key and path are pasted between quotes without JSON escaping. `v` and `bytes` go in raw, so
    // rows can write quoted, huge or fractional numbers. For example, `entry("a", "491513", "a",
    // "1")` gives `"a":{"v":491513,"path":"a","bytes":1}`.
    QByteArray text =
        "\"" + key + "\":{\"v\":" + v + ",\"path\":\"" + path + "\",\"bytes\":" + bytes;
    // An empty `minBuild` leaves "min_build" out of the entry altogether, rather than writing an
    // empty value.
    if (!minBuild.isEmpty()) {
        text += ",\"min_build\":" + minBuild;
    }
    return text + "}";
}

QByteArray manifestOf(const QList<QByteArray> &entries)
{
    // The entries are joined with commas into the "files" object and are not checked here. The raw
    // text given to each entry decides whether the result is valid JSON.
    return "{\"app\":\"videos\",\"files\":{" + entries.join(',') + "}}";
}

QByteArray sizeOf(const QByteArray &body)
{
    // The size is written as decimal text, ready to paste raw into an entry's "bytes" field.
    return QByteArray::number(body.size());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as "(missing)" rather than as empty. It then never
    // compares equal to an expected body, not even an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Every file below `root`, relative to it.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    // Hidden files and subfolders are included, so dot-named files and nested keys such as
    // "lists/categories.json" are all counted.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Paths are made relative to `root`, so comparisons do not depend on where the temporary
        // folder lives.
        files << QDir(root).relativeFilePath(it.next());
    }
    // Sorting makes the list independent of the order in which the iterator walks the folders.
    files.sort();
    return files;
}

} // namespace

// `init` rebuilds the temporary folder, preferences, client and served files before each test. The
// loopback server lives as long as the test object, so only its request log and handler are reset
// between tests.
class TstVeskContent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void filesDue_data();
    void filesDue();
    void keysStayInside_data();
    void keysStayInside();
    void newerFilesArrive();
    void badFileKeepsTheOldCopy_data();
    void badFileKeepsTheOldCopy();
    void badManifestChangesNothing_data();
    void badManifestChangesNothing();
    void hostileKeysWriteNothingOutside();
    void storedVersionsThatDoNotRead_data();
    void storedVersionsThatDoNotRead();
    void suiteRefreshesOnceAfterTheStoredRegistry();
    void manyDocumentsAreSavedOnceAtTheEnd();

private:
    // This folder is not created by `init`. `badManifestChangesNothing` relies on that when it
    // checks that a refused manifest leaves it absent.
    QString contentDir() const { return m_dir->filePath(QStringLiteral("content")); }
    void serve(const QByteArray &path, const QByteArray &body, int status = 200)
    {
        // Serving a path a second time replaces its earlier response. The last field, which the
        // download tests name `cutMidBody`, is false, so the body is sent whole.
        m_files.insert(path, HttpResponse{status, body, "application/json", {}, false});
    }
    // The documents' requests, in order (the manifest's left out).
    QList<QByteArray> documentRequests() const;
    // `makeContent` points at the loopback server's base URL. `filesDue` builds its own
    // `VeskContent` with no URL, because it never refreshes.
    VeskContent makeContent();

    // The preferences file, the content folder and any stray writes all land under this per-test
    // folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<QNetworkAccessManager> m_client;
    LoopbackServer m_server;
    // Maps each raw request path to its answer. Paths not listed here fall back to the 404 given
    // in `init`.
    QHash<QByteArray, HttpResponse> m_files;
};

// Runs once, before any test, so every `VeskContent::defaultFolder()` used later resolves under
// Qt's test-mode locations.
void TstVeskContent::initTestCase()
{
    // The suite's own content folder is under the user's data; keep tests out of it.
    QStandardPaths::setTestModeEnabled(true);
}

void TstVeskContent::init()
{
    // Replacing the pointer destroys the previous `QTemporaryDir`, which removes its folder. Each
    // test therefore starts with no content files and no settings.
    m_dir = std::make_unique<QTemporaryDir>();
    // A new settings file in the fresh folder means "vesk.content.versions" starts unset in every
    // test.
    m_prefs = std::make_unique<Preferences>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_client = std::make_unique<QNetworkAccessManager>();
    m_files.clear();
    // The server is shared across tests, so its request log must be emptied here. Otherwise the
    // request counts would include earlier tests.
    m_server.requests.clear();
    // Any path not registered through `serve` gets a 404 with body "{}". The suite test depends on
    // this, because nothing is served there.
    m_server.handler = [this](const HttpRequest &request) {
        return m_files.value(request.rawPath,
                             HttpResponse{404, "{}", "application/json", {}, false});
    };
}

void TstVeskContent::manyDocumentsAreSavedOnceAtTheEnd()
{
    // This is exactly the entry limit. `badManifestChangesNothing` uses one entry more to show the
    // limit is enforced.
    const int count = VeskContent::kMaxEntries;
    QList<QByteArray> entries;
    for (int i = 0; i < count; ++i) {
        // The keys run d0.json, d1.json, and so on. Each is served at the same path under the
        // videos folder.
        const QByteArray key = "d" + QByteArray::number(i) + ".json";
        // 491700 is above the build number that the `filesDue` rows treat as current (491512), so
        // every entry is due.
        entries << entry(key, "491700", key, sizeOf(kNews));
        serve("/static/app-content/videos/" + key, kNews);
    }
    serve(kManifestPath, manifestOf(entries));
    // Whether the versions were written while documents were still being asked for.
    int savedEarly = 0;
    // This handler replaces the one from `init`. On each request it counts whether the stored
    // versions key is already set. It was unset at the start, so any save made before the last
    // request makes the count non-zero.
    m_server.handler = [this, &savedEarly](const HttpRequest &request) {
        savedEarly += m_prefs->getString(QStringLiteral("vesk.content.versions")) ? 1 : 0;
        return m_files.value(request.rawPath);
    };

    VeskContent content = makeContent();
    // `refresh` resolves to the number of documents it replaced.
    QCOMPARE(testing::await(content.refresh()), count);
    // One manifest request plus exactly one request per document: none is repeated.
    QCOMPARE(m_server.requests.size(), count + 1);
    // Zero means the versions were stored only after every request had been answered, in one save
    // at the end.
    QCOMPARE(savedEarly, 0);
    QCOMPARE(content.versions().size(), count);
    QCOMPARE(filesBelow(contentDir()).size(), count);
}

// Requests are filtered on `rawPath`, so the manifest's query string does not stop it from being
// recognised and left out.
QList<QByteArray> TstVeskContent::documentRequests() const
{
    QList<QByteArray> paths;
    for (const HttpRequest &request : m_server.requests) {
        if (request.rawPath != kManifestPath) {
            paths << request.rawPath;
        }
    }
    return paths;
}

// Taken together, the rows make an entry due only when its integer "v" is above both the build
// (491512) and any stored version, and its "min_build", if present, is at most 491512. For
// example, 491513 is due and 491512 is not.
void TstVeskContent::filesDue_data()
{
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QByteArray>("downloaded"); // stored versions, JSON
    QTest::addColumn<QStringList>("due");

    // "{}" stands for nothing downloaded yet, so only the build number and "min_build" decide
    // these rows.
    const QByteArray none = "{}";
    QTest::newRow("newer than the build")
        << manifestOf({entry("a", "491513", "a", "1")}) << none << QStringList{"a"};
    QTest::newRow("the build itself")
        << manifestOf({entry("a", "491512", "a", "1")}) << none << QStringList{};
    QTest::newRow("older than the build")
        << manifestOf({entry("a", "400000", "a", "1")}) << none << QStringList{};
    // An entry without "v" is never due, even with nothing downloaded.
    QTest::newRow("no version") << QByteArray(R"({"files":{"a":{"path":"a","bytes":1}}})") << none
                                << QStringList{};
    QTest::newRow("same as downloaded") << manifestOf({entry("a", "491600", "a", "1")})
                                        << QByteArray(R"({"a":491600})") << QStringList{};
    QTest::newRow("newer than downloaded") << manifestOf({entry("a", "491601", "a", "1")})
                                           << QByteArray(R"({"a":491600})") << QStringList{"a"};
    // 491513 is one above the build, so the entry waits for a newer build even though its version
    // is new.
    QTest::newRow("needs a newer build")
        << manifestOf({entry("a", "491600", "a", "1", "491513")}) << none << QStringList{};
    QTest::newRow("needs this build")
        << manifestOf({entry("a", "491600", "a", "1", "491512")}) << none << QStringList{"a"};
    // The due list keeps the manifest's key order (z, b, m) and is not sorted.
    QTest::newRow("manifest order kept")
        << manifestOf({entry("z", "491600", "z", "1"), entry("b", "491600", "b", "1"),
                       entry("m", "491600", "m", "1")})
        << none << QStringList{"z", "b", "m"};
    // The malformed entry "a" is skipped on its own. "b" has only "v", with no path or bytes, yet
    // it is still due, so these rows decide on versions alone.
    QTest::newRow("entry not an object")
        << QByteArray(R"({"files":{"a":491600,"b":{"v":491600}}})") << none << QStringList{"b"};
    // "files" must be an object. An array gives nothing due, rather than being read by position.
    QTest::newRow("files not an object")
        << QByteArray(R"({"files":[{"v":491600}]})") << none << QStringList{};
    QTest::newRow("no files") << QByteArray(R"({"app":"videos"})") << none << QStringList{};
    // A version written as JSON text is not read as a number, so the entry is skipped.
    QTest::newRow("version as text")
        << manifestOf({entry("a", "\"491600\"", "a", "1")}) << none << QStringList{};
    // 1e300 and 2^64−1 both lie outside qint64. The entry is dropped rather than clamped to a
    // large value that would always be due.
    QTest::newRow("huge version") << manifestOf({entry("a", "1e300", "a", "1")}) << none
                                  << QStringList{};
    QTest::newRow("version past 64 bits")
        << manifestOf({entry("a", "18446744073709551615", "a", "1")}) << none << QStringList{};
    // Read as a number, −1e300 would be met by any build. It is still refused because it lies
    // outside the readable range.
    QTest::newRow("huge minimum build")
        << manifestOf({entry("a", "491600", "a", "1", "-1e300")}) << none << QStringList{};
    // A fractional "v" is not refused by these rules, and the entry stays due.
    QTest::newRow("fraction") << manifestOf({entry("a", "491600.5", "a", "1")}) << none
                              << QStringList{"a"};
}

void TstVeskContent::filesDue()
{
    QFETCH(QByteArray, manifest);
    QFETCH(QByteArray, downloaded);
    QFETCH(QStringList, due);

    // Stored versions are kept as JSON text under this key. The constructor on the next line reads
    // them into `versions()`.
    m_prefs->setString(QStringLiteral("vesk.content.versions"), QString::fromUtf8(downloaded));
    const VeskContent content(*m_prefs, m_client.get(), {}, contentDir());
    // `veskContentToFetch` is a free function of the parsed manifest and the stored versions. No
    // request is made here.
    QCOMPARE(veskContentToFetch(Json::parse(manifest.toStdString()), content.versions()), due);
}

// Allowed keys are relative, use '/' between segments, and have only plain names as segments. The
// rows refuse Windows forms (drives, back-slashes, streams, device names, trailing dots or spaces)
// whatever platform the test runs on.
void TstVeskContent::keysStayInside_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("plain") << "whats_new.json" << true;
    QTest::newRow("in a folder") << "lists/categories.json" << true;
    // A leading dot is allowed in a name. Only the "." and ".." segments themselves are refused.
    QTest::newRow("leading dot") << ".settings.json" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("parent") << "../escaped.json" << false;
    QTest::newRow("parent deeper") << "a/../../escaped.json" << false;
    QTest::newRow("parent at the end") << "a/.." << false;
    QTest::newRow("current folder") << "a/./b.json" << false;
    QTest::newRow("empty segment") << "a//b.json" << false;
    QTest::newRow("trailing slash") << "a/" << false;
    QTest::newRow("drive") << "C:escaped.json" << false;
    QTest::newRow("drive absolute") << "C:/Windows/escaped.json" << false;
    QTest::newRow("back-slashes") << "..\\..\\escaped.json" << false;
    QTest::newRow("UNC") << "\\\\host\\share\\x.json" << false;
    QTest::newRow("stream") << "news.json:hidden" << false;
    // Device names are refused in any case, with an extension ("nul.json") and inside a folder
    // ("a/com1.txt").
    QTest::newRow("device") << "CON" << false;
    QTest::newRow("device with extension") << "nul.json" << false;
    QTest::newRow("device in a folder") << "a/com1.txt" << false;
    QTest::newRow("trailing dot") << "news.json." << false;
    QTest::newRow("trailing space") << "news.json " << false;
    QTest::newRow("folder with trailing dot") << "a./b.json" << false;
    QTest::newRow("control character") << "news\n.json" << false;
    QTest::newRow("wildcard") << "news*.json" << false;
}

void TstVeskContent::keysStayInside()
{
    QFETCH(QString, key);
    QFETCH(bool, allowed);

    // The result is empty when the key is refused, and otherwise holds the path to write.
    const std::optional<QString> target = veskContentTarget(contentDir(), key);
    QCOMPARE(target.has_value(), allowed);
    if (target) {
        // An accepted key is joined to the folder unchanged. That keeps it inside only because the
        // rows above refuse every segment that could climb out.
        QCOMPARE(*target, contentDir() + QLatin1Char('/') + key);
    }
}

VeskContent TstVeskContent::makeContent()
{
    return VeskContent(*m_prefs, m_client.get(), m_server.baseUrl(), contentDir());
}

void TstVeskContent::newerFilesArrive()
{
    // Only two of the five entries are due. "old.json" is at the build number, "future.json" needs
    // build 491513, and "same.json" equals its stored version.
    serve(kManifestPath,
          manifestOf({entry("whats_new.json", "491600", "v491600/whats_new.json", sizeOf(kNews)),
                      entry("lists/categories.json", "491700", "c.json", sizeOf(kOther)),
                      entry("old.json", "491512", "old.json", "2"),
                      entry("future.json", "491800", "future.json", "2", "491513"),
                      entry("same.json", "491600", "same.json", "2")}));
    serve("/static/app-content/videos/v491600/whats_new.json", kNews);
    serve("/static/app-content/videos/c.json", kOther);
    // These three are served only so that a wrong request would still succeed. The request count
    // below shows they are never asked for.
    for (const char *name : {"old.json", "future.json", "same.json"}) {
        serve(QByteArray("/static/app-content/videos/") + name, "{}");
    }
    // "gone.json" is not in the manifest. The expected versions show that it is kept and not
    // pruned.
    m_prefs->setString(QStringLiteral("vesk.content.versions"),
                       QStringLiteral(R"({"same.json":491600,"gone.json":491000})"));

    VeskContent content = makeContent();
    QSignalSpy changed(&content, &VeskContent::versionChanged);
    // Two callers at once share the one refresh.
    auto first = content.refresh();
    // Taken after the refresh starts, so the manifest's "t" value, in minutes since the epoch, is
    // checked against it to within one minute.
    const qint64 minutes = QDateTime::currentMSecsSinceEpoch() / 60000;
    // Both callers get 2. The three requests counted below show that the second call did not start
    // a fetch of its own.
    QCOMPARE(testing::await(content.refresh()), 2);
    QCOMPARE(testing::await(std::move(first)), 2);

    QCOMPARE(readAll(contentDir() + "/whats_new.json"), kNews);
    QCOMPARE(readAll(contentDir() + "/lists/categories.json"), kOther);
    // Only the two documents exist, stored under their keys, with no leftover temporary or partial
    // files.
    QCOMPARE(filesBelow(contentDir()), (QStringList{"lists/categories.json", "whats_new.json"}));
    const QMap<QString, qint64> versions{{"same.json", 491600},
                                         {"gone.json", 491000},
                                         {"whats_new.json", 491600},
                                         {"lists/categories.json", 491700}};
    // The new versions are merged into the stored ones. Entries that were not due keep their
    // earlier values.
    QCOMPARE(content.versions(), versions);
    // Two files replaced: one step of the counter.
    QCOMPARE(content.version(), 1);
    QCOMPARE(changed.size(), 1);

    // One manifest and two documents.
    QCOMPARE(m_server.requests.size(), 3);
    const HttpRequest &manifest = m_server.requests.first();
    QCOMPARE(manifest.rawPath, kManifestPath);
    QCOMPARE(manifest.query.size(), 1);
    QCOMPARE(manifest.query.first().first, QStringLiteral("t"));
    // The single query parameter "t" carries the current time in whole minutes.
    QVERIFY(qAbs(manifest.query.first().second.toLongLong() - minutes) <= 1);
    QList<QByteArray> documents = documentRequests(); // a few at a time: in any order
    std::sort(documents.begin(), documents.end());
    QCOMPARE(documents, (QList<QByteArray>{"/static/app-content/videos/c.json",
                                           "/static/app-content/videos/v491600/whats_new.json"}));
    for (const HttpRequest &request : m_server.requests) {
        // Neither the manifest request nor the document requests carry a cookie header.
        QVERIFY(!request.hasHeader("cookie"));
    }

    // Later calls of the run send nothing.
    QCOMPARE(testing::await(content.refresh()), 2);
    QCOMPARE(m_server.requests.size(), 3);

    // The next run fetches only the manifest: nothing is newer than what is here.
    VeskContent nextRun = makeContent();
    QCOMPARE(testing::await(nextRun.refresh()), 0);
    QCOMPARE(m_server.requests.size(), 4);
    QCOMPARE(nextRun.version(), 0);
}

// Each row makes news.json fail in one way: a size off by one byte, a body that is not JSON or not
// UTF-8, an error status, or a "bytes" value that cannot be read as a size.
void TstVeskContent::badFileKeepsTheOldCopy_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("bytes"); // the manifest's, as written

    const QByteArray good = R"({"a":1})";
    // The size check is exact. A single trailing space over the manifest's count refuses the file.
    QTest::newRow("one byte longer") << 200 << good + " " << sizeOf(good);
    QTest::newRow("one byte shorter") << 200 << good << QByteArray::number(good.size() + 1);
    QTest::newRow("not JSON") << 200 << QByteArray(R"({"a":)") << QByteArray("5");
    // Three bytes, matching "bytes", so only the check for valid UTF-8 can refuse this body. 0xFF
    // never occurs in UTF-8.
    QTest::newRow("malformed UTF-8") << 200 << QByteArray("\"\xff\"") << QByteArray("3");
    QTest::newRow("not found") << 404 << good << sizeOf(good);
    QTest::newRow("server error") << 500 << good << sizeOf(good);
    // "bytes" must be a non-negative integer JSON number. A huge value, quoted text or −7 all
    // refuse the file.
    QTest::newRow("huge size") << 200 << good << QByteArray("1e300");
    QTest::newRow("size as text") << 200 << good << QByteArray("\"7\"");
    QTest::newRow("negative size") << 200 << good << QByteArray("-7");
}

void TstVeskContent::badFileKeepsTheOldCopy()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, bytes);

    const QByteArray old = R"({"old":true})";
    // An older copy of news.json, at version 491600, is put in place before the refresh.
    QVERIFY(QDir().mkpath(contentDir()));
    QFile file(contentDir() + "/news.json");
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    file.close();
    m_prefs->setString(QStringLiteral("vesk.content.versions"),
                       QStringLiteral(R"({"news.json":491600})"));
    // Both entries are newer than the stored 491600, so both are fetched.
    serve(kManifestPath, manifestOf({entry("news.json", "491700", "news.json", bytes),
                                     entry("other.json", "491700", "other.json", sizeOf(kOther))}));
    serve("/static/app-content/videos/news.json", body, status);
    serve("/static/app-content/videos/other.json", kOther);

    VeskContent content = makeContent();
    // The failed file is passed over; the next one still arrives.
    QCOMPARE(testing::await(content.refresh()), 1);
    // The old copy survives byte for byte: a failed download neither truncates nor replaces it.
    QCOMPARE(readAll(contentDir() + "/news.json"), old);
    QCOMPARE(readAll(contentDir() + "/other.json"), kOther);
    // news.json keeps 491600, so a later run will try it again.
    QCOMPARE(content.versions(),
             (QMap<QString, qint64>{{"news.json", 491600}, {"other.json", 491700}}));
    // No partial or temporary file is left beside the two documents.
    QCOMPARE(filesBelow(contentDir()), (QStringList{"news.json", "other.json"}));
}

// Every row should leave the stored versions, the content folder and the document requests
// untouched.
void TstVeskContent::badManifestChangesNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("manifest");

    const QByteArray good = manifestOf({entry("news.json", "491700", "news.json", sizeOf(kNews))});
    QTest::newRow("server error") << 500 << good;
    QTest::newRow("not found") << 404 << good;
    QTest::newRow("not JSON") << 200 << QByteArray("{\"files\":{");
    QTest::newRow("HTML") << 200 << QByteArray("<!doctype html><p>Maintenance</p>");
    // The bad sequence sits in an unrelated string value, yet the whole manifest is refused.
    QTest::newRow("malformed UTF-8") << 200 << QByteArray("{\"files\":{},\"x\":\"\xc3\x28\"}");
    QTest::newRow("an array") << 200 << QByteArray("[" + good + "]");
    QTest::newRow("files an array") << 200 << QByteArray(R"({"files":[{"v":491700}]})");
    QTest::newRow("no files") << 200 << QByteArray(R"({"app":"videos"})");
    // All three entries carry numbers out of range, in "v", in "bytes" or in "min_build".
    QTest::newRow("huge numbers")
        << 200
        << manifestOf({entry("news.json", "1e308", "news.json", "1e308"),
                       entry("a.json", "99999999999999999999999999", "news.json", "7"),
                       entry("b.json", "491700", "news.json", "7", "1e308")});
    // No manifest of this app comes near these limits: refused whole.
    QTest::newRow("past its size")
        << 200 << good + QByteArray(VeskContent::kManifestLimits.maxBytes, ' ');
    QList<QByteArray> entries;
    // The loop runs up to and including `kMaxEntries`, giving one entry more than
    // `manyDocumentsAreSavedOnceAtTheEnd` shows is accepted.
    for (int i = 0; i <= VeskContent::kMaxEntries; ++i) {
        entries << entry("n" + QByteArray::number(i), "491700", "news.json", sizeOf(kNews));
    }
    QTest::newRow("past its entries") << 200 << manifestOf(entries);
}

// Each row stores version 491600 for news.json and serves a manifest that should be refused.
void TstVeskContent::badManifestChangesNothing()
{
    QFETCH(int, status);
    QFETCH(QByteArray, manifest);

    const QString stored = QStringLiteral(R"({"news.json":491600})");
    m_prefs->setString(QStringLiteral("vesk.content.versions"), stored);
    serve(kManifestPath, manifest, status);
    // news.json is served so that any fetch of it would show up in `documentRequests`.
    serve("/static/app-content/videos/news.json", kNews);

    VeskContent content = makeContent();
    QCOMPARE(testing::await(content.refresh()), 0);
    QCOMPARE(content.version(), 0);
    QCOMPARE(m_prefs->getString(QStringLiteral("vesk.content.versions")), stored);
    // The content folder is not even created.
    QVERIFY(!QFileInfo::exists(contentDir()));
    QCOMPARE(documentRequests(), QList<QByteArray>{});
}

void TstVeskContent::hostileKeysWriteNothingOutside()
{
    QList<QByteArray> entries;
    for (const char *key :
         {"../escaped.json", "a/../../escaped.json", "/tmp/escaped.json", "..\\\\escaped.json",
          "C:escaped.json", "nul.json", "escaped.json.", "ok/../../../escaped.json"}) {
        // Every entry shares the path doc.json. The number of doc.json requests therefore shows
        // how many keys got as far as fetching.
        entries << entry(key, "491700", "doc.json", sizeOf(kNews));
    }
    // Fetched, but no system holds a name this long: passed over.
    entries << entry(QByteArray(100000, 'k'), "491700", "doc.json", sizeOf(kNews));
    entries << entry("inside.json", "491700", "doc.json", sizeOf(kNews));
    serve(kManifestPath, manifestOf(entries));
    serve("/static/app-content/videos/doc.json", kNews);

    VeskContent content = makeContent();
    QCOMPARE(testing::await(content.refresh()), 1);
    // Only the plain keys were fetched, and only inside the content folder was written.
    QCOMPARE(documentRequests(), QList<QByteArray>(2, "/static/app-content/videos/doc.json"));
    // Only the settings file and the one inside document exist anywhere under the test folder.
    QCOMPARE(filesBelow(m_dir->path()), (QStringList{"content/inside.json", "settings.ini"}));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/escaped.json")));
    // Skipped keys get no stored version, so nothing records them as downloaded.
    QCOMPARE(content.versions(), (QMap<QString, qint64>{{"inside.json", 491700}}));
}

void TstVeskContent::storedVersionsThatDoNotRead_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("not JSON") << R"({"news.json":)";
    QTest::newRow("an array") << R"([491700])";
    QTest::newRow("a version as text") << R"({"news.json":491700,"b":"491700"})";
    QTest::newRow("a huge version") << R"({"news.json":491700,"b":1e300})";
    QTest::newRow("a null version") << R"({"news.json":491700,"b":null})";
}

void TstVeskContent::storedVersionsThatDoNotRead()
{
    QFETCH(QString, stored);

    m_prefs->setString(QStringLiteral("vesk.content.versions"), stored);
    serve(kManifestPath, manifestOf({entry("news.json", "491700", "news.json", sizeOf(kNews))}));
    serve("/static/app-content/videos/news.json", kNews);

    VeskContent content = makeContent();
    // The map is empty as soon as the object is built, before any refresh.
    QCOMPARE(content.versions(), (QMap<QString, qint64>{}));
    // Nothing counts as downloaded, so the file is fetched again and recorded afresh.
    QCOMPARE(testing::await(content.refresh()), 1);
    // With "a version as text", news.json was already stored at 491700, yet it is fetched again.
    // The unreadable "b" is not carried over.
    QCOMPARE(content.versions(), (QMap<QString, qint64>{{"news.json", 491700}}));
}

void TstVeskContent::suiteRefreshesOnceAfterTheStoredRegistry()
{
    // The fake platform's updates folder is inside the test folder, so nothing is written outside
    // it.
    VeskSuite suite(*m_prefs, m_client.get(), m_server.baseUrl(),
                    std::make_unique<testing::FakeVeskPlatform>(m_dir->filePath("updates")));
    // The suite's content uses the default folder, which resolves under test-mode locations
    // because of `initTestCase`.
    QCOMPARE(suite.content()->folder(), VeskContent::defaultFolder());
    // `ensure` is awaited twice, yet the checks below expect a single manifest request.
    testing::await(suite.registry().ensure());
    testing::await(suite.registry().ensure());
    const auto manifestRequests = [this] {
        return std::count_if(m_server.requests.cbegin(), m_server.requests.cend(),
                             [](const HttpRequest &r) { return r.rawPath == kManifestPath; });
    };
    // `QTRY_COMPARE` keeps the event loop running until the refresh started by the suite has sent
    // its request.
    QTRY_COMPARE(manifestRequests(), 1);
    // The run's refresh answers later callers without another request.
    QCOMPARE(testing::await(suite.content()->refresh()), 0);
    QCOMPARE(manifestRequests(), 1);
}

QTEST_GUILESS_MAIN(TstVeskContent)
#include "tst_vesk_content.moc"
