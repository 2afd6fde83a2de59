// The settings dialog on the offscreen platform: Save with and without a
// restart, the declined restart, the first run, the address check, Cancel,
// the operating modes and a settings file that cannot be written.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QTest>

#include <sys/mount.h>
#include <sched.h>

#include "caseinsensitiveini.h"
#include "settings/passwordscramble.h"
#include "settings/zsettingsdialog.h"
#include "settingstesthome.h"

namespace {
const QByteArray kZcti = "[CTI]\n"
                         "Zaddress=10.0.0.5\n"
                         "user=mario\n"
                         "password=mbK5ubgy\n"
                         "applicationMode=1\n"
                         "Language=0\n"
                         "phoneUsername=admin\n"
                         "PopupCall=1\n";

// A mount namespace of the test's own, for file systems that refuse writes
// to root as well (read-only, full).
bool s_ownMounts = false;

// Takes its mount away again when the row ends, before its home goes.
struct MountGuard
{
    QString path;
    ~MountGuard()
    {
        if (!path.isEmpty())
            umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    }
};

const QString kSoftphoneText = QStringLiteral(
    "Cambiare i parametri del softphone richiede la chiusura di eventuali chiamate telefoniche "
    "in corso. Si è sicuri di voler applicare immediatamente le modifiche?");
const QString kRestartText = QStringLiteral(
    "I cambiamenti relativi alla tipologia di applicazione o alla lingua dell'interfaccia "
    "saranno operativi al prossimo riavvio dell'applicazione stessa. Si è sicuri di volere "
    "applicare immediatamente le modifiche e riavviare l'applicazione?");

template <typename T>
T *child(QWidget &parent, const char *name)
{
    T *w = parent.findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

void clickSave(ZSettingsDialog &d)
{
    d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

void clickCancel(ZSettingsDialog &d)
{
    d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
}

// Sets a form field by object name: line edits take the text, combo boxes
// the index written as a number.
void setField(ZSettingsDialog &d, const QString &name, const QString &value)
{
    if (auto *edit = d.findChild<QLineEdit *>(name))
        edit->setText(value);
    else if (auto *combo = d.findChild<QComboBox *>(name))
        combo->setCurrentIndex(value.toInt());
    else
        qFatal("no field %s", qPrintable(name));
}

// The states of the settings folder that keep zcti.ini from being
// written, root included: "folder" (zcti.ini is a folder), "file" (a file
// in the settings folder's place), "read-only" (the folder, with zcti.ini,
// on a read-only mount), "full" (zcti.ini on a full file system).
bool needsOwnMount(const QString &state)
{
    return state == QLatin1String("read-only") || state == QLatin1String("full");
}

void breakSettingsFolder(const QString &state, const SettingsTestHome &home, MountGuard &mounted)
{
    if (state == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(home.zctiIni()));
        return;
    }
    if (state == QLatin1String("file")) {
        QFile blocker(home.folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        return;
    }
    QVERIFY(QDir().mkpath(home.folder()));
    const QByteArray folder = QFile::encodeName(home.folder());
    if (state == QLatin1String("read-only")) {
        home.writeZcti(kZcti);
        QVERIFY(mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) == 0);
        mounted.path = home.folder();
        QVERIFY(mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0);
        return;
    }
    QVERIFY(mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k,mode=0700") == 0);
    mounted.path = home.folder();
    home.writeZcti(kZcti);
    QFile filler(home.folder() + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    for (int i = 0; i < 64 && filler.write(block) == block.size(); ++i) {
    }
}

// Puts the folder right again, as a person who was told would.
void repairSettingsFolder(const QString &state, const SettingsTestHome &home, MountGuard &mounted)
{
    if (state == QLatin1String("folder")) {
        QVERIFY(QDir().rmdir(home.zctiIni()));
    } else if (state == QLatin1String("file")) {
        QVERIFY(QFile::remove(home.folder()));
    } else if (state == QLatin1String("read-only")) {
        QVERIFY(umount2(QFile::encodeName(home.folder()).constData(), MNT_DETACH) == 0);
        mounted.path.clear();
    } else {
        QVERIFY(QFile::remove(home.folder() + QStringLiteral("/filler")));
    }
}

// The first dialog of a first run, filled in and saved as a person would;
// records that it came. Started before the dialog is made.
class FirstDialogFiller : public QObject
{
public:
    explicit FirstDialogFiller(bool save)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this, save] {
            auto *d = qobject_cast<ZSettingsDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            m_came = true;
            if (!save) {
                clickCancel(*d);
                return;
            }
            setField(*d, "txtZAddress", "10.0.0.7");
            setField(*d, "txtUsername", "anna");
            setField(*d, "txtPwd", "password");
            clickSave(*d);
        });
        m_timer.start(0);
    }
    bool came() const { return m_came; }

private:
    QTimer m_timer;
    bool m_came = false;
};
} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void formTexts();
    void fieldsNamedByTheirLabels_data();
    void fieldsNamedByTheirLabels();
    void actionsTableNamedByItsPage();
    void saveOptionOnly();
    void restartAccepted_data();
    void restartAccepted();
    void restartDeclined();
    void firstRun();
    void changeAfterCancelledFirstRunAsksToRestart();
    void invalidAddress_data();
    void invalidAddress();
    void cancelRestoresForm();
    void escapeCancelsToo();
    void execTakesFormAsStored();
    void dialogFitsTheScreen_data();
    void dialogFitsTheScreen();
    void keyboardBringsTheFieldIntoSight_data();
    void keyboardBringsTheFieldIntoSight();
    void showPassword();
    void applicationMode_data();
    void applicationMode();
    void codecList_data();
    void codecList();
    void unsavableSettingsAreToldOnce_data();
    void unsavableSettingsAreToldOnce();
    void unsavedSettingsOutliveARestart_data();
    void unsavedSettingsOutliveARestart();
    void damagedFileIsWrittenWithoutABox_data();
    void damagedFileIsWrittenWithoutABox();
};

