// The supervisor panel on a machine whose own locale writes digits of its
// own (ar_EG: Arabic-Indic ones) west of Greenwich (America/Los_Angeles),
// both set for the whole test program by its environment, with the window
// in Italian as the program sets it: the figures are the hand count, what is
// shown follows the window's language, and both log files keep ASCII digits.
#include "cdrfixture.h"
#include "ctitestsession.h"
#include "supervisor/wdgoperatorinfo.h"
#include "supervisor/zspmainwidget.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

QString member(int exten, const QString &membership, uint lastCall)
{
    return QStringLiteral("<operator><name>SIP/%1</name><lastCall>%2</lastCall><membership>%3</membership>"
                          "<paused>0</paused><statusAge>0</statusAge></operator>")
        .arg(exten)
        .arg(lastCall)
        .arg(membership);
}

QString cellText(QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

ZctiExtenDetails record(const QString &name)
{
    ZctiExtenDetails details;
    details.name = name;
    details.state = 0;
    return details;
}

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestSupervisorLocale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void figuresAreTheHandCount();
    void logFilesKeepAsciiDigits();

private:
    std::unique_ptr<CtiTestSession> m_session;
    std::unique_ptr<ZspMainWidget> m_panel;
    QMap<qulonglong, ZctiExtenDetails> m_extensions;
};

void TestSupervisorLocale::initTestCase()
{
    // The machine as the environment made it.
    QVERIFY2(QLocale::system().zeroDigit() != QLatin1Char('0'), qPrintable(QLocale::system().name()));
    QCOMPARE(qgetenv("TZ"), QByteArray("America/Los_Angeles"));
    // The window in Italian, as the program sets it.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

void TestSupervisorLocale::figuresAreTheHandCount()
{
    m_session = std::make_unique<CtiTestSession>();
    QVERIFY(m_session->isValid());
    QVERIFY(m_session->logIn(CtiTestSession::loginAnswer(QStringLiteral("OPERATOR,SUPERVISOR"))));

    // Today in "Assistenza" (7): 201 served two calls, 202 one, one lost.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    const QDateTime early = today.addSecs(qMin<qint64>(60, today.secsTo(QDateTime::currentDateTime()) / 2));
    QVERIFY(CdrFixture::write(CdrFixture::monthPath(QLocale::c().toString(today, QStringLiteral("yyyy-MM"))),
                              {CdrRow::served(7, 201, early, 20, 100), CdrRow::served(7, 201, early, 40, 200),
                               CdrRow::served(7, 202, early, 60, 3600), CdrRow::lost(7, early, 30)}));
    m_extensions = {{201, record(QStringLiteral("Reception"))}, {202, record(QStringLiteral("Vendite Uno"))}};
    m_panel = std::make_unique<ZspMainWidget>();
    m_panel->setExtensionsMap(&m_extensions);
    m_panel->initSupervisorPanel(&m_session->lib());
    m_panel->setCapabFlags(2);
    m_panel->setPanelConnected(true);

    // 201 never took a call (the PBX's zero time); 202 took one at 09:41.
    const QDateTime lastCall(QDate::currentDate(), QTime(9, 41));
    QVERIFY(m_session->deliver(
        QStringLiteral("<QueuesStatsList><QueueStats><Id>queue_7</Id><Name>Assistenza</Name>"
                       "<currentCalls>0</currentCalls>%1%2</QueueStats></QueuesStatsList>")
            .arg(member(201, QStringLiteral("dynamic"), 0),
                 member(202, QStringLiteral("static"), static_cast<uint>(lastCall.toSecsSinceEpoch())))));

    auto *queues = m_panel->findChild<QTableWidget *>(QStringLiteral("tbQueues"));
    auto *operators = m_panel->findChild<QTableWidget *>(QStringLiteral("tbOperators"));
    QTRY_COMPARE(cellText(queues, 5, 0), QStringLiteral("3"));
    QCOMPARE(cellText(queues, 4, 0), QStringLiteral("1"));
    QTRY_COMPARE(cellText(queues, 7, 0), QStringLiteral("21:40"));
    QCOMPARE(cellText(queues, 6, 0), QStringLiteral("00:40"));
    const auto card = [operators](int row) {
        return qobject_cast<wdgOperatorInfo *>(operators->cellWidget(row, 2));
    };
    QVERIFY(card(0) && card(1));
    QTRY_COMPARE(card(0)->findChild<QLabel *>(QStringLiteral("lblCalls"))->text(), QStringLiteral("2"));
    QCOMPARE(card(1)->findChild<QLabel *>(QStringLiteral("lblCalls"))->text(), QStringLiteral("1"));

    // What is shown speaks the window's language, in its digits.
    const QLocale italian;
    QCOMPARE(card(0)->findChild<QLabel *>(QStringLiteral("lblLastCall"))->text(), QStringLiteral("-"));
    QCOMPARE(card(1)->findChild<QLabel *>(QStringLiteral("lblLastCall"))->text(),
             italian.toString(lastCall, QStringLiteral("dd.MM.yyyy hh:mm")));
    QCOMPARE(m_panel->findChild<QLabel *>(QStringLiteral("lblFromPeriod"))->text(),
             italian.toString(today, QStringLiteral("ddd dd/MM/yy hh:mm")));
    QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "onUpdateDateTime"));
    const QString clock = m_panel->findChild<QLabel *>(QStringLiteral("lblClock"))->text();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}$"))
                 .match(clock)
                 .hasMatch(),
             qPrintable(clock));
}

// Both log files, the program's and the CTI library's, stamp their lines in
// ASCII digits whatever the system's locale.
void TestSupervisorLocale::logFilesKeepAsciiDigits()
{
    const QRegularExpression stamp(
        QStringLiteral("^\\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}\\] "));
    for (const char *name : {"zphoneLog.txt", "zctiLibLog.txt"}) {
        const QStringList lines = fileLines(QDir::homePath() + QStringLiteral("/ZCti/") + QLatin1String(name));
        QVERIFY2(!lines.isEmpty(), name);
        for (const QString &line : lines)
            QVERIFY2(stamp.match(line).hasMatch(), qPrintable(QLatin1String(name) + QStringLiteral(": ") + line));
    }
    // The panel's own period line is there, with the period in the window's
    // language.
    const QStringList program = fileLines(QDir::homePath() + QStringLiteral("/ZCti/zphoneLog.txt"));
    const QString period = QLocale().toString(QDateTime(QDate::currentDate(), QTime(0, 0)),
                                              QStringLiteral("ddd dd/MM/yy hh:mm"));
    QVERIFY(program.filter(QStringLiteral("Changing Period: from ") + period).size() >= 1);
}

QTEST_MAIN(TestSupervisorLocale)
#include "tst_supervisorlocale.moc"
