// The settings store: what is read from "zcti.ini", what is written back,
// password scrambling and the login digest.
#include <QApplication>
#include <QSettings>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QTest>

#include <functional>
#include <optional>

#include <unistd.h>

#include "settings/passwordscramble.h"
#include "settings/zsettingsdialog.h"
#include "settingstesthome.h"

namespace {
// A complete file as the program writes it; the rows below change single
// lines of it.
const QByteArray kFullFile =
    "[CTI]\n"
    "Zaddress=10.0.0.5\n"
    "user=mario\n"
    "password=mbK5ubgy\n"
    "applicationMode=2\n"
    "SpkDevice=Speaker A\n"
    "RingDevice=Speaker B\n"
    "MicDevice=Mic A\n"
    "micVol=30\n"
    "spkVol=70\n"
    "startMinimized=1\n"
    "importOutlookContacts=0\n"
    "actionsToExten=1\n"
    "outboundActions=0\n"
    "CopyToCall=1\n"
    "PopupCall=1\n"
    "DropArea=0\n"
    "Language=1\n"
    "phoneUsername=admin\n"
    "phonePwd=\n"
    "\n"
    "[GUI]\n"
    "x=10\n"
    "y=20\n"
    "width=300\n"
    "height=400\n"
    "slimMode=1\n"
    "keypad=0\n"
    "funcButtons=1\n"
    "visuallyImpaired=0\n";

// Works on the whole text, not per group: the first line starting with the key wins, so the key
// must be unique in the file. The replacement carries its own "key=" and no newline. A key that is
// absent leaves the text as it was, without any sign of it, so a misspelt key would test the
// unchanged file.
QByteArray replaceLine(QByteArray text, const QByteArray &key, const QByteArray &line)
{
    // The leading newline ties the match to the start of a line, so "x" does not hit a key that
    // merely ends in x. The very first line can never match; in these files it is a group header.
    const int start = text.indexOf("\n" + key + "=");
    if (start < 0)
        return text;
    // The search starts after the newline that was matched and stops at the line's own newline,
    // which stays in place. The line to replace therefore has to end in a newline.
    const int end = text.indexOf('\n', start + 1);
    text.replace(start + 1, end - start - 1, line);
    return text;
}

// Blanks the line through replaceLine, then tidies up. A key in the middle of a group still leaves
// an empty line behind: without "micVol" the text reads "MicDevice=Mic A", an empty line,
// "spkVol=70". The INI reader skips empty lines, so the key counts as missing.
QByteArray removeLine(const QByteArray &text, const QByteArray &key)
{
    QByteArray out = replaceLine(text, key, QByteArray());
    // Taking out the last key before a group header would leave two empty lines; the first
    // replacement brings them back to the single one between groups.
    return out.replace("\n\n\n", "\n\n").replace(QByteArray("\n\n") + key, "\n" + key);
}

// Cuts from the group's header up to the next header, or to the end of the text for the last
// group. An unknown group gives the text back unchanged.
QByteArray dropGroup(const QByteArray &text, const QByteArray &group)
{
    const int start = text.indexOf("[" + group + "]");
    if (start < 0)
        return text;
    // The match is the newline before the next "[". One is added to it below so that this newline
    // goes too and the next header is left at the start of a line.
    int end = text.indexOf("\n[", start + 1);
    QByteArray out = text;
    out.remove(start, (end < 0 ? text.size() : end + 1) - start);
    return out;
}

// Closes the first-run dialog that the constructor opens, without saving.
void cancelModalDialogSoon()
{
    // Has to be queued before the dialog is constructed, because the constructor blocks in the
    // modal dialog's own event loop. The zero timer fires once an event loop runs, and by then the
    // dialog is the active modal widget. If no modal dialog is open at that moment nothing
    // happens, and the timer does not try again.
    QTimer::singleShot(0, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
    });
}
} // namespace

// Checks the settings store from outside: a test writes an INI file, constructs ZSettingsDialog,
// which reads it, and compares what the getters return and what the file holds after a save. The
// SettingsTestHome always comes before the dialog, since the dialog finds its file there at
// construction, and ScriptedMessageBoxes, where used, also comes first so that boxes raised by the
// constructor are recorded. The class has no fields, so the tests share nothing and can run in any
// order or alone.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name: the one ending in "_data" fills the table, and its partner
    // then runs once per row. Renaming one of a pair without the other breaks the link.
    void scrambleRoundTrip_data();
    void scrambleRoundTrip();
    void scrambleKnownForm();
    void unscrambleBrokenText();
    void passwordMd5_data();
    void passwordMd5();
    void readValues_data();
    void readValues();
    void operatingModeOutOfRange_data();
    void operatingModeOutOfRange();
    void valuesInAndOutOfRange_data();
    void valuesInAndOutOfRange();
    void commandLineOverrides();
    void firstRunKeepsDefaults();
    void savedText();
    void actionsFromFile();
    void numberedEntriesWhateverTheirNumbers_data();
    void numberedEntriesWhateverTheirNumbers();
    void favouritesRewriteWholeGroup();
    void volumesAndTabStates();
    void permissionsAfterEveryWrite();
    void readOnlyFileKeepsItsMode_data();
    void readOnlyFileKeepsItsMode();
};

void TestSettingsStore::scrambleRoundTrip_data()
{
    QTest::addColumn<QString>("password");
    QString all;
    // Covers the 256 characters from 0 to 255, the zero character included, so a conversion that
    // stops at a zero byte would show up as a shortened password.
    for (int c = 0; c < 256; ++c)
        all.append(QChar(c));
    QString high;
    for (int c = 128; c < 256; ++c)
        high.append(QChar(c));
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << QStringLiteral("Secret-123 !");
    QTest::newRow("every latin1 character") << all;
    QTest::newRow("above 127 only") << high;
    // The shift is 0x49, so 0xb7 is the first byte to wrap: 0xb7 + 0x49 = 0x100, which becomes
    // 0x00. 0xb8 becomes 0x01 and 0xff becomes 0x48.
    QTest::newRow("wraps past 255") << QString(QChar(0xff)) + QChar(0xb7) + QChar(0xb8);
}

