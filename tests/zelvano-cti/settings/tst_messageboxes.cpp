// The program's message boxes as a person sees them, on the offscreen
// platform: no handler answers them, the real boxes are shown.
#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include "settings/titleroom.h"
#include "settings/zmessageboxes.h"

namespace {

// What the window manager's title bar needs at the least: the title in the
// bold application font and the frame's three buttons.
int titleNeeds(const QString &title, const QWidget *window)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title)
           + 3 * window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
}

// The notice on the screen: it opens without waiting.
QMessageBox *shownBox()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void boxesAreAsWideAsTheirTitles_data();
    void boxesAreAsWideAsTheirTitles();
    void longTitleStaysOnTheScreen();
    void dialogAsWideAsItsTitle();
};

void TestMessageBoxes::boxesAreAsWideAsTheirTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("question");
    // The quit question and the contact's deletion were 303 and 280 pixels
    // wide: the window manager cut their titles in the middle.
    QTest::newRow("quit question") << "ZelvanoCTI - Chiusura applicazione"
                                   << "<p align='center'>Sei sicuro di voler chiudere l'applicazione<br>ZelvanoCTI?</p>"
                                   << true;
    QTest::newRow("deletion question") << "ZelvanoCTI - Conferma cancellazione contatto"
                                       << "Sei sicuro di cancellare il contatto Zoë?" << true;
    QTest::newRow("notice") << "ZelvanoCTI - Errore critico del telefono" << "Errore." << false;
}

void TestMessageBoxes::boxesAreAsWideAsTheirTitles()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, question);
    ZMessageBoxes::Request request;
    request.title = title;
    request.text = text;
    int width = 0;
    int needed = 0;
    if (question) {
        request.buttons = QMessageBox::Yes | QMessageBox::No;
        QObject answer; // the posted answer goes with it, should no box come
        QTimer::singleShot(0, &answer, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            width = box->width();
            needed = titleNeeds(title, box);
            box->reject();
        });
        ZMessageBoxes::ask(request);
    } else {
        ZMessageBoxes::notify(request);
        QMessageBox *box = shownBox();
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        width = box->width();
        needed = titleNeeds(title, box);
        box->close();
    }
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
}

// However long a title, the box is no wider than its screen.
void TestMessageBoxes::longTitleStaysOnTheScreen()
{
    ZMessageBoxes::Request request;
    request.title = QString(400, QLatin1Char('W'));
    request.text = QStringLiteral("Testo.");
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    int width = 0;
    int screen = 0;
    QObject answer; // the posted answer goes with it, should no box come
    QTimer::singleShot(0, &answer, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        width = box->width();
        screen = box->screen()->availableGeometry().width();
        box->reject();
    });
    ZMessageBoxes::ask(request);
    QVERIFY(width > 0);
    QVERIFY(width <= screen);
}

// The program's questions for a number are dialogs of their own.
void TestMessageBoxes::dialogAsWideAsItsTitle()
{
    QInputDialog dialog;
    dialog.setWindowTitle(QStringLiteral("ZelvanoCTI - Trasferimento cieco di chiamata"));
    dialog.setLabelText(QStringLiteral("Numero:"));
    TitleRoom::fit(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.width() >= titleNeeds(dialog.windowTitle(), &dialog));
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
