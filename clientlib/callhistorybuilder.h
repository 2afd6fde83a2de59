#ifndef CALLHISTORYBUILDER_H
#define CALLHISTORYBUILDER_H

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

template <typename T>
class QFutureWatcher;
class QStandardItemModel;

// Builds the call-history model of a call list on the global thread pool: a
// history of tens of thousands of calls then costs the thread that reads the
// connection only the start of the build. Models come out in the order of
// their lists; a model finished after a newer list's model has come out is
// dropped.
class CallHistoryBuilder : public QObject
{
    Q_OBJECT

public:
    // What a model says in the language of the library's thread, translated
    // there before the build starts.
    struct Texts
    {
        // The three column headers.
        QStringList headers;
        // Shown for an empty caller or called number.
        QString invalidNumber;
    };

    explicit CallHistoryBuilder(QObject *parent = nullptr);
    // Waits for the builds still running and drops their models.
    ~CallHistoryBuilder() override;

    // Starts the model of one call-list message; ownExten tells the user's
    // own calls from the others.
    void start(const QString &message, const QString &ownExten, const Texts &texts);

    // The model of one call-list message, made in the calling thread: three
    // columns (call kind, the other party, date and duration), one row per
    // call that holds any value, in message order.
    static QStandardItemModel *build(const QString &message, const QString &ownExten, const Texts &texts);

signals:
    // A new, parentless model living in this object's thread; whoever
    // receives it owns it.
    void modelReady(QStandardItemModel *model);

private:
    void onFinished(QFutureWatcher<QStandardItemModel *> *watcher, int serial);

    QList<QFutureWatcher<QStandardItemModel *> *> m_running;
    int m_started = 0;
    int m_published = 0;
};

#endif // CALLHISTORYBUILDER_H
