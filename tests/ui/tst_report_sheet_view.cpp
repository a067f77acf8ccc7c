// The report sheet as a user drives it, on the real root against a loopback server: the
// Send button waits for a reason, the note stops at its limit, a refusal shows in the
// sheet, a sent report closes it with the thank-you message, Esc dismisses it silently.
#include "app/messages.h"
#include "app/videos_app.h"
#include "app_window.h"
#include "await.h"
#include "loopback_server.h"
#include "report/report_sheet.h"
#include "waits.h"
#include "window_buttons.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::json;

namespace {

// Clicks each character as its own key press, so the field gets ordinary typing with its input
// limits applied, not one inserted string; each character is turned into its Latin-1 code first.
void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text) {
        QTest::keyClick(window, c.toLatin1());
    }
}

} // namespace

class TstReportSheetView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void chooseTypeRefusedThenSent();
    void escapeDismisses();
    void cleanupTestCase();

private:
    // Finds a QML item by objectName under the window's content item; the polling checks guard the
    // pointer with && before using it, since the item may not exist yet.
    QQuickItem *item(const char *objectName) const
    {
        return testing::findItem(m_window->contentItem(), QString::fromLatin1(objectName));
    }
    // Starts a comment report from a screen and waits until the sheet has risen.
    void openSheet(bool *done);

    // Answers every request the app makes; its handler, set in initTestCase, reads m_reportStatus
    // anew on each report request.
    testing::LoopbackServer m_server;
    // Status the report endpoint answers with: 200 gives {"ok":true}, anything else gives that
    // status with the own-posts error body. chooseTypeRefusedThenSent changes it between the two
    // clicks on Send.
    int m_reportStatus = 200;
    // Plain object handed to showReportSheet as the screen the report starts from.
    QObject m_screen;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

// The two reasons whose keys, spam and hate, match the reason_spam and reason_hate items the tests
// click.
void TstReportSheetView::initTestCase()
{
    m_server.handler = [this](const HttpRequest &r) {
        if (r.rawPath == "/legal/api/status") {
            return json(200, R"({"report_reasons":[{"key":"spam","label":"Spam or misleading"},
                                                   {"key":"hate","label":"Hateful or abusive"}]})");
        }
        if (r.rawPath == "/legal/api/report") {
            return m_reportStatus == 200
                       ? json(200, R"({"ok":true})")
                       : json(m_reportStatus, R"({"error":"You cannot report your own posts."})");
        }
        // Every other path gets an empty item list, so screens behind the sheet load with nothing
        // in them.
        return json(200, R"({"items":[]})");
    };
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1280, 720), m_engine, m_window));
}

void TstReportSheetView::openSheet(bool *done)
{
    *done = false;
    // The lambda coroutine is invoked at once and runs until its first suspension, so openSheet
    // carries on while the sheet is up; *finished turns true only when showReportSheet returns,
    // after Send succeeds or the sheet is dismissed. The kind and the target id 77 reappear in the
    // request body checked later.
    [](QObject *screen, bool *finished) -> QCoro::Task<> {
        co_await showReportSheet(screen, VideosApp::instance().api(),
                                 QStringLiteral("video_comment"), QStringLiteral("asha"),
                                 QStringLiteral("root"), 77);
        *finished = true;
    }(&m_screen, done);
    // Waits for a visible Send button and then for the sheet's opened property, so later clicks
    // land on a sheet that has finished opening.
    QTRY_VERIFY_WITH_TIMEOUT(item("sendButton") && item("sendButton")->isVisible(),
                             testing::kWaitMs);
    QObject *sheet = m_window->findChild<QObject *>(QStringLiteral("reportSheet"));
    QVERIFY(sheet);
    QTRY_VERIFY_WITH_TIMEOUT(sheet->property("opened").toBool(), testing::kWaitMs);
}

