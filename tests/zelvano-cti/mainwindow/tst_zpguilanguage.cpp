// The window's language: menus, actions, tabs, buttons, search fields and
// tray texts in Italian, English or Spanish, as stored in the settings; a
// language chosen in the settings dialog takes effect with the restart it
// asks for.
#include "../calls/calltesthelpers.h"
#include "callstestfixture.h"
#include "guitestenv.h"
#include "zpguitestaccess.h"

#include "calls/wdgactiveline.h"
#include "calls/wdgincomingcallline.h"
#include "calls/wdgonholdline.h"
#include "recordingphoneapi.h"
#include "mainwindow/dlgzphone.h"
#include "mainwindow/zpgui.h"
#include "settings/zsettingsdialog.h"
#include "zctilib.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

class TestZPGuiLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textsInTheStoredLanguage_data();
    void textsInTheStoredLanguage();
    void languageChosenInTheSettingsAfterTheRestart();
    void qtTextsAndDatesInTheStoredLanguage_data();
    void qtTextsAndDatesInTheStoredLanguage();
    void settingsButtonsInTheStoredLanguage_data();
    void settingsButtonsInTheStoredLanguage();
    void everyLanguageShowsItsFlag();
    void directoryTabsFitTheWindow_data();
    void directoryTabsFitTheWindow();
    void serverErrorsInTheStoredLanguage_data();
    void serverErrorsInTheStoredLanguage();
    void callOfOneSecondInTheStoredLanguage_data();
    void callOfOneSecondInTheStoredLanguage();
    void callLogReadsWholeAndItsBorderMoves_data();
    void callLogReadsWholeAndItsBorderMoves();
    void stateSuffixesInTheStoredLanguage_data();
    void stateSuffixesInTheStoredLanguage();
    void screenReaderTextsInTheStoredLanguage_data();
    void screenReaderTextsInTheStoredLanguage();
    void returnedCallsInTheStoredLanguage_data();
    void returnedCallsInTheStoredLanguage();
    void quitQuestionInTheStoredLanguage_data();
    void quitQuestionInTheStoredLanguage();
    void holdQuestionInTheStoredLanguage_data();
    void holdQuestionInTheStoredLanguage();
    void forwardQuestionShowsItsTitleAndButtonsWhole_data();
    void forwardQuestionShowsItsTitleAndButtonsWhole();

private:
    void build(int language);
    // What the user reads, in a fixed order: menus, actions, a tab, a
    // search field, a button's tooltip, the tray's menu and tooltip, the
    // settings dialog's title, the supervisor button's tooltip.
    QStringList visibleTexts() const;
    void chooseLanguageInTheSettings(int language);
    ZPGuiTestAccess access() const { return ZPGuiTestAccess(m_gui.get()); }

    std::unique_ptr<GuiTestEnv> m_env;
    std::unique_ptr<ZPGui> m_gui;
};

// The translations are the program's resources, in the program-entry area.
static void initTranslations()
{
    Q_INIT_RESOURCE(translations);
}

namespace {

const QStringList Italian = {
    "&Opzioni", "&Visualizza", "Trasparenza", "&Esci", "Modalità estesa", "Sempre in primo piano", "Preferiti",
    "cerca interno", "Do Not Disturb non attivo", "&Connetti a ZelvanoPBX|Mi&nimizza|&Ripristina",
    "ZelvanoCTI - CTI disconnesso", "Impostazioni", "Pannello supervisore non disponibile"};
const QStringList English = {
    "&Options", "&View", "Transparency", "&Quit", "Extended mode", "Always on top", "Favourites",
    "search extension", "Do Not Disturb off", "&Connect to ZelvanoPBX|Mi&nimise|&Restore",
    "ZelvanoCTI - CTI disconnected", "Settings", "Supervisor panel not available"};
const QStringList Spanish = {
    "&Opciones", "&Ver", "Transparencia", "&Salir", "Modo extendido", "Siempre visible", "Favoritos",
    "buscar extensión", "No molestar desactivado", "&Conectar a ZelvanoPBX|Mi&nimizar|&Restaurar",
    "ZelvanoCTI - CTI desconectado", "Configuración", "Panel de supervisor no disponible"};

} // namespace

void TestZPGuiLanguage::initTestCase()
{
    initTranslations();
    GuiTestEnv::trustTestServer();
}

void TestZPGuiLanguage::init()
{
    m_env = std::make_unique<GuiTestEnv>();
    QVERIFY(m_env->home.isValid());
}

void TestZPGuiLanguage::cleanup()
{
    m_gui.reset();
    QTest::qWait(0);
    m_env.reset();
}

void TestZPGuiLanguage::build(int language)
{
    m_env->home.writeZcti("[CTI]\nZaddress=127.0.0.1\nuser=bob\napplicationMode=0\nLanguage="
                          + QByteArray::number(language) + "\n[GUI]\nx=10\ny=10\n");
    m_gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), QStringLiteral("127.0.0.1"));
}

