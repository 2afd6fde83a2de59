/*
 * Follows a log line from InternalLogger, which filters it by level and formats it, to
 * ExternalLogger, which queues it and writes it to a numbered file. Each test works in a fresh
 * temporary folder made by init(). The usual order is to attach a writer, log, call
 * eraseLogFiles(false) and only then read the file, because that call stops the writer and puts
 * the queued lines on disk. Lines marked [LOGGER] come from the writer itself, and messageLines
 * filters them out. Other tests cover rotation, the fallback file, the bounded queue and logging
 * from several threads.
 */
#include "logging/externallogger.h"
#include "logging/internallogger.h"
#include "logging/logtypes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A writer on a file of the test's own folder, fast enough for tests.
std::unique_ptr<ExternalLogger> makeWriter(const QString &path, int pollMs = 5)
{
    // The writer is returned without its thread running. Tests that never call start() rely on
    // eraseLogFiles(false) to write out the queue.
    auto writer = std::make_unique<ExternalLogger>();
    writer->setPollInterval(pollMs);
    writer->setFileName(path);
    return writer;
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    // A file that can't be opened gives an empty list, the same as an empty file, so tests that
    // care about the difference use QFile::exists.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts removes the empty piece after the final newline, which would otherwise
    // add one to every line count.
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Lines of a stopped writer's file, without the writer's own lines.
QStringList messageLines(const QString &path)
{
    QStringList out;
    for (const QString &line : readLines(path)) {
        // The match is on the marker anywhere in the line, so a test message must not contain this
        // text itself.
        if (!line.contains(QLatin1String("[LOGGER]")))
            out << line;
    }
    return out;
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs = TestWaits::kEventMs)
{
    // The condition is tried before the clock is looked at, so one that already holds succeeds
    // whatever the timeout, and it is tried once more after the last sleep.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.hasExpired(timeoutMs))
            return false;
        QThread::msleep(5);
    }
    return true;
}

} // namespace