void TstReportSheetView::chooseTypeRefusedThenSent()
{
    bool done = false;
    openSheet(&done);
    // A failed check inside openSheet returns only from openSheet, so the test stops here instead
    // of clicking a sheet that never opened.
    QVERIFY(!QTest::currentTestFailed());
    // Created after the sheet opens, so it counts only messages from this report.
    QSignalSpy shown(&Messages::instance(), &Messages::shown);
    QQuickItem *send = item("sendButton");
    QCOMPARE(send->property("text").toString(), QStringLiteral("Send report"));
    // Send stays disabled until a reason is chosen.
    QVERIFY(!send->isEnabled());

    QTest::mouseClick(m_window, Qt::LeftButton, {}, testing::centreOf(item("reason_hate")));
    QVERIFY(item("reason_hate")->property("checked").toBool());
    QVERIFY(send->isEnabled());

    // Typed text, then a long paste before it: the paste is cut, what was typed stays.
    QQuickItem *note = item("noteField");
    // Limit arithmetic: "Look at it" is 10 characters and the limit is 1000, so of the
    // 1200-character paste at the start (Ctrl+Home) only 990 fit, giving 990 x's followed by the
    // typed text.
    QTest::mouseClick(m_window, Qt::LeftButton, {}, testing::centreOf(note));
    typeText(m_window, QStringLiteral("Look at it"));
    QGuiApplication::clipboard()->setText(QString(1200, QLatin1Char('x')));
    QTest::keyClick(m_window, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(m_window, Qt::Key_V, Qt::ControlModifier);
    const QString full = QString(990, QLatin1Char('x')) + QStringLiteral("Look at it");
    QCOMPARE(note->property("text").toString(), full);
    QCOMPARE(item("noteCounter")->property("text").toString(), QStringLiteral("1000 / 1000"));
    // At the limit a further key press changes nothing.
    typeText(m_window, QStringLiteral("!"));
    QCOMPARE(note->property("text").toString(), full);

    // 403 makes the next report answer with the error body, whose text must show in the sheet.
    m_reportStatus = 403;
    QTest::mouseClick(m_window, Qt::LeftButton, {}, testing::centreOf(send));
    QTRY_VERIFY_WITH_TIMEOUT(item("reportError") && item("reportError")->isVisible(),
                             testing::kWaitMs);
    QCOMPARE(item("reportError")->property("text").toString(),
             QStringLiteral("You cannot report your own posts."));
    // After a refusal the sheet stays open with Send enabled and the note kept, and the coroutine
    // has not returned.
    QVERIFY(send->isEnabled());
    QCOMPARE(note->property("text").toString(), full);
    QVERIFY(!done);

    m_reportStatus = 200;
    QTest::mouseClick(m_window, Qt::LeftButton, {}, testing::centreOf(send));
    QTRY_VERIFY_WITH_TIMEOUT(done, testing::kWaitMs);
    // The sheet object is gone from the window once the report is sent.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<QObject *>(QStringLiteral("reportSheet")),
                             testing::kWaitMs);
    // The last request the server got is the report: the kind, id and owner from openSheet, an
    // empty src, the chosen reason and the whole 1000-character note.
    QCOMPARE(
        m_server.requests.last().body,
        QByteArray(
            R"({"kind":"video_comment","target_id":77,"src":"","owner":"asha","reason":"hate","note":")") +
            full.toUtf8() + QByteArray(R"("})"));
    // Exactly one message, the thank-you, is shown for a sent report.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().first().toString(),
             QStringLiteral("Thank you. Your report was sent and will be reviewed."));
}

void TstReportSheetView::escapeDismisses()
{
    bool done = false;
    openSheet(&done);
    QVERIFY(!QTest::currentTestFailed());
    QSignalSpy shown(&Messages::instance(), &Messages::shown);
    const qsizetype requests = m_server.requests.size();

    // A reason is chosen first, so Esc dismisses a sheet that could have been sent.
    QTest::mouseClick(m_window, Qt::LeftButton, {}, testing::centreOf(item("reason_spam")));
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(done, testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<QObject *>(QStringLiteral("reportSheet")),
                             testing::kWaitMs);
    // Dismissing shows no message and sends no request.
    QCOMPARE(shown.size(), 0);
    QCOMPARE(m_server.requests.size(), requests); // nothing was sent
}

void TstReportSheetView::cleanupTestCase()
{
    // The window goes before the engine it was built from.
    delete m_window;
    delete m_engine;
}

QTEST_MAIN(TstReportSheetView)
#include "tst_report_sheet_view.moc"
