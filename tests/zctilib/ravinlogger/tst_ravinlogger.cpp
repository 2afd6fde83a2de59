/*
 * Writes log lines to files in a temporary folder and reads them back to check layout, file
 * handling, rotation, threading and escaping. Most tests get a Logger from newLogger(), stream a
 * priority, a function name and items into it, and finish the line with RVNL::EndLine. They then
 * read the file with no flush or close in between, so a line must have reached it when EndLine
 * returns. The folder and the logger counter are shared by the tests of the class, so each test
 * needs file names of its own.
 */
#include "ravinlogger.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

namespace {

// A file that cannot be opened gives an empty list, so a missing file shows up as a wrong line
// count. Skipping empty parts drops the piece behind the last line feed, but also blank lines,
// which therefore go unnoticed by callers.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestRavinLogger : public QObject
{
    Q_OBJECT

private slots:
    void lineLayout_data();
    void lineLayout();
    void sameNameGivesSameLoggerOnNewFile();
    void missingFoldersAreCreatedOwnerOnly();
    void unwritablePathNeverFails();
    void priorityAboveLimitIsLeftOut();
    void rotatesAtSizeLimit();
    void linesOfTwoThreadsNeverMix();
    void controlCharactersAreEscaped_data();
    void controlCharactersAreEscaped();
    void longLineIsCut();

private:
    QTemporaryDir m_dir;
    // Makes each logger name unique. Asking again for a known name returns the existing Logger
    // pointed at the new file, so a reused name would redirect the logger of an earlier test.
    int m_counter = 0;

    // Sets the brackets, the space and the module name MOD that the expected tails rely on. The
    // tests keep the returned pointer without deleting it.
    Logger *newLogger(const QString &fileName, const WriterConfig &config = WriterConfig())
    {
        RavinLogger *ravin = RavinLogger::instance(QStringLiteral("test"));
        ravin->setEncasingChars(QLatin1Char('['), QLatin1Char(']'));
        ravin->setSpacingChar(QLatin1Char(' '));
        Logger *logger = ravin->createFileLogger(QStringLiteral("logger%1").arg(++m_counter), fileName, config);
        logger->setModuleName(QStringLiteral("MOD"));
        return logger;
    }
};

// The tail is what follows the timestamp. The rows show the numbers behind the priorities: 10 for
// error, 100 for warning, 1000 for trace.
void TestRavinLogger::lineLayout_data()
{
    QTest::addColumn<int>("chain");
    QTest::addColumn<QString>("expectedTail");

    QTest::newRow("priority first") << 0 << QStringLiteral("[100] [MOD] [void f()] text 42");
    QTest::newRow("function first") << 1 << QStringLiteral("[10] [MOD] [void f()] text 42");
    QTest::newRow("list and fraction") << 2 << QStringLiteral("[1000] [MOD] [void f()] (a, b) 0.5");
    QTest::newRow("no priority is trace") << 3 << QStringLiteral("[1000] [MOD] [void f()] text");
}

void TestRavinLogger::lineLayout()
{
    QFETCH(int, chain);
    QFETCH(QString, expectedTail);

    const QString path = m_dir.filePath(QStringLiteral("layout%1.txt").arg(chain));
    Logger &log = *newLogger(path);
    switch (chain) {
    case 0:
        log << RVNL::WarningPriority << "void f()" << "text" << 42 << RVNL::EndLine;
        break;
    case 1:
        // The priority comes after the function name here, yet the line has the same layout: a
        // priority is known by its type, and the first text item is the function name.
        log << "void f()" << RVNL::ErrorPriority << "text" << 42 << RVNL::EndLine;
        break;
    case 2:
        log << RVNL::TracePriority << "void f()" << QStringList {"a", "b"} << 0.5 << RVNL::EndLine;
        break;
    default:
        log << "void f()" << QString("text") << RVNL::EndLine;
        break;
    }

    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 1);
    const QString line = lines.first();
    // [yyyy-MM-dd hh:mm:ss.zzz] in Latin digits, then the rest.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] "))
                 .match(line)
                 .hasMatch(),
             qPrintable(line));
    // The timestamp takes 23 characters, its two brackets and the following space 3 more, so the
    // tail starts at 26.
    QCOMPARE(line.mid(26), expectedTail);
}

