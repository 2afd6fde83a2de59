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
    // As after the handshake: the login has gone out (nowhere, with no
    // connection), so the first login answer is taken; and as after it, the
    // call-centre records were asked for.
    sendZelvanoAuth();
    getCallCenterCDR();
    // Every call list comes in a new model that its receiver owns.
    connect(this, &ZCtiLib::cdrParsed, this, [this](QStandardItemModel *model) {
        m_callListRows = model->rowCount();
        if (!model->parent())
            delete model;
    });
}

namespace {

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// The text with every CDATA section taken out: envelope tags written in a
// section are characters, not tags. A section that does not end runs to
// the end.
QByteArray outsideCdata(const QByteArray &text)
{
    QByteArray outside;
    int at = 0;
    for (;;) {
        const int start = text.indexOf("<![CDATA[", at);
        if (start < 0)
            break;
        outside += text.mid(at, start - at);
        const int end = text.indexOf("]]>", start + 9);
        if (end < 0)
            return outside;
        at = end + 3;
    }
    return outside + text.mid(at);
}

} // namespace

void FuzzCtiLib::feed(const QByteArray &stream, int chunkSize)
{
    ZCtiFramer framer;
    QString message;
    qint64 appended = 0;
    qint64 consumed = 0;
    for (int at = 0; at < stream.size(); at += chunkSize) {
        const QByteArray read = stream.mid(at, chunkSize);
        framer.append(read);
        appended += read.size();
        // The framer never holds much more memory than the bytes it keeps,
        // however small the reads.
        if (framer.heldSize() > 2 * framer.pendingSize() + 256 * 1024)
            std::abort();
        for (;;) {
            int dropped = 0;
            const bool taken = framer.takeMessage(message, &dropped);
            // What was taken is the stream's next bytes up to and including
            // an end tag: a message, and before it whatever stood outside an
            // envelope, dropped.
            const qint64 takenBytes = appended - framer.pendingSize() - consumed;
            const QByteArray bytes = stream.mid(int(consumed), int(takenBytes));
            consumed += takenBytes;
            if (!bytes.isEmpty() && !bytes.endsWith("</ZCTI>"))
                std::abort();
            if (!taken && (!bytes.isEmpty() || dropped != 0) && outsideCdata(bytes).contains("<ZCTI>"))
                std::abort();
            // Invalid UTF-8 split across reads may be replaced by a different
            // number of replacement characters, so only bytes that are valid
            // must come through to the letter (the framer keeps NUL bytes).
            QTextCodec::ConverterState state;
            const QString whole = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
            const QString outside = taken ? whole.left(whole.size() - message.size()) : whole;
            if (state.invalidChars == 0 && ((dropped > 0) == isBlank(outside) || dropped > outside.size()))
                std::abort();
            if (!taken)
                break;
            // One whole envelope: one start, at the start, and one end, at
            // the end (outside its CDATA sections).
            const QByteArray tags = outsideCdata(message.toUtf8());
            if (!message.startsWith(QLatin1String("<ZCTI>")) || !message.endsWith(QLatin1String("</ZCTI>"))
                || tags.indexOf("<ZCTI>", 1) >= 0 || tags.indexOf("</ZCTI>") != tags.size() - 7)
                std::abort();
            if (state.invalidChars == 0 && !whole.endsWith(message))
                std::abort();
            parseServerData(message);
        }
    }
    if (consumed + framer.pendingSize() != stream.size())
        std::abort();
}
