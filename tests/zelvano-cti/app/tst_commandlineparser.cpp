/*
 * Checks the command line parser from argument list to looked-up value, with the texts turned into
 * a C-style argv. The table-driven test feeds in command lines and compares the result, the error
 * text and the values under both names of an option. The other tests cover mandatory options, a
 * second parse on the same object, look-ups before and after parsing, and the independence of
 * copies. The tests start from a parser that already knows address, user and password.
 */
#include <QTest>

#include <vector>

#include "app/commandlineparser.h"

// Builds an argv from texts, with the program's name in front.
class Argv
{
public:
    // The pointers are taken once all texts are stored, and data() gives each array a writable
    // buffer of its own. They stay valid as long as this object lives, so it has to outlive the
    // parse() call.
    explicit Argv(const QStringList &args)
    {
        m_storage.push_back(QByteArrayLiteral("zelvano-cti"));
        for (const QString &a : args)
            m_storage.push_back(a.toUtf8());
        for (QByteArray &b : m_storage)
            m_pointers.push_back(b.data());
        // Like main's argv, the array ends with a null pointer that argc() does not count: {"-u",
        // "bob"} gives argc 3 and four pointers.
        m_pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(m_storage.size()); }
    char **argv() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char *> m_pointers;
};

class TestCommandLineParser : public QObject
{
    Q_OBJECT

private:
    // Adds the options to a copy of the process-wide parser, so they do not leak into it or into
    // the next test. With both flags true an option may be left out and takes a value;
    // mandatoryOptionMissing passes false twice for one that must be given and takes none.
    static CommandLineParser programParser()
    {
        CommandLineParser parser = CommandLineParser::instance();
        parser.addOption(QStringLiteral("a"), QStringLiteral("address"), true, true);
        parser.addOption(QStringLiteral("u"), QStringLiteral("username"), true, true);
        parser.addOption(QStringLiteral("p"), QStringLiteral("password"), true, true);
        return parser;
    }

private slots:
    void programOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");

