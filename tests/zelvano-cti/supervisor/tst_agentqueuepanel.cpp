// The agent queue panels: one per own queue, their grid, figures, pause
// state and pause requests, on real widgets.
#include "supervisor/queuescrollarea.h"
#include "supervisor/wdgqueues.h"
#include "supervisor/wdgqueuestats.h"

#include <QAccessible>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

namespace {

// Makes a queue list as updateQueuesList() takes it, from queue key to shown name. mid(6) drops
// the "queue_" prefix, so "queue_3" becomes "Coda 3".
QMap<QString, QString> queues(const QStringList &keys)
{
    QMap<QString, QString> map;
    for (const QString &key : keys)
        map.insert(key, QStringLiteral("Coda ") + key.mid(6));
    return map;
}

// Finds the label by its object name and uses the pointer at once, so the name must be that of an
// existing label in the panel.
QString labelText(QWidget *panel, const char *name)
{
    return panel->findChild<QLabel *>(QLatin1String(name))->text();
}

} // namespace

// Each test builds its own container or panel, so no state passes from one to the next. The checks
// reach into the panels by object name ("btPause", "gbGroup", the label names) and compare shown
// texts and style sheet colours; renaming a child widget or rewording a text therefore breaks
// tests here even though everything still compiles.
class TestAgentQueuePanel : public QObject
{
    Q_OBJECT

private slots:
    void panelsFollowTheOwnQueues();
    void sameListChangesNothing();
    void columnsAndRows_data();
    void columnsAndRows();
    void figuresReachTheirPanel();
    void textsFitTheirPanel_data();
    void textsFitTheirPanel();
    void queueNameFitsItsTitle_data();
    void queueNameFitsItsTitle();
    void newPanelIsNeutralAndAsksToPause();
    void pauseStateAndStyles();
    void stateTimeAcrossADay();
    void reportedAgeRestartsTheStopwatch();
    void pauseRequestsAreRelayed();
    void readerHearsWhosePauseOnWhichQueue();
    void scrollAreaReportsItsSize();
    void closingHides();
};

void TestAgentQueuePanel::panelsFollowTheOwnQueues()
{
    wdgQueues gui;
    gui.setExten(QStringLiteral("201"));
    // Attached before the first list arrives, so the counts below include the signal for the very
    // first set of panels.
    QSignalSpy updated(&gui, &wdgQueues::sigQueueStatsUpdated);
    gui.updateQueuesList(queues({QStringLiteral("queue_3"), QStringLiteral("queue_7")}));
    QCOMPARE(gui.panelCount(), 2);
    QCOMPARE(updated.size(), 1);
    QCOMPARE(gui.panel(QStringLiteral("queue_3"))->findChild<QGroupBox *>(QStringLiteral("gbGroup"))->title(),
             QStringLiteral("Coda 3"));

    // One queue replaced by another of the same count.
    QPointer<wdgQueueStats> old = gui.panel(QStringLiteral("queue_3"));
    gui.updateQueuesList(queues({QStringLiteral("queue_7"), QStringLiteral("queue_9")}));
    QCOMPARE(gui.panelCount(), 2);
    // The number of panels is two before and after, so a comparison of counts alone would miss
    // this change; the signal shows that the keys themselves were compared.
    QCOMPARE(updated.size(), 2);
    QVERIFY(!gui.panel(QStringLiteral("queue_3")));
    QVERIFY(gui.panel(QStringLiteral("queue_9")));
    // The lookup by key fails at once, but the object may live until the event loop runs.
    // QTRY_VERIFY keeps processing events until the QPointer turns null, which proves that the old
    // panel was destroyed and not just forgotten.
    QTRY_VERIFY(old.isNull());

    // A session loss removes every panel; the next list creates them again.
    gui.removeQueue(QStringLiteral("queue_7"));
    gui.removeQueue(QStringLiteral("queue_9"));
    // A key without a panel must be accepted quietly: the count below is 0, as after the two real
    // removals.
    gui.removeQueue(QStringLiteral("queue_404"));
    QCOMPARE(gui.panelCount(), 0);
    gui.updateQueuesList(queues({QStringLiteral("queue_7")}));
    QCOMPARE(gui.panelCount(), 1);
    // Three lists changed the set of panels and each gave one signal; the removeQueue() calls in
    // between added none.
    QCOMPARE(updated.size(), 3);
}