QStringList TestZPGuiLanguage::visibleTexts() const
{
    ZPGuiTestAccess a = access();
    const QList<QAction *> trayEntries = a.tray()->contextMenu()->actions();
    // No server here: once the first login has failed the tray tells so.
    m_gui->updateTrayIcon();
    return {a.widget<QMenu>("menuImpostazioni")->title(),
            a.widget<QMenu>("menuVisualizza")->title(),
            a.widget<QMenu>("transparencyMenu")->title(),
            a.quitAction()->text(),
            a.action("m_actionExtendedMode")->text(),
            a.action("m_alwaysOnTopAction")->text(),
            a.widget<QTabWidget>("tabContactsWidget")->tabText(0),
            a.widget<QLineEdit>("txtExtSearch")->placeholderText(),
            a.widget<QPushButton>("btnDnd")->toolTip(),
            QStringList({trayEntries.at(0)->text(), trayEntries.at(6)->text(), trayEntries.at(7)->text()})
                .join(QLatin1Char('|')),
            a.tray()->toolTip(),
            a.settings()->windowTitle(),
            a.widget<QPushButton>("btnSVP")->toolTip()};
}

// The user picks the language in the settings dialog and saves; the
// dialog stores it and asks for the restart, which builds the next window.
void TestZPGuiLanguage::chooseLanguageInTheSettings(int language)
{
    ZSettingsDialog *settings = access().settings();
    // The restart itself belongs to the program entry (its own tests run
    // it): here the request is only recorded.
    QObject::disconnect(settings, SIGNAL(sigRestartRequested(bool)), m_gui.get(), nullptr);
    QSignalSpy restart(settings, &ZSettingsDialog::sigRestartRequested);
    m_env->boxes.answer(QMessageBox::Yes);
    settings->show();
    settings->findChild<QComboBox *>(QStringLiteral("cbLanguage"))->setCurrentIndex(language);
    settings->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(restart.count(), 1);
    QVERIFY(restart.first().first().toBool());

    m_gui.reset();
    QTest::qWait(0);
    m_gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), QStringLiteral("127.0.0.1"));
}

void TestZPGuiLanguage::textsInTheStoredLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("italian") << 0 << Italian;
    QTest::newRow("english") << 1 << English;
    QTest::newRow("spanish") << 2 << Spanish;
}

void TestZPGuiLanguage::textsInTheStoredLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    build(language);
    QTRY_VERIFY(!access().ctiLib()->isConnected());
    QCOMPARE(visibleTexts(), texts);
}

void TestZPGuiLanguage::languageChosenInTheSettingsAfterTheRestart()
{
    build(1);
    QTRY_VERIFY(!access().ctiLib()->isConnected());
    QCOMPARE(visibleTexts(), English);

    // A change of language while the window runs reaches the settings
    // dialog at once and the texts made from then on (the tray's state);
    // the window's form and actions keep the language they were made in.
    m_gui->onLanguageChangeRequested(2);
    QStringList mixed = English;
    mixed[10] = Spanish[10];
    mixed[11] = Spanish[11];
    QCOMPARE(visibleTexts(), mixed);
    m_gui->onLanguageChangeRequested(1);
    QCOMPARE(visibleTexts(), English);

    chooseLanguageInTheSettings(2);
    QTRY_VERIFY(!access().ctiLib()->isConnected());
    QCOMPARE(visibleTexts(), Spanish);
    QVERIFY(SettingsTestHome::read(m_env->home.zctiIni()).contains("Language=2\n"));

    chooseLanguageInTheSettings(1);
    QTRY_VERIFY(!access().ctiLib()->isConnected());
    QCOMPARE(visibleTexts(), English);
}

void TestZPGuiLanguage::qtTextsAndDatesInTheStoredLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("yesNo");
    QTest::addColumn<QString>("december");
    QTest::newRow("italian") << 0 << "&Sì|&No" << "dicembre";
    QTest::newRow("english") << 1 << "&Yes|&No" << "December";
    QTest::newRow("spanish") << 2 << "&Sí|&No" << "diciembre";
}

void TestZPGuiLanguage::qtTextsAndDatesInTheStoredLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, yesNo);
    QFETCH(QString, december);
    build(language);

    // A question with Qt's standard buttons, like the hold question.
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text() + QLatin1Char('|') + box.button(QMessageBox::No)->text(), yesNo);

    // The call log's date fields and their calendars.
    auto *from = access().widget<QDateEdit>("cdrDateFrom");
    QVERIFY(from);
    from->setDate(QDate(2026, 12, 1));
    QCOMPARE(from->text(), from->locale().toString(QDate(2026, 12, 1), from->displayFormat()));
    QCOMPARE(from->locale().monthName(12), december);
    QCOMPARE(from->calendarWidget()->locale().monthName(12), december);
    QCOMPARE(QLocale().monthName(12), december);
}

