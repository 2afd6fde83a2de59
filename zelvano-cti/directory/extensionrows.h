#pragma once

#include "zctirecords.h"

#include <QList>
#include <QString>

class QStandardItem;
class QStandardItemModel;
struct ZctiExtenDetails;

// Rows of the extensions model built from the CTI library's extension
// entries: kind, lamp, number, first name, last name, company, unit and
// favourite columns, with one child row per number or address.
class ExtensionRows
{
public:
    enum Column {
        KindColumn = 0,
        StateColumn = 1,
        NumberColumn = 2,
        FirstNameColumn = 3,
        LastNameColumn = 4,
        CompanyColumn = 5,
        UnitColumn = 6,
        FavouriteColumn = 7,
        ColumnCount = 8
    };

    struct Row
    {
        // The eight items, for QStandardItemModel::appendRow.
        QList<QStandardItem *> items;
        // The entry's last mobile number and last e-mail address in key
        // order (empty when it has none).
        QString mobile;
        QString email;
    };

    // Eight columns with their header texts and tooltips.
    static void setHeaders(QStandardItemModel *model);

    // The row of one entry. `reported` is the extension's record when a
    // presence report has already reached it: a rebuilt row then keeps its
    // state and CTI login instead of looking free and logged out until the
    // next report.
    static Row build(const PhoneBookEntry &entry, bool favourite, const ZctiExtenDetails *reported);
    // The same in two steps: the items and their texts, which any thread
    // may make (not a favourite, nothing reported, no picture yet)...
    static Row buildItems(const PhoneBookEntry &entry);
    // ...and, in the GUI thread, the lamp's picture, the favourite flag and
    // what the presence reports said.
    static void finish(const Row &row, bool favourite, const ZctiExtenDetails *reported);

    // Stores what the list says of the extension in its record; state and
    // CTI login stay as the presence reports left them.
    static void fillRecord(ZctiExtenDetails &record, const PhoneBookEntry &entry, const Row &row, bool favourite);

    // The map key of an extension text: its decimal value as a 32-bit
    // signed number, 0 when it is not one.
    static int extensionKey(const QString &text);

    // Company and unit as one text: "company unit" when both are given.
    static QString companyAndUnit(const QString &company, const QString &unit);
};
