// The search, favourites, missed-calls and date filters over models built
// from recorded phonebook, extension and call lists.
#include "recordedlists.h"

#include "directory/cdrfilterproxymodel.h"
#include "directory/contactfilterproxymodel.h"
#include "directory/contactsmodel.h"
#include "directory/datefilterproxymodel.h"
#include "directory/directoryroles.h"
#include "directory/extenfavouritefilterproxymodel.h"
#include "directory/extenfilterproxymodel.h"

#include <QItemSelectionModel>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <memory>

namespace {
// The texts of one column of the proxy's top-level rows, in source order.
QStringList shown(const QSortFilterProxyModel &proxy, int column)
{
    // The texts come in the order the proxy presents its rows, so the same helper checks sorting
    // as well as filtering. Rows below a contact or an extension are left out, because rowCount()
    // is asked without a parent.
    QStringList texts;
    for (int r = 0; r < proxy.rowCount(); ++r)
        texts << proxy.index(r, column).data().toString();
    return texts;
}
} // namespace

// Each filter is checked through the texts of its visible rows. Three kinds of test follow one
// another: what a pattern finds, whether an earlier result goes stale when the source or the
// pattern changes, and in which order the rows stand.
class TestDirectoryFilters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void contactsSearch_data();
    void contactsSearch();
    void numberRowsOfShownContacts();
    void extensionsSearch_data();
    void extensionsSearch();
    void favourites();
    void callLogSearch_data();
    void callLogSearch();
    void dateRange_data();
    void dateRange();
    void callLogSortFollowsModelChanges_data();
    void callLogSortFollowsModelChanges();
    void changedSearchRefilters();
    void searchKeepsStayingRowsInView();
    void searchFollowsModelChanges_data();
    void searchFollowsModelChanges();
    void listsSortAsPeopleRead_data();
    void listsSortAsPeopleRead();

private:
    // The call log is built afresh from this object by each test that needs it, while the
    // phonebook and the extensions are read once and shared. A test that wants a changed entry
    // must therefore change a copy.
    std::unique_ptr<RecordedLists> m_lists;
    PhoneBookList m_books;
    PhoneBookEntryList m_extensions;
};

void TestDirectoryFilters::initTestCase()
{
    m_lists = std::make_unique<RecordedLists>();
    m_books = m_lists->phonebook(RecordedLists::fixture("phonebook.xml"));
    // Tests take their entries from the first book, so exactly one is required here. A failure
    // stops the whole run before any test uses the lists.
    QCOMPARE(m_books.size(), 1);
    m_extensions = m_lists->extensions(RecordedLists::fixture("extenlist.xml"));
    QCOMPARE(m_extensions.size(), 3);
}

void TestDirectoryFilters::contactsSearch_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names");

    // First names in the order of the source rows, which is also the order expected from a proxy
    // that has not been sorted.
    const QStringList all {"Anna", "Marco", "Giulia", "Ugo", "Luca"};
    QTest::newRow("empty") << "" << all;
    QTest::newRow("one word, other case") << "anna" << QStringList {"Anna"};
    // The pattern is taken apart at blanks and a contact must contain each word, in whatever
    // order. "acme" alone finds Anna and Giulia, and "vendite" narrows that to Anna.
    QTest::newRow("two words") << "acme vendite" << QStringList {"Anna"};
    QTest::newRow("two words, other order and case") << "VENDITE Acme" << QStringList {"Anna"};
    // A doubled blank must not count as an extra, empty word or as part of the text to be found.
    QTest::newRow("two blanks between words") << "acme  vendite" << QStringList {"Anna"};
    QTest::newRow("word in two contacts") << "acme" << QStringList {"Anna", "Giulia"};
    // Numbers are searched in their cleaned form, digits without separators. "1234" therefore
    // finds three contacts, while "12-34" in the next row finds none.
    QTest::newRow("digits of a cleaned number") << "1234" << QStringList {"Anna", "Marco", "Giulia"};
    QTest::newRow("number as written") << "02 12-34" << QStringList {};
    // A valid expression keeps its special signs: the anchor and the alternatives work here. The
    // rows below with "(" and a leading "+" are not valid expressions, so their words are looked
    // up literally.
    QTest::newRow("expression") << "^(marco|luca) " << QStringList {"Marco", "Luca"};
    // "anna" alone would find Anna. The bracket counts as a second word that must be found too,
    // and no contact contains one.
    QTest::newRow("unbalanced bracket: a plain word") << "anna (" << QStringList {};
    QTest::newRow("number with its prefix: a plain word") << "+39347" << QStringList {"Marco"};
    QTest::newRow("prefix and name") << "+39 rossi" << QStringList {"Marco"};
    QTest::newRow("nobody") << "zeta" << QStringList {};
    // A single letter matches inside words as well, so "G" also finds Ugo.
    QTest::newRow("one letter, other case") << "G" << QStringList {"Giulia", "Ugo"};
    QTest::newRow("one sign") << "@" << QStringList {"Anna"};
    QTest::newRow("letter and word") << "u neri" << QStringList {"Luca"};
    // A blank leaves no word to look for and so hides nobody. The call log relies on this to tell
    // a blank from an empty pattern, see callLogSearch_data().
    QTest::newRow("blank only") << " " << all;
}