// Each field of the dialog is named by the label beside it, not by the
// title of its group. A drop-down list is named by its value on this
// desktop (the toolkit's rule for screen readers here): its label reaches
// the reader as the list's "labelled by" relation, first of all.
void TestSettingsDialog::fieldsNamedByTheirLabels_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::newRow("PBX address") << "txtZAddress" << "Indirizzo IP ZelvanoPBX";
    QTest::newRow("user") << "txtUsername" << "Username ZCTI";
    QTest::newRow("password") << "txtPwd" << "Password ZCTI";
    QTest::newRow("phone user") << "txtPhoneUsername" << "Username telefono:";
    QTest::newRow("phone password") << "txtPhonePwd" << "Password telefono:";
    QTest::newRow("action") << "txtAction" << "Azione";
    QTest::newRow("codecs") << "txtCodec" << "Preferenze Codec Audio";
    QTest::newRow("language list") << "cbLanguage" << "Seleziona lingua";
    QTest::newRow("mode list") << "cbAppMode" << "Selezionare la modalità di utilizzo";
    QTest::newRow("event list") << "cbActionEvent" << "Evento";
    QTest::newRow("action type list") << "cbActionType" << "Tipologia di azione";
    QTest::newRow("address list") << "cbIpAddresses" << "IP locale utilizzato";
    QTest::newRow("speaker list") << "cbSpkDev" << "Device per lo speaker";
    QTest::newRow("microphone list") << "cbMicDev" << "Device per il microfono";
    QTest::newRow("ringer list") << "cbRingDev" << "Device per la suoneria";
}

void TestSettingsDialog::fieldsNamedByTheirLabels()
{
    QFETCH(QString, field);
    QFETCH(QString, label);
    SettingsTestHome home;
    home.writeZcti(kZcti);
    ZSettingsDialog d{QString(), QString(), QString()};
    // The action's fields wait for an action to edit, as before.
    QVERIFY(!child<QGroupBox>(d, "gbSetAction")->isEnabled());
    // The page's scroll area is no stop of the Tab chain with nothing to say.
    QCOMPARE(child<QScrollArea>(d, "mainTabScroll")->focusPolicy(), Qt::NoFocus);
    auto *w = d.findChild<QWidget *>(field);
    QVERIFY(w);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(w);
    const auto labels = accessible->relations(QAccessible::Label);

    QVERIFY(!labels.isEmpty());
    QCOMPARE(labels.first().first->text(QAccessible::Name), label);
    if (qobject_cast<QLineEdit *>(w))
        QCOMPARE(accessible->text(QAccessible::Name), label);
}

// The table of automatic actions is named by its page: a screen reader
// heard a nameless table whose columns say only "E" and "T.A.".
void TestSettingsDialog::actionsTableNamedByItsPage()
{
    SettingsTestHome home;
    home.writeZcti(kZcti);
    ZSettingsDialog d{QString(), QString(), QString()};
    auto *table = child<QTableView>(d, "tbEventsAction");
    auto *tabs = child<QTabWidget>(d, "tabZctiSettings");
    const QString page = tabs->tabText(tabs->indexOf(child<QWidget>(d, "tab")));
    QCOMPARE(page, QStringLiteral("Azioni automatiche"));
    QCOMPARE(QAccessible::queryAccessibleInterface(table)->text(QAccessible::Name), page);
    // The columns keep their own short titles.
    QCOMPARE(table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("E"));
    QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("T.A."));
    d.retranslate();
    QCOMPARE(QAccessible::queryAccessibleInterface(table)->text(QAccessible::Name), page);
}

