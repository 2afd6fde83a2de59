#pragma once

#include "zctilib.h"
#include "zctirecords.h"

#include <QStandardItemModel>
#include <QTemporaryDir>

#include <memory>

// The CTI library's own list builders fed with recorded server messages
// (the phonebook and the extension list as the PBX sends them), through
// the library's message dispatcher, logged in as extension 201.
class RecordedLists : public ZCtiLib
{
    Q_OBJECT

public:
    RecordedLists();
    ~RecordedLists() override;

    // The file's text from the test data folder.
    static QString fixture(const char *name);

    PhoneBookList phonebook(const QString &body);
    PhoneBookEntryList extensions(const QString &body);

    // An extensions model built the way the main window builds it, with
    // the given extensions marked favourite.
    static std::unique_ptr<QStandardItemModel> extensionsModel(const PhoneBookEntryList &entries,
                                                               const QStringList &favourites);
    // The library's call-log model of a recorded call list, with a search
    // text (kind, party and date) in column 0 as the main window adds it.
    std::unique_ptr<QStandardItemModel> callLog(const QString &body);

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
};
