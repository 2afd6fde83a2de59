/*
 * Turns a call history message into a three-column table model without blocking the caller.
 * start() runs build() on a pool thread, which parses the calls and passes the model to the
 * builder's own thread, where onFinished() publishes it or drops it if a newer one is already out.
 * The worker touches neither the running list nor the serial counters, so they need no lock as
 * long as start() is called on the builder's thread. The receiver of modelReady must take over the
 * model, as the builder keeps no pointer to it.
 */
#include "callhistorybuilder.h"

#include "zctilib.h"

#include <QFutureWatcher>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QThread>
#include <QVector>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The values of one call that the model shows.
struct CallValues
{
    QString caller;
    QString callerName;
    QString called;
    QString calledName;
    QString status;
    QString direction;
    QString date;
    QString duration;

    bool isEmpty() const
    {
        return caller.isEmpty() && callerName.isEmpty() && called.isEmpty() && calledName.isEmpty()
               && status.isEmpty() && direction.isEmpty() && date.isEmpty() && duration.isEmpty();
    }
};

CallValues callValues(const QString &call)
{
    const auto value = [&call](const char *tag) { return ZCtiLib::getTagValue(call, QLatin1String(tag)); };
    return {value("<Caller>"), value("<CallerName>"), value("<Called>"), value("<CalledName>"),
            value("<Status>"),  value("<Direction>"),  value("<Date>"),   value("<Duration>")};
}

// Status 8 is answered, 5 to 7 voicemail, anything lower unanswered; a higher status or an unknown
// direction gives an empty kind. Outgoing calls have no voicemail kind: status 6 gives
// VOICEMAIL_IN for direction 1 but NOANSWER_OUT for direction 2.
QString callKind(int direction, int status, bool callerIsOwn)
{
    if (status > 8)
        return QString();
    const bool answered = status == 8;
    const bool voicemail = status >= 5 && status <= 7;
    switch (direction) {
    case 1:
        return QLatin1String(answered ? "ANSWER_IN" : voicemail ? "VOICEMAIL_IN" : "NOANSWER_IN");
    case 2:
        return QLatin1String(answered ? "ANSWER_OUT" : "NOANSWER_OUT");
    case 4:
        if (callerIsOwn)
            return QLatin1String(answered ? "ANSWER_LOCAL_OUT" : "NOANSWER_LOCAL_OUT");
        return QLatin1String(answered ? "ANSWER_LOCAL_IN" : voicemail ? "VOICEMAIL_LOCAL_IN" : "NOANSWER_LOCAL_IN");
    default:
        return QString();
    }
}

QString partyText(const QString &name, const QString &number)
{
    return name.isEmpty() ? number : name + QLatin1Char('\n') + number;
}

} // namespace

CallHistoryBuilder::CallHistoryBuilder(QObject *parent)
    : QObject(parent)
{
}

CallHistoryBuilder::~CallHistoryBuilder()
{
    for (auto *watcher : qAsConst(m_running)) {
        // Cuts the link to onFinished() first, so that the model is deleted here and only here
        // once the worker is done.
        watcher->disconnect(this);
        watcher->waitForFinished();
        delete watcher->result();
        delete watcher;
    }
}

void CallHistoryBuilder::start(const QString &message, const QString &ownExten, const Texts &texts)
{
    auto *watcher = new QFutureWatcher<QStandardItemModel *>();
    const int serial = ++m_started;
    // Connected before setFuture(), so even a build that ends at once is reported.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, serial] { onFinished(watcher, serial); });
    m_running.append(watcher);
    QThread *home = thread();
    watcher->setFuture(QtConcurrent::run([message, ownExten, texts, home] {
        QStandardItemModel *model = build(message, ownExten, texts);
        // An object can only be pushed to another thread from the one it lives in, so the worker
        // has to do this itself.
        model->moveToThread(home);
        return model;
    }));
}

void CallHistoryBuilder::onFinished(QFutureWatcher<QStandardItemModel *> *watcher, int serial)
{
    m_running.removeOne(watcher);
    QStandardItemModel *model = watcher->result();
    watcher->deleteLater();
    // Builds may finish out of order: if the second ends first, m_published is 2 and the late
    // result with serial 1 is deleted.
    if (serial < m_published) {
        delete model;
        return;
    }
    m_published = serial;
    emit modelReady(model);
}

QStandardItemModel *CallHistoryBuilder::build(const QString &message, const QString &ownExten, const Texts &texts)
{
    // Calls that hold nothing (empty items, items nested in one another)
    // make no row.
    const QStringList calls = ZCtiLib::getTagsValues(message, QStringLiteral("<Call>"));
    QVector<CallValues> rows;
    for (const QString &call : calls) {
        CallValues values = callValues(call);
        if (!values.isEmpty())
            rows.append(std::move(values));
    }

    auto *model = new QStandardItemModel(0, 3);
    model->setHorizontalHeaderLabels(texts.headers);
    model->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        CallValues &call = rows[row];
        // Filled in before the comparison with ownExten, so a missing caller does not match an
        // empty own extension.
        if (call.caller.isEmpty())
            call.caller = texts.invalidNumber;
        if (call.called.isEmpty())
            call.called = texts.invalidNumber;
        const bool callerIsOwn = call.caller == ownExten;
        const QString party = callerIsOwn ? partyText(call.calledName, call.called)
                                          : partyText(call.callerName, call.caller);
        const QString when = call.date + QLatin1String("\ndurata: ") + call.duration + QLatin1String(" secs");
        model->setItem(row, 0, new QStandardItem(callKind(call.direction.toInt(), call.status.toInt(), callerIsOwn)));
        model->setItem(row, 1, new QStandardItem(party));
        model->setItem(row, 2, new QStandardItem(when));
        // The values are not needed any more: a large list keeps one copy.
        call = CallValues();
    }
    return model;
}