void TestSettingsDialog::formTexts()
{
    SettingsTestHome home;
    home.writeZcti(kZcti);
    ZSettingsDialog d{QString(), QString(), QString()};
    QCOMPARE(d.windowTitle(), QStringLiteral("Impostazioni"));
    QCOMPARE(child<QLabel>(d, "lblVers")->text(), QStringLiteral("Vers. 2.1.643.0"));
    auto *box = d.findChild<QDialogButtonBox *>();
    QCOMPARE(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Salva"));
    QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annulla"));
    QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(d.windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(d.windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(child<QCheckBox>(d, "chkDropArea")->toolTip().startsWith(
        QStringLiteral("Se abilitato l'applicazione innesca una chiamata\n")));
    QCOMPARE(child<QLineEdit>(d, "txtPwd")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>(d, "txtPwd")->text(), QStringLiteral("Pippo\u00e9"));
    d.retranslate();
    QCOMPARE(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Salva"));
    QCOMPARE(child<QLabel>(d, "lblVers")->text(), QStringLiteral("Vers. 2.1.643.0"));
}

void TestSettingsDialog::saveOptionOnly()
{
    SettingsTestHome home;
    home.writeZcti(kZcti);
    ScriptedMessageBoxes boxes;
    ZSettingsDialog d{QString(), QString(), QString()};
    QVERIFY(!d.isStartMinimized());
    QSignalSpy services(&d, &ZSettingsDialog::sigZctiServicesChanged);
    QSignalSpy audio(&d, &ZSettingsDialog::sigAudioDeviceChanged);
    QSignalSpy restart(&d, &ZSettingsDialog::sigRestartRequested);

    d.show();
    child<QCheckBox>(d, "cbStartMinimized")->setChecked(true);
    clickSave(d);

    QVERIFY(boxes.asked().isEmpty());
    QCOMPARE(services.count(), 1);
    QCOMPARE(audio.count(), 0);
    QCOMPARE(restart.count(), 0);
    QVERIFY(d.isHidden());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(d.isStartMinimized());
    QVERIFY(SettingsTestHome::read(home.zctiIni()).contains("startMinimized=1\n"));
}

void TestSettingsDialog::restartAccepted_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("user") << "txtUsername" << "luigi" << kSoftphoneText << QByteArray("user=luigi\n");
    QTest::newRow("address") << "txtZAddress" << "10.0.0.6" << kSoftphoneText
                             << QByteArray("Zaddress=10.0.0.6\n");
    QTest::newRow("password") << "txtPwd" << "nuova" << kSoftphoneText
                              << ("password=\"" + scramblePassword("nuova").toLatin1() + "\"\n");
    QTest::newRow("desk-phone user") << "txtPhoneUsername" << "root" << kSoftphoneText
                                     << QByteArray("phoneUsername=root\n");
    QTest::newRow("desk-phone password") << "txtPhonePwd" << "0000" << kSoftphoneText
                                         << ("phonePwd=\"" + scramblePassword("0000").toLatin1() + "\"\n");
    QTest::newRow("operating mode") << "cbAppMode" << "2" << kRestartText
                                    << QByteArray("applicationMode=2\n");
    QTest::newRow("language") << "cbLanguage" << "2" << kRestartText << QByteArray("Language=2\n");
}

void TestSettingsDialog::restartAccepted()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, question);
    QFETCH(QByteArray, written);

    SettingsTestHome home;
    home.writeZcti(kZcti);
    ScriptedMessageBoxes boxes;
    boxes.answer(QMessageBox::Yes);
    ZSettingsDialog d{QString(), QString(), QString()};
    QSignalSpy restart(&d, &ZSettingsDialog::sigRestartRequested);
    QSignalSpy services(&d, &ZSettingsDialog::sigZctiServicesChanged);
    QSignalSpy finished(&d, &QDialog::finished);

    d.show();
    setField(d, field, value);
    clickSave(d);

    QCOMPARE(boxes.asked().size(), 1);
    const ZMessageBoxes::Request &asked = boxes.asked().first();
    QCOMPARE(asked.icon, QMessageBox::Question);
    QVERIFY(asked.parent == nullptr);
    QCOMPARE(asked.title, QStringLiteral("Modificati i parametri principali del ZCTI."));
    QCOMPARE(asked.text, question);
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(asked.buttonTexts.size(), 2);
    QCOMPARE(asked.buttonTexts.at(0).second, QStringLiteral("Salva e riavvia"));
    QCOMPARE(asked.buttonTexts.at(1).second, QStringLiteral("Annulla"));

    QCOMPARE(restart.count(), 1);
    QCOMPARE(restart.first().first().toBool(), true);
    QCOMPARE(services.count(), 0);
    QVERIFY(d.isHidden());
    QCOMPARE(finished.count(), 0);  // hidden, neither accepted nor rejected
    const QByteArray file = SettingsTestHome::read(home.zctiIni());
    QVERIFY2(file.contains(written), file.constData());
}

void TestSettingsDialog::restartDeclined()
{
    SettingsTestHome home;
    home.writeZcti(kZcti);
    const QByteArray before = SettingsTestHome::read(home.zctiIni());
    ScriptedMessageBoxes boxes;
    boxes.answer(QMessageBox::No);
    ZSettingsDialog d{QString(), QString(), QString()};
    QSignalSpy restart(&d, &ZSettingsDialog::sigRestartRequested);
    QSignalSpy services(&d, &ZSettingsDialog::sigZctiServicesChanged);

    d.show();
    setField(d, "txtZAddress", "10.0.0.99");
    setField(d, "txtUsername", "luigi");
    setField(d, "txtPhonePwd", "guess");
    setField(d, "cbLanguage", "1");
    child<QCheckBox>(d, "rbCopy2CallEnabled")->setChecked(true);
    clickSave(d);

    QCOMPARE(boxes.asked().size(), 1);
    QCOMPARE(boxes.asked().first().text, kRestartText);
    QCOMPARE(restart.count(), 0);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(d.isHidden());
    // Nothing saved; the option change is in effect and announced.
    QCOMPARE(SettingsTestHome::read(home.zctiIni()), before);
    QCOMPARE(services.count(), 1);
    QVERIFY(d.isCopyToCallEnabled());
    // The declined values are gone from the form and from every accessor.
    QCOMPARE(d.getUsername(), QStringLiteral("mario"));
    QCOMPARE(d.getAddress(), QStringLiteral("10.0.0.5"));
    QCOMPARE(d.getLanguage(), 0);
    QCOMPARE(child<QLineEdit>(d, "txtZAddress")->text(), QStringLiteral("10.0.0.5"));
    QCOMPARE(child<QLineEdit>(d, "txtUsername")->text(), QStringLiteral("mario"));
    QCOMPARE(child<QLineEdit>(d, "txtPhonePwd")->text(), QString());
    QCOMPARE(child<QComboBox>(d, "cbLanguage")->currentIndex(), 0);

    // ... so a later write of the engine file or save does not pick them up.
    d.writeEngineSettings(QStringLiteral("mario"), QStringLiteral("201"), QStringLiteral("pw"),
                          QStringLiteral("192.0.2.7"));
    QCOMPARE(CaseInsensitiveIni(home.orxIni()).text(QStringLiteral("sip_defaults/proxyip")),
             QStringLiteral("10.0.0.5"));
    boxes.clear();
    d.show();
    clickSave(d);
    QVERIFY(boxes.asked().isEmpty());
    const QByteArray saved = SettingsTestHome::read(home.zctiIni());
    QVERIFY(saved.contains("user=mario\n"));
    QVERIFY(saved.contains("Zaddress=10.0.0.5\n"));
    QVERIFY(saved.contains("CopyToCall=1\n"));
}

void TestSettingsDialog::firstRun()
{
    SettingsTestHome home;
    ScriptedMessageBoxes boxes;
    bool filled = false;
    QStringList actionColumns;
    QObject answer; // the posted answer goes with it, should no dialog come
    QTimer::singleShot(0, &answer, [&] {
        auto *d = qobject_cast<ZSettingsDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        // The automatic actions page of the first dialog has its columns
        // (it showed a bare box without headers).
        if (const QAbstractItemModel *actions = child<QTableView>(*d, "tbEventsAction")->model()) {
            for (int column = 0; column < actions->columnCount(); ++column)
                actionColumns << actions->headerData(column, Qt::Horizontal).toString();
        }
        setField(*d, "txtZAddress", "10.0.0.7");
        setField(*d, "txtUsername", "anna");
        setField(*d, "txtPwd", "password");
        setField(*d, "cbAppMode", "2");
        filled = true;
        clickSave(*d);
    });
    ZSettingsDialog d{QString(), QString(), QString()};
    QSignalSpy restart(&d, &ZSettingsDialog::sigRestartRequested);

    QVERIFY(filled);
    QCOMPARE(actionColumns, QStringList({QStringLiteral("E"), QStringLiteral("T.A."), QStringLiteral("Azione")}));
    // Only the greeting; no restart question on a first run.
    QCOMPARE(boxes.asked().size(), 1);
    QCOMPARE(boxes.asked().first().icon, QMessageBox::Information);
    QCOMPARE(restart.count(), 0);
    QCOMPARE(d.getUsername(), QStringLiteral("anna"));
    QCOMPARE(d.getAddress(), QStringLiteral("10.0.0.7"));
    QCOMPARE(d.getApplicationMode(), 2);
    QCOMPARE(d.passwordMd5(), QStringLiteral("5f4dcc3b5aa765d61d8327deb882cf99"));
    // The form went on to the main window with the data just entered.
    QCOMPARE(child<QLineEdit>(d, "txtUsername")->text(), QStringLiteral("anna"));
    QVERIFY(d.isPopupEnabled());

    const QByteArray file = SettingsTestHome::read(home.zctiIni());
    QVERIFY(file.contains("user=anna\n"));
    QVERIFY(file.contains("Zaddress=10.0.0.7\n"));
    QVERIFY(file.contains("applicationMode=2\n"));
    QCOMPARE(unscramblePassword(QSettings(home.zctiIni(), QSettings::IniFormat)
                                    .value(QStringLiteral("CTI/password"))
                                    .toString()),
             QStringLiteral("password"));
    QCOMPARE(QFileInfo(home.zctiIni()).permissions(),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                 | QFileDevice::WriteUser);
    QCOMPARE(QFileInfo(home.folder()).permissions(),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                 | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);

    // A second run reads the file and asks nothing.
    boxes.clear();
    ZSettingsDialog second{QString(), QString(), QString()};
    QVERIFY(boxes.asked().isEmpty());
    QCOMPARE(second.getUsername(), QStringLiteral("anna"));

    // Saving a change now asks about the restart again.
    boxes.answer(QMessageBox::No);
    second.show();
    setField(second, "txtUsername", "bruno");
    clickSave(second);
    QCOMPARE(boxes.asked().size(), 1);
}

// The first dialog cancelled, the program runs on the command-line data;
// a mode chosen later in the settings takes the restart it needs, as it does
// after a first dialog that was saved (it was saved with no question and
// never applied: the window stayed in the mode it started in).
void TestSettingsDialog::changeAfterCancelledFirstRunAsksToRestart()
{
    SettingsTestHome home;
    ScriptedMessageBoxes boxes;
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<ZSettingsDialog *>(QApplication::activeModalWidget()))
            clickCancel(*d);
    });
    ZSettingsDialog d{QStringLiteral("bob"), QStringLiteral("secret"), QStringLiteral("10.0.0.9")};
    QCOMPARE(boxes.asked().size(), 1);
    QCOMPARE(d.getApplicationMode(), 0);
    QSignalSpy restart(&d, &ZSettingsDialog::sigRestartRequested);

    // The form keeps the command-line values out of its fields: Save first
    // finds the address missing.
    boxes.clear();
    d.show();
    setField(d, "cbAppMode", "1");
    clickSave(d);
    QCOMPARE(boxes.asked().size(), 1);
    QCOMPARE(boxes.asked().first().title, QStringLiteral("Errore di indirizzamento"));
    QVERIFY(d.isVisible());

    boxes.clear();
    boxes.answer(QMessageBox::Yes);
    setField(d, "txtZAddress", "10.0.0.9");
    setField(d, "txtUsername", "bob");
    setField(d, "txtPwd", "secret");
    clickSave(d);
    QCOMPARE(boxes.asked().size(), 1);
    QCOMPARE(boxes.asked().first().text, kRestartText);
    QCOMPARE(restart.count(), 1);
    QVERIFY(SettingsTestHome::read(home.zctiIni()).contains("applicationMode=1\n"));
}