void TestZPGuiLanguage::settingsButtonsInTheStoredLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("buttons");
    QTest::newRow("italian") << 0 << "Salva|Annulla";
    QTest::newRow("english") << 1 << "Save|Cancel";
    QTest::newRow("spanish") << 2 << "Guardar|Cancelar";
}

// The settings dialog, opened from the menu once the window runs in its
// language, names its buttons "Salva" and "Annulla" in that language, not
// with Qt's standard texts.
void TestZPGuiLanguage::settingsButtonsInTheStoredLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, buttons);
    build(language);
    QTRY_VERIFY(!access().ctiLib()->isConnected());
    QTest::qWait(0);
    QString shown;
    QObject answer; // the posted answer goes with it, should no dialog come
    QTimer::singleShot(0, &answer, [&shown] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *box = dialog->findChild<QDialogButtonBox *>();
        shown = box->button(QDialogButtonBox::Ok)->text() + QLatin1Char('|')
            + box->button(QDialogButtonBox::Cancel)->text();
        box->button(QDialogButtonBox::Cancel)->click();
    });
    qobject_cast<QAction *>(access().member("m_actionSettings"))->trigger();
    QCOMPARE(shown, buttons);
}

// The settings dialog offers each language with its flag, from the
// program's pictures.
void TestZPGuiLanguage::everyLanguageShowsItsFlag()
{
    build(0);
    auto *languages = access().settings()->findChild<QComboBox *>(QStringLiteral("cbLanguage"));
    QVERIFY(languages);
    QCOMPARE(languages->count(), 3);
    for (int i = 0; i < languages->count(); ++i) {
        const QIcon flag = languages->itemIcon(i);
        QVERIFY2(!flag.isNull(), qPrintable(languages->itemText(i)));
        const QPixmap shown = flag.pixmap(languages->iconSize());
        QVERIFY2(!shown.isNull(), qPrintable(languages->itemText(i)));
        QVERIFY(!shown.toImage().allGray());
    }
}

void TestZPGuiLanguage::directoryTabsFitTheWindow_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("queueTab");
    QTest::newRow("italian") << 0 << "Stato Code";
    QTest::newRow("english") << 1 << "Queues";
    QTest::newRow("spanish") << 2 << "Colas";
}

// An operator's window at its first size shows the five directory tabs,
// the queue tab included, whole in every language: none is cut at the edge
// behind scroll arrows.
void TestZPGuiLanguage::directoryTabsFitTheWindow()
{
    QFETCH(int, language);
    QFETCH(QString, queueTab);
    LoggedInWindow w;
    w.language = language;
    w.role = QStringLiteral("OPERATOR");
    QVERIFY(w.start(1));
    w.gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.gui.get()));
    auto *tabs = w.gui->findChild<QTabWidget *>(QStringLiteral("tabContactsWidget"));
    QVERIFY(tabs);
    QTRY_COMPARE(tabs->count(), 5);
    QCOMPARE(tabs->tabText(4), queueTab);
    const QTabBar *bar = tabs->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect tab = bar->tabRect(i);
        QVERIFY2(tab.left() >= 0 && tab.right() < bar->width(),
                 qPrintable(QStringLiteral("%1 at %2..%3 in a bar %4 px wide")
                                .arg(tabs->tabText(i))
                                .arg(tab.left())
                                .arg(tab.right())
                                .arg(bar->width())));
    }
}

// The PBX's refusals reach the user in the window's language, the
// server's own words after the prefix.
void TestZPGuiLanguage::serverErrorsInTheStoredLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("callError");
    QTest::addColumn<QString>("smsError");
    QTest::addColumn<QString>("bookError");
    QTest::addColumn<QString>("noNumber");
    QTest::addColumn<QString>("duration");
    QTest::newRow("Italian") << 0 << "Si è verificato un errore nella richiesta di chiamata: Numero non valido"
                             << "Si è verificato un errore nell'invio dell'SMS: Numero non valido"
                             << "Si è verificato un errore nella modifica della rubrica: Numero non valido"
                             << "num. non valido" << "durata: 95 secondi";
    QTest::newRow("English") << 1 << "An error occurred in the call request: Numero non valido"
                             << "An error occurred while sending the SMS: Numero non valido"
                             << "An error occurred while changing the phonebook: Numero non valido"
                             << "invalid no." << "duration: 95 seconds";
    QTest::newRow("Spanish") << 2 << "Se ha producido un error en la solicitud de llamada: Numero non valido"
                             << "Se ha producido un error al enviar el SMS: Numero non valido"
                             << "Se ha producido un error al modificar la agenda: Numero non valido"
                             << "núm. no válido" << "duración: 95 segundos";
}

