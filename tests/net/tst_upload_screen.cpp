// The upload screen's flows: what it sends for a file or a link (at a loopback server), the
// meta answer, and against the local suite server the publishing, the refusals, the rules
// flow, Cancel and files or connections that fail mid-upload.
#include "api/api.h"
#include "api/videos_service.h"
#include "app/messages.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "await.h"
#include "creator/upload_meter.h"
#include "creator/upload_screen.h"
#include "devserver_process.h"
#include "loopback_server.h"
#include "store/session.h"
#include "waits.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace videos;
using testing::DevServerProcess;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::LoopbackServer;
using testing::PlainClient;

namespace {

// Exact messages the upload screen shows; tests compare them as whole strings.
const QString kFileNeeded = QStringLiteral("Choose a video file first.");
const QString kLinkNeeded = QStringLiteral("Paste a YouTube, Vimeo or video link.");
const QString kUploadFailed =
    QStringLiteral("Upload failed — check your connection and try again.");

// A file of `size` bytes; large ones are sparse, so they cost no disk.
QString makeFile(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    // An empty path is returned when the file cannot be created. Files of up to 4096 bytes are
    // filled with 'v', so the default 3-byte file reads "vvv" in a multipart body.
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    if (size <= 4096) {
        file.write(QByteArray(size, 'v'));
    } else {
        file.resize(size);
    }
    return path;
}

// The parts of a multipart body as "name[file]=content" lines.
QStringList partsOf(const HttpRequest &request)
{
    // Turns a parsed multipart body into one line per part, in body order. A file part becomes
    // "video_file[holiday.mp4]=vvv" and a plain field "title=x", so the expected lists check field
    // order as well.
    QStringList parts;
    for (const auto &part : testing::parseMultipart(request.header("content-type"), request.body)) {
        parts << QString::fromUtf8(part.name) +
                     (part.hasFileName
                          ? QStringLiteral("[%1]").arg(QString::fromUtf8(part.fileName))
                          : QString()) +
                     QLatin1Char('=') + QString::fromUtf8(part.body);
    }
    return parts;
}

// What a creator fills in before Publish.
struct Form
{
    // In link mode the link field is sent and the live switch counts.
    bool linkMode = false;
    QString title;
    QString link;
    QString tags;
    QString video; // a file name in the test folder, chosen before the mode is set
    // Bytes written for the video file. The default 3 yields the "vvv" body in the expected parts.
    qint64 videoSize = 3;
    QString poster;
    // Sent as is_short=1 when set.
    bool isShort = false;
    bool liveLink = false;
};

// File mode with a title and, when named, a chosen file.
Form fileForm(const QString &title, const QString &video = {})
{
    // Leaves every other Form member at its default: file mode, no poster, no tags.
    Form form;
    form.title = title;
    form.video = video;
    return form;
}

// Only status and body are set; the other members keep HttpResponse's defaults.
HttpResponse answer(int status, const QByteArray &body)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

} // namespace

// Registers Form so data rows can carry whole forms.
Q_DECLARE_METATYPE(Form)

class TstUploadScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // At a loopback server
    void sendsTheForm_data();
    void sendsTheForm();
    void validation_data();
    void validation();
    void metaAnswer_data();
    void metaAnswer();
    void opening_data();
    void opening();
    void pickerFailureKeepsTheChoice();
    void connectionDroppedMidBody();
    void answerFraming_data();
    void answerFraming();
    void meter_data();
    void meter();

    // Against the local suite server
    void publishesAndOpensTheWatchPage_data();
    void publishesAndOpensTheWatchPage();
    void refusalsKeepTheForm_data();
    void refusalsKeepTheForm();
    void unauthorizedSignsOut();
    void rulesRefusalSendsNothingAgain();
    void overTheLimitIsRefused();
    void cancelLeavesNothingOnTheServer();
    void fileFailsMidUpload();
    void fileGoneBeforePublish();

private:
    // A screen on the loopback service. It is opened, which starts its meta request, before the
    // form is filled.
    std::unique_ptr<UploadScreen> loopbackScreen(const Form &form);
    // A screen on the app's shared service, which reaches the suite server. It is given request id
    // 7 before opening.
    std::unique_ptr<UploadScreen> serverScreen(const Form &form);
    void fill(UploadScreen &screen, const Form &form);
    // Tells the suite server which faults to inject through its admin path. An empty string clears
    // them.
    void setFaults(const QString &faults);
    // The id of the first video in the signed-in user's "mine" feed, or 0 if it is empty. Tests
    // compare it before and after to see whether anything was published.
    qint64 newestOwnVideo();
    QStringList messages() const;
    // Files in the suite server's spool and media/uploads folders, hidden ones included. Used to
    // check that a cancelled upload leaves nothing behind.
    QStringList spooled() const;

    // Holds every file the tests create, removed with the directory.
    QTemporaryDir m_dir;
    DevServerProcess m_server;
    LoopbackServer m_loopback;
    QNetworkAccessManager m_client;
    std::unique_ptr<Api> m_loopbackApi;
    std::unique_ptr<VideosService> m_loopbackService;
    // Screen names pushed through the Navigator, in order.
    QStringList m_screens;
    // Properties of each replace request, with the replacing screen's name added under "screen".
    QList<QVariantMap> m_replacements;
    // Gives the result a pushed screen closes with. When unset, the screen closes with an empty
    // QVariant.
    std::function<QVariant(const QString &)> m_answer;
    std::unique_ptr<QSignalSpy> m_messages;
};

