#pragma once

#include <QString>
#include <QWidget>

#include "ui_wdgbookedline.h"

// The one booked call: a call to a busy extension that the main window
// places as soon as the extension becomes free. Shown on top of the line
// area with a button that cancels the booking.
class wdgBookedLine : public QWidget, private Ui::wdgBookedLine
{
    Q_OBJECT

public:
    explicit wdgBookedLine(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void setBookedExten(int exten) { m_bookedExten = exten; }
    int getBookedExten() const { return m_bookedExten; }
    // The extension's name.
    void setSpeakerText(const QString &text);
    // The extension's number.
    void setNumberText(const QString &text);

public slots:
    void cancelCallBooking();

signals:
    void sigCancelCallBooking();

private:
    int m_bookedExten = -1;
};