void TestZPGuiLanguage::serverErrorsInTheStoredLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, callError);
    QFETCH(QString, smsError);
    QFETCH(QString, bookError);
    QFETCH(QString, noNumber);
    QFETCH(QString, duration);
    LoggedInWindow w;
    w.language = language;
    QVERIFY(w.start(0));
    QSignalSpy errors(ZPGuiTestAccess(w.gui.get()).ctiLib(), &ZCtiLib::sigApiRestErrorReceived);
    const QString error = QStringLiteral("<error><code>3</code><message>Numero non valido</message></error>");
    for (const char *request : {"click2call", "sms", "contact"})
        w.send(QStringLiteral("<zpbx_response><%1>1</%1>%2</zpbx_response>").arg(QLatin1String(request), error));
    QTRY_COMPARE(errors.count(), 3);
    QCOMPARE(errors.at(0).at(0).toString(), callError);
    QCOMPARE(errors.at(1).at(0).toString(), smsError);
    QCOMPARE(errors.at(2).at(0).toString(), bookError);

    // A call of a caller without a number, in the call log.
    auto *log = w.gui->findChild<QTreeView *>(QStringLiteral("tvCdr"));
    QVERIFY(log);
    // Dated today: the call log shows this month's calls.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    w.send(QStringLiteral("<CallList><Call><Caller></Caller><Called>201</Called><Status>3</Status>"
                          "<Direction>1</Direction><Date>%1 11:30</Date><Duration>95</Duration></Call></CallList>")
               .arg(today));
    QTRY_VERIFY(log->model() && log->model()->rowCount() == 1);
    QCOMPARE(log->model()->index(0, 1).data().toString(), noNumber);
    const QString date = log->model()->index(0, 2).data().toString();

    // Its duration, as the call log shows it.
    auto *delegate = qobject_cast<QStyledItemDelegate *>(log->itemDelegate());
    QVERIFY(delegate);
    QCOMPARE(delegate->displayText(date, QLocale()), today + QStringLiteral(" 11:30") + QChar(QChar::LineSeparator) + duration);
}

void TestZPGuiLanguage::callOfOneSecondInTheStoredLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("spoken");
    QTest::newRow("Italian") << 0 << QStringList{"durata: 0 secondi", "durata: 1 secondo", "durata: 2 secondi"}
                             << QStringList{"Chiamata in ingresso risposta con 305 data 2026-12-01 11:30\ndurata: 1 secondo"};
    QTest::newRow("English") << 1 << QStringList{"duration: 0 seconds", "duration: 1 second", "duration: 2 seconds"}
                             << QStringList{"Incoming call answered with 305 on 2026-12-01 11:30\nduration: 1 second"};
    QTest::newRow("Spanish") << 2 << QStringList{"duración: 0 segundos", "duración: 1 segundo", "duración: 2 segundos"}
                             << QStringList{"Llamada entrante atendida con 305 el 2026-12-01 11:30\nduración: 1 segundo"};
}

// A call of one second is "1 secondo", "1 second", "1 segundo" in the call
// log and in what a screen reader says of it; other counts stay plural.
void TestZPGuiLanguage::callOfOneSecondInTheStoredLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, spoken);
    LoggedInWindow w;
    w.language = language;
    QVERIFY(w.start(0));
    auto *log = w.gui->findChild<QTreeView *>(QStringLiteral("tvCdr"));
    QVERIFY(log);
    // Dated today: the call log shows this month's calls.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString call = QStringLiteral("<Call><Caller>%1</Caller><Called>201</Called><Status>8</Status>"
                                        "<Direction>1</Direction><Date>%2 11:30</Date><Duration>%3</Duration></Call>");
    w.send(QStringLiteral("<CallList>") + call.arg(QStringLiteral("305"), today, QStringLiteral("1"))
           + call.arg(QStringLiteral("306"), today, QStringLiteral("2"))
           + call.arg(QStringLiteral("307"), today, QStringLiteral("0")) + QStringLiteral("</CallList>"));
    QTRY_VERIFY(log->model() && log->model()->rowCount() == 3);
    auto *delegate = qobject_cast<QStyledItemDelegate *>(log->itemDelegate());
    QVERIFY(delegate);
    QStringList durations;
    QStringList said;
    for (int row = 0; row < 3; ++row) {
        const QString date = log->model()->index(row, 2).data().toString();
        durations << delegate->displayText(date, QLocale()).section(QChar(QChar::LineSeparator), 1);
        if (log->model()->index(row, 1).data().toString() == QLatin1String("305"))
            said << log->model()->index(row, 0).data(Qt::AccessibleTextRole).toString().replace(today, QStringLiteral("2026-12-01"));
    }
    durations.sort();
    QCOMPARE(durations, shown);
    QCOMPARE(said, spoken);
}

namespace {

// A call list of today with these durations, in seconds.
QString callsLasting(const QList<int> &durations)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QString calls;
    for (int i = 0; i < durations.size(); ++i)
        calls += QStringLiteral("<Call><Caller>06123456%1</Caller><Called>201</Called><Status>8</Status>"
                                "<Direction>1</Direction><Date>%2 11:%1</Date><Duration>%3</Duration></Call>")
                     .arg(10 + i)
                     .arg(today)
                     .arg(durations.at(i));
    return QStringLiteral("<CallList>") + calls + QStringLiteral("</CallList>");
}

