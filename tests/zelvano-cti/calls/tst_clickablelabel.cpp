// The clickable label: left presses only, the press reaches the parent,
// never the keyboard focus, pictures from resource paths.
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "calls/callsresources.h"
#include "calls/zpclickablelabel.h"

namespace {

// Parent for the label under test. Qt hands a mouse press on to the parent only when the child
// leaves the event ignored, so the count shows what the label let through.
class PressCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

class TestClickableLabel : public QObject
{
    Q_OBJECT

private slots:
    void press_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("clicks");
        // Only the left button gives a click, while the parent count is expected to be 1 in all
        // three rows.
        QTest::newRow("left") << int(Qt::LeftButton) << 1;
        QTest::newRow("right") << int(Qt::RightButton) << 0;
        QTest::newRow("middle") << int(Qt::MiddleButton) << 0;
    }
    void press()
    {
        QFETCH(int, button);
        QFETCH(int, clicks);
        PressCounter parent;
        auto *label = new ZPClickableLabel(&parent);
        label->setGeometry(0, 0, 40, 20);
        parent.resize(60, 40);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QSignalSpy clicked(label, &ZPClickableLabel::clicked);
        // No release follows, so the signal has to come from the press itself.
        QTest::mousePress(label, Qt::MouseButton(button), Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(clicked.count(), clicks);
        QCOMPARE(parent.presses, 1);
    }

    void neverTakesFocus()
    {
        ZPClickableLabel label;
        QCOMPARE(label.focusPolicy(), Qt::NoFocus);
        QVERIFY(!label.autoFillBackground());
        QVERIFY(!label.testAttribute(Qt::WA_Hover));
    }

    void pictureFromResource()
    {
        initCallsResources();
        ZPClickableLabel label;
        label.setPixmapFromResource(":/images/InputAudioOff.png");
        QVERIFY(!label.pixmap(Qt::ReturnByValue).isNull());
        // The same label is used again, so the null pixmap also shows that a failed load clears
        // the earlier picture.
        label.setPixmapFromResource(":/images/no-such-picture.png");
        QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
    }
};

QTEST_MAIN(TestClickableLabel)
#include "tst_clickablelabel.moc"
