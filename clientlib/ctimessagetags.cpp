#include "ctimessagetags.h"

#include "cdatamarks.h"

#include <cstring>

CtiMessageTags::CtiMessageTags(const QString &message, const char *const *tags, int count)
    : m_message(message)
    , m_tags(tags)
    , m_count(count)
    , m_present(count, false)
{
    // Every tag begins with "<": only the places where one stands can start
    // one, and only tags whose next character is the one found there are
    // compared.
    QVector<QVector<int>> bySecond(128);
    for (int i = 0; i < count; ++i) {
        const unsigned char second = static_cast<unsigned char>(tags[i][1]);
        if (tags[i][0] == '<' && second != 0 && second < 128)
            bySecond[second].append(i);
    }
    int missing = count;
    const QChar *text = message.constData();
    const int size = message.size();
    for (int at = message.indexOf(QLatin1Char('<')); at >= 0 && at + 1 < size && missing > 0;
         at = message.indexOf(QLatin1Char('<'), at + 1)) {
        const ushort second = text[at + 1].unicode();
        if (second == '!' && QStringView(text + at, size - at).startsWith(CdataMarks::startText())) {
            // A CDATA section is text (a chat message's, say): the tags
            // written in it are none of the message's. One without its end
            // holds the rest.
            const int end = message.indexOf(CdataMarks::endText(), at + CdataMarks::StartLength);
            if (end < 0)
                break;
            // The next search starts right after the end mark.
            at = end + CdataMarks::EndLength - 1;
            continue;
        }
        if (second >= 128)
            continue;
        for (const int i : qAsConst(bySecond[second])) {
            if (m_present.at(i))
                continue;
            const QLatin1String tag(tags[i], int(std::strlen(tags[i])));
            if (QStringView(text + at, size - at).startsWith(tag)) {
                m_present[i] = true;
                --missing;
            }
        }
    }
}

bool CtiMessageTags::has(const char *tag) const
{
    for (int i = 0; i < m_count; ++i) {
        if (std::strcmp(m_tags[i], tag) == 0)
            return m_present.at(i);
    }
    return m_message.contains(QLatin1String(tag));
}