void TestDirectoryFilters::contactsSearch()
{
    QFETCH(QString, pattern);
    std::unique_ptr<QStandardItemModel> model(buildContactsModel(m_books));
    ContactFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    // The words are matched against the joined search text held under this role, not against the
    // text shown in a column. That is how one pattern can combine a name and a company.
    proxy.setFilterRole(DirectoryRoles::SearchText);
    proxy.setFilterRegExp(QRegExp(pattern, Qt::CaseInsensitive));
    QTEST(shown(proxy, 1), "names");

    // The window's search, over rows another search left, gives the same.
    ContactFilterProxyModel searched;
    // The first search leaves a reduced set of rows. The second must judge the hidden rows again
    // too: with the empty pattern, whatever the search for "a" hid has to come back.
    searched.setSourceModel(model.get());
    searched.setFilterRole(DirectoryRoles::SearchText);
    searched.search(QRegularExpression(QStringLiteral("a"), QRegularExpression::CaseInsensitiveOption));
    searched.search(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    QTEST(shown(searched, 1), "names");
}

void TestDirectoryFilters::numberRowsOfShownContacts()
{
    std::unique_ptr<QStandardItemModel> model(buildContactsModel(m_books));
    ContactFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    // A word that is in no number row: the rows under a shown contact stay.
    proxy.setFilterRegExp(QRegExp(QStringLiteral("bianchi"), Qt::CaseInsensitive));
    QCOMPARE(proxy.rowCount(), 1);
    // A filter proxy asks about child rows as well as top-level ones. The number rows do not
    // contain "bianchi", so they stay only because rows under an accepted contact are accepted
    // without a match.
    QCOMPARE(proxy.rowCount(proxy.index(0, 0)), 3);
}

void TestDirectoryFilters::extensionsSearch_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("numbers");

    // This is also the source order: 202, 9301 and 203 are rows 0, 1 and 2.
    QTest::newRow("empty") << "" << QStringList {"202", "9301", "203"};
    QTest::newRow("first name") << "carla" << QStringList {"202"};
    QTest::newRow("name and unit") << "neri it" << QStringList {"202"};
    QTest::newRow("mobile number") << "33312" << QStringList {"202"};
    QTest::newRow("e-mail address") << "c.neri@" << QStringList {"202"};
    QTest::newRow("remote extension") << "lontano" << QStringList {"9301"};
    QTest::newRow("company") << "BETA" << QStringList {"203"};
    // The digits may stand anywhere in the search text. "20" is part of 202 and 203 but of nothing
    // in 9301.
    QTest::newRow("extension digits") << "20" << QStringList {"202", "203"};
    QTest::newRow("unbalanced bracket: a plain word") << "ca[" << QStringList {};
    QTest::newRow("plus sign: a plain word") << "+" << QStringList {};
}

