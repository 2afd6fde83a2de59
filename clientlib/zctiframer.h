#ifndef ZCTIFRAMER_H
#define ZCTIFRAMER_H

#include <QByteArray>
#include <QList>
#include <QString>

// Cuts the CTI server's byte stream into messages, each from "<ZCTI>" to
// the next "</ZCTI>".
//
// The bytes are kept in a few large buffers and decoded from UTF-8 once,
// when a message is complete: a message of many megabytes arriving in small
// reads costs its size, not a buffer grown and copied again and again, nor
// a buffer per read (the socket hands over each read in a buffer of about
// 16 KiB however few bytes it holds; such reads are gathered). Bytes are
// searched for the end tag once, an end tag split between reads included,
// and a character split between reads is decoded whole.
//
// A CDATA section is text of the message it stands in (a chat text, say):
// an envelope's start or end inside it neither starts nor ends a message.
//
// Only what stands between a start of envelope and its end is a message.
// Whatever comes before the last "<ZCTI>" ahead of an end tag is dropped:
// text the server sent outside any envelope, or an earlier message cut off
// without its end, which must not take over the next one. Text ending with
// "</ZCTI>" and holding no "<ZCTI>" at all is dropped whole.
class ZCtiFramer
{
public:
    // Adds the bytes of one read.
    void append(const QByteArray &bytes);
    // Decodes the next complete message into text and returns true; false
    // when no end tag has arrived yet. text's storage is reused when nobody
    // else shares it. droppedChars, when given, is set to the number of
    // characters dropped since the last message because they stood outside
    // an envelope (white space between messages is not counted), also when
    // no message follows yet.
    bool takeMessage(QString &text, int *droppedChars = nullptr);
    // Bytes held that belong to no complete message yet.
    qint64 pendingSize() const { return m_pendingSize; }
    // Memory the held reads take, their spare capacity included.
    qint64 heldSize() const { return m_heldSize; }
    // Forgets every byte held (a new connection never continues a message
    // cut off on the last one).
    void clear();

private:
    // Finds the end of the first message: the buffer holding the last byte
    // of its end tag and the offset just after that byte. False when no end
    // tag has arrived yet.
    bool findEnd(int &endChunk, int &endOffset);
    // One byte c at `at` of a mark the bytes before it began (m_matched of
    // m_mark); `at` moves on past it unless it has to be looked at again.
    // True when it completed the end tag.
    bool stepMark(char c, int &at);
    // Decodes the bytes up to that end into text and drops them.
    void takeBytes(QString &text, int endChunk, int endOffset);
    // Decodes a message of several buffers into text, reusing its storage.
    void decodeChunks(QString &text, int bytes, int endChunk, int endOffset);
    // Gives back the spare capacity of a buffer that takes no more reads.
    void closeChunk(QByteArray &chunk);

    // The buffers not yet taken; the first one from m_headOffset on. Only
    // the last one takes more reads.
    QList<QByteArray> m_chunks;
    int m_headOffset = 0;
    qint64 m_pendingSize = 0;
    qint64 m_heldSize = 0;
    // Where the search for the end tag resumes, how many bytes of a mark
    // (the end tag, or the start or end of a CDATA section) the bytes just
    // before that point already match, which mark they match (unknown
    // after a lone "<") and whether they stand inside a CDATA section.
    int m_scanChunk = 0;
    int m_scanOffset = 0;
    int m_matched = 0;
    const char *m_mark = nullptr;
    bool m_inCdata = false;
    // Whether the bytes up to the next end tag held a CDATA section.
    bool m_cdataInMessage = false;
};

#endif // ZCTIFRAMER_H
