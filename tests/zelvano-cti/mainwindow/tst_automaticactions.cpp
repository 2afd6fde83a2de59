/*
 * Each test starts a logged-in window whose settings hold a list of actions, each given as its
 * text, its type (0 opens a URL, 1 starts a program) and its event number. triggerAutomaticActions
 * is then called with an event number and the caller's values, and the test looks at what came
 * out. Opened URLs are collected by a UrlCatcher on the zcrm scheme, read after waitForActions.
 * Started programs are a small recorder script that leaves its arguments in a file of the test's
 * temporary directory, and the test polls for that file.
 */
#include "callstestfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

// The automatic actions run on call events: URLs opened with every caller
// value percent-encoded, programs started without a shell with every value
// inside one argument.
class TestAutomaticActions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so it is done before any window
    // starts.
    void initTestCase() { GuiTestEnv::trustTestServer(); }

    void urlActionEncodesEachValue_data();
    void urlActionEncodesEachValue();
    void onlyTheEventsActionsRunInOrder();
    void programActionGetsHostileValuesAsOneArgumentEach_data();
    void programActionGetsHostileValuesAsOneArgumentEach();
    void programThatCannotStartDoesNotStopTheNextAction();
    void unknownTypeReadsAsTheFirst();

private:
    // The script that writes its arguments, NUL-separated, to the file named
    // by its first argument.
    QString writeRecorder(const QTemporaryDir &dir) const;
};

