#pragma once

#include "zctirecords.h"

#include <QList>
#include <QObject>

class QStandardItemModel;
template<typename T>
class QFutureWatcher;

// Builds the contacts model of each phonebook on the global thread pool
// and hands over only the newest one: a build overtaken by a later start
// is deleted when it ends, and so is any build still running when the
// builder goes away.
class ContactsModelBuilder : public QObject
{
    Q_OBJECT

public:
    explicit ContactsModelBuilder(QObject *parent = nullptr);
    ~ContactsModelBuilder() override;

    void start(const PhoneBookList &books);
    bool isRunning() const { return !m_running.isEmpty(); }
    // What is being made now is handed over to nobody (the lists were
    // emptied meanwhile).
    void discard() { m_newest = nullptr; }

signals:
    // A new, parentless model living in the GUI thread; the receiver owns it.
    void modelReady(QStandardItemModel *model);

private:
    void onFinished(QFutureWatcher<QStandardItemModel *> *watcher);

    QList<QFutureWatcher<QStandardItemModel *> *> m_running;
    // The build started last: the only one whose model is handed over.
    QFutureWatcher<QStandardItemModel *> *m_newest = nullptr;
};