void TestSettingsStore::scrambleRoundTrip()
{
    QFETCH(QString, password);
    const QString scrambled = scramblePassword(password);
    // The way back must give the exact password, whatever the scrambled form looks like; the form
    // itself is pinned in scrambleKnownForm.
    QCOMPARE(unscramblePassword(scrambled), password);
    if (!password.isEmpty()) {
        QVERIFY(scrambled != password);
        // Plain Base64 would also pass the round trip and differ from the password. This
        // comparison shows that the bytes were shifted before they were encoded.
        QVERIFY(scrambled != QString::fromLatin1(password.toLatin1().toBase64()));
    } else {
        // An empty password stays empty, which is why savedText can expect a bare "password="
        // line.
        QVERIFY(scrambled.isEmpty());
    }
}

void TestSettingsStore::scrambleKnownForm()
{
    // Files written by earlier runs must stay readable: the shift is fixed.
    QCOMPARE(scramblePassword(QStringLiteral("Pippo\u00e9")), QStringLiteral("mbK5ubgy"));
    // The length is passed because the data holds a zero byte, at which the plain string
    // constructor would stop. With true the bytes move up by 0x49 modulo 256: 0x00 gives 0x49 and
    // 0xff gives 0x48. With false they move back down.
    QCOMPARE(shiftPasswordBytes(QByteArray("\x00\xff", 2), true),
             QByteArray("\x49\x48", 2));
    QCOMPARE(shiftPasswordBytes(QByteArray("\x49\x48", 2), false),
             QByteArray("\x00\xff", 2));
}

void TestSettingsStore::unscrambleBrokenText()
{
    // Not Base64: decoded as far as it goes, no crash, no error.
    const QString plain = unscramblePassword(QStringLiteral("!!not*base64"));
    // What comes out of broken text is deliberately not pinned; the test only needs the call to
    // return.
    Q_UNUSED(plain);
    QCOMPARE(unscramblePassword(QStringLiteral("mbK5ubgy")), QStringLiteral("Pippo\u00e9"));
}

void TestSettingsStore::passwordMd5_data()
{
    // The column holds a complete "password=..." line, ready for replaceLine, not just the value.
    QTest::addColumn<QByteArray>("storedLine");
    QTest::addColumn<QString>("cmdPassword");
    QTest::addColumn<QString>("md5");
    // This is the MD5 of no bytes at all: an empty password is still hashed and does not give an
    // empty digest.
    QTest::newRow("empty password") << QByteArray("password=") << QString()
                                    << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("stored password")
        << ("password=" + scramblePassword(QStringLiteral("password")).toLatin1()) << QString()
        << "5f4dcc3b5aa765d61d8327deb882cf99";
    // The two characters must be hashed as the two bytes e0 e8. Encoded as UTF-8 they would be
    // four bytes and give a different digest.
    QTest::newRow("latin1 bytes, not utf-8")
        << ("password=" + scramblePassword(QStringLiteral("\u00e0\u00e8")).toLatin1())
        << QString() << "99e0157c1b9a9201bf65e440123bfae9";
    // The stored password differs from the one on the command line, so the digest tells which of
    // the two was hashed. In the other rows the command line value is empty, which means "use the
    // stored one".
    QTest::newRow("command line wins")
        << ("password=" + scramblePassword(QStringLiteral("password")).toLatin1())
        << QStringLiteral("secret") << "5eb65d433a752f20d1da4eb86c784c8a";
}

void TestSettingsStore::passwordMd5()
{
    QFETCH(QByteArray, storedLine);
    QFETCH(QString, cmdPassword);
    QFETCH(QString, md5);
    SettingsTestHome home;
    home.writeZcti(replaceLine(kFullFile, "password", storedLine));
    // The constructor takes user name, password and address from the command line, in that order.
    // An empty string leaves the stored value in force.
    ZSettingsDialog settings(QString(), cmdPassword, QString());
    QCOMPARE(settings.passwordMd5(), md5);
}

void TestSettingsStore::readValues_data()
{
    // The rows show the defaults for a file that exists but lacks a value: volumes 50, position
    // (0, 0), slim mode off, keypad shown, language 0. They are not those of a first run without a
    // file, where firstRunKeepsDefaults expects 45 and (200, 100).
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("mic");
    QTest::addColumn<int>("spk");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("slim");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("dropArea");
    QTest::addColumn<bool>("copyToCall");

    QTest::newRow("full file") << kFullFile << 30 << 70 << QPoint(10, 20) << true << false << 1
                               << false << true;
    // The speaker volume is changed to 80 in the same row, so a reader that dropped both volumes
    // when one is missing would return 50 here and fail.
    QTest::newRow("mic volume missing")
        << replaceLine(removeLine(kFullFile, "micVol"), "spkVol", "spkVol=80") << 50 << 80
        << QPoint(10, 20) << true << false << 1 << false << true;
    QTest::newRow("empty volume") << replaceLine(kFullFile, "micVol", "micVol=") << 50 << 70
                                  << QPoint(10, 20) << true << false << 1 << false << true;
    QTest::newRow("volume not a number: its default")
        << replaceLine(kFullFile, "spkVol", "spkVol=loud") << 30 << 50 << QPoint(10, 20) << true
        << false << 1 << false << true;
    // Slim mode and keypad both change against the full file, from on to off and from hidden to
    // shown, so the row proves that the defaults are applied and not some leftover.
    QTest::newRow("no GUI group") << dropGroup(kFullFile, "GUI") << 30 << 70 << QPoint(0, 0)
                                  << false << true << 1 << false << true;
    QTest::newRow("language not a number")
        << replaceLine(kFullFile, "Language", "Language=en") << 30 << 70 << QPoint(10, 20) << true
        << false << 0 << false << true;
    QTest::newRow("language out of range")
        << replaceLine(kFullFile, "Language", "Language=7") << 30 << 70 << QPoint(10, 20) << true
        << false << 0 << false << true;
    QTest::newRow("language missing") << removeLine(kFullFile, "Language") << 30 << 70
                                      << QPoint(10, 20) << true << false << 0 << false << true;
    // DropArea is off in the full file as well as by default, so the 5 must simply not count as
    // on. CopyToCall is turned from 1 to 0 alongside it to show that a valid flag next to a bad
    // one is still read.
    QTest::newRow("a flag other than 0 or 1: its default")
        << replaceLine(replaceLine(kFullFile, "DropArea", "DropArea=5"), "CopyToCall",
                       "CopyToCall=0")
        << 30 << 70 << QPoint(10, 20) << true << false << 1 << false << false;
    // The smallest file used here: one key is enough for it to count as an existing configuration,
    // and everything else falls back to its default.
    QTest::newRow("only CTI group")
        << QByteArray("[CTI]\nZaddress=10.0.0.5\n") << 50 << 50 << QPoint(0, 0) << false << true
        << 0 << false << false;
}