// A mouse drag on the header, from one point to another, button held.
void dragHeader(QHeaderView *header, const QPoint &from, const QPoint &to)
{
    QWidget *target = header->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, from, header->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, header->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, header->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

} // namespace

void TestZPGuiLanguage::callLogReadsWholeAndItsBorderMoves_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Italian") << 0;
    QTest::newRow("English") << 1;
    QTest::newRow("Spanish") << 2;
}

// The call log's times and durations read whole in each language, at the
// width the columns had at the last quit in Italian, and after a list of
// longer calls; the border between the caller and the date can be dragged.
// In English and Spanish the duration was cut ("duration: 125 seco...")
// with hundreds of free pixels in the caller's column, which no drag could
// give to the date.
void TestZPGuiLanguage::callLogReadsWholeAndItsBorderMoves()
{
    QFETCH(int, language);
    QByteArray italianColumns;
    {
        LoggedInWindow italian;
        italian.language = 0;
        QVERIFY(italian.start(0));
        auto *log = italian.gui->findChild<QTreeView *>(QStringLiteral("tvCdr"));
        italian.gui->findChild<QTabWidget *>(QStringLiteral("tabContactsWidget"))
            ->setCurrentWidget(italian.gui->findChild<QWidget *>(QStringLiteral("cdrTabWidget")));
        italian.gui->resize(600, 700);
        italian.gui->show();
        QVERIFY(QTest::qWaitForWindowExposed(italian.gui.get()));
        italian.send(callsLasting({0, 1, 125}));
        QTRY_VERIFY(log->model() && log->model()->rowCount() == 3);
        QTRY_VERIFY(log->header()->sectionSize(2) >= neededColumnWidth(log, 2));
        italianColumns = callLogColumnsSetting(log->header()->saveState());
    }
    QVERIFY(!italianColumns.isEmpty());

    LoggedInWindow w;
    w.language = language;
    QVERIFY(w.start(0, QByteArray(), italianColumns));
    auto *log = w.gui->findChild<QTreeView *>(QStringLiteral("tvCdr"));
    w.gui->findChild<QTabWidget *>(QStringLiteral("tabContactsWidget"))
        ->setCurrentWidget(w.gui->findChild<QWidget *>(QStringLiteral("cdrTabWidget")));
    w.gui->resize(600, 700);
    w.gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.gui.get()));
    QHeaderView *header = log->header();
    const auto fills = [&] {
        return header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2) == log->viewport()->width();
    };
    w.send(callsLasting({0, 1, 125}));
    QTRY_VERIFY(log->model() && log->model()->rowCount() == 3);
    QVERIFY2(header->sectionSize(2) >= neededColumnWidth(log, 2),
             qPrintable(QStringLiteral("%1 px for %2 px of text").arg(header->sectionSize(2)).arg(neededColumnWidth(log, 2))));
    QTRY_VERIFY(fills());
    // Longer calls in the next list.
    w.send(callsLasting({0, 1, 125, 3600, 86399}));
    QTRY_VERIFY(log->model()->rowCount() == 5);
    QVERIFY2(header->sectionSize(2) >= neededColumnWidth(log, 2),
             qPrintable(QStringLiteral("%1 px for %2 px of text").arg(header->sectionSize(2)).arg(neededColumnWidth(log, 2))));
    QTRY_VERIFY(fills());

    // The border between the caller and the date, dragged 60 pixels left:
    // the date takes them from the caller.
    const int caller = header->sectionSize(1);
    const int date = header->sectionSize(2);
    const int border = header->sectionViewportPosition(2);
    dragHeader(header, QPoint(border - 1, header->height() / 2), QPoint(border - 61, header->height() / 2));
    QTRY_COMPARE(header->sectionSize(2), date + 60);
    QCOMPARE(header->sectionSize(1), caller - 60);
    QVERIFY(fills());
    // A list with a new call keeps it so; a wider window widens the caller.
    w.send(callsLasting({0, 1, 125, 3600, 86399, 7}));
    QTRY_VERIFY(log->model()->rowCount() == 6);
    QCOMPARE(header->sectionSize(2), date + 60);
    w.gui->resize(800, 700);
    QTRY_VERIFY(fills());
    QCOMPARE(header->sectionSize(2), date + 60);
    QVERIFY(header->sectionSize(1) > caller - 60);
}