void TestSettingsDialog::invalidAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("letters as separators") << "10a0b0c5";
    QTest::newRow("octet too large") << "300.1.1.1";
    QTest::newRow("empty") << "";
}

void TestSettingsDialog::invalidAddress()
{
    QFETCH(QString, address);
    SettingsTestHome home;
    home.writeZcti(kZcti);
    const QByteArray before = SettingsTestHome::read(home.zctiIni());
    ScriptedMessageBoxes boxes;
    ZSettingsDialog d{QString(), QString(), QString()};
    QSignalSpy finished(&d, &QDialog::finished);

    d.show();
    setField(d, "txtZAddress", address);
    setField(d, "txtUsername", "luigi");
    clickSave(d);

    QCOMPARE(boxes.asked().size(), 1);
    QCOMPARE(boxes.asked().first().icon, QMessageBox::Warning);
    QVERIFY(boxes.asked().first().parent == &d);
    QCOMPARE(boxes.asked().first().title, QStringLiteral("Errore di indirizzamento"));
    QCOMPARE(boxes.asked().first().text,
             QStringLiteral("L'indirizzo IP fornito per il ZelvanoPBX non è in un formato valido"));
    QVERIFY(d.isVisible());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(child<QLineEdit>(d, "txtZAddress")->text(), QStringLiteral("10.0.0.5"));
    QCOMPARE(SettingsTestHome::read(home.zctiIni()), before);
}