void TestSettingsStore::readValues()
{
    QFETCH(QByteArray, file);
    QFETCH(int, mic);
    QFETCH(int, spk);
    QFETCH(QPoint, pos);
    QFETCH(bool, slim);
    QFETCH(bool, keypad);
    QFETCH(int, language);
    QFETCH(bool, dropArea);
    QFETCH(bool, copyToCall);

    SettingsTestHome home;
    home.writeZcti(file);
    ScriptedMessageBoxes boxes;
    ZSettingsDialog settings{QString(), QString(), QString()};

    // A first-run box would mean that the file was not found, and the values below would then be
    // first-run defaults.
    QVERIFY(boxes.asked().isEmpty());
    // Starting from -1, which no row expects, shows that getVolumes really fills both.
    int gotMic = -1, gotSpk = -1;
    settings.getVolumes(&gotMic, &gotSpk);
    QCOMPARE(gotMic, mic);
    QCOMPARE(gotSpk, spk);
    QCOMPARE(settings.getWindowPos(), pos);
    QCOMPARE(settings.isSlimMode(), slim);
    QCOMPARE(settings.isKeypadVisible(), keypad);
    // The same for every row: the full file has the flag at 1, and without the GUI group the
    // default is also on.
    QVERIFY(settings.isFuncButtonsVisible());
    QCOMPARE(settings.getLanguage(), language);
    QCOMPARE(settings.isDropAreaEnabled(), dropArea);
    QCOMPARE(settings.isCopyToCallEnabled(), copyToCall);
    QCOMPARE(settings.getAddress(), QStringLiteral("10.0.0.5"));
}

// A mode the program does not have reads as CTI only, as a missing one does,
// is noted for the log and is not written back.
void TestSettingsStore::operatingModeOutOfRange_data()
{
    // An empty line in this column stands for a file without the key. Modes 0 to 2 are the valid
    // range, so -1 and 3 test both sides of it.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("noted");

    QTest::newRow("softphone") << QByteArray("applicationMode=2") << 2 << false;
    QTest::newRow("CTI only") << QByteArray("applicationMode=0") << 0 << false;
    QTest::newRow("9") << QByteArray("applicationMode=9") << 0 << true;
    QTest::newRow("negative") << QByteArray("applicationMode=-1") << 0 << true;
    QTest::newRow("3") << QByteArray("applicationMode=3") << 0 << true;
    QTest::newRow("text") << QByteArray("applicationMode=phone") << 0 << true;
    QTest::newRow("missing") << QByteArray() << 0 << false;
}

void TestSettingsStore::operatingModeOutOfRange()
{
    QFETCH(QByteArray, line);
    QFETCH(int, mode);
    QFETCH(bool, noted);

    SettingsTestHome home;
    // An empty replacement through replaceLine alone would do for the reader, but removeLine also
    // keeps the spacing between groups.
    home.writeZcti(line.isEmpty() ? removeLine(kFullFile, "applicationMode")
                                  : replaceLine(kFullFile, "applicationMode", line));
    ScriptedMessageBoxes boxes;
    ZSettingsDialog settings{QString(), QString(), QString()};
    QCOMPARE(settings.getApplicationMode(), mode);
    // A missing mode reads as 0 without a note; a wrong one reads as 0 with exactly one. The rest
    // of the full file is valid and must add none.
    QCOMPARE(settings.readNotes().size(), noted ? 1 : 0);
    if (noted) {
        const QString note = settings.readNotes().first();
        // The note has to quote the line as it stood, for example "applicationMode=9", together
        // with the file's path, so that the log is enough to find the entry.
        QVERIFY2(note.contains(home.zctiIni()) && note.contains(QString::fromLatin1(line)), qPrintable(note));
    }
    settings.saveSettings();
    // After the save the file holds the mode in use: 9 is replaced by 0, and a missing key is
    // written as 0. The trailing newline keeps "2" from matching a longer number.
    QVERIFY(SettingsTestHome::read(home.zctiIni()).contains("applicationMode=" + QByteArray::number(mode) + "\n"));
}