        // A null string, not an empty one: in the value columns it stands for an option that was
        // not given.
        const QString none;
        QTest::newRow("nothing") << QStringList() << true << none << none << none << none;
        QTest::newRow("short names")
            << QStringList{"-a", "10.0.0.1", "-u", "alice", "-p", "secret"} << true << none
            << "10.0.0.1" << "alice" << "secret";
        QTest::newRow("long names")
            << QStringList{"--password", "secret", "--username", "alice", "--address", "10.0.0.1"} << true
            << none << "10.0.0.1" << "alice" << "secret";
        QTest::newRow("long names after the short prefix")
            << QStringList{"-address", "10.0.0.1", "-username", "alice", "-password", "secret"} << true
            << none << "10.0.0.1" << "alice" << "secret";
        QTest::newRow("short names after the long prefix")
            << QStringList{"--a", "10.0.0.1", "--u", "alice", "--p", "secret"} << true << none
            << "10.0.0.1" << "alice" << "secret";
        QTest::newRow("only the user") << QStringList{"-u", "bob"} << true << none << none << "bob" << none;
        // The address is "" here and not none: the option counts as given, so its value is valid
        // but empty.
        QTest::newRow("option last without its value")
            << QStringList{"-u", "bob", "-a"} << true << none << "" << "bob" << none;
        // The word after an option that takes a value is its value, whatever it looks like. Here
        // "-u" becomes the address and the user stays unset.
        QTest::newRow("value that starts with a dash")
            << QStringList{"-a", "-u"} << true << none << "-u" << none << none;
        QTest::newRow("utf-8 value") << QStringList{"--username", QStringLiteral("Nicolò")} << true << none
                                     << none << QStringLiteral("Nicolò") << none;
        QTest::newRow("argument without prefix")
            << QStringList{"-u", "bob", "10.0.0.1"} << false << "Unknown Token on cmdline: 10.0.0.1" << none
            << none << none;
        QTest::newRow("unknown short name")
            << QStringList{"-x", "1"} << false << "Unknown Parameter: x" << none << none << none;
        QTest::newRow("unknown long name")
            << QStringList{"--server", "1"} << false << "Unknown Parameter: server" << none << none << none;
        // The short and the long name mean the same option, so mixing them is still a repetition,
        // and the error gives the long name.
        QTest::newRow("option given twice")
            << QStringList{"-a", "1", "--address", "2"} << false << "Parameter already parsed: address"
            << none << none << none;
        // There is no name=value form: the whole text after the dashes is looked up as a name.
        QTest::newRow("long option with equals")
            << QStringList{"--address=10.0.0.1"} << false << "Unknown Parameter: address=10.0.0.1" << none
            << none << none;
        QTest::newRow("lone dash") << QStringList{"-"} << false << "Unknown Parameter: " << none << none << none;
        QTest::newRow("lone double dash")
            << QStringList{"--"} << false << "Unknown Parameter: " << none << none << none;
        // Two dashes are taken off as the prefix, and the remaining "-a" is looked up as a name,
        // which no option has.
        QTest::newRow("triple dash")
            << QStringList{"---a", "1"} << false << "Unknown Parameter: -a" << none << none << none;
    }

    void programOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(QString, error);

        CommandLineParser parser = programParser();
        Argv argv(args);
        QCOMPARE(parser.parse(argv.argc(), argv.argv()), ok);
        QCOMPARE(parser.errorText(), error);
        // After a failed parse the values are not compared, so the value columns of those rows
        // carry no expectation.
        if (!ok)
            return;
        QFETCH(QString, address);
        QFETCH(QString, user);
        QFETCH(QString, password);
        // QString treats null and empty as equal, so these comparisons cannot tell a missing
        // option from one without its value; the isValid() checks below do.
        QCOMPARE(parser.value("a").toString(), address);
        QCOMPARE(parser.value("address").toString(), address);
        QCOMPARE(parser.value("u").toString(), user);
        QCOMPARE(parser.value("username").toString(), user);
        QCOMPARE(parser.value("p").toString(), password);
        // Given without its value is not the same as not given.
        QCOMPARE(parser.value("a").isValid(), !address.isNull());
        QCOMPARE(parser.value("u").isValid(), !user.isNull());
    }

    void mandatoryOptionMissing()
    {
        CommandLineParser parser = programParser();
        parser.addOption(QStringLiteral("m"), QStringLiteral("mode"), false, false);
        Argv without({"-a", "1"});
        QVERIFY(!parser.parse(without.argc(), without.argv()));
        QCOMPARE(parser.errorText(), QStringLiteral("Missing mandatory parameter: (m|mode)"));

        // The option takes no value, so the "-a" behind it has to be read as the next option and
        // not swallowed.
        Argv with({"--mode", "-a", "1"});
        QVERIFY(parser.parse(with.argc(), with.argv()));
        QVERIFY(parser.errorText().isEmpty());
        // An option without a value is parsed but has none.
        QVERIFY(parser.findParsedOption("mode"));
        QVERIFY(!parser.value("m").isValid());
        QCOMPARE(parser.value("a").toString(), QStringLiteral("1"));
    }

    void reparseForgetsTheLastRun()
    {
        CommandLineParser parser = programParser();
        Argv first({"-a", "10.0.0.1"});
        QVERIFY(parser.parse(first.argc(), first.argv()));
        QVERIFY(parser.findParsedOption("address"));

        Argv second({"-u", "bob"});
        QVERIFY(parser.parse(second.argc(), second.argv()));
        // The second command line does not mention the address, so a value here could come only
        // from the first run.
        QVERIFY(!parser.value("a").isValid());
        QVERIFY(!parser.findParsedOption("a"));
        QCOMPARE(parser.value("u").toString(), QStringLiteral("bob"));
    }

    void lookUps()
    {
        CommandLineParser parser = programParser();
        QVERIFY(!parser.findOption(QString()));
        QVERIFY(!parser.findOption("x"));
        const CommandLineOption *user = parser.findOption("username");
        QVERIFY(user);
        // Compares pointers: both names have to lead to the same option object, not to two equal
        // ones.
        QCOMPARE(user, parser.findOption("u"));
        QCOMPARE(CommandLineParser::describeOption(*user), QStringLiteral("(u|username)"));
        // The option is known but nothing has been parsed yet, which findParsedOption has to tell
        // apart from findOption.
        QVERIFY(!parser.findParsedOption("u"));

        Argv args({"-u", "bob"});
        QVERIFY(parser.parse(args.argc(), args.argv()));
        // The pointer fetched before the parse still has to be the parser's option afterwards, so
        // parsing must not replace the option objects.
        QCOMPARE(parser.findParsedOption("username"), user);
        QVERIFY(!parser.findParsedOption(QString()));
        QVERIFY(!parser.value(QString()).isValid());
    }

    void everyCopyIsAParserOfItsOwn()
    {
        CommandLineParser first = programParser();
        CommandLineParser second = programParser();
        Argv args({"-u", "bob"});
        QVERIFY(first.parse(args.argc(), args.argv()));
        QVERIFY(!second.findParsedOption("u"));
        // The process-wide parser never gets the cycles' options.
        QVERIFY(!CommandLineParser::instance().findOption("u"));
    }
};

QTEST_APPLESS_MAIN(TestCommandLineParser)
#include "tst_commandlineparser.moc"
