/*
 * Builds extension rows in a worker thread and delivers them by signal in the builder's own
 * thread. Each start runs beside those still working, but only the newest one's batch is
 * delivered; older ones are deleted when they finish.
 */
#include "directory/extensionrowsbuilder.h"

#include <QFutureWatcher>
#include <QStandardItem>
#include <QtConcurrent>

namespace {

ExtensionRowsBuilder::Batch *buildRows(const PhoneBookEntryList &entries)
{
    auto *batch = new ExtensionRowsBuilder::Batch;
    batch->entries = entries;
    batch->rows.reserve(entries.size());
    for (const PhoneBookEntry &entry : entries)
        batch->rows.append(ExtensionRows::buildItems(entry));
    return batch;
}

} // namespace

// Deletes the items still listed in rows: whoever gives them to a model must take them off the
// list first.
ExtensionRowsBuilder::Batch::~Batch()
{
    for (const ExtensionRows::Row &row : qAsConst(rows))
        qDeleteAll(row.items);
}

ExtensionRowsBuilder::ExtensionRowsBuilder(QObject *parent)
    : QObject(parent)
{
}

ExtensionRowsBuilder::~ExtensionRowsBuilder()
{
    for (auto *watcher : qAsConst(m_running)) {
        watcher->disconnect(this);
        // A running job cannot be dropped: its batch is awaited and deleted here, since no slot
        // will receive it.
        watcher->waitForFinished();
        delete watcher->result();
        delete watcher;
    }
}

void ExtensionRowsBuilder::start(const PhoneBookEntryList &entries)
{
    auto *watcher = new QFutureWatcher<Batch *>();
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { onFinished(watcher); });
    m_running.append(watcher);
    m_newest = watcher;
    // Set after the connection, so that a quick job's finish is not missed.
    watcher->setFuture(QtConcurrent::run(buildRows, entries));
}

void ExtensionRowsBuilder::onFinished(QFutureWatcher<Batch *> *watcher)
{
    const bool newest = watcher == m_newest;
    if (newest)
        m_newest = nullptr;
    m_running.removeOne(watcher);
    Batch *batch = watcher->result();
    // Deleted later because the watcher is still emitting the signal that led here.
    watcher->deleteLater();
    if (!newest) {
        delete batch;
        return;
    }
    // The receiver takes over the batch.
    emit rowsReady(batch);
}
