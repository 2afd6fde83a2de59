#include "calls/wdgbookedline.h"

#include "calls/accessiblenames.h"
#include "calls/callsresources.h"

wdgBookedLine::wdgBookedLine(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    initCallsResources();
    setupUi(this);
    // Without a paint handler of its own the widget draws its style-sheet
    // box only when asked to.
    setAttribute(Qt::WA_StyledBackground);
    connect(btBookingCancel, &QPushButton::clicked, this, &wdgBookedLine::cancelCallBooking);
    AccessibleNames::nameControls(this);
}

void wdgBookedLine::setSpeakerText(const QString &text)
{
    lblAccountInfo->setText(text);
}

void wdgBookedLine::setNumberText(const QString &text)
{
    lblSpeaker->setText(text);
}

void wdgBookedLine::cancelCallBooking()
{
    emit sigCancelCallBooking();
}
