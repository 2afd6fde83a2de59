#pragma once

#include <QString>
#include <QWidget>

#include "ui_wdgincomingcallline.h"

class QTimer;

// The widget of one ringing call in the main window's line area: the
// caller, an origin or queue text and up to four buttons (answer, refuse,
// forward, ignore). It blinks red and yellow once a second; where the client
// cannot answer, it closes itself after 20 seconds and reports a missed call.
// It talks to its owner only through its signals.
class wdgIncomingCallLine : public QWidget, private Ui::wdgIncomingCallLine
{
    Q_OBJECT

public:
    // mode: 0 CTI only, 1 desk phone, 2 built-in softphone.
    explicit wdgIncomingCallLine(QWidget *parent, int mode);

    void setLineId(qulonglong lineId) { m_lineId = lineId; }
    void setLocalChannel(const QString &channel) { m_localChannel = channel; }
    QString getLocalChannel() const { return m_localChannel; }
    // The CTI server's unique id of the call that rings here, when its
    // notice gave one.
    void setCallUid(const QString &uid) { m_callUid = uid; }
    QString getCallUid() const { return m_callUid; }
    void setCallNotificationType(int type) { m_callNotificationType = type; }
    int getCallNotificationType() const { return m_callNotificationType; }

    // Keeps the text as given; shows it without the outside-line prefix "0*".
    void setCallerNum(const QString &text);
    QString getCallerNum() const { return m_callerNum; }
    void setQueueInfo(const QString &text);
    QString getQueueInfo() const;

    // Adapts the buttons to the modes other than the softphone.
    void setZctiMode(bool phoneApiAvailable);
    // The answer did not take the call (the current call was kept, or the
    // engine refused it): it keeps ringing, and in softphone mode its answer
    // button, disabled by the click, can be used again.
    void keepRinging();

public slots:
    void blinkWidget();
    void answerCall();
    void refuseCall();
    void ignoreCall();
    void transferCall();
    void onCloseRequest();

signals:
    void sigAnswerIncomingCall(qulonglong lineId, QString text);
    void sigRefuseIncomingCall(qulonglong lineId, QString text);
    void sigIgnoreIncomingCall(qulonglong lineId, QString text);
    void sigTransferIncomingCall(qulonglong lineId, QString text);
    void sigMissedCall();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showCaller();
    // What a screen reader hears of the line: its state and the caller.
    QString lineName() const;
    // Whether some of the line lies within its parents (a line scrolled out
    // of its column's view does not).
    bool isInSight() const;

    qulonglong m_lineId = 99999999;
    int m_blinkState = 0;
    int m_mode;
    QString m_callerNum;
    QString m_localChannel;
    QString m_callUid;
    QString m_alertStyleSheet;
    QString m_blinkStyleSheet;
    QTimer *m_blinkTimer;
    QTimer *m_closeTimer;
    int m_callNotificationType = -1;
};
