#pragma once

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QVector>
#include <QWidget>

#include "ui_wdgballoonmessage.h"

class QPropertyAnimation;
class QTimer;

// A small frameless pop-up that slides in at the bottom-right corner of the
// primary screen and out again. Kind 1 offers a number to call (from the
// clipboard); any other kind is a ringing call with answer, refuse, forward
// and ignore. It only shows texts and emits signals, and deletes itself after
// sliding out.
class wdgBalloonMessage : public QWidget, private Ui::wdgBalloonMessage
{
    Q_OBJECT

public:
    // The balloon's fixed height, the step of its stack.
    static constexpr int Height = 100;
    // A press takes a button only when that button has stood under the
    // pointer for this long: a person's reaction time, from seeing a button
    // to the click arriving.
    static constexpr int AimMs = 300;

    // mode: 0 CTI only, 1 desk phone, 2 built-in softphone.
    wdgBalloonMessage(int mode, const QString &numToCall, int kind, qulonglong lineId,
                      QWidget *parent = nullptr);

    // Lets a desk phone with its API answer a ringing call from here.
    void enableCallButtons();
    // The answer did not take the call (the current call was kept, or the
    // engine refused it): the balloon stays, its answer usable again.
    void keepRinging();

public slots:
    void startShowAnimation();
    void startHideAnimation();
    // The call is over elsewhere: a balloon still sliding in goes at once,
    // one at rest slides out. (Hundreds of calls that end as they ring
    // would otherwise keep hundreds of balloons sliding in and out.)
    void dismiss();
    void setMsgtext(const QString &msg);
    // Moves the balloon up by its height times counter (the place in the
    // stack of balloons it takes: 0 at the bottom).
    void setVerticalOffset(int counter);
    int verticalSlot() const { return m_verticalSlot; }
    void setNumToCall(const QString &num) { m_numToCall = num; }
    void setQueueInfo(const QString &queueInfo);

signals:
    void sigAnswerAudioCallSelected(qulonglong lineId, QString num2call);
    void sigStartAudioCallSelected(QString num2call);
    void sigRefuseCallSelected(qulonglong lineId, QString num2call);
    void sigIgnoreCallSelected(qulonglong lineId, QString num2call);
    void sigTransferIncomingCall(qulonglong lineId, QString num2call);
    void sigBaloonMsgClosing(qulonglong lineId);

protected slots:
    void onHideAnimationFinished();
    void onAnswerAudioCallSelected();
    void onStartAudioCallSelected();
    void onRefuseCallSelected();
    void onIgnoreCallSelected();
    void onTransferCall();

protected:
    void paintEvent(QPaintEvent *event) override;
    // Puts a balloon at rest back where it rests when the window manager
    // moves it.
    void moveEvent(QMoveEvent *event) override;
    // Keeps the buttons' presses while the balloon slides.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sliding in or out: its buttons move under a pointer that stays.
    bool isSliding() const;
    // Slid in and not yet leaving.
    bool isAtRest() const;
    // The balloon's top-left corner on the screen.
    QPoint screenPlace() const;
    // Notes where the balloon stands from now on.
    void notePlace();
    // The button has stood under the screen point for the last AimMs.
    bool stoodUnder(const QWidget *button, const QPoint &screenPoint) const;

    // Where the balloon stood on the screen and since when, from its showing
    // on: the last place taken before the last AimMs and every place since.
    struct Place {
        qint64 since;
        QPoint topLeft;
    };
    QVector<Place> m_places;

    QPropertyAnimation *m_showAnimation;
    QPropertyAnimation *m_hideAnimation;
    QTimer *m_autoHideTimer;
    int m_verticalOffset = 0;
    int m_verticalSlot = 0;
    // How often the balloon was put back where its slide in ended.
    int m_placesUndone = 0;
    qulonglong m_lineId;
    int m_mode;
    int m_kind;
    QString m_numToCall;
    // The message as given; the label shows it with over-long lines elided.
    QString m_message;
    QPixmap m_phoneLogo;
    QPixmap m_ctiLogo;
};