void TestAgentQueuePanel::sameListChangesNothing()
{
    wdgQueues gui;
    gui.updateQueuesList(queues({QStringLiteral("queue_3")}));
    QSignalSpy updated(&gui, &wdgQueues::sigQueueStatsUpdated);
    wdgQueueStats *panel = gui.panel(QStringLiteral("queue_3"));
    // The same key with a new name. A list counts as changed by its keys, so the panel stays the
    // same object, its title stays "Coda 3" and no signal is sent.
    QMap<QString, QString> renamed = queues({QStringLiteral("queue_3")});
    renamed[QStringLiteral("queue_3")] = QStringLiteral("Nuovo nome");
    gui.updateQueuesList(renamed);
    QCOMPARE(updated.size(), 0);
    QCOMPARE(gui.panel(QStringLiteral("queue_3")), panel);
    QCOMPARE(panel->findChild<QGroupBox *>(QStringLiteral("gbGroup"))->title(), QStringLiteral("Coda 3"));
}

void TestAgentQueuePanel::columnsAndRows_data()
{
    // The expected columns follow from the panel width of 390 px: width / 390 in whole numbers,
    // but at least one. So 779 gives 1, 780 gives 2 and 1170 gives 3. Rows are the panels divided
    // by the columns, rounded up: five panels in three columns need two rows, and no panels need
    // none.
    QTest::addColumn<int>("panels");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("389 px: one column") << 2 << 389 << 1 << 2;
    QTest::newRow("779 px: one column") << 1 << 779 << 1 << 1;
    QTest::newRow("780 px: two columns") << 3 << 780 << 2 << 2;
    QTest::newRow("1170 px: three columns, five panels") << 5 << 1170 << 3 << 2;
    QTest::newRow("three panels in three columns") << 3 << 1170 << 3 << 1;
    QTest::newRow("no panels") << 0 << 1170 << 3 << 0;
}

void TestAgentQueuePanel::columnsAndRows()
{
    QFETCH(int, panels);
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(int, rows);
    wdgQueues gui;
    QStringList keys;
    // Starting at 10 keeps the keys at two digits. The map sorts them as text, and only with equal
    // lengths is that order the same as the index i used for the grid positions below.
    for (int i = 0; i < panels; ++i)
        keys << QStringLiteral("queue_%1").arg(i + 10);
    gui.updateQueuesList(queues(keys));
    // The size is handed over directly, so the result does not depend on what the window system
    // makes of a resize.
    gui.adjustLayout(QSize(width, 600));

    auto *grid = qobject_cast<QGridLayout *>(gui.layout());
    QVERIFY(grid);
    int usedRows = 0;
    for (int i = 0; i < panels; ++i) {
        int row = -1, column = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(gui.panel(keys.at(i))), &row, &column, &rs, &cs);
        // Panels fill the grid row by row: with three columns, panel 4 belongs in row 1, column 1.
        QCOMPARE(row, i / columns);
        QCOMPARE(column, i % columns);
        usedRows = qMax(usedRows, row + 1);
    }
    QCOMPARE(usedRows, rows);

    // The container takes the size its grid needs.
    gui.show();
    if (panels > 0) {
        // The new size may only come with later layout events, so the comparison is repeated while
        // the event loop runs.
        QTRY_COMPARE(gui.size(), grid->sizeHint());
        const int panelHeight = gui.panel(keys.first())->height();
        // The height has to hold all rows, yet margins and spacing together must stay below one
        // more panel height; an empty extra row would break the second check.
        QVERIFY(gui.height() >= rows * panelHeight);
        QVERIFY(gui.height() < (rows + 1) * panelHeight);
    }
    if (panels == 5)
        gui.grab().save(QDir::tempPath() + QStringLiteral("/supervisor-agent-panels.png"));
}

