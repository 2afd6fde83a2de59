#include "zctiframer.h"

#include <QTextCodec>
#include <QTextDecoder>

namespace {

constexpr char EndTag[] = "</ZCTI>";
constexpr int EndTagLength = int(sizeof(EndTag)) - 1;
const QLatin1String StartTag("<ZCTI>");
constexpr int Utf8Mib = 106;
constexpr int DecodeSlice = 64 * 1024;
// A text buffer kept for reuse is given back when it is more than four
// times the size needed and above this many characters.
constexpr int ReleaseAbove = 1024 * 1024;

// How many bytes at the end of chunk, from `from` on, are the start of the
// end tag. The end tag has no part that is both its start and its end, so
// a partial match can only begin after the last mismatch.
int partialEndTagAtEnd(const QByteArray &chunk, int from)
{
    const int available = chunk.size() - from;
    for (int k = qMin(EndTagLength - 1, available); k > 0; --k) {
        if (qstrncmp(chunk.constData() + chunk.size() - k, EndTag, uint(k)) == 0)
            return k;
    }
    return 0;
}

} // namespace

void ZCtiFramer::decodeChunks(QString &text, int bytes, int endChunk, int endOffset)
{
    static QTextCodec *const utf8 = QTextCodec::codecForMib(Utf8Mib);
    text.resize(0);
    if (text.capacity() > 4 * bytes && text.capacity() > ReleaseAbove)
        text = QString();
    text.reserve(bytes);
    QTextDecoder decoder(utf8);
    for (int i = 0; i <= endChunk; ++i) {
        QByteArray &chunk = m_chunks[i];
        const int from = i == 0 ? m_headOffset : 0;
        const int to = i == endChunk ? endOffset : chunk.size();
        // In slices, so that a large read needs no large temporary text.
        for (int at = from; at < to; at += DecodeSlice)
            text += decoder.toUnicode(chunk.constData() + at, qMin(DecodeSlice, to - at));
        // A read wholly decoded is given back at once.
        if (i < endChunk)
            chunk = QByteArray();
    }
}

void ZCtiFramer::append(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    m_chunks.append(bytes);
    m_pendingSize += bytes.size();
}

void ZCtiFramer::clear()
{
    m_chunks.clear();
    m_headOffset = 0;
    m_pendingSize = 0;
    m_scanChunk = 0;
    m_scanOffset = 0;
    m_matched = 0;
}

bool ZCtiFramer::takeMessage(QString &text, int *droppedChars)
{
    if (droppedChars)
        *droppedChars = 0;

    // Find the end of the first message: the chunk holding the last byte of
    // its end tag and the offset just after that byte.
    int endChunk = -1;
    int endOffset = 0;
    while (m_scanChunk < m_chunks.size()) {
        const QByteArray &chunk = m_chunks.at(m_scanChunk);
        int from = m_scanOffset;
        if (m_matched > 0) {
            while (m_matched < EndTagLength && from < chunk.size() && chunk.at(from) == EndTag[m_matched]) {
                ++m_matched;
                ++from;
            }
            if (m_matched == EndTagLength) {
                endChunk = m_scanChunk;
                endOffset = from;
                break;
            }
            if (from == chunk.size()) {
                ++m_scanChunk;
                m_scanOffset = 0;
                continue;
            }
            m_matched = 0;
        }
        const int at = chunk.indexOf(EndTag, from);
        if (at >= 0) {
            endChunk = m_scanChunk;
            endOffset = at + EndTagLength;
            break;
        }
        m_matched = partialEndTagAtEnd(chunk, from);
        ++m_scanChunk;
        m_scanOffset = 0;
    }
    if (endChunk < 0)
        return false;

    // Decode the message's bytes straight from the reads, each read freed as
    // soon as it is decoded. The text keeps its storage from one message to
    // the next when nobody else holds it, so a stream of large messages does
    // not ask the system for fresh memory each time.
    qint64 bytes = -m_headOffset + endOffset;
    for (int i = 0; i < endChunk; ++i)
        bytes += m_chunks.at(i).size();
    if (endChunk == 0) {
        // The usual small message, within one read.
        text = QString::fromUtf8(m_chunks.first().constData() + m_headOffset, int(bytes));
    } else {
        decodeChunks(text, int(bytes), endChunk, endOffset);
    }
    m_pendingSize -= bytes;

    // Keep what follows the message.
    for (int i = 0; i < endChunk; ++i)
        m_chunks.removeFirst();
    m_headOffset = endOffset;
    if (m_headOffset == m_chunks.first().size()) {
        m_chunks.removeFirst();
        m_headOffset = 0;
    }
    m_scanChunk = 0;
    m_scanOffset = m_headOffset;
    m_matched = 0;

    // A second start of envelope: the message before it never ended.
    // (Searched forwards: a backward search is several times slower.)
    const int firstStart = text.indexOf(StartTag);
    int lastStart = firstStart;
    for (int next = firstStart; next >= 0; next = text.indexOf(StartTag, next + 1))
        lastStart = next;
    if (lastStart > firstStart) {
        if (droppedChars)
            *droppedChars = lastStart;
        text.remove(0, lastStart);
    }
    return true;
}