// Do-not-disturb, forwarding and queue pauses in the window title and the
// tray tooltip: each state once, in the window's language, however often the
// phone or the PBX repeats it, and only the pause state of now.
void TestZPGuiLanguage::stateSuffixesInTheStoredLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("dndTitle");
    QTest::addColumn<QString>("forwardTitle");
    QTest::addColumn<QString>("connected");
    QTest::addColumn<QString>("dnd");
    QTest::addColumn<QString>("forward");
    QTest::addColumn<QString>("allPaused");
    QTest::addColumn<QString>("somePaused");
    QTest::newRow("Italian") << 0 << "- DND attivo" << "- Inoltro incondizionato attivo su 555"
                             << " - CTI connesso" << " - DND attivo" << " - Inoltro attivo" << " - In pausa"
                             << " - Parz. In pausa";
    QTest::newRow("English") << 1 << "- DND on" << "- Unconditional forwarding on to 555" << " - CTI connected"
                             << " - DND on" << " - Forwarding on" << " - Paused" << " - Partly paused";
    QTest::newRow("Spanish") << 2 << "- DND activo" << "- Desvío incondicional activo a 555" << " - CTI conectado"
                             << " - DND activo" << " - Desvío activo" << " - En pausa" << " - Parc. en pausa";
}

void TestZPGuiLanguage::stateSuffixesInTheStoredLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, dndTitle);
    QFETCH(QString, forwardTitle);
    QFETCH(QString, connected);
    QFETCH(QString, dnd);
    QFETCH(QString, forward);
    QFETCH(QString, allPaused);
    QFETCH(QString, somePaused);
    LoggedInWindow w;
    w.language = language;
    QVERIFY(w.start(1));
    QSystemTrayIcon *tray = w.access().tray();
    const QString title = w.gui->windowTitle();
    const QString tip = QStringLiteral("ZelvanoCTI") + connected;
    QCOMPARE(tray->toolTip(), tip);

    // The desk phone reports its do-not-disturb twice.
    w.gui->enableDoNotDisturb(true);
    w.gui->enableDoNotDisturb(true);
    QCOMPARE(w.gui->windowTitle(), title + dndTitle);
    QCOMPARE(tray->toolTip(), tip + dnd);

    // The PBX reports the forward typed into the forward dialog, twice.
    const QString forwardOn = QStringLiteral(
        "<ZServBlfStatus><EName>201</EName><State>2</State><blfContext>ufwd_hints</blfContext></ZServBlfStatus>");
    w.access().forwardField()->setText(QStringLiteral("555"));
    w.send(forwardOn);
    w.send(forwardOn);
    QTRY_COMPARE(w.gui->windowTitle(), title + dndTitle + forwardTitle);
    w.gui->updateTrayIcon();
    QCOMPARE(tray->toolTip(), tip + dnd + forward);

    // Paused in some queues, then in all, then in some again.
    const struct
    {
        bool all;
        QString suffix;
    } pauses[] = {{false, somePaused}, {true, allPaused}, {false, somePaused}};
    for (const auto &pause : pauses) {
        w.access().setStates(true, true, pause.all, true);
        w.gui->updateTrayIcon();
        w.gui->updateTrayIcon();
        QCOMPARE(tray->toolTip(), tip + dnd + forward + pause.suffix);
    }

    w.access().setStates(true, true, false, false);
    w.gui->enableDoNotDisturb(false);
    QCOMPARE(tray->toolTip(), tip + forward);
    QCOMPARE(w.gui->windowTitle(), title + forwardTitle);
    w.send(QStringLiteral(
        "<ZServBlfStatus><EName>201</EName><State>0</State><blfContext>ufwd_hints</blfContext></ZServBlfStatus>"));
    QTRY_COMPARE(w.gui->windowTitle(), title);
    QCOMPARE(tray->toolTip(), tip);
}

// What a screen reader says of a call-log row, of an extension row and of
// the call lines when the keyboard enters them: whole sentences in the
// window's language, not Italian joiners around English or Spanish words.
void TestZPGuiLanguage::screenReaderTextsInTheStoredLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("logRow");
    QTest::addColumn<QString>("extensionRow");
    QTest::addColumn<QString>("activeLine");
    QTest::addColumn<QString>("ringingLine");
    QTest::addColumn<QString>("heldLine");
    QTest::addColumn<QString>("dropArea");
    QTest::addColumn<QString>("speakerVolume");
    QTest::addColumn<QString>("microphoneVolume");
    QTest::addColumn<QString>("directoryArea");
    QTest::addColumn<QString>("callLogSearch");
    QTest::newRow("Italian") << 0 << "Chiamata in ingresso risposta con 305 data 2026-12-01 11:30\ndurata: 95 secondi"
                             << "Interno 202 Carla Neri "
                             << "Ch. in corso con 201, Inoltra la chiamata senza offerta" << "Chiamata in arrivo da 201"
                             << "Chiamata in attesa da 202, Riprendi la chiamata" << "Servizio Drop-to-Call"
                             << "Volume dell'altoparlante" << "Volume del microfono" << "Contatti e chiamate"
                             << "Cerca nel registro chiamate";
    QTest::newRow("English") << 1 << "Incoming call answered with 305 on 2026-12-01 11:30\nduration: 95 seconds"
                             << "Extension 202 Carla Neri "
                             << "Call in progress with 201, Forward the call without consultation"
                             << "Incoming call from 201" << "Call on hold from 202, Resume the call"
                             << "Drop-to-Call service" << "Speaker volume" << "Microphone volume"
                             << "Contacts and calls" << "Search the call log";
    QTest::newRow("Spanish") << 2 << "Llamada entrante atendida con 305 el 2026-12-01 11:30\nduración: 95 segundos"
                             << "Interno 202 Carla Neri "
                             << "Llamada en curso con 201, Desviar la llamada sin consulta" << "Llamada entrante de 201"
                             << "Llamada en espera de 202, Retomar la llamada" << "Servicio Drop-to-Call"
                             << "Volumen del altavoz" << "Volumen del micrófono" << "Contactos y llamadas"
                             << "Buscar en el registro de llamadas";
}