void TestRavinLogger::sameNameGivesSameLoggerOnNewFile()
{
    RavinLogger *ravin = RavinLogger::instance(QStringLiteral("again"));
    QCOMPARE(RavinLogger::instance(QStringLiteral("again")), ravin);
    QVERIFY(RavinLogger::instance(QStringLiteral("other")) != ravin);

    const QString first = m_dir.filePath(QStringLiteral("first.txt"));
    const QString second = m_dir.filePath(QStringLiteral("second.txt"));
    Logger *logger = ravin->createFileLogger(QStringLiteral("same"), first, WriterConfig());
    *logger << "f" << "one" << RVNL::EndLine;
    // The same pointer comes back but now writes to the second file. A caller that kept the old
    // pointer follows to the new file without noticing; the first file keeps its one line.
    QCOMPARE(ravin->createFileLogger(QStringLiteral("same"), second, WriterConfig()), logger);
    *logger << "f" << "two" << RVNL::EndLine;

    QCOMPARE(readLines(first).size(), 1);
    QVERIFY(readLines(first).first().endsWith(QLatin1String("one")));
    QCOMPARE(readLines(second).size(), 1);
    QVERIFY(readLines(second).first().endsWith(QLatin1String("two")));
}

void TestRavinLogger::missingFoldersAreCreatedOwnerOnly()
{
    const QString path = m_dir.filePath(QStringLiteral("a/b/log.txt"));
    Logger &log = *newLogger(path);
    // Creating the logger must not touch the disk: folders and file appear with the first line
    // written.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("a"))));
    log << "f" << "hello" << RVNL::EndLine;

    QCOMPARE(readLines(path).size(), 1);
    for (const QString &folder : {QStringLiteral("a"), QStringLiteral("a/b")}) {
        // The word struct is needed because stat is also the name of the function called below.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(m_dir.filePath(folder)).constData(), &st), 0);
        // The mask removes the file type bits. Both created levels are checked, since the
        // intermediate folder must be closed to others as well as the last one.
        QCOMPARE(int(st.st_mode & 0777), 0700);
    }
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
}

void TestRavinLogger::unwritablePathNeverFails()
{
    // A regular file where a folder should be: nothing can be created.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    // A regular file in the path stops folder creation even for root, whom missing write
    // permission would not stop.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    Logger &log = *newLogger(blocker + QStringLiteral("/sub/log.txt"));
    // Several lines, so that the attempts after the first failure are covered too.
    for (int i = 0; i < 3; ++i)
        log << RVNL::ErrorPriority << "f" << "dropped" << i << RVNL::EndLine;
    QVERIFY(!QFileInfo::exists(blocker + QStringLiteral("/sub")));
}

void TestRavinLogger::priorityAboveLimitIsLeftOut()
{
    const QString path = m_dir.filePath(QStringLiteral("limit.txt"));
    WriterConfig config;
    // Larger numbers are less urgent and the limit itself still passes: trace (1000) is left out,
    // warning (100) and error (10) are written.
    config.maxPriority = 100;
    Logger &log = *newLogger(path, config);
    log << RVNL::TracePriority << "f" << "trace" << RVNL::EndLine;
    log << RVNL::WarningPriority << "f" << "warning" << RVNL::EndLine;
    log << RVNL::ErrorPriority << "f" << "error" << RVNL::EndLine;

    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).endsWith(QLatin1String("warning")));
    QVERIFY(lines.at(1).endsWith(QLatin1String("error")));
}

void TestRavinLogger::rotatesAtSizeLimit()
{
    const QString path = m_dir.filePath(QStringLiteral("rotate.txt"));
    WriterConfig config;
    config.maxFileSizeMiB = 1;
    config.keptFiles = 2;
    Logger &log = *newLogger(path, config);
    // With its prefix and line feed each line is longer than 64 KiB, so at most 15 fit into 1 MiB.
    // Forty lines therefore need three files: the live one, .1 and .2.
    const QString chunk(64 * 1024, QLatin1Char('x'));
    // 40 lines of 64 KiB: more than two files' worth.
    for (int i = 0; i < 40; ++i)
        log << "f" << QString::number(i) << chunk << RVNL::EndLine;

    // The size is checked before a line is written, not after: rotating once the limit had been
    // passed would leave a .1 file larger than 1 MiB.
    QVERIFY(QFileInfo(path).size() <= 1024 * 1024);
    QVERIFY(QFileInfo(path + ".1").size() <= 1024 * 1024);
    QVERIFY(QFileInfo::exists(path + ".2"));
    QVERIFY(!QFileInfo::exists(path + ".3"));
    // The newest line is in the live file.
    QVERIFY(readLines(path).last().contains(QLatin1String("] 39 x")));
}

void TestRavinLogger::linesOfTwoThreadsNeverMix()
{
    const QString path = m_dir.filePath(QStringLiteral("threads.txt"));
    Logger *logger = newLogger(path);
    constexpr int LinesPerThread = 2000;

    // The tag is written on both sides of the number, so a line put together from two threads
    // shows as two different tags or a wrong number of words.
    auto writer = [logger](const QString &tag) {
        for (int i = 0; i < LinesPerThread; ++i)
            *logger << RVNL::TracePriority << "f" << tag << i << tag << RVNL::EndLine;
    };
    QScopedPointer<QThread> a(QThread::create(writer, QStringLiteral("A")));
    QScopedPointer<QThread> b(QThread::create(writer, QStringLiteral("B")));
    a->start();
    b->start();
    QVERIFY(a->wait(30000));
    QVERIFY(b->wait(30000));

    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 2 * LinesPerThread);
    // Holds the next number expected from each thread. Lines of the two threads may alternate
    // freely, but within one thread none may be lost, doubled or out of order.
    int seen[2] = {0, 0};
    for (const QString &line : lines) {
        // The timestamp contains a space itself, so it is cut off before the words are counted.
        const QStringList words = line.mid(26).split(QLatin1Char(' '));
        // [1000] [MOD] [f] tag n tag
        QCOMPARE(words.size(), 6);
        QCOMPARE(words.at(3), words.at(5));
        const int who = words.at(3) == QLatin1String("A") ? 0 : 1;
        QCOMPARE(words.at(4).toInt(), seen[who]++);
    }
}

