// The phonebook and extensions list builders of ZCtiLib and the publishing
// of their results.
#include "zctilib.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

// Only the exact lower-case word is replaced; any other text, including an empty one, comes back
// unchanged.
QString undefinedAsEmpty(const QString &value)
{
    return value == QLatin1String("undefined") ? QString() : value;
}

// Whether an entry holds anything to show or call: an item of the list
// with nothing in it (an empty or unclosed <User>, or users nested in one
// another, whose values the tag reader leaves empty) becomes no entry. A
// message of nothing but such items would otherwise make millions of empty
// entries, and as many rows in the window.
bool hasData(const PhoneBookEntry &entry)
{
    // displayName and contactType are not tested because the builders always fill them: without
    // names, displayName is still a single space.
    if (!entry.firstName.isEmpty() || !entry.lastName.isEmpty() || !entry.company.isEmpty() || !entry.unit.isEmpty()
        || !entry.contactId.isEmpty() || !entry.exten.isEmpty())
        return true;
    // The keys are the numbers themselves. buildExtensEntryList also inserts empty values, so a
    // non-empty map alone does not prove there is a number.
    for (auto it = entry.numbers.cbegin(); it != entry.numbers.cend(); ++it) {
        if (!it.key().isEmpty())
            return true;
    }
    return false;
}

// Anything other than mobile or email counts as fixed, including exten, remoteExten and an empty
// type.
int numberTypeOf(const QString &type)
{
    if (type == QLatin1String("mobile"))
        return NumberTypeMobile;
    if (type == QLatin1String("email"))
        return NumberTypeEmail;
    return NumberTypeFixed;
}

} // namespace

void ZCtiLib::parseZPhoneBook(const QString &msg)
{
    // A build still running for an earlier message is left to finish; the
    // watcher no longer reports it and its list goes with its future.
    m_contactsWatcher.setFuture(QtConcurrent::run(&ZCtiLib::buildZContactsEntryList, msg));
}

void ZCtiLib::parseExtenList(const QString &msg)
{
    // The own extension is handed over as an argument, so the worker thread never reads m_exten
    // while this object might be changing it.
    m_extensWatcher.setFuture(QtConcurrent::run(&ZCtiLib::buildExtensEntryList, msg, m_exten));
}

// Runs on a worker thread and works from its argument alone; keep member access out of it.
PhoneBookEntryList ZCtiLib::buildZContactsEntryList(const QString &xml)
{
    PhoneBookEntryList list;
    const QStringList users = getTagsValues(xml, QStringLiteral("<User>"));
    for (const QString &user : users) {
        PhoneBookEntry entry;
        entry.contactId = getTagValue(user, QStringLiteral("<ContactId>"));
        entry.firstName = undefinedAsEmpty(getTagValue(user, QStringLiteral("<First>")));
        entry.lastName = undefinedAsEmpty(getTagValue(user, QStringLiteral("<Last>")));
        entry.company = undefinedAsEmpty(getTagValue(user, QStringLiteral("<Company>")));
        entry.unit = undefinedAsEmpty(getTagValue(user, QStringLiteral("<Unit>")));
        entry.owner = getTagValue(user, QStringLiteral("<Owner>"));
        // A negative owner marks a shared contact: -1 gives shared, 12 personal. Empty or
        // non-numeric text converts to 0 and so counts as personal.
        entry.contactType = QString::number(entry.owner.toInt() < 0 ? ContactTypeShared : ContactTypePersonal);
        entry.displayName = entry.firstName + QLatin1Char(' ') + entry.lastName;

        const QStringList contacts = getTagsValues(user, QStringLiteral("<Contact>"));
        for (const QString &contact : contacts) {
            const QString value = getTagValue(contact, QStringLiteral("<Value>"));
            if (value.isEmpty() || value == QLatin1String("undefined"))
                continue;
            entry.numbers.insert(value, numberTypeOf(getTagValue(contact, QStringLiteral("<Type>"))));
        }
        if (hasData(entry))
            list.append(entry);
    }
    return list;
}