void TestZPGuiLanguage::screenReaderTextsInTheStoredLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, logRow);
    QFETCH(QString, extensionRow);
    QFETCH(QString, activeLine);
    QFETCH(QString, ringingLine);
    QFETCH(QString, heldLine);
    QFETCH(QString, dropArea);
    QFETCH(QString, speakerVolume);
    QFETCH(QString, microphoneVolume);
    QFETCH(QString, directoryArea);
    QFETCH(QString, callLogSearch);
    LoggedInWindow w;
    w.language = language;
    QVERIFY(w.start(0));

    auto *log = w.gui->findChild<QTreeView *>(QStringLiteral("tvCdr"));
    QVERIFY(log);
    w.send(QStringLiteral("<CallList><Call><Caller>305</Caller><Called>201</Called><Status>8</Status>"
                          "<Direction>1</Direction><Date>2026-12-01 11:30</Date><Duration>95</Duration></Call></CallList>"));
    QTRY_VERIFY(log->model() && log->model()->rowCount() == 1);
    QCOMPARE(log->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), logRow);

    auto *extensions = w.gui->findChild<QTreeView *>(QStringLiteral("tvExtensions"));
    w.send(QStringLiteral("<ExtenList><User><First>Carla</First><Last>Neri</Last><Contacts><Contact><Type>exten</Type>"
                          "<Value>202</Value></Contact></Contacts></User></ExtenList>"));
    QTRY_VERIFY(extensions->model() && extensions->model()->rowCount() == 1);
    QCOMPARE(extensions->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), extensionRow);

    // The lines in a window of their own, entered with Tab from a field.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    layout->addWidget(before);
    auto *active = new wdgActiveLine(2, false, false, 0, -1, &window);
    layout->addWidget(active);
    active->setCallStatus(1);
    active->setSpeakerName(QStringLiteral("0*201"));
    auto *held = new wdgOnHoldLine(4, QString(), &window);
    layout->addWidget(held);
    held->setSpeakerName(QStringLiteral("202"));
    QVERIFY(calltest::focusInActiveWindow(window, before));
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(calltest::accessibleName(QApplication::focusWidget()), activeLine);
    held->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnResume"));
    QCOMPARE(calltest::accessibleName(QApplication::focusWidget()), heldLine);

    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    wdgIncomingCallLine ringing(nullptr, 2);
    ringing.setCallerNum(QStringLiteral("0*201"));
    QCoreApplication::sendEvent(&ringing, &focus);
    QCOMPARE(ringing.accessibleDescription(), ringingLine);

    // The drop area, a window of its own, is named for its service.
    QCOMPARE(calltest::accessibleName(qobject_cast<QWidget *>(ZPGuiTestAccess(w.gui.get()).dropArea())), dropArea);

    // The softphone's level sliders say what they set.
    QCOMPARE(calltest::accessibleName(w.gui->findChild<QWidget *>(QStringLiteral("hsldOutputAudio"))), speakerVolume);
    QCOMPARE(calltest::accessibleName(w.gui->findChild<QWidget *>(QStringLiteral("hsldInputAudio"))), microphoneVolume);

    // The area of the tabs and the call log's search field each have a name
    // of their own: both were "Cerca contatto", their common description.
    QCOMPARE(calltest::accessibleName(w.gui->findChild<QWidget *>(QStringLiteral("tabContactsWidget"))), directoryArea);
    QCOMPARE(calltest::accessibleName(w.gui->findChild<QWidget *>(QStringLiteral("txtCdrSearch"))), callLogSearch);
}

// A call that comes back to the user (from a named party, or a transfer
// that was not taken) says so on its ringing line in the window's language.
void TestZPGuiLanguage::returnedCallsInTheStoredLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("queueInfo");
    QTest::newRow("Italian, named party") << 0 << "R:Ufficio Vendite:305" << "Ritorno da Ufficio Vendite";
    QTest::newRow("English, named party") << 1 << "R:Ufficio Vendite:305" << "Returned by Ufficio Vendite";
    QTest::newRow("Spanish, named party") << 2 << "R:Ufficio Vendite:305" << "Devuelta por Ufficio Vendite";
    QTest::newRow("Italian, transfer") << 0 << "R:*0:305" << "Ritorno Trasf.";
    QTest::newRow("English, transfer") << 1 << "R:*0:305" << "Transfer returned";
    QTest::newRow("Spanish, transfer") << 2 << "R:*0:305" << "Transferencia devuelta";
}