// Each setting read from the file and written back: a value its setting
// can take is kept; any other (a flag of 7, a volume of 99999, an event of
// -3 or past what an int holds, a text where a number belongs) reads as the
// setting's default, as a missing one does, is noted once for the log, and
// is not written back. Before, "slimMode=-1" counted as on, "funcButtons=zz"
// hid the function buttons, and "micVol=99999", "actionType=77" and
// "event=-3" were kept and written back ("event=99999999999" as 1215752191).
void TestSettingsStore::valuesInAndOutOfRange_data()
{
    // The key is the full settings path with its group, for example "CTI/micVol". The test cuts it
    // down to the line's key and also uses it to read the written file.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("read");
    QTest::addColumn<bool>("noted");

    const struct
    {
        const char *key;
        // A null pointer means that the line is taken out, while "" means that it stays with
        // nothing after the equals sign. The two can differ: an empty "keypad" is noted, a missing
        // "funcButtons" is not. An empty volume, however, is treated as missing and not noted.
        const char *value;
        int read;
        bool noted;
    } rows[] = {
        {"GUI/slimMode", "1", 1, false},
        {"GUI/slimMode", "0", 0, false},
        {"GUI/slimMode", "-1", 0, true},
        {"GUI/slimMode", "2", 0, true},
        {"GUI/keypad", "0", 0, false},
        {"GUI/keypad", "7", 1, true},
        {"GUI/keypad", "", 1, true},
        {"GUI/funcButtons", "0", 0, false},
        {"GUI/funcButtons", "zz", 1, true},
        {"GUI/funcButtons", "-1", 1, true},
        {"GUI/funcButtons", nullptr, 1, false},
        {"GUI/visuallyImpaired", "1", 1, false},
        {"GUI/visuallyImpaired", "3", 0, true},
        {"GUI/x", "-1200", -1200, false},
        {"GUI/x", "left", 0, true},
        {"CTI/startMinimized", "1", 1, false},
        {"CTI/startMinimized", "7", 0, true},
        {"CTI/PopupCall", "1", 1, false},
        {"CTI/PopupCall", "-3", 0, true},
        {"CTI/DropArea", "5", 0, true},
        {"CTI/CopyToCall", "yes", 0, true},
        {"CTI/actionsToExten", "1", 1, false},
        {"CTI/outboundActions", "2", 0, true},
        {"CTI/importOutlookContacts", "1", 1, false},
        {"CTI/Language", "2", 2, false},
        {"CTI/Language", "7", 0, true},
        {"CTI/Language", "en", 0, true},
        {"CTI/micVol", "0", 0, false},
        {"CTI/micVol", "100", 100, false},
        {"CTI/micVol", "99999", 50, true},
        {"CTI/micVol", "", 50, false},
        {"CTI/micVol", nullptr, 50, false},
        {"CTI/spkVol", "-40", 50, true},
        {"CTI/spkVol", "loud", 50, true},
        {"ACTIONS/1/actionType", "1", 1, false},
        {"ACTIONS/1/actionType", "77", 0, true},
        {"ACTIONS/1/event", "2", 2, false},
        {"ACTIONS/1/event", "-3", 0, true},
        {"ACTIONS/1/event", "3", 0, true},
        {"ACTIONS/1/event", "99999999999", 0, true},
        {"ACTIONS/1/event", nullptr, 0, false},
    };
    // The row name is built from key and value, which tells apart the several rows for one key in
    // the test's output.
    for (const auto &row : rows) {
        const QByteArray value = row.value ? QByteArray(row.value) : QByteArray();
        const QString name = QStringLiteral("%1=%2").arg(QLatin1String(row.key),
                                                          row.value ? QLatin1String(row.value) : QLatin1String("(missing)"));
        // A single byte 0x01 marks the missing line. An empty byte array cannot do so, because it
        // compares equal to a null one and is itself a value under test.
        QTest::newRow(qPrintable(name)) << QString::fromLatin1(row.key) << (row.value ? value : QByteArray("\x01"))
                                        << row.read << row.noted;
    }
}

void TestSettingsStore::valuesInAndOutOfRange()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(int, read);
    QFETCH(bool, noted);
    const bool missing = value == "\x01";

    // The full file with one action, the value under test in place of the
    // key's line (or the line taken out).
    QByteArray file = kFullFile + "\n[ACTIONS]\n1\\event=1\n1\\actionType=0\n1\\actionText=http://crm/<callernum>\n";
    // Drops the group and turns the remaining slash into the backslash the INI format uses for
    // nested keys: "ACTIONS/1/event" becomes "1\event", and "GUI/x" becomes "x".
    QByteArray line = key.section(QLatin1Char('/'), 1).toLatin1();
    line.replace('/', '\\');
    file = missing ? removeLine(file, line) : replaceLine(file, line, line + "=" + value);
    // replaceLine says nothing when it does not find the key, so without this check a wrong key
    // would test the unchanged file and might still pass.
    if (!missing)
        QVERIFY2(file.contains("\n" + line + "=" + value + "\n"), file.constData());

    SettingsTestHome home;
    home.writeZcti(file);
    ScriptedMessageBoxes boxes;
    ZSettingsDialog settings{QString(), QString(), QString()};
    // Bad values must not stop the user with a box at the start; they go to readNotes instead.
    QVERIFY(boxes.asked().isEmpty());

    // What the program goes by.
    int mic = -1, spk = -1;
    settings.getVolumes(&mic, &spk);
    // Maps each key to the getter the program uses for it, with flags turned into 0 or 1 so that
    // one comparison fits all. The lambdas refer to the locals above, so the volumes have to be
    // fetched before one is called.
    const QMap<QString, std::function<int()>> used = {
        {"GUI/slimMode", [&] { return int(settings.isSlimMode()); }},
        {"GUI/keypad", [&] { return int(settings.isKeypadVisible()); }},
        {"GUI/funcButtons", [&] { return int(settings.isFuncButtonsVisible()); }},
        {"GUI/x", [&] { return settings.getWindowPos().x(); }},
        {"CTI/startMinimized", [&] { return int(settings.isStartMinimized()); }},
        {"CTI/PopupCall", [&] { return int(settings.isPopupEnabled()); }},
        {"CTI/DropArea", [&] { return int(settings.isDropAreaEnabled()); }},
        {"CTI/CopyToCall", [&] { return int(settings.isCopyToCallEnabled()); }},
        {"CTI/actionsToExten", [&] { return int(settings.isActionsForExtensionsEnabled()); }},
        {"CTI/outboundActions", [&] { return int(settings.isOutboundActionsEnabled()); }},
        {"CTI/Language", [&] { return settings.getLanguage(); }},
        {"CTI/micVol", [&] { return mic; }},
        {"CTI/spkVol", [&] { return spk; }},
        {"ACTIONS/1/actionType",
         [&] {
             // The file holds a single action, so the first event that has one leads to it.
             // Looking through all the events keeps this check independent of how the event itself
             // was read.
             for (int event = 0; event <= 2; ++event) {
                 if (settings.hasActionForEvent(event))
                     return settings.getActionsForEvent(event).value(0).type();
             }
             // No row expects -1, so an action that was lost on reading fails the comparison.
             return -1;
         }},
        {"ACTIONS/1/event",
         [&] {
             // For "-3" the action must turn up under event 0, the default. It is neither dropped
             // nor left under event 1, which the unmodified file gives it.
             for (int event = 0; event <= 2; ++event) {
                 if (settings.hasActionForEvent(event))
                     return event;
             }
             return -1;
         }},
    };
    // Two keys have no entry: "GUI/visuallyImpaired" is checked only through the written file, and
    // "CTI/importOutlookContacts" further down. Calling the empty function that value() returns
    // for an unknown key would throw.
    if (used.contains(key))
        QCOMPARE(used.value(key)(), read);

    // Noted once for the log, with the file and the value as it stood.
    const QStringList notes = settings.readNotes();
    // Counts the notes for the whole file, so one bad value must not cause notes about its
    // neighbours or be noted twice.
    QCOMPARE(notes.size(), noted ? 1 : 0);
    if (noted) {
        QVERIFY2(notes.first().contains(home.zctiIni()) && notes.first().contains(key + QLatin1Char('=') + QString::fromLatin1(value)),
                 qPrintable(notes.first()));
    }

    // Written back as read, at the quit's writes.
    settings.saveSettings();
    // Needed besides saveSettings, which leaves the volumes alone; without it a "micVol=99999"
    // would still stand in the file.
    settings.saveVolumes(mic, spk);
    // Constructed after both writes, so that it reads the finished file. Being a plain QSettings,
    // it checks the result without going through the dialog's own reading.
    const QSettings written(home.zctiIni(), QSettings::IniFormat);
    if (key == QLatin1String("CTI/importOutlookContacts")) {
        // The form's box, which is what the program goes by, starts from it.
        QCOMPARE(int(settings.isOutlookImportEnabled()), read);
    }
    // Compared as text, so the value must be written as a plain number: a flag as "1", not "true".
    QCOMPARE(written.value(key).toString(), QString::number(read));
}

