// One number as the desk phone and the PBX each write it.
#include "mainwindow/deskphonecalls.h"

#include <QTest>

class TestDeskPhoneCalls : public QObject
{
    Q_OBJECT

private slots:
    void sameNumber_data();
    void sameNumber();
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

QTEST_APPLESS_MAIN(TestDeskPhoneCalls)
#include "tst_deskphonecalls.moc"
