/*
 * Builds the contacts model from phone books and answers number searches from a hash. contactRow
 * turns an entry into a row whose numbers are children of the kind item, indexNumbers maps the
 * values of the Number role to their rows, and find rebuilds that map first if a change has marked
 * it stale. find and indexNumbers write to the model although they are const, so two threads must
 * not call them at once.
 */
#include "directory/contactsmodel.h"

#include "directory/directoryroles.h"
#include "directory/extensionrows.h"

#include <QCoreApplication>
#include <QStandardItem>
#include <QThread>

namespace {

QString tr(const char *text)
{
    // The context is the one the QT_TRANSLATE_NOOP marks in setHeaders use, so all these texts are
    // looked up under one name.
    return QCoreApplication::translate("ContactsModel", text);
}

QString kindToolTip(int type)
{
    switch (type) {
    case ContactTypeOutlook:
        return tr("Contatto Outlook");
    case ContactTypeShared:
        return tr("Contatto aziendale");
    // Any type but the two above reads as personal, whereas contactItemDelegate draws no picture
    // for a type it does not know.
    default:
        return tr("Contatto personale");
    }
}

// The texts end in a blank because contactRow puts the value straight after them; an unknown type
// leaves the value alone.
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

ContactsModel::ContactsModel(QObject *parent)
    : QStandardItemModel(parent)
{
    // Changes only set a flag, so appending thousands of rows costs no rebuild; the next find does
    // it once for all of them.
    connect(this, &QAbstractItemModel::rowsInserted, this, &ContactsModel::markStale);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ContactsModel::markStale);
    connect(this, &QAbstractItemModel::rowsMoved, this, &ContactsModel::markStale);
    connect(this, &QAbstractItemModel::dataChanged, this, &ContactsModel::markStale);
    connect(this, &QAbstractItemModel::modelReset, this, &ContactsModel::markStale);
    connect(this, &QAbstractItemModel::layoutChanged, this, &ContactsModel::markStale);
}

void ContactsModel::markStale()
{
    m_indexStale = true;
}

void ContactsModel::setHeaders()
{
    // Both arrays are read by column number, so their order must match that of the items
    // contactRow returns.
    static const char *const headers[ColumnCount] = {
        QT_TRANSLATE_NOOP("ContactsModel", "T"), QT_TRANSLATE_NOOP("ContactsModel", "Nome"),
        QT_TRANSLATE_NOOP("ContactsModel", "Cognome"), QT_TRANSLATE_NOOP("ContactsModel", "Azienda"),
        QT_TRANSLATE_NOOP("ContactsModel", "Dettagli")};
    static const char *const tips[ColumnCount] = {
        nullptr, QT_TRANSLATE_NOOP("ContactsModel", "Nome"), QT_TRANSLATE_NOOP("ContactsModel", "Cognome"),
        QT_TRANSLATE_NOOP("ContactsModel", "Azienda"), QT_TRANSLATE_NOOP("ContactsModel", "Dettagli Azienda")};
    setColumnCount(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c) {
        auto *header = new QStandardItem(tr(headers[c]));
        if (tips[c])
            header->setToolTip(tr(tips[c]));
        setHorizontalHeaderItem(c, header);
    }
}

QString ContactsModel::cleanedNumber(const QString &number)
{
    // "+39 (06) 123-45" becomes "+390612345": the plus sign stays. find compares whole texts, so a
    // number must be cleaned the same way before it is looked up.
    static const QString separators = QStringLiteral(" -,'./\\()");
    QString cleaned = number;
    for (const QChar c : separators)
        cleaned.remove(c);
    return cleaned;
}

