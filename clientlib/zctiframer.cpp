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
// Reads go into the last buffer until it holds this many bytes; a larger
// read starts a buffer of its own.
constexpr int GatherBelow = 64 * 1024;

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

bool isBlank(const QString &text, int length)
{
    for (int i = 0; i < length; ++i) {
        if (!text.at(i).isSpace())
            return false;
    }
    return true;
}

} // namespace

void ZCtiFramer::append(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    m_pendingSize += bytes.size();
    if (!m_chunks.isEmpty() && m_chunks.last().size() < GatherBelow) {
        QByteArray &last = m_chunks.last();
        const qint64 before = last.capacity();
        last.append(bytes);
        m_heldSize += last.capacity() - before;
        return;
    }
    if (!m_chunks.isEmpty())
        closeChunk(m_chunks.last());
    m_chunks.append(bytes);
    m_heldSize += bytes.capacity();
}

void ZCtiFramer::closeChunk(QByteArray &chunk)
{
    if (chunk.capacity() - chunk.size() <= chunk.size() / 4)
        return;
    const qint64 before = chunk.capacity();
    chunk.squeeze();
    m_heldSize += chunk.capacity() - before;
}

void ZCtiFramer::clear()
{
    m_chunks.clear();
    m_headOffset = 0;
    m_pendingSize = 0;
    m_heldSize = 0;
    m_scanChunk = 0;
    m_scanOffset = 0;
    m_matched = 0;
}

bool ZCtiFramer::findEnd(int &endChunk, int &endOffset)
{
    // The last buffer may grow after it was searched: the search then stops
    // at its end and resumes there.
    while (m_scanChunk < m_chunks.size()) {
        const QByteArray &chunk = m_chunks.at(m_scanChunk);
        const bool lastChunk = m_scanChunk == m_chunks.size() - 1;
        int from = m_scanOffset;
        if (m_matched > 0) {
            while (m_matched < EndTagLength && from < chunk.size() && chunk.at(from) == EndTag[m_matched]) {
                ++m_matched;
                ++from;
            }
            if (m_matched == EndTagLength) {
                endChunk = m_scanChunk;
                endOffset = from;
                return true;
            }
            if (from == chunk.size()) {
                // The bytes so far end inside the end tag.
                if (lastChunk) {
                    m_scanOffset = from;
                    return false;
                }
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
            return true;
        }
        m_matched = partialEndTagAtEnd(chunk, from);
        if (lastChunk) {
            m_scanOffset = chunk.size();
            return false;
        }
        ++m_scanChunk;
        m_scanOffset = 0;
    }
    return false;
}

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
        // A buffer wholly decoded is given back at once.
        if (i < endChunk) {
            m_heldSize -= chunk.capacity();
            chunk = QByteArray();
        }
    }
}

void ZCtiFramer::takeBytes(QString &text, int endChunk, int endOffset)
{
    // Decode the message's bytes straight from the buffers, each freed as
    // soon as it is decoded. The text keeps its storage from one message to
    // the next when nobody else holds it, so a stream of large messages does
    // not ask the system for fresh memory each time.
    qint64 bytes = -m_headOffset + endOffset;
    for (int i = 0; i < endChunk; ++i)
        bytes += m_chunks.at(i).size();
    if (endChunk == 0) {
        // The usual small message, within one buffer.
        text = QString::fromUtf8(m_chunks.first().constData() + m_headOffset, int(bytes));
    } else {
        decodeChunks(text, int(bytes), endChunk, endOffset);
    }
    m_pendingSize -= bytes;

    // Keep what follows the message.
    for (int i = 0; i < endChunk; ++i)
        m_heldSize -= m_chunks.takeFirst().capacity();
    m_headOffset = endOffset;
    if (m_headOffset == m_chunks.first().size()) {
        m_heldSize -= m_chunks.takeFirst().capacity();
        m_headOffset = 0;
    }
    m_scanChunk = 0;
    m_scanOffset = m_headOffset;
    m_matched = 0;
}

bool ZCtiFramer::takeMessage(QString &text, int *droppedChars)
{
    int dropped = 0;
    bool found = false;
    int endChunk = 0;
    int endOffset = 0;
    while (!found && findEnd(endChunk, endOffset)) {
        takeBytes(text, endChunk, endOffset);
        // The last start of envelope before the end tag. (Searched
        // forwards: a backward search is several times slower.)
        int start = text.indexOf(StartTag);
        for (int next = start; next >= 0; next = text.indexOf(StartTag, next + 1))
            start = next;
        found = start >= 0;
        const int outside = found ? start : text.size();
        if (outside > 0 && !isBlank(text, outside))
            dropped += outside;
        if (found && start > 0)
            text.remove(0, start);
    }
    if (droppedChars)
        *droppedChars = dropped;
    return found;
}
