// One number as the desk phone and the PBX each write it; the phone's
// late word of a call the PBX has ended.
#include "mainwindow/deskphonecalls.h"

#include <QTest>

class TestDeskPhoneCalls : public QObject
{
    Q_OBJECT

private slots:
    void sameNumber_data();
    void sameNumber();
    void lateWordOfAnEndedCall_data();
    void lateWordOfAnEndedCall();
    void heldBackUntilThePbxTellsACall_data();
    void heldBackUntilThePbxTellsACall();
};

void TestDeskPhoneCalls::sameNumber_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("pbx");
    QTest::addColumn<bool>("same");

    QTest::newRow("as written") << "0612345" << "0612345" << true;
    QTest::newRow("outside prefix") << "0612345" << "0*0612345" << true;
    QTest::newRow("plus for 00") << "+39055123456" << "0*0039055123456" << true;
    QTest::newRow("national in international") << "055123456" << "0*0039055123456" << true;
    QTest::newRow("another number") << "0612345" << "0612346" << false;
    QTest::newRow("extension inside a number") << "208" << "0*0612208" << false;
    QTest::newRow("extensions") << "208" << "1208" << false;
    QTest::newRow("a slot and a name") << "701" << "Rita Arancio" << false;
    QTest::newRow("nothing") << "" << "0*" << false;
}

void TestDeskPhoneCalls::sameNumber()
{
    QFETCH(QString, phone);
    QFETCH(QString, pbx);
    QFETCH(bool, same);
    QCOMPARE(DeskPhoneCalls::sameNumber(phone, pbx), same);
    QCOMPARE(DeskPhoneCalls::sameNumber(pbx, phone), same);
}

namespace {

DeskPhoneCalls::Notice notice(DeskPhoneCalls::Notice::Kind kind, const QString &uid, const QString &channel)
{
    DeskPhoneCalls::Notice n;
    n.kind = kind;
    n.uid = uid;
    n.channels = QStringList{channel, QStringLiteral("SIP/trunk-1")};
    n.number = QStringLiteral("0*0612345");
    return n;
}

} // namespace

void TestDeskPhoneCalls::lateWordOfAnEndedCall_data()
{
    // After the PBX ended a ringing call from 0612345 that the phone never
    // told: what the phone tells next ("ring", "dial", "connect", each on
    // a line of its own from 2 on, with its number), whether each is
    // hidden, and the line a new call of the PBX from the same number
    // ("pbx ring", "pbx answer") is tied to, shown by it when it was
    // hidden.
    QTest::addColumn<QStringList>("phone");
    QTest::addColumn<QList<bool>>("hidden");
    QTest::addColumn<QString>("pbx");
    QTest::addColumn<qulonglong>("tiedLine");

    QTest::newRow("its ringing, late; the caller again")
        << QStringList{"ring 0612345"} << QList<bool>{true} << "pbx ring" << qulonglong(2);
    QTest::newRow("established, late; answered elsewhere again")
        << QStringList{"connect 0612345"} << QList<bool>{true} << "pbx answer" << qulonglong(2);
    QTest::newRow("the end explains one call only; the PBX's new call is the one shown")
        << QStringList{"ring 0612345", "ring 0612345"} << QList<bool>{true, false} << "pbx ring" << qulonglong(3);
    QTest::newRow("a call the user dials is shown")
        << QStringList{"dial 0612345"} << QList<bool>{false} << "pbx answer" << qulonglong(2);
    QTest::newRow("another caller is shown")
        << QStringList{"ring 0698765"} << QList<bool>{false} << "" << qulonglong(0);
}