void TestZPGuiLanguage::returnedCallsInTheStoredLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, caller);
    QFETCH(QString, queueInfo);
    LoggedInWindow w;
    w.language = language;
    QVERIFY(w.start(1));
    RecordingPhoneApi api;
    w.access().setPhoneApi(&api, true);
    w.gui->onPApiIcomingCall(caller, QString(), 3);
    auto *ringing = w.gui->findChild<wdgIncomingCallLine *>();
    QVERIFY(ringing);
    QCOMPARE(ringing->getQueueInfo(), queueInfo);
    w.access().setPhoneApi(nullptr, false);
}


// The yes button of the quit question speaks the window's language, and
// says "Sì" with its accent in Italian as Qt's own yes buttons do.
void TestZPGuiLanguage::quitQuestionInTheStoredLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("yes");
    QTest::newRow("Italian") << 0 << "ZelvanoCTI - Chiusura applicazione" << "Sì";
    QTest::newRow("English") << 1 << "ZelvanoCTI - Closing the application" << "Yes";
    QTest::newRow("Spanish") << 2 << "ZelvanoCTI - Cierre de la aplicación" << "Sí";
}

void TestZPGuiLanguage::quitQuestionInTheStoredLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QString, yes);
    build(language);
    m_env->boxes.answer(QMessageBox::No);
    m_gui->quitApplication(false);
    QCOMPARE(m_env->boxes.asked().size(), 1);
    const ZMessageBoxes::Request asked = m_env->boxes.asked().first();
    QCOMPARE(asked.title, title);
    QCOMPARE(asked.buttonTexts.value(0), qMakePair(QMessageBox::Yes, yes));
}

// A second call while one is in conversation: the question whether to hold
// it is asked whole in the window's language, its title too.
void TestZPGuiLanguage::holdQuestionInTheStoredLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("Italian") << 0 << "ZelvanoCTI - Nuova chiamata"
                             << "Attualmente si è impegnati in un'altra conversazione.\n"
                                "Si desidera mettere in attesa la chiamata in corso e avviarne una nuova?";
    QTest::newRow("English") << 1 << "ZelvanoCTI - New call"
                             << "You are already in another conversation.\n"
                                "Do you want to put the current call on hold and start a new one?";
    QTest::newRow("Spanish") << 2 << "ZelvanoCTI - Nueva llamada"
                             << "Ya está en otra conversación.\n"
                                "¿Desea poner en espera la llamada en curso e iniciar una nueva?";
}

void TestZPGuiLanguage::holdQuestionInTheStoredLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QString, text);
    build(language);
    m_gui->openActiveLine(QStringLiteral("305"), 4, QString(), 1);
    m_env->boxes.answer(QMessageBox::No);
    QCOMPARE(m_gui->confirmHoldForNewCall(), 1);
    QCOMPARE(m_env->boxes.asked().size(), 1);
    const ZMessageBoxes::Request asked = m_env->boxes.asked().first();
    QCOMPARE(asked.title, title);
    QCOMPARE(asked.text, text);
}

void TestZPGuiLanguage::forwardQuestionShowsItsTitleAndButtonsWhole_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Italian") << 0 << "Inserire il numero di redirezione" << "Annulla";
    QTest::newRow("English") << 1 << "Enter the number to forward to" << "Cancel";
    QTest::newRow("Spanish") << 2 << "Introduzca el número de desvío" << "Cancelar";
}

// The question for the forward's number was 300 x 47 px, its buttons held
// to 130 px: the window manager cut its title ("Inserire il num…di
// redirezione") and "Annulla" was cut.
void TestZPGuiLanguage::forwardQuestionShowsItsTitleAndButtonsWhole()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QString, cancel);
    build(language);
    DlgZphone *dialog = access().forwardDialog();
    QCOMPARE(dialog->windowTitle(), title);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The title bar's needs: the title in the bold application font and the
    // frame's three buttons.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int titleNeeds = QFontMetrics(bold).horizontalAdvance(title)
        + 3 * dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog);
    QVERIFY2(dialog->width() >= titleNeeds, qPrintable(QStringLiteral("%1 px for %2").arg(dialog->width()).arg(titleNeeds)));
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 2);
    QStringList texts;
    for (const QPushButton *button : buttons) {
        texts << button->text();
        QVERIFY2(button->width() >= button->sizeHint().width(),
                 qPrintable(QStringLiteral("\"%1\": %2 px for %3").arg(button->text()).arg(button->width()).arg(button->sizeHint().width())));
        QVERIFY(dialog->rect().contains(QRect(button->mapTo(dialog, QPoint()), button->size())));
    }
    QVERIFY(texts.contains(cancel));
    QVERIFY(dialog->numberEdit()->width() >= dialog->numberEdit()->minimumSizeHint().width());
    dialog->hide();
}

QTEST_MAIN(TestZPGuiLanguage)
#include "tst_zpguilanguage.moc"
