// The operator card and the add-operator widget of the supervisor panel's
// operator table, on real widgets.
#include "supervisor/elidinglabel.h"
#include "supervisor/pauseagetext.h"
#include "supervisor/wdgadddynamicoperator.h"
#include "supervisor/wdgoperatorinfo.h"
#include "supervisor/wdgqueuestats.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QScopeGuard>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

class TestOperatorWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pauseAgeTexts_data();
    void pauseAgeTexts();
    void cardStartsActive();
    void cardButtonAsksForTheOpposite();
    void cardButtonInTheProgramsLanguage_data();
    void cardButtonInTheProgramsLanguage();
    void cardStopwatchRestartsOnlyOnChange();
    void timesInTheProgramsLanguage_data();
    void timesInTheProgramsLanguage();
    void cardMembershipAndTexts();
    void cardLookInsideATable();
    void cardLastCallFitsItsCell_data();
    void cardLastCallFitsItsCell();
    void servedCallsStandApartFromTheMark_data();
    void servedCallsStandApartFromTheMark();
    void shortenedOnlyWithoutTheRoomItAsks_data();
    void shortenedOnlyWithoutTheRoomItAsks();
    void addOperatorAsksForTheChosenExtension();
    void addOperatorWithEmptyListAsksForNothing();
};

void TestOperatorWidgets::initTestCase()
{
    // The program's own compiled translations.
    Q_INIT_RESOURCE(translations);
}

void TestOperatorWidgets::pauseAgeTexts_data()
{
    QTest::addColumn<qulonglong>("msecs");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0ull << QStringLiteral("0:00:00");
    QTest::newRow("hour") << 3725000ull << QStringLiteral("1:02:05");
    QTest::newRow("last second of a day") << 86399999ull << QStringLiteral("23:59:59");
    QTest::newRow("one day") << 86400000ull << QStringLiteral("1g 0:00:00");
    QTest::newRow("day and more") << 90061000ull << QStringLiteral("1g 1:01:01");
    QTest::newRow("twelve days") << 12ull * 86400000ull << QStringLiteral("12g 0:00:00");
}

void TestOperatorWidgets::pauseAgeTexts()
{
    QFETCH(qulonglong, msecs);
    QFETCH(QString, text);
    QCOMPARE(pauseAgeText(msecs), text);

    wdgOperatorInfo card(201, 3);
    card.updateStateTimeLabel(msecs);
    QCOMPARE(card.findChild<QLabel *>(QStringLiteral("lblStateTime"))->text(), text);
}

