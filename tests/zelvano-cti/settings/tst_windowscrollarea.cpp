// A window's whole content in a WindowScrollArea: the window keeps every part
// at its smallest size where its screen has the room, and its content
// scrolls where the screen is smaller.
#include "settings/windowscrollarea.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

class TestWindowScrollArea : public QObject
{
    Q_OBJECT

private slots:
    // A part of the content that grows (a card's longer text, a new line)
    // makes the window's smallest size grow with it: the window heard of it
    // only through the area, and its content was scrolled instead.
    void windowFollowsItsContent()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *part = new QLabel(QStringLiteral("Coda 1"));
        layout->addWidget(part);
        auto *area = new WindowScrollArea;
        area->takeLayoutOf(&window);
        QCOMPARE(part->parentWidget()->parentWidget(), area->viewport());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        part->setMinimumHeight(300);
        QTRY_VERIFY(window.minimumSize().height() >= 300);
        QTRY_VERIFY(window.height() >= 300);
        QCOMPARE(area->verticalScrollBar()->maximum(), 0);
    }

    void roomBoundsTheSmallestSize_data()
    {
        QTest::addColumn<QSize>("room");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("no room given") << QSize() << false;
        QTest::newRow("room enough") << QSize(800, 600) << false;
        QTest::newRow("lower than the content") << QSize(800, 200) << true;
    }
    // Where the room is lower than the content, the window may be as low as
    // the room, and every part of the content is reached by scrolling.
    void roomBoundsTheSmallestSize()
    {
        QFETCH(QSize, room);
        QFETCH(bool, scrolls);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *top = new QLabel(QStringLiteral("Utente bob - 201"));
        auto *bottom = new QLabel(QStringLiteral("Stato: UTENTE CONNESSO"));
        top->setMinimumHeight(200);
        bottom->setMinimumHeight(200);
        layout->addWidget(top);
        layout->addWidget(bottom);
        auto *area = new WindowScrollArea;
        area->takeLayoutOf(&window);
        area->setRoom(room);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(window.minimumSize());
        QTRY_COMPARE(window.size(), window.minimumSize());

        const int content = layout->minimumSize().height();
        QCOMPARE(window.minimumSize().height(), scrolls ? room.height() : content);
        QCOMPARE(area->verticalScrollBar()->maximum() > 0, scrolls);
        area->ensureWidgetVisible(bottom, 0, 0);
        const QRect shown(bottom->mapTo(area->viewport(), QPoint(0, 0)), bottom->size());
        QVERIFY(area->viewport()->rect().contains(shown));
    }
};

QTEST_MAIN(TestWindowScrollArea)
#include "tst_windowscrollarea.moc"
