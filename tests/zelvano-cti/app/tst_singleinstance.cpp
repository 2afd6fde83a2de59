#include <QTest>
#include <QtEndian>

#include <QFile>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>
#include <memory>
#include <unistd.h>

#include "app/processsingleton.h"
#include "app/startupcycles.h"

// Real processes running the start-up cycles (cyclehelper) against one
// shared-memory key of this test's own.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    QString m_key;
    QString m_sharedTemp;
    std::vector<std::unique_ptr<QProcess>> m_processes;

    // A sanitizer build's options name a suppressions file in the source
    // tree, which another user may not be allowed to read (a clone in a
    // private folder): the sanitizer then fails at the helper's exit, which
    // ends with 1. That user's helper gets a copy in the shared folder.
    void shareSanitizerSuppressions(QProcessEnvironment &env) const
    {
        for (const QString &name : {QStringLiteral("LSAN_OPTIONS"), QStringLiteral("TSAN_OPTIONS")}) {
            QStringList options = env.value(name).split(QLatin1Char(':'), Qt::SkipEmptyParts);
            const QString prefix = QStringLiteral("suppressions=");
            for (QString &option : options) {
                const QString copy = m_sharedTemp + QLatin1Char('/') + name + QStringLiteral(".supp");
                if (option.startsWith(prefix) && (QFile::exists(copy) || QFile::copy(option.mid(prefix.size()), copy))) {
                    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
                    option = prefix + copy;
                }
            }
            if (!options.isEmpty())
                env.insert(name, options.join(QLatin1Char(':')));
        }
    }

    // Starts the helper; with a user id (the test runs as root), as that
    // user, with a temporary folder that every user shares.
    QProcess *start(const QStringList &args = {}, int uid = -1)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZELVANO_TEST_INSTANCE_KEY"), m_key);
        // The guard's traces tell which segment it found.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zelvano.app.debug=true"));
        if (!m_sharedTemp.isEmpty())
            env.insert(QStringLiteral("TMPDIR"), m_sharedTemp);
        if (uid >= 0)
            shareSanitizerSuppressions(env);
        process->setProcessEnvironment(env);
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/zelvano_app_cyclehelper");
        if (uid < 0) {
            process->start(helper, args);
        } else {
            const QString id = QString::number(uid);
            process->start(QStringLiteral("setpriv"), QStringList {QStringLiteral("--reuid=") + id,
                                                                    QStringLiteral("--regid=") + id,
                                                                    QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                                                    helper}
                                                          + args);
        }
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // The next "ready" line of the helper, or an empty text after the
    // suite's bound.
    static QByteArray readyLine(QProcess *process)
    {
        QDeadlineTimer deadline(TestWaits::kEventMs);
        while (!process->canReadLine()) {
            if (deadline.hasExpired() || process->state() == QProcess::NotRunning)
                return process->canReadLine() ? process->readLine().trimmed() : QByteArray();
            process->waitForReadyRead(200);
        }
        return process->readLine().trimmed();
    }

    static int exitCodeOf(QProcess *process)
    {
        if (!process->waitForFinished(TestWaits::kEventMs) || process->exitStatus() != QProcess::NormalExit)
            return -1;
        return process->exitCode();
    }

    static QByteArray readyPrefix(QProcess *process)
    {
        return "ready " + QByteArray::number(process->processId()) + ' ';
    }

    quint64 storedOwner()
    {
        QSharedMemory segment(StartupCycles::userKey(m_key));
        if (!segment.attach(QSharedMemory::ReadOnly))
            return 0;
        segment.lock();
        const quint64 pid = qFromLittleEndian<quint64>(segment.constData());
        segment.unlock();
        return pid;
    }

