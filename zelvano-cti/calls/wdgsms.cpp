/*
 * Fills the SMS form with the given number and text, keeps a countdown of the room left as the
 * message changes, and passes both fields to the owner through sigSendSms when the send button is
 * clicked.
 */
#include "calls/wdgsms.h"

#include "calls/callsresources.h"
#include "directory/accessiblewindow.h"

wdgSms::wdgSms(const QString &destination, const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    AccessibleWindow::readAsWindow(this);
    initCallsResources();
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);

    txtSmsDest->setInputMethodHints(Qt::ImhDigitsOnly);
    txtSmsDest->setCursorPosition(0);
    txtSmsDest->setText(destination);
    txtSmsMsg->setPlainText(text);
    // With the number already known, typing starts in the message; otherwise the focus is not
    // moved here.
    if (!destination.isEmpty())
        txtSmsMsg->setFocus(Qt::OtherFocusReason);

    // The counter keeps the form's text until the message first changes.
    connect(txtSmsMsg, &QTextEdit::textChanged, this, &wdgSms::updateCharCounter);
    connect(pbSend, &QPushButton::clicked, this, &wdgSms::onSendSMSrequested);
}

void wdgSms::updateCharCounter()
{
    // The room left is counted in UTF-8 bytes, so an "è" takes two.
    const int left = SmsTextEdit::MaxBytes - txtSmsMsg->utf8Length();
    lblAvaliableChars->setText(QString::number(left) + tr(" caratteri disponibili"));
}

void wdgSms::onSendSMSrequested()
{
    emit sigSendSms(txtSmsDest->text(), txtSmsMsg->toPlainText());
}
