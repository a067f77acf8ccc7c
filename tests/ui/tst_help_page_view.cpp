// The help page as a user drives it, on the real root against a loopback help server: the
// server's topics, a question answered in bold with a source that opens its topic, search
// typed in one go while the list changes under it, and a support ticket. Screenshots land
// next to the test program.
#include "app/messages.h"
#include "app/navigator.h"
#include "app_window.h"
#include "loopback_server.h"
#include "waits.h"
#include "window_buttons.h"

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

// Three topics: "watch" with purpose and steps, "live" with steps, tips and the tags "stream" and
// "camera", and "share" with only a summary and one tag. The search step expects "CAMERA stream"
// to leave just one of them.
const QByteArray kTopics = R"({"topics":[
  {"id":"watch","icon":"🎬","title":"Watching","summary":"Play and resume",
   "purpose":"Videos resume where you stopped.","steps":["Open Home","Click a video"]},
  {"id":"live","icon":"📡","title":"Going live","summary":"Stream with chat",
   "steps":["Click Go live"],"tips":["Use a cable"],"tags":["stream","camera"]},
  {"id":"share","title":"Sharing","summary":"Send a link","tags":["link"]}
]})";

} // namespace

class TstHelpPageView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void askSearchAndTicket();
    void cleanupTestCase();

private:
    QQuickItem *item(const char *objectName) const
    {
        return testing::findItem(m_window->contentItem(), QString::fromLatin1(objectName));
    }
    QList<QQuickItem *> cards() const;
    void type(const QString &text);
    void shoot(const QString &name);

    testing::LoopbackServer m_server;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

void TstHelpPageView::initTestCase()
{
    // Routes by raw path: the topic list, an ask reply whose answer mixes Markdown bold with an
    // HTML tag, and a ticket reply carrying its id; any other path gets an empty item list.
    m_server.handler = [](const HttpRequest &r) {
        if (r.rawPath == "/api/v1/help/app/videos") {
            return json(200, kTopics);
        }
        if (r.rawPath == "/api/v1/help/ask") {
            return json(200, R"({"answer":"**Going live** — click <i>Start</i>",
                                 "sources":[{"id":"live","title":"Going live"}]})");
        }
        if (r.rawPath == "/api/v1/help/ticket") {
            return json(200, R"({"ok":true,"ticket_id":"TK-000007"})");
        }
        return json(200, R"({"items":[]})");
    };
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1100, 800), m_engine, m_window));
    // The help page is pushed straight onto the navigator by its path.
    Navigator::instance().push(QStringLiteral("link/VeskHelpPage.qml"));
    QTRY_VERIFY_WITH_TIMEOUT(item("veskHelpPage"), testing::kWaitMs);
    // The stack takes no clicks while the page slides in.
    QObject *stack = m_window->findChild<QObject *>(QStringLiteral("navigator"));
    QVERIFY(stack);
    QTRY_VERIFY_WITH_TIMEOUT(!stack->property("busy").toBool(), testing::kWaitMs);
}

// Collects the visible items named topicCard anywhere under helpList with a recursive walk, the
// lambda passing itself along to recurse, then sorts them top to bottom by y, so first() is the
// card drawn highest.
QList<QQuickItem *> TstHelpPageView::cards() const
{
    QList<QQuickItem *> found;
    QQuickItem *list = item("helpList");
    const auto collect = [&found](QQuickItem *under, const auto &self) -> void {
        for (QQuickItem *child : under->childItems()) {
            if (child->objectName() == QLatin1String("topicCard") && child->isVisible()) {
                found << child;
            }
            self(child, self);
        }
    };
    collect(list, collect);
    std::sort(found.begin(), found.end(),
              [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    return found;
}

// Types text into the focused item, one key click per character.
void TstHelpPageView::type(const QString &text)
{
    for (const QChar c : text) {
        QTest::keyClick(m_window, c.toLatin1());
    }
}

void TstHelpPageView::shoot(const QString &name)
{
    // Saves help-<name>.png next to the test program; fails if the grab is empty.
    const QImage image = m_window->grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QCoreApplication::applicationDirPath() +
                       QStringLiteral("/help-%1.png").arg(name)));
}