void TestAgentQueuePanel::figuresReachTheirPanel()
{
    wdgQueues gui;
    gui.updateQueuesList(queues({QStringLiteral("queue_3"), QStringLiteral("queue_7")}));
    wdgQueueStats *panel = gui.panel(QStringLiteral("queue_3"));
    // Every figure has a value of its own, so one that lands in the wrong label is noticed. The
    // 999 must not appear: the label is expected to show the 4.
    gui.updateEnqueuedCalls(3, 4, 999);
    gui.updateLostCalls(3, 2);
    gui.updateCompletedCalls(3, 31);
    gui.updateLocalCompletedCalls(3, 9);
    gui.updateMWT(3, QStringLiteral("01:15"));
    gui.updateMCT(3, QStringLiteral("02:05"));
    gui.updateLastCall(3, QStringLiteral("10.04.2015 14:30"));
    // Figures of a queue without panel are dropped.
    gui.updateLostCalls(404, 77);

    QCOMPARE(labelText(panel, "currentCallsValue"), QStringLiteral("4"));
    QCOMPARE(labelText(panel, "abandonedCallsValue"), QStringLiteral("2"));
    QCOMPARE(labelText(panel, "completedCallsValue"), QStringLiteral("31"));
    QCOMPARE(labelText(panel, "localCompletedCalls"), QStringLiteral("9"));
    QCOMPARE(labelText(panel, "holdTimeValue"), QStringLiteral("01:15"));
    QCOMPARE(labelText(panel, "convTimeValue"), QStringLiteral("02:05"));
    QCOMPARE(labelText(panel, "lblLastCall"), QStringLiteral("10.04.2015 14:30"));
    QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("lblLastCall"))->toolTip(),
             QStringLiteral("Ultima chiamata servita in data: 10.04.2015 14:30"));
    // The number 3 addresses the panel "queue_3" alone; its neighbour keeps the 0 it started with.
    QCOMPARE(labelText(gui.panel(QStringLiteral("queue_7")), "abandonedCallsValue"), QStringLiteral("0"));
}

void TestAgentQueuePanel::textsFitTheirPanel_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("neutral") << 0;
    QTest::newRow("active") << 1;
    QTest::newRow("paused") << 2;
}

// In each of its styles the panel keeps its size and every text shows
// whole, the large figure of calls waiting included.
void TestAgentQueuePanel::textsFitTheirPanel()
{
    QFETCH(int, status);
    wdgQueueStats panel(QStringLiteral("Vendite"), QStringLiteral("201"), QStringLiteral("queue_3"));
    panel.setStatus(status);
    panel.findChild<QLabel *>(QStringLiteral("currentCallsValue"))->setText(QStringLiteral("88"));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(panel.width(), 390);
    QVERIFY(panel.height() >= 219);
    // Equal minimum and maximum sizes mean a fixed size: a layout cannot stretch or squeeze the
    // panel, and the column arithmetic of the container can rely on its width.
    QCOMPARE(panel.minimumSize(), panel.maximumSize());
    const QList<QLabel *> labels = panel.findChildren<QLabel *>();
    for (QLabel *label : labels) {
        // A hidden label shows nobody its text, so its geometry is left out of the check.
        if (!label->isVisible())
            continue;
        // A label's own position is relative to its parent, which may be a nested widget; mapTo()
        // brings it into the panel's coordinates before the comparison.
        const QRect inPanel(label->mapTo(&panel, QPoint(0, 0)), label->size());
        QVERIFY2(panel.rect().contains(inPanel), qPrintable(label->objectName()));
        QVERIFY2(label->height() >= label->fontMetrics().height(),
                 qPrintable(QStringLiteral("%1: %2 px for %3 px of text")
                                .arg(label->objectName())
                                .arg(label->height())
                                .arg(label->fontMetrics().height())));
    }
    // Pictures are saved only when the variable names a folder; the checks above do not depend on
    // it.
    const QString dir = qEnvironmentVariable("ZELVANO_SCREENSHOTS");
    if (!dir.isEmpty())
        panel.grab().save(dir + QStringLiteral("/agentpanel-") + QString::number(status) + QStringLiteral(".png"));
}

