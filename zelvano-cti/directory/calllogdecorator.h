#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QStandardItemModel;
template<typename T>
class QFutureWatcher;

// Decorates each call-history model that the CTI library hands over (the
// disposition's picture and tooltip, the spoken text and the search text of
// every row) on the global thread pool, and deletes the models the call log
// is done with there too: a history of ten thousand calls then costs the
// window only its installation. Models come out in the order they went in;
// one finished after a newer one has come out is deleted. Pictures are
// shared by all rows and kept by this object, so that none is freed off the
// GUI thread.
class CallLogDecorator : public QObject
{
    Q_OBJECT

public:
    // The decoration's words in the window's language, translated in the
    // GUI thread before a model goes out.
    struct Texts
    {
        // The known dispositions, their tooltips and their pictures'
        // resource paths, in the same order.
        QStringList dispositions;
        QStringList tips;
        QStringList pictures;
        // Spoken text: tip + with + user + on + date, with "secs" read as
        // seconds and the date cell's duration as duration ("%1" for it),
        // or as oneSecond when it is 1.
        QString with;
        QString on;
        QString seconds;
        QString duration;
        QString oneSecond;
    };

    explicit CallLogDecorator(QObject *parent = nullptr);
    // Waits for the work still running and deletes its models.
    ~CallLogDecorator() override;

    // Decorates a model nobody else uses (no proxy or view) and hands it
    // back through modelReady. The model must live in this object's thread.
    void start(QStandardItemModel *model, const Texts &texts);
    // The models still being decorated are deleted when done instead.
    void discardRunning();
    // Deletes a model that no proxy or view uses any more.
    void dispose(QStandardItemModel *model);

    // A digest of a model's cell texts, row by row: two lists with the same
    // digest and the same number of rows hold the same calls in the same
    // order.
    static QByteArray digestOf(const QStandardItemModel &model);

signals:
    // The model, back in this object's thread, with the digest of its
    // texts and the dispositions it holds that have no picture.
    void modelReady(QStandardItemModel *model, const QByteArray &digest, const QStringList &unknownDispositions);

private:
    struct Decorated
    {
        QStandardItemModel *model = nullptr;
        QByteArray digest;
        QStringList unknown;
    };

    static Decorated decorate(QStandardItemModel *model, const Texts &texts, const QVector<QIcon> &icons);
    void onFinished(QFutureWatcher<Decorated> *watcher, int serial);
    QVector<QIcon> iconsFor(const QStringList &pictures);

    QList<QFutureWatcher<Decorated> *> m_running;
    QList<QFuture<void>> m_disposing;
    // Picture by resource path.
    QHash<QString, QIcon> m_icons;
    int m_started = 0;
    int m_published = 0;
    int m_discardedUpTo = 0;
};