void TestSettingsStore::commandLineOverrides()
{
    SettingsTestHome home;
    home.writeZcti(kFullFile);
    {
        // The password override is left empty here, so the stored one stays in force and can be
        // checked in the form below.
        ZSettingsDialog settings(QStringLiteral("luigi"), QString(), QStringLiteral("10.9.9.9"));
        QCOMPARE(settings.getUsername(), QStringLiteral("luigi"));
        QCOMPARE(settings.getAddress(), QStringLiteral("10.9.9.9"));
        // From here to the outbound actions flag the values come from the file: overriding the
        // user and the address must not disturb the other settings.
        QCOMPARE(settings.getApplicationMode(), 2);
        QVERIFY(settings.isStartMinimized());
        QVERIFY(settings.isPopupEnabled());
        QVERIFY(settings.isActionsForExtensionsEnabled());
        QVERIFY(!settings.isOutboundActionsEnabled());
        // The overrides never show in the form and never reach the file.
        QCOMPARE(settings.findChild<QLineEdit *>("txtUsername")->text(), QStringLiteral("mario"));
        QCOMPARE(settings.findChild<QLineEdit *>("txtPwd")->text(), QStringLiteral("Pippo\u00e9"));
        settings.saveSettings();
    }
    const QByteArray written = SettingsTestHome::read(home.zctiIni());
    QVERIFY(written.contains("user=mario\n"));
    QVERIFY(!written.contains("luigi"));
    QVERIFY(!written.contains("10.9.9.9"));

    // Without overrides the stored user is back, which shows that the overrides last only as long
    // as the dialog object they were given to.
    ZSettingsDialog again{QString(), QString(), QString()};
    QCOMPARE(again.getUsername(), QStringLiteral("mario"));
}

