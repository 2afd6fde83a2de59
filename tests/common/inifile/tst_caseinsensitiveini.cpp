/*
 * Checks that CaseInsensitiveIni finds keys whatever their case, in files written by hand and
 * through QSettings. Before each test, and each data row, init() makes a fresh temporary folder;
 * the test puts a file there and opens a reader on its path. Functions ending in _data() fill the
 * table that the test of the same name runs through row by row. The other tests cover duplicate
 * names, a missing file and a folder given as the file.
 */
#include "caseinsensitiveini.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestCaseInsensitiveIni : public QObject
{
    Q_OBJECT

private:
    // Each call overwrites the same orx.ini. A failed open ends the run with qFatal(), because
    // QVERIFY returns without a value and does not fit a function that returns a QString.
    QString writeFile(const QByteArray &content)
    {
        const QString path = m_dir->filePath(QStringLiteral("orx.ini"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write fixture");
        f.write(content);
        // The file closes as f goes out of scope, so the text is on disk before the caller opens a
        // reader.
        return path;
    }

    QScopedPointer<QTemporaryDir> m_dir;

private slots:
    void init()
    {
        // Resetting the pointer also deletes the previous folder with its files, so no row sees
        // another's leftovers.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }

    void lookupIgnoresCase_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower") << "network/localip" << "10.1.2.3";
        QTest::newRow("as written") << "NETWORK/LocalIP" << "10.1.2.3";
        QTest::newRow("upper") << "NETWORK/LOCALIP" << "10.1.2.3";
        QTest::newRow("mixed key") << "sip_defaults/registrarip" << "pbx.example";
        QTest::newRow("backslash separator") << "sip_defaults\\RegistrarPort" << "5060";
        // QSettings keeps array entries as "1\Username" under the group, counted from 1, which
        // gives the key SIP_ACCOUNTS/1/Username.
        QTest::newRow("array entry") << "sip_accounts/1/username" << "201";
        QTest::newRow("array entry 2") << "Sip_Accounts/2/PASSWORD" << "s3cret";
        QTest::newRow("quoted comma kept") << "multimedia/spkdevice" << "Speakers (USB, stereo)";
        // QSettings splits an unquoted value at its commas into a string list; text() has to join
        // it again with ", ".
        QTest::newRow("unquoted comma joined") << "multimedia/micdevice" << "Mic A, Mic B";
        // Keys in [General] are looked up without a group name.
        QTest::newRow("general group") << "version" << "3";
        QTest::newRow("empty value") << "sip_defaults/domainname" << "";
        QTest::newRow("missing") << "sip_defaults/nosuchkey" << "";
    }

    void lookupIgnoresCase()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString path = writeFile(
            "[General]\n"
            "Version=3\n"
            "\n"
            "[NETWORK]\n"
            "LocalIP=10.1.2.3\n"
            "LocalUdpPort=5080\n"
            "\n"
            "[SIP_DEFAULTS]\n"
            "RegistrarIp=pbx.example\n"
            "RegistrarPort=5060\n"
            "DomainName=\n"
            "\n"
            "[SIP_ACCOUNTS]\n"
            "1\\User=Mario Rossi\n"
            "1\\Username=201\n"
            "2\\Password=s3cret\n"
            "size=2\n"
            "\n"
            "[MULTIMEDIA]\n"
            "SpkDevice=\"Speakers (USB, stereo)\"\n"
            "MicDevice=Mic A, Mic B\n");
        const CaseInsensitiveIni ini(path);
        QVERIFY(ini.exists());
        QCOMPARE(ini.status(), QSettings::NoError);
        QCOMPARE(ini.text(key), expected);
        // An empty value and a missing key both give an empty text; contains() tells them apart,
        // being true for domainname and false for nosuchkey.
        QCOMPARE(ini.contains(key), key != QLatin1String("sip_defaults/nosuchkey"));
        QCOMPARE(ini.arraySize(QStringLiteral("sip_accounts")), 2);
    }

    // What the program writes through QSettings (arrays, escaping, Windows
    // paths) comes back unchanged through the case-insensitive names.
    void readsWhatQSettingsWrites()
    {
        const QString path = m_dir->filePath(QStringLiteral("written.ini"));
        {
            // The inner block destroys s, which writes the pending values to disk before the
            // reader opens the file.
            QSettings s(path, QSettings::IniFormat);
            s.beginGroup(QStringLiteral("LOG"));
            s.setValue(QStringLiteral("LogPath"), QStringLiteral("C:\\Users\\a b\\ZCti"));
            s.setValue(QStringLiteral("LogFileSize"), 0);
            s.endGroup();
            s.beginWriteArray(QStringLiteral("SIP_ACCOUNTS"));
            // Index 0 is stored as entry 1, hence the key sip_accounts/1/password below, and
            // endArray() records a size of 1.
            s.setArrayIndex(0);
            s.setValue(QStringLiteral("Password"), QStringLiteral("p=;#\"x"));
            s.endArray();
            s.setValue(QStringLiteral("MULTIMEDIA/RingDevice"), QStringLiteral("Altoparlanti, «HD»"));
        }
        const CaseInsensitiveIni ini(path);
        QCOMPARE(ini.text(QStringLiteral("log/logpath")), QStringLiteral("C:\\Users\\a b\\ZCti"));
        QCOMPARE(ini.value(QStringLiteral("log/logfilesize")).toInt(), 0);
        QCOMPARE(ini.arraySize(QStringLiteral("sip_accounts")), 1);
        QCOMPARE(ini.text(QStringLiteral("sip_accounts/1/password")), QStringLiteral("p=;#\"x"));
        QCOMPARE(ini.text(QStringLiteral("multimedia/ringdevice")), QStringLiteral("Altoparlanti, «HD»"));
    }

    // The same name in two cases: the choice is stable (QSettings' sorted key
    // order, upper case first), never a hash-order accident.
    void sameNameInTwoCases()
    {
        const QString path = writeFile("[log]\nloglevel=INFO\n[LOG]\nLogLevel=DEBUG\n");
        const CaseInsensitiveIni ini(path);
        // "LOG" sorts before "log", since 'L' is 0x4C and 'l' is 0x6C, so DEBUG wins over INFO.
        QCOMPARE(ini.text(QStringLiteral("log/loglevel")), QStringLiteral("DEBUG"));
        // The losing spelling is still listed: keys() gives both.
        QCOMPARE(ini.keys().size(), 2);
    }

    // A missing file reads like an empty one: no keys, empty texts, array size 0, and the caller's
    // default (7 here) comes back.
    void missingFile()
    {
        const CaseInsensitiveIni ini(m_dir->filePath(QStringLiteral("absent.ini")));
        QVERIFY(!ini.exists());
        QVERIFY(!ini.contains(QStringLiteral("log/loglevel")));
        QCOMPARE(ini.text(QStringLiteral("log/loglevel")), QString());
        QCOMPARE(ini.value(QStringLiteral("log/loglevel"), 7).toInt(), 7);
        QCOMPARE(ini.arraySize(QStringLiteral("sip_accounts")), 0);
    }

    // The path does exist here, so exists() has to tell a file from a folder.
    void folderIsNotAFile()
    {
        const CaseInsensitiveIni ini(m_dir->path());
        QVERIFY(!ini.exists());
    }

    void arraySizeNotANumber_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("size");
        // The size comes from the size key, not from counting entries: entry 1 is present, yet the
        // answer is 0.
        QTest::newRow("absent") << QByteArray("[SIP_ACCOUNTS]\n1\\Username=1\n") << 0;
        QTest::newRow("text") << QByteArray("[SIP_ACCOUNTS]\nsize=two\n") << 0;
        QTest::newRow("negative") << QByteArray("[SIP_ACCOUNTS]\nsize=-3\n") << 0;
        // The key's case and the spaces around the number are both ignored, so "SIZE= 4 " gives 4.
        QTest::newRow("spaces") << QByteArray("[SIP_ACCOUNTS]\nSIZE= 4 \n") << 4;
    }

    void arraySizeNotANumber()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, size);
        const CaseInsensitiveIni ini(writeFile(content));
        QCOMPARE(ini.arraySize(QStringLiteral("Sip_Accounts")), size);
    }
};

QTEST_GUILESS_MAIN(TestCaseInsensitiveIni)
#include "tst_caseinsensitiveini.moc"