void TestDirectoryFilters::extensionsSearch()
{
    QFETCH(QString, pattern);
    auto model = RecordedLists::extensionsModel(m_extensions, {});
    ExtenFilterProxyModel proxy(DirectoryRoles::SearchText);
    proxy.setSourceModel(model.get());
    proxy.setFilterRole(DirectoryRoles::SearchText);
    proxy.setFilterRegExp(QRegExp(pattern, Qt::CaseInsensitive));
    QTEST(shown(proxy, 2), "numbers");
    // The row has to be mapped back before its children are counted, because filtering shifts row
    // numbers. With "BETA", extension 203 is proxy row 0 but source row 2.
    for (int r = 0; r < proxy.rowCount(); ++r)
        QCOMPARE(proxy.rowCount(proxy.index(r, 0)), model->item(proxy.mapToSource(proxy.index(r, 0)).row())->rowCount());
}

void TestDirectoryFilters::favourites()
{
    // The favourites are named in the order 203, 9301, yet the result below is 9301, 203: the
    // proxy keeps the order of the source rows.
    auto model = RecordedLists::extensionsModel(m_extensions, {QStringLiteral("203"), QStringLiteral("9301")});
    ExtenFavouriteFilterProxyModel proxy(DirectoryRoles::Favourite);
    proxy.setSourceModel(model.get());
    proxy.setFilterFixedString(QStringLiteral("F"));
    QCOMPARE(shown(proxy, 2), (QStringList {"9301", "203"}));
    // The number row below 9301 stays although the filter text is looked up in a role meant for
    // the extension's own row.
    QCOMPARE(proxy.rowCount(proxy.index(0, 0)), 1);

    // A drop on a proxy is taken and changes nothing.
    QVERIFY(proxy.dropMimeData(nullptr, Qt::CopyAction, 0, 0, QModelIndex()));
    // Accepting the drop must not insert anything into the source, so the three extensions are
    // still the only rows.
    QCOMPARE(model->rowCount(), 3);
}

void TestDirectoryFilters::callLogSearch_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("missedOnly");
    QTest::addColumn<QStringList>("kinds");

    const QStringList all {"NOANSWER_IN",   "ANSWER_OUT",         "NOANSWER_LOCAL_IN",
                           "ANSWER_IN",     "VOICEMAIL_LOCAL_IN", "NOANSWER_LOCAL_OUT"};
    QTest::newRow("everything") << "" << false << all;
    // The missed switch takes effect only with a pattern that is not empty, so a single blank is
    // what asks for missed calls without a word. Missed means unanswered and incoming: the
    // voicemail call and the unanswered outgoing one drop out.
    QTest::newRow("missed switch with the blank pattern") << " " << true
                                                          << QStringList {"NOANSWER_IN", "NOANSWER_LOCAL_IN"};
    // With a truly empty pattern the switch changes nothing and the six calls remain.
    QTest::newRow("missed switch with an empty pattern") << "" << true << all;
    QTest::newRow("caller name") << "ugo" << false << QStringList {"NOANSWER_IN", "ANSWER_IN"};
    // Both conditions must hold. Ugo has two calls, and the answered one goes.
    QTest::newRow("missed calls of a caller") << "ugo " << true << QStringList {"NOANSWER_IN"};
    QTest::newRow("number and date") << "202 2026-12-14" << false << QStringList {"NOANSWER_LOCAL_OUT"};
}

void TestDirectoryFilters::callLogSearch()
{
    QFETCH(QString, pattern);
    QFETCH(bool, missedOnly);
    auto log = m_lists->callLog(RecordedLists::fixture("calllist.xml"));
    QVERIFY(log);
    QCOMPARE(log->rowCount(), 6);
    // The two proxies are chained: log, then dates, then calls. No date bounds are set here, so
    // the first one lets the whole log through, and the test covers the search as it works on top
    // of another proxy.
    DateFilterProxyModel dates;
    dates.setSourceModel(log.get());
    CdrFilterProxyModel calls;
    calls.setSourceModel(&dates);
    calls.setFilterRole(DirectoryRoles::SearchText);
    // The switch is set before the pattern, so the refiltering that the new pattern causes already
    // takes it into account.
    calls.setMissedCallsOnly(missedOnly);
    calls.setFilterRegExp(QRegExp(pattern, Qt::CaseInsensitive));
    QTEST(shown(calls, 0), "kinds");
}

