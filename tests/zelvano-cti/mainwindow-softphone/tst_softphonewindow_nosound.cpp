// The window's softphone on a machine with no sound server: the login
// answer's engine set-up finds no microphone and tells the user in a box.
// Quitting (the desktop's SIGTERM, or Esci answered Yes) and the user's
// log-off, each while that box is open, end cleanly: real boxes, a real
// signal, the real engine in a network namespace of the test's own.
#include "softphonewindow.h"

#include "app/terminationsignals.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <csignal>
#include <functional>
#include <optional>

using namespace SoftphoneTestBed;

namespace {

const QString MicMissing = QStringLiteral("Non è stato trovato un device audio per il microfono valido.");

// The open message boxes whose text starts with text.
QList<QMessageBox *> openBoxes(const QString &text)
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->text().startsWith(text))
            boxes << box;
    }
    return boxes;
}

QAction *quitAction(QWidget *window)
{
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->text() == QLatin1String("&Esci"))
            return action;
    }
    return nullptr;
}

} // namespace

class TestSoftphoneWindowNoSound : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void endsCleanlyWithTheMicrophoneBoxOpen_data();
    void endsCleanlyWithTheMicrophoneBoxOpen();
    void missingDevicesAreToldOneBoxAtATime();
    void unusableEngineSettingsAreTold_data();
    void unusableEngineSettingsAreTold();

private:
    // A home in softphone mode and a server that answers the login; the
    // message boxes are the real ones.
    bool prepareSessionWithRealBoxes();

    SoftphoneWindow m_window;
};

bool TestSoftphoneWindowNoSound::prepareSessionWithRealBoxes()
{
    m_window.env = std::make_unique<GuiTestEnv>();
    // Real boxes: a person reads them while the program goes on (or not).
    ZMessageBoxes::setHandler({});
    m_window.server = std::make_unique<ScriptedCtiServer>();
    if (!m_window.server->start() || !m_window.server->issueAddressCertificate())
        return false;
    m_window.env->home.writeZcti("[CTI]\nZaddress=" + QByteArray(kRegistrarIp)
                                 + "\nuser=bob\napplicationMode=2\nLanguage=0\n[GUI]\nx=10\ny=10\n");
    m_window.expectLogin();
    return true;
}

void TestSoftphoneWindowNoSound::cleanup()
{
    m_window.gui.reset();
    m_window.server.reset();
    m_window.env.reset();
    // A quit leaves the application's loops told to end: a loop of the
    // next row (a real box) would end at once.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

void TestSoftphoneWindowNoSound::endsCleanlyWithTheMicrophoneBoxOpen_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("SIGTERM") << QStringLiteral("SIGTERM");
    QTest::newRow("Esci, Sì") << QStringLiteral("Esci");
    QTest::newRow("Disconnetti") << QStringLiteral("Disconnetti");
}

void TestSoftphoneWindowNoSound::endsCleanlyWithTheMicrophoneBoxOpen()
{
    QFETCH(QString, ending);
    QVERIFY(prepareSessionWithRealBoxes());
    const QString logoff = QStringLiteral("<Logoff/>");
    if (ending == QLatin1String("Disconnetti"))
        m_window.server->expect(logoff, {ScriptedCtiServer::Action::sendMessage(
                                            QStringLiteral("<LoggedOff><Reason>UserRequest</Reason></LoggedOff>"))});

    TerminationSignals terminations;
    QPointer<ZPGui> window;
    connect(&terminations, &TerminationSignals::received, this, [&window] {
        // As the program's start-up cycle wires it.
        if (window)
            QMetaObject::invokeMethod(window, "quitWithoutAsking", Qt::DirectConnection);
    });

    // What the person does once the box is up, each step from the event
    // loop that runs then (a modal box's own included): quits or logs off,
    // answers the quit question Yes, and once logged off closes the boxes.
    // The steps are posted to the timer: they never run once this function
    // has returned, and they take copies of what they use (the window's
    // shutdown serves events, and may do so after a failed check here).
    bool done = false;
    QTimer person;
    person.setInterval(20);
    connect(&person, &QTimer::timeout, this, [this, &done, &person, &window, ending] {
        if (!window)
            return;
        if (!done) {
            if (openBoxes(MicMissing).isEmpty())
                return;
            done = true;
            QTimer::singleShot(0, &person, [this, window, ending] {
                if (!window)
                    return;
                if (ending == QLatin1String("SIGTERM"))
                    std::raise(SIGTERM);
                else if (ending == QLatin1String("Esci"))
                    quitAction(window)->trigger();
                else
                    m_window.access().logOff();
            });
            return;
        }
        for (QMessageBox *box : openBoxes(QString())) {
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                QTimer::singleShot(0, yes, &QAbstractButton::click);
            else if (ending == QLatin1String("Disconnetti") && !m_window.access().ctiConnected())
                QTimer::singleShot(0, box->button(QMessageBox::Ok), &QAbstractButton::click);
        }
    });
    person.start();

    m_window.gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"),
                                           m_window.server->address());
    window = m_window.gui.get();
    QVERIFY(m_window.server->waitForCommand(logoff));
    // Nothing goes to the server after the log-off.
    QCOMPARE(m_window.server->commands().last(), logoff);

    ZPEngine *engine = m_window.access().engine();
    if (ending == QLatin1String("Disconnetti")) {
        // Logged off, the person closes the notice.
        QTRY_VERIFY(openBoxes(QString()).isEmpty());
        // The softphone went with the session; the window stays, logged off.
        QTRY_VERIFY(!m_window.access().engine());
        QVERIFY(!m_window.access().ctiConnected());
        QCOMPARE(m_window.access().widget<QLabel>("lblStatusText")->text(), QStringLiteral("ZCTI: NON CONNESSO"));
    } else {
        // Shut down on the way out, the account never registered.
        QVERIFY(engine);
        QVERIFY(!engine->isStarted());
        QVERIFY(!m_window.access().registered());
    }
}