void TstUploadScreen::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_server.start());
    qputenv("VIDEOS_SERVER_URL", m_server.baseUrl().toUtf8()); // before the shared Api exists
    Navigator::instance().attachStack(); // this test stands in for the window's stack
    connect(&Navigator::instance(), &Navigator::pushRequested, this,
            [this](int id, const QString &screen, const QVariantMap &) {
                // Each push is recorded and closed on the next loop turn with m_answer's value.
                // rulesRefusalSendsNothingAgain uses this to act while the rules screen is open.
                m_screens << screen;
                QTimer::singleShot(0, this, [this, id, screen] {
                    Navigator::instance().screenClosed(id,
                                                       m_answer ? m_answer(screen) : QVariant());
                });
            });
    connect(&Navigator::instance(), &Navigator::replaceRequested, this,
            [this](int, int, const QString &screen, const QVariantMap &properties) {
                // A successful publish replaces the upload screen. The copy merges the screen name
                // into the properties so a test reads one map.
                QVariantMap replacement = properties;
                replacement.insert(QStringLiteral("screen"), screen);
                m_replacements << replacement;
            });
    testing::await(Session::instance().init());
    // The loopback Api has a fixed token and its own VideosService. Screens made by loopbackScreen
    // never touch the suite server.
    m_loopbackApi = std::make_unique<Api>(m_loopback.baseUrl(), &m_client);
    m_loopbackApi->token = QStringLiteral("t");
    m_loopbackService = std::make_unique<VideosService>(m_loopbackApi.get());
}

void TstUploadScreen::init()
{
    m_screens.clear();
    m_replacements.clear();
    m_answer = nullptr;
    m_loopback.requests.clear();
    // Default loopback answers: the meta path returns two categories and a limit of 300, and every
    // other path returns a published card with id 501. Tests that need other answers replace the
    // handler.
    m_loopback.handler = [](const HttpRequest &request) {
        HttpResponse response;
        if (request.rawPath == "/api/v1/videos/meta") {
            response.body = R"({"categories":["Music","Other"],"max_upload_mb":300})";
        } else {
            response.body = R"({"video":{"id":501,"title":"Sent","src":"up"}})";
        }
        return response;
    };
    m_messages = std::make_unique<QSignalSpy>(&Messages::instance(), &Messages::shown);
    // Signs in as demo only when someone else, or no one, is signed in, because some tests sign
    // out or switch users.
    if (Session::instance().username() != QLatin1String("demo")) {
        testing::await(Session::instance().logout());
        QVERIFY(testing::await(Session::instance().login(QStringLiteral("demo"),
                                                         QStringLiteral("demo-password")))
                    .ok);
    }
}

void TstUploadScreen::cleanup()
{
    // Clears injected faults after every test, including one that failed partway through.
    setFaults(QString());
}

void TstUploadScreen::setFaults(const QString &faults)
{
    PlainClient client(m_server.baseUrl());
    QCOMPARE(
        client.postJson(QStringLiteral("/__admin/faults"), Json{{"faults", faults.toStdString()}})
            .status,
        200);
}

void TstUploadScreen::fill(UploadScreen &screen, const Form &form)
{
    // The file is chosen before link mode is set, so a form can switch to a link after a file was
    // picked. The poster is a 3-byte file.
    if (!form.video.isEmpty()) {
        screen.choose(QStringLiteral("video"),
                      QUrl::fromLocalFile(makeFile(m_dir, form.video, form.videoSize)));
    }
    if (!form.poster.isEmpty()) {
        screen.choose(QStringLiteral("image"),
                      QUrl::fromLocalFile(makeFile(m_dir, form.poster, 3)));
    }
    screen.setLinkMode(form.linkMode);
    screen.setTitle(form.title);
    screen.setLink(form.link);
    screen.setTags(form.tags);
    screen.setIsShort(form.isShort);
    screen.setLiveLink(form.liveLink);
}

std::unique_ptr<UploadScreen> TstUploadScreen::loopbackScreen(const Form &form)
{
    auto screen = std::make_unique<UploadScreen>(m_loopbackService.get(), nullptr);
    screen->open();
    fill(*screen, form);
    return screen;
}

std::unique_ptr<UploadScreen> TstUploadScreen::serverScreen(const Form &form)
{
    // The request id is set before open().
    auto screen = std::make_unique<UploadScreen>(VideosApp::instance().videos(), nullptr);
    screen->setRequestId(7);
    screen->open();
    fill(*screen, form);
    return screen;
}

QStringList TstUploadScreen::messages() const
{
    QStringList shown;
    for (const QList<QVariant> &signal : *m_messages) {
        shown << signal.first().toString();
    }
    return shown;
}

qint64 TstUploadScreen::newestOwnVideo()
{
    const VideoPage page =
        testing::await(VideosApp::instance().videos()->feed(QStringLiteral("mine")));
    // The feed is awaited synchronously, so the result reflects the server at the time of the
    // call.
    return page.items.isEmpty() ? 0 : page.items.first().id;
}

QStringList TstUploadScreen::spooled() const
{
    QStringList files;
    for (const QString &folder : {QStringLiteral("spool"), QStringLiteral("media/uploads")}) {
        for (const QString &name : QDir(QDir(m_server.dataDir()).filePath(folder))
                                       .entryList(QDir::Files | QDir::Hidden)) {
            files << folder + QLatin1Char('/') + name;
        }
    }
    return files;
}

