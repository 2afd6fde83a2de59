#ifndef FUZZCTILIB_H
#define FUZZCTILIB_H

#include "zctilib.h"

#include <QByteArray>
#include <QString>

// A ZCtiLib that fuzz targets feed with server messages the way its
// connection would, without a socket. One per input, so that a fault found
// by a run is reproduced by its input alone.
class FuzzCtiLib : public ZCtiLib
{
public:
    // Once per process: the application object, a HOME of its own (the
    // library writes its log and files there) and no debug output.
    static void initProcess(int *argc, char ***argv);
    // Lets the list builders running on the thread pool finish and their
    // results be published.
    static void settle();

    // As after the handshake: a login has gone out and its answer is
    // awaited; the call-centre records have been asked for once.
    FuzzCtiLib();

    // Cuts the byte stream into messages exactly as the connection does,
    // appending chunkSize bytes at a time, and hands each to the dispatcher.
    // Aborts when the messages and the rest left over do not add up to the
    // stream.
    void feed(const QByteArray &stream, int chunkSize);
    // One message, as the dispatcher receives it.
    void dispatch(const QString &message) { parseServerData(message); }
    // Rows of the last call-history model published, -1 before any.
    int callListRows() const { return m_callListRows; }

private:
    int m_callListRows = -1;
};

#endif // FUZZCTILIB_H
