// Fuzz target of the phonebook, extensions list and call list builders.
// After a login answer (own extension 201), the input is the body of a
// phonebook (first byte 0 modulo 3), an extensions list (1) or a call list
// (2); the built list must be published with no more entries than the body
// has users, or rows than it has calls, and no entry of a phonebook or an
// extension list without anything in it (names, company, unit, id,
// extension or a number).
#include "fuzzctilib.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool hasData(const PhoneBookEntry &entry)
{
    if (!entry.firstName.isEmpty() || !entry.lastName.isEmpty() || !entry.company.isEmpty() || !entry.unit.isEmpty()
        || !entry.contactId.isEmpty() || !entry.exten.isEmpty())
        return true;
    for (auto it = entry.numbers.cbegin(); it != entry.numbers.cend(); ++it) {
        if (!it.key().isEmpty())
            return true;
    }
    return false;
}

bool allHaveData(const PhoneBookEntryList &entries)
{
    for (const PhoneBookEntry &entry : entries) {
        if (!hasData(entry))
            return false;
    }
    return true;
}

const QString kLogin = QStringLiteral(
    "<ZCTI><Authenticated><API>3.1</API><UserId>u17</UserId><Exten>201</Exten><CcRole>OPERATOR</CcRole>"
    "<RestApiReqIdSeparator>#</RestApiReqIdSeparator></Authenticated></ZCTI>");

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzCtiLib::initProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const elements[] = {"Phonebook", "ExtenList", "CallList"};
    const int kind = data[0] % 3;
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const int users = body.count(QLatin1String(kind == 2 ? "<Call>" : "<User>"));
    int published = -1;
    {
        FuzzCtiLib lib;
        bool empty = false;
        QObject::connect(&lib, &ZCtiLib::phonebookParsed, [&](const PhoneBookList &books) {
            published = books.isEmpty() ? 0 : books.first().entries.size();
            empty = !books.isEmpty() && !allHaveData(books.first().entries);
        });
        QObject::connect(&lib, &ZCtiLib::extenListParsed, [&](const PhoneBookEntryList &entries) {
            published = entries.size();
            empty = !allHaveData(entries);
        });
        lib.dispatch(kLogin);
        const QString element = QLatin1String(elements[kind]);
        lib.dispatch(QStringLiteral("<ZCTI><%1>%2</%1></ZCTI>").arg(element, body));
        FuzzCtiLib::settle();
        if (kind == 2)
            published = lib.callListRows();
        if (published > users || empty)
            std::abort();
    }
    FuzzCtiLib::settle();
    return 0;
}
