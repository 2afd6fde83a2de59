#pragma once

#include <QString>
#include <QWidget>

#include "ui_wdgonholdline.h"

// Stands in the line area for an established call while it is held: the
// held party and the hold time. A left click, or its resume button from the
// keyboard, asks the owner to resume it.
class wdgOnHoldLine : public QWidget, private Ui::wdgOnHoldLine
{
    Q_OBJECT

public:
    wdgOnHoldLine(qulonglong lineId, const QString &remoteChannel, QWidget *parent = nullptr);

    void setLineId(qulonglong lineId) { m_lineId = lineId; }
    QString getRemoteChannel() const { return m_remoteChannel; }
    void setSpeakerName(const QString &name);
    void setAccountInfo(const QString &account);
    // The hold time as a clock: 3725 s show 01:02:05; it wraps at 24 hours.
    void showHoldDuration(int seconds);
    // What a screen reader hears of the line: held, and the held party.
    QString lineName() const;

public slots:
    void holdCall();

signals:
    void sigHoldCall(qulonglong lineId);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString shownSpeaker() const;
    void showSpeaker();

    qulonglong m_lineId;
    QString m_remoteChannel;
    QString m_speakerName;
};