QString TestAutomaticActions::writeRecorder(const QTemporaryDir &dir) const
{
    const QString path = dir.filePath(QStringLiteral("rec.sh"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The arguments go to a ".part" file that is then renamed, so the output name appears only
    // with its content complete. A test can therefore read the file as soon as it exists. The NUL
    // after each argument keeps spaces, quotes and line breaks inside a value distinguishable from
    // the end of an argument.
    f.write("#!/bin/sh\nout=\"$1\"\nshift\nprintf '%s\\0' \"$@\" > \"$out.part\"\nmv \"$out.part\" \"$out\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void TestAutomaticActions::urlActionEncodesEachValue_data()
{
    QTest::addColumn<QString>("num");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expectedNum");
    QTest::addColumn<QString>("expectedName");

    QTest::newRow("two words") << "555" << "Mario Rossi" << "555" << "Mario Rossi";
    // The outside prefix "0*" is dropped from the number and the name is trimmed.
    QTest::newRow("outside prefix and spaces around") << "0*555" << "  Ugo  " << "555" << "Ugo";
    // Put in unencoded, this name would add a second "ext" parameter and start a fragment at "#".
    QTest::newRow("query syntax in the name") << "0*3331234" << "a&ext=999#frag" << "3331234" << "a&ext=999#frag";
    // A value is not searched for placeholders again: a second pass would turn this name into 555.
    QTest::newRow("placeholder text in the name") << "555" << "<callernum>" << "555" << "<callernum>";
    QTest::newRow("non-ASCII and quotes") << "555" << "Nicolò \"D'Amico\"" << "555" << "Nicolò \"D'Amico\"";
    QTest::newRow("unknown caller") << "" << "" << "" << "";
}

void TestAutomaticActions::urlActionEncodesEachValue()
{
    QFETCH(QString, num);
    QFETCH(QString, name);
    QFETCH(QString, expectedNum);
    QFETCH(QString, expectedName);

    LoggedInWindow w;
    QVERIFY(w.start(0, QByteArray(), actionsGroup({{QStringLiteral(
        "zcrm://crm.example/open?num=<callernum>&name=<callername>&co=<callercompany>&unit=<callerunit>"
        "&ext=<extenNum>&q=<queueName>&uid=<uid>"), 0, 1}})));
    UrlCatcher catcher(QStringLiteral("zcrm"));

    w.gui->triggerAutomaticActions(1, num, name, QStringLiteral("1700.5"), QStringLiteral(" ACME "),
                                   QStringLiteral("Sales & Co"), QStringLiteral("Vendite"));
    w.access().waitForActions();
    QCOMPARE(catcher.urls.size(), 1);
    // The window's thread never waits for the URL to open.
    QVERIFY(catcher.openedOffTheWindowThread());
    const QUrl url = catcher.urls.first();
    QCOMPARE(url.host(), QStringLiteral("crm.example"));
    const QUrlQuery query(url);
    QStringList keys;
    // Keys are compared as a list, so a repeated, missing or reordered parameter fails too.
    for (const auto &item : query.queryItems())
        keys << item.first;
    // Nothing in a value adds or splits a parameter.
    QCOMPARE(keys, (QStringList{"num", "name", "co", "unit", "ext", "q", "uid"}));
    QCOMPARE(url.fragment(), QString());
    QCOMPARE(query.queryItemValue(QStringLiteral("num"), QUrl::FullyDecoded), expectedNum);
    QCOMPARE(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), expectedName);
    QCOMPARE(query.queryItemValue(QStringLiteral("co"), QUrl::FullyDecoded), QStringLiteral("ACME"));
    QCOMPARE(query.queryItemValue(QStringLiteral("unit"), QUrl::FullyDecoded), QStringLiteral("Sales & Co"));
    // The extension is not among the values passed to the trigger; it is the window's own.
    QCOMPARE(query.queryItemValue(QStringLiteral("ext"), QUrl::FullyDecoded), QStringLiteral("201"));
    QCOMPARE(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("Vendite"));
    QCOMPARE(query.queryItemValue(QStringLiteral("uid"), QUrl::FullyDecoded), QStringLiteral("1700.5"));
}

void TestAutomaticActions::onlyTheEventsActionsRunInOrder()
{
    QTemporaryDir dir;
    const QString rec = writeRecorder(dir);
    const QString out = dir.filePath(QStringLiteral("out"));
    LoggedInWindow w;
    // Only the three entries with event 1 may run; "ring" (event 0) and "end" (event 2) must stay
    // silent. The program sits between the two URLs, so the second URL also shows that the list
    // goes on after a program.
    QVERIFY(w.start(0, QByteArray(), actionsGroup({
        {QStringLiteral("zcrm://ring/<callernum>"), 0, 0},
        {QStringLiteral("zcrm://first/<callernum>"), 0, 1},
        {rec + QStringLiteral(" ") + out + QStringLiteral(" answered <callernum>"), 1, 1},
        {QStringLiteral("zcrm://second/<callernum>"), 0, 1},
        {QStringLiteral("zcrm://end/<callernum>"), 0, 2},
    })));
    UrlCatcher catcher(QStringLiteral("zcrm"));

    w.gui->triggerAutomaticActions(1, QStringLiteral("555"), QString(), QString(), QString(), QString());
    w.access().waitForActions();
    QCOMPARE(catcher.urls, (QList<QUrl>{QUrl(QStringLiteral("zcrm://first/555")), QUrl(QStringLiteral("zcrm://second/555"))}));
    // The script is a process of its own, so its file is waited for separately from the actions.
    QTRY_VERIFY(QFile::exists(out));
    // The length is explicit because the data holds NULs: 8 + 1 for "answered" and 3 + 1 for "555"
    // make 13. The literal is split because "\0555" would be read as the octal escape \055
    // followed by "5".
    QCOMPARE(SettingsTestHome::read(out), QByteArray("answered\0" "555\0", 13));
}

void TestAutomaticActions::programActionGetsHostileValuesAsOneArgumentEach_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("shell command in quotes") << "\"; rm -rf x; \"";
    QTest::newRow("command substitution") << "$(touch pwned)";
    QTest::newRow("backticks") << "`touch pwned`";
    QTest::newRow("single quotes and pipe") << "O'Brien | touch pwned";
    QTest::newRow("non-ASCII with spaces") << "Nicolò  D’Amico";
    QTest::newRow("redirections") << "> pwned < x & touch pwned";
    QTest::newRow("placeholder text") << "<uid>";
}

void TestAutomaticActions::programActionGetsHostileValuesAsOneArgumentEach()
{
    QFETCH(QString, name);

    QTemporaryDir dir;
    const QString rec = writeRecorder(dir);
    const QString out = dir.filePath(QStringLiteral("out"));
    // The file "x" is what "rm -rf x" would delete, and "pwned" is what the other rows would
    // create, if a shell ever read the values.
    QFile canary(dir.filePath(QStringLiteral("x")));
    QVERIFY(canary.open(QIODevice::WriteOnly));
    canary.close();
    const QString oldCwd = QDir::currentPath();
    // The hostile commands use relative names, so the current directory must be the temporary one
    // for their effects to show where the test looks.
    QDir::setCurrent(dir.path());

    LoggedInWindow w;
    QVERIFY(w.start(0, QByteArray(), actionsGroup({{rec + QStringLiteral(" ") + out
        + QStringLiteral(" -n <callernum> --name=<callername> \"<callercompany>\" --uid <uid>"), 1, 2}})));
    // The same hostile text is passed as name, uid and company, which covers a value within a
    // word, alone, and between quotes in the command. Only the name gets spaces around it, and
    // they must be gone from the argument.
    w.gui->triggerAutomaticActions(2, QStringLiteral("0*555"), QStringLiteral(" ") + name + QStringLiteral(" "),
                                   name, name, QString());
    QTRY_VERIFY(QFile::exists(out));
    QDir::setCurrent(oldCwd);

    const QList<QByteArray> args = SettingsTestHome::read(out).split('\0');
    // The quotes around the company placeholder group the argument and are not part of it. The
    // last empty entry comes from splitting after the final NUL; it is not an argument.
    const QStringList expected = {"-n", "555", "--name=" + name, name, "--uid", name, ""};
    QStringList got;
    for (const QByteArray &a : args)
        got << QString::fromUtf8(a);
    QCOMPARE(got, expected);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("x"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pwned"))));
}

void TestAutomaticActions::programThatCannotStartDoesNotStopTheNextAction()
{
    LoggedInWindow w;
    // All three actions belong to event 0: a program that does not exist, an empty command, then a
    // URL. Only the URL can leave a trace, and it must still open.
    QVERIFY(w.start(0, QByteArray(), actionsGroup({
        {QStringLiteral("/nonexistent/zelvano-crm -n <callernum>"), 1, 0},
        {QString(), 1, 0},
        {QStringLiteral("zcrm://after/<callernum>"), 0, 0},
    })));
    UrlCatcher catcher(QStringLiteral("zcrm"));
    w.gui->triggerAutomaticActions(0, QStringLiteral("3331234567"), QString(), QString(), QString(), QString());
    w.access().waitForActions();
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("zcrm://after/3331234567"))});
}

// A type the settings file holds outside the known ones reads as the
// first, opening a URL, as a missing one does; it is no longer kept (and
// written back) as a type no action has.
void TestAutomaticActions::unknownTypeReadsAsTheFirst()
{
    LoggedInWindow w;
    QVERIFY(w.start(0, QByteArray(), actionsGroup({{QStringLiteral("zcrm://x/<callernum>"), 3, 0}})));
    UrlCatcher catcher(QStringLiteral("zcrm"));
    w.gui->triggerAutomaticActions(0, QStringLiteral("555"), QString(), QString(), QString(), QString());
    w.access().waitForActions();
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("zcrm://x/555"))});
}

QTEST_MAIN(TestAutomaticActions)
#include "tst_automaticactions.moc"
