#pragma once

#include <QString>
#include <QWidget>

#include "ui_wdgactiveline.h"

class QTimer;

// The widget of one call being dialled, established, transferred or just
// ended: the other party, a status text, the queue or origin, the duration,
// the microphone level and up to eight buttons. Which buttons exist depends
// on the operating mode, the desk-phone API, the status and the line's role;
// every button only emits a signal, the main window acts on it.
//
// Status: -1 error shown, 0 starting, 1 in progress, 2 transfer in progress,
// 3 finished. Role: 1 the consultation call of an attended transfer, any
// other value an ordinary call.
class wdgActiveLine : public QWidget, private Ui::wdgActiveLine
{
    Q_OBJECT

public:
    // mode: 0 CTI only, 1 desk phone, 2 built-in softphone.
    wdgActiveLine(int mode, bool dualRingEnabled, bool phoneApiAvailable, int callStatus, int lineRole,
                  QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~wdgActiveLine() override;

    void setLineId(qulonglong lineId) { m_lineId = lineId; }
    qulonglong getLineId() const { return m_lineId; }
    int getCallStatus() const { return m_callStatus; }
    QString getQueueInfo() const { return m_queueInfo; }
    QString getRemoteNum() const { return m_remoteNum; }
    QString getRemoteChannel() const { return m_remoteChannel; }
    // What a screen reader hears of the line: its state and the other party.
    QString lineName() const;

    void setQueueInfo(const QString &text);
    // Keeps the text as given; shows it without the outside-line prefix "0*".
    void setSpeakerName(const QString &name);
    QString getSpeakerName() const;

    void setCallStatus(int status);
    // The far end answered: the duration runs and the call buttons follow
    // the mode.
    void setCallEstablished(int mode, bool phoneApiAvailable);
    void setTransferInProgress(bool inProgress, const QString &target);
    // A transfer called off from outside the line (Delete, a busy target
    // declined): the line is the call in conversation again.
    void transferCancelled();
    // A blind transfer to the target has been sent: the line waits for the
    // far end's answer, without a cancel.
    void setTransferSent(const QString &target);
    // Shows the text in red; five seconds later the owner is asked to close
    // the line.
    void showErrorMessage(const QString &text);
    // The duration as a clock: 3725 s show 01:02:05; it wraps at 24 hours.
    void showCallDuration(int seconds);
    void setPeakLevel(int level);
    void startPeakLevelTimer();
    void stopCallTimer();

public slots:
    void holdCall();
    void recordCall();
    void setZctiMode(bool isPhoneApiAvailable);
    void setCallChannels(const QString &localChannel, const QString &remoteChannel);
    void setRemoteNum(const QString &number) { m_remoteNum = number; }

protected slots:
    void hangupCall();
    void requestCallDuration();
    void requestOutgoingPeakLevel();
    void changeLineLevel(int level);
    void askForTransferCall();
    void askForUnattendedTransferCall();
    void askForParkCall();
    void onErrorDisplayTimerTimeout();
    void cancelTransfer();
    void updateAccessibilityDescription();

signals:
    void sigHangupCall(qulonglong lineId);
    void sigRequesteCallDuration(int lineId);
    void sigRequestOutgoingPeakLevel(int lineId);
    void sigChangeLineLevel(int lineId, int level);
    void sigHoldCall(qulonglong lineId, bool active);
    void sigRecordCall(qulonglong lineId);
    void sigAskForTransferEstablishedCall(qulonglong lineId);
    void sigCompleteCallTransfer();
    void sigAskForUnattendedTransfer(qulonglong lineId);
    void sigAskForParkCall(qulonglong lineId);
    void sigErrorDisplayTimerTimeout(qulonglong lineId);
    void sigDualRingTriggered();
    void sigAmiAskForParkCall(QString localChannel, QString remoteChannel);
    void sigCancelTransferRequested(qulonglong lineId);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setCallButtonsEnabled(bool enabled);
    // The line's first control the keyboard can take, in the order Tab
    // meets them, other than except; null when there is none.
    QWidget *firstControl(const QWidget *except = nullptr) const;
    // Hides the cancel button. With the keyboard on it, the keyboard goes
    // to the line's first control: hidden with the focus, the button gave
    // it to the window's next control past the line, the directory's tabs.
    void hideCancelTransfer();
    QString shownSpeaker() const;
    void showSpeaker();
    void showQueueInfo();

    qulonglong m_lineId = 99999999;
    int m_mode;
    QTimer *m_callTimer;
    QTimer *m_errorDisplayTimer;
    QTimer *m_peakLevelTimer;
    QString m_speakerName;
    QString m_remoteNum;
    QString m_queueInfo;
    QString m_remoteChannel;
    QString m_localChannel;
    QString m_normalStyleSheet;
    QString m_finishedStyleSheet;
    QString m_startingStyleSheet;
    QString m_transferStyleSheet;
    bool m_callEstablished = false;
    bool m_phoneApiAvailable;
    bool m_dualRingEnabled;
    int m_callStatus;
    int m_lineRole;
};
