/*
 * Resolves a number to a contact's name, company and unit. find asks the index when the model is a
 * ContactsModel and otherwise walks the rows; either way a Hit comes back, whose row and flag
 * decide the outcome. The two searches must keep the same order, or the answer would depend on the
 * model's type.
 */
#include "directory/contactlookup.h"

#include "directory/contactsmodel.h"
#include "directory/directoryroles.h"

namespace {

ContactsModel::Hit walk(const QStandardItemModel *model, const QString &number)
{
    ContactsModel::Hit hit;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QStandardItem *kind = model->item(r, 0);
        if (!kind)
            continue;
        // Checked before the children, as indexNumbers does: a value on the contact's own item
        // wins over the same value in a number row below it.
        if (kind->data(DirectoryRoles::Number) == QVariant(number)) {
            hit.contactRow = r;
            hit.onKindItem = true;
            return hit;
        }
        for (int c = 0; c < kind->rowCount(); ++c) {
            if (kind->child(c)->data(DirectoryRoles::Number) == QVariant(number)) {
                hit.contactRow = r;
                return hit;
            }
        }
    }
    return hit;
}

QString textAt(const QStandardItemModel *model, int row, int column)
{
    const QStandardItem *item = model->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

ContactLookup ContactLookup::find(const QStandardItemModel *contacts, const QString &number)
{
    ContactLookup result;
    // An empty number names nobody: a contact whose number is only blanks
    // or dashes has an empty cleaned number and must not answer for it.
    if (!contacts || number.isEmpty())
        return result;
    const auto *indexed = qobject_cast<const ContactsModel *>(contacts);
    const ContactsModel::Hit hit = indexed ? indexed->find(number) : walk(contacts, number);
    // Both searches return an untouched Hit when nothing matches, and its negative row leaves the
    // outcome at NotFound.
    if (hit.contactRow < 0)
        return result;
    if (hit.onKindItem) {
        result.outcome = OwnerHit;
        return result;
    }
    result.outcome = Found;
    result.details.name = textAt(contacts, hit.contactRow, ContactsModel::FirstNameColumn) + QLatin1Char(' ')
                          + textAt(contacts, hit.contactRow, ContactsModel::LastNameColumn);
    result.details.company = textAt(contacts, hit.contactRow, ContactsModel::CompanyColumn);
    result.details.unit = textAt(contacts, hit.contactRow, ContactsModel::UnitColumn);
    return result;
}
