// The CTI server's call notices in softphone mode, each on a real call from
// baresip through kamailio that the engine rings and answers: the notices
// add the PBX's data (channels, unique id, queue) to the lines the
// softphone opened, keep one record per answered call until the softphone
// ends it, and run the automatic actions.
#include "softphonewindow.h"

using namespace CtiNotices;
using namespace SoftphoneTestBed;

class TestSoftphoneWindowNotices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void noticesOnAnAnsweredCall_data();
    void noticesOnAnAnsweredCall();
    void answeredElsewhere();

private:
    SoftphoneWindow m_window;
};

void TestSoftphoneWindowNotices::initTestCase()
{
    QVERIFY2(m_window.startForCalls(), qPrintable(m_window.reason()));
    QTRY_COMPARE(ZPGuiCallsTestAccess(m_window.gui.get()).getQueueLabel(QStringLiteral("queue_7")),
                 QStringLiteral("Coda: Assistenza"));
}

void TestSoftphoneWindowNotices::cleanupTestCase()
{
    m_window.gui.reset();
}

void TestSoftphoneWindowNotices::cleanup()
{
    QVERIFY2(m_window.readyForNextTest(), qPrintable(m_window.reason()));
}

void TestSoftphoneWindowNotices::noticesOnAnAnsweredCall_data()
{
    QTest::addColumn<QString>("ringingNotice");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<bool>("transferShown");
    QTest::addColumn<QStringList>("urls");

    const QString record = QStringLiteral("%1 dir 0 num 200 local SIP/201-00000031 remote SIP/200-00000030 uid %2 queue %3");
    // The ringing notice carries the id of the caller's leg; the window
    // takes the call's, the number before.
    QTest::newRow("queue call answered here, the server's end first")
        << incoming(QStringLiteral("200"), QStringLiteral("83.2"), OwnChannel, QStringLiteral("queue_7"))
        << QStringList{answeredHere("83.1"), finished(OwnChannel, QStringLiteral("83.1"))}
        << QStringList{record.arg("%1", "83.1", "Coda: Assistenza")} << false
        << QStringList{"zcrm://ringing/200?uid=83.1&q=Coda%3A%20Assistenza", "zcrm://answered/200?uid=83.1&q=Assistenza",
                       "zcrm://finished/200?uid=83.1&q=Assistenza"};
    QTest::newRow("the same answer twice")
        << QString() << QStringList{answeredHere("84.1"), answeredHere("84.1")}
        << QStringList{record.arg("%1", "84.1", QString())} << false
        << QStringList{"zcrm://answered/200?uid=84.1&q=", "zcrm://finished/200?uid=84.1&q="};
    // The call is handed to extension 202: the line shows the transfer and
    // its record turns into a call towards 202, which runs no end action.
    QTest::newRow("transferred")
        << QString()
        << QStringList{answeredHere("86.1"), answered(OwnChannel, QStringLiteral("SIP/202@from_transfer-00000033"),
                                                     QStringLiteral("86.3"), QStringLiteral("202"))}
        << QStringList{QStringLiteral("%1 dir 1 num 202@from_transfer local SIP/201-00000031 "
                                      "remote SIP/202@from_transfer-00000033 uid 86.1 queue ")}
        << true << QStringList{"zcrm://answered/200?uid=86.1&q="};
}

// Each row: baresip's call rings (with the server's ringing notice when the
// row has one) and is answered, the notices are sent, then baresip hangs up
// and the softphone's end of the call closes the record.
void TestSoftphoneWindowNotices::noticesOnAnAnsweredCall()
{
    QFETCH(QString, ringingNotice);
    QFETCH(QStringList, notices);
    QFETCH(QStringList, records);
    QFETCH(bool, transferShown);
    QFETCH(QStringList, urls);

    UrlCatcher catcher(QStringLiteral("zcrm"));
    const qlonglong ringing = m_window.callFromBaresip();
    QVERIFY2(ringing >= 0, qPrintable(m_window.reason()));
    const qulonglong line = qulonglong(ringing);
    if (!ringingNotice.isEmpty()) {
        m_window.send(ringingNotice);
        QTRY_COMPARE(m_window.access().ringing().value(line)->getLocalChannel(), OwnChannel);
    }
    QVERIFY2(m_window.answer(line), qPrintable(m_window.reason()));
    for (const QString &notice : notices) {
        const int before = m_window.server->commands().size();
        m_window.send(notice);
        // An answer here asks for the caller's channel.
        if (notice.contains(QLatin1String("<To>") + OwnChannel))
            QVERIFY(m_window.server->waitForCommands(before + 1));
        else
            QTest::qWait(100);
    }
    QStringList expected;
    for (const QString &r : qAsConst(records))
        expected << r.arg(line);
    QCOMPARE(m_window.access().records(), expected);
    QCOMPARE(m_window.access().transferPending(), transferShown);
    QCOMPARE(m_window.access().activeLines().keys(), QList<qulonglong>{line});
    QCOMPARE(m_window.access().activeLines().value(line)->getCallStatus(), transferShown ? 2 : 1);

    QVERIFY(m_window.bed->control()->command(QStringLiteral("hangup")));
    QTRY_VERIFY(m_window.access().activeLines().isEmpty());
    QVERIFY(m_window.access().records().isEmpty());
    QVERIFY(!m_window.access().transferPending());
    m_window.access().waitForActions();
    QCOMPARE(urlTexts(catcher.urls), urls);
}

// Another extension of the group answers the call that rings here: the PBX
// cancels the softphone's call, which leaves as a missed call without a
// line of its own.
void TestSoftphoneWindowNotices::answeredElsewhere()
{
    UrlCatcher catcher(QStringLiteral("zcrm"));
    const qlonglong ringing = m_window.callFromBaresip();
    QVERIFY2(ringing >= 0, qPrintable(m_window.reason()));
    const qulonglong line = qulonglong(ringing);
    m_window.send(incoming(QStringLiteral("200"), QStringLiteral("87.2"), OwnChannel, QStringLiteral("queue_7")));
    QTRY_COMPARE(m_window.access().ringing().value(line)->getQueueInfo(), QStringLiteral("Coda: Assistenza"));
    m_window.send(answered(CallerChannel, QStringLiteral("SIP/202-00000036"), QStringLiteral("87.1"),
                           QStringLiteral("200")));
    QTest::qWait(100);
    QVERIFY(m_window.access().activeLines().isEmpty());
    QVERIFY(m_window.access().ringing().contains(line));
    // Nothing of this client will ever end that call: it leaves no record.
    QCOMPARE(m_window.access().records(), QStringList());

    QVERIFY(m_window.bed->control()->command(QStringLiteral("hangup")));
    QTRY_VERIFY(m_window.access().ringing().isEmpty());
    QVERIFY(m_window.access().missedCallBlinking());
    QVERIFY(m_window.access().activeLines().isEmpty());
    QCOMPARE(m_window.access().records(), QStringList());
    m_window.access().waitForActions();
    QCOMPARE(urlTexts(catcher.urls), QStringList{QStringLiteral("zcrm://ringing/200?uid=87.1&q=Coda%3A%20Assistenza")});
}

SOFTPHONE_WINDOW_TEST_MAIN(TestSoftphoneWindowNotices)
#include "tst_softphonewindow_notices.moc"
