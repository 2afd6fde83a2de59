/*
 * Gives the main window's directory, extension-status, context-menu and contact-editing slots
 * empty bodies, so that a signal or a direct call can reach them and return without changing any
 * state of the window.
 */
#include "mainwindow/zpgui.h"

// Connected by the wiring; their bodies arrive with the call, line, directory,
// service, queue and audio handling of the window.

void ZPGui::recvdPhonebook(PhoneBookList books)
{
    // The list came in by value, so it is dropped when the slot returns; Q_UNUSED only keeps the
    // compiler from warning about the parameter.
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

void ZPGui::emailExtContact()
{
}

void ZPGui::onUpdateContactRequested()
{
}

void ZPGui::onDeleteContactRequested()
{
}

void ZPGui::onContactsModelReady()
{
}
