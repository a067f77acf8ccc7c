// Reporting a video or a comment: what the sheet sends, when it may send, how refusals
// and broken connections show, and the flow from the reasons to the closing message.
#include "api/api.h"
#include "app/messages.h"
#include "app/navigator.h"
#include "await.h"
#include "i18n/i18n.h"
#include "loopback_server.h"
#include "report/report_sheet.h"
#include "waits.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace videos;
using testing::HttpResponse;
using testing::json;
using testing::LoopbackServer;

namespace {

// Built with fromUtf8 because of the dash. It is the generic failure text.
const QString kWentWrong = QString::fromUtf8("Something went wrong — try again.");
const QString kThanks = QStringLiteral("Thank you. Your report was sent and will be reviewed.");

// Wraps a void task so that testing::await yields a value QVERIFY can check. It is true once the
// task has run to its end, on any path.
QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// Stands in for the window's stack: answers every sheet asked for, after the opener has
// started waiting, and remembers what was asked.
struct SheetAnswerer
{
    // Each request records the sheet and its properties, runs whenOpened while the sheet counts as
    // open, then closes it with answer on a zero-time timer. The slot captures this, so the
    // answerer must not move, and the destructor disconnects it before it goes.
    explicit SheetAnswerer(QVariant answer, std::function<void()> whenOpened = {})
    {
        connection = QObject::connect(&Navigator::instance(), &Navigator::sheetRequested,
                                      [this, answer, whenOpened](int id, const QString &sheet,
                                                                 const QVariantMap &properties) {
                                          sheets.append(sheet);
                                          lastProperties = properties;
                                          if (whenOpened) {
                                              whenOpened();
                                          }
                                          // id and answer are copied into the timer's lambda,
                                          // because it runs after the slot has returned.
                                          QTimer::singleShot(0, [id, answer] {
                                              Navigator::instance().screenClosed(id, answer);
                                          });
                                      });
    }
    ~SheetAnswerer() { QObject::disconnect(connection); }

    QMetaObject::Connection connection;
    QStringList sheets;
    QVariantMap lastProperties;
};

} // namespace

class TstReportSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void reportBody_data();
    void reportBody();
    void sendFailures_data();
    void sendFailures();
    void dismissedWhileSending();
    void noteLimit_data();
    void noteLimit();
    void showReportSheet_data();
    void showReportSheet();

private:
    // One network manager is shared by every Api the tests build. dismissedWhileSending watches
    // its finished signal.
    QNetworkAccessManager m_client;
};

void TstReportSheet::initTestCase()
{
    Navigator::instance().attachStack(); // sheets are answered by SheetAnswerer
    // The Hindi catalogue holds the two texts the translated rows expect.
    QVERIFY(I18n::instance().loadCatalogue(QString::fromUtf8(R"({"hi":{
        "You cannot report your own posts.":"आप अपनी पोस्ट की रिपोर्ट नहीं कर सकते।",
        "Something went wrong — try again.":"कुछ गड़बड़ हुई — फिर से कोशिश करें।"}})")
                                               .toUtf8()));
}

void TstReportSheet::reportBody_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("targetId");
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("video without a note")
        << "video" << qint64(42) << "tambir"
        << ""
        << QByteArray(
               R"({"kind":"video","target_id":42,"src":"tambir","owner":"asha","reason":"spam","note":""})");
    // The note is trimmed at both ends and inner text is kept. src "root" is sent as empty, and a
    // target id above the 32-bit range (3000000000) stays exact.
    QTest::newRow("comment on a root video, note trimmed")
        << "video_comment" << qint64(3000000000) << "root"
        << "  \n It insults me.\t "
        << QByteArray(
               R"({"kind":"video_comment","target_id":3000000000,"src":"","owner":"asha","reason":"spam",)"
               R"("note":"It insults me."})");
    // A whitespace-only note becomes empty, and an empty src stays empty.
    QTest::newRow("blank note is empty")
        << "video" << qint64(1) << ""
        << " \n\n "
        << QByteArray(
               R"({"kind":"video","target_id":1,"src":"","owner":"asha","reason":"spam","note":""})");
    // Quotes, the newline and the backslash go out JSON-escaped, with the text itself unchanged.
    QTest::newRow("quotes and lines stay text")
        << "video" << qint64(5) << "tambir"
        << "He wrote \"die\"\nthen \\ left"
        << QByteArray(
               R"({"kind":"video","target_id":5,"src":"tambir","owner":"asha","reason":"spam",)"
               R"("note":"He wrote \"die\"\nthen \\ left"})");
}