void TestSettingsDialog::cancelRestoresForm()
{
    SettingsTestHome home;
    home.writeZcti(kZcti);
    const QByteArray before = SettingsTestHome::read(home.zctiIni());
    ScriptedMessageBoxes boxes;
    ZSettingsDialog d{QString(), QString(), QString()};
    QSignalSpy services(&d, &ZSettingsDialog::sigZctiServicesChanged);
    d.show();
    setField(d, "txtUsername", "luigi");
    child<QCheckBox>(d, "chkPopup")->setChecked(false);
    child<QGroupBox>(d, "gbSetAction")->setEnabled(true);
    clickCancel(d);

    QVERIFY(boxes.asked().isEmpty());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(d.isHidden());
    QCOMPARE(child<QLineEdit>(d, "txtUsername")->text(), QStringLiteral("mario"));
    QVERIFY(child<QCheckBox>(d, "chkPopup")->isChecked());
    QVERIFY(!child<QGroupBox>(d, "gbSetAction")->isEnabled());
    QVERIFY(d.isPopupEnabled());
    QCOMPARE(services.count(), 0);
    QCOMPARE(SettingsTestHome::read(home.zctiIni()), before);
}

void TestSettingsDialog::escapeCancelsToo()
{
    SettingsTestHome home;
    home.writeZcti(kZcti);
    ZSettingsDialog d{QString(), QString(), QString()};
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    setField(d, "txtUsername", "luigi");
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(d.isHidden());
    QCOMPARE(child<QLineEdit>(d, "txtUsername")->text(), QStringLiteral("mario"));
}

void TestSettingsDialog::execTakesFormAsStored()
{
    SettingsTestHome home;
    home.writeZcti(kZcti);
    ScriptedMessageBoxes boxes;
    ZSettingsDialog d{QString(), QString(), QString()};
    QTimer::singleShot(0, &d, [&d] { clickSave(d); });
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    QVERIFY(boxes.asked().isEmpty());
    QVERIFY(SettingsTestHome::read(home.zctiIni()).contains("user=mario\n"));
}

void TestSettingsDialog::dialogFitsTheScreen_data()
{
    QTest::addColumn<bool>("firstRun");
    QTest::newRow("opened from the menu") << false;
    QTest::newRow("first run") << true;
}