// Text from outside can neither start a line of its own nor put control
// bytes into the file, wherever it stands in the line.
void TestRavinLogger::controlCharactersAreEscaped_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expectedTail");

    const QString f = QStringLiteral("f");
    QTest::newRow("carriage return and line feed")
        << f << "200\r\nX-Injected: yes" << "[f] 200\\r\\nX-Injected: yes";
    // The NUL is joined in as a QChar because a plain string literal would end at it when
    // converted to QString.
    QTest::newRow("NUL") << f << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << "[f] a\\x00b";
    QTest::newRow("tab") << f << "a\tb" << "[f] a\\tb";
    QTest::newRow("terminal sequence") << f << "\x1b[2J" << "[f] \\x1B[2J";
    // 0x85 is a control character outside ASCII and is escaped like the others, with two hex
    // digits; the separators in the next row need four.
    QTest::newRow("delete and next line")
        << f << QString(QChar(0x7f)) + QChar(0x85) << "[f] \\x7F\\x85";
    QTest::newRow("line and paragraph separators")
        << f << QString(QChar(0x2028)) + QChar(0x2029) << "[f] \\u2028\\u2029";
    // A backslash already in the text is not doubled, and letters outside ASCII are written as
    // UTF-8.
    QTest::newRow("accents and backslashes stay")
        << f << QString::fromUtf8("citt\xc3\xa0 \\n \xe2\x82\xac") << QString::fromUtf8("[f] citt\xc3\xa0 \\n \xe2\x82\xac");
    // The function name goes through the same escaping as the items, so it cannot break the line
    // from inside its brackets.
    QTest::newRow("function name") << "f\nX-Injected" << "x" << "[f\\nX-Injected] x";
}

void TestRavinLogger::controlCharactersAreEscaped()
{
    QFETCH(QString, function);
    QFETCH(QString, item);
    QFETCH(QString, expectedTail);

    // The row name becomes part of the file name, so a row name must not contain a slash.
    const QString path = m_dir.filePath(QStringLiteral("escaped%1.txt").arg(QTest::currentDataTag()));
    Logger &log = *newLogger(path);
    log << RVNL::TracePriority << QVariant(function) << QVariant(item) << RVNL::EndLine;

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw bytes are examined because readLines() splits at line feeds and would hide how many
    // there are. Exactly one is allowed, the end of the line itself.
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.contains('\0'));
    QVERIFY(!bytes.contains('\r'));
    QCOMPARE(bytes.count('\n'), 1);
    const QString line = QString::fromUtf8(bytes).trimmed();
    QVERIFY2(line.endsWith(QStringLiteral("[MOD] ") + expectedTail), qPrintable(line));
}

// A line carries at most 64 Ki characters, with a note of what was left out.
void TestRavinLogger::longLineIsCut()
{
    const QString path = m_dir.filePath(QStringLiteral("long.txt"));
    Logger &log = *newLogger(path);
    const QString huge = QStringLiteral("<Huge>") + QString(4 * 1024 * 1024, QLatin1Char('x'));
    log << "f" << huge << RVNL::EndLine;
    log << "f" << "next" << RVNL::EndLine;

    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 2);
    // The 64 characters on top leave room for the note about the cut.
    QVERIFY(lines.at(0).size() <= 64 * 1024 + 64);
    QVERIFY(lines.at(0).contains(QLatin1String("[f] <Huge>xxx")));
    // The index of the huge text equals the length of the prefix, which counts towards the 64 Ki
    // characters kept. Here 43 + 4194310 - 65536 = 4128817 characters are left out.
    const int left = lines.at(0).indexOf(QLatin1String("<Huge>")) + huge.size() - 64 * 1024;
    QVERIFY2(lines.at(0).endsWith(QStringLiteral("xx [cut: %1 more characters]").arg(left)), qPrintable(lines.at(0).right(60)));
    // The line after the cut one stands alone, so cutting must not lose the line feed.
    QVERIFY(lines.at(1).endsWith(QLatin1String("[f] next")));
}

QTEST_GUILESS_MAIN(TestRavinLogger)
#include "tst_ravinlogger.moc"