void TestSettingsStore::firstRunKeepsDefaults()
{
    SettingsTestHome home;
    ScriptedMessageBoxes boxes;
    // No file was written to the home, so the constructor opens its dialog and would wait there
    // for ever. This call and the recorder for the boxes therefore have to precede it.
    cancelModalDialogSoon();
    ZSettingsDialog settings{QString(), QString(), QString()};

    QCOMPARE(boxes.asked().size(), 1);
    QCOMPARE(boxes.asked().first().title, QStringLiteral("ZelvanoCTI"));
    QCOMPARE(boxes.asked().first().text,
             QStringLiteral("Sembra che sia la prima volta che si esegue ZCTI. Prego inserire i "
                            "dati di connessione al ZelvanoPBX."));
    QCOMPARE(boxes.asked().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The zeros are overwritten with 45 each, the first-run volume, as opposed to 50 for a volume
    // missing from an existing file.
    int mic = 0, spk = 0;
    settings.getVolumes(&mic, &spk);
    QCOMPARE(mic, 45);
    QCOMPARE(spk, 45);
    QCOMPARE(settings.getWindowPos(), QPoint(200, 100));
    QVERIFY(!settings.isSlimMode());
    QVERIFY(settings.isKeypadVisible());
    QVERIFY(settings.isFuncButtonsVisible());
    QVERIFY(settings.getUsername().isEmpty());
    QCOMPARE(settings.getApplicationMode(), 0);
    // Cancelled: nothing was written.
    QVERIFY(!QFileInfo::exists(home.zctiIni()));
}

void TestSettingsStore::savedText()
{
    SettingsTestHome home;
    // One key is enough to avoid the first-run dialog. It also shows that a stored value that
    // nobody sets survives the save.
    home.writeZcti("[CTI]\nuser=old\n");
    ZSettingsDialog settings{QString(), QString(), QString()};
    // The values are chosen to differ from one another, so that a swap such as x for y or width
    // for height shows up in the text.
    settings.setWindowPos(11, 22);
    settings.setWindowSize(333, 444);
    settings.setSlimMode(true);
    settings.setKeypadVisible(false);
    settings.setFuncButtonsVisible(true);
    settings.setVisuallyImpaired(true);
    settings.setApplicationMode(1);
    settings.saveSettings();

    // Booleans as 0 and 1, the password scrambled, no volumes and no header
    // states in a plain save; the empty ACTIONS group leaves no trace. The
    // INI writer orders the keys of a group by name.
    const QByteArray expected =
        "[CTI]\n"
        "CopyToCall=0\n"
        "DropArea=0\n"
        "Language=0\n"
        "MicDevice=\n"
        "PopupCall=0\n"
        "RingDevice=\n"
        "SpkDevice=\n"
        "Zaddress=\n"
        "actionsToExten=0\n"
        "applicationMode=1\n"
        "importOutlookContacts=0\n"
        "outboundActions=0\n"
        "password=\n"
        "phonePwd=\n"
        "phoneUsername=\n"
        "startMinimized=0\n"
        "user=old\n"
        "\n"
        "[GUI]\n"
        "funcButtons=1\n"
        "height=444\n"
        "keypad=0\n"
        "slimMode=1\n"
        "visuallyImpaired=1\n"
        "width=333\n"
        "x=11\n"
        "y=22\n";
    // Compares the whole file, so a new, missing or renamed key fails here. A setting added to
    // saveSettings has to be added to the expected text as well, in its place by name, with
    // capitals before small letters.
    QCOMPARE(QString::fromLatin1(SettingsTestHome::read(home.zctiIni())),
             QString::fromLatin1(expected));
}

void TestSettingsStore::actionsFromFile()
{
    SettingsTestHome home;
    home.writeZcti("[ACTIONS]\n"
                   "1\\event=0\n1\\actionType=0\n1\\actionText=http://crm/?n=<callernum>\n"
                   "2\\event=2\n2\\actionType=1\n2\\actionText=/usr/bin/logger <uid>\n"
                   "3\\event=0\n3\\actionType=1\n3\\actionText=notify <callername>\n"
                   "\n[CTI]\nuser=u\n");
    {
        // Actions 1 and 3 share event 0 and action 2 has event 2, which leaves event 1 as the one
        // without an action.
        ZSettingsDialog settings{QString(), QString(), QString()};
        QVERIFY(settings.hasActionForEvent(0));
        QVERIFY(!settings.hasActionForEvent(1));
        QVERIFY(settings.hasActionForEvent(2));
        const QList<AutomaticAction> ringing = settings.getActionsForEvent(0);
        QCOMPARE(ringing.size(), 2);
        // The arguments are text, type and event, in that order. Actions of one event keep the
        // order of their numbers in the file, here 1 before 3.
        QCOMPARE(ringing.at(0), AutomaticAction(QStringLiteral("http://crm/?n=<callernum>"), 0, 0));
        QCOMPARE(ringing.at(1), AutomaticAction(QStringLiteral("notify <callername>"), 1, 0));
        settings.saveSettings();
    }
    const QByteArray written = SettingsTestHome::read(home.zctiIni());
    // Only the first text is quoted, because it contains an equals sign, which the INI writer puts
    // in quotes. The numbers stay 1, 2, 3 over all events together; they are not counted per
    // event.
    QVERIFY2(written.startsWith("[ACTIONS]\n"
                                "1\\actionText=\"http://crm/?n=<callernum>\"\n"
                                "1\\actionType=0\n1\\event=0\n"
                                "2\\actionText=/usr/bin/logger <uid>\n"
                                "2\\actionType=1\n2\\event=2\n"
                                "3\\actionText=notify <callername>\n"
                                "3\\actionType=1\n3\\event=0\n\n"),
             written.constData());
    // QSettings adds a "size" key when a group is written through its array functions. The file is
    // expected to hold the numbered entries alone.
    QVERIFY(!written.contains("size"));

    ZSettingsDialog again{QString(), QString(), QString()};
    QCOMPARE(again.getActionsForEvent(2),
             QList<AutomaticAction>{AutomaticAction(QStringLiteral("/usr/bin/logger <uid>"), 1, 2)});
}

void TestSettingsStore::numberedEntriesWhateverTheirNumbers_data()
{
    // "written" is the exact group expected after the save, header included, and must end with a
    // newline. "notes" leaves out the file's path, which differs from home to home and is cut off
    // by the test.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QStringList>("notes");

    // An action's lines deleted by hand: action 3 was lost and an empty
    // action 2 written back at the quit.
    QTest::newRow("actions 1 and 3")
        << QByteArray("[ACTIONS]\n"
                      "1\\event=1\n1\\actionType=0\n1\\actionText=first\n"
                      "3\\event=2\n3\\actionType=1\n3\\actionText=third\n")
        << QByteArray("[ACTIONS]\n"
                      "1\\actionText=first\n1\\actionType=0\n1\\event=1\n"
                      "2\\actionText=third\n2\\actionType=1\n2\\event=2\n")
        << QStringList();
    // Favourite 5 was not shown, and an empty favourite 2 was read.
    QTest::newRow("favourites 1 and 5")
        << QByteArray("[FAVOURITES]\n1\\contact=E201\n5\\contact=E205\n")
        << QByteArray("[FAVOURITES]\n1\\contact=E201\n2\\contact=E205\n") << QStringList();
    // Sorted as text, 10 would come before 2 and 9. The expected order 202, 209, 210 holds only if
    // the entries are sorted as numbers, and they are then renumbered 1 to 3.
    QTest::newRow("numbers past 9, out of order")
        << QByteArray("[FAVOURITES]\n10\\contact=E210\n2\\contact=E202\n9\\contact=E209\n")
        << QByteArray("[FAVOURITES]\n1\\contact=E202\n2\\contact=E209\n3\\contact=E210\n") << QStringList();
    // The same trap for actions: as text "11" precedes "4". Both have the same event, so their
    // order in the file is also the order in which getActionsForEvent lists them.
    QTest::newRow("actions past 9")
        << QByteArray("[ACTIONS]\n"
                      "11\\event=0\n11\\actionType=0\n11\\actionText=eleventh\n"
                      "4\\event=0\n4\\actionType=0\n4\\actionText=fourth\n")
        << QByteArray("[ACTIONS]\n"
                      "1\\actionText=fourth\n1\\actionType=0\n1\\event=0\n"
                      "2\\actionText=eleventh\n2\\actionType=0\n2\\event=0\n")
        << QStringList();
    // Nothing empty is written back, and what was not read is noted.
    QTest::newRow("a favourite without a contact")
        << QByteArray("[FAVOURITES]\n1\\contact=E201\n2\\label=x\n3\\contact=E203\n")
        << QByteArray("[FAVOURITES]\n1\\contact=E201\n2\\contact=E203\n")
        << QStringList {QStringLiteral("FAVOURITES/2 holds no contact: not read")};
    // Action 1 is dropped, so the second one moves up and is written as number 1 with its own type
    // and event.
    QTest::newRow("an action without a text")
        << QByteArray("[ACTIONS]\n"
                      "1\\event=1\n1\\actionType=0\n"
                      "2\\event=2\n2\\actionType=1\n2\\actionText=second\n")
        << QByteArray("[ACTIONS]\n1\\actionText=second\n1\\actionType=1\n1\\event=2\n")
        << QStringList {QStringLiteral("ACTIONS/1 holds no action text: not read")};
    // A name that is not a number is left out of the list, noted, and gone after the rewrite.
    QTest::newRow("a favourite that is no numbered entry")
        << QByteArray("[FAVOURITES]\n1\\contact=E201\nextra\\contact=E299\n")
        << QByteArray("[FAVOURITES]\n1\\contact=E201\n")
        << QStringList {QStringLiteral("FAVOURITES/extra is no numbered entry: not read")};
}

// Every numbered entry of the file is read, in the order of its number
// whatever the number, and written back as 1 to n with nothing empty: the
// numbers 1 to n that other readers of the file count on.
void TestSettingsStore::numberedEntriesWhateverTheirNumbers()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, written);
    QFETCH(QStringList, notes);
    SettingsTestHome home;
    // The extra group shows that the rewrite stops at the next header.
    home.writeZcti(file + "\n[CTI]\nuser=u\n");
    {
        ZSettingsDialog settings{QString(), QString(), QString()};
        QStringList noted;
        for (const QString &note : settings.readNotes()) {
            // A note starts with the path, a colon and a space. The two extra characters are cut
            // off together with the path so that the rest can be compared with the table.
            QVERIFY2(note.startsWith(home.zctiIni() + QStringLiteral(": ")), qPrintable(note));
            noted << note.mid(home.zctiIni().size() + 2);
        }
        QCOMPARE(noted, notes);
        // The quit's save, and a favourite added and taken away again.
        settings.saveSettings();
        // Each of these two calls rewrites the favourites group at once. The added contact goes to
        // the end and is the only one of its name, so taking it away restores the same list.
        settings.addFavourite(QStringLiteral("E999"));
        settings.removeFavourite(QStringLiteral("E999"));
    }
    const QByteArray saved = SettingsTestHome::read(home.zctiIni());
    // The header line, taken from the expected text, tells where to look in the saved file, which
    // also holds other groups.
    const QByteArray group = written.left(written.indexOf('\n') + 1);
    const int start = saved.indexOf(group);
    QVERIFY2(start >= 0, saved.constData());
    // Points at the newline just before the next header. As an empty line separates the groups,
    // the cut ends after the last entry's own newline, just as the expected text does. For the
    // last group the rest of the file is taken.
    const int end = saved.indexOf("\n[", start);
    QCOMPARE(QString::fromLatin1(saved.mid(start, end < 0 ? -1 : end - start)), QString::fromLatin1(written));

    // Read again, the file gives the same entries.
    ZSettingsDialog again{QString(), QString(), QString()};
    // Whatever was worth a note is gone from the file after one save, so the next start has
    // nothing to report.
    QVERIFY(again.readNotes().isEmpty());
    if (group.startsWith("[FAVOURITES]")) {
        for (const QByteArray &line : written.split('\n')) {
            if (line.contains("contact="))
                QVERIFY2(again.isFavourite(QString::fromLatin1(line.mid(line.indexOf('=') + 1))), line.constData());
        }
    } else {
        // Picks one event that occurs in the expected text and asks only for that one; the text
        // comparison above has already covered the others.
        QVERIFY(again.hasActionForEvent(written.contains("event=1") ? 1 : written.contains("event=2") ? 2 : 0));
    }
}

