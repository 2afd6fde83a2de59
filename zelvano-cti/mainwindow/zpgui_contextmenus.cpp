/*
 * Builds the context menus of the call history, extension and contact views, and carries out the
 * contact entries chosen from them. Each menu is made anew from the view's current row; the model
 * is read under its mutex, which is released before the menu or a dialog opens, because both block
 * until the user answers. An entry carries its number in the action's data, or an e-mail address
 * in its label, and the slots here get it back through sender(). Contact slots look the row up
 * again instead of receiving it. The prefix "0*" is put before numbers to be dialled outside and
 * taken off again before numbers are compared.
 */
#include "mainwindow/zpgui.h"

#include "mainwindow/zphonelogger.h"

#include "calls/wdgactiveline.h"
#include "devices/zpaccount.h"
#include "devices/zpengine.h"
#include "directory/contactfilterproxymodel.h"
#include "directory/contextmenuplace.h"
#include "directory/customtreeview.h"
#include "directory/directoryroles.h"
#include "directory/dlgcontactedit.h"
#include "directory/extensionrows.h"
#include "directory/menutext.h"
#include "directory/reusedmenuentries.h"
#include "settings/zmessageboxes.h"
#include "zctilib.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QUrl>

namespace {

// Opens a "mailto:" link; the address is encoded as a URL path, so blanks,
// "?" or "&" in it cannot add headers or recipients.
void openMailTo(const QString &address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // DecodedMode takes the address as plain text, so a "%" in it is a character of its own and
    // not the start of an escape.
    url.setPath(address, QUrl::DecodedMode);
    QDesktopServices::openUrl(url);
}

// The contact's company alone: the contacts model joins company and unit
// in one column and keeps the unit in the next.
QString companyOf(const QString &companyAndUnit, const QString &unit)
{
    // With "North Sales" and the unit "Sales", the last 5 of 11 characters are cut and "North " is
    // trimmed to "North". A text that does not end with the unit comes back unchanged.
    if (!unit.isEmpty() && companyAndUnit.endsWith(unit))
        return companyAndUnit.left(companyAndUnit.size() - unit.size()).trimmed();
    return companyAndUnit;
}

} // namespace

// Only the Softphone mode sets conditions, an engine and a registered phone. The other modes count
// as ready, so the entries enabled by this result stay usable there.
bool ZPGui::softphoneReady() const
{
    return m_clientMode != Softphone || (m_engine && m_phoneRegistered);
}

// Gives the bare number of the party on the active line, for comparing with numbers in the
// directory. It is empty when no line has the active id, so callers must not take an empty result
// for a match.
QString ZPGui::activeRemoteNumber() const
{
    const wdgActiveLine *line = m_activeLinesMap.value(m_activeLineId);
    if (!line)
        return QString();
    QString number = line->getRemoteNum();
    if (number.isEmpty()) {
        const QString speaker = line->getSpeakerName();
        // Without a remote number the speaker text is taken apart at its quotes: "Anna" 0*201
        // gives an empty part, Anna and 0*201, and the last part ends up as 201. In a web call the
        // number stands inside the quotes, so part 1 is used without its "Web Call to " words;
        // with no quotes the whole text is kept.
        const QStringList parts = speaker.split(QLatin1Char('"'));
        if (speaker.contains(QLatin1String("Web Call to")))
            number = parts.size() >= 2 ? parts.at(1).trimmed().remove(QLatin1String("Web Call to ")) : speaker;
        else
            number = parts.last();
    }
    number.remove(QLatin1String("0*"));
    return number.simplified();
}

