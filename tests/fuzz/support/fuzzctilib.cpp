#include "fuzzctilib.h"

#include "zctiframing.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <cstdlib>

void FuzzCtiLib::initProcess(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir home;
    if (!home.isValid())
        std::abort();
    qputenv("HOME", QFile::encodeName(home.path()));
    QDir(home.path()).mkpath(QStringLiteral("ZCti/db"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
}

void FuzzCtiLib::settle()
{
    // QThreadPool::waitForDone() would also end the pool's threads, and a
    // new thread per input costs more than the input itself.
    QThreadPool *pool = QThreadPool::globalInstance();
    while (pool->activeThreadCount() > 0)
        QThread::yieldCurrentThread();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

FuzzCtiLib::FuzzCtiLib()
    : ZCtiLib(0, QStringLiteral("fuzz"))
{
    init();
    // Every call list comes in a new model that its receiver owns.
    connect(this, &ZCtiLib::cdrParsed, this, [](QStandardItemModel *model) {
        if (!model->parent())
            delete model;
    });
}

void FuzzCtiLib::feed(const QByteArray &stream, int chunkSize)
{
    QByteArray buffer;
    int scanFrom = 0;
    QByteArray taken;
    QByteArray message;
    for (int at = 0; at < stream.size(); at += chunkSize) {
        buffer.append(stream.mid(at, chunkSize));
        while (ZCtiFraming::takeMessage(buffer, scanFrom, message)) {
            if (message.indexOf("</ZCTI>") != message.size() - 7)
                std::abort();
            taken += message;
            parseServerData(QString::fromUtf8(message));
        }
    }
    if (taken + buffer != stream)
        std::abort();
}
