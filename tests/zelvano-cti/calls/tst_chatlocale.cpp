// A chat bubble on a machine whose own locale writes digits of its own
// (ar_EG: Arabic-Indic ones, set for the whole test program by its
// environment), with the window in Italian: the message's time is drawn,
// in ASCII digits, on the screen as in the saved conversation.
#include "calls/wdgchatmsg.h"
#include "calls/wdgchattab.h"
#include "calltesthelpers.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>

using calltest::child;

class TestChatLocale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QLocale::system().zeroDigit() != QLatin1Char('0'), qPrintable(QLocale::system().name()));
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    }

    void messageTimeIsDrawn()
    {
        wdgChatTab tab(QStringLiteral("208"), QStringLiteral("Verdi"), nullptr);
        tab.resize(400, 300);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        tab.newRxMessage(QStringLiteral("buongiorno"));
        auto *list = child<QListWidget>(tab, "msgList");
        QTRY_COMPARE(list->count(), 1);
        auto *message = qobject_cast<wdgChatMsg *>(list->itemWidget(list->item(0)));
        QVERIFY(message);
        QApplication::processEvents();

        auto *time = child<QLabel>(*message, "lblTime");
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{2}:[0-9]{2}$")).match(time->text()).hasMatch(),
                 qPrintable(time->text()));
        QVERIFY(time->isVisible());
        // Whole in its place, and ink on the bubble where it stands.
        QVERIFY2(time->fontMetrics().horizontalAdvance(time->text()) <= time->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 px").arg(time->contentsRect().width())));
        // Ink across the whole time: with the system's digits only the colon
        // was drawn, the font having none of them.
        const QImage shot = message->grab(time->geometry()).toImage();
        const QRgb background = shot.pixel(shot.width() - 1, shot.height() - 1);
        int left = shot.width();
        int right = -1;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (shot.pixel(x, y) != background) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        }
        const int advance = time->fontMetrics().horizontalAdvance(time->text());
        QVERIFY2(right - left + 1 >= advance * 3 / 4,
                 qPrintable(QStringLiteral("ink over %1 px of %2").arg(right - left + 1).arg(advance)));
        QVERIFY(message->toHistoryText().contains(QLatin1Char('\t') + time->text() + QLatin1Char('\n')));
    }
};

QTEST_MAIN(TestChatLocale)
#include "tst_chatlocale.moc"
