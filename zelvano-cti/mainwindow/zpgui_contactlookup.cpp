/*
 * Resolves a phone number to a name, company and unit, taking the extension records first and the
 * contacts model only when no record fits. The result object is never null; without a match its
 * fields keep their defaults.
 */
#include "mainwindow/zpgui.h"

#include "mainwindow/zphonelogger.h"

#include "directory/contactlookup.h"

QSharedPointer<ContactDetails> ZPGui::resolveContactNumber(QString number)
{
    number.remove(QLatin1String("0*"));
    auto details = QSharedPointer<ContactDetails>::create();

    m_muxExtenStatusMap.lock(Q_FUNC_INFO);
    // record is read only under the mutex, so its fields are copied before either unlock.
    if (const ZctiExtenDetails *record = extensionRecord(number)) {
        details->name = record->name;
        details->company = record->company;
        details->unit = record->unit;
        m_muxExtenStatusMap.unlock(Q_FUNC_INFO);
        return details;
    }
    m_muxExtenStatusMap.unlock(Q_FUNC_INFO);

    if (m_contactsModel) {
        const ContactLookup found = ContactLookup::find(m_contactsModel, number);
        if (found.outcome == ContactLookup::Found)
            *details = found.details;
        else if (found.outcome == ContactLookup::OwnerHit)
            ZPhoneLogger::line(RVNL::ErrorPriority, Q_FUNC_INFO)
                << "Unable to resolve number " + maskNumber(number) << RVNL::EndLine;
    }
    return details;
}
