/*
 * Each start() gives one pool-thread build a watcher of its own, and the finished signal brings
 * the result back to onFinished, which emits the newest model and deletes any other.
 */
#include "directory/contactsmodelbuilder.h"

#include "directory/contactsmodel.h"

#include <QFutureWatcher>
#include <QStandardItemModel>
#include <QtConcurrent>

ContactsModelBuilder::ContactsModelBuilder(QObject *parent)
    : QObject(parent)
{
}

ContactsModelBuilder::~ContactsModelBuilder()
{
    // A QtConcurrent::run task cannot be cancelled, so its end is awaited here and its parentless
    // model deleted.
    for (auto *watcher : qAsConst(m_running)) {
        watcher->disconnect(this);
        watcher->waitForFinished();
        delete watcher->result();
        delete watcher;
    }
}

void ContactsModelBuilder::start(const PhoneBookList &books)
{
    auto *watcher = new QFutureWatcher<QStandardItemModel *>();
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { onFinished(watcher); });
    m_running.append(watcher);
    m_newest = watcher;
    // Set only after the connect, so that even a build ending at once is reported.
    watcher->setFuture(QtConcurrent::run(buildContactsModel, books));
}

void ContactsModelBuilder::onFinished(QFutureWatcher<QStandardItemModel *> *watcher)
{
    // After discard() m_newest is null, so no watcher matches and the model is deleted.
    const bool newest = watcher == m_newest;
    if (newest)
        m_newest = nullptr;
    m_running.removeOne(watcher);
    QStandardItemModel *model = watcher->result();
    watcher->deleteLater();
    if (!newest) {
        delete model;
        return;
    }
    emit modelReady(model);
}