void ZPGui::cdr_cxtMenu(const QPoint &pos)
{
    // The previous menu lives until the next request and is then deleted from the event loop, not
    // at once.
    if (m_cdrMenu)
        m_cdrMenu->deleteLater();
    m_cdrMenu = new QMenu(tvCdr);
    m_muxCdrModel.lock(Q_FUNC_INFO);
    const QModelIndex index = tvCdr->currentIndex();
    if (!index.isValid()) {
        m_muxCdrModel.unlock(Q_FUNC_INFO);
        return;
    }
    const QString party = index.sibling(index.row(), 1).data().toString();
    const QString kind = index.sibling(index.row(), 0).data().toString();
    // The party column holds either a number alone or a name and a number on two lines.
    // "Anna\n3331234" gives two parts, so the number is 3331234 and, as the party already has a
    // name, no entry to add a contact is offered.
    const QStringList parts = party.split(QLatin1Char('\n'));
    const bool named = parts.size() >= 2;
    QString number = named ? parts.at(1) : parts.at(0);
    bool isNumber = false;
    // Only the success flag matters, the value is dropped. An empty party or one that is plain
    // text fails here and gets no menu.
    number.toDouble(&isNumber);
    m_muxCdrModel.unlock(Q_FUNC_INFO);
    if (!isNumber)
        return;

    m_actionCallCdr->setText(tr("Chiama: ") + MenuText::literal(number));
    // The order in this block matters: the add and SMS entries take the bare number, then the
    // prefix is put on for the call entry. For 3331234 the SMS data is 3331234 and the call data
    // 0*3331234. A LOCAL call skips all this and is dialled as it stands.
    if (!kind.contains(QLatin1String("LOCAL"))) {
        if (!named) {
            m_actionAddContact->setText(tr("Aggiungi ") + MenuText::literal(number) + tr(" alla rubrica"));
            m_actionAddContact->setData(number);
        }
        // SMS needs both a number starting with 3 and bit 4 of the role flags; the other two menus
        // test the same bit.
        if (number.startsWith(QLatin1Char('3')) && (m_ccRoleFlags & 4)) {
            m_actionSmsCdr->setText(tr("Invia SMS: ") + MenuText::literal(number));
            m_actionSmsCdr->setData(number);
            m_cdrMenu->addAction(m_actionSmsCdr);
        }
        number.prepend(QLatin1String("0*"));
        if (!named)
            m_cdrMenu->addAction(m_actionAddContact);
    }
    m_actionCallCdr->setData(number);
    m_cdrMenu->addAction(m_actionCallCdr);
    ReusedMenuEntries::readAsEntriesOf(m_cdrMenu);
    m_cdrMenu->exec(ContextMenuPlace::of(tvCdr, pos));
}

