// Contract tests of the local suite server: faults.
#include "devserver_process.h"

#include <QTest>

using namespace testing;

class TstContractFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void serverAnswers() { QCOMPARE(PlainClient(m_server.baseUrl()).get(QStringLiteral("/nowhere")).status, 404); }

private:
    DevServerProcess m_server;
};

QTEST_GUILESS_MAIN(TstContractFaults)
#include "tst_contract_faults.moc"