void TestOperatorWidgets::cardStartsActive()
{
    wdgOperatorInfo card(201, 3);
    QVERIFY(!card.isPaused());
    QCOMPARE(card.findChild<QPushButton *>(QStringLiteral("btPause"))->text(), QStringLiteral("Pausa"));
    QCOMPARE(card.findChild<QLabel *>(QStringLiteral("lblStateTime"))->text(), QStringLiteral("0:00:00"));
    QVERIFY(card.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(card.focusPolicy(), Qt::NoFocus);
}

void TestOperatorWidgets::cardButtonAsksForTheOpposite()
{
    wdgOperatorInfo card(201, 3);
    QSignalSpy trigger(&card, &wdgOperatorInfo::sigPauseTrigger);
    QPushButton *button = card.findChild<QPushButton *>(QStringLiteral("btPause"));
    QTest::mouseClick(button, Qt::LeftButton);
    card.setPaused(true, 0);
    QCOMPARE(button->text(), QStringLiteral("Riattiva"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(trigger.size(), 2);
    QCOMPARE(trigger.at(0), (QList<QVariant> {201, 3, true}));
    QCOMPARE(trigger.at(1), (QList<QVariant> {201, 3, false}));
    // The card keeps its look until the PBX reports: a click changes nothing.
    QVERIFY(card.isPaused());
}

// Both texts of the card's button, in each of the program's languages: a
// paused operator's button reads as the rest of the panel does.
void TestOperatorWidgets::cardButtonInTheProgramsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("pause");
    QTest::addColumn<QString>("resume");
    QTest::newRow("italian") << QString() << "Pausa" << "Riattiva";
    QTest::newRow("english") << "english" << "Pause" << "Resume";
    QTest::newRow("spanish") << "spanish" << "Pausa" << "Reactivar";
}

void TestOperatorWidgets::cardButtonInTheProgramsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, pause);
    QFETCH(QString, resume);
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(translator.load(QStringLiteral(":/languages/%1.qm").arg(language)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    wdgOperatorInfo card(201, 3);
    QPushButton *button = card.findChild<QPushButton *>(QStringLiteral("btPause"));
    QCOMPARE(button->text(), pause);
    card.setPaused(true, 5000);
    QCOMPARE(button->text(), resume);
    card.setPaused(false);
    QCOMPARE(button->text(), pause);
    QCoreApplication::removeTranslator(&translator);
}

// The state time on an operator card and on the user's queue panel writes
// its days with the letter of the program's language, and the panel's mean
// times say the unit they are shown in (minutes and seconds, not seconds).
void TestOperatorWidgets::timesInTheProgramsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("stateTime");
    QTest::addColumn<QString>("waitLabel");
    QTest::addColumn<QString>("talkLabel");
    QTest::newRow("italian") << QString() << "1g 1:01:31" << "T. m. di attesa (mm:ss):" << "T. m. di convers. (mm:ss):";
    QTest::newRow("english") << "english" << "1d 1:01:31" << "Avg. wait (mm:ss):" << "Avg. talk (mm:ss):";
    QTest::newRow("spanish") << "spanish" << "1d 1:01:31" << "T. medio de espera (mm:ss):"
                             << "T. medio de conv. (mm:ss):";
}

void TestOperatorWidgets::timesInTheProgramsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, stateTime);
    QFETCH(QString, waitLabel);
    QFETCH(QString, talkLabel);
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(translator.load(QStringLiteral(":/languages/%1.qm").arg(language)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    auto restore = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    const qulonglong age = 90091000ull;
    QCOMPARE(pauseAgeText(age), stateTime);
    wdgOperatorInfo card(201, 3);
    card.setPaused(true, age);
    QCOMPARE(card.findChild<QLabel *>(QStringLiteral("lblStateTime"))->text(), stateTime);

    wdgQueueStats panel(QStringLiteral("Vendite"), QStringLiteral("201"), QStringLiteral("queue_3"));
    panel.setPaused(true, age);
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("lblStateTime"))->text(), stateTime);
    panel.setMWT(QStringLiteral("02:50"));
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("lblMHT"))->text(), waitLabel);
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("lblMCT"))->text(), talkLabel);
}

void TestOperatorWidgets::cardStopwatchRestartsOnlyOnChange()
{
    wdgOperatorInfo card(201, 3);
    QLabel *time = card.findChild<QLabel *>(QStringLiteral("lblStateTime"));
    card.setPaused(true, 86399000);
    card.onUpdatePauseStatusLastChange();
    QCOMPARE(time->text(), QStringLiteral("23:59:59"));

    // Same state, new age: the base is replaced.
    card.setPaused(true, 3725000);
    QCOMPARE(time->text(), QStringLiteral("1:02:05"));
    card.onUpdatePauseStatusLastChange();
    QCOMPARE(time->text(), QStringLiteral("1:02:05"));

    card.setPaused(false);
    QCOMPARE(time->text(), QStringLiteral("0:00:00"));
    QVERIFY(!card.isPaused());
}

void TestOperatorWidgets::cardMembershipAndTexts()
{
    wdgOperatorInfo card(201, 3);
    QLabel *membership = card.findChild<QLabel *>(QStringLiteral("lblMembership"));
    card.setOperatorStatus(1);
    QCOMPARE(membership->text(), QStringLiteral("D"));
    QCOMPARE(card.operatorStatus(), 1);
    card.setOperatorStatus(0);
    QCOMPARE(membership->text(), QString());
    card.setCalls(17);
    QCOMPARE(card.findChild<QLabel *>(QStringLiteral("lblCalls"))->text(), QStringLiteral("17"));
    card.setlastCall(QStringLiteral("10.04.2015 14:30"));
    QCOMPARE(card.findChild<QLabel *>(QStringLiteral("lblLastCall"))->text(), QStringLiteral("10.04.2015 14:30"));
}