void TestDeskPhoneCalls::lateWordOfAnEndedCall()
{
    QFETCH(QStringList, phone);
    QFETCH(QList<bool>, hidden);
    QFETCH(QString, pbx);
    QFETCH(qulonglong, tiedLine);
    DeskPhoneCalls calls;
    const QString ended = QStringLiteral("SIP/201-1");
    QCOMPARE(calls.ringing(notice(DeskPhoneCalls::Notice::Ringing, QStringLiteral("1.1"), ended)).line,
             DeskPhoneCalls::NoLine);
    QList<DeskPhoneCalls::Notice> untold;
    QCOMPARE(calls.ended(ended, &untold), DeskPhoneCalls::NoLine);
    QCOMPARE(untold.size(), 1);

    qulonglong line = 2;
    for (int i = 0; i < phone.size(); ++i, ++line) {
        const QStringList part = phone.at(i).split(QLatin1Char(' '));
        const QStringList shown{QStringLiteral("shown %1").arg(line)};
        DeskPhoneCalls::PhoneTold told;
        if (part.at(0) == QLatin1String("ring"))
            told = calls.phoneRings(line, part.at(1), shown);
        else if (part.at(0) == QLatin1String("dial"))
            told = calls.phoneDials(line, part.at(1), shown);
        else
            told = calls.phoneConnects(line, part.at(1), shown);
        QCOMPARE(told.hidden, hidden.at(i));
        QCOMPARE(calls.isHidden(line), hidden.at(i));
    }
    if (pbx.isEmpty())
        return;
    const QString channel = QStringLiteral("SIP/201-2");
    const DeskPhoneCalls::Tie tie = pbx == QLatin1String("pbx ring")
        ? calls.ringing(notice(DeskPhoneCalls::Notice::Ringing, QStringLiteral("2.1"), channel))
        : calls.answered(notice(DeskPhoneCalls::Notice::Answered, QStringLiteral("2.1"), channel));
    QCOMPARE(tie.line, tiedLine);
    const int tiedIndex = int(tiedLine) - 2;
    QCOMPARE(tie.reveals, hidden.at(tiedIndex));
    if (tie.reveals) {
        QCOMPARE(tie.shown, QStringList{QStringLiteral("shown %1").arg(tiedLine)});
        QCOMPARE(int(tie.state), int(phone.at(tiedIndex).startsWith(QLatin1String("ring"))
                                         ? DeskPhoneCalls::State::Ringing
                                         : DeskPhoneCalls::State::Connected));
    }
    QVERIFY(!calls.isHidden(tiedLine));
    QVERIFY(calls.isTied(tiedLine));
    // The hidden one that is left stays hidden.
    for (int i = 0; i < hidden.size(); ++i) {
        if (qulonglong(i + 2) != tiedLine)
            QCOMPARE(calls.isHidden(qulonglong(i + 2)), hidden.at(i));
    }
}

void TestDeskPhoneCalls::heldBackUntilThePbxTellsACall_data()
{
    // The phone tells a call from 0612345 under the id of a call it may
    // have lost ("ring" or "connect", held back); the PBX's notices before
    // and after it ("ring", "answer", "ring other": a call from another
    // number); whether the call is shown in the end, and tied.
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("shown");

    QTest::newRow("ringing, then the PBX's ring") << "ring" << QStringList() << QStringList{"ring"} << true;
    QTest::newRow("established, then the PBX's ring") << "connect" << QStringList() << QStringList{"ring"} << true;
    QTest::newRow("established, then the PBX's answer") << "connect" << QStringList() << QStringList{"answer"} << true;
    QTest::newRow("the PBX's ring first") << "ring" << QStringList{"ring"} << QStringList() << true;
    QTest::newRow("established, the PBX's ring first") << "connect" << QStringList{"ring"} << QStringList() << true;
    QTest::newRow("the PBX rings another caller") << "ring" << QStringList() << QStringList{"ring other"} << false;
    QTest::newRow("established, the PBX rings another caller")
        << "connect" << QStringList() << QStringList{"ring other"} << false;
}

// What the window holds back as maybe the late word of an ended call is
// shown by the PBX's word of a new call from its party, and by nothing
// else.
void TestDeskPhoneCalls::heldBackUntilThePbxTellsACall()
{
    QFETCH(QString, phone);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(bool, shown);
    DeskPhoneCalls calls;
    const qulonglong line = 2;
    int n = 0;
    DeskPhoneCalls::Tie tie;
    const auto pbx = [&calls, &n, &tie](const QString &what) {
        const QString channel = QStringLiteral("SIP/201-%1").arg(++n);
        DeskPhoneCalls::Notice told = notice(what == QLatin1String("answer") ? DeskPhoneCalls::Notice::Answered
                                                                             : DeskPhoneCalls::Notice::Ringing,
                                             QStringLiteral("%1.1").arg(n), channel);
        if (what == QLatin1String("ring other"))
            told.number = QStringLiteral("0*0698765");
        tie = told.kind == DeskPhoneCalls::Notice::Answered ? calls.answered(told) : calls.ringing(told);
    };
    for (const QString &what : before)
        pbx(what);
    const QStringList texts{QStringLiteral("shown")};
    const DeskPhoneCalls::PhoneTold told = phone == QLatin1String("ring")
        ? calls.phoneRings(line, QStringLiteral("0612345"), texts, true)
        : calls.phoneConnects(line, QStringLiteral("0612345"), texts, true);
    QCOMPARE(told.hidden, before.isEmpty());
    for (const QString &what : after)
        pbx(what);
    if (!after.isEmpty()) {
        QCOMPARE(tie.line, shown ? line : DeskPhoneCalls::NoLine);
        QCOMPARE(tie.reveals, shown);
        if (shown)
            QCOMPARE(int(tie.state), int(phone == QLatin1String("ring") ? DeskPhoneCalls::State::Ringing
                                                                        : DeskPhoneCalls::State::Connected));
    }
    QCOMPARE(calls.isHidden(line), !shown);
    QCOMPARE(calls.isTied(line), shown);
}

QTEST_APPLESS_MAIN(TestDeskPhoneCalls)
#include "tst_deskphonecalls.moc"
