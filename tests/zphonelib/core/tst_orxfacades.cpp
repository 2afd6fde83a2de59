/*
 * Checks the layers that programs use to reach the engine: the text conversion between std::string
 * and QString, the std::string based ORXEngine and the QString based ORXQtEngine. A fresh
 * temporary folder becomes the current one before a test and is left and removed after it. The
 * engine tests first meet the refusals of an engine without settings, then call writeIni() and go
 * through init() and shutdown(), comparing result codes and texts.
 */
#include "orxengine.h"
#include "orxqtengine.h"
#include "stdtextconversion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QSignalSpy>

#include <memory>

class TestOrxFacades : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousFolder;

    // The local QFile closes, and so flushes, when this helper returns, so an init() called
    // afterwards reads the full text.
    void writeIni()
    {
        QFile file(m_dir->filePath(QStringLiteral("orx.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The SIP user agent takes a port the system chooses: tests run in
        // parallel outside a network namespace of their own.
        file.write("[network]\nlocaludpport=0\n[LOG]\nlogpath=" + m_dir->path().toUtf8() + "/\n");
    }

private slots:
    void init()
    {
        // ORXEngine reads its settings (and writes its logs) in the current
        // folder: each test gets its own.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }

    void cleanup()
    {
        // Leave the folder before it is deleted: some systems refuse to remove a process's current
        // folder.
        QDir::setCurrent(m_previousFolder);
        m_dir.reset();
    }

    void textFromStd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("PCMU") << QStringLiteral("PCMU");
        QTest::newRow("accents") << QByteArray("perch\xc3\xa9 cos\xc3\xac") << QStringLiteral("perché così");
        // Four UTF-8 bytes form one character, U+1F4DE, which QString holds as two UTF-16 units.
        QTest::newRow("beyond the basic plane") << QByteArray("\xf0\x9f\x93\x9e ok")
                                                << QString::fromUtf8("\xf0\x9f\x93\x9e ok");
        QTest::newRow("empty") << QByteArray() << QString();
        // The length 10 is passed because the constructor without it would stop at the zero byte
        // itself, and the row would test a plain "sip".
        QTest::newRow("cut at the first zero byte") << QByteArray("sip\0hidden", 10) << QStringLiteral("sip");
    }

    void textFromStd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // Built from pointer and length so that an embedded zero byte still reaches fromStd().
        const std::string standard(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        QCOMPARE(StdTextConversion::fromStd(standard), text);
    }

    void textToStdIsUtf8()
    {
        const std::string bytes = StdTextConversion::toStd(QStringLiteral("Città €"));
        QCOMPARE(bytes, std::string("Citt\xc3\xa0 \xe2\x82\xac"));
        QCOMPARE(StdTextConversion::toStd(QString()), std::string());
    }

    void listsKeepTheirOrder()
    {
        // The names are not in sorted order, so a conversion that sorted them would fail here.
        const std::list<std::string> names{"speex", "G726-32", "p\xc3\xa9"};
        const QStringList converted = StdTextConversion::fromStdList(names);
        QCOMPARE(converted, (QStringList{"speex", "G726-32", QStringLiteral("pé")}));
        QCOMPARE(StdTextConversion::toStdList(converted), names);
        QVERIFY(StdTextConversion::fromStdList({}).isEmpty());
        QVERIFY(StdTextConversion::toStdList({}).empty());
    }

    void orxEngineAnswersWhatTheEngineAnswers()
    {
        ORXEngine engine;
        QCOMPARE(engine.getVersionInfo(), std::string("ORX Internal PL Version 1.2.0"));
        QCOMPARE(engine.getErrorMessage(-41), std::string("There is no VoIP line with such id"));
        QCOMPARE(engine.getErrorMessage(-2), std::string("Sorry, there's no such error code"));
        QCOMPARE(engine.shutdown(), -901);
        // No "orx.ini" in the current folder yet.
        QCOMPARE(engine.init(), -11);
        // The failed init() leaves the engine uninitialised: this call says so with -1, while the
        // codec list, which returns text, carries the error in its text.
        QCOMPARE(engine.enableAudioCodec("PCMU"), -1);
        QCOMPARE(engine.getAvailableAudioCodecs(), std::string("ERROR - Init Not Done"));

        writeIni();
        QCOMPARE(engine.init(), 0);
        QCOMPARE(engine.init(), -900);
        QCOMPARE(engine.enableSipOptionsKeepalives(false), -900);
        // The codec is named in lower case here and found as "PCMU" in the list below: case does
        // not matter in the lookup.
        QCOMPARE(engine.disableAudioCodec("pcmu"), 0);
        QCOMPARE(engine.disableAudioCodec("p\xc3\xa9"), -24);
        QCOMPARE(engine.setAudioCodecPriority({"PCMA", "PCMU"}), 0);
        QCOMPARE(engine.setAudioCodecPriority({"PCMA", "\xc3\x9c"}), -23);
        const QString codecs = QString::fromUtf8(engine.getAvailableAudioCodecs().c_str());
        const int pcma = codecs.indexOf(QStringLiteral("<Name>PCMA</Name>"));
        const int pcmu = codecs.indexOf(QStringLiteral("<Name>PCMU</Name>"));
        // indexOf() gives -1 for a missing name, so pcma >= 0 together with pcmu > pcma also
        // proves that PCMU is listed.
        QVERIFY2(pcma >= 0 && pcmu > pcma, qPrintable(codecs));
        // Cut at the first closing tag after PCMU's name, so that another codec's status cannot
        // satisfy the check.
        QVERIFY(codecs.mid(pcmu).section(QStringLiteral("</Codec>"), 0, 0)
                    .contains(QStringLiteral("<Status>Disabled</Status>")));
        QCOMPARE(engine.enableAudioCodec("PCMU"), 0);
        QCOMPARE(engine.shutdown(), 0);
        QCOMPARE(engine.shutdown(), -901);
    }

    void orxQtEngineReadsItsFolder()
    {
        QTemporaryDir other;
        QVERIFY(other.isValid());
        ORXQtEngine elsewhere(other.path() + QLatin1Char('/'));
        QCOMPARE(elsewhere.init(), -11);
        QCOMPARE(elsewhere.getErrorMessage(-11), QStringLiteral("The orx.ini config file was not found."));

        writeIni();
        // Built without a folder, this engine finds the file writeIni() has just put in the
        // current folder.
        ORXQtEngine here;
        QCOMPARE(here.init(), 0);
        QCOMPARE(here.getVersionInfo(), QStringLiteral("ORX Internal PL Version 1.2.0"));
        QCOMPARE(here.shutdown(), 0);
    }

    void orxQtEngineSignalsCarryByteCopies()
    {
        // The main program connects by text signatures.
        ORXQtEngine engine(m_dir->path() + QLatin1Char('/'));
        // SIGNAL() signatures are compared at run time: a changed parameter type would still
        // compile, and just leave the spy invalid. No signal is emitted here.
        QSignalSpy incoming(&engine, SIGNAL(sigIncomingAudioCall(int,QByteArray,QByteArray)));
        QSignalSpy error(&engine, SIGNAL(sigSipError(int,int,QByteArray)));
        QSignalSpy dtmf(&engine, SIGNAL(sigRecvdDTMF(int,char)));
        QVERIFY(incoming.isValid());
        QVERIFY(error.isValid());
        QVERIFY(dtmf.isValid());
    }
};

QTEST_GUILESS_MAIN(TestOrxFacades)
#include "tst_orxfacades.moc"
