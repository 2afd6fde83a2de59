/*
 * Builds the rows of the extensions model from phonebook entries in two stages. buildItems makes
 * the items and their texts without a picture; finish then adds the lamp, the favourite mark and
 * what presence reports said. The row also carries the mobile number and e-mail address found on
 * the way, which fillRecord copies into the extension's record. The roles set here are what the
 * views' filters and delegate read.
 */
#include "directory/extensionrows.h"

#include "directory/directoryroles.h"
#include "directory/zctiextendetails.h"

#include <QCoreApplication>
#include <QIcon>
#include <QStandardItem>
#include <QStandardItemModel>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ExtensionRows", text);
}

// The texts end in a blank because the number is appended directly; an unknown type gives an empty
// text.
QString numberDescription(int type)
{
    switch (type) {
    case NumberTypeFixed:
        return tr("numero fisso ");
    case NumberTypeMobile:
        return tr("numero mobile ");
    case NumberTypeEmail:
        return tr("indirizzo email ");
    default:
        return QString();
    }
}

} // namespace

void ExtensionRows::setHeaders(QStandardItemModel *model)
{
    // The macros only mark the texts for translation; the look-up happens in tr at each call, so
    // the static table is not tied to one language.
    static const char *const headers[ColumnCount][2] = {
        {QT_TRANSLATE_NOOP("ExtensionRows", "Z"), QT_TRANSLATE_NOOP("ExtensionRows", "Stato ZCTI")},
        {QT_TRANSLATE_NOOP("ExtensionRows", "T"), QT_TRANSLATE_NOOP("ExtensionRows", "Stato telefono")},
        {QT_TRANSLATE_NOOP("ExtensionRows", "Num"), QT_TRANSLATE_NOOP("ExtensionRows", "Numero")},
        {QT_TRANSLATE_NOOP("ExtensionRows", "Nome"), QT_TRANSLATE_NOOP("ExtensionRows", "Nome")},
        {QT_TRANSLATE_NOOP("ExtensionRows", "Cognome"), QT_TRANSLATE_NOOP("ExtensionRows", "Cognome")},
        {QT_TRANSLATE_NOOP("ExtensionRows", "Azienda"), QT_TRANSLATE_NOOP("ExtensionRows", "Azienda")},
        {QT_TRANSLATE_NOOP("ExtensionRows", "Reparto"), QT_TRANSLATE_NOOP("ExtensionRows", "Reparto")},
        {QT_TRANSLATE_NOOP("ExtensionRows", "Pref."), QT_TRANSLATE_NOOP("ExtensionRows", "Favorito")},
    };
    model->setColumnCount(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c) {
        auto *header = new QStandardItem(tr(headers[c][0]));
        header->setToolTip(tr(headers[c][1]));
        if (c == FavouriteColumn)
            header->setTextAlignment(Qt::AlignCenter);
        model->setHorizontalHeaderItem(c, header);
    }
}

ExtensionRows::Row ExtensionRows::build(const PhoneBookEntry &entry, bool favourite,
                                        const ZctiExtenDetails *reported)
{
    const Row row = buildItems(entry);
    finish(row, favourite, reported);
    return row;
}