void TstReportSheet::reportBody()
{
    QFETCH(QString, kind);
    QFETCH(qint64, targetId);
    QFETCH(QString, src);
    QFETCH(QString, note);
    QFETCH(QByteArray, body);

    LoopbackServer server;
    server.respondWith(json(200, R"({"ok":true,"report_id":9})"));
    Api api(server.baseUrl(), &m_client);
    ReportSheet sheet(&api);
    sheet.setProperty("kind", kind);
    sheet.setProperty("targetId", targetId);
    sheet.setProperty("src", src);
    sheet.setProperty("owner", QStringLiteral("asha"));
    sheet.setNote(note);
    QSignalSpy sent(&sheet, &ReportSheet::sent);

    // Kind and target are set, but without a reason the sheet cannot send.
    QVERIFY(!sheet.canSend());
    sheet.send(); // no reason yet: nothing goes out
    sheet.setReason(QStringLiteral("spam"));
    QVERIFY(sheet.canSend());
    sheet.send();
    // Sending is true as soon as send returns, before any answer, and canSend is false for that
    // time.
    QVERIFY(sheet.sending());
    QVERIFY(!sheet.canSend());
    sheet.send(); // a second press while sending sends nothing more
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, testing::kWaitMs);

    // Three send calls, but only the one with a reason and no request in flight reached the
    // server.
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests.first().method, QByteArray("POST"));
    QCOMPARE(server.requests.first().rawPath, QByteArray("/legal/api/report"));
    QCOMPARE(server.requests.first().body, body);
    QVERIFY(sheet.error().isEmpty());
}

void TstReportSheet::sendFailures_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("status"); // 0: the connection breaks mid-answer; -1: nobody listens
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("error");

    const QByteArray own = R"({"error":"You cannot report your own posts.","code":"own_content"})";
    QTest::newRow("refused") << "en" << 403 << own << "You cannot report your own posts.";
    QTest::newRow("refused, translated")
        << "hi" << 403 << own << "आप अपनी पोस्ट की रिपोर्ट नहीं कर सकते।";
    // A body that is not JSON gives a message with the status code, for example "(500)".
    QTest::newRow("refused without a message")
        << "en" << 500 << QByteArray("<html>") << "Something went wrong (500).";
    // A 200 whose body is cut still counts as a failure.
    QTest::newRow("connection breaks") << "en" << 0 << QByteArray(R"({"ok":true})") << kWentWrong;
    QTest::newRow("nobody listens") << "en" << -1 << QByteArray() << kWentWrong;
    QTest::newRow("nobody listens, translated")
        << "hi" << -1 << QByteArray() << "कुछ गड़बड़ हुई — फिर से कोशिश करें।";
}

void TstReportSheet::sendFailures()
{
    QFETCH(QString, lang);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, error);

    auto server = std::make_unique<LoopbackServer>();
    // Status 0 and -1 both build a 200 response. For 0 the body is cut. For -1 the server is
    // destroyed after the Api has its address, so nothing answers there.
    HttpResponse response = json(status > 0 ? status : 200, answer);
    response.cutMidBody = status == 0;
    server->respondWith(response);
    Api api(server->baseUrl(), &m_client);
    if (status < 0) {
        server.reset();
    }
    I18n::instance().setLang(lang);
    ReportSheet sheet(&api);
    sheet.setProperty("kind", QStringLiteral("video"));
    sheet.setProperty("targetId", qint64(42));
    sheet.setReason(QStringLiteral("hate"));
    sheet.setNote(QStringLiteral("Please look at minute two."));
    QSignalSpy sent(&sheet, &ReportSheet::sent);

    sheet.send();
    QVERIFY(!sheet.canSend());
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.sending(), testing::kWaitMs);
    // English is restored before the comparison, so the error must keep the text it was given in
    // the language active when it failed.
    I18n::instance().setLang(QStringLiteral("en"));

    QCOMPARE(sheet.error(), error);
    QCOMPARE(sent.size(), 0);
    // Reason and note survive the failure, so a retry sends the same report.
    QCOMPARE(sheet.reason(), QStringLiteral("hate"));
    QCOMPARE(sheet.note(), QStringLiteral("Please look at minute two."));
    QVERIFY(sheet.canSend()); // the user may try again

    // Trying again clears the old error while it sends.
    sheet.send();
    QVERIFY(sheet.error().isEmpty());
    // Waits so the retry's request ends before the sheet and server are destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.sending(), testing::kWaitMs);
}

