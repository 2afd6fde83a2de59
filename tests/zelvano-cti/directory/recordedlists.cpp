/*
 * Feeds recorded server messages to the library's dispatcher and hands back the lists it builds.
 * The constructor swaps HOME for a temporary folder, then logs in as extension 201; the destructor
 * puts HOME back while that folder still exists. phonebook, extensions and callLog set a spy on
 * the result signal before calling parseServerData, so an answer emitted at once is caught and a
 * later one is waited for, up to TestWaits::kEventMs. When none comes they return an empty result.
 */
#include "recordedlists.h"

#include "directory/directoryroles.h"
#include "directory/extensionrows.h"
#include "testwaits.h"

#include <QFile>
#include <QSignalSpy>

namespace {
QByteArray swapHome(const QString &home)
{
    const QByteArray old = qgetenv("HOME");
    qputenv("HOME", home.toUtf8());
    return old;
}
} // namespace

// Relies on m_home being declared before m_oldHome: members are built in that order, and swapHome
// needs the folder's path.
RecordedLists::RecordedLists()
    : ZCtiLib(2, QStringLiteral("directory-tests"))
    , m_oldHome(swapHome(m_home.path()))
{
    registerZCtiRecordTypes();
    qRegisterMetaType<QStandardItemModel *>();
    init();
    // The answer is taken only for a login that went out (here nowhere).
    sendZelvanoAuth();
    parseServerData(QStringLiteral("<ZCTI><Authenticated><Exten>201</Exten><UserId>u1</UserId>"
                                   "<CcRole>OPERATOR</CcRole></Authenticated></ZCTI>"));
}

RecordedLists::~RecordedLists()
{
    qputenv("HOME", m_oldHome);
}

QString RecordedLists::fixture(const char *name)
{
    // A file that can't be opened gives an empty string, so a wrong name shows up in the caller's
    // checks.
    QFile file(QStringLiteral(DIRECTORY_DATA_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

PhoneBookList RecordedLists::phonebook(const QString &body)
{
    QSignalSpy spy(this, SIGNAL(phonebookParsed(PhoneBookList)));
    parseServerData(QStringLiteral("<ZCTI>") + body + QStringLiteral("</ZCTI>"));
    if (spy.isEmpty() && !spy.wait(TestWaits::kEventMs))
        return {};
    return spy.first().first().value<PhoneBookList>();
}

PhoneBookEntryList RecordedLists::extensions(const QString &body)
{
    QSignalSpy spy(this, SIGNAL(extenListParsed(PhoneBookEntryList)));
    parseServerData(QStringLiteral("<ZCTI>") + body + QStringLiteral("</ZCTI>"));
    if (spy.isEmpty() && !spy.wait(TestWaits::kEventMs))
        return {};
    return spy.first().first().value<PhoneBookEntryList>();
}

std::unique_ptr<QStandardItemModel> RecordedLists::extensionsModel(const PhoneBookEntryList &entries,
                                                                   const QStringList &favourites)
{
    auto model = std::make_unique<QStandardItemModel>();
    ExtensionRows::setHeaders(model.get());
    for (const PhoneBookEntry &entry : entries)
        model->appendRow(ExtensionRows::build(entry, favourites.contains(entry.exten), nullptr).items);
    return model;
}

std::unique_ptr<QStandardItemModel> RecordedLists::callLog(const QString &body)
{
    QSignalSpy spy(this, SIGNAL(cdrParsed(QStandardItemModel *)));
    parseServerData(QStringLiteral("<ZCTI>") + body + QStringLiteral("</ZCTI>"));
    // The model is built off the thread and handed out after.
    if (spy.isEmpty() && !spy.wait(TestWaits::kEventMs))
        return {};
    // Takes ownership of the raw pointer carried by the signal.
    std::unique_ptr<QStandardItemModel> model(spy.first().first().value<QStandardItemModel *>());
    if (!model)
        return {};
    // Cells "a", "b" and "c" become the search text "a b c".
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < 3; ++c)
            texts << model->index(r, c).data().toString();
        model->setData(model->index(r, 0), texts.join(QLatin1Char(0x20)), DirectoryRoles::SearchText);
    }
    return model;
}
