#pragma once

#include "directory/extensionrows.h"

#include "zctirecords.h"

#include <QList>
#include <QObject>
#include <QVector>

template<typename T>
class QFutureWatcher;

// Makes the rows of each extension list on the global thread pool and
// hands over only the newest list's: rows overtaken by a later start are
// deleted when they are made, and so are rows still being made when the
// builder goes away. A list of tens of thousands of extensions takes a
// second or more to make; the window's thread only puts them in place.
class ExtensionRowsBuilder : public QObject
{
    Q_OBJECT

public:
    // The rows of one list: rows[i] stands for entries[i]. The items of the
    // rows still here when the batch is deleted are deleted with it: a
    // receiver that puts them into a model takes them out first.
    struct Batch
    {
        PhoneBookEntryList entries;
        QVector<ExtensionRows::Row> rows;

        Batch() = default;
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
        ~Batch();
    };

    explicit ExtensionRowsBuilder(QObject *parent = nullptr);
    ~ExtensionRowsBuilder() override;

    void start(const PhoneBookEntryList &entries);
    bool isRunning() const { return !m_running.isEmpty(); }
    // What is being made now is handed over to nobody (the lists were
    // emptied meanwhile).
    void discard() { m_newest = nullptr; }

signals:
    // The rows of the list started last; the receiver owns the batch.
    void rowsReady(ExtensionRowsBuilder::Batch *batch);

private:
    void onFinished(QFutureWatcher<Batch *> *watcher);

    QList<QFutureWatcher<Batch *> *> m_running;
    QFutureWatcher<Batch *> *m_newest = nullptr;
};
