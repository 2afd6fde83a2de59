#pragma once

#include <QString>
#include <QWidget>

#include "ui_wdgsms.h"

// A window in which the user writes one SMS to one number. "Invia" hands
// destination and text to the owner, which sends and closes the window;
// closing deletes it.
class wdgSms : public QWidget, private Ui::wdgSms
{
    Q_OBJECT

public:
    wdgSms(const QString &destination, const QString &text, QWidget *parent = nullptr,
           Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void sigSendSms(QString destination, QString text);

private slots:
    void updateCharCounter();
    void onSendSMSrequested();
};
