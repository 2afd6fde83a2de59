/*
 * Sends a call-history model to a pool thread, digests and decorates its rows there, and publishes
 * it back in this object's thread. start gives each run a serial, the worker returns a Decorated
 * through its future, and onFinished weighs the serial against m_published and m_discardedUpTo to
 * emit the model or dispose of it. The counters, the lists and m_icons have no lock: they belong
 * to the object's thread, and the worker sees only what its lambda captured by value.
 */
#include "directory/calllogdecorator.h"

#include "directory/cdritemdelegate.h"
#include "directory/directoryroles.h"

#include <QCryptographicHash>
#include <QFutureWatcher>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QThread>
#include <QtConcurrent>

CallLogDecorator::CallLogDecorator(QObject *parent)
    : QObject(parent)
{
}

CallLogDecorator::~CallLogDecorator()
{
    for (auto *watcher : qAsConst(m_running)) {
        // Cut first, so that a finish can no longer reach onFinished, which would take the watcher
        // out of the list this loop is walking.
        watcher->disconnect(this);
        watcher->waitForFinished();
        QStandardItemModel *model = watcher->result().model;
        delete watcher;
        // Back in this thread when the work ended; its pictures are still
        // held here, so none is freed with it.
        delete model;
    }
    // These runs delete their models themselves; here it is enough to wait for them.
    for (QFuture<void> &disposing : m_disposing)
        disposing.waitForFinished();
}

void CallLogDecorator::start(QStandardItemModel *model, const Texts &texts)
{
    const QVector<QIcon> icons = iconsFor(texts.pictures);
    auto *watcher = new QFutureWatcher<Decorated>();
    // Serials begin at 1, so the zeros that m_published and m_discardedUpTo start from bar no run.
    const int serial = ++m_started;
    // Connected before setFuture, so that even a run that ends at once is reported.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, serial] { onFinished(watcher, serial); });
    m_running.append(watcher);
    // The model leaves this thread for the work and comes back with it.
    model->moveToThread(nullptr);
    QThread *home = thread();
    watcher->setFuture(QtConcurrent::run([model, texts, icons, home] {
        // Qt lets an object be moved only from its own thread, except that one without a thread
        // may be pulled in by any. Hence the nullptr before the run, this pull, and the push home
        // while the worker still holds the model.
        model->moveToThread(QThread::currentThread());
        Decorated done = decorate(model, texts, icons);
        model->moveToThread(home);
        return done;
    }));
}

void CallLogDecorator::discardRunning()
{
    // Only a mark: with m_started at 5, runs 1 to 5 are disposed of in onFinished as they end, and
    // run 6 comes through.
    m_discardedUpTo = m_started;
}

void CallLogDecorator::dispose(QStandardItemModel *model)
{
    if (!model)
        return;
    // Walked backwards, so that a removal does not shift the entries still to be checked.
    for (int i = m_disposing.size() - 1; i >= 0; --i) {
        if (m_disposing.at(i).isFinished())
            m_disposing.removeAt(i);
    }
    model->moveToThread(nullptr);
    m_disposing.append(QtConcurrent::run([model] {
        model->moveToThread(QThread::currentThread());
        delete model;
    }));
}

QByteArray CallLogDecorator::digestOf(const QStandardItemModel &model)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QStandardItem *item = model.item(row, column);
            const QString text = item ? item->text() : QString();
            // Each text with its length, so that no two lists of texts run
            // together the same way.
            const int size = text.size();
            hash.addData(reinterpret_cast<const char *>(&size), sizeof size);
            hash.addData(reinterpret_cast<const char *>(text.constData()), size * int(sizeof(QChar)));
        }
    }
    return hash.result();
}

void CallLogDecorator::onFinished(QFutureWatcher<Decorated> *watcher, int serial)
{
    m_running.removeOne(watcher);
    const Decorated done = watcher->result();
    // The watcher is the sender of the signal being handled, so it must outlive this call.
    watcher->deleteLater();
    // If runs 1 and 2 overlap and 2 ends first, m_published is 2 and the late run 1 falls below
    // it.
    if (serial <= m_discardedUpTo || serial < m_published) {
        dispose(done.model);
        return;
    }
    m_published = serial;
    emit modelReady(done.model, done.digest, done.unknown);
}

QVector<QIcon> CallLogDecorator::iconsFor(const QStringList &pictures)
{
    // Each picture is read once for this object's life, and every row
    // shares it.
    QVector<QIcon> icons;
    for (const QString &picture : pictures) {
        auto known = m_icons.constFind(picture);
        if (known == m_icons.constEnd())
            known = m_icons.insert(picture, QIcon(picture));
        icons.append(known.value());
    }
    return icons;
}

CallLogDecorator::Decorated CallLogDecorator::decorate(QStandardItemModel *model, const Texts &texts,
                                                       const QVector<QIcon> &icons)
{
    Decorated done;
    done.model = model;
    done.digest = digestOf(*model);
    for (int row = 0; row < model->rowCount(); ++row) {
        QStandardItem *kind = model->item(row, 0);
        if (!kind)
            continue;
        const QString disposition = kind->text();
        const QString user = model->item(row, 1) ? model->item(row, 1)->text() : QString();
        const QString date = model->item(row, 2) ? model->item(row, 2)->text() : QString();
        const int known = texts.dispositions.indexOf(disposition);
        QString tip;
        // Nothing forces the three lists to equal length, so an index missing from any of them
        // counts as unknown. Such a row keeps an empty tip but still gets its spoken and search
        // texts.
        if (known >= 0 && known < icons.size() && known < texts.tips.size()) {
            tip = texts.tips.at(known);
            kind->setIcon(icons.at(known));
            kind->setToolTip(tip);
        } else if (!done.unknown.contains(disposition)) {
            done.unknown.append(disposition);
        }
        kind->setData(QString(tip + texts.with + user + texts.on + cdrItemDelegate::readableCellText(date, texts.duration, texts.oneSecond))
                          .replace(QLatin1String("secs"), texts.seconds),
                      Qt::AccessibleTextRole);
        kind->setData(user, DirectoryRoles::SearchText);
    }
    return done;
}