ZCtiLib::ExtensListResult ZCtiLib::buildExtensEntryList(const QString &xml, const QString &ownExten)
{
    ExtensListResult result;
    const QStringList users = getTagsValues(xml, QStringLiteral("<User>"));
    for (const QString &user : users) {
        // The user whose values include the own extension is left out of the list and only
        // supplies the mobile number. With own extension 201, a user holding 201 and 555 is
        // skipped.
        if (getTagsValues(user, QStringLiteral("<Value>")).contains(ownExten)) {
            result.ownFound = true;
            result.ownMobile = getTagValue(user, QStringLiteral("<MobileNumber>"));
            continue;
        }

        PhoneBookEntry entry;
        entry.firstName = getTagValue(user, QStringLiteral("<First>"));
        entry.lastName = getTagValue(user, QStringLiteral("<Last>"));
        entry.company = getTagValue(user, QStringLiteral("<Company>"));
        entry.unit = getTagValue(user, QStringLiteral("<Unit>"));
        // For extensions, owner holds the type text instead of an owner id, and the next step
        // derives the contact type from it.
        entry.owner = getTagValue(user, QStringLiteral("<Type>"));
        entry.contactType = QString::number(entry.owner == QLatin1String("remoteExten") ? ContactTypeRemoteExten
                                                                                          : ContactTypeExten);
        entry.displayName = entry.firstName + QLatin1Char(' ') + entry.lastName;

        const QStringList contacts = getTagsValues(user, QStringLiteral("<Contact>"));
        for (const QString &contact : contacts) {
            const QString type = getTagValue(contact, QStringLiteral("<Type>"));
            const QString value = getTagValue(contact, QStringLiteral("<Value>"));
            // If a user has several extension contacts, the last one becomes exten; each is still
            // added to numbers as a fixed number.
            if (type == QLatin1String("exten") || type == QLatin1String("remoteExten"))
                entry.exten = value;
            entry.numbers.insert(value, numberTypeOf(type));
        }
        if (hasData(entry))
            result.entries.append(entry);
    }
    return result;
}

void ZCtiLib::onContactsListReady()
{
    // Cleared before the checks, so a cancelled or empty result leaves no contacts from the
    // previous message behind.
    m_zContactsList.clear();
    // Only a signal from this watcher gets past here; a direct call just empties the list.
    if (sender() != &m_contactsWatcher)
        return;
    const QFuture<PhoneBookEntryList> future = m_contactsWatcher.future();
    // result() needs a stored result, so a future without one must be turned away first.
    if (future.isCanceled() || future.resultCount() == 0)
        return;
    m_zContactsList = future.result();

    // With Outlook contacts requested, publishing is not done here directly; otherwise the server
    // book goes out at once.
    if (m_outlookRequested)
        triggerOutlookContacts();
    else
        updateContactsBook();
}

void ZCtiLib::onExtensListReady()
{
    m_extensList.clear();
    if (sender() != &m_extensWatcher)
        return;
    const QFuture<ExtensListResult> future = m_extensWatcher.future();
    if (future.isCanceled() || future.resultCount() == 0)
        return;
    const ExtensListResult result = future.result();
    m_extensList = result.entries;
    // A list without the own user keeps the mobile number known so far, and that number is emitted
    // again below, ahead of the list.
    if (result.ownFound)
        m_ownMobile = result.ownMobile;
    emit sigExtenMobileNumberRcvd(m_ownMobile);
    emit extenListParsed(m_extensList);
}

void ZCtiLib::updateContactsBook()
{
    // Rebuilt from nothing each time, so repeated calls do not add duplicate books. The server
    // book comes first and is present even when it has no entries.
    m_phoneBooks.clear();
    PhoneBook server;
    server.name = QStringLiteral("zphonebook");
    server.entries = m_zContactsList;
    m_phoneBooks.append(server);
    // The second book appears only when it was requested and has entries.
    if (m_outlookRequested && !m_outlookContactsList.isEmpty()) {
        PhoneBook outlook;
        outlook.name = QStringLiteral("outlookbook");
        outlook.entries = m_outlookContactsList;
        m_phoneBooks.append(outlook);
    }
    emit phonebookParsed(m_phoneBooks);
}

// Must run before the first parse call, or a finished signal could be missed. UniqueConnection
// keeps a repeated call from making each slot run twice; it works only with member functions, not
// lambdas.
void ZCtiLib::connectListWatchers()
{
    connect(&m_contactsWatcher, &QFutureWatcherBase::finished, this, &ZCtiLib::onContactsListReady,
            Qt::UniqueConnection);
    connect(&m_extensWatcher, &QFutureWatcherBase::finished, this, &ZCtiLib::onExtensListReady,
            Qt::UniqueConnection);
}