class TestEngineLogging : public QObject
{
    Q_OBJECT

private:
    // Replacing the folder in init() deletes the previous one with its files, so no test sees the
    // logs of another.
    QScopedPointer<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }

    // The rows mark out the level bands: 0 to 99 is critical, 100 to 999 warning, 1000 to 9999
    // info, and 10000 upwards carries no tag. An untagged debug line keeps the two spaces around
    // the empty tag, while a negative level gives a single space.
    void linePrefixAndFormat_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("expected");   // after the time stamp
        QTest::newRow("finest") << 100000 << "[CORE]  text 7";
        QTest::newRow("debug") << 10000 << "[CORE]  text 7";
        QTest::newRow("debug range") << 99999 << "[CORE]  text 7";
        QTest::newRow("info") << 1000 << "[CORE] [INFO] text 7";
        QTest::newRow("info range") << 9999 << "[CORE] [INFO] text 7";
        QTest::newRow("warning") << 100 << "[CORE] [WARNING] text 7";
        QTest::newRow("warning range") << 999 << "[CORE] [WARNING] text 7";
        QTest::newRow("critical") << 0 << "[CORE] [CRITICAL] text 7";
        QTest::newRow("missing file level") << 10 << "[CORE] [CRITICAL] text 7";
        QTest::newRow("below zero") << -5 << "[CORE] text 7";
    }

    void linePrefixAndFormat()
    {
        QFETCH(int, level);
        QFETCH(QString, expected);
        auto writer = makeWriter(path(QStringLiteral("orxlog.txt")));
        InternalLogger logger;
        logger.setModuleName(QStringLiteral("CORE"));
        // Higher than the largest level in the rows, 100000, so that the threshold drops none of
        // them and only the format is tested.
        logger.setDebugLevel(1000000);
        logger.addExternalLogger(writer.get());
        logger.log(level, "text %d", 7);
        // False keeps the file; the call still stops the writer, so the queued line is on disk
        // when it is read below.
        writer->eraseLogFiles(false);

        const QStringList lines = messageLines(path(QStringLiteral("orxlog-1.txt")));
        QCOMPARE(lines.size(), 1);
        // The time differs from run to run, so only its shape is checked, and the captured rest is
        // compared exactly.
        const QRegularExpression stamp(QStringLiteral("^\\[[0-9]{2}:[0-9]{2}:[0-9]{2}\\] (.*)$"));
        const auto match = stamp.match(lines.first());
        QVERIFY2(match.hasMatch(), qPrintable(lines.first()));
        QCOMPARE(match.captured(1), expected);
    }

    // A line is written when its level is not above the threshold, since smaller numbers are more
    // severe. With threshold 1000, level 1000 passes and 1001 does not; threshold -1 drops even
    // level 0.
    void threshold_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("written");
        QTest::newRow("equal") << 1000 << 1000 << true;
        QTest::newRow("below") << 1000 << 100 << true;
        QTest::newRow("above") << 1000 << 1001 << false;
        QTest::newRow("debug at info") << 1000 << 10000 << false;
        QTest::newRow("critical at critical") << 0 << 0 << true;
        QTest::newRow("off drops critical") << -1 << 0 << false;
        QTest::newRow("finest never at debug") << 10000 << 100000 << false;
    }

    void threshold()
    {
        QFETCH(int, threshold);
        QFETCH(int, level);
        QFETCH(bool, written);
        auto writer = makeWriter(path(QStringLiteral("t.txt")));
        InternalLogger logger;
        logger.setDebugLevel(threshold);
        logger.addExternalLogger(writer.get());
        logger.log(level, "message");
        writer->eraseLogFiles(false);
        // The writer's own opening lines are filtered out, so a dropped message shows as a count
        // of 0.
        QCOMPARE(messageLines(path(QStringLiteral("t-1.txt"))).size(), written ? 1 : 0);
    }

    // Both "off" settings map to -1, which lies below the critical level 0. A value outside the
    // known ones, here 9, is treated like info.
    void logLevelThresholds_data()
    {
        QTest::addColumn<int>("logLevel");
        QTest::addColumn<int>("threshold");
        QTest::newRow("off and erase") << int(LOG_OFF_AND_ERASE) << -1;
        QTest::newRow("off") << int(LOG_OFF) << -1;
        QTest::newRow("debug") << int(LOG_DEBUG) << 10000;
        QTest::newRow("info") << int(LOG_INFO) << 1000;
        QTest::newRow("warning") << int(LOG_WARNING) << 100;
        QTest::newRow("critical") << int(LOG_CRITICAL) << 0;
        QTest::newRow("unknown") << 9 << 1000;
    }

    void logLevelThresholds()
    {
        QFETCH(int, logLevel);
        QFETCH(int, threshold);
        QCOMPARE(InternalLogger::thresholdForLogLevel(logLevel), threshold);
    }

    void defaultModuleAndTimeFormat()
    {
        auto writer = makeWriter(path(QStringLiteral("g.txt")));
        // Nothing is set on this logger, which shows the defaults: info lines pass, the time has
        // no milliseconds, and the module name appears without the brackets that a name set by the
        // caller gets.
        InternalLogger plain;
        plain.addExternalLogger(writer.get());
        plain.log(1000, "plain");
        InternalLogger device;
        device.setTimeFormat(QStringLiteral("hh:mm:ss:zzz"));
        device.setModuleName(QStringLiteral("AWT - Speakers"));
        device.setDebugLevel(10000);
        // Both loggers feed the same writer, and each line keeps the time format and module of its
        // own logger, in the order of the calls.
        device.addExternalLogger(writer.get());
        device.log(10000, "tick");
        writer->eraseLogFiles(false);

        const QStringList lines = messageLines(path(QStringLiteral("g-1.txt")));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\[[0-9]{2}:[0-9]{2}:[0-9]{2}\\] Generic Module \\[INFO\\] plain$"))
                     .match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\[[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3}\\] \\[AWT - Speakers\\]  tick$"))
                     .match(lines.at(1)).hasMatch(), qPrintable(lines.at(1)));
    }

    void longMessageIsCutAndTextIsLatin1()
    {
        auto writer = makeWriter(path(QStringLiteral("c.txt")));
        InternalLogger logger;
        logger.setModuleName(QStringLiteral("SIP"));
        logger.setDebugLevel(10000);
        logger.addExternalLogger(writer.get());
        // Of the 500 characters 199 reach the file. The check for 199 followed by a newline and
        // the check against 200 in a row together fix the exact cut.
        const QByteArray longText(500, 'x');
        logger.log(10000, "%s", longText.constData());
        logger.log(1000, "perch\xc3\xa9 %s", "ok");   // UTF-8 in, Latin-1 on disk
        writer->eraseLogFiles(false);

        QFile f(path(QStringLiteral("c-1.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Read as raw bytes, because the encoding is under test: the two UTF-8 bytes C3 A9 must
        // have become the single byte E9.
        const QByteArray content = f.readAll();
        QVERIFY(content.contains(QByteArray("[SIP]  ") + QByteArray(199, 'x') + '\n'));
        QVERIFY(!content.contains(QByteArray(200, 'x')));
        QVERIFY(content.contains("[SIP] [INFO] perch\xe9 ok\n"));
    }

    void twoWritersGetTheSameLine()
    {
        auto first = makeWriter(path(QStringLiteral("a.txt")));
        auto second = makeWriter(path(QStringLiteral("b.txt")));
        InternalLogger logger;
        logger.addExternalLogger(first.get());
        logger.addExternalLogger(second.get());
        logger.log(100, "both");
        // Detaches both writers while they are still usable, so the next line reaches neither of
        // them.
        logger.clearExternalLoggers();
        logger.log(100, "neither");
        first->eraseLogFiles(false);
        second->eraseLogFiles(false);
        const QStringList a = messageLines(path(QStringLiteral("a-1.txt")));
        QCOMPARE(a.size(), 1);
        // Whole lines are compared, time stamp included, so both files must hold the same
        // formatted text.
        QCOMPARE(messageLines(path(QStringLiteral("b-1.txt"))), a);
    }

    // The number goes before the last dot of the file name itself, or at the end if the name has
    // no dot. Dots in folder names don't count, and a backslash ends a folder just as a slash
    // does.
    void numberedNames_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one dot") << "VDLog.txt" << 1 << "VDLog-1.txt";
        QTest::newRow("no dot") << "orxlog" << 3 << "orxlog-3";
        QTest::newRow("folder, one dot") << "var/log/ACLog.txt" << 12 << "var/log/ACLog-12.txt";
        QTest::newRow("dotted folder") << "home/mario.rossi/ZCti/orxlog.txt" << 2
                                       << "home/mario.rossi/ZCti/orxlog-2.txt";
        QTest::newRow("dotted folder, no dot in name") << "home/m.r/ZCti/orxlog" << 2
                                                       << "home/m.r/ZCti/orxlog-2";
        QTest::newRow("backslash folder") << "C:\\Users\\m.r\\ZCti\\VDLog.txt" << 4
                                          << "C:\\Users\\m.r\\ZCti\\VDLog-4.txt";
        QTest::newRow("two dots in name") << "tmp/orx.log.txt" << 1 << "tmp/orx.log-1.txt";
    }

    void numberedNames()
    {
        QFETCH(QString, base);
        QFETCH(int, number);
        QFETCH(QString, expected);
        // Relative names open in the test's own folder.
        const QString previous = QDir::currentPath();
        // The current folder belongs to the whole process, so it is put back as soon as
        // setFileName has run; the names checked afterwards are only computed.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        ExternalLogger writer;
        writer.setFileName(base);
        QDir::setCurrent(previous);
        QCOMPARE(writer.numberedFileName(number), expected);
        // On a new writer number 0 gives the same name as number 1, and there is no expired file
        // to name yet.
        QCOMPARE(writer.numberedFileName(0), writer.numberedFileName(1));
        QCOMPARE(writer.expiredFileName(), QString());
    }

    void dottedFolderKeepsFilesInIt()
    {
        const QString folder = path(QStringLiteral("mario.rossi/ZCti"));
        QVERIFY(QDir().mkpath(folder));
        auto writer = makeWriter(folder + QStringLiteral("/VDLog.txt"));
        writer->eraseLogFiles(false);
        QVERIFY(QFile::exists(folder + QStringLiteral("/VDLog-1.txt")));
        // The folder must hold exactly this one file, so a stray file under a wrongly built name
        // would show up here.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("VDLog-1.txt")});
    }

    void firstLinesAreTheWritersOwn()
    {
        auto writer = makeWriter(path(QStringLiteral("orxlog.txt")));
        InternalLogger logger;
        logger.addExternalLogger(writer.get());
        logger.log(0, "after");
        writer->eraseLogFiles(false);
        const QStringList lines = readLines(path(QStringLiteral("orxlog-1.txt")));
        // Two lines of the writer and one message: stopping the writer adds no closing line of its
        // own.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).endsWith(QLatin1String("] [LOGGER] Logger Started")));
        QVERIFY(lines.at(1).endsWith(QStringLiteral("] [LOGGER] Opened logfile ")
                                     + path(QStringLiteral("orxlog-1.txt")) + QStringLiteral(" for writing")));
        QVERIFY(lines.at(2).endsWith(QLatin1String("[CRITICAL] after")));
    }

    // Lines accepted before the stop reach the file, even when the writer
    // would not have woken for a long time.
    void queuedLinesWrittenAtStop()
    {
        // The poll interval is 3,600,000 ms, one hour, so the lines can only arrive in time if
        // stopping wakes the thread.
        auto writer = makeWriter(path(QStringLiteral("q.txt")), 3600 * 1000);
        writer->start();
        InternalLogger logger;
        logger.addExternalLogger(writer.get());
        for (int i = 0; i < 1000; ++i)
            logger.log(1000, "line %d", i);
        QElapsedTimer timer;
        timer.start();
        writer->eraseLogFiles(false);
        // The wide limit of 5 seconds allows for a slow machine but is far below the poll
        // interval.
        QVERIFY(timer.elapsed() < 5000);
        // This line comes after the stop and must be dropped, which is why the count below is
        // still 1000.
        logger.log(1000, "after stop");
        const QStringList lines = messageLines(path(QStringLiteral("q-1.txt")));
        QCOMPARE(lines.size(), 1000);
        QVERIFY(lines.last().endsWith(QLatin1String("line 999")));
    }

    void eraseRemovesCurrentFileAndDropsLaterLines()
    {
        auto writer = makeWriter(path(QStringLiteral("orxlog.txt")));
        writer->start();
        InternalLogger logger;
        logger.addExternalLogger(writer.get());
        logger.log(0, "gone");
        // True also deletes the current file. The line logged afterwards must not bring it back.
        writer->eraseLogFiles(true);
        QVERIFY(!QFile::exists(path(QStringLiteral("orxlog-1.txt"))));
        logger.log(0, "dropped");
        QVERIFY(!QFile::exists(path(QStringLiteral("orxlog-1.txt"))));
    }

    void rotationWithTinyLimit()
    {
        auto writer = makeWriter(path(QStringLiteral("VDLog.txt")), 2);
        writer->setMaxFileSize(1);     // leave a file once it holds 2,000,000 bytes
        // Two files are kept, the current one and the one before it. Opening number 3 therefore
        // removes number 1.
        writer->setRotationRange(2);
        writer->start();
        InternalLogger logger;
        logger.setDebugLevel(10000);
        logger.addExternalLogger(writer.get());
        const QByteArray chunk(150, 'r');
        // One call logs 14000 lines of 150 characters, which with their newlines already make
        // 2,114,000 bytes before any prefix. That passes the limit of 2,000,000 once but stays
        // well short of twice that.
        auto fill = [&]() {
            for (int i = 0; i < 14000; ++i)
                logger.log(10000, "%s", chunk.constData());
        };
        fill();
        // The change of file happens on the writer's thread, so the test has to wait for it.
        // Filling again only after number 2 is open keeps the two rotations apart.
        QVERIFY(waitFor([&] { return writer->currentNumber() == 2; }));
        QVERIFY(QFile::exists(path(QStringLiteral("VDLog-1.txt"))));
        fill();
        QVERIFY(waitFor([&] { return writer->currentNumber() == 3; }));
        writer->eraseLogFiles(false);

        const QStringList files = QDir(m_dir->path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{QStringLiteral("VDLog-2.txt"), QStringLiteral("VDLog-3.txt")}));
        QVERIFY(QFileInfo(path(QStringLiteral("VDLog-2.txt"))).size() >= 2000000);
        const QStringList second = readLines(path(QStringLiteral("VDLog-2.txt")));
        QVERIFY(second.first().contains(QLatin1String("[LOGGER] Opened logfile")));
        // A file that was left ends with the closing line, and the next one begins with the
        // opening line, so the change can be followed from either side.
        QVERIFY(second.last().contains(QLatin1String("[LOGGER] Closing previously opened logfile")));
        const QStringList third = readLines(path(QStringLiteral("VDLog-3.txt")));
        QVERIFY(third.first().contains(QLatin1String("[LOGGER] Opened logfile")));
    }

    void noRotationWithSizeZero()
    {
        auto writer = makeWriter(path(QStringLiteral("orxlog.txt")), 2);
        // Zero turns rotation off. The 12000 lines of 190 characters make at least 2,280,000
        // bytes, more than the size at which a limit of 1 would have changed files.
        writer->setMaxFileSize(0);
        writer->start();
        InternalLogger logger;
        logger.addExternalLogger(writer.get());
        const QByteArray chunk(190, 'z');
        for (int i = 0; i < 12000; ++i)
            logger.log(0, "%s", chunk.constData());
        QVERIFY(waitFor([&] {
            return QFileInfo(path(QStringLiteral("orxlog-1.txt"))).size() > 2000000;
        }));
        // At a poll interval of 2 ms this leaves time for a wrong rotation to happen before the
        // number is checked.
        QThread::msleep(30);   // several more passes
        writer->eraseLogFiles(false);
        QCOMPARE(writer->currentNumber(), 1);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("orxlog-1.txt")});
    }

    // A writer whose folder is missing falls back to orxlog.txt in the
    // current folder when its thread starts, and keeps its lines meanwhile.
    void missingFolderFallsBackToCurrentFolder()
    {
        const QString previous = QDir::currentPath();
        // The fallback name is relative, so the current folder must stay the test's own until the
        // writer has opened the file. The inner block ends the writer's life before the folder is
        // put back.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        {
            auto writer = makeWriter(path(QStringLiteral("no/such/dir/VDLog.txt")));
            InternalLogger logger;
            logger.addExternalLogger(writer.get());
            // Logged before start(), when no file is open yet, so the line has to wait in the
            // queue.
            logger.log(100, "kept");
            writer->start();
            writer->eraseLogFiles(false);
        }
        QDir::setCurrent(previous);
        const QStringList lines = readLines(path(QStringLiteral("orxlog-1.txt")));
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.filter(QStringLiteral("[CRITICAL] Cannot open logfile")).size(), 1);
        QCOMPARE(lines.filter(QStringLiteral("[WARNING] kept")).size(), 1);
        // The opening line comes last, after the error and the kept message, because those were
        // queued before the fallback file was opened.
        QVERIFY(lines.last().contains(QLatin1String("[LOGGER] Opened logfile orxlog-1.txt for writing")));
    }

    // Without a file (its folder unusable, the fallback not opened yet)
    // nothing takes the lines away: at most 5,000 wait, the later ones are
    // dropped, and once a file opens a line says how many. (All were kept
    // before, for as long as the process ran.)
    void queueWithoutAFileIsBounded()
    {
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        {
            auto writer = makeWriter(path(QStringLiteral("no/such/dir/VDLog.txt")));
            InternalLogger logger;
            logger.addExternalLogger(writer.get());
            for (int i = 0; i < 15000; ++i)
                logger.log(100, "line %d", i);
            writer->start();
            writer->eraseLogFiles(false);
        }
        QDir::setCurrent(previous);
        const QStringList lines = readLines(path(QStringLiteral("orxlog-1.txt")));
        const QStringList kept = lines.filter(QRegularExpression(QStringLiteral("\\[WARNING\\] line \\d+$")));
        // Only the upper bound is fixed. The dropped count is checked against the number actually
        // kept, so 4,998 kept lines would require a note of 10,002.
        QVERIFY2(!kept.isEmpty() && kept.size() <= 5000, qPrintable(QString::number(kept.size())));
        // The first lines are kept, in their order.
        for (int i = 0; i < kept.size(); ++i)
            QVERIFY2(kept.at(i).endsWith(QStringLiteral(" [WARNING] line %1").arg(i)), qPrintable(kept.at(i)));
        const QRegularExpression note(QStringLiteral("\\[LOGGER\\] (\\d+) lines dropped while no log file was open$"));
        int noteAt = -1;
        // Stops at the first note found; noteAt stays -1 if there is none, which the check below
        // reports together with the last lines of the file.
        for (int i = 0; i < lines.size() && noteAt < 0; ++i) {
            if (note.match(lines.at(i)).hasMatch())
                noteAt = i;
        }
        QVERIFY2(noteAt >= 0, qPrintable(lines.mid(lines.size() - 3).join(QLatin1Char('\n'))));
        QCOMPARE(note.match(lines.at(noteAt)).captured(1).toInt(), 15000 - int(kept.size()));
        // The note stands where the lines are missing.
        QCOMPARE(lines.at(noteAt - 1), kept.last());
        QVERIFY(lines.at(noteAt + 1).contains(QLatin1String("[LOGGER] Opened logfile orxlog-1.txt for writing")));
    }

    void processWritersForgetDeletedWriters()
    {
        // Destroying the writer must clear its entry, or processWriter would hand out a pointer to
        // a dead object. The General entry stays null throughout, so the two roles are kept apart.
        auto writer = std::make_unique<ExternalLogger>();
        ExternalLogger::setProcessWriter(ExternalLogger::Devices, writer.get());
        QCOMPARE(ExternalLogger::processWriter(ExternalLogger::Devices), writer.get());
        QCOMPARE(ExternalLogger::processWriter(ExternalLogger::General), nullptr);
        writer.reset();
        QCOMPARE(ExternalLogger::processWriter(ExternalLogger::Devices), nullptr);
    }

    // Several producer threads on one logger: every line arrives whole.
    void concurrentProducers()
    {
        auto writer = makeWriter(path(QStringLiteral("mt.txt")), 1);
        writer->start();
        InternalLogger logger;
        logger.addExternalLogger(writer.get());
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            // The loop variable is captured by value because it changes while the thread runs. The
            // logger is captured by reference, so it has to outlive all the threads.
            threads << QThread::create([&logger, t] {
                for (int i = 0; i < 500; ++i)
                    logger.log(1000, "thread %d line %d", t, i);
            });
            threads.last()->start();
        }
        for (QThread *t : threads) {
            // A QThread must have finished before it is deleted. Waiting for all four also ensures
            // that every line is accepted before the writer is stopped below.
            t->wait();
            delete t;
        }
        writer->eraseLogFiles(false);
        const QStringList lines = messageLines(path(QStringLiteral("mt-1.txt")));
        QCOMPARE(lines.size(), 2000);
        // The total of 4 times 500 lines shows that none is lost, and the same count of lines
        // matching the full pattern shows that none is broken or mixed with another.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("\\[INFO\\] thread \\d line \\d+$"))).size(), 2000);
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc file has to be included because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEngineLogging)
#include "tst_enginelogging.moc"
