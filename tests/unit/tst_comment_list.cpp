// The comments tree: its count, where replies and live-chat lines go, and the rows drawn.
#include "api/api.h"
#include "await.h"
#include "fake_token_store.h"
#include "store/preferences.h"
#include "store/session.h"
#include "watch/comment_list.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;

namespace {

// Builds a comment whose name and text come from its id, e.g. id 3 gives "n3" and "t3"; every
// other field keeps Comment's defaults.
Comment comment(qint64 id, QList<Comment> replies = {})
{
    Comment c;
    c.id = id;
    c.name = QStringLiteral("n%1").arg(id);
    c.text = QStringLiteral("t%1").arg(id);
    c.replies = std::move(replies);
    return c;
}

LiveChat chat(qint64 id)
{
    return LiveChat{id, QStringLiteral("viewer"), QStringLiteral("line %1").arg(id)};
}

// Only top-level ids are collected and replies are not walked, so the checks that use it see the
// order of the outer list alone.
QList<qint64> topIds(const CommentList &list)
{
    QList<qint64> ids;
    for (const Comment &c : list.comments()) {
        ids << c.id;
    }
    return ids;
}

} // namespace

class TstCommentList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void total_data();
    void total();
    void rowsAreDepthFirst();
    void liveChat_data();
    void liveChat();
    void replyAfterLiveChat();
    void replyToAnUnknownComment();
    void reportButton_data();
    void reportButton();
};

void TstCommentList::total_data()
{
    QTest::addColumn<QList<Comment>>("comments");
    QTest::addColumn<int>("total");
    QTest::newRow("none") << QList<Comment>{} << 0;
    // One top-level comment with three direct replies: 1 + 3 = 4.
    QTest::newRow("three replies count as 4")
        << QList<Comment>{comment(1, {comment(2), comment(3), comment(4)})} << 4;
    // Comment 1, its reply 2 and comment 4 give 3; the reply to reply 2 is left out of the count,
    // although rowsAreDepthFirst shows that such a reply is still drawn as a row.
    QTest::newRow("a reply's reply is not counted")
        << QList<Comment>{comment(1, {comment(2, {comment(3)})}), comment(4)} << 3;
}

void TstCommentList::total()
{
    QFETCH(QList<Comment>, comments);
    QFETCH(int, total);
    CommentList list;
    list.replace(comments);
    QCOMPARE(list.total(), total);
}

void TstCommentList::rowsAreDepthFirst()
{
    CommentList list;
    // Comment 1 has replies 2 (which has reply 3) and 4, and comment 5 stands alone; a depth-first
    // walk puts each comment before its replies, giving ids 1,2,3,4,5 at depths 0,1,2,1,0.
    list.replace({comment(1, {comment(2, {comment(3)}), comment(4)}), comment(5)});
    QList<QPair<qint64, int>> rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        const QModelIndex at = list.index(row);
        rows << qMakePair(list.data(at, CommentList::IdRole).toLongLong(),
                          list.data(at, CommentList::DepthRole).toInt());
    }
    const QList<QPair<qint64, int>> expected{{1, 0}, {2, 1}, {3, 2}, {4, 1}, {5, 0}};
    QCOMPARE(rows, expected);
}

void TstCommentList::liveChat_data()
{
    QTest::addColumn<QList<qint64>>("listed");
    QTest::addColumn<QList<QList<qint64>>>("batches");
    QTest::addColumn<QList<qint64>>("order");
    // Each row gives the top-level ids listed first, the live-chat batches merged one after
    // another, and the top-level order expected; new lines go above the listed comments with the
    // last of a batch on top, so {10,11,12} over {1} gives 12,11,10,1.
    QTest::newRow("the last new line of a batch first")
        << QList<qint64>{1} << QList<QList<qint64>>{{10, 11, 12}} << QList<qint64>{12, 11, 10, 1};
    // In the second batch only 12 is new and goes on top, and the third batch matches a listed
    // comment and adds nothing, yet each batch still causes a reset.
    QTest::newRow("a line already listed is not shown twice")
        << QList<qint64>{1} << QList<QList<qint64>>{{10, 11}, {11, 12}, {1}}
        << QList<qint64>{12, 11, 10, 1};
    // A line repeated inside one batch is added only once.
    QTest::newRow("a repeat within one batch")
        << QList<qint64>{} << QList<QList<qint64>>{{10, 10}} << QList<qint64>{10};
}