// A card as the operator table shows it, inside a parent with a font of its
// own: a raised grey border of one pixel (lighter top and left, with the
// lighter top-right and bottom-left corners), the widgets a pixel inside
// it, and the program's font rather than the parent's.
void TestOperatorWidgets::cardLookInsideATable()
{
    // The program's font as a desktop names it: family and size.
    const QFont programFont = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    auto restore = qScopeGuard([&programFont] { QApplication::setFont(programFont); });
    QWidget table;
    table.setFont(QFont(QStringLiteral("Arial Narrow"), 20));
    table.resize(240, 60);
    auto *card = new wdgOperatorInfo(201, 3, &table);
    card->setGeometry(0, 0, 233, 47);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    const QImage image = card->grab().toImage();
    const QColor grey(QStringLiteral("gray"));
    const QColor light = grey.lighter();
    const int w = image.width() - 1;
    const int h = image.height() - 1;
    const QList<QPair<QPoint, QColor>> border {
        {{0, 0}, light}, {{w / 2, 0}, light}, {{w, 0}, light}, {{0, h / 2}, light}, {{0, h}, light},
        {{w, h / 2}, grey}, {{w, h}, grey}, {{w / 2, h}, grey}};
    for (const auto &point : border)
        QCOMPARE(image.pixelColor(point.first).name(), point.second.name());

    // The widgets' room starts a pixel inside the border on every side;
    // where the button sits in it follows the height of the fonts beside it.
    auto *frame = card->findChild<QFrame *>(QStringLiteral("mainframe"));
    frame->layout()->activate();
    const QRect room(frame->mapTo(card, frame->layout()->contentsRect().topLeft()),
                     frame->layout()->contentsRect().size());
    QCOMPARE(room, QRect(QPoint(2, 2), QPoint(w - 2, h - 2)));
    auto *button = card->findChild<QPushButton *>(QStringLiteral("btPause"));
    QVERIFY(room.contains(QRect(button->mapTo(card, QPoint(0, 0)), button->size())));
    QCOMPARE(button->font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(button->font().pointSize(), 9);
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("lblCalls"))->font().family(), QStringLiteral("Arial Black"));
}

void TestOperatorWidgets::cardLastCallFitsItsCell_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shortened");
    QTest::addColumn<qulonglong>("stateAge");
    QTest::addColumn<int>("calls");
    // 0: as narrow as the card's layout can be.
    QTest::newRow("narrowest") << 0 << true << 90091000ull << 12;
    QTest::newRow("narrowest, paused for 12 days") << 0 << true << 1115999000ull << 12;
    QTest::newRow("narrowest, thousands of calls") << 0 << true << 4420000ull << 8882;
    QTest::newRow("nine queues on a laptop") << 133 << true << 90091000ull << 12;
    QTest::newRow("wide") << 260 << false << 90091000ull << 12;
}

// However wide its cell, a card shows its last call whole or with its date
// shortened by "…", the time whole and the whole text in the tooltip, never
// cut mid-letter; its state time, its served calls and its button stay
// whole.
void TestOperatorWidgets::cardLastCallFitsItsCell()
{
    QFETCH(int, width);
    QFETCH(bool, shortened);
    QFETCH(qulonglong, stateAge);
    QFETCH(int, calls);
    QWidget table;
    table.resize(300, 60);
    auto *card = new wdgOperatorInfo(201, 3, &table);
    card->setlastCall(QStringLiteral("16.12.2026 09:41"));
    card->setPaused(true, stateAge);
    card->setCalls(calls);
    card->setOperatorStatus(1);
    card->setGeometry(0, 0, width > 0 ? width : card->minimumSizeHint().width(), 47);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QApplication::processEvents();

    auto *last = card->findChild<QLabel *>(QStringLiteral("lblLastCall"));
    QVERIFY2(last->fontMetrics().horizontalAdvance(last->text()) <= last->contentsRect().width(),
             qPrintable(QStringLiteral("'%1' in %2 px").arg(last->text()).arg(last->width())));
    QCOMPARE(last->text() != QStringLiteral("16.12.2026 09:41"), shortened);
    if (shortened) {
        // The date gives way, the time of the call stays: "16.12.2… 09:41".
        QVERIFY2(last->text().endsWith(QStringLiteral(" 09:41")), qPrintable(last->text()));
        QVERIFY2(last->text().contains(QChar(0x2026)), qPrintable(last->text()));
        QCOMPARE(last->toolTip(), QStringLiteral("16.12.2026 09:41"));
    } else {
        QCOMPARE(last->toolTip(), QString());
    }
    for (const char *name : {"lblStateTime", "lblCalls", "lblMembership"}) {
        auto *label = card->findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 '%2' in %3 px").arg(name, label->text()).arg(label->width())));
    }
    auto *button = card->findChild<QPushButton *>(QStringLiteral("btPause"));
    QVERIFY2(button->width() >= button->minimumSizeHint().width(),
             qPrintable(QStringLiteral("'%1' in %2 px").arg(button->text()).arg(button->width())));

    // Widened, the card shows the whole time again.
    card->setGeometry(0, 0, 280, 47);
    QApplication::processEvents();
    QCOMPARE(last->text(), QStringLiteral("16.12.2026 09:41"));
    QCOMPARE(last->toolTip(), QString());
}

