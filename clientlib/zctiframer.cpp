#include "zctiframer.h"

#include "cdatamarks.h"

#include <QTextCodec>
#include <QTextDecoder>

#include <cstring>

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

// How many bytes at the end of chunk, from `from` on, are the start of
// one of the marks (other may be null), the longest such start.
int partialMarkAtEnd(const QByteArray &chunk, int from, const char *mark, const char *other)
{
    const int markLength = int(qstrlen(mark));
    const int otherLength = other ? int(qstrlen(other)) : 0;
    const int size = chunk.size();
    const int longest = qMin(qMax(markLength, otherLength) - 1, size - from);
    // Mostly no mark starts so near the end: said without comparing.
    const char *const data = chunk.constData();
    int k = longest;
    while (k > 0 && data[size - k] != mark[0] && (!other || data[size - k] != other[0]))
        --k;
    for (; k > 0; --k) {
        const char *tail = chunk.constData() + size - k;
        if ((k < markLength && qstrncmp(tail, mark, uint(k)) == 0)
            || (k < otherLength && qstrncmp(tail, other, uint(k)) == 0))
            return k;
    }
    return 0;
}

// Where the first whole start of a CDATA section lies in chunk between
// from and before, or -1. Found by its "!", which text between tags seldom
// holds: a scan of the bytes as fast as the end tag's.
int cdataStartIn(const QByteArray &chunk, int from, int before)
{
    const char *const data = chunk.constData();
    const char *p = data + from;
    const char *const stop = data + before;
    while (p < stop) {
        p = static_cast<const char *>(std::memchr(p, CdataMarks::Start[1], size_t(stop - p)));
        if (!p)
            return -1;
        const char *const mark = p - 1;
        if (mark >= data + from && mark + CdataMarks::StartLength <= stop
            && std::memcmp(mark, CdataMarks::Start, CdataMarks::StartLength) == 0)
            return int(mark - data);
        ++p;
    }
    return -1;
}

// Where the last start of envelope begins in text, or -1 (searched
// forwards: a backward search is several times slower). The second looks
// outside every CDATA section only, for a message that holds one: the ends
// of its sections are in it, since its end tag was found outside them.
int lastStart(const QString &text)
{
    int start = text.indexOf(StartTag);
    for (int next = start; next >= 0; next = text.indexOf(StartTag, next + StartTag.size()))
        start = next;
    return start;
}

int lastStartOutsideCdata(const QString &text)
{
    int start = -1;
    for (int next = CdataMarks::indexOutside(text, StartTag, 0); next >= 0;
         next = CdataMarks::indexOutside(text, StartTag, next + StartTag.size()))
        start = next;
    return start;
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
    m_mark = nullptr;
    m_inCdata = false;
    m_cdataInMessage = false;
}

bool ZCtiFramer::stepMark(char c, int &at)
{
    if (m_inCdata) {
        // "]]>": a third "]" leaves the last two matched.
        if (c == CdataMarks::End[m_matched]) {
            ++at;
            if (++m_matched == CdataMarks::EndLength) {
                m_inCdata = false;
                m_matched = 0;
            }
        } else if (c == ']') {
            ++at;
        } else {
            m_matched = 0;
        }
        return false;
    }
    if (m_matched == 1) {
        // The second character tells the two marks apart.
        m_mark = c == EndTag[1] ? EndTag : c == CdataMarks::Start[1] ? CdataMarks::Start : nullptr;
        if (!m_mark) {
            // Neither mark holds a "<" after its first character: the byte
            // is looked at again as a possible start.
            m_matched = 0;
            return false;
        }
    } else if (c != m_mark[m_matched]) {
        m_matched = 0;
        return false;
    }
    ++at;
    ++m_matched;
    if (m_mark == EndTag && m_matched == EndTagLength) {
        m_matched = 0;
        return true;
    }
    if (m_mark == CdataMarks::Start && m_matched == CdataMarks::StartLength) {
        m_inCdata = true;
        m_cdataInMessage = true;
        m_matched = 0;
    }
    return false;
}

bool ZCtiFramer::findEnd(int &endChunk, int &endOffset)
{
    // Outside a CDATA section the end tag and the start of a section are
    // looked for, inside one its end; each with a fast search of the bytes,
    // a section's start only up to the end tag found. A mark split between
    // buffers is followed byte by byte across them. The last buffer may
    // grow after it was searched: the search then stops at its end and
    // resumes there.
    while (m_scanChunk < m_chunks.size()) {
        const QByteArray &chunk = m_chunks.at(m_scanChunk);
        const int size = chunk.size();
        int at = m_scanOffset;
        while (at < size) {
            if (m_matched > 0) {
                if (stepMark(chunk.at(at), at)) {
                    endChunk = m_scanChunk;
                    endOffset = at;
                    return true;
                }
                continue;
            }
            if (m_inCdata) {
                const int end = chunk.indexOf(CdataMarks::End, at);
                if (end >= 0) {
                    m_inCdata = false;
                    at = end + CdataMarks::EndLength;
                    continue;
                }
                m_matched = partialMarkAtEnd(chunk, at, CdataMarks::End, nullptr);
                m_mark = CdataMarks::End;
                at = size;
                break;
            }
            const int tag = chunk.indexOf(EndTag, at);
            const int before = tag >= 0 ? tag : size;
            const int section = cdataStartIn(chunk, at, before);
            if (section >= 0) {
                m_inCdata = true;
                m_cdataInMessage = true;
                at = section + CdataMarks::StartLength;
                continue;
            }
            if (tag >= 0) {
                endChunk = m_scanChunk;
                endOffset = tag + EndTagLength;
                return true;
            }
            m_matched = partialMarkAtEnd(chunk, at, EndTag, CdataMarks::Start);
            // A lone "<" may still become either mark.
            m_mark = m_matched < 2 ? nullptr
                : qstrncmp(chunk.constData() + size - m_matched, EndTag, uint(m_matched)) == 0 ? EndTag
                                                                                                 : CdataMarks::Start;
            at = size;
        }
        if (m_scanChunk == m_chunks.size() - 1) {
            m_scanOffset = size;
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
        // The last start of envelope before the end tag; one inside a CDATA
        // section is text of the message.
        const int start = m_cdataInMessage ? lastStartOutsideCdata(text) : lastStart(text);
        m_cdataInMessage = false;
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