void TstUploadScreen::sendsTheForm_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<QStringList>("parts");
    Form file;
    file.video = QStringLiteral("holiday.mp4");
    // An empty title falls back to the file's name. The default category is Other and the default
    // visibility public. The fields go title, description, category, visibility, tags and url,
    // then the flags, then the file parts.
    QTest::newRow("file, empty title: the file's name")
        << file << QStringList{"title=holiday.mp4",          "description=", "category=Other",
                               "visibility=public",          "tags=",        "url=",
                               "video_file[holiday.mp4]=vvv"};
    Form sound = file;
    sound.video = QStringLiteral("bhajan.mp3");
    sound.title = QStringLiteral("  Evening bhajan  ");
    sound.tags = QStringLiteral("  aarti ,bhajan,  evening  ");
    sound.isShort = true;
    // The title is trimmed at both ends, while tags are only trimmed at their outer ends, with
    // inner spaces kept. An audio file still goes in the video_file part, and isShort adds
    // is_short=1.
    QTest::newRow("sound file in the video part, tags only trimmed")
        << sound << QStringList{"title=Evening bhajan",
                                "description=",
                                "category=Other",
                                "visibility=public",
                                "tags=aarti ,bhajan,  evening",
                                "url=",
                                "is_short=1",
                                "video_file[bhajan.mp3]=vvv"};
    Form link;
    link.linkMode = true;
    link.link = QStringLiteral("  https://youtu.be/abc  ");
    link.liveLink = true;
    // With no file ever chosen and no title, the title is "Untitled". The link is trimmed and
    // is_live=1 is sent.
    QTest::newRow("link, no file ever: Untitled")
        << link << QStringList{"title=Untitled",    "description=", "category=Other",
                               "visibility=public", "tags=",        "url=https://youtu.be/abc",
                               "is_live=1"};
    Form linkAfterFile = link;
    linkAfterFile.liveLink = false;
    linkAfterFile.video = QStringLiteral("chosen earlier.mp4");
    linkAfterFile.poster = QStringLiteral("poster.png");
    // In link mode a file picked earlier gives only its name as the title; no video part is sent.
    // A chosen poster is still sent as poster_file.
    QTest::newRow("link after a file: its name, no video part, the poster kept")
        << linkAfterFile
        << QStringList{"title=chosen earlier.mp4",   "description=", "category=Other",
                       "visibility=public",          "tags=",        "url=https://youtu.be/abc",
                       "poster_file[poster.png]=vvv"};
    Form fileLive = file;
    fileLive.liveLink = true;
    // The live switch is ignored in file mode, so no is_live part appears.
    QTest::newRow("the live switch counts only in link mode")
        << fileLive << QStringList{"title=holiday.mp4",          "description=", "category=Other",
                                   "visibility=public",          "tags=",        "url=",
                                   "video_file[holiday.mp4]=vvv"};
}

void TstUploadScreen::sendsTheForm()
{
    QFETCH(Form, form);
    QFETCH(QStringList, parts);
    const auto screen = loopbackScreen(form);
    screen->submit();
    // busy is already true when submit returns.
    QVERIFY(screen->busy());
    QTRY_VERIFY_WITH_TIMEOUT(!screen->busy(), testing::kWaitMs);
    // The meta request may come in before or after it.
    const auto isPost = [](const HttpRequest &r) { return r.method == "POST"; };
    // Exactly one POST, whatever the order relative to the meta GET.
    QCOMPARE(std::count_if(m_loopback.requests.cbegin(), m_loopback.requests.cend(), isPost), 1);
    const HttpRequest &sent =
        *std::find_if(m_loopback.requests.cbegin(), m_loopback.requests.cend(), isPost);
    QCOMPARE(sent.rawPath, QByteArray("/api/v1/videos/upload"));
    QCOMPARE(partsOf(sent), parts);
    QCOMPARE(screen->error(), QString());
    QCOMPARE(messages(), QStringList{QStringLiteral("Uploaded!")});
}

// Each row is a form that must be refused before anything is sent, with the message it gets.
void TstUploadScreen::validation_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<QString>("error");
    Form spaces;
    spaces.linkMode = true;
    spaces.link = QStringLiteral("   ");
    spaces.video = QStringLiteral("a.mp4"); // a file does not stand in for the link
    QTest::newRow("link mode, only spaces") << spaces << kLinkNeeded;
    Form noFile;
    noFile.title = QStringLiteral("Something");
    noFile.link = QStringLiteral("https://youtu.be/abc"); // a link does not stand in for a file
    QTest::newRow("file mode, no file") << noFile << kFileNeeded;
}

void TstUploadScreen::validation()
{
    QFETCH(Form, form);
    QFETCH(QString, error);
    const auto screen = loopbackScreen(form);
    bool everBusy = false;
    // Records whether busy was ever true across any state change during submit.
    connect(screen.get(), &UploadScreen::stateChanged, this,
            [&] { everBusy = everBusy || screen->busy(); });
    screen->submit();
    QCOMPARE(screen->error(), error);
    QVERIFY(!everBusy); // not even for a moment
    // Gives a stray request time to reach the loopback server before checking that none was a
    // POST.
    QTest::qWait(50);
    QVERIFY(std::none_of(m_loopback.requests.cbegin(), m_loopback.requests.cend(),
                         [](const HttpRequest &r) { return r.method == "POST"; }));
    QCOMPARE(screen->title(), form.title); // what was typed stays
}

