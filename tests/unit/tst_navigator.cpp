// Awaiting screens: every opener hears its own screen close, whatever else closes meanwhile.
#include "app/navigator.h"
#include "waits.h"

#include <QTest>
#include <optional>

using namespace videos;

class TstNavigator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openersHearTheirOwnScreenClose_data();
    void openersHearTheirOwnScreenClose();
};

// The closes happen in one turn of the event loop, as when a screen closes and the one
// under it is replaced at once.
void TstNavigator::openersHearTheirOwnScreenClose_data()
{
    QTest::addColumn<QList<int>>("closeOrder");
    QTest::newRow("in opening order") << QList<int>{0, 1, 2};
    QTest::newRow("last opened first") << QList<int>{2, 1, 0};
    QTest::newRow("middle first") << QList<int>{1, 2, 0};
}

void TstNavigator::openersHearTheirOwnScreenClose()
{
    QFETCH(QList<int>, closeOrder);
    Navigator &navigator = Navigator::instance();
    QList<int> ids;
    std::array<std::optional<QVariant>, 3> heard;
    std::vector<QCoro::Task<>> openers;
    for (int i = 0; i < 3; ++i) {
        ids.append(navigator.push(QStringLiteral("screens/SearchScreen.qml")));
        openers.push_back([](int id, std::optional<QVariant> &out) -> QCoro::Task<> {
            out = co_await Navigator::instance().closing(id);
        }(ids.last(), heard[i]));
    }
    // A close nobody waits for comes first.
    navigator.screenClosed(ids.last() + 100, QStringLiteral("stranger"));
    for (const int i : closeOrder) {
        navigator.screenClosed(ids[i], QStringLiteral("result %1").arg(i));
    }
    for (int i = 0; i < 3; ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(heard[i].has_value(), testing::kWaitMs);
        QCOMPARE(heard[i]->toString(), QStringLiteral("result %1").arg(i));
    }
}

QTEST_MAIN(TstNavigator)
#include "tst_navigator.moc"