void TstReportSheet::dismissedWhileSending()
{
    LoopbackServer server;
    server.respondWith(json(200, R"({"ok":true})"));
    Api api(server.baseUrl(), &m_client);
    // Kept on the heap so it can be destroyed while its request is in flight.
    auto sheet = std::make_unique<ReportSheet>(&api);
    QSignalSpy answered(&m_client, &QNetworkAccessManager::finished);
    sheet->setReason(QStringLiteral("spam"));
    sheet->send();
    sheet.reset(); // the user dismissed the sheet; the answer comes to nobody

    // The request finishes once with no sheet left to receive it, and it did reach the server.
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, testing::kWaitMs); // and finds no sheet
    QCOMPARE(server.requests.size(), 1);
}

void TstReportSheet::noteLimit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    // The limit is 1000 UTF-16 units, and a surrogate pair is never split. 999 a's plus a tiger
    // (1001 units) drops the whole tiger. 998 a's plus two tigers (1002) keeps one tiger, for
    // exactly 1000.
    const QString full(1000, QLatin1Char('a'));
    const QString tiger = QString::fromUtf8("🐅"); // two UTF-16 units
    QTest::newRow("up to the limit") << full << full;
    QTest::newRow("past the limit") << full + QStringLiteral("bc") << full;
    QTest::newRow("no half character at the limit")
        << QString(999, QLatin1Char('a')) + tiger << QString(999, QLatin1Char('a'));
    QTest::newRow("whole character at the limit")
        << QString(998, QLatin1Char('a')) + tiger + tiger << QString(998, QLatin1Char('a')) + tiger;
}

void TstReportSheet::noteLimit()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    // Note handling needs no network, so a null Api is enough.
    ReportSheet sheet(static_cast<Api *>(nullptr));
    sheet.setNote(typed);
    QCOMPARE(sheet.note(), kept);
}

void TstReportSheet::showReportSheet_data()
{
    QTest::addColumn<int>("status"); // 0: nobody listens
    QTest::addColumn<QByteArray>("legalStatus");
    QTest::addColumn<QVariant>("answer"); // what the sheet closes with
    QTest::addColumn<QString>(
        "contextGone"); // "", "status" (during its request), "sheet" (while open)
    QTest::addColumn<QStringList>("reasonKeys"); // of the sheet; empty: no sheet
    QTest::addColumn<QStringList>("messages");

    // Only objects with a non-empty key are kept, which gives spam, 12 and violence. The numeric
    // key 12 becomes "12", and the array label becomes its JSON text. "hate", 7, null, the empty
    // key and the missing key are dropped.
    const QByteArray mixed = R"({"report_reasons":[{"key":"spam","label":"Spam or misleading"},
        "hate",7,null,{"key":"","label":"No key"},{"label":"Nothing"},{"key":12,"label":["Odd"]},
        {"key":"violence","label":"Violence"}]})";
    const QStringList keys{"spam", "12", "violence"};
    const QStringList none;
    QTest::newRow("status fails") << 500 << QByteArray(R"({"error":"Down"})") << QVariant(true)
                                  << "" << none << QStringList{kWentWrong};
    QTest::newRow("nobody listens")
        << 0 << QByteArray() << QVariant(true) << "" << none << QStringList{kWentWrong};
    QTest::newRow("no reasons") << 200 << QByteArray("{}") << QVariant(true) << "" << none
                                << QStringList{kWentWrong};
    QTest::newRow("reasons null") << 200 << QByteArray(R"({"report_reasons":null})")
                                  << QVariant(true) << "" << none << QStringList{kWentWrong};
    QTest::newRow("reasons not a list") << 200 << QByteArray(R"({"report_reasons":{"key":"spam"}})")
                                        << QVariant(true) << "" << none << QStringList{kWentWrong};
    // With no usable reason, the generic message shows and no sheet opens.
    QTest::newRow("no usable reason")
        << 200 << QByteArray(R"({"report_reasons":["spam",{"key":""}]})") << QVariant(true) << ""
        << none << QStringList{kWentWrong};
    // Closing with true shows the thanks message. Dismissing, or closing with false, shows
    // nothing.
    QTest::newRow("sent") << 200 << mixed << QVariant(true) << "" << keys << QStringList{kThanks};
    QTest::newRow("dismissed") << 200 << mixed << QVariant() << "" << keys << QStringList();
    QTest::newRow("closed with false")
        << 200 << mixed << QVariant(false) << "" << keys << QStringList();
    // If the screen goes before the status answer, no sheet opens and no message shows, even after
    // a failed request.
    QTest::newRow("screen left during the status request")
        << 200 << mixed << QVariant(true) << "status" << none << QStringList();
    QTest::newRow("screen left during a failed request")
        << 500 << QByteArray("{}") << QVariant(true) << "status" << none << QStringList();
    // If the screen goes while the sheet is open, the closing message is not shown.
    QTest::newRow("screen left while the sheet is open")
        << 200 << mixed << QVariant(true) << "sheet" << keys << QStringList();
}