void ZPGui::ext_cxtMenu(const QPoint &pos)
{
    // One slot serves both extension trees, and the sender tells which was clicked. A call from
    // anywhere else does nothing.
    auto *view = qobject_cast<CustomTreeView *>(sender());
    if (view != tvExtensions && view != tvFavourites)
        return;
    if (m_extMenu)
        m_extMenu->deleteLater();
    m_extMenu = new QMenu(view);
    QMenu *menu = m_extMenu;

    // The item pointers used below belong to the model, so the lock covers the whole building of
    // the menu. Each way out has to release it, and before exec(), or the model would stay locked
    // for as long as the menu is open.
    m_muxExtenModel.lock(Q_FUNC_INFO);
    const QModelIndex index = view->currentIndex();
    const QString active = activeRemoteNumber();
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(view->model());
    // The rows found through the proxy are used directly on m_extensionsModel, so a proxy over
    // another model is turned away here. The menu then opens without entries.
    if (!index.isValid() || !proxy || proxy->sourceModel() != m_extensionsModel) {
        m_muxExtenModel.unlock(Q_FUNC_INFO);
        ReusedMenuEntries::readAsEntriesOf(menu);
        menu->exec(ContextMenuPlace::of(view, pos));
        return;
    }
    const bool ready = softphoneReady();
    const bool sms = m_ccRoleFlags & 4;
    // The test for an empty active number keeps an item without text from passing as the current
    // call when there is none.
    const auto isActive = [&active](const QString &number) { return !active.isEmpty() && active == number; };
    const auto callable = [this](QAction *action, const QString &number) {
        action->setText(tr("Chiama: ") + MenuText::literal(number));
        action->setData(number);
        action->setEnabled(softphoneReady());
    };
    // Both transfer entries share one target and are greyed together while the softphone is not
    // ready. The conditions for offering them at all are tested by the callers, before this runs.
    const auto addTransfers = [this, menu, ready](const QString &target) {
        m_actionForwardExten->setText(tr("Inoltra a: ") + MenuText::literal(target));
        m_actionTransferExten->setText(tr("Trasferisci con offerta a: ") + MenuText::literal(target));
        m_actionForwardExten->setData(target);
        m_actionTransferExten->setData(target);
        m_actionTransferExten->setEnabled(ready);
        m_actionForwardExten->setEnabled(ready);
        menu->addAction(m_actionTransferExten);
        menu->addAction(m_actionForwardExten);
    };
    // The entries of one number or address of the extension.
    const auto addNumber = [&](const QStandardItem *item) {
        const QString number = item->text();
        const int kind = item->data(DirectoryRoles::Kind).toInt();
        // An e-mail address travels only in the label, no data is set for it. Mobile numbers have
        // their own call action, so one can stand beside the extension's call entry in the same
        // menu.
        if (kind == NumberTypeEmail) {
            m_actionEmailExten->setText(tr("Invia email a: ") + MenuText::literal(number));
            menu->addAction(m_actionEmailExten);
        } else if (kind == NumberTypeMobile) {
            callable(m_actionCallMobile, number);
            menu->addAction(m_actionCallMobile);
            if (sms) {
                m_actionSmsExten->setText(tr("Invia SMS: ") + MenuText::literal(number));
                m_actionSmsExten->setData(number);
                menu->addAction(m_actionSmsExten);
            }
        } else {
            callable(m_actionCallExten, number);
            menu->addAction(m_actionCallExten);
        }
    };

    const QModelIndex source = proxy->mapToSource(index);
    // A child row is one number or address of an extension and gets the entries for that item
    // alone; a top row is the extension itself and goes on below.
    if (source.parent().isValid()) {
        const QStandardItem *item = m_extensionsModel->itemFromIndex(source);
        const int kind = item ? item->data(DirectoryRoles::Kind).toInt() : -1;
        // The kind is -1 only when there is no item, and the first test then ends the matter. The
        // number already in conversation gets no menu, while an e-mail address is exempt because
        // it cannot be the active call.
        if (!item || (kind != NumberTypeEmail && isActive(item->text()))) {
            m_muxExtenModel.unlock(Q_FUNC_INFO);
            return;
        }
        addNumber(item);
        // checkForActiveCalls() also resets the active line and the pending transfer when no line
        // is left, so it stands before the tests of those two fields.
        if (kind != NumberTypeMobile && kind != NumberTypeEmail && checkForActiveCalls() && m_activeLineId != NoLineId
            && !m_transferPending && m_clientMode != CtiOnly)
            addTransfers(item->text());
        m_muxExtenModel.unlock(Q_FUNC_INFO);
        ReusedMenuEntries::readAsEntriesOf(menu);
        menu->exec(ContextMenuPlace::of(view, pos));
        return;
    }

    const int row = source.row();
    const QStandardItem *kindItem = m_extensionsModel->item(row, ExtensionRows::KindColumn);
    const QStandardItem *lamp = m_extensionsModel->item(row, ExtensionRows::StateColumn);
    if (!kindItem || !lamp) {
        m_muxExtenModel.unlock(Q_FUNC_INFO);
        return;
    }
    // The numbers of an extension are the children of its kind item. The one in conversation is
    // left out, the others keep their entries.
    for (int c = 0; c < kindItem->rowCount(); ++c) {
        const QStandardItem *item = kindItem->child(c);
        const int kind = item->data(DirectoryRoles::Kind).toInt();
        if (kind != NumberTypeEmail && isActive(item->text()))
            continue;
        addNumber(item);
    }
    const QString exten = kindItem->data(DirectoryRoles::MainNumber).toString();
    m_actionChatExten->setText(tr("Chat: ") + MenuText::literal(exten));
    // Only the exact text "false" greys the chat entry; an extension without this data gives an
    // empty text and stays enabled.
    m_actionChatExten->setEnabled(kindItem->data(DirectoryRoles::CtiLoggedText).toString() != QLatin1String("false"));
    menu->addAction(m_actionChatExten);

    if (checkForActiveCalls() && m_activeLineId != NoLineId && !m_transferPending && !isActive(exten)
        && m_clientMode != CtiOnly)
        addTransfers(exten);

    const int state = lamp->data(DirectoryRoles::StateText).toInt();
    // Pick-up is offered in state 8, and on a desk phone only while its interface is there. A
    // transfer under way hides it.
    if (state == 8 && (m_clientMode == Softphone || (m_clientMode == DeskPhone && m_phoneApi)) && !m_transferPending) {
        m_actionPickUp->setText(tr("Preleva: ") + MenuText::literal(exten));
        m_actionPickUpInvite->setText(tr("Preleva con invito: ") + MenuText::literal(exten));
        // Each entry depends on its own service code, 7 or 13, so one can be greyed while the
        // other works.
        m_actionPickUp->setEnabled(ready && hasServiceCode(7));
        m_actionPickUpInvite->setEnabled(ready && hasServiceCode(13));
        if (exten != active) {
            menu->addAction(m_actionPickUp);
            menu->addAction(m_actionPickUpInvite);
        }
    }
    if (state == 2 && m_clientMode != CtiOnly) {
        // The number is read as an integer to compare it with m_bookedExtension, which is -1 after
        // a booking is canceled. With 201 booked, row 201 offers the cancellation and row 202 a
        // new booking.
        const int booked = kindItem->data(DirectoryRoles::MainNumber).toInt();
        if (QString::number(booked) != active) {
            if (m_bookedExtension == booked) {
                m_actionCancelBooking->setData(booked);
                menu->addAction(m_actionCancelBooking);
            } else {
                m_actionBookCall->setData(booked);
                m_actionBookCall->setEnabled(ready);
                menu->addAction(m_actionBookCall);
            }
        }
    }
    m_muxExtenModel.unlock(Q_FUNC_INFO);
    ReusedMenuEntries::readAsEntriesOf(menu);
    menu->exec(ContextMenuPlace::of(view, pos));
}