// The items have no parent yet: the caller owns them until it gives them to a model. The number
// rows belong to the kind item and go with it.
ExtensionRows::Row ExtensionRows::buildItems(const PhoneBookEntry &entry)
{
    Row row;
    const QString companyText = companyAndUnit(entry.company, entry.unit);
    QString search = entry.firstName + QLatin1Char(' ') + entry.lastName + QLatin1Char(' ') + companyText;
    QString fixed;

    auto *kind = new QStandardItem();
    // Of several numbers of one type the last in key order wins: with fixed numbers "200" and
    // "201", fixed ends as "201". All of them still get a child row and join the search text.
    for (auto it = entry.numbers.constBegin(); it != entry.numbers.constEnd(); ++it) {
        const QString &number = it.key();
        const int type = it.value();
        auto *child = new QStandardItem(number);
        child->setData(number, DirectoryRoles::Number);
        // A number of another type keeps only its text and the Number role, so a reader of Kind
        // finds no value there.
        if (type == NumberTypeFixed || type == NumberTypeMobile || type == NumberTypeEmail) {
            child->setData(number, DirectoryRoles::NumberCopy);
            child->setData(type, DirectoryRoles::Kind);
            child->setAccessibleText(numberDescription(type) + number);
        }
        kind->appendRow(child);
        if (type == NumberTypeFixed)
            fixed = number;
        else if (type == NumberTypeMobile)
            row.mobile = number;
        else if (type == NumberTypeEmail)
            row.email = number;
        search += QLatin1Char(' ') + number;
    }

    // Read out in the window's language, as the lamp's words that follow it.
    const QString description = tr("Interno ") + fixed + QLatin1Char(' ') + entry.firstName
                                + QLatin1Char(' ') + entry.lastName + QLatin1Char(' ');
    kind->setData(entry.contactType, DirectoryRoles::Kind);
    kind->setData(fixed, DirectoryRoles::MainNumber);
    kind->setData(description, DirectoryRoles::Description);
    kind->setAccessibleText(description);

    auto *state = new QStandardItem(QString());

    auto *first = new QStandardItem(entry.firstName.trimmed());
    first->setData(search, DirectoryRoles::SearchText);
    // Must be folded from the same text as SearchText; code that changes one has to change the
    // other.
    first->setData(search.toCaseFolded(), DirectoryRoles::FoldedSearchText);
    auto *favouriteItem = new QStandardItem();
    // Each row starts as "N", so the favourite role is never empty; finish changes it to "F" where
    // needed.
    favouriteItem->setData(QStringLiteral("N"), DirectoryRoles::Favourite);

    // The order must follow the Column enum, as finish picks items by those positions. The company
    // column shows company and unit joined, and the unit has its own column as well.
    row.items = {kind,
                 state,
                 new QStandardItem(entry.exten),
                 first,
                 new QStandardItem(entry.lastName.trimmed()),
                 new QStandardItem(companyText),
                 new QStandardItem(entry.unit),
                 favouriteItem};
    return row;
}

void ExtensionRows::finish(const Row &row, bool favourite, const ZctiExtenDetails *reported)
{
    QStandardItem *kind = row.items.at(KindColumn);
    QStandardItem *state = row.items.at(StateColumn);
    // One decoded picture shared by every row's lamp (icons share their
    // data); pictures belong to the GUI thread.
    static const QIcon gray(QStringLiteral(":/images/led_gray.png"));
    state->setIcon(gray);
    // Only sets the mark, never clears it: this relies on the "N" that buildItems left.
    if (favourite)
        row.items.at(FavouriteColumn)->setData(QStringLiteral("F"), DirectoryRoles::Favourite);
    // A ctiLogged of -1 counts as not reported: both texts stay unset, and the presence picture is
    // the disconnected one.
    if (reported && reported->ctiLogged != -1) {
        // A reported text goes before the flag: with ctiLogged 1 and "busy" the row gets "busy";
        // with an empty text, 1 gives "true" and any other value "false".
        const QString ctiText = !reported->ctiText.isEmpty() ? reported->ctiText
                                : reported->ctiLogged == 1  ? QStringLiteral("true")
                                                            : QStringLiteral("false");
        kind->setData(ctiText, DirectoryRoles::CtiLoggedText);
        state->setData(QString::number(reported->state), DirectoryRoles::StateText);
    }
}

void ExtensionRows::fillRecord(ZctiExtenDetails &record, const PhoneBookEntry &entry, const Row &row,
                               bool favourite)
{
    record.exten = entry.exten;
    record.name = entry.firstName + QLatin1Char(' ') + entry.lastName;
    record.company = entry.company;
    record.unit = entry.unit;
    record.email = row.email;
    record.mobile = row.mobile;
    record.favourite = favourite;
}

// "200" and "0200" share the key 200, while "12a", an empty text and "3000000000", which is too
// large for an int, all give 0. So 0 does not tell a real extension 0 from a text that is no
// number.
int ExtensionRows::extensionKey(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QString ExtensionRows::companyAndUnit(const QString &company, const QString &unit)
{
    if (!company.isEmpty() && !unit.isEmpty())
        return company + QLatin1Char(' ') + unit;
    // At most one of the two has text here, so joining them adds no stray blank; both empty give
    // an empty text.
    return company + unit;
}