void TestDirectoryFilters::dateRange_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("dates");

    // An invalid QDate leaves that side of the range open, and two of them show the whole log.
    QTest::newRow("no bounds") << QDate() << QDate()
                               << QStringList {"2026-11-20", "2026-12-01", "2026-12-05", "2026-12-10", "2026-12-12",
                                               "2026-12-14"};
    // Both bounds belong to the range: the calls of 1 and of 10 December are shown.
    QTest::newRow("this month to today")
        << QDate(2026, 12, 1) << QDate(2026, 12, 10) << QStringList {"2026-12-01", "2026-12-05", "2026-12-10"};
    QTest::newRow("only a minimum") << QDate(2026, 12, 12) << QDate() << QStringList {"2026-12-12", "2026-12-14"};
    QTest::newRow("only a maximum") << QDate() << QDate(2026, 11, 30) << QStringList {"2026-11-20"};
    QTest::newRow("empty range") << QDate(2026, 12, 6) << QDate(2026, 12, 9) << QStringList {};
}

void TestDirectoryFilters::dateRange()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    auto log = m_lists->callLog(RecordedLists::fixture("calllist.xml"));
    QVERIFY(log);
    DateFilterProxyModel dates;
    dates.setDynamicSortFilter(true);
    dates.setSourceModel(log.get());
    dates.setFilterMinimumDate(from);
    dates.setFilterMaximumDate(to);
    QStringList shownDates;
    // The cell text begins with the date as yyyy-MM-dd, so its first ten characters are the day
    // without the time.
    for (const QString &text : shown(dates, 2))
        shownDates << text.left(10);
    QTEST(shownDates, "dates");
    // With no maximum set, the minimum itself counts as in range, and with no bound at all even a
    // day in 2000 does.
    QVERIFY(dates.dateInRange(from.isValid() ? from : QDate(2000, 1, 1)) || to.isValid());
}