void ZPGui::cont_cxtMenu(const QPoint &pos)
{
    // The entries made for the previous menu are its children and go with it.
    if (m_contMenu) {
        m_contMenu->clear();
        m_contMenu->deleteLater();
    }
    m_contMenu = new QMenu(tvContacts);
    QMenu *menu = m_contMenu;
    const QString active = activeRemoteNumber();
    m_muxContactsModel.lock(Q_FUNC_INFO);
    const QModelIndex index = tvContacts->currentIndex();
    if (!index.isValid() || !m_contactsProxy || !m_contactsModel) {
        m_muxContactsModel.unlock(Q_FUNC_INFO);
        menu->exec(ContextMenuPlace::of(tvContacts, pos));
        return;
    }
    const bool ready = softphoneReady();
    const bool sms = m_ccRoleFlags & 4;
    // A contact can have several numbers, so each entry is a new action owned by the menu, unlike
    // the member actions used for extensions. The action is returned so that the caller can grey
    // it.
    const auto entry = [this, menu](const QIcon &icon, const QString &text, const QString &data, const char *slot) {
        auto *action = new QAction(icon, text, menu);
        action->setData(data);
        connect(action, SIGNAL(triggered()), this, slot);
        menu->addAction(action);
        return action;
    };
    const auto addNumber = [&](const QStandardItem *item) {
        const QString number = item->text();
        const int kind = item->data(DirectoryRoles::Kind).toInt();
        if (kind == NumberTypeEmail) {
            // The data stays empty here because emailExtContact() reads the address from the
            // label.
            entry(m_iconMail, tr("Invia email a: ") + MenuText::literal(number), QString(), SLOT(emailExtContact()));
            return;
        }
        // Kinds other than mobile and fixed get no entry, nor does the number already in
        // conversation.
        if ((kind != NumberTypeMobile && kind != NumberTypeFixed) || (!active.isEmpty() && active == number))
            return;
        // Calls and transfers to a contact go outside and take the prefix, the SMS takes the bare
        // number: 3331234 is dialled as 0*3331234 but written to as 3331234.
        const QString outside = QLatin1String("0*") + number;
        entry(kind == NumberTypeMobile ? m_iconMobileLine : m_iconFixedLine, tr("Chiama: ") + MenuText::literal(number),
              outside,
              SLOT(callContact()))
            ->setEnabled(ready);
        // A number stored as fixed is offered for SMS too when it starts with 3.
        if (sms && (kind == NumberTypeMobile || number.startsWith(QLatin1Char('3'))))
            entry(m_iconMail, tr("Invia SMS: ") + MenuText::literal(number), number, SLOT(onSmsSendRequest()));
        if (checkForActiveCalls() && m_activeLineId != NoLineId && !m_transferPending && m_clientMode != CtiOnly)
            entry(QIcon(QStringLiteral(":/images/UnattendedTransferActiveCall.png")),
                  tr("&Inoltra a") + QLatin1Char(' ') + MenuText::literal(number), outside, SLOT(uTransferToCont()))
                ->setEnabled(ready);
    };

    const QModelIndex source = m_contactsProxy->mapToSource(index);
    if (source.parent().isValid()) {
        if (const QStandardItem *item = m_contactsModel->itemFromIndex(source))
            addNumber(item);
        m_muxContactsModel.unlock(Q_FUNC_INFO);
        menu->exec(ContextMenuPlace::of(tvContacts, pos));
        return;
    }
    const int row = source.row();
    const QStandardItem *kindItem = m_contactsModel->item(row, 0);
    const QString name = m_contactsModel->item(row, 1) ? m_contactsModel->item(row, 1)->text() : QString();
    const QString surname = m_contactsModel->item(row, 2) ? m_contactsModel->item(row, 2)->text() : QString();
    if (kindItem) {
        for (int c = 0; c < kindItem->rowCount(); ++c)
            addNumber(kindItem->child(c));
        // Company phonebook and Outlook contacts are not the user's to change.
        const bool own = kindItem->data(DirectoryRoles::Number).toInt() >= 0;
        // Names are the user's or the server's: "&" in them is text.
        const QString who = MenuText::literal(name + QLatin1Char(' ') + surname);
        entry(QIcon(QStringLiteral(":/images/updateContact.png")), tr("Modifica il contatto ") + who, QString(),
              SLOT(onUpdateContactRequested()))
            ->setEnabled(own);
        entry(QIcon(QStringLiteral(":/images/cancel.png")), tr("Elimina il contatto ") + who, QString(),
              SLOT(onDeleteContactRequested()))
            ->setEnabled(own);
    }
    m_muxContactsModel.unlock(Q_FUNC_INFO);
    menu->exec(ContextMenuPlace::of(tvContacts, pos));
}

