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

void ZPGui::recvdCdr(QStandardItemModel *model)
{
    Q_UNUSED(model)
}

void ZPGui::peerDataReceived(QString exten, QString callerId, QString codecsOrder, QString userAgent, QString peerStatus, QString ipAddress)
{
    Q_UNUSED(exten)
    Q_UNUSED(callerId)
    Q_UNUSED(codecsOrder)
    Q_UNUSED(userAgent)
    Q_UNUSED(peerStatus)
    Q_UNUSED(ipAddress)
}

void ZPGui::onApiRestErrorReceived(QString errorMsg)
{
    Q_UNUSED(errorMsg)
}

void ZPGui::onSmsSuccessfullySent()
{
}

void ZPGui::phoneTxtEnterKeyClicked()
{
}

void ZPGui::onShowCompleterRequested()
{
}

void ZPGui::onSmsSendRequest()
{
}

void ZPGui::onSupervisorPanelTrigger()
{
}

void ZPGui::triggerContactSearch()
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

void ZPGui::updateSearchResults(QString text)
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

void ZPGui::setDateFilter()
{
}

void ZPGui::triggerCdrSearch()
{
}

void ZPGui::onMissedCallsRequested(int state)
{
    Q_UNUSED(state)
}

void ZPGui::onTransferCallRequested(QString target)
{
    Q_UNUSED(target)
}

void ZPGui::onUTransferCallRequested(QString target)
{
    Q_UNUSED(target)
}

void ZPGui::muteInputAudio()
{
}

void ZPGui::muteOutputAudio()
{
}

void ZPGui::setInputAudioValue(int value)
{
    Q_UNUSED(value)
}

void ZPGui::setOutputAudioValue(int value)
{
    Q_UNUSED(value)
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

void ZPGui::onCallBookingCanceled()
{
}

void ZPGui::pauseQs()
{
}

void ZPGui::setDropAreaVisible(bool visible)
{
    Q_UNUSED(visible)
}

void ZPGui::onAudioDevicesChange()
{
}

void ZPGui::setPhoneApiAvailable(bool available, QString phone, int supported)
{
    Q_UNUSED(available)
    Q_UNUSED(phone)
    Q_UNUSED(supported)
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

void ZPGui::onPhoneApiAuthFailed()
{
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

void ZPGui::onZctiServicesChanged()
{
}

void ZPGui::startCall(QString number)
{
    Q_UNUSED(number)
}

void ZPGui::onQueueStatsUpdated()
{
}

void ZPGui::onQueuePauseStatusUpdateRequest(bool pause, int exten, QString queueIdStr)
{
    Q_UNUSED(pause)
    Q_UNUSED(exten)
    Q_UNUSED(queueIdStr)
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

void ZPGui::onStatsPeriodChanged(QString from, QString to)
{
    Q_UNUSED(from)
    Q_UNUSED(to)
}

void ZPGui::onUpdatedMCT(int queueId, QString mct)
{
    Q_UNUSED(queueId)
    Q_UNUSED(mct)
}

void ZPGui::onUpdatedMWT(int queueId, QString mwt)
{
    Q_UNUSED(queueId)
    Q_UNUSED(mwt)
}

void ZPGui::onUpdateLostCalls(int queueId, int lost)
{
    Q_UNUSED(queueId)
    Q_UNUSED(lost)
}

void ZPGui::onUpdatedCompletedCalls(int queueId, int count)
{
    Q_UNUSED(queueId)
    Q_UNUSED(count)
}

void ZPGui::onUpdatedLocalCompletedCalls(int queueId, int count)
{
    Q_UNUSED(queueId)
    Q_UNUSED(count)
}

void ZPGui::onUpdatedLastCall(int queueId, QString lastCall)
{
    Q_UNUSED(queueId)
    Q_UNUSED(lastCall)
}

void ZPGui::onUpdatedEnqueuedCallsCount(int queueId, int count, qulonglong maxHoldTime)
{
    Q_UNUSED(queueId)
    Q_UNUSED(count)
    Q_UNUSED(maxHoldTime)
}

void ZPGui::notifyCallToOperator(int notificationType)
{
    Q_UNUSED(notificationType)
}

void ZPGui::closeWdgActiveLine(qulonglong lineId)
{
    Q_UNUSED(lineId)
}