void TstReportSheet::showReportSheet()
{
    QFETCH(int, status);
    QFETCH(QByteArray, legalStatus);
    QFETCH(QVariant, answer);
    QFETCH(QString, contextGone);
    QFETCH(QStringList, reasonKeys);
    QFETCH(QStringList, messages);

    auto server = std::make_unique<LoopbackServer>();
    server->respondWith(json(status, legalStatus));
    Api api(server->baseUrl(), &m_client);
    if (status == 0) {
        server.reset();
    }
    auto screen = std::make_unique<QObject>();
    // whenOpened runs inside the sheet request, so the "sheet" row destroys the screen while the
    // sheet is open.
    SheetAnswerer sheets(answer, [&] {
        if (contextGone == QLatin1String("sheet")) {
            screen.reset();
        }
    });
    QSignalSpy shown(&Messages::instance(), &Messages::shown);

    QCoro::Task<> flow =
        videos::showReportSheet(screen.get(), &api, QStringLiteral("video_comment"),
                                QStringLiteral("asha"), QStringLiteral("tambir"), 77);
    // Reset after showReportSheet has returned, while its status request is still outstanding.
    if (contextGone == QLatin1String("status")) {
        screen.reset();
    }
    QVERIFY(testing::await(finished(std::move(flow))));

    // When a server exists, it received exactly one status request, with lang=en.
    if (server) {
        QCOMPARE(server->requests.size(), 1);
        QCOMPARE(server->requests.first().rawPath, QByteArray("/legal/api/status"));
        QCOMPARE(server->requests.first().query, (QList<QPair<QString, QString>>{{"lang", "en"}}));
    }
    QStringList shownTexts;
    for (const QList<QVariant> &signal : shown) {
        shownTexts.append(signal.first().toString());
    }
    QCOMPARE(shownTexts, messages);
    QCOMPARE(sheets.sheets,
             reasonKeys.isEmpty() ? QStringList() : QStringList{"report/ReportSheet.qml"});
    if (reasonKeys.isEmpty()) {
        return;
    }
    // Properties handed to the sheet: the filtered reasons plus the kind, target, src, owner and
    // Api the flow was given.
    const QVariantMap &p = sheets.lastProperties;
    QStringList keys;
    for (const QVariant &reason : p.value("reasons").toList()) {
        keys.append(reason.toMap().value("key").toString());
    }
    QCOMPARE(keys, reasonKeys);
    QCOMPARE(p.value("reasons").toList().first().toMap().value("label").toString(),
             QStringLiteral("Spam or misleading"));
    QCOMPARE(p.value("reasons").toList().at(1).toMap().value("label").toString(),
             QStringLiteral(R"(["Odd"])"));
    QCOMPARE(p.value("kind").toString(), QStringLiteral("video_comment"));
    QCOMPARE(p.value("targetId").toLongLong(), 77);
    QCOMPARE(p.value("src").toString(), QStringLiteral("tambir"));
    QCOMPARE(p.value("owner").toString(), QStringLiteral("asha"));
    QCOMPARE(p.value("api").value<Api *>(), &api);
}

QTEST_GUILESS_MAIN(TstReportSheet)
#include "tst_report_sheet.moc"