QList<QStandardItem *> ContactsModel::contactRow(const PhoneBookEntry &entry)
{
    const int type = entry.contactType.toInt();
    const QString tip = kindToolTip(type);
    const QString first = entry.firstName.trimmed();
    const QString last = entry.lastName.trimmed();
    QString search = entry.firstName + QLatin1Char(' ') + entry.lastName + QLatin1Char(' ')
                     + ExtensionRows::companyAndUnit(entry.company, entry.unit);

    auto *kind = new QStandardItem();
    for (auto it = entry.numbers.constBegin(); it != entry.numbers.constEnd(); ++it) {
        const int numberType = it.value();
        // An email address is kept as it is, since cleaning would strip its dots and dashes.
        const QString value = numberType == NumberTypeEmail ? it.key() : cleanedNumber(it.key());
        auto *child = new QStandardItem(value);
        child->setData(value, DirectoryRoles::Number);
        child->setData(numberType, DirectoryRoles::Kind);
        child->setAccessibleText(numberDescription(numberType) + value);
        kind->appendRow(child);
        // The search text grows with each number, so it may be stored in its roles only after this
        // loop.
        search += QLatin1Char(' ') + value;
    }
    kind->setData(entry.contactType, DirectoryRoles::Kind);
    kind->setData(entry.contactId, DirectoryRoles::ContactId);
    // On the kind item this role holds the owner, not a phone number; the index marks such entries
    // with onKindItem so that a lookup can tell them apart.
    kind->setData(entry.owner, DirectoryRoles::Number);
    kind->setToolTip(tip);
    kind->setAccessibleText(first + QLatin1Char(' ') + last + QLatin1Char(' ') + entry.company + QLatin1Char(' ')
                            + entry.unit + QLatin1Char(' ') + tip);
    kind->setData(search, DirectoryRoles::SearchText);
    kind->setData(search.toCaseFolded(), DirectoryRoles::FoldedSearchText);

    // The items belong to the caller until it appends them to a model. Trimming drops the joining
    // blank when company or unit is empty.
    return {kind, new QStandardItem(first), new QStandardItem(last),
            new QStandardItem((entry.company + QLatin1Char(' ') + entry.unit).trimmed()),
            new QStandardItem(entry.unit)};
}

void ContactsModel::indexNumbers() const
{
    m_index.clear();
    const int rows = rowCount();
    m_index.reserve(rows * 4);
    for (int r = 0; r < rows; ++r) {
        const QStandardItem *kind = item(r, KindColumn);
        if (!kind)
            continue;
        Hit owner;
        owner.contactRow = r;
        owner.onKindItem = true;
        // Items are visited in search order; the first one met keeps the value.
        const QVariant ownerValue = kind->data(DirectoryRoles::Number);
        // A contact without an owner gets no entry here. Where several contacts share one owner,
        // the entry points to the first of them.
        if (ownerValue.isValid() && !m_index.contains(ownerValue.toString()))
            m_index.insert(ownerValue.toString(), owner);
        const int children = kind->rowCount();
        for (int c = 0; c < children; ++c) {
            const QString value = kind->child(c)->data(DirectoryRoles::Number).toString();
            // With the same number in rows 0 and 3, the entry stays on row 0.
            if (!m_index.contains(value)) {
                Hit hit;
                hit.contactRow = r;
                m_index.insert(value, hit);
            }
        }
    }
    m_indexStale = false;
}

ContactsModel::Hit ContactsModel::find(const QString &value) const
{
    if (m_indexStale)
        indexNumbers();
    // A value that is not in the index gives a default Hit, which ContactLookup::find takes as no
    // match.
    return m_index.value(value);
}

ContactsModel *createContactsModel()
{
    auto *model = new ContactsModel();
    model->setHeaders();
    return model;
}

QStandardItemModel *buildContactsModel(PhoneBookList books)
{
    ContactsModel *model = createContactsModel();
    for (const PhoneBook &book : qAsConst(books)) {
        for (const PhoneBookEntry &entry : book.entries)
            model->appendRow(ContactsModel::contactRow(entry));
    }
    // Indexed before the move: the work is done in the building thread, and the first find need
    // not repeat it. After the move the model belongs to the other thread and must not be touched
    // from here.
    model->indexNumbers();
    // The move works because createContactsModel gives the model no parent; Qt refuses to move an
    // object that has one. Without an application object the model stays in the calling thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        model->moveToThread(app->thread());
    return model;
}
