// Contract tests of the local suite server: browse.
#include "devserver_process.h"

#include <QTest>

using namespace testing;

class TstContractBrowse : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void serverAnswers() { QCOMPARE(PlainClient(m_server.baseUrl()).get(QStringLiteral("/nowhere")).status, 404); }

private:
    DevServerProcess m_server;
};

QTEST_GUILESS_MAIN(TstContractBrowse)
#include "tst_contract_browse.moc"