void TstUploadScreen::metaAnswer_data()
{
    QTest::addColumn<QString>("initialCategory");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("limit");
    // Without a readable max_upload_mb the limit stays at 300. A number is cut to an int: 512.9
    // gives 512, and 1e300 gives INT_MAX. The text "512" is not read as a limit.
    const QStringList music{"Music", "Bhajans & Kirtan", "Other"};
    const QByteArray list = R"("categories":["Music","Bhajans & Kirtan","Other"])";
    QTest::newRow("limit absent") << QString() << "{" + list + "}" << music << "Other" << 300;
    QTest::newRow("limit null") << QString() << "{" + list + R"(,"max_upload_mb":null})" << music
                                << "Other" << 300;
    QTest::newRow("limit 512.9 is cut")
        << QString() << "{" + list + R"(,"max_upload_mb":512.9})" << music << "Other" << 512;
    QTest::newRow("limit as text")
        << QString() << "{" + list + R"(,"max_upload_mb":"512"})" << music << "Other" << 300;
    QTest::newRow("limit beyond any int")
        << QString() << "{" + list + R"(,"max_upload_mb":1e300})" << music << "Other" << INT_MAX;
    // A prefilled category is kept when the list has it; otherwise the last entry is chosen.
    QTest::newRow("prefilled category in the list")
        << "Bhajans & Kirtan"
        << "{" + list + R"(,"max_upload_mb":2048})" << music << "Bhajans & Kirtan" << 2048;
    QTest::newRow("prefilled category not in the list: the last entry")
        << "Bhajans & Kirtan" << QByteArray(R"({"categories":["Music","Talks"]})")
        << QStringList{"Music", "Talks"} << "Talks" << 300;
    // An absent, null or empty list leaves just "Other".
    QTest::newRow("categories absent")
        << "Bhajans & Kirtan" << QByteArray("{}") << QStringList{"Other"} << "Other" << 300;
    QTest::newRow("categories null") << QString() << QByteArray(R"({"categories":null})")
                                     << QStringList{"Other"} << "Other" << 300;
    QTest::newRow("categories empty") << QString() << QByteArray(R"({"categories":[]})")
                                      << QStringList{"Other"} << "Other" << 300;
    // Entries are taken as text, so 7 becomes "7" and true becomes "true". With no prefill the
    // last entry, "true", is chosen.
    QTest::newRow("entries taken as text")
        << QString() << QByteArray(R"({"categories":["Music",7,true]})")
        << QStringList{"Music", "7", "true"} << "true" << 300;
    // An answer that is not an object is dropped. The defaults from before the answer stay: the
    // prefilled category ahead of Other.
    QTest::newRow("not an object: defaults stay")
        << "Bhajans & Kirtan" << QByteArray(R"(["Music"])")
        << QStringList{"Bhajans & Kirtan", "Other"} << "Bhajans & Kirtan" << 300;
}

void TstUploadScreen::metaAnswer()
{
    QFETCH(QString, initialCategory);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, categories);
    QFETCH(QString, category);
    QFETCH(int, limit);
    // The qualifier picks this file's answer helper, not the QByteArray column of the same name.
    m_loopback.respondWith(::answer(200, body));
    UploadScreen screen(m_loopbackService.get(), nullptr);
    // Only the category is prefilled.
    screen.setInitial({}, {}, initialCategory, {});
    screen.open();
    QTRY_VERIFY_WITH_TIMEOUT(!m_loopback.requests.isEmpty(), testing::kWaitMs);
    QTest::qWait(50); // the answer is applied (or dropped) in one step
    QTRY_COMPARE_WITH_TIMEOUT(screen.categories(), categories, testing::kWaitMs);
    QCOMPARE(screen.category(), category);
    QCOMPARE(screen.sizeLimitMb(), limit);
    // categoryChoices follows categories one for one.
    QCOMPARE(screen.categoryChoices().size(), categories.size());
}

void TstUploadScreen::opening_data()
{
    QTest::addColumn<QStringList>("initial"); // title, tags, category, visibility
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("visibility");
    // Before the meta answer, a prefilled category is listed ahead of Other. "Other" itself is not
    // listed twice. A visibility not offered falls back to public.
    QTest::newRow("nothing prefilled")
        << QStringList{"", "", "", ""} << QStringList{"Other"} << "Other"
        << "public";
    QTest::newRow("a family topic")
        << QStringList{"", "aarti, dadi", "Bhajans & Kirtan", "unlisted"}
        << QStringList{"Bhajans & Kirtan", "Other"} << "Bhajans & Kirtan"
        << "unlisted";
    QTest::newRow("Other once; a visibility that is not offered")
        << QStringList{"Diwali", "", "Other", "private"} << QStringList{"Other"} << "Other"
        << "public";
}

void TstUploadScreen::opening()
{
    QFETCH(QStringList, initial);
    QFETCH(QStringList, categories);
    QFETCH(QString, category);
    QFETCH(QString, visibility);
    // No answer yet: what shows before the meta request comes back.
    m_loopback.handler = [](const HttpRequest &) { return answer(500, "{}"); };
    UploadScreen screen(m_loopbackService.get(), nullptr);
    screen.setInitial(initial[0], initial[1], initial[2], initial[3]);
    screen.open();
    QCOMPARE(screen.title(), initial[0]);
    QCOMPARE(screen.tags(), initial[1]);
    QCOMPARE(screen.categories(), categories);
    QCOMPARE(screen.category(), category);
    QCOMPARE(screen.visibility(), visibility);
    QTRY_VERIFY_WITH_TIMEOUT(!m_loopback.requests.isEmpty(), testing::kWaitMs);
    QTest::qWait(50);
    QCOMPARE(screen.categories(), categories); // a failed meta request changes nothing
    // With the meta request failed, the limit stays at its default of 300.
    QCOMPARE(screen.sizeLimitMb(), 300);
}

void TstUploadScreen::pickerFailureKeepsTheChoice()
{
    const auto screen = loopbackScreen(fileForm({}, QStringLiteral("kept.mp4")));
    // A missing file shows one "Could not open the file: " message, and an empty URL is taken as
    // nothing chosen and shows none. Both leave the earlier choice in place.
    screen->choose(QStringLiteral("video"), QUrl::fromLocalFile(m_dir.filePath("missing.mp4")));
    screen->choose(QStringLiteral("video"), QUrl()); // nothing chosen
    QCOMPARE(screen->videoFileName(), QStringLiteral("kept.mp4"));
    QCOMPARE(messages().size(), 1);
    QVERIFY(messages().first().startsWith(QStringLiteral("Could not open the file: ")));
    // clearVideoFile is the only call here that drops the chosen file.
    screen->clearVideoFile();
    QCOMPARE(screen->videoFileName(), QString());
}