void TestOperatorWidgets::servedCallsStandApartFromTheMark_data()
{
    QTest::addColumn<int>("calls");
    QTest::addColumn<bool>("narrowest");
    QTest::newRow("none, narrowest") << 0 << true;
    QTest::newRow("two figures, narrowest") << 12 << true;
    QTest::newRow("four figures, narrowest") << 8882 << true;
    QTest::newRow("six figures, narrowest") << 123456 << true;
    QTest::newRow("four figures, wide") << 8882 << false;
}

// A dynamic member's served calls and its "D" stand a blank apart however
// many figures the count has: "8882 D", never "8882D".
void TestOperatorWidgets::servedCallsStandApartFromTheMark()
{
    QFETCH(int, calls);
    QFETCH(bool, narrowest);
    QWidget table;
    table.resize(300, 60);
    auto *card = new wdgOperatorInfo(201, 3, &table);
    card->setOperatorStatus(1);
    card->setCalls(calls);
    card->setGeometry(0, 0, narrowest ? card->minimumSizeHint().width() : 260, 47);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QApplication::processEvents();

    auto *count = card->findChild<QLabel *>(QStringLiteral("lblCalls"));
    auto *mark = card->findChild<QLabel *>(QStringLiteral("lblMembership"));
    QCOMPARE(count->text(), QString::number(calls));
    QCOMPARE(mark->text(), QStringLiteral("D"));
    const int countEnd = count->mapTo(card, count->contentsRect().topLeft()).x()
        + count->fontMetrics().horizontalAdvance(count->text());
    const int markStart = mark->mapTo(card, mark->contentsRect().topLeft()).x();
    const int blank = count->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    QVERIFY2(markStart - countEnd >= blank,
             qPrintable(QStringLiteral("%1 px between, a blank is %2").arg(markStart - countEnd).arg(blank)));
    // The mark is whole inside the card.
    QVERIFY(mark->fontMetrics().horizontalAdvance(mark->text()) <= mark->contentsRect().width());
    QVERIFY(mark->mapTo(card, QPoint(mark->width(), 0)).x() <= card->width());
}

void TestOperatorWidgets::shortenedOnlyWithoutTheRoomItAsks_data()
{
    QTest::addColumn<QString>("text");
    // Every length of a card's text: their widths end in every fraction of
    // a pixel, whatever the font. (A single letter is never shortened.)
    const QString text = QStringLiteral("Ultima 16.12.2026 09:41");
    for (int n = 2; n <= text.size(); ++n)
        QTest::newRow(qPrintable(text.left(n))) << text.left(n);
}

// A label given the room it asks for shows its text whole, however the
// widths of its letters add up; a pixel less and it shortens it.
void TestOperatorWidgets::shortenedOnlyWithoutTheRoomItAsks()
{
    QFETCH(QString, text);
    ElidingLabel label;
    // A font whose letters are fractions of a pixel wide at this size (on
    // most machines the desktop's own).
    label.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    label.setWholeText(text);
    label.resize(label.sizeHint());
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QCOMPARE(label.text(), text);
    QCOMPARE(label.toolTip(), QString());

    label.resize(label.sizeHint().width() - 1, label.height());
    QVERIFY(label.text() != text);
    QCOMPARE(label.toolTip(), text);
}

void TestOperatorWidgets::addOperatorAsksForTheChosenExtension()
{
    wdgAddDynamicOperator add(7);
    add.addExtension(QStringLiteral("Reception"), 201);
    add.addExtension(QStringLiteral("Magazzino"), 305);
    QComboBox *list = add.findChild<QComboBox *>(QStringLiteral("cbExten"));
    QCOMPARE(list->itemText(0), QStringLiteral("Reception (201)"));
    list->setCurrentIndex(1);
    QSignalSpy requested(&add, &wdgAddDynamicOperator::sigAddOperatorRequested);
    QTest::mouseClick(add.findChild<QPushButton *>(QStringLiteral("pbAdd")), Qt::LeftButton);
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.at(0), (QList<QVariant> {7, 305}));

    add.clearExtensions();
    QCOMPARE(list->count(), 0);
}

void TestOperatorWidgets::addOperatorWithEmptyListAsksForNothing()
{
    wdgAddDynamicOperator add(7);
    QSignalSpy requested(&add, &wdgAddDynamicOperator::sigAddOperatorRequested);
    QTest::mouseClick(add.findChild<QPushButton *>(QStringLiteral("pbAdd")), Qt::LeftButton);
    QCOMPARE(requested.size(), 0);
}

QTEST_MAIN(TestOperatorWidgets)
#include "tst_operatorwidgets.moc"