void TestSettingsStore::favouritesRewriteWholeGroup()
{
    SettingsTestHome home;
    home.writeZcti("[FAVOURITES]\n1\\contact=201\n2\\contact=202\n\n[CTI]\nuser=u\n");
    ZSettingsDialog settings{QString(), QString(), QString()};
    QVERIFY(settings.isFavourite(QStringLiteral("201")));
    QVERIFY(settings.isFavourite(QStringLiteral("202")));
    QVERIFY(!settings.isFavourite(QStringLiteral("203")));

    // No saveSettings follows: adding a favourite writes the file by itself.
    settings.addFavourite(QStringLiteral("203"));
    QVERIFY(SettingsTestHome::read(home.zctiIni())
                .contains("[FAVOURITES]\n1\\contact=201\n2\\contact=202\n3\\contact=203\n"));

    // Adding does not look for duplicates: the list becomes 201, 202, 203, 201. Removing then
    // takes only the first match, which leaves 202, 203, 201.
    settings.addFavourite(QStringLiteral("201"));
    settings.removeFavourite(QStringLiteral("201"));
    const QByteArray written = SettingsTestHome::read(home.zctiIni());
    QVERIFY2(written.contains("[FAVOURITES]\n1\\contact=202\n2\\contact=203\n3\\contact=201\n"),
             written.constData());
    // Four entries shrank to three, so the old fourth one would still be there if the new entries
    // were merely written over the old group.
    QVERIFY(!written.contains("4\\contact"));
    QVERIFY(!written.contains("size"));
    // The second copy is still in the list, so the contact goes on counting as a favourite after
    // one removal.
    QVERIFY(settings.isFavourite(QStringLiteral("201")));
}