// The main page needs more height than a low screen has (the offscreen
// screen is 800 x 600; a 1366 x 768 laptop showed the same): the dialog
// stays on the screen with Salva and Annulla, and the page scrolls to its
// last field. The dialog used to be as high as the whole page, its buttons
// below the screen's edge.
void TestSettingsDialog::dialogFitsTheScreen()
{
    QFETCH(bool, firstRun);
    SettingsTestHome home;
    if (!firstRun)
        home.writeZcti(kZcti);
    ScriptedMessageBoxes boxes;
    bool seen = false;
    QRect area;
    QRect frame;
    QRect save;
    QRect cancel;
    QRect lastField;
    const auto globalRect = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    QObject answer; // the posted answer goes with it, should no dialog come
    QTimer::singleShot(0, &answer, [&] {
        auto *d = qobject_cast<ZSettingsDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        seen = true;
        area = d->screen()->availableGeometry();
        frame = d->frameGeometry();
        auto *buttons = d->findChild<QDialogButtonBox *>();
        save = globalRect(buttons->button(QDialogButtonBox::Ok));
        cancel = globalRect(buttons->button(QDialogButtonBox::Cancel));
        QWidget *last = child<QCheckBox>(*d, "chkShowPass");
        for (QWidget *w = last->parentWidget(); w; w = w->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
                scroll->ensureWidgetVisible(last);
                break;
            }
        }
        // Whole: not clipped by the page around it.
        if (last->visibleRegion() == QRegion(last->rect()))
            lastField = globalRect(last);
        clickCancel(*d);
    });
    ZSettingsDialog d{QString(), QString(), QString()};
    if (!firstRun)
        d.exec();

    QVERIFY(seen);
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("dialog %1,%2 %3x%4 on a screen of %5x%6")
                                                  .arg(frame.x()).arg(frame.y()).arg(frame.width())
                                                  .arg(frame.height()).arg(area.width()).arg(area.height())));
    QVERIFY(area.contains(save));
    QVERIFY(area.contains(cancel));
    QVERIFY(!lastField.isEmpty());
    QVERIFY(area.contains(lastField));
}

void TestSettingsDialog::keyboardBringsTheFieldIntoSight_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("field");
    QTest::newRow("Tab from the tabs to the first field") << false << "tabs" << "cbLanguage";
    QTest::newRow("Shift+Tab from Salva to the last field") << true << "save" << "chkShowPass";
}

// On a screen too low for the whole page, the keyboard entering the page
// from outside it (the tabs above, the buttons below) finds its field in
// sight. The page scrolled to the field only when Tab moved from a field of
// the page itself: from the tabs, the language list took the keyboard above
// the visible part of the page, and a keyboard user saw no field with it.
void TestSettingsDialog::keyboardBringsTheFieldIntoSight()
{
    QFETCH(bool, backwards);
    QFETCH(QString, from);
    QFETCH(QString, field);
    SettingsTestHome home;
    home.writeZcti(kZcti);
    ZSettingsDialog d{QString(), QString(), QString()};
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    auto *page = child<QScrollArea>(d, "mainTabScroll");
    QScrollBar *bar = page->verticalScrollBar();
    QVERIFY2(bar->maximum() > 0, "the page fits the screen: nothing to scroll");
    // The page scrolled away from the field.
    bar->setValue(backwards ? bar->minimum() : bar->maximum());
    QWidget *start = from == QLatin1String("tabs")
        ? static_cast<QWidget *>(child<QTabWidget>(d, "tabZctiSettings")->tabBar())
        : static_cast<QWidget *>(d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    start->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), start);
    QTest::keyClick(start, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QWidget *reached = QApplication::focusWidget();
    QCOMPARE(reached->objectName(), field);
    QCOMPARE(reached->visibleRegion(), QRegion(reached->rect()));
}

void TestSettingsDialog::showPassword()
{
    SettingsTestHome home;
    home.writeZcti(kZcti);
    ZSettingsDialog d{QString(), QString(), QString()};
    auto *show = child<QCheckBox>(d, "chkShowPass");
    show->click();
    QCOMPARE(child<QLineEdit>(d, "txtPwd")->echoMode(), QLineEdit::Normal);
    show->click();
    QCOMPARE(child<QLineEdit>(d, "txtPwd")->echoMode(), QLineEdit::Password);
}

void TestSettingsDialog::applicationMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("softphone");
    QTest::addColumn<bool>("deskPhone");
    QTest::addColumn<bool>("dropArea");
    QTest::newRow("CTI only") << 0 << false << false << false;
    QTest::newRow("desk phone") << 1 << false << true << true;
    QTest::newRow("softphone") << 2 << true << false << true;
}

void TestSettingsDialog::applicationMode()
{
    QFETCH(int, mode);
    QFETCH(bool, softphone);
    QFETCH(bool, deskPhone);
    QFETCH(bool, dropArea);
    SettingsTestHome home;
    home.writeZcti(kZcti + "DropArea=1\n");
    ZSettingsDialog d{QString(), QString(), QString()};
    QVERIFY(d.isDropAreaEnabled());

    d.setApplicationMode(mode);
    QCOMPARE(child<QComboBox>(d, "cbAppMode")->currentIndex(), mode);
    QCOMPARE(d.getApplicationMode(), mode);
    QCOMPARE(child<QGroupBox>(d, "zPhoneGb")->isEnabled(), softphone);
    QCOMPARE(child<QGroupBox>(d, "gbPhoneAccount")->isEnabled(), deskPhone);
    QCOMPARE(child<QCheckBox>(d, "chkDropArea")->isEnabled(), dropArea);
    QCOMPARE(child<QCheckBox>(d, "cbOutlookImport")->isEnabled(), dropArea);
    QCOMPARE(child<QCheckBox>(d, "chkDropArea")->isChecked(), dropArea);
    QCOMPARE(d.isDropAreaEnabled(), dropArea);
    QVERIFY(child<QCheckBox>(d, "rbCopy2CallEnabled")->isEnabled());
    QVERIFY(!d.isOutlookImportEnabled());
}

void TestSettingsDialog::codecList_data()
{
    QTest::addColumn<QString>("codecs");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << "1.    |";
    QTest::newRow("one") << "alaw" << "1. alaw   |";
    QTest::newRow("three") << "alaw,gsm,ulaw" << "1. alaw   |2. gsm   |3. ulaw   |";
}