void TstCommentList::liveChat()
{
    QFETCH(QList<qint64>, listed);
    QFETCH(QList<QList<qint64>>, batches);
    QFETCH(QList<qint64>, order);
    CommentList list;
    QList<Comment> start;
    for (qint64 id : listed) {
        start << comment(id);
    }
    list.replace(start);
    // The spy is made after replace(), so only the resets caused by the merges are counted.
    QSignalSpy resets(&list, &CommentList::modelReset);
    for (const QList<qint64> &batch : batches) {
        QList<LiveChat> lines;
        for (qint64 id : batch) {
            lines << chat(id);
        }
        list.mergeLiveChat(lines);
    }
    QCOMPARE(topIds(list), order);
    QCOMPARE(resets.size(), batches.size()); // one rebuild per batch
    // In every row the first top-level entry is a merged live-chat line, and such lines carry no
    // owner and no creation time.
    const Comment &merged = list.comments().first();
    QCOMPARE(merged.owner, QString());
    QVERIFY(!merged.createdAt.has_value());
}

void TstCommentList::replyAfterLiveChat()
{
    CommentList list;
    list.replace({comment(1, {comment(2)}), comment(3)});
    // Comment 3 is at index 1 before the merge and at index 3 after two chat lines go on top;
    // appendReply looks the target up by id, so the copied comment's old position does not matter.
    const Comment target = list.comments().at(1); // the reply target is a copy
    list.mergeLiveChat({chat(50), chat(51)});
    QVERIFY(list.appendReply(target.id, comment(60)));
    QCOMPARE(topIds(list), (QList<qint64>{51, 50, 1, 3}));
    QCOMPARE(list.comments().at(3).replies.size(), 1);
    QCOMPARE(list.comments().at(3).replies.first().id, 60);
    // The total is 6: comment 1 and its reply 2, comment 3 and its new reply 60, and the two chat
    // lines.
    QCOMPARE(list.total(), 6);
}

void TstCommentList::replyToAnUnknownComment()
{
    CommentList list;
    list.replace({comment(1, {comment(2)})});
    // Id 2 exists only as a reply, so no top-level comment matches; appendReply returns false and
    // the total stays at 2.
    QVERIFY(!list.appendReply(2, comment(9))); // only top-level comments take replies
    QCOMPARE(list.total(), 2);
}

void TstCommentList::reportButton_data()
{
    QTest::addColumn<QString>("signedIn"); // empty: nobody
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("report");
    // The button is hidden only when the signed-in name equals the owner; an empty owner (a
    // live-chat line) or nobody signed in leaves it shown.
    QTest::newRow("own comment") << "ann"
                                 << "ann" << false;
    QTest::newRow("someone else's") << "ann"
                                    << "bob" << true;
    QTest::newRow("a live-chat line, signed in") << "ann"
                                                 << "" << true;
    QTest::newRow("nobody signed in") << ""
                                      << "bob" << true;
    QTest::newRow("a live-chat line, nobody signed in") << ""
                                                        << "" << true;
}

void TstCommentList::reportButton()
{
    QFETCH(QString, signedIn);
    QFETCH(QString, owner);
    QFETCH(bool, report);
    QTemporaryDir dir;
    // The settings go to a file in the temporary directory, and the secrets hash backs the fake
    // token store; the Session needs both, together with an Api.
    Preferences prefs(dir.filePath(QStringLiteral("settings.ini")));
    QHash<QString, QString> secrets;
    QNetworkAccessManager client;
    Api api(QStringLiteral("http://127.0.0.1:9"), &client);
    Session session(&api, &prefs, std::make_unique<testing::FakeTokenStore>(&secrets));
    CommentList list(&session, nullptr);
    Comment c = comment(1);
    c.owner = owner;
    list.replace({c});
    // The spy is made after replace(), so it counts only the dataChanged that the sign-in causes.
    QSignalSpy refreshed(&list, &CommentList::dataChanged);
    if (!signedIn.isEmpty()) {
        // The sign-in is awaited with a user whose username is signedIn; the list must then emit
        // dataChanged once so that CanReportRole is read again.
        testing::await(session._accept(Json{{"user", {{"username", signedIn.toStdString()}}}}));
        QCOMPARE(refreshed.size(), 1); // the button follows the sign-in
    }
    // With nobody signed in, no sign-in step runs and the role is read as the list first built it.
    QCOMPARE(list.data(list.index(0), CommentList::CanReportRole).toBool(), report);
}

QTEST_MAIN(TstCommentList)
#include "tst_comment_list.moc"
