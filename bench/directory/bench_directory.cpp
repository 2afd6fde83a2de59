// The directory with 20,000 contacts: one search of the contacts filter
// (words compiled once per search), the number lookup of a caller, and the
// contacts model built from the library's phonebook records.
#include "directory/contactfilterproxymodel.h"
#include "directory/contactlookup.h"
#include "directory/contactsmodel.h"
#include "directory/directoryroles.h"

#include "zctilib.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int Contacts = 20000;

// The phonebook as the CTI library builds it from the server's message.
class PhonebookSource : public ZCtiLib
{
public:
    PhonebookSource()
        : ZCtiLib(2, QStringLiteral("bench"))
    {
        registerZCtiRecordTypes();
        init();
        // A login waits for its answer (nothing leaves without a
        // connection), and the answer connects the list builders.
        sendZelvanoAuth();
        parseServerData(QStringLiteral("<ZCTI><Authenticated><Exten>201</Exten><UserId>u1</UserId>"
                                       "<CcRole>OPERATOR</CcRole></Authenticated></ZCTI>"));
    }

    PhoneBookList books(int users)
    {
        QString msg = QStringLiteral("<ZCTI><Phonebook>");
        for (int i = 0; i < users; ++i) {
            msg += QStringLiteral("<User><ContactId>%1</ContactId><First>Nome%1</First><Last>Cognome%1</Last>"
                                  "<Company>Azienda %2</Company><Unit>Reparto %3</Unit><Owner>%4</Owner><Contacts>"
                                  "<Contact><Type>phone</Type><Value>02 %1</Value></Contact>"
                                  "<Contact><Type>mobile</Type><Value>333-%1</Value></Contact>"
                                  "<Contact><Type>email</Type><Value>n%1@example.it</Value></Contact>"
                                  "</Contacts></User>")
                       .arg(QString::number(i), QString::number(i % 50), QString::number(i % 7),
                            i % 3 ? QStringLiteral("201") : QStringLiteral("-1"));
        }
        QSignalSpy spy(this, SIGNAL(phonebookParsed(PhoneBookList)));
        parseServerData(msg + QStringLiteral("</Phonebook></ZCTI>"));
        if (spy.isEmpty())
            spy.wait(60000);
        return spy.isEmpty() ? PhoneBookList() : spy.first().first().value<PhoneBookList>();
    }
};

const PhoneBookList &books()
{
    static const PhoneBookList list = [] {
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        PhonebookSource source;
        return source.books(Contacts);
    }();
    return list;
}

// A benchmark over a book that did not arrive would measure nothing.
bool bookArrived(benchmark::State &state)
{
    const PhoneBookList &list = books();
    if (list.size() == 1 && list.first().entries.size() == Contacts)
        return true;
    state.SkipWithError("the phonebook did not arrive whole");
    return false;
}

void BM_ContactsSearch(benchmark::State &state)
{
    if (!bookArrived(state))
        return;
    static const QStringList patterns[] = {
        {QStringLiteral("cognome1999"), QStringLiteral("nome1234")},
        {QStringLiteral("azienda 4 reparto 3"), QStringLiteral("azienda 7 reparto 2")},
        {QStringLiteral("^nome1[0-9]+ 02"), QStringLiteral("^nome2[0-9]+ 333")},
    };
    const QStringList &searches = patterns[state.range(0)];
    std::unique_ptr<QStandardItemModel> model(buildContactsModel(books()));
    ContactFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    proxy.setFilterRole(DirectoryRoles::SearchText);
    int i = 0;
    int shown = 0;
    for (auto _ : state) {
        // Every iteration is a new search over all contacts.
        const QString &pattern = searches.at(i++ % 2);
        // The window's search sets a QRegularExpression through search();
        // the QRegExp arm is Qt's own row-range re-mapping, for comparison.
        if (state.range(1))
            proxy.search(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
        else
            proxy.setFilterRegExp(QRegExp(pattern, Qt::CaseInsensitive));
        shown = proxy.rowCount();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = shown;
    state.SetLabel(searches.first().toStdString() + (state.range(1) ? " (QRegularExpression)" : " (QRegExp)"));
}
BENCHMARK(BM_ContactsSearch)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

// The filter's own part of a search: the row rule over every contact,
// without the proxy's re-mapping of the rows that appear and disappear.
class RowRule : public ContactFilterProxyModel
{
public:
    using ContactFilterProxyModel::filterAcceptsRow;
};

void BM_ContactsFilterRows(benchmark::State &state)
{
    if (!bookArrived(state))
        return;
    static const QString patterns[] = {QStringLiteral("cognome1999"), QStringLiteral("azienda 4 reparto 3"),
                                       QStringLiteral("^nome1[0-9]+ 02")};
    const QString &pattern = patterns[state.range(0)];
    std::unique_ptr<QStandardItemModel> model(buildContactsModel(books()));
    RowRule rule;
    rule.setSourceModel(model.get());
    if (state.range(1))
        rule.setFilterRegularExpression(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    else
        rule.setFilterRegExp(QRegExp(pattern, Qt::CaseInsensitive));
    for (auto _ : state) {
        int accepted = 0;
        for (int r = 0; r < Contacts; ++r)
            accepted += rule.filterAcceptsRow(r, QModelIndex());
        benchmark::DoNotOptimize(accepted);
    }
    state.SetLabel(pattern.toStdString() + (state.range(1) ? " (QRegularExpression)" : " (QRegExp)"));
}
BENCHMARK(BM_ContactsFilterRows)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_NumberLookup(benchmark::State &state)
{
    if (!bookArrived(state))
        return;
    std::unique_ptr<QStandardItemModel> model(buildContactsModel(books()));
    // Numbers near the end of the book and one nobody has.
    const QStringList numbers {QStringLiteral("0219998"), QStringLiteral("33319999"),
                               QStringLiteral("n15000@example.it"), QStringLiteral("0000")};
    int i = 0;
    int found = 0;
    for (auto _ : state) {
        ContactLookup lookup = ContactLookup::find(model.get(), numbers.at(i++ % numbers.size()));
        found += lookup.outcome == ContactLookup::Found;
        benchmark::DoNotOptimize(lookup);
    }
    // Three numbers of four belong to a contact.
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NumberLookup)->Unit(benchmark::kMicrosecond);

void BM_BuildContactsModel(benchmark::State &state)
{
    if (!bookArrived(state))
        return;
    const PhoneBookList &list = books();
    for (auto _ : state) {
        std::unique_ptr<QStandardItemModel> model(buildContactsModel(list));
        benchmark::DoNotOptimize(model.get());
    }
    state.counters["contacts"] = Contacts;
}
BENCHMARK(BM_BuildContactsModel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