void TestSettingsDialog::codecList()
{
    QFETCH(QString, codecs);
    QFETCH(QString, shown);
    SettingsTestHome home;
    home.writeZcti(kZcti);
    ZSettingsDialog d{QString(), QString(), QString()};
    d.setCodecList(QStringLiteral("old,stuff"));
    d.setCodecList(codecs);
    QCOMPARE(child<QLineEdit>(d, "txtCodec")->text(), shown);
    // The order comes from the exchange and is only shown: typing into the
    // field changed nothing anywhere.
    QVERIFY(child<QLineEdit>(d, "txtCodec")->isReadOnly());
}

void TestSettingsDialog::unsavableSettingsAreToldOnce_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("firstRun");
    // What the box names as the cause; %1 is the settings folder.
    QTest::addColumn<QString>("cause");
    // The user the run goes on with: read from the file, or entered in the
    // first dialog.
    QTest::addColumn<QString>("user");
    // The file is there and cannot be read: told as the window starts.
    QTest::addColumn<bool>("unreadable");

    QTest::newRow("zcti.ini is a folder")
        << "folder" << false << "%1/zcti.ini è una cartella, non un file." << "" << true;
    QTest::newRow("a file in the settings folder's place")
        << "file" << true << "%1 non è una cartella." << "anna" << false;
    QTest::newRow("settings folder cannot be written")
        << "read-only" << false << "La cartella %1 non è accessibile in scrittura." << "mario" << false;
    QTest::newRow("full disk") << "full" << false << "Il disco della cartella %1 è pieno." << "mario" << false;
}

// A settings file that cannot be written (a folder left by a start with
// sudo, a full disk) is told once a run, with the file and the cause, and
// each failed write is noted for the log; the values set stay in force and
// the file keeps what it had. One that cannot be read either is told as the
// window starts, as the program would run on defaults. Before, every
// failure went unseen: the first dialog came again at each start, or the
// window came up without its address, and what was set was lost.
void TestSettingsDialog::unsavableSettingsAreToldOnce()
{
    QFETCH(QString, state);
    QFETCH(bool, firstRun);
    QFETCH(QString, cause);
    QFETCH(QString, user);
    QFETCH(bool, unreadable);

    SettingsTestHome home;
    MountGuard mounted;
    if (needsOwnMount(state) && !s_ownMounts)
        QSKIP("a file system of the test's own needs root");
    breakSettingsFolder(state, home, mounted);
    if (QTest::currentTestFailed())
        return;
    const QByteArray before = SettingsTestHome::read(home.zctiIni());

    ScriptedMessageBoxes boxes;
    const FirstDialogFiller firstDialog(true);
    ZSettingsDialog d{QString(), QString(), QString()};
    QCOMPARE(firstDialog.came(), firstRun);
    QSignalSpy noted(&d, &ZSettingsDialog::sigSettingsNotSaved);
    const int toldAtStart = int(boxes.asked().size()) - (firstRun ? 1 : 0);
    QCOMPARE(toldAtStart, (firstRun || unreadable) ? 1 : 0);
    QCOMPARE(d.readNotes().size(), unreadable ? 1 : 0);
    if (unreadable) {
        QVERIFY2(d.readNotes().first().startsWith(home.zctiIni() + QStringLiteral(": the file cannot be read")),
                 qPrintable(d.readNotes().first()));
    }

    // What the window writes as it goes and at its quit.
    d.addFavourite(QStringLiteral("201"));
    d.saveVolumes(30, 70);
    d.setWindowSize(640, 480);
    d.saveTabStates("fav", "ext", "cont", "cdr");
    d.saveSettings();

    QList<ZMessageBoxes::Request> told;
    for (const ZMessageBoxes::Request &r : boxes.asked()) {
        if (r.icon != QMessageBox::Information) // the first run's greeting
            told << r;
    }
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().icon, QMessageBox::Warning);
    QCOMPARE(told.first().title,
             unreadable ? QStringLiteral("ZelvanoCTI - Impostazioni non leggibili")
                        : QStringLiteral("ZelvanoCTI - Impostazioni non salvate"));
    const QString opening = unreadable ? QStringLiteral("Non è possibile leggere le impostazioni dal file %1.\n%2")
                                       : QStringLiteral("Non è possibile salvare le impostazioni nel file %1.\n%2");
    QVERIFY2(told.first().text.startsWith(opening.arg(home.zctiIni(), cause.arg(home.folder()))),
             qPrintable(told.first().text));

    const int failedWrites = 4 + (firstRun ? 1 : 0);
    QCOMPARE(noted.size(), 4);
    QCOMPARE(d.writeNotes().size(), failedWrites);
    for (const QString &note : d.writeNotes())
        QVERIFY2(note.startsWith(QStringLiteral("The settings file %1 cannot be written").arg(home.zctiIni())),
                 qPrintable(note));

    // The run goes on with what was set.
    QVERIFY(d.isFavourite(QStringLiteral("201")));
    int mic = 0;
    int spk = 0;
    d.getVolumes(&mic, &spk);
    QCOMPARE(mic, 30);
    QCOMPARE(spk, 70);
    QCOMPARE(d.getWindowSize(), QSize(640, 480));
    QCOMPARE(d.getUsername(), user);
    QCOMPARE(SettingsTestHome::read(home.zctiIni()), before);
}