// Gets the address back from the entry's label: "Invia email a: X" splits at ": " into the words
// and X, and X is opened. Any translation of the label must therefore keep ": " right before the
// address and nowhere earlier.
void ZPGui::emailExtContact()
{
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const QStringList parts = MenuText::plain(action->text()).split(QStringLiteral(": "));
    if (parts.size() >= 2)
        openMailTo(parts.at(1));
}

// The target comes from the entry, prefix included, but the line is the one active at the moment
// of the click, not the one active when the menu was built.
void ZPGui::uTransferToCont()
{
    const auto *action = qobject_cast<QAction *>(sender());
    const QString target = action ? action->data().toString() : QString();
    if (!target.isEmpty())
        onUTransferCallRequested(target, m_activeLineId);
}

// Gives the row in m_contactsModel, not in the sorted or filtered view, or -1 when nothing or only
// a single number is selected. Both callers hold m_muxContactsModel across this call and their use
// of the row, since a change of the model could make the row mean another contact.
int ZPGui::selectedContactRow() const
{
    const QModelIndex index = tvContacts->currentIndex();
    if (!index.isValid() || index.parent().isValid() || !m_contactsProxy || !m_contactsModel)
        return -1;
    return m_contactsProxy->mapToSource(index).row();
}

// Copies the contact out of the model under the lock, lets the user edit the copy in a dialog with
// the lock released, and sends the result to the server. The model itself is not changed here.
void ZPGui::onUpdateContactRequested()
{
    m_muxContactsModel.lock(Q_FUNC_INFO);
    const int row = selectedContactRow();
    const QStandardItem *kindItem = row < 0 ? nullptr : m_contactsModel->item(row, 0);
    if (!kindItem) {
        m_muxContactsModel.unlock(Q_FUNC_INFO);
        return;
    }
    const auto text = [this, row](int column) {
        const QStandardItem *item = m_contactsModel->item(row, column);
        return item ? item->text() : QString();
    };
    const QString id = kindItem->data(DirectoryRoles::ContactId).toString();
    const QString first = text(1);
    const QString last = text(2);
    // The unit is read first because companyOf() needs it to cut it off the joined company column.
    const QString unit = text(4);
    const QString company = companyOf(text(3), unit);
    QString telephone;
    QString email;
    for (int c = 0; c < kindItem->rowCount(); ++c) {
        const QStandardItem *number = kindItem->child(c);
        const int kind = number->data(DirectoryRoles::Kind).toInt();
        if (kind == NumberTypeFixed || kind == NumberTypeMobile)
            telephone = number->text();
        else if (kind == NumberTypeEmail)
            email = number->text();
    }
    m_muxContactsModel.unlock(Q_FUNC_INFO);

    m_contactEditDialog->setContact(first, last, company, unit, telephone, email);
    m_contactEditDialog->setTitle(tr("Aggiorna contatto"));
    // The connection is tested after the dialog closes, as it may have gone while the user was
    // typing. In that case the edit is dropped, just as on cancel.
    if (m_contactEditDialog->exec() != QDialog::Accepted || !m_ctiLib || !m_ctiConnected)
        return;
    m_ctiLib->updatePhoneBookContact(id, m_contactEditDialog->getName(), m_contactEditDialog->getSurname(),
                                     m_contactEditDialog->getCompany(), m_contactEditDialog->getDivision(),
                                     m_contactEditDialog->getTelNum(), m_contactEditDialog->getEmail());
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Editing contact command sent" << RVNL::EndLine;
}