void TestAgentQueuePanel::queueNameFitsItsTitle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("whole");
    QTest::newRow("short") << "Vendite" << true;
    QTest::newRow("long") << "Assistenza Clienti Premium Lombardia e Piemonte Secondo Livello" << false;
    // A title takes "&" as the mark of its key letter: "Vendite & Post"
    // read "Vendite  Post".
    QTest::newRow("with an ampersand") << "Vendite & Post" << true;
}

// The title of the panel (the queue's name) stays inside the panel's fixed
// width: a name too long for it ends in an ellipsis instead of being cut
// mid-letter at the panel's edge, and the tooltip names the queue whole.
void TestAgentQueuePanel::queueNameFitsItsTitle()
{
    QFETCH(QString, name);
    QFETCH(bool, whole);
    wdgQueueStats panel(name, QStringLiteral("201"), QStringLiteral("queue_3"));
    panel.setStatus(1);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *box = panel.findChild<QGroupBox *>(QStringLiteral("gbGroup"));
    // The title as the box shows it: "&&" is an "&", a lone "&" marks the
    // key letter and is not shown.
    QVERIFY(QKeySequence::mnemonic(box->title()).isEmpty());
    // Undoes the escaping in three steps. Each "&&" is parked as a control character, lone "&" are
    // removed, then the parked ones return as "&": "Vendite && Post" ends as "Vendite & Post".
    // Removing "&" first would lose the escaped ones too.
    const QString title = QString(box->title()).replace(QLatin1String("&&"), QStringLiteral("\x1"))
                              .remove(QLatin1Char('&'))
                              .replace(QStringLiteral("\x1"), QStringLiteral("&"));
    if (whole) {
        QCOMPARE(title, name);
        QVERIFY(box->toolTip().isEmpty());
    } else {
        QVERIFY2(title.endsWith(QChar(0x2026)), qPrintable(title));
        // Without its last character, the ellipsis, the title must be the plain beginning of the
        // name. The length check that follows rejects a title cut far shorter than the width
        // requires.
        QVERIFY(name.startsWith(title.chopped(1)));
        QVERIFY(title.size() > 20);
        QCOMPARE(box->toolTip(), name);
    }
    // Where the style puts the title: inside the box.
    QStyleOptionGroupBox option;
    // initFrom() copies only the general widget state. Text, line width, sub-controls and
    // alignment are filled in by hand, because the style uses them to work out where the label
    // goes.
    option.initFrom(box);
    option.text = title;
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box->alignment();
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    QVERIFY2(box->rect().contains(label), qPrintable(QStringLiteral("title %1..%2 in a box %3 px wide")
                                                         .arg(label.left())
                                                         .arg(label.right())
                                                         .arg(box->width())));
    // A rectangle inside the box is not enough if the text is wider than the rectangle, so the
    // text is measured as well.
    QVERIFY(QFontMetrics(box->font()).horizontalAdvance(title) <= label.width());
}

void TestAgentQueuePanel::newPanelIsNeutralAndAsksToPause()
{
    wdgQueueStats panel(QStringLiteral("Vendite"), QStringLiteral("201"), QStringLiteral("queue_3"));
    QCOMPARE(panel.width(), 390);
    QCOMPARE(labelText(&panel, "lblPauseStatus"), QStringLiteral("Stato sulla coda: -"));
    QCOMPARE(labelText(&panel, "lblStateTime"), QStringLiteral("0:00:00"));
    QVERIFY(panel.styleSheet().contains(QStringLiteral("#C8C8C8")));
    QSignalSpy pause(&panel, &wdgQueueStats::sigSetOperatorPaused);
    QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("btPause")), Qt::LeftButton);
    QCOMPARE(pause.size(), 1);
    // A neutral panel counts as not paused, so its first click asks for a pause (true). The
    // extension goes in as the text "201" and comes out as a number.
    QCOMPARE(pause.at(0), (QList<QVariant> {true, 201, QStringLiteral("queue_3")}));
}