// No microphone and no speaker: two notices, shown one after the other, each
// closed from the keyboard. (Both were opened at once, one over the other,
// and neither took a key: Enter and Escape did nothing, only the mouse
// closed them.)
void TestSoftphoneWindowNoSound::missingDevicesAreToldOneBoxAtATime()
{
    QVERIFY(prepareSessionWithRealBoxes());
    m_window.gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"),
                                           m_window.server->address());
    m_window.gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.gui.get()));

    const QStringList told = {MicMissing,
                              QStringLiteral("Non è stato trovato un device audio di ascolto valido.")};
    const QList<Qt::Key> keys = {Qt::Key_Escape, Qt::Key_Return};
    for (int i = 0; i < told.size(); ++i) {
        QTRY_VERIFY(!openBoxes(QString()).isEmpty());
        // Whatever else comes meanwhile waits its turn.
        QTest::qWait(200);
        const QList<QMessageBox *> shown = openBoxes(QString());
        QCOMPARE(shown.size(), 1);
        QMessageBox *box = shown.first();
        QVERIFY2(box->text().startsWith(told.at(i)), qPrintable(box->text()));
        QTRY_VERIFY(box->isActiveWindow());
        QPointer<QMessageBox> closing = box;
        QTest::keyClick(box, keys.at(i));
        QTRY_VERIFY2(!closing || !closing->isVisible(), qPrintable(told.at(i)));
    }
    QTest::qWait(200);
    QVERIFY(openBoxes(QString()).isEmpty());
}

void TestSoftphoneWindowNoSound::unusableEngineSettingsAreTold_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("cause");
    QTest::newRow("a folder named orx.ini") << false << "%1 è una cartella, non un file.";
    QTest::newRow("a read-only file of the user's own") << true << "Il file %1 è di sola lettura.";
}

// A folder in the place of the engine settings file, or the file made
// read-only by its owner: the user is told what is wrong with it (not that
// a microphone is missing, nor no cause at all), no engine starts on
// settings it cannot write, and the folder or file keeps its mode (the
// read-only file was made writable, the cause gone with it).
void TestSoftphoneWindowNoSound::unusableEngineSettingsAreTold()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, cause);
    m_window.env = std::make_unique<GuiTestEnv>();
    m_window.server = std::make_unique<ScriptedCtiServer>();
    QVERIFY(m_window.server->start() && m_window.server->issueAddressCertificate());
    const SettingsTestHome &home = m_window.env->home;
    home.writeZcti("[CTI]\nZaddress=" + QByteArray(kRegistrarIp)
                   + "\nuser=bob\napplicationMode=2\nLanguage=0\n[GUI]\nx=10\ny=10\n");
    if (readOnly) {
        home.writeOrx("[NETWORK]\nLocalUdpPort=5090\n");
        QVERIFY(QFile::setPermissions(home.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::setPermissions(home.orxIni(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else {
        QVERIFY(QDir().mkpath(home.orxIni()));
    }
    const QFile::Permissions mode = SettingsTestHome::mode(home.orxIni());
    // The file's owner, who cannot write a file made read-only (root can).
    std::optional<UnprivilegedUser> owner;
    if (readOnly) {
        owner.emplace(home);
        QVERIFY(owner->isValid());
    }
    m_window.expectLogin();
    m_window.gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"),
                                           m_window.server->address());
    QTRY_VERIFY(m_window.access().ctiConnected());

    const QList<ZMessageBoxes::Request> asked = m_window.env->boxes.asked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().icon, QMessageBox::Critical);
    QCOMPARE(asked.first().text,
             QStringLiteral("Il telefono non può essere avviato: non è possibile scrivere le sue impostazioni (%1).\n")
                     .arg(home.orxIni())
                 + cause.arg(home.orxIni())
                 + QStringLiteral("\nContattare l'amministratore di sistema per correggere il problema."));
    QVERIFY(!m_window.access().engine());
    QCOMPARE(m_window.access().widget<QLabel>("lblAssociatedPhone")->text(), QStringLiteral("Telefono non registrato"));
    QCOMPARE(QFileInfo(home.orxIni()).isDir(), !readOnly);
    QCOMPARE(SettingsTestHome::mode(home.orxIni()), mode);
    const QStringList errors = m_window.loggedErrors(0).filter(QStringLiteral("cannot be written"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(home.orxIni()) && errors.first().contains(cause.arg(home.orxIni())),
             qPrintable(errors.first()));
}

int main(int argc, char **argv)
{
    if (!SoftphoneTestBed::enterNetwork())
        return 1;
    // No sound server anywhere this program looks.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("PULSE_SERVER", QByteArray("unix:") + runtime.path().toLocal8Bit() + "/no-server");
    qputenv("JACK_NO_START_SERVER", "1");
    QApplication app(argc, argv);
    if (!SoftphoneTestBed::writeTones())
        return 1;
    GuiTestEnv::trustTestServer();
    TestSoftphoneWindowNoSound test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_softphonewindow_nosound.moc"