void TstUploadScreen::connectionDroppedMidBody()
{
    // A server that takes the head and a little of the body, then hangs up.
    QTcpServer rude;
    QVERIFY(rude.listen(QHostAddress::LocalHost));
    connect(&rude, &QTcpServer::newConnection, this, [&rude] {
        QTcpSocket *peer = rude.nextPendingConnection();
        // Each read takes whatever has arrived and then aborts the socket, so the connection drops
        // while the body is still being sent.
        connect(peer, &QTcpSocket::readyRead, peer, [peer] {
            peer->readAll();
            peer->abort();
        });
    });
    Api api(QStringLiteral("http://127.0.0.1:%1").arg(rude.serverPort()), &m_client);
    VideosService service(&api);
    UploadScreen screen(&service, nullptr);
    // A 32 MiB sparse file keeps the body far longer than what arrives before the abort.
    const QString big = makeFile(m_dir, QStringLiteral("dropped.mp4"), 32 * 1024 * 1024);
    screen.choose(QStringLiteral("video"), QUrl::fromLocalFile(big));
    screen.setTitle(QStringLiteral("Kept"));
    screen.submit();
    QTRY_VERIFY_WITH_TIMEOUT(!screen.busy(), testing::kWaitMs);
    // A dropped connection gives the generic failure and keeps the typed title and the chosen
    // file.
    QCOMPARE(screen.error(), kUploadFailed);
    QCOMPARE(screen.title(), QStringLiteral("Kept"));
    QCOMPARE(screen.videoFileName(), QStringLiteral("dropped.mp4"));
    QVERIFY(!messages().contains(QStringLiteral("Uploaded!")));
}

void TstUploadScreen::answerFraming_data()
{
    // Each row is raw bytes written as the reply, followed by a close.
    QTest::addColumn<QByteArray>("answer"); // sent once the request starts coming
    QTest::addColumn<QString>("published"); // the card's title, or "" when it fails
    QTest::addColumn<QString>("error");
    const QByteArray card = R"({"video":{"id":5,"title":"framed"}})";
    const QByteArray length = "Content-Length: " + QByteArray::number(card.size()) + "\r\n";
    // A 200 framed by Content-Length.
    QTest::newRow("by length") << "HTTP/1.1 200 OK\r\n" + length + "\r\n" + card << "framed"
                               << QString();
    // A chunked 200 with chunk sizes in hex, 10 written as "a". The second size line carries an
    // extension, ";ext=1".
    QTest::newRow("in chunks") << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                      QByteArray::number(10, 16) + "\r\n" + card.left(10) + "\r\n" +
                                      QByteArray::number(card.size() - 10, 16) + ";ext=1\r\n" +
                                      card.mid(10) + "\r\n0\r\n\r\n"
                               << "framed" << QString();
    // An interim 100 Continue comes before the real 200.
    QTest::newRow("after an interim answer")
        << "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n" + length + "\r\n" + card << "framed"
        << QString();
    // Without a length or chunking, the body runs until the connection closes.
    QTest::newRow("until the connection closes")
        << "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + card << "framed" << QString();
    // Content-Length promises 500 bytes but 4 arrive before the close, which gives the generic
    // failure.
    QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"vi")
                               << QString() << kUploadFailed;
    const QByteArray refusal = R"({"error":"The file is too large."})";
    // A chunked 413 refusal. Its "error" member is shown as the screen's error.
    QTest::newRow("a refusal in chunks")
        << "HTTP/1.1 413 Payload Too Large\r\nTransfer-Encoding: chunked\r\n\r\n" +
               QByteArray::number(refusal.size(), 16) + "\r\n" + refusal + "\r\n0\r\n\r\n"
        << QString() << QStringLiteral("The file is too large.");
    // A reply that is not HTTP gives the generic failure.
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << QString()
                              << kUploadFailed;
}

void TstUploadScreen::answerFraming()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, published);
    QFETCH(QString, error);
    // Answers the moment the request starts, then closes: a server that does not wait for
    // the body, as a refusing one does not.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    connect(&server, &QTcpServer::newConnection, this, [&server, answer] {
        QTcpSocket *peer = server.nextPendingConnection();
        connect(peer, &QTcpSocket::readyRead, peer, [peer, answer] {
            peer->readAll();
            // Marks the socket once it has answered, so request bytes that arrive later do not
            // send the reply twice.
            if (peer->property("answered").toBool()) {
                return;
            }
            peer->setProperty("answered", true);
            peer->write(answer);
            // disconnectFromHost waits for pending writes, so the whole reply goes out before the
            // close.
            peer->disconnectFromHost();
        });
    });
    Api api(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()), &m_client);
    VideosService service(&api);
    UploadScreen screen(&service, nullptr);
    // A link form carries no file, so the request body is small and the reply can arrive while it
    // is still being sent.
    Form link;
    link.linkMode = true;
    link.link = QStringLiteral("https://youtu.be/abc");
    link.title = QStringLiteral("Kept");
    fill(screen, link);
    screen.submit();
    QTRY_VERIFY_WITH_TIMEOUT(!screen.busy(), testing::kWaitMs);
    QCOMPARE(screen.error(), error);
    // A failure keeps the link and replaces nothing; a success replaces the screen with a card
    // titled from the reply.
    if (published.isEmpty()) {
        QVERIFY(m_replacements.isEmpty());
        QCOMPARE(screen.link(), link.link);
    } else {
        QCOMPARE(m_replacements.size(), 1);
        QCOMPARE(m_replacements.first().value(QStringLiteral("card")).value<VideoCard>().title,
                 published);
    }
}