void TestAgentQueuePanel::pauseStateAndStyles()
{
    wdgQueues gui;
    gui.updateQueuesList(queues({QStringLiteral("queue_3")}));
    wdgQueueStats *panel = gui.panel(QStringLiteral("queue_3"));
    QPushButton *button = panel->findChild<QPushButton *>(QStringLiteral("btPause"));

    // The age is in milliseconds: 65000 is 65 seconds, shown as 0:01:05.
    gui.updatePauseStatus(QStringLiteral("queue_3"), 65000, true);
    QCOMPARE(labelText(panel, "lblPauseStatus"), QStringLiteral("Stato sulla coda: IN PAUSA"));
    QCOMPARE(button->text(), QStringLiteral("Riattiva"));
    QCOMPARE(labelText(panel, "lblStateTime"), QStringLiteral("0:01:05"));
    QVERIFY(panel->styleSheet().contains(QStringLiteral("rgb(255, 170, 0)")));
    panel->show();
    panel->grab().save(QDir::tempPath() + QStringLiteral("/supervisor-agent-paused.png"));

    gui.updatePauseStatus(QStringLiteral("queue_3"), 0, false);
    QCOMPARE(labelText(panel, "lblPauseStatus"), QStringLiteral("Stato sulla coda: ATTIVO"));
    QCOMPARE(button->text(), QStringLiteral("Pausa"));
    QVERIFY(panel->styleSheet().contains(QStringLiteral("rgb(102, 255, 153)")));

    panel->setStatus(0);
    QVERIFY(!panel->findChild<QLabel *>(QStringLiteral("lblPauseStatus"))->isEnabled());
    // Status 5 is none of the three styles; the panel falls back to the grey that a new panel has.
    panel->setStatus(5);
    QVERIFY(panel->styleSheet().contains(QStringLiteral("#C8C8C8")));

    // A pause report for a queue without panel is dropped.
    gui.updatePauseStatus(QStringLiteral("queue_404"), 0, true);
}

void TestAgentQueuePanel::stateTimeAcrossADay()
{
    wdgQueueStats panel(QStringLiteral("Vendite"), QStringLiteral("201"), QStringLiteral("queue_3"));
    // One millisecond short of a day: fractions of a second are cut, not rounded, so this still
    // reads 23:59:59. With the one millisecond more below, the day count "1g" appears and the
    // clock part starts again from zero.
    panel.setPaused(true, 86399999);
    QCOMPARE(labelText(&panel, "lblStateTime"), QStringLiteral("23:59:59"));
    panel.updateStateTimeLabel(86400000);
    QCOMPARE(labelText(&panel, "lblStateTime"), QStringLiteral("1g 0:00:00"));
}

void TestAgentQueuePanel::reportedAgeRestartsTheStopwatch()
{
    wdgQueueStats panel(QStringLiteral("Vendite"), QStringLiteral("201"), QStringLiteral("queue_3"));
    panel.setPaused(true, 0);
    // A second passes on the stopwatch of the pause.
    QTest::qWait(1100);
    // Calls the slot by name instead of waiting for a timer. The result is checked because a
    // renamed slot shows up only at run time, as false. The 1100 ms waited read as one whole
    // second, with 100 ms to spare.
    QVERIFY(QMetaObject::invokeMethod(&panel, "onUpdatePauseStatusLastChange"));
    QCOMPARE(labelText(&panel, "lblStateTime"), QStringLiteral("0:00:01"));

    // The supervisor panel's next refresh reports the same state with the
    // PBX's age: the time counts from that age, not from the last change.
    panel.setPaused(true, 60000);
    QVERIFY(QMetaObject::invokeMethod(&panel, "onUpdatePauseStatusLastChange"));
    QCOMPARE(labelText(&panel, "lblStateTime"), QStringLiteral("0:01:00"));
}

