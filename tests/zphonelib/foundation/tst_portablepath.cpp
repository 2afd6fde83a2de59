/*
 * Table-driven checks of how PortablePath treats slashes and backslashes: Qt Test calls a slot
 * once for each row that the slot of the same name with the _data suffix has filled in, while
 * nativeForm makes its checks inline.
 */
#include "portablepath.h"

#include <QTest>

class TestPortablePath : public QObject
{
    Q_OBJECT

private slots:
    void trailingSeparator_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "/home/a/ZCti" << "/home/a/ZCti/";
        QTest::newRow("slash") << "/home/a/ZCti/" << "/home/a/ZCti/";
        QTest::newRow("backslash") << "logs\\" << "logs/";
        QTest::newRow("mixed") << ".\\logs/sub\\x" << "./logs/sub/x/";
        // An empty path gets a separator too, so a file name appended to the result lands in the
        // root folder.
        QTest::newRow("empty") << "" << "/";
    }

    void trailingSeparator()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(PortablePath::withTrailingSeparator(path), expected);
    }

    void dotRelative_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("dotRelative");
        QTest::newRow("backslash") << ".\\logs" << true;
        QTest::newRow("slash") << "./logs" << true;
        // The dot has to be followed by a separator: here an l follows, in the next row a second
        // dot, in the last row nothing.
        QTest::newRow("hidden folder") << ".logs" << false;
        QTest::newRow("parent") << "..\\logs" << false;
        QTest::newRow("dot only") << "." << false;
    }

    void dotRelative()
    {
        QFETCH(QString, path);
        QFETCH(bool, dotRelative);
        QCOMPARE(PortablePath::isDotRelative(path), dotRelative);
    }

    void nativeForm()
    {
        QCOMPARE(PortablePath::toNative(QStringLiteral("a\\b/c\\")), QStringLiteral("a/b/c/"));
        QVERIFY(PortablePath::endsWithSeparator(QStringLiteral("a\\")));
        // A null string has no last character to look at, and the answer must be false.
        QVERIFY(!PortablePath::endsWithSeparator(QString()));
    }
};

QTEST_GUILESS_MAIN(TestPortablePath)
#include "tst_portablepath.moc"