private slots:
    void init()
    {
        m_key = QStringLiteral("ZELVANO_TEST_%1_%2").arg(getpid()).arg(QTest::currentTestFunction());
    }

    void cleanup()
    {
        for (auto &p : m_processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        m_processes.clear();
        m_sharedTemp.clear();
    }

    void secondStartFindsTheFirstAlive()
    {
        QProcess *first = start();
        QVERIFY(readyLine(first).startsWith(readyPrefix(first)));
        QCOMPARE(storedOwner(), static_cast<quint64>(first->processId()));

        // Every later start ends at once and shows nothing.
        for (int i = 0; i < 2; ++i) {
            QProcess *next = start({"-u", "bob"});
            QCOMPARE(exitCodeOf(next), StartupCycles::InstanceRunningCode);
            QVERIFY(!next->readAllStandardOutput().contains("ready"));
            QCOMPARE(storedOwner(), static_cast<quint64>(first->processId()));
        }

        // Once the first has ended, a start runs.
        first->write("exit 0\n");
        QCOMPARE(exitCodeOf(first), 0);
        QProcess *after = start();
        QVERIFY(readyLine(after).startsWith(readyPrefix(after)));
        after->write("exit 0\n");
        QCOMPARE(exitCodeOf(after), 0);
    }

    void staleSegmentIsTakenOver()
    {
        QProcess *dead = start();
        QVERIFY(readyLine(dead).startsWith(readyPrefix(dead)));
        const qint64 deadPid = dead->processId();
        // Killed without a chance to release the segment, which stays behind.
        ::kill(static_cast<pid_t>(deadPid), SIGKILL);
        QVERIFY(dead->waitForFinished(TestWaits::kEventMs));

        QProcess *next = start();
        QVERIFY(readyLine(next).startsWith(readyPrefix(next)));
        // It found the old segment (not a new one) naming the dead owner.
        const QByteArray debug = next->readAllStandardError();
        QVERIFY2(debug.contains("Shmem segment already exists, attaching to it"), debug.constData());
        QVERIFY2(debug.contains("Read pid:  " + QByteArray::number(deadPid)), debug.constData());
        QCOMPARE(storedOwner(), static_cast<quint64>(next->processId()));
        next->write("exit 0\n");
        QCOMPARE(exitCodeOf(next), 0);
    }

    // Two users on one machine, one temporary folder: each runs one
    // instance. The other user's second start was let through before (the
    // first user's segment, which the key named for both, could not be
    // attached by the other, and a guard without its segment refuses
    // nothing): two windows on one account.
    void eachUserHasOneInstance()
    {
        if (getuid() != 0)
            QSKIP("runs a second user's processes: needs root");
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
        m_sharedTemp = shared.path();
        const int other = 65534;

        QProcess *first = start();
        QVERIFY(readyLine(first).startsWith(readyPrefix(first)));
        QProcess *othersFirst = start({}, other);
        QVERIFY(readyLine(othersFirst).startsWith(readyPrefix(othersFirst)));

        // Each user's next start ends at once and shows nothing.
        QProcess *othersSecond = start({}, other);
        QCOMPARE(exitCodeOf(othersSecond), StartupCycles::InstanceRunningCode);
        QVERIFY(!othersSecond->readAllStandardOutput().contains("ready"));
        QProcess *second = start();
        QCOMPARE(exitCodeOf(second), StartupCycles::InstanceRunningCode);

        othersFirst->write("exit 0\n");
        QCOMPARE(exitCodeOf(othersFirst), 0);
        first->write("exit 0\n");
        QCOMPARE(exitCodeOf(first), 0);
    }

    void restartKeepsTheCommandLine()
    {
        QProcess *p = start({"-u", "alice", "--password", "secret", "-address", "10.0.0.1"});
        const QByteArray expected = readyPrefix(p) + "user=alice password=secret address=10.0.0.1";
        QCOMPARE(readyLine(p), expected);
        p->write("exit " + QByteArray::number(StartupCycles::RestartCode) + '\n');
        QCOMPARE(readyLine(p), expected);
        QCOMPARE(storedOwner(), static_cast<quint64>(p->processId()));
        p->write("exit 3\n");
        QCOMPARE(exitCodeOf(p), 3);
    }

    void badCommandLineEndsWithHundred_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("argument without prefix") << QStringList{"10.0.0.1"};
        QTest::newRow("unknown option") << QStringList{"--server", "10.0.0.1"};
        QTest::newRow("option twice") << QStringList{"-u", "a", "--username", "b"};
        QTest::newRow("long option with equals") << QStringList{"--address=10.0.0.1"};
        QTest::newRow("lone dash") << QStringList{"-"};
    }

    void badCommandLineEndsWithHundred()
    {
        QFETCH(QStringList, args);
        QProcess *p = start(args);
        QCOMPARE(exitCodeOf(p), StartupCycles::BadCommandLineCode);
        QVERIFY(!p->readAllStandardOutput().contains("ready"));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