void TestSettingsStore::volumesAndTabStates()
{
    SettingsTestHome home;
    home.writeZcti(kFullFile);
    ZSettingsDialog settings{QString(), QString(), QString()};
    // The microphone comes first, the speaker second, as in getVolumes. The new values are
    // available at once and are already in the file, without a saveSettings.
    settings.saveVolumes(12, 88);
    int mic = 0, spk = 0;
    settings.getVolumes(&mic, &spk);
    QCOMPARE(mic, 12);
    QCOMPARE(spk, 88);
    QByteArray written = SettingsTestHome::read(home.zctiIni());
    QVERIFY(written.contains("micVol=12\n"));
    QVERIFY(written.contains("spkVol=88\n"));

    QStandardItemModel model(2, 3);
    QTreeView source;
    source.setModel(&model);
    // The widths differ from each other and only the first two columns are used: a tree view
    // stretches its last column, so that width depends on the view.
    source.header()->resizeSection(0, 123);
    source.header()->resizeSection(1, 77);
    const QByteArray state = source.header()->saveState();
    // The third argument is the contacts view's state, the one restoreTabState picks for a view
    // named "tvContacts".
    settings.saveTabStates(QByteArray(), QByteArray(), state, QByteArray());

    QTreeView contacts;
    // The object name decides which saved state is applied, so it has to be set before
    // restoreTabState; the model must be set too, or the header has no columns to resize.
    contacts.setObjectName(QStringLiteral("tvContacts"));
    contacts.setModel(&model);
    settings.restoreTabState(&contacts);
    QCOMPARE(contacts.header()->sectionSize(0), 123);
    QCOMPARE(contacts.header()->sectionSize(1), 77);

    QTreeView other;
    other.setObjectName(QStringLiteral("tvSomething"));
    other.setModel(&model);
    // Taken after the model is set, since that changes the header. A view with an unknown name
    // must come out exactly as it went in.
    const QByteArray before = other.header()->saveState();
    settings.restoreTabState(&other);
    QCOMPARE(other.header()->saveState(), before);

    // A plain save leaves volumes and header states alone.
    settings.saveSettings();
    written = SettingsTestHome::read(home.zctiIni());
    QVERIFY(written.contains("micVol=12\n"));
    // QSettings writes a byte array in this form, and the prefix is enough to show that the state
    // is still there.
    QVERIFY(written.contains("contTabState=\"@ByteArray("));
}

void TestSettingsStore::permissionsAfterEveryWrite()
{
    SettingsTestHome home;
    home.writeZcti(kFullFile);
    // Folder and file are first opened to group and others, so that the owner-only modes found
    // below must come from the writes.
    QFile::setPermissions(home.folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                             | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                             | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                             | QFileDevice::ExeGroup);
    QFile::setPermissions(home.zctiIni(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // QFileInfo reports the current user's rights beside the owner's, so both sets of flags have
    // to be in the expected value.
    const auto ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                           | QFileDevice::ReadUser | QFileDevice::WriteUser;
    const auto ownerFolder = ownerFile | QFileDevice::ExeOwner | QFileDevice::ExeUser;

    ZSettingsDialog settings{QString(), QString(), QString()};
    // One entry for each call that writes the file; a new writing method of the dialog belongs
    // here too.
    const std::function<void()> writes[] = {
        [&] { settings.saveSettings(); },
        [&] { settings.addFavourite(QStringLiteral("300")); },
        [&] { settings.saveVolumes(1, 2); },
        [&] { settings.saveTabStates("a", "b", "c", "d"); },
    };
    for (const auto &write : writes) {
        write();
        QCOMPARE(QFileInfo(home.zctiIni()).permissions(), ownerFile);
        QCOMPARE(QFileInfo(home.folder()).permissions(), ownerFolder);
        // Opens the file to others again, so that the next write has to restrict it by itself and
        // cannot pass on the work of the one before. The folder is opened only once, before the
        // loop.
        QFile::setPermissions(home.zctiIni(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadOther);
    }
}

void TestSettingsStore::readOnlyFileKeepsItsMode_data()
{
    QTest::addColumn<bool>("asRoot");
    QTest::newRow("its owner") << false;
    QTest::newRow("root") << true;
}

// A settings file its owner made read-only keeps that mode. The owner's
// writes fail, and the box says the file is read-only; it had been made
// writable after the failed write, so the box found no cause and the next
// start wrote over it. Root's writes go through, and the file stays
// read-only all the same (the writer's new file was 0600).
void TestSettingsStore::readOnlyFileKeepsItsMode()
{
    QFETCH(bool, asRoot);
    // Root is not held back by a file's mode, so this row makes sense only when the tests run as
    // root; otherwise it is skipped.
    if (asRoot && geteuid() != 0)
        QSKIP("only root writes a read-only file");
    SettingsTestHome home;
    home.writeZcti(kFullFile);
    // The folder stays writable for its owner, so the file's own mode is the only thing in the way
    // of a write.
    QVERIFY(QFile::setPermissions(home.folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                     | QFileDevice::ExeOwner));
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(home.zctiIni(), readOnly));

    // Filled only for the owner's row. It is declared after the home and before the dialog, so it
    // outlives the dialog and is gone before the home is cleared away. It also has to follow the
    // setting of the modes above.
    std::optional<UnprivilegedUser> owner;
    if (!asRoot) {
        owner.emplace(home);
        QVERIFY(owner->isValid());
    }
    ScriptedMessageBoxes boxes;
    ZSettingsDialog settings{QString(), QString(), QString()};
    // The full file has slimMode at 1, so the value found afterwards tells whether the write went
    // through.
    settings.setSlimMode(false);
    settings.saveSettings();
    settings.addFavourite(QStringLiteral("300"));
    settings.saveVolumes(1, 2);
    // Checked for both rows before they part: the mode must be unchanged whether the writes failed
    // or succeeded.
    QCOMPARE(SettingsTestHome::mode(home.zctiIni()), readOnly);
    const QByteArray written = SettingsTestHome::read(home.zctiIni());
    if (asRoot) {
        QVERIFY(boxes.asked().isEmpty());
        QVERIFY(written.contains("slimMode=0\n"));
        return;
    }
    // The old value proves that none of the three writes reached the file, although each was
    // tried.
    QVERIFY(written.contains("slimMode=1\n"));
    // Three writes fail but only one box appears, so the user is not told again at every later
    // write.
    QCOMPARE(boxes.asked().size(), 1);
    QVERIFY2(boxes.asked().first().text.contains(QStringLiteral("\nIl file %1 è di sola lettura.\n").arg(home.zctiIni())),
             qPrintable(boxes.asked().first().text));
}

// Creates the QApplication that the dialogs and tree views need before any test runs. The include
// after it is needed because a class with Q_OBJECT is defined in this source file itself.
QTEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