void TstHelpPageView::askSearchAndTicket()
{
    // All three server topics shown, with no offline line, means the topic request came back.
    QTRY_COMPARE_WITH_TIMEOUT(cards().size(), 3, testing::kWaitMs);
    QVERIFY(!item("offlineLine")->isVisible());

    // A question: the answer in bold, the server's own markup shown as text.
    QTest::mouseClick(m_window, Qt::LeftButton, {}, testing::centreOf(item("askField")));
    type(QStringLiteral("how to stream"));
    QCOMPARE(item("askField")->property("text").toString(), QStringLiteral("how to stream"));
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(item("answerText") && item("answerText")->isVisible(),
                             testing::kWaitMs);
    // The ** pair turns into <b>, while the server's own <i> is escaped so it shows as text; the
    // field is emptied once the question is sent.
    QCOMPARE(item("answerText")->property("text").toString(),
             QStringLiteral("<b>Going live</b> — click &lt;i&gt;Start&lt;/i&gt;"));
    QCOMPARE(item("askField")->property("text").toString(), QString());
    shoot(QStringLiteral("answer"));

    // Its source: that topic first and open.
    QTest::mouseClick(m_window, Qt::LeftButton, {}, testing::centreOf(item("sourceChip")));
    // After the chip, the "live" topic is the top card and shows its body.
    QTRY_VERIFY_WITH_TIMEOUT(!cards().isEmpty() &&
                                 testing::findItem(cards().first(), "topicBody")->isVisible(),
                             testing::kWaitMs);
    QCOMPARE(testing::findItem(cards().first(), "topicTitle")->property("text").toString(),
             QStringLiteral("Going live"));
    shoot(QStringLiteral("source"));

    // Search typed in one go: the list changes under the field at every key.
    QQuickItem *search = item("searchField");
    // The list goes back to its beginning before the search field is clicked at its centre.
    QMetaObject::invokeMethod(item("helpList"), "positionViewAtBeginning");
    QTest::mouseClick(m_window, Qt::LeftButton, {}, testing::centreOf(search));
    // Typing starts only once the field has focus; earlier keys would go elsewhere.
    QTRY_VERIFY_WITH_TIMEOUT(search->hasActiveFocus(), testing::kWaitMs);
    type(QStringLiteral("CAMERA stream"));
    QCOMPARE(search->property("text").toString(), QStringLiteral("CAMERA stream"));
    // An upper-case word and two terms typed one key at a time still leave a single card.
    QTRY_COMPARE_WITH_TIMEOUT(cards().size(), 1, testing::kWaitMs);

    // A ticket.
    QSignalSpy shown(&Messages::instance(), &Messages::shown);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, testing::centreOf(item("contactButton")));
    // The dialog is found right after the click, then the test waits until it reports opened.
    QObject *dialog = m_window->findChild<QObject *>(QStringLiteral("contactDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), testing::kWaitMs);
    QQuickItem *contact = item("ticketContact");
    QTest::mouseClick(m_window, Qt::LeftButton, {}, testing::centreOf(contact));
    type(QStringLiteral("asha@example.com"));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, testing::centreOf(item("ticketMessage")));
    type(QStringLiteral("It stops."));
    shoot(QStringLiteral("ticket"));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, testing::centreOf(item("ticketSend")));
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, testing::kWaitMs);
    // The confirmation ends with the ticket id taken from the server's reply.
    QCOMPARE(shown[0][0].toString(),
             QStringLiteral("Thank you — we will reply on your phone or email. Ticket no. "
                            "TK-000007"));
    // The last request the server got must be the ticket, with an empty name since none was typed.
    const HttpRequest &sent = m_server.requests.last();
    QCOMPARE(sent.rawPath, QByteArray("/api/v1/help/ticket"));
    QCOMPARE(sent.body, QByteArray(R"({"app":"videos","name":"","contact":"asha@example.com",)"
                                   R"("message":"It stops."})"));
}

void TstHelpPageView::cleanupTestCase()
{
    delete m_window;
    delete m_engine;
}

QTEST_MAIN(TstHelpPageView)
#include "tst_help_page_view.moc"
