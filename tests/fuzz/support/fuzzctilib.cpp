#include "fuzzctilib.h"

#include "zctiframer.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextCodec>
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
    ZCtiFramer framer;
    QString message;
    int dropped = 0;
    qint64 appended = 0;
    qint64 consumed = 0;
    for (int at = 0; at < stream.size(); at += chunkSize) {
        const QByteArray read = stream.mid(at, chunkSize);
        framer.append(read);
        appended += read.size();
        while (framer.takeMessage(message, &dropped)) {
            // The message is the stream's next bytes up to and including the
            // first end tag, decoded, less any unfinished message before it.
            const qint64 taken = appended - framer.pendingSize() - consumed;
            const QByteArray bytes = stream.mid(int(consumed), int(taken));
            consumed += taken;
            if (bytes.indexOf("</ZCTI>") != bytes.size() - 7)
                std::abort();
            // With its length (the framer keeps NUL bytes). Invalid UTF-8
            // split across reads may be replaced by a different number of
            // replacement characters, so only a message of valid bytes must
            // come through to the letter.
            QTextCodec::ConverterState state;
            const QString whole = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
            if ((state.invalidChars == 0 && whole.mid(dropped) != message) || !message.endsWith(QLatin1String("</ZCTI>")))
                std::abort();
            // At most one start of envelope, and the start of what the
            // message holds when anything was dropped.
            const int start = message.indexOf(QLatin1String("<ZCTI>"));
            if (start >= 0 && message.indexOf(QLatin1String("<ZCTI>"), start + 1) >= 0)
                std::abort();
            if (dropped > 0 && !message.startsWith(QLatin1String("<ZCTI>")))
                std::abort();
            parseServerData(message);
        }
    }
    if (consumed + framer.pendingSize() != stream.size())
        std::abort();
}
