#include "media/jackthreadstart.h"

#include <QDir>
#include <QStringList>
#include <QTest>

#include <jack/jack.h>
#include <portaudio.h>

#include <chrono>
#include <mutex>

namespace {

// Longer than the JACK library waits for a new thread to run (a thousand
// sleeps of a millisecond), with room for a busy machine's longer sleeps.
const std::chrono::milliseconds kLateStart(3000);

std::mutex jackMessagesMutex;
QStringList jackMessages;

void keepJackMessage(const char *text)
{
    std::lock_guard<std::mutex> lock(jackMessagesMutex);
    jackMessages << QString::fromLocal8Bit(text);
}

QStringList takeJackMessages()
{
    std::lock_guard<std::mutex> lock(jackMessagesMutex);
    QStringList taken;
    taken.swap(jackMessages);
    return taken;
}

int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

} // namespace

// The JACK library starts a thread at every client it opens, also without a
// JACK server, and gives it about a second to run. Here every one of its
// threads waits longer before it runs, as one the scheduler leaves waiting
// on a busy machine: the library must still find it started and end it, not
// leave it to run later on what the library has freed (which ended the
// process in a jump to freed memory).
class TestJackThreadStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        jack_set_error_function(&keepJackMessage);
        jack_set_info_function(&keepJackMessage);
        JackThreadStart::install();
        JackThreadStart::delayStartsForTest(kLateStart);
    }

    void cleanupTestCase() { JackThreadStart::delayStartsForTest(std::chrono::milliseconds(0)); }

    void lateThreadIsWaitedFor_data()
    {
        QTest::addColumn<bool>("throughAudioLibrary");
        // A client of its own, as ALSA's "jack" device opens.
        QTest::newRow("client without a server") << false;
        // The audio library's start, as the engine's: its JACK interface and
        // ALSA's "jack" device for capture and for playback.
        QTest::newRow("audio library start") << true;
    }

    void lateThreadIsWaitedFor()
    {
        QFETCH(bool, throughAudioLibrary);
        takeJackMessages();
        const int threadsBefore = threadCount();
        if (throughAudioLibrary) {
            QCOMPARE(Pa_Initialize(), paNoError);
            QCOMPARE(Pa_Terminate(), paNoError);
        } else {
            jack_status_t status;
            QVERIFY(!jack_client_open("zelvano-test", JackNoStartServer, &status));
        }
        // Every thread the library started has ended: none is left to run.
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threadsBefore, 30000);
        const QStringList messages = takeJackMessages();
        QVERIFY2(!messages.isEmpty(), "the JACK library was not reached");
        QVERIFY2(!messages.join(QLatin1Char('\n')).contains(QLatin1String("cannot start thread")),
                 qPrintable(messages.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestJackThreadStart)
#include "tst_jackthreadstart.moc"