void TestAgentQueuePanel::pauseRequestsAreRelayed()
{
    wdgQueues gui;
    gui.setExten(QStringLiteral("201"));
    gui.updateQueuesList(queues({QStringLiteral("queue_3"), QStringLiteral("queue_7")}));
    // Only queue_7 is reported as paused, so the two buttons must ask for opposite things: true
    // for queue_3, false for queue_7. The order of the signals is the order of the clicks.
    gui.updatePauseStatus(QStringLiteral("queue_7"), 0, true);
    QSignalSpy pause(&gui, &wdgQueues::sigSetOperatorPaused);
    QTest::mouseClick(gui.panel(QStringLiteral("queue_3"))->findChild<QPushButton *>(QStringLiteral("btPause")),
                      Qt::LeftButton);
    QTest::mouseClick(gui.panel(QStringLiteral("queue_7"))->findChild<QPushButton *>(QStringLiteral("btPause")),
                      Qt::LeftButton);
    QCOMPARE(pause.size(), 2);
    QCOMPARE(pause.at(0), (QList<QVariant> {true, 201, QStringLiteral("queue_3")}));
    QCOMPARE(pause.at(1), (QList<QVariant> {false, 201, QStringLiteral("queue_7")}));
}

// Each card's button says only "Pausa" or "Riattiva"; a screen reader
// hears whose pause it is and on which queue, as the supervisor panel's
// cards say (the queue's name whole, though the title is cut to the card).
void TestAgentQueuePanel::readerHearsWhosePauseOnWhichQueue()
{
    wdgQueues gui;
    gui.setExten(QStringLiteral("200"));
    QMap<QString, QString> own = queues({QStringLiteral("queue_3")});
    own.insert(QStringLiteral("queue_7"), QStringLiteral("Assistenza clienti & ricambi, sede di Bologna e provincia"));
    gui.updateQueuesList(own);
    // Pausing one queue covers both button texts in a single pass.
    gui.updatePauseStatus(QStringLiteral("queue_7"), 0, true);
    const struct
    {
        const char *key;
        QString button;
        QString description;
    } cards[] = {
        {"queue_3", QStringLiteral("Pausa"), QStringLiteral("IO (200) nella coda \"Coda 3\"")},
        {"queue_7", QStringLiteral("Riattiva"),
         QStringLiteral("IO (200) nella coda \"Assistenza clienti & ricambi, sede di Bologna e provincia\"")},
    };
    for (const auto &card : cards) {
        auto *button = gui.panel(QLatin1String(card.key))->findChild<QPushButton *>(QStringLiteral("btPause"));
        // Asks the interface that assistive tools use, so the test sees what they are given. The
        // description carries a single "&", unlike a title, where it has to be doubled.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(accessible->text(QAccessible::Name), card.button);
        QCOMPARE(accessible->text(QAccessible::Description), card.description);
    }
}

void TestAgentQueuePanel::scrollAreaReportsItsSize()
{
    queueScrollArea area;
    QSignalSpy resized(&area, &queueScrollArea::sigQueueScrollBarResized);
    area.resize(800, 300);
    area.show();
    QTRY_VERIFY(!resized.isEmpty());
    // Showing and resizing may report several sizes on the way; only the latest has to match the
    // viewport.
    QCOMPARE(resized.last().at(0).toSize(), area.viewport()->size());
    area.resize(500, 200);
    QTRY_COMPARE(resized.last().at(0).toSize(), area.viewport()->size());
    // The reported size is the room inside the area, which is less than the 500 px of the widget
    // itself.
    QVERIFY(area.viewport()->width() < 500);
}

void TestAgentQueuePanel::closingHides()
{
    wdgQueues gui;
    gui.show();
    QSignalSpy closed(&gui, &wdgQueues::sigClosed);
    gui.close();
    // Closing reports once and hides the widget; the object lives on and can still be asked for
    // its state.
    QCOMPARE(closed.size(), 1);
    QVERIFY(gui.isHidden());
}

// Widgets, style and fonts need a full QApplication, which this main function creates.
QTEST_MAIN(TestAgentQueuePanel)
#include "tst_agentqueuepanel.moc"