void TstUploadScreen::meter_data()
{
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("remaining");
    // Amounts use 1000-based units, for example 1,500,000 B is "1.5 MB" and 12,345 B is "12.3 KB",
    // followed by the percent cut to a whole number: 999 / 12,345 gives 8%. A pace is only shown
    // after enough time has passed; at 500 ms there is none.
    QTest::newRow("nothing known yet") << qint64(0) << qint64(0) << qint64(0) << ""
                                       << "";
    QTest::newRow("too early for a pace")
        << qint64(1'500'000) << qint64(1'000'000'000) << qint64(500) << "1.5 MB of 1.0 GB · 0%"
        << "";
    // 250 MB in 10 s is 25 MB/s, so the 750 MB left take 30 s, shown as "0:30".
    QTest::newRow("a quarter in 10 s") << qint64(250'000'000) << qint64(1'000'000'000)
                                       << qint64(10'000) << "250.0 MB of 1.0 GB · 25%"
                                       << "About 0:30 left";
    // 999 B in 2 s is 499.5 B/s, so the 11,346 B left take about 22.7 s, shown as "0:23".
    QTest::newRow("bytes and kilobytes")
        << qint64(999) << qint64(12'345) << qint64(2'000) << "999 B of 12.3 KB · 8%"
        << "About 0:23 left";
    // 400 MB in 400 s is 1 MB/s, so the 3.6 GB left take 3600 s, shown as "1:00:00".
    QTest::newRow("four gigabytes, an hour to go") << qint64(400'000'000) << qint64(4'000'000'000)
                                                   << qint64(400'000) << "400.0 MB of 4.0 GB · 10%"
                                                   << "About 1:00:00 left";
    QTest::newRow("done") << qint64(5'000) << qint64(5'000) << qint64(2'000)
                          << "5.0 KB of 5.0 KB · 100%"
                          << "";
    // A report beyond the total is held at the total: 100% and no time left.
    QTest::newRow("a report beyond the total")
        << qint64(7'000) << qint64(5'000) << qint64(2'000) << "5.0 KB of 5.0 KB · 100%"
        << "";
}

void TstUploadScreen::meter()
{
    QFETCH(qint64, sent);
    QFETCH(qint64, total);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, amount);
    QFETCH(QString, remaining);
    UploadMeter meter;
    meter.start();
    // update returns true when the new figures are shown.
    QVERIFY(meter.update(sent, total, elapsedMs));
    QCOMPARE(meter.amountText(), amount);
    QCOMPARE(meter.remainingText(), remaining);
    QVERIFY(meter.fraction() >= 0.0 && meter.fraction() <= 1.0);
    // Chunks close together are not each shown; the last one always is.
    if (total > 0 && sent < total) {
        // A report 10 ms after the last is not shown, while reaching the total is shown even 10 ms
        // later.
        QVERIFY(!meter.update(sent + 1, total, elapsedMs + 10));
        QVERIFY(meter.update(total, total, elapsedMs + 20));
    }
}

void TstUploadScreen::publishesAndOpensTheWatchPage_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<QString>("title");
    Form file;
    file.video = QStringLiteral("holiday.mp4");
    // 8 MiB makes the file upload long enough to report progress.
    file.videoSize = 8 * 1024 * 1024;
    QTest::newRow("a file") << file << QStringLiteral("holiday.mp4");
    Form link;
    link.linkMode = true;
    link.link = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    link.title = QStringLiteral("A link");
    QTest::newRow("a YouTube link") << link << QStringLiteral("A link");
    Form control = file;
    // Control characters, a NUL among them, go in the title. The empty expected title means only
    // that the publish succeeds; the stored title is not compared.
    control.title = QStringLiteral("Tab\there, bell\a, nul") + QChar(0) + QStringLiteral(" end");
    QTest::newRow("control characters in the title") << control << QString();
}

void TstUploadScreen::publishesAndOpensTheWatchPage()
{
    QFETCH(Form, form);
    QFETCH(QString, title);
    const qint64 before = newestOwnVideo();
    const auto screen = serverScreen(form);
    // Counts progress changes during the upload.
    QSignalSpy progress(screen.get(), &UploadScreen::progressChanged);
    screen->submit();
    QTRY_VERIFY_WITH_TIMEOUT(!screen->busy(), testing::kWaitMs);
    QCOMPARE(screen->error(), QString());
    QCOMPARE(messages(), QStringList{QStringLiteral("Uploaded!")});
    QCOMPARE(m_replacements.size(), 1);
    const QVariantMap &watch = m_replacements.first();
    QCOMPARE(watch.value(QStringLiteral("screen")).toString(),
             QStringLiteral("watch/WatchScreen.qml"));
    // Publishing replaces the upload screen with the watch screen, and goLive is false.
    QCOMPARE(watch.value(QStringLiteral("goLive")).toBool(), false);
    const VideoCard card = watch.value(QStringLiteral("card")).value<VideoCard>();
    // The new card must be newer than before and must now head the "mine" feed.
    QVERIFY(card.id > before);
    QCOMPARE(newestOwnVideo(), card.id);
    if (!title.isEmpty()) {
        QCOMPARE(card.title, title);
    }
    // Only file uploads are checked for progress, which ends at 1.0 with "100%" in its text.
    if (!form.linkMode) {
        QVERIFY(!progress.isEmpty());
        QCOMPARE(screen->progress(), 1.0);
        QVERIFY(screen->progressText().endsWith(QStringLiteral("100%")));
    }
}

void TstUploadScreen::refusalsKeepTheForm_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<Form>("form");
    QTest::addColumn<QString>("error");
    Form file;
    file.video = QStringLiteral("kept.mp4");
    file.title = QStringLiteral("Kept title");
    file.tags = QStringLiteral("kept, tags");
    // Each row is a fault setting for the suite server, a form and the error expected. An empty
    // error means any message except the generic one, as the server's own text is used for a 503.
    QTest::newRow("server error with its message")
        << QStringLiteral("status=503") << file << QString();
    QTest::newRow("garbage answer") << QStringLiteral("body=malformed") << file << kUploadFailed;
    QTest::newRow("an HTML page") << QStringLiteral("body=html") << file << kUploadFailed;
    QTest::newRow("cut mid-answer") << QStringLiteral("cut") << file << kUploadFailed;
    Form longTitle = file;
    longTitle.title = QString(10000, QLatin1Char('x'));
    // With no faults, the server itself refuses a 10,000-character title and a link that is not a
    // URL.
    QTest::newRow("a title of 10,000 characters")
        << QString() << longTitle << QStringLiteral("This title is too long.");
    Form notAUrl;
    notAUrl.linkMode = true;
    notAUrl.link = QStringLiteral("just some words");
    notAUrl.title = QStringLiteral("Kept title");
    QTest::newRow("a link that is not a URL")
        << QString() << notAUrl << QStringLiteral("That link does not look right.");
}

void TstUploadScreen::refusalsKeepTheForm()
{
    QFETCH(QString, faults);
    QFETCH(Form, form);
    QFETCH(QString, error);
    const qint64 before = newestOwnVideo();
    setFaults(faults);
    const auto screen = serverScreen(form);
    screen->submit();
    QTRY_VERIFY_WITH_TIMEOUT(!screen->busy(), testing::kWaitMs);
    // An empty expected error means the server's own message was shown, not the generic failure.
    if (error.isEmpty()) {
        QVERIFY(!screen->error().isEmpty());
        QVERIFY(screen->error() != kUploadFailed);
    } else {
        QCOMPARE(screen->error(), error);
    }
    // A refusal leaves every typed field and the chosen file as they were.
    QCOMPARE(screen->title(), form.title);
    QCOMPARE(screen->tags(), form.tags);
    QCOMPARE(screen->link(), form.link);
    QCOMPARE(screen->videoFileName(), form.video);
    QVERIFY(m_replacements.isEmpty()); // nothing shown as done
    QVERIFY(!messages().contains(QStringLiteral("Uploaded!")));
    // A refusal does not end the session.
    QVERIFY(Session::instance().signedIn());
    setFaults(QString());
    // Only rows without faults check that nothing new was published.
    if (faults.isEmpty()) {
        QCOMPARE(newestOwnVideo(), before);
    }
}

void TstUploadScreen::unauthorizedSignsOut()
{
    const auto screen = serverScreen(fileForm(QStringLiteral("Mine"), QStringLiteral("a.mp4")));
    // Faults are set after the screen has opened and just before submit.
    setFaults(QStringLiteral("401"));
    screen->submit();
    QTRY_VERIFY_WITH_TIMEOUT(!screen->busy(), testing::kWaitMs);
    // A 401 on upload signs the session out but keeps the form.
    QVERIFY(!Session::instance().signedIn());
    QVERIFY(!screen->error().isEmpty());
    QCOMPARE(screen->title(), QStringLiteral("Mine"));
    QVERIFY(m_screens.isEmpty()); // told, not a sign-in pushed
}

void TstUploadScreen::rulesRefusalSendsNothingAgain()
{
    // "other" has accepted no rules: the server refuses the upload and the rules screen shows.
    testing::await(Session::instance().logout());
    QVERIFY(testing::await(
                Session::instance().login(QStringLiteral("other"), QStringLiteral("demo-password")))
                .ok);
    const qint64 before = newestOwnVideo();
    const auto screen =
        serverScreen(fileForm(QStringLiteral("After the rules"), QStringLiteral("rules.mp4")));

    // Turned down: nothing is said.
    screen->submit();
    QTRY_VERIFY_WITH_TIMEOUT(!screen->busy(), testing::kWaitMs);
    // The refusal pushes the rules screen and sets no error.
    QCOMPARE(m_screens, QStringList{QStringLiteral("legal/RulesScreen.qml")});
    QCOMPARE(screen->error(), QString());

    // Accepted on the server: an upload sent again now would be published.
    m_screens.clear();
    // While the rules screen is open, a separate plain client signed in as "other" accepts both
    // kinds of rules, and the screen then closes with true.
    m_answer = [this](const QString &) {
        PlainClient other(m_server.baseUrl());
        other.signIn(QStringLiteral("other"), QStringLiteral("demo-password"));
        for (const char *kind : {"platform", "social"}) {
            other.postJson(QStringLiteral("/legal/api/accept"),
                           Json{{"kind", kind}, {"lang", "en"}});
        }
        return QVariant(true);
    };
    screen->submit();
    QTRY_VERIFY_WITH_TIMEOUT(!screen->busy(), testing::kWaitMs);
    QCOMPARE(m_screens, QStringList{QStringLiteral("legal/RulesScreen.qml")});
    // After the rules are accepted the screen asks for another try instead of sending the upload
    // again.
    QCOMPARE(screen->error(), QStringLiteral("Thank you. Please try again."));
    // Gives an upload sent again time to reach the server before checking that nothing was
    // published.
    QTest::qWait(300);
    QCOMPARE(newestOwnVideo(), before);
    QVERIFY(m_replacements.isEmpty());
    QCOMPARE(screen->videoFileName(), QStringLiteral("rules.mp4"));
    QCOMPARE(screen->title(), QStringLiteral("After the rules"));
}

void TstUploadScreen::overTheLimitIsRefused()
{
    // A server that takes 1 MB at most, refusing as soon as it sees the length.
    DevServerProcess small;
    // A second suite server started with a 1 MB upload limit.
    QVERIFY(small.start({QStringLiteral("--max-upload-mb"), QStringLiteral("1")}));
    PlainClient plain(small.baseUrl());
    QCOMPARE(plain.signIn(QStringLiteral("demo"), QStringLiteral("demo-password")), 200);
    Api api(small.baseUrl(), &m_client);
    // The Api takes the session cookie's value, the part after the first '=', as its token.
    api.token = QString::fromUtf8(plain.cookie()).section(QLatin1Char('='), 1);
    VideosService service(&api);
    UploadScreen screen(&service, nullptr);
    screen.open();
    // The meta answer reports the limit of 1.
    QTRY_COMPARE_WITH_TIMEOUT(screen.sizeLimitMb(), 1, testing::kWaitMs);
    // A 64 MiB sparse file is well over the 1 MB limit.
    const QString big = makeFile(m_dir, QStringLiteral("too big.mp4"), 64 * 1024 * 1024);
    screen.choose(QStringLiteral("video"), QUrl::fromLocalFile(big));
    screen.setTitle(QStringLiteral("Too big"));
    screen.submit();
    QTRY_VERIFY_WITH_TIMEOUT(!screen.busy(), testing::kWaitMs);
    // The server's refusal text is shown, and the title and chosen file stay.
    QCOMPARE(screen.error(), QStringLiteral("The file is too large."));
    QCOMPARE(screen.title(), QStringLiteral("Too big"));
    QCOMPARE(screen.videoFileName(), QStringLiteral("too big.mp4"));
}

void TstUploadScreen::cancelLeavesNothingOnTheServer()
{
    const qint64 before = newestOwnVideo();
    const QStringList filesBefore = spooled();
    // 512 MiB keeps the upload running when the first progress arrives.
    const QString big = makeFile(m_dir, QStringLiteral("long.mp4"), 512 * 1024 * 1024);
    const auto screen = serverScreen(fileForm(QStringLiteral("Cancelled")));
    screen->choose(QStringLiteral("video"), QUrl::fromLocalFile(big));
    // Cancels on the first progress above zero, while the body is still being sent.
    connect(screen.get(), &UploadScreen::progressChanged, screen.get(), [&screen] {
        if (screen->progress() > 0) {
            screen->cancel();
        }
    });
    screen->submit();
    QTRY_VERIFY_WITH_TIMEOUT(!screen->busy(), testing::kWaitMs);
    QVERIFY(screen->progress() < 1.0);
    // A cancel shows its own message and sets no error.
    QCOMPARE(messages(), QStringList{QStringLiteral("Upload cancelled.")});
    QCOMPARE(screen->error(), QString());
    QCOMPARE(screen->title(), QStringLiteral("Cancelled"));
    QCOMPARE(screen->videoFileName(), QStringLiteral("long.mp4"));
    QVERIFY(m_replacements.isEmpty());
    // Waits for the server to drop any partial file until the folders match their state before the
    // upload.
    QTRY_COMPARE_WITH_TIMEOUT(spooled(), filesBefore, testing::kWaitMs);
    QCOMPARE(newestOwnVideo(), before);
}

void TstUploadScreen::fileFailsMidUpload()
{
    const qint64 before = newestOwnVideo();
    // 256 MiB keeps the upload running when the first progress arrives.
    const QString path = makeFile(m_dir, QStringLiteral("shrinking.mp4"), 256 * 1024 * 1024);
    const auto screen = serverScreen(fileForm(QStringLiteral("Shrinks")));
    screen->choose(QStringLiteral("video"), QUrl::fromLocalFile(path));
    bool cut = false;
    connect(screen.get(), &UploadScreen::progressChanged, screen.get(), [&] {
        if (!cut && screen->progress() > 0) {
            cut = true;
            // At the first progress above zero, the file is cut to 1024 bytes, fewer than the body
            // announced.
            QFile(path).resize(1024); // the file loses its end while it is read
        }
    });
    screen->submit();
    QTRY_VERIFY_WITH_TIMEOUT(!screen->busy(), testing::kWaitMs);
    QVERIFY(cut);
    // A file that shrinks mid-upload gives the generic failure, and nothing is published.
    QCOMPARE(screen->error(), kUploadFailed);
    QCOMPARE(screen->title(), QStringLiteral("Shrinks"));
    QVERIFY(m_replacements.isEmpty());
    QCOMPARE(newestOwnVideo(), before);
}

void TstUploadScreen::fileGoneBeforePublish()
{
    const QString path = makeFile(m_dir, QStringLiteral("gone.mp4"), 3);
    const auto screen = serverScreen(fileForm(QStringLiteral("Gone")));
    screen->choose(QStringLiteral("video"), QUrl::fromLocalFile(path));
    // The file is deleted after it was chosen but before submit.
    QVERIFY(QFile::remove(path));
    screen->submit();
    QTRY_VERIFY_WITH_TIMEOUT(!screen->busy(), testing::kWaitMs);
    // The error names the missing file, and the choice stays on the form.
    QCOMPARE(screen->error(), QStringLiteral("Could not open the file: gone.mp4"));
    QCOMPARE(screen->videoFileName(), QStringLiteral("gone.mp4"));
    QVERIFY(m_replacements.isEmpty());
}

QTEST_GUILESS_MAIN(TstUploadScreen)
#include "tst_upload_screen.moc"
