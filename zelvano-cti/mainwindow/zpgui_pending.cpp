#include "mainwindow/zpgui.h"

// Connected by the wiring; their bodies arrive with the call, line, directory,
// service, queue and audio handling of the window.

void ZPGui::notifyCall(QString uniqueId, QString from, QString toChannel, QString originQ)
{
    Q_UNUSED(uniqueId)
    Q_UNUSED(from)
    Q_UNUSED(toChannel)
    Q_UNUSED(originQ)
}

void ZPGui::recvdMessage(QString sender, QString msg)
{
    Q_UNUSED(sender)
    Q_UNUSED(msg)
}

void ZPGui::recvdPhonebook(PhoneBookList books)
{
    Q_UNUSED(books)
}

void ZPGui::recvdExtenList(PhoneBookEntryList list)
{
    Q_UNUSED(list)
}

void ZPGui::updateExtenListStatus(ExtenStatusList list)
{
    Q_UNUSED(list)
}

void ZPGui::updateExtenStatus(ExtenStatus status)
{
    Q_UNUSED(status)
}

void ZPGui::phoneTxtEnterKeyClicked()
{
}

void ZPGui::triggerExtSearch()
{
}

void ZPGui::onDblClickedOnContactsTable(const QModelIndex &index)
{
    Q_UNUSED(index)
}

void ZPGui::onClickedOnContactsTable(const QModelIndex &index)
{
    Q_UNUSED(index)
}

void ZPGui::ext_cxtMenu(const QPoint &pos)
{
    Q_UNUSED(pos)
}

void ZPGui::cont_cxtMenu(const QPoint &pos)
{
    Q_UNUSED(pos)
}

void ZPGui::cdr_cxtMenu(const QPoint &pos)
{
    Q_UNUSED(pos)
}

void ZPGui::startAudioCall(QString callee)
{
    Q_UNUSED(callee)
}

void ZPGui::startAudioCallRequested(QString callee)
{
    Q_UNUSED(callee)
}

void ZPGui::updateExtSearchResults(QString text)
{
    Q_UNUSED(text)
}

void ZPGui::setFocusOnTable()
{
}

void ZPGui::setFocusOnMainNumEdit()
{
}

void ZPGui::onAddNewContactRequired()
{
}

void ZPGui::onTransferCallRequested(QString target)
{
    Q_UNUSED(target)
}

void ZPGui::onUTransferCallRequested(QString target)
{
    Q_UNUSED(target)
}

void ZPGui::callContact()
{
}

void ZPGui::emailExtContact()
{
}

void ZPGui::chatExtContact()
{
}

void ZPGui::transferToExt()
{
}

void ZPGui::uTransferToExt()
{
}

void ZPGui::onUpdateContactRequested()
{
}

void ZPGui::onDeleteContactRequested()
{
}

void ZPGui::onCallBooked()
{
}

wdgActiveLine *ZPGui::openActiveLine(QString speaker, qulonglong lineId, QString queueInfo, int callStatus)
{
    Q_UNUSED(speaker)
    Q_UNUSED(lineId)
    Q_UNUSED(queueInfo)
    Q_UNUSED(callStatus)
    return nullptr;
}

void ZPGui::onDisconnectedCall(qulonglong lineId)
{
    Q_UNUSED(lineId)
}

void ZPGui::setLineOnHold(qulonglong lineId, bool active)
{
    Q_UNUSED(lineId)
    Q_UNUSED(active)
}

void ZPGui::onMissedIncomingCall(QString remote, qulonglong lineId)
{
    Q_UNUSED(remote)
    Q_UNUSED(lineId)
}

void ZPGui::onPApiIcomingCall(QString remote, QString name, qulonglong lineId)
{
    Q_UNUSED(remote)
    Q_UNUSED(name)
    Q_UNUSED(lineId)
}

void ZPGui::onPApiOutgoingCall(QString remote, QString name, qulonglong lineId)
{
    Q_UNUSED(remote)
    Q_UNUSED(name)
    Q_UNUSED(lineId)
}

void ZPGui::startCall(QString number)
{
    Q_UNUSED(number)
}

void ZPGui::onSystemTrayMessageClicked()
{
}

void ZPGui::onContactsModelReady()
{
}

void ZPGui::hangupActiveCall()
{
}

void ZPGui::triggeruTransfer()
{
}

void ZPGui::triggeraTransfer()
{
}

void ZPGui::requestCancelTransfer()
{
}

void ZPGui::holdActiveCall()
{
}

void ZPGui::retrieveHoldCall()
{
}

void ZPGui::closeWdgActiveLine(qulonglong lineId)
{
    Q_UNUSED(lineId)
}