void TestSettingsDialog::unsavedSettingsOutliveARestart_data()
{
    unsavableSettingsAreToldOnce_data();
}

// "Salva e riavvia" with a settings file that cannot be written: the window
// the restart builds in the same process goes on with what was saved, not
// with the file's old values (or the first dialog again), without a second
// box; once the folder is put right, the next write stores it all. Before,
// the restart came back with the old language and address, or with the
// first dialog.
void TestSettingsDialog::unsavedSettingsOutliveARestart()
{
    QFETCH(QString, state);
    QFETCH(bool, firstRun);
    QFETCH(QString, user);

    SettingsTestHome home;
    MountGuard mounted;
    if (needsOwnMount(state) && !s_ownMounts)
        QSKIP("a file system of the test's own needs root");
    breakSettingsFolder(state, home, mounted);
    if (QTest::currentTestFailed())
        return;
    const QByteArray before = SettingsTestHome::read(home.zctiIni());

    ScriptedMessageBoxes boxes;
    {
        const FirstDialogFiller firstDialog(true);
        ZSettingsDialog first{QString(), QString(), QString()};
        QCOMPARE(firstDialog.came(), firstRun);
        QSignalSpy restart(&first, &ZSettingsDialog::sigRestartRequested);
        first.show();
        setField(first, "txtZAddress", "10.0.0.8");
        setField(first, "cbLanguage", "1");
        boxes.answer(QMessageBox::Yes);
        clickSave(first);
        QCOMPARE(restart.count(), 1);
        // The window's quit before the restart.
        first.addFavourite(QStringLiteral("201"));
        first.setWindowSize(640, 480);
        first.saveSettings();
    }
    int told = 0;
    for (const ZMessageBoxes::Request &r : boxes.asked())
        told += r.icon == QMessageBox::Warning ? 1 : 0;
    QCOMPARE(told, 1);

    boxes.clear();
    const FirstDialogFiller firstDialogAgain(false);
    ZSettingsDialog restarted{QString(), QString(), QString()};
    QVERIFY(!firstDialogAgain.came());
    QCOMPARE(restarted.getLanguage(), 1);
    QCOMPARE(restarted.getAddress(), QStringLiteral("10.0.0.8"));
    QCOMPARE(restarted.getUsername(), user);
    QVERIFY(restarted.isFavourite(QStringLiteral("201")));
    QCOMPARE(restarted.getWindowSize(), QSize(640, 480));
    QCOMPARE(child<QComboBox>(restarted, "cbLanguage")->currentIndex(), 1);
    restarted.saveVolumes(30, 70);
    QVERIFY(boxes.asked().isEmpty());
    QCOMPARE(restarted.writeNotes().size(), 1);
    QCOMPARE(SettingsTestHome::read(home.zctiIni()), before);

    repairSettingsFolder(state, home, mounted);
    if (QTest::currentTestFailed())
        return;
    restarted.addFavourite(QStringLiteral("202"));
    QCOMPARE(restarted.writeNotes().size(), 1);
    QSettings stored(home.zctiIni(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("CTI/Language")).toInt(), 1);
    QCOMPARE(stored.value(QStringLiteral("CTI/Zaddress")).toString(), QStringLiteral("10.0.0.8"));
    QCOMPARE(stored.value(QStringLiteral("CTI/user")).toString(), user);
    QCOMPARE(stored.value(QStringLiteral("CTI/micVol")).toInt(), 30);
    QCOMPARE(stored.value(QStringLiteral("GUI/width")).toInt(), 640);
    QCOMPARE(stored.value(QStringLiteral("FAVOURITES/1/contact")).toString(), QStringLiteral("201"));
    QCOMPARE(stored.value(QStringLiteral("FAVOURITES/2/contact")).toString(), QStringLiteral("202"));
    QCOMPARE(QFileInfo(home.zctiIni()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

void TestSettingsDialog::damagedFileIsWrittenWithoutABox_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("a group left open") << QByteArray("[CTI\nuser=mario\n[GUI]\nx=5\n");
    QTest::newRow("bytes that are no text") << QByteArray("\xff\xfe\x00\x01[[\n=\n", 10);
}

// A zcti.ini damaged while the program runs (edited by hand), in a usable
// folder, is written anew: no box, nothing noted. The writer reads the
// changed file again before it writes and keeps the reading's "format
// error" as its status, and that was taken for a failed write.
void TestSettingsDialog::damagedFileIsWrittenWithoutABox()
{
    QFETCH(QByteArray, text);
    SettingsTestHome home;
    home.writeZcti(kZcti);
    ScriptedMessageBoxes boxes;
    ZSettingsDialog d{QString(), QString(), QString()};
    home.writeZcti(text);
    d.addFavourite(QStringLiteral("201"));
    d.setWindowSize(640, 480);
    d.saveSettings();

    QVERIFY(boxes.asked().isEmpty());
    QVERIFY(d.writeNotes().isEmpty());
    QSettings stored(home.zctiIni(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("FAVOURITES/1/contact")).toString(), QStringLiteral("201"));
    QCOMPARE(stored.value(QStringLiteral("GUI/width")).toInt(), 640);
}

int main(int argc, char **argv)
{
    // Before any thread: a mount namespace of the test's own.
    s_ownMounts = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestSettingsDialog test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settingsdialog.moc"