void TestDirectoryFilters::callLogSortFollowsModelChanges_data()
{
    // The row name doubles as the value that picks the branch in the test. A new name here needs a
    // branch with exactly the same text, otherwise nothing changes in the model.
    QTest::addColumn<QString>("change");
    for (const char *change : {"date changed", "other column changed", "row inserted first", "rows inserted inside",
                               "rows appended", "rows removed", "item replaced", "model cleared and refilled",
                               "ascending", "another column", "another role", "case-insensitive", "equal texts"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

// The call log sorts by the texts it reads once per change of the source:
// after any change the order is the base class's own, equal texts included.
void TestDirectoryFilters::callLogSortFollowsModelChanges()
{
    QFETCH(QString, change);
    QStandardItemModel model(0, 3);
    const auto call = [](const QString &party, const QString &when) {
        auto *kind = new QStandardItem(QStringLiteral("ANSWER_IN"));
        // The kind cells all show the same text, so the "another role" case needs this search text
        // to have something to sort by in column 0.
        kind->setData(party.toLower(), DirectoryRoles::SearchText);
        return QList<QStandardItem *> {kind, new QStandardItem(party), new QStandardItem(when)};
    };
    // The days are out of order, and two calls fall on 5 December and differ only in their time.
    // In this notation the order of the texts is also the order in time.
    const QStringList days = {"2026-12-05 10:00", "2026-12-01 09:00", "2026-12-14 18:00", "2026-12-05 09:30",
                              "2026-12-10 12:00", "2026-12-02 08:15"};
    for (int i = 0; i < days.size(); ++i)
        model.appendRow(call(QStringLiteral("Cliente %1").arg(i), days.at(i)));

    DateFilterProxyModel dates;
    dates.setDynamicSortFilter(true);
    dates.setSourceModel(&model);
    // Newest first gives source rows 2, 4, 0, 3, 5, 1. The cases below move rows within this
    // order.
    dates.sort(2, Qt::DescendingOrder);
    // A plain proxy with the same settings serves as the measure. Whatever sort setting a case
    // changes must be changed on both, or the comparison means nothing.
    QSortFilterProxyModel reference;
    reference.setDynamicSortFilter(true);
    reference.setSourceModel(&model);
    reference.sort(2, Qt::DescendingOrder);
    // Comparing before the change also makes sure the proxy has sorted, and so has read its texts,
    // when the change arrives.
    QCOMPARE(shown(dates, 1), shown(reference, 1));

    if (change == "date changed") {
        // The oldest call becomes the newest and must move from the last place to the first.
        model.setData(model.index(1, 2), QStringLiteral("2026-12-15 07:00"));
    } else if (change == "other column changed") {
        // The sort column is untouched, so the order stays, but the new name must still appear in
        // the first row.
        model.setData(model.index(2, 1), QStringLiteral("Zeta"));
    } else if (change == "row inserted first") {
        // The existing source rows move down by one. Texts remembered by row number would now
        // belong to the wrong calls.
        model.insertRow(0, call(QStringLiteral("Nuovo"), QStringLiteral("2026-12-09 11:00")));
    } else if (change == "rows inserted inside") {
        model.insertRow(3, call(QStringLiteral("A"), QStringLiteral("2026-12-16 11:00")));
        // Both rows go in at 3, so B pushes A to row 4. One sorts to the very top and the other to
        // the very bottom.
        model.insertRow(3, call(QStringLiteral("B"), QStringLiteral("2026-11-30 11:00")));
    } else if (change == "rows appended") {
        model.appendRow(call(QStringLiteral("C"), QStringLiteral("2026-12-03 11:00")));
    } else if (change == "rows removed") {
        // Takes out the oldest and the newest call, the two ends of the shown order, and renumbers
        // the source rows behind them.
        model.removeRows(1, 2);
    } else if (change == "item replaced") {
        // The item itself is exchanged, not just its text. The new date is older than 09:00 on the
        // same day, so this call falls from second place to last.
        model.setItem(4, 2, new QStandardItem(QStringLiteral("2026-12-01 00:00")));
    } else if (change == "model cleared and refilled") {
        // Removing the rows keeps the three columns in place. The two new calls then take row
        // numbers 0 and 1, which other calls had before.
        model.removeRows(0, model.rowCount());
        model.appendRow(call(QStringLiteral("D"), QStringLiteral("2026-12-08 11:00")));
        model.appendRow(call(QStringLiteral("E"), QStringLiteral("2026-12-11 11:00")));
    } else if (change == "ascending") {
        dates.sort(2, Qt::AscendingOrder);
        reference.sort(2, Qt::AscendingOrder);
    } else if (change == "another column") {
        // The lower-case "c" tells the two kinds of comparison apart. A case-sensitive one places
        // it after the capital letters, so it comes first in this descending order.
        model.setData(model.index(3, 1), QStringLiteral("cliente 9"));
        dates.sort(1, Qt::DescendingOrder);
        reference.sort(1, Qt::DescendingOrder);
    } else if (change == "another role") {
        dates.setSortRole(DirectoryRoles::SearchText);
        reference.setSortRole(DirectoryRoles::SearchText);
        dates.sort(0, Qt::AscendingOrder);
        reference.sort(0, Qt::AscendingOrder);
    } else if (change == "case-insensitive") {
        // The same name as in the column case, but compared regardless of case: it now stands
        // after "Cliente 5" by its number.
        model.setData(model.index(3, 1), QStringLiteral("cliente 9"));
        dates.setSortCaseSensitivity(Qt::CaseInsensitive);
        reference.setSortCaseSensitivity(Qt::CaseInsensitive);
        dates.sort(1, Qt::AscendingOrder);
        reference.sort(1, Qt::AscendingOrder);
    } else if (change == "equal texts") {
        // The dates become equal one row at a time, so the final order also depends on how each
        // step moved the rows, and it must be the base class's order there too.
        for (int row = 0; row < model.rowCount(); ++row)
            model.setData(model.index(row, 2), QStringLiteral("2026-12-07 10:00"));
    }
    // The party names differ from call to call, so this comparison also sees the order among equal
    // dates, which the date column alone would not show.
    QCOMPARE(shown(dates, 1), shown(reference, 1));
    QCOMPARE(shown(dates, 2), shown(reference, 2));
}

void TestDirectoryFilters::changedSearchRefilters()
{
    std::unique_ptr<QStandardItemModel> model(buildContactsModel(m_books));
    ContactFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    proxy.setFilterRegExp(QRegExp(QStringLiteral("acme"), Qt::CaseInsensitive));
    QCOMPARE(proxy.rowCount(), 2);
    // Narrows the two contacts to one. The filter is changed through different base-class setters
    // in turn, and each must replace the words of the one before.
    proxy.setFilterRegExp(QRegExp(QStringLiteral("acme acq"), Qt::CaseInsensitive));
    QCOMPARE(shown(proxy, 1), QStringList {"Giulia"});
    proxy.setFilterRegularExpression(QStringLiteral("ros"));
    QCOMPARE(shown(proxy, 1), QStringList {"Marco"});
    proxy.setFilterFixedString(QStringLiteral("rossi srl"));
    QCOMPARE(shown(proxy, 1), QStringList {"Marco"});
    // A fixed string has no special signs: "^" is looked up as a character and nobody is found,
    // unlike in an expression.
    proxy.setFilterFixedString(QStringLiteral("^marco"));
    QCOMPARE(shown(proxy, 1), QStringList {});
    // Rows added to a watched model are filtered with the words in force.
    model->appendRow(ContactsModel::contactRow(m_books.first().entries.at(1)));
    proxy.setFilterRegExp(QRegExp(QStringLiteral("marco"), Qt::CaseInsensitive));
    // The contact itself and the copy just appended. The copy was added while "^marco" still hid
    // both.
    QCOMPARE(proxy.rowCount(), 2);
}

void TestDirectoryFilters::searchKeepsStayingRowsInView()
{
    std::unique_ptr<QStandardItemModel> model(buildContactsModel(m_books));
    ContactFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    proxy.setFilterRole(DirectoryRoles::SearchText);
    QTreeView view;
    view.setModel(&proxy);
    view.setSortingEnabled(true);
    view.sortByColumn(1, Qt::DescendingOrder);
    view.show();
    // Looks a contact up by name each time it is needed, because searching and sorting change the
    // proxy's row numbers. A hidden contact gives an invalid index.
    const auto rowOf = [&](const QString &name) {
        const QModelIndexList found = proxy.match(proxy.index(0, 1), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        return found.isEmpty() ? QModelIndex() : found.first();
    };
    // Expansion and child rows belong to column 0, while the names are found in column 1.
    view.expand(rowOf(QStringLiteral("Anna")).siblingAtColumn(0));
    // Making a row current also selects it in the tree, which the next check confirms before the
    // search begins.
    view.setCurrentIndex(rowOf(QStringLiteral("Giulia")));
    QCOMPARE(view.selectionModel()->selectedRows(1).size(), 1);

    // Anna and Giulia match and must stay in the model without a break. If the proxy were reset,
    // or the rows taken out and put back, the view would lose the current row, the selection and
    // the open branch checked below.
    proxy.search(QRegularExpression(QStringLiteral("ACME"), QRegularExpression::CaseInsensitiveOption));
    QCOMPARE(shown(proxy, 1), (QStringList {"Giulia", "Anna"}));
    QCOMPARE(view.currentIndex().data().toString(), QStringLiteral("Giulia"));
    QCOMPARE(view.selectionModel()->selectedRows(1).size(), 1);
    QCOMPARE(view.selectionModel()->selectedRows(1).first().data().toString(), QStringLiteral("Giulia"));
    QVERIFY(view.isExpanded(rowOf(QStringLiteral("Anna")).siblingAtColumn(0)));
    QCOMPARE(proxy.rowCount(rowOf(QStringLiteral("Anna")).siblingAtColumn(0)), 3);

    // The current contact goes: nothing hidden stays current or selected.
    proxy.search(QRegularExpression(QStringLiteral("anna"), QRegularExpression::CaseInsensitiveOption));
    QCOMPARE(shown(proxy, 1), QStringList {"Anna"});
    QVERIFY(view.currentIndex().data().toString() != QLatin1String("Giulia"));
    // The view may make another row current when Giulia goes, but the selection must not pass to
    // it.
    QVERIFY(view.selectionModel()->selectedRows(1).isEmpty());
    QVERIFY(view.isExpanded(rowOf(QStringLiteral("Anna")).siblingAtColumn(0)));

    // An expression without a pattern ends the search. The returning contacts must take their
    // places in the descending order, not be added at the end.
    proxy.search(QRegularExpression());
    QCOMPARE(shown(proxy, 1), (QStringList {"Ugo", "Marco", "Luca", "Giulia", "Anna"}));
}

namespace {
// Carried through the data table as int, so the type need not be registered with Qt's meta-type
// system.
enum ModelChange { RowInserted, RowRemoved, SearchTextChanged, ModelRebuilt, SourceSorted };
}

void TestDirectoryFilters::searchFollowsModelChanges_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names");

    // Giulia moves from source row 2 to row 3 when Zeno is put in at 1. Results or texts still
    // tied to the old row numbers would find the wrong contact.
    QTest::newRow("contact inserted before others") << int(RowInserted) << "acme"
                                                    << QStringList {"Anna", "Giulia"};
    QTest::newRow("inserted contact found") << int(RowInserted) << "omega" << QStringList {"Zeno"};
    QTest::newRow("contact removed before others") << int(RowRemoved) << "acme" << QStringList {"Giulia"};
    QTest::newRow("new search text") << int(SearchTextChanged) << "omega" << QStringList {"Ugo"};
    // "proprietario" stood in the text Ugo had before, and a proxy that kept that text would still
    // find him.
    QTest::newRow("old search text gone") << int(SearchTextChanged) << "proprietario" << QStringList {};
    QTest::newRow("model emptied and filled again") << int(ModelRebuilt) << "acme" << QStringList {"Anna"};
    // The proxy has no sort of its own here, so it follows the source's new descending order.
    QTest::newRow("source sorted") << int(SourceSorted) << "acme" << QStringList {"Giulia", "Anna"};
}

void TestDirectoryFilters::searchFollowsModelChanges()
{
    QFETCH(int, change);
    QFETCH(QString, pattern);
    std::unique_ptr<QStandardItemModel> model(buildContactsModel(m_books));
    ContactFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    // A first search over every contact: their texts are read.
    proxy.search(QRegularExpression(QStringLiteral("i"), QRegularExpression::CaseInsensitiveOption));
    // Five hits show that the first search matched the whole list, so no row is hidden when the
    // model changes.
    QCOMPARE(proxy.rowCount(), 5);

    const PhoneBookEntryList &entries = m_books.first().entries;
    switch (change) {
    case RowInserted: {
        // A copy, as the recorded entries are shared with the other tests. Fields that are not
        // overwritten stay those of the second entry.
        PhoneBookEntry zeno = entries.at(1);
        zeno.firstName = QStringLiteral("Zeno");
        zeno.company = QStringLiteral("Omega");
        model->insertRow(1, ContactsModel::contactRow(zeno));
        break;
    }
    case RowRemoved:
        model->removeRow(0);
        break;
    case SearchTextChanged: {
        const QString text = QStringLiteral("Ugo OMEGA 777");
        QStandardItem *kind = model->item(3, 0);
        // The search text and its case-folded form are two separate roles on column 0. Setting one
        // does not update the other here, so both are written together.
        kind->setData(text, DirectoryRoles::SearchText);
        kind->setData(text.toCaseFolded(), DirectoryRoles::FoldedSearchText);
        break;
    }
    case ModelRebuilt:
        // Entries 1 and 0 go back in reversed order, so row 0 now holds a different contact than
        // during the first search.
        model->removeRows(0, model->rowCount());
        model->appendRow(ContactsModel::contactRow(entries.at(1)));
        model->appendRow(ContactsModel::contactRow(entries.at(0)));
        break;
    case SourceSorted:
        // Sorting neither inserts nor removes rows. It reports a changed layout, which the proxy
        // has to treat as a change of its row numbers as well.
        model->sort(1, Qt::DescendingOrder);
        break;
    }

    proxy.search(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    QTEST(shown(proxy, 1), "names");
    // The same as a proxy that never searched before.
    ContactFilterProxyModel fresh;
    // This proxy has nothing remembered from before the change, so any difference between the two
    // comes from the earlier search.
    fresh.setSourceModel(model.get());
    fresh.search(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    QCOMPARE(shown(proxy, 1), shown(fresh, 1));
}

void TestDirectoryFilters::listsSortAsPeopleRead_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("sorted");

    const QStringList names {"rossi", "Verdi", "della Valle", "Bianchi", "de Luca", "D'Angelo", "Zanetti", "Rossi"};
    // "Rossi" and "rossi" differ only in case and still have a fixed order, capital first,
    // although the source holds them the other way round.
    const QStringList namesSorted {"Bianchi", "D'Angelo", "de Luca", "della Valle", "Rossi", "rossi", "Verdi", "Zanetti"};
    const QStringList numbers {"1000", "200", "9301", "30", "201", "05", "1999", "2000"};
    // Ordered by value and not by character: 200 stands before 1000, and "05" counts as 5.
    const QStringList numbersSorted {"05", "30", "200", "201", "1000", "1999", "2000", "9301"};
    for (const char *list : {"phonebook", "extensions", "favourites"}) {
        // The temporary text behind qPrintable() lives only until the end of this statement, which
        // is enough because newRow() copies the name.
        QTest::newRow(qPrintable(QStringLiteral("%1, names").arg(QLatin1String(list))))
            << QString::fromLatin1(list) << names << namesSorted;
        QTest::newRow(qPrintable(QStringLiteral("%1, numbers").arg(QLatin1String(list))))
            << QString::fromLatin1(list) << numbers << numbersSorted;
    }
    // A number at the start of a text counts by its value even when a letter follows: 2a, 3a, 20,
    // 300. Texts that begin with a letter come after them.
    QTest::newRow("extensions, numbers and names")
        << "extensions" << QStringList {"Verdi", "300", "3a", "bianchi", "20", "2a"}
        << QStringList {"2a", "3a", "20", "300", "bianchi", "Verdi"};
    // Numbers inside a text are compared by value too, so 9 comes before 10 and 10 before 100.
    // Where the value is equal, "09" stands before "9", and then the capital before the small
    // letter.
    QTest::newRow("phonebook, numbers inside names")
        << "phonebook" << QStringList {"Ufficio 10", "ufficio 9", "Ufficio 9", "Ufficio 100", "Ufficio 09"}
        << QStringList {"Ufficio 09", "Ufficio 9", "ufficio 9", "Ufficio 10", "Ufficio 100"};
}

// A directory reads as a person looks things up in it: names whatever
// their case ("della Valle" among the D's, not after "Zanetti"), numbers by
// their value (extension 200 before 1000, not after 1999).
void TestDirectoryFilters::listsSortAsPeopleRead()
{
    QFETCH(QString, list);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, sorted);
    // Eight columns, because the favourite mark sits in column 7. The texts under test always go
    // into column 2, with empty cells around them.
    QStandardItemModel model(0, 8);
    for (const QString &text : texts) {
        QList<QStandardItem *> row;
        for (int column = 0; column < 8; ++column)
            row << new QStandardItem(column == 2 ? text : QString());
        // Marks each row as a favourite, so the favourites filter hides none and the full order
        // can be compared.
        row.at(7)->setData(QStringLiteral("F"), DirectoryRoles::Favourite);
        model.appendRow(row);
    }
    // Held by the base class, so the checks below are the same for the three lists, and sort()
    // still uses the comparison of the actual proxy.
    std::unique_ptr<QSortFilterProxyModel> proxy;
    if (list == QLatin1String("phonebook")) {
        proxy = std::make_unique<ContactFilterProxyModel>();
        proxy->setFilterRole(DirectoryRoles::SearchText);
    } else if (list == QLatin1String("extensions")) {
        proxy = std::make_unique<ExtenFilterProxyModel>(DirectoryRoles::SearchText);
    } else {
        proxy = std::make_unique<ExtenFavouriteFilterProxyModel>(DirectoryRoles::Favourite);
        proxy->setFilterFixedString(QStringLiteral("F"));
    }
    proxy->setSourceModel(&model);
    proxy->sort(2, Qt::AscendingOrder);
    QCOMPARE(shown(*proxy, 2), sorted);
    proxy->sort(2, Qt::DescendingOrder);
    QStringList reversed = sorted;
    // Descending must be the exact mirror image. Texts that compared as equal would keep their
    // source order in both directions and fail here, so even "Rossi" and "rossi" need a definite
    // order.
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(shown(*proxy, 2), reversed);
}

QTEST_MAIN(TestDirectoryFilters)
#include "tst_directoryfilters.moc"