// Asks before deleting and only sends the command; the row is not removed from the model here.
void ZPGui::onDeleteContactRequested()
{
    m_muxContactsModel.lock(Q_FUNC_INFO);
    const int row = selectedContactRow();
    const QStandardItem *kindItem = row < 0 ? nullptr : m_contactsModel->item(row, 0);
    if (!kindItem) {
        m_muxContactsModel.unlock(Q_FUNC_INFO);
        return;
    }
    // The id is taken before the question opens, so a selection that changes meanwhile cannot
    // redirect the deletion to another contact.
    const QString id = kindItem->data(DirectoryRoles::ContactId).toString();
    const QString first = m_contactsModel->item(row, 1) ? m_contactsModel->item(row, 1)->text() : QString();
    const QString last = m_contactsModel->item(row, 2) ? m_contactsModel->item(row, 2)->text() : QString();
    m_muxContactsModel.unlock(Q_FUNC_INFO);

    ZMessageBoxes::Request question;
    question.icon = QMessageBox::Question;
    question.parent = this;
    question.title = m_title + tr(" - Conferma cancellazione contatto");
    question.text = tr("Sei sicuro di cancellare il contatto ") + first + QLatin1Char(' ') + last + QLatin1Char('?');
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.buttonTexts = {{QMessageBox::Yes, tr("Sì")}};
    // Both Enter and Escape answer No, so deleting takes a deliberate choice.
    question.defaultButton = QMessageBox::No;
    question.escapeButton = QMessageBox::No;
    if (ZMessageBoxes::ask(question) != QMessageBox::Yes || !m_ctiLib || !m_ctiConnected)
        return;
    m_ctiLib->deletePhoneBookContact(id);
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Erasing contact command sent" << RVNL::EndLine;
}

void ZPGui::onDblClickedOnContactsTable(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    auto *view = qobject_cast<QTreeView *>(sender());
    if (!view)
        return;
    // The pick-up is for top rows in state 1 and needs an account whose state is not 0. Control
    // then goes on below, so the same double click also opens or closes the row.
    if (view == tvExtensions || view == tvFavourites) {
        // A double click on an extension in conversation picks its call up
        // through the softphone.
        if (!index.parent().isValid()
            && index.sibling(index.row(), ExtensionRows::StateColumn).data(DirectoryRoles::StateText).toInt() == 1
            && m_engine && m_engine->getAccount() && m_engine->getAccount()->getState() != 0)
            startAudioCall(m_serviceCodes.value(7)
                           + index.sibling(index.row(), ExtensionRows::KindColumn).data(DirectoryRoles::MainNumber).toString());
    } else if (view != tvContacts) {
        return;
    }

    if (index.parent().isValid()) {
        const QString text = index.data().toString();
        // The international "+" becomes "00" before dialling: +39061234 turns into 0039061234, and
        // from the contacts view into 0*0039061234. The original text is kept for the address test
        // below.
        const QString number = QString(text).replace(QLatin1Char('+'), QLatin1String("00"));
        bool isNumber = false;
        number.toDouble(&isNumber);
        if (isNumber)
            startCall(view == tvContacts ? QLatin1String("0*") + number : number);
        else if (text.contains(QLatin1Char('@')))
            openMailTo(text);
    } else {
        // A row is expanded through its column 0 index, whichever column was clicked.
        const QModelIndex first = index.sibling(index.row(), 0);
        view->setExpanded(first, !view->isExpanded(first));
    }
}
