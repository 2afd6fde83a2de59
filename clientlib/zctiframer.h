#ifndef ZCTIFRAMER_H
#define ZCTIFRAMER_H

#include <QByteArray>
#include <QList>
#include <QString>

// Cuts the CTI server's byte stream into messages, each ending with
// "</ZCTI>".
//
// The reads are kept as they came and decoded from UTF-8 once, when a
// message is complete: a message of many megabytes arriving in small reads
// costs its size, not a buffer grown and copied again and again. Bytes are
// searched for the end tag once, an end tag split between reads included,
// and a character split between reads is decoded whole.
//
// A message holds whatever came before it (normally nothing, or what the
// server sent between two messages), except when it holds a second start of
// envelope ("<ZCTI>"): then an earlier message was cut off without its end,
// and everything before the last start is dropped, so that the unfinished
// message cannot take over the next one.
class ZCtiFramer
{
public:
    // Adds the bytes of one read.
    void append(const QByteArray &bytes);
    // Decodes the next complete message into text and returns true; false
    // when no end tag has arrived yet. text's storage is reused when nobody
    // else shares it. droppedChars, when given, is set to the number of
    // characters of unfinished messages dropped before it.
    bool takeMessage(QString &text, int *droppedChars = nullptr);
    // Bytes held that belong to no complete message yet.
    qint64 pendingSize() const { return m_pendingSize; }
    // Forgets every byte held (a new connection never continues a message
    // cut off on the last one).
    void clear();

private:
    // Decodes a message of several reads into text, reusing its storage.
    void decodeChunks(QString &text, int bytes, int endChunk, int endOffset);

    // The reads not yet taken; the first one from m_headOffset on.
    QList<QByteArray> m_chunks;
    int m_headOffset = 0;
    qint64 m_pendingSize = 0;
    // Where the search for the end tag resumes, and how many bytes of the
    // end tag the bytes just before that point already match.
    int m_scanChunk = 0;
    int m_scanOffset = 0;
    int m_matched = 0;
};

#endif // ZCTIFRAMER_H
